// int4_text, real4_text and real8_text_ending_at on 2^20 typical values,
// none twice, next to other ways of making a text of the same values:
//   - for real4_text, the shortest digits of the value by dragonbox with
//     the list-directed layout done by hand (rounded to 7 digits, fixed
//     or exponent form, 6 fraction digits), the fastest known way to a
//     text of the same kind, with dragonbox at its fastest (trailing
//     zeros of the digits left in place); and the standard library's
//     conversions to the same number of digits (std::to_chars scientific
//     with 6, and snprintf "%15.6E");
//   - for int4_text, std::to_chars and snprintf "%d";
//   - for the real8 text, std::to_chars scientific with 16 fraction digits
//     (17 significant, as the library's text shows), on typical values (whole numbers, two decimals, values
//     between 2^-30 and 2^39 with every fraction bit drawn: what programs
//     print) and on random bit patterns over the whole finite range.
// Before timing the program checks that to_chars and int4_text give the
// same texts, that the dragonbox layout gives the same texts whether the
// trailing zeros are left or removed, and that it gives real4_text's texts
// except where the shortest digits and the exact value round to 7 digits
// apart; it says on how many values that happens.  The real8 texts must
// read back and show to_chars's 17 digits, or its 16 and a 0.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <bit>
#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>
#include <dragonbox/dragonbox.h>

#include "bench_support.h"
#include "decimal_check.h"
#include "unitio/number/number_text.h"

using namespace unitio::detail;

