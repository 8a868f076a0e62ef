// int4_text and real4_text on a fixed mix of typical values, next to the
// standard library's conversions of the same values to the same number
// of digits (snprintf "%15.6E" and std::to_chars scientific with 6).
#include <stdint.h>
#include <stdio.h>

#include <bit>
#include <charconv>
#include <vector>

#include <benchmark/benchmark.h>

#include "unitio/number_text.h"

namespace {

constexpr int value_count = 4096;

// A fixed 64-bit generator, so every run converts the same values.
struct SplitMix {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
};

// A quarter each: whole numbers below 10^5, numbers with two decimals
// below 10^4, arbitrary values between about 10^-9 and 10^12, and
// arbitrary values over the whole finite range (subnormals included).
// Either sign.
const std::vector<float> &real_values()
{
    static const std::vector<float> values = [] {
        SplitMix random{20240601};
        std::vector<float> v;
        for (int i = 0; i < value_count; ++i) {
            uint64_t r = random.next();
            float sign = (r >> 63) ? -1.0f : 1.0f;
            float x;
            switch (i % 4) {
            case 0:
                x = static_cast<float>(r % 100000);
                break;
            case 1:
                x = static_cast<float>(r % 1000000) / 100.0f;
                break;
            case 2: {
                uint32_t biased = 97 + static_cast<uint32_t>((r >> 32) % 70);   // 2^-30 .. 2^39
                x = std::bit_cast<float>(biased << 23 | static_cast<uint32_t>(r & 0x7FFFFF));
                break;
            }
            default: {
                uint32_t biased = static_cast<uint32_t>((r >> 32) % 255);   // 0 .. 254
                x = std::bit_cast<float>(biased << 23 | static_cast<uint32_t>(r & 0x7FFFFF));
                break;
            }
            }
            v.push_back(sign * x);
        }
        return v;
    }();
    return values;
}

// Half small counts and indices, half spread over the whole range.
const std::vector<int32_t> &int_values()
{
    static const std::vector<int32_t> values = [] {
        SplitMix random{7};
        std::vector<int32_t> v;
        for (int i = 0; i < value_count; ++i) {
            uint64_t r = random.next();
            v.push_back(i % 2 == 0 ? static_cast<int32_t>(r % 2000) - 1000
                                   : static_cast<int32_t>(static_cast<uint32_t>(r)));
        }
        return v;
    }();
    return values;
}

void BM_real4_text(benchmark::State &state)
{
    const std::vector<float> &values = real_values();
    char buffer[real4_text_max];
    for (auto _ : state) {
        for (float v : values) {
            int length = real4_text(v, buffer);
            benchmark::DoNotOptimize(length);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_real4_text);

void BM_real4_to_chars_scientific_6(benchmark::State &state)
{
    const std::vector<float> &values = real_values();
    char buffer[32];
    for (auto _ : state) {
        for (float v : values) {
            auto result = std::to_chars(buffer, buffer + sizeof buffer, v,
                                        std::chars_format::scientific, 6);
            benchmark::DoNotOptimize(result.ptr);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_real4_to_chars_scientific_6);

void BM_real4_snprintf_15_6E(benchmark::State &state)
{
    const std::vector<float> &values = real_values();
    char buffer[32];
    for (auto _ : state) {
        for (float v : values) {
            int length = snprintf(buffer, sizeof buffer, "%15.6E", static_cast<double>(v));
            benchmark::DoNotOptimize(length);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_real4_snprintf_15_6E);

void BM_int4_text(benchmark::State &state)
{
    const std::vector<int32_t> &values = int_values();
    char buffer[int4_text_max];
    for (auto _ : state) {
        for (int32_t v : values) {
            int length = int4_text(v, buffer);
            benchmark::DoNotOptimize(length);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_int4_text);

void BM_int4_to_chars(benchmark::State &state)
{
    const std::vector<int32_t> &values = int_values();
    char buffer[16];
    for (auto _ : state) {
        for (int32_t v : values) {
            auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
            benchmark::DoNotOptimize(result.ptr);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_int4_to_chars);

void BM_int4_snprintf(benchmark::State &state)
{
    const std::vector<int32_t> &values = int_values();
    char buffer[16];
    for (auto _ : state) {
        for (int32_t v : values) {
            int length = snprintf(buffer, sizeof buffer, "%d", v);
            benchmark::DoNotOptimize(length);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_int4_snprintf);

} // namespace

BENCHMARK_MAIN();
