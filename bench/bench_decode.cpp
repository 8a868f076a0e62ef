// decode_real4 beside the C and C++ library conversions, on one fixed mix
// of the texts a list-directed read meets: short integers, a few digits
// with a decimal point, values with exponents, 7 to 9 significant
// digits printed from random real4 values, and a few long texts.  Every
// text is in the common syntax ("E" exponents) so that all four read
// the same input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "unitio/decode.h"

namespace {

std::vector<std::string> make_mix() {
    std::vector<std::string> mix;
    std::mt19937_64 rng(42);
    for (int i = 0; i < 200; ++i)
        mix.push_back(std::to_string(int(rng() % 2000) - 1000));
    for (const char *fixed : {"3.14159", "0.5", "-2.75", "100.0", "0.001", "1.5E+10",
                              "6.02214076E23", "-1.602176634E-19", "2.5E-3", "1E6"})
        for (int i = 0; i < 20; ++i)
            mix.push_back(fixed);
    for (int i = 0; i < 500; ++i) {
        uint32_t bits;
        do {
            bits = uint32_t(rng());
        } while ((bits & 0x7F800000) == 0x7F800000); // finite values only
        float value = std::bit_cast<float>(bits);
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

const std::vector<std::string> &mix() {
    static const std::vector<std::string> texts = make_mix();
    return texts;
}

void finish(benchmark::State &state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mix().size()));
}

void BM_decode_real4(benchmark::State &state) {
    for (auto _ : state)
        for (const std::string &text : mix()) {
            float value;
            int error = decode_real4(text.data(), text.size(), &value);
            benchmark::DoNotOptimize(error);
            benchmark::DoNotOptimize(value);
        }
    finish(state);
}
BENCHMARK(BM_decode_real4);

void BM_from_chars_float(benchmark::State &state) {
    for (auto _ : state)
        for (const std::string &text : mix()) {
            float value;
            auto r = std::from_chars(text.data(), text.data() + text.size(), value);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(value);
        }
    finish(state);
}
BENCHMARK(BM_from_chars_float);

void BM_strtof(benchmark::State &state) {
    for (auto _ : state)
        for (const std::string &text : mix()) {
            float value = std::strtof(text.c_str(), nullptr);
            benchmark::DoNotOptimize(value);
        }
    finish(state);
}
BENCHMARK(BM_strtof);

void BM_strtod_then_float(benchmark::State &state) {
    for (auto _ : state)
        for (const std::string &text : mix()) {
            float value = static_cast<float>(std::strtod(text.c_str(), nullptr));
            benchmark::DoNotOptimize(value);
        }
    finish(state);
}
BENCHMARK(BM_strtod_then_float);

} // namespace

BENCHMARK_MAIN();