namespace {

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

// bench::set_size distinct values, each made by `make(i, r)` from the
// i-th word r of a generator seeded with `seed` (i counts the words, so
// a value drawn twice is replaced by one of the same kind four words on).
template <typename Value, typename Make>
std::vector<Value> generate(uint64_t seed, Make make)
{
    SplitMix random{seed};
    uint64_t i = 0;
    auto draw = [&] { return make(static_cast<int>(i++ % 4), random.next()); };
    using Bits = std::conditional_t<sizeof(Value) == 8, uint64_t, uint32_t>;
    return bench::distinct_values(bench::set_size, draw, [](Value v) { return std::bit_cast<Bits>(v); });
}

// The float with biased exponent `biased` and the low 23 bits of r as
// its fraction.
float with_exponent(uint32_t biased, uint64_t r)
{
    return std::bit_cast<float>(biased << 23 | static_cast<uint32_t>(r & 0x7FFFFF));
}

// A quarter each: whole numbers below 10^6, numbers with two decimals
// below 10^4, arbitrary values between about 10^-9 and 10^12, and
// arbitrary values over the whole finite range (subnormals included).
// Either sign.
float typical_real(int i, uint64_t r)
{
    float sign = (r >> 63) ? -1.0f : 1.0f;
    switch (i % 4) {
    case 0:
        return sign * static_cast<float>(r % 1000000);
    case 1:
        return sign * (static_cast<float>(r % 1000000) / 100.0f);
    case 2:
        return sign * with_exponent(97 + static_cast<uint32_t>((r >> 32) % 70), r);   // 2^-30 .. 2^39
    default:
        return sign * with_exponent(static_cast<uint32_t>((r >> 32) % 255), r);   // 0 .. 254
    }
}

// Half counts and indices below 10^6 in magnitude, half spread over the
// whole range.
int32_t typical_int(int i, uint64_t r)
{
    return i % 2 == 0 ? static_cast<int32_t>(r % 1999999) - 999999 : static_cast<int32_t>(static_cast<uint32_t>(r));
}

// The double with biased exponent `biased` and the low 52 bits of r as
// its fraction.
double with_exponent_8(uint64_t biased, uint64_t r)
{
    return std::bit_cast<double>(biased << 52 | (r & 0xFFFFFFFFFFFFFu));
}

// A quarter whole numbers below 10^6, a quarter numbers with two decimals
// below 10^4, half arbitrary values between 2^-30 and 2^39.  Either sign.
double typical_real8(int i, uint64_t r)
{
    double sign = (r >> 63) ? -1.0 : 1.0;
    switch (i % 4) {
    case 0:
        return sign * static_cast<double>(r % 1000000);
    case 1:
        return sign * (static_cast<double>(r % 1000000) / 100.0);
    default:
        return sign * with_exponent_8(1023 - 30 + (r >> 52 & 0x7F) % 70, r * 0x9E3779B97F4A7C15u);
    }
}

// Any finite nonzero bit pattern: the sign, the exponent and the fraction
// drawn alike (an exponent of all ones is drawn again from other bits).
double random_bits_real8(int, uint64_t r)
{
    while ((r >> 52 & 0x7FF) == 0x7FF || (r << 1) == 0)
        r = r * 6364136223846793005u + 1442695040888963407u;
    return std::bit_cast<double>(r);
}

const std::vector<double> &typical_real8_values()
{
    static const std::vector<double> values = generate<double>(20240602, typical_real8);
    return values;
}

const std::vector<double> &random_bits_real8_values()
{
    static const std::vector<double> values = generate<double>(20240603, random_bits_real8);
    return values;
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
static_assert(real4_text_max <= buffer_size && int4_text_max <= buffer_size && real8_text_max <= buffer_size);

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

// The list-directed text from dragonbox's shortest digits of `value`:
// the same texts for non-finite values and zero, and otherwise the
// shortest digits rounded by their 8th digit to the 7 shown, in fixed
// form for 1 <= |value| < 10^7 and in exponent form elsewhere.
//
// `TrailingZeros` is dragonbox's policy for the zeros at the end of the
// shortest digits.  The layout pads the digits to seven and rounds them
// by the eighth, so it never needs them removed: the timed peer ignores
// them (dragonbox's fastest way), and the check before timing shows that
// this gives the texts of the default policy, which removes them, on
// every value of the set.  Every division by a power of ten is by a
// constant, chosen by the number of digits.
template <typename TrailingZeros>
int dragonbox_layout(float value, char *out)
{
    uint32_t bits = std::bit_cast<uint32_t>(value);
    if ((bits & 0x7F800000) == 0x7F800000) {
        const char *text = (bits & 0x7FFFFF) == 0 ? "1#INF........"
                           : bits == 0xFFC00000   ? "1#IND........"
                                                  : "1#QNAN.......";
        memcpy(out, text, 13);
        return 13;
    }
    if ((bits & 0x7FFFFFFF) == 0) {
        memcpy(out, "0.000000E+00", 12);
        return 12;
    }
    uint32_t seven;  // the value rounded to 0.DDDDDDD * 10^e
    int e;
    if ((bits & 0x7F800000) != 0) {
        auto decimal =
            jkj::dragonbox::to_decimal(value, jkj::dragonbox::policy::sign::ignore, TrailingZeros{});
        uint32_t digits = decimal.significand;  // up to 9 digits
        int count = digits >= 100000000 ? 9
                    : digits >= 10000000 ? 8
                    : digits >= 1000000  ? 7
                    : digits >= 100000   ? 6
                    : digits >= 10000    ? 5
                    : digits >= 1000     ? 4
                    : digits >= 100      ? 3
                    : digits >= 10       ? 2
                                         : 1;
        e = count + decimal.exponent;
        switch (count) {
        case 9: {
            uint32_t eight = digits / 10;
            seven = eight / 10 + (eight % 10 >= 5);
            break;
        }
        case 8: seven = digits / 10 + (digits % 10 >= 5); break;
        case 7: seven = digits; break;
        case 6: seven = digits * 10; break;
        case 5: seven = digits * 100; break;
        case 4: seven = digits * 1000; break;
        case 3: seven = digits * 10000; break;
        case 2: seven = digits * 100000; break;
        default: seven = digits * 1000000; break;
        }
    } else {
        // A subnormal has too few bits for its shortest digits to fix the
        // seventh: take 17 digits of its exact value instead.
        char text[32];
        snprintf(text, sizeof text, "%.16e", static_cast<double>(value < 0 ? -value : value));
        memmove(text + 1, text + 2, 16);
        text[17] = '\0';
        uint64_t eight = strtoull(text, nullptr, 10) / 1000000000;
        seven = static_cast<uint32_t>(eight / 10 + (eight % 10 >= 5));
        e = atoi(text + 19) + 1;
    }
    if (seven == 10000000) {
        seven = 1000000;
        ++e;
    }
    bool fixed = e >= 1 && e <= 7;
    char shown[16];
    for (int i = 6; i >= 0; --i, seven /= 10)
        shown[i] = static_cast<char>('0' + seven % 10);
    memset(shown + 7, '0', 9);
    char *p = out;
    if (bits >> 31)
        *p++ = '-';
    if (fixed) {
        memcpy(p, shown, static_cast<size_t>(e));
        p += e;
        *p++ = '.';
        memcpy(p, shown + e, 6);
        p += 6;
    } else {
        int exponent = e - 1;
        int magnitude = exponent < 0 ? -exponent : exponent;
        p[0] = shown[0];
        p[1] = '.';
        memcpy(p + 2, shown + 1, 6);
        p[8] = 'E';
        p[9] = exponent < 0 ? '-' : '+';
        p[10] = static_cast<char>('0' + magnitude / 10);
        p[11] = static_cast<char>('0' + magnitude % 10);
        p += 12;
    }
    return static_cast<int>(p - out);
}

using trailing_zeros_ignored = std::remove_const_t<decltype(jkj::dragonbox::policy::trailing_zero::ignore)>;
using trailing_zeros_removed = std::remove_const_t<decltype(jkj::dragonbox::policy::trailing_zero::remove)>;

void BM_real4_dragonbox_layout(benchmark::State &state)
{
    convert_all(state, real_values(),
                [](float v, char *buffer) { return dragonbox_layout<trailing_zeros_ignored>(v, buffer); });
}
BENCHMARK(BM_real4_dragonbox_layout);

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

void BM_real8_text(benchmark::State &state, const std::vector<double> &(*values)())
{
    convert_all(state, values(), [](double v, char *buffer) { return real8_text_ending_at(v, buffer + buffer_size); });
}
BENCHMARK_CAPTURE(BM_real8_text, typical, typical_real8_values);
BENCHMARK_CAPTURE(BM_real8_text, random_bits, random_bits_real8_values);

void BM_real8_to_chars_scientific_16(benchmark::State &state, const std::vector<double> &(*values)())
{
    convert_all(state, values(), [](double v, char *buffer) {
        return std::to_chars(buffer, buffer + buffer_size, v, std::chars_format::scientific, 16).ptr;
    });
}
BENCHMARK_CAPTURE(BM_real8_to_chars_scientific_16, typical, typical_real8_values);
BENCHMARK_CAPTURE(BM_real8_to_chars_scientific_16, random_bits, random_bits_real8_values);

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

/* Before timing: the texts agree. ---------------------------------------- */

std::string_view text_of(int (*convert)(float, char *), float v, char *buffer)
{
    return {buffer, static_cast<size_t>(convert(v, buffer))};
}

// The real8 texts of `values` read back as the values, and show
// to_chars's 17 digits or its 16 (scientific with 15 fraction digits) and
// a 0: the 16 where they read back.  Where the value is exactly half-way
// at the last digit, to_chars rounds to even and the library away from
// zero (bench::apart_by_tie).
bool real8_texts_agree(const char *label, const std::vector<double> &values)
{
    char ours[buffer_size], theirs[buffer_size], theirs16[buffer_size];
    size_t with_sixteen = 0;
    for (double v : values) {
        int n = real8_text_ending_at(v, ours + buffer_size);
        std::string_view a{ours + buffer_size - n, static_cast<size_t>(n)};
        char *end = std::to_chars(theirs, theirs + buffer_size, v, std::chars_format::scientific, 16).ptr;
        std::string_view b{theirs, static_cast<size_t>(end - theirs)};
        end = std::to_chars(theirs16, theirs16 + buffer_size, v, std::chars_format::scientific, 15).ptr;
        std::string_view c{theirs16, static_cast<size_t>(end - theirs16)};
        double back = 0;
        std::from_chars(a.data(), a.data() + a.size(), back);
        bench::Decimal shown, seventeen, sixteen;
        int place17 = 0, place16 = 0;
        bool parsed = bench::parse_decimal(a, &shown) && bench::parse_decimal(b, &seventeen, &place17) &&
                      bench::parse_decimal(c, &sixteen, &place16);
        bool reads_back = back == v && (v != 0 || !std::signbit(back));
        bool as_seventeen = shown == seventeen || bench::apart_by_tie(v, place17, shown, seventeen);
        bool as_sixteen = shown == sixteen || bench::apart_by_tie(v, place16, shown, sixteen);
        if (!parsed || !reads_back || !(as_seventeen || as_sixteen))
            return bench::check_failed("real8 text of %a: \"%.*s\", not to_chars's \"%.*s\" or \"%.*s\" read back", v,
                                       int(a.size()), a.data(), int(b.size()), b.data(), int(c.size()), c.data());
        with_sixteen += as_sixteen && !as_seventeen;
    }
    fprintf(stderr, "%s: %zu real8 values (%s) agree with to_chars and read back, %zu with 16 digits\n",
            bench::program_name, values.size(), label, with_sixteen);
    return true;
}

bool texts_agree()
{
    char ours[buffer_size], theirs[buffer_size];
    for (int32_t v : int_values()) {
        std::string_view a{ours, static_cast<size_t>(int4_text(v, ours))};
        std::string_view b{theirs, static_cast<size_t>(std::to_chars(theirs, theirs + buffer_size, v).ptr - theirs)};
        if (a != b)
            return bench::check_failed("int4_text and to_chars differ on %d", v);
    }
    size_t apart = 0;
    for (float v : real_values()) {
        std::string_view a = text_of(real4_text, v, ours);
        std::string_view b = text_of(dragonbox_layout<trailing_zeros_ignored>, v, theirs);
        char removed[buffer_size];
        std::string_view c = text_of(dragonbox_layout<trailing_zeros_removed>, v, removed);
        if (b != c)
            return bench::check_failed("the dragonbox layout of %a is %.*s with the trailing zeros ignored, "
                                       "%.*s with them removed",
                                       double(v), int(b.size()), b.data(), int(c.size()), c.data());
        if (a == b)
            continue;
        // Apart only by one in the last digit shown: the shortest digits
        // fell on the other side of a 7-digit midpoint than the value.
        double x = strtod(std::string(a).c_str(), nullptr), y = strtod(std::string(b).c_str(), nullptr);
        if (x == y || (x < y ? y - x : x - y) > 1.0000001e-6 * (x < 0 ? -x : x))
            return bench::check_failed("real4_text and the dragonbox layout differ on %a: %.*s and %.*s",
                                       double(v), int(a.size()), a.data(), int(b.size()), b.data());
        ++apart;
    }
    fprintf(stderr, "%s: %zu real4 values; the dragonbox layout rounds %zu of them apart from real4_text\n",
            bench::program_name, real_values().size(), apart);
    return real8_texts_agree("typical", typical_real8_values()) &&
           real8_texts_agree("random bits", random_bits_real8_values());
}

} // namespace

int main(int argc, char **argv)
{
    bench::run_benchmarks(argc, argv, "bench_number_text", texts_agree, bench::Library::not_used);
}
