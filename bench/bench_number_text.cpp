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

using namespace unitio::detail;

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

// value_count values, the i-th made by `make(i, r)` from the i-th word r
// of a generator seeded with `seed`.
template <typename Value, typename Make>
std::vector<Value> generate(uint64_t seed, Make make)
{
    SplitMix random{seed};
    std::vector<Value> values;
    for (int i = 0; i < value_count; ++i)
        values.push_back(make(i, random.next()));
    return values;
}

// The float with biased exponent `biased` and the low 23 bits of r as
// its fraction.
float with_exponent(uint32_t biased, uint64_t r)
{
    return std::bit_cast<float>(biased << 23 | static_cast<uint32_t>(r & 0x7FFFFF));
}

// A quarter each: whole numbers below 10^5, numbers with two decimals
// below 10^4, arbitrary values between about 10^-9 and 10^12, and
// arbitrary values over the whole finite range (subnormals included).
// Either sign.
float typical_real(int i, uint64_t r)
{
    float sign = (r >> 63) ? -1.0f : 1.0f;
    switch (i % 4) {
    case 0:
        return sign * static_cast<float>(r % 100000);
    case 1:
        return sign * (static_cast<float>(r % 1000000) / 100.0f);
    case 2:
        return sign * with_exponent(97 + static_cast<uint32_t>((r >> 32) % 70), r);   // 2^-30 .. 2^39
    default:
        return sign * with_exponent(static_cast<uint32_t>((r >> 32) % 255), r);   // 0 .. 254
    }
}

// Half small counts and indices, half spread over the whole range.
int32_t typical_int(int i, uint64_t r)
{
    return i % 2 == 0 ? static_cast<int32_t>(r % 2000) - 1000 : static_cast<int32_t>(static_cast<uint32_t>(r));
}

const std::vector<float> &real_values()
{
    static const std::vector<float> values = generate<float>(20240601, typical_real);
    return values;
}

const std::vector<int32_t> &int_values()
{
    static const std::vector<int32_t> values = generate<int32_t>(7, typical_int);
    return values;
}

// Converts every value into one buffer, round after round.  What the
// conversion returns (a length or an end pointer) and the buffer both
// count as used, so that the compiler keeps every conversion.
constexpr size_t buffer_size = 32;
static_assert(real4_text_max <= buffer_size && int4_text_max <= buffer_size);

template <typename Value, typename Convert>
void convert_all(benchmark::State &state, const std::vector<Value> &values, Convert convert)
{
    char buffer[buffer_size];
    for (auto _ : state) {
        for (Value v : values) {
            auto result = convert(v, buffer);
            benchmark::DoNotOptimize(result);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}

void BM_real4_text(benchmark::State &state)
{
    convert_all(state, real_values(), [](float v, char *buffer) { return real4_text(v, buffer); });
}
BENCHMARK(BM_real4_text);

void BM_real4_to_chars_scientific_6(benchmark::State &state)
{
    convert_all(state, real_values(), [](float v, char *buffer) {
        return std::to_chars(buffer, buffer + buffer_size, v, std::chars_format::scientific, 6).ptr;
    });
}
BENCHMARK(BM_real4_to_chars_scientific_6);

void BM_real4_snprintf_15_6E(benchmark::State &state)
{
    convert_all(state, real_values(), [](float v, char *buffer) {
        return snprintf(buffer, buffer_size, "%15.6E", static_cast<double>(v));
    });
}
BENCHMARK(BM_real4_snprintf_15_6E);

void BM_int4_text(benchmark::State &state)
{
    convert_all(state, int_values(), [](int32_t v, char *buffer) { return int4_text(v, buffer); });
}
BENCHMARK(BM_int4_text);

void BM_int4_to_chars(benchmark::State &state)
{
    convert_all(state, int_values(),
                [](int32_t v, char *buffer) { return std::to_chars(buffer, buffer + buffer_size, v).ptr; });
}
BENCHMARK(BM_int4_to_chars);

void BM_int4_snprintf(benchmark::State &state)
{
    convert_all(state, int_values(),
                [](int32_t v, char *buffer) { return snprintf(buffer, buffer_size, "%d", v); });
}
BENCHMARK(BM_int4_snprintf);

} // namespace

BENCHMARK_MAIN();
