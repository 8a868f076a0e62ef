// decode_real4 beside the C and C++ library conversions, on two fixed
// mixes of the texts a list-directed read meets, each run by all four:
//   - "mixed": short integers, a few digits with a decimal point, values
//     with exponents, 7 to 9 significant digits printed from random real4
//     values, and a few long texts;
//   - "printed": random real4 values over the whole range (every
//     exponent, subnormals included) printed as "%.*G" prints them with
//     7 to 9 significant digits, as a program's output file holds them:
//     "1.2345678E-21", "0.000123456", "34567.89", "3.4028E+38".
// Every text is in the common syntax ("E" exponents) so that all four
// read the same input.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "unitio/decode.h"

using namespace unitio::detail;

namespace {

uint32_t random_finite_real4_bits(std::mt19937_64 &rng) {
    uint32_t bits;
    do {
        bits = uint32_t(rng());
    } while ((bits & 0x7F800000) == 0x7F800000);
    return bits;
}

std::vector<std::string> make_mixed() {
    std::vector<std::string> mix;
    std::mt19937_64 rng(42);
    for (int i = 0; i < 200; ++i)
        mix.push_back(std::to_string(int(rng() % 2000) - 1000));
    for (const char *fixed : {"3.14159", "0.5", "-2.75", "100.0", "0.001", "1.5E+10",
                              "6.02214076E23", "-1.602176634E-19", "2.5E-3", "1E6"})
        for (int i = 0; i < 20; ++i)
            mix.push_back(fixed);
    for (int i = 0; i < 500; ++i) {
        float value = std::bit_cast<float>(random_finite_real4_bits(rng));
        char text[48];
        int digits = 7 + int(rng() % 3);
        auto format = i % 2 ? std::chars_format::scientific : std::chars_format::general;
        char *end = std::to_chars(text, text + sizeof text, value, format, digits - 1 + (i % 2 == 0)).ptr;
        mix.emplace_back(text, end);
    }
    for (int i = 0; i < 10; ++i)
        mix.push_back("0.1234567890123456789012345678901234567" + std::to_string(i) + "E-3");
    std::shuffle(mix.begin(), mix.end(), rng);
    return mix;
}

std::vector<std::string> make_printed() {
    std::vector<std::string> mix;
    std::mt19937_64 rng(7);
    for (int i = 0; i < 1000; ++i) {
        float value = std::bit_cast<float>(random_finite_real4_bits(rng));
        char text[48];
        int digits = 7 + int(rng() % 3);
        int n = snprintf(text, sizeof text, "%.*G", digits, double(value));
        mix.emplace_back(text, size_t(n));
    }
    return mix;
}

const std::vector<std::string> mixed = make_mixed();
const std::vector<std::string> printed = make_printed();

void finish(benchmark::State &state, const std::vector<std::string> &mix) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mix.size()));
}

void BM_decode_real4(benchmark::State &state, const std::vector<std::string> *mix) {
    for (auto _ : state)
        for (const std::string &text : *mix) {
            float value;
            int error = decode_real4(text.data(), text.size(), &value);
            benchmark::DoNotOptimize(error);
            benchmark::DoNotOptimize(value);
        }
    finish(state, *mix);
}

void BM_from_chars_float(benchmark::State &state, const std::vector<std::string> *mix) {
    for (auto _ : state)
        for (const std::string &text : *mix) {
            float value;
            auto r = std::from_chars(text.data(), text.data() + text.size(), value);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(value);
        }
    finish(state, *mix);
}

void BM_strtof(benchmark::State &state, const std::vector<std::string> *mix) {
    for (auto _ : state)
        for (const std::string &text : *mix) {
            float value = std::strtof(text.c_str(), nullptr);
            benchmark::DoNotOptimize(value);
        }
    finish(state, *mix);
}

void BM_strtod_then_float(benchmark::State &state, const std::vector<std::string> *mix) {
    for (auto _ : state)
        for (const std::string &text : *mix) {
            float value = static_cast<float>(std::strtod(text.c_str(), nullptr));
            benchmark::DoNotOptimize(value);
        }
    finish(state, *mix);
}

BENCHMARK_CAPTURE(BM_decode_real4, mixed, &mixed);
BENCHMARK_CAPTURE(BM_from_chars_float, mixed, &mixed);
BENCHMARK_CAPTURE(BM_strtof, mixed, &mixed);
BENCHMARK_CAPTURE(BM_strtod_then_float, mixed, &mixed);

BENCHMARK_CAPTURE(BM_decode_real4, printed, &printed);
BENCHMARK_CAPTURE(BM_from_chars_float, printed, &printed);
BENCHMARK_CAPTURE(BM_strtof, printed, &printed);
BENCHMARK_CAPTURE(BM_strtod_then_float, printed, &printed);

} // namespace

BENCHMARK_MAIN();
