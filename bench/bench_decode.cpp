// decode_real4 beside fast_float and the C and C++ library conversions,
// and decode_real8 beside fast_float and std::from_chars for binary64,
// each on two sets of 2^20 texts, no text twice, each run by all the
// contenders of its kind:
//   - "mixed": in the proportions of 20 : 20 : 50 : 1, integers below
//     10^6 in magnitude; a few digits with a decimal point or an
//     exponent, in the shapes "3.14159", "0.5", "-2.75", "100.0",
//     "0.001", "1.5E+10", "6.02214076E23", "-1.602176634E-19", "2.5E-3"
//     and "1E6" with random digits; 7 to 9 significant digits printed
//     from random real4 values (15 to 17 from random binary64 values for
//     the real8 set); and texts of 40 digits;
//   - "printed": random real4 values over the whole range (every
//     exponent, subnormals included) printed as "%.*G" prints them with
//     7 to 9 significant digits, as a program's output file holds them:
//     "1.2345678E-21", "0.000123456", "34567.89", "3.4028E+38"; for
//     real8, random binary64 values over the whole range with 15 to 17
//     digits: "1.23456789012345678E-300", "0.000123456789012345".
// Every text is in the common syntax ("E" exponents, no "+" before the
// mantissa) so that all contenders read the same input.  The texts lie
// one after another in one block of memory, each ended by a zero byte
// for the C functions, as values lie in a file.
//
// Before anything is timed the program checks the results bit for bit:
// decode_real4 rounds to binary64 first and then to real4, as a
// list-directed read does, and must give what strtod followed by a
// conversion to float gives; fast_float, from_chars and strtof round
// once and must all give one result.  It reports how many texts the two
// ways of rounding take to different real4 values (double rounding
// meets a real4 midpoint), which happens on none of these sets or on a
// handful.  decode_real8, fast_float and from_chars must give one
// binary64 for every text of the real8 sets.
#include <benchmark/benchmark.h>

#include <fast_float/fast_float.h>
#include <stdio.h>
#include <string.h>

#include <bit>
#include <charconv>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "unitio/number/decode.h"

using namespace unitio::detail;

namespace {

struct Texts {
    std::string bytes;            // every text and its zero byte
    std::vector<size_t> offsets;  // where each text begins in `bytes`
    std::vector<uint32_t> lengths;
};

Texts texts_of(const std::vector<std::string> &list) {
    Texts t;
    for (const std::string &text : list) {
        t.offsets.push_back(t.bytes.size());
        t.lengths.push_back(static_cast<uint32_t>(text.size()));
        t.bytes += text;
        t.bytes += '\0';
    }
    return t;
}

uint32_t random_finite_real4_bits(std::mt19937_64 &rng) {
    uint32_t bits;
    do {
        bits = uint32_t(rng());
    } while ((bits & 0x7F800000) == 0x7F800000);
    return bits;
}

// Appends `count` random decimal digits.
void add_digits(std::string &text, std::mt19937_64 &rng, int count) {
    for (int i = 0; i < count; ++i)
        text += char('0' + rng() % 10);
}

// Appends a digit from 1 to 9 (a mantissa's first).
void add_leading_digit(std::string &text, std::mt19937_64 &rng) { text += char('1' + rng() % 9); }

// Appends a number from `low` to `high`.
void add_number(std::string &text, std::mt19937_64 &rng, unsigned low, unsigned high) {
    text += std::to_string(low + rng() % (high - low + 1));
}

// A text of one of the ten short shapes, with random digits.
std::string short_shape(std::mt19937_64 &rng) {
    std::string text;
    switch (rng() % 10) {
    case 0:  // 3.14159
        add_leading_digit(text, rng), text += '.', add_digits(text, rng, 5);
        break;
    case 1:  // 0.5
        text += "0.", add_digits(text, rng, 1 + int(rng() % 3));
        break;
    case 2:  // -2.75
        text += '-', add_leading_digit(text, rng), text += '.', add_digits(text, rng, 2);
        break;
    case 3:  // 100.0
        add_leading_digit(text, rng), add_digits(text, rng, 2), text += '.', add_digits(text, rng, 1);
        break;
    case 4:  // 0.001
        text += "0.00", add_digits(text, rng, 1 + int(rng() % 3));
        break;
    case 5:  // 1.5E+10
        add_leading_digit(text, rng), text += '.', add_digits(text, rng, 1), text += "E+";
        add_number(text, rng, 10, 37);
        break;
    case 6:  // 6.02214076E23
        add_leading_digit(text, rng), text += '.', add_digits(text, rng, 8), text += 'E';
        add_number(text, rng, 10, 37);
        break;
    case 7:  // -1.602176634E-19
        text += '-', add_leading_digit(text, rng), text += '.', add_digits(text, rng, 9), text += "E-";
        add_number(text, rng, 10, 37);
        break;
    case 8:  // 2.5E-3
        add_leading_digit(text, rng), text += '.', add_digits(text, rng, 1 + int(rng() % 2)), text += "E-";
        add_number(text, rng, 1, 9);
        break;
    default:  // 1E6
        add_leading_digit(text, rng), add_digits(text, rng, int(rng() % 3)), text += 'E';
        add_number(text, rng, 0, 9);
        break;
    }
    return text;
}

uint64_t random_finite_binary64_bits(std::mt19937_64 &rng) {
    uint64_t bits;
    do {
        bits = rng();
    } while ((bits & 0x7FF0000000000000u) == 0x7FF0000000000000u);
    return bits;
}

// A finite value of the type, every bit pattern alike.
template <typename Real>
Real random_finite(std::mt19937_64 &rng) {
    if constexpr (sizeof(Real) == sizeof(float))
        return std::bit_cast<float>(random_finite_real4_bits(rng));
    else
        return std::bit_cast<double>(random_finite_binary64_bits(rng));
}

// A random value with `low` to `low + 2` significant digits, in general
// or in scientific form: a real4 with 7 to 9, a binary64 with 15 to 17.
template <typename Real>
std::string printed_by_to_chars(std::mt19937_64 &rng, int low) {
    Real value = random_finite<Real>(rng);
    char text[48];
    int digits = low + int(rng() % 3);
    bool scientific = rng() & 1;
    auto format = scientific ? std::chars_format::scientific : std::chars_format::general;
    char *end = std::to_chars(text, text + sizeof text, value, format, digits - scientific).ptr;
    return std::string(text, end);
}

template <typename Real>
Texts make_mixed(int printed_digits) {
    std::mt19937_64 rng(42);
    auto draw = [&rng, printed_digits]() -> std::string {
        unsigned kind = unsigned(rng() % 91);
        if (kind < 20)
            return std::to_string(int(rng() % 1999999) - 999999);
        if (kind < 40)
            return short_shape(rng);
        if (kind < 90)
            return printed_by_to_chars<Real>(rng, printed_digits);
        std::string text = "0.";
        add_digits(text, rng, 40);
        text += "E-";
        add_number(text, rng, 0, 9);
        return text;
    };
    return texts_of(bench::distinct_values(bench::set_size, draw, [](const std::string &s) { return s; }));
}

// Random values of the type over its whole range, printed by "%.*G".
template <typename Real>
Texts make_printed(int printed_digits) {
    std::mt19937_64 rng(7);
    auto draw = [&rng, printed_digits] {
        double value = random_finite<Real>(rng);
        char text[48];
        int digits = printed_digits + int(rng() % 3);
        int n = snprintf(text, sizeof text, "%.*G", digits, value);
        return std::string(text, size_t(n));
    };
    return texts_of(bench::distinct_values(bench::set_size, draw, [](const std::string &s) { return s; }));
}

Texts mixed, printed, mixed8, printed8;

/* The contenders: each converts one text to a float or a double. -------- */

// decode_real4 for a float, decode_real8 for a double.
template <typename Real>
Real by_decode(const char *text, size_t n) {
    Real value = 0;
    if constexpr (sizeof(Real) == sizeof(float))
        benchmark::DoNotOptimize(decode_real4(text, n, &value));
    else
        benchmark::DoNotOptimize(decode_real8(text, n, &value));
    return value;
}

template <typename Real>
Real by_fast_float(const char *text, size_t n) {
    Real value = 0;
    benchmark::DoNotOptimize(fast_float::from_chars(text, text + n, value));
    return value;
}

template <typename Real>
Real by_from_chars(const char *text, size_t n) {
    Real value = 0;
    benchmark::DoNotOptimize(std::from_chars(text, text + n, value));
    return value;
}

float by_strtof(const char *text, size_t) { return std::strtof(text, nullptr); }

float by_strtod_then_float(const char *text, size_t) { return static_cast<float>(std::strtod(text, nullptr)); }

// A contender converts one text to a float or a double.
template <auto convert>
void BM_convert(benchmark::State &state, const Texts *set) {
    const char *bytes = set->bytes.data();
    size_t count = set->offsets.size();
    for (auto _ : state)
        for (size_t i = 0; i < count; ++i) {
            auto value = convert(bytes + set->offsets[i], set->lengths[i]);
            benchmark::DoNotOptimize(value);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

// Each contender on each set of its kind: BM_decode_real4/mixed,
// BM_decode_real8/printed and so on.
void register_benchmarks() {
    struct Named {
        const char *name;
        void (*run)(benchmark::State &, const Texts *);
    };
    static const Named real4_contenders[] = {
        {"BM_decode_real4", BM_convert<by_decode<float>>},
        {"BM_fast_float", BM_convert<by_fast_float<float>>},
        {"BM_from_chars_float", BM_convert<by_from_chars<float>>},
        {"BM_strtof", BM_convert<by_strtof>},
        {"BM_strtod_then_float", BM_convert<by_strtod_then_float>},
    };
    static const Named real8_contenders[] = {
        {"BM_decode_real8", BM_convert<by_decode<double>>},
        {"BM_fast_float_double", BM_convert<by_fast_float<double>>},
        {"BM_from_chars_double", BM_convert<by_from_chars<double>>},
    };
    auto add = [](const auto &contenders, const Texts *set, const char *set_name) {
        for (const Named &c : contenders)
            benchmark::RegisterBenchmark((std::string(c.name) + set_name).c_str(), c.run, set);
    };
    add(real4_contenders, &mixed, "/mixed");
    add(real4_contenders, &printed, "/printed");
    add(real8_contenders, &mixed8, "/mixed");
    add(real8_contenders, &printed8, "/printed");
}

/* Before timing: the contenders agree. ------------------------------------ */

bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

bool contenders_agree(const Texts &set, const char *label) {
    size_t apart = 0;
    for (size_t i = 0; i < set.offsets.size(); ++i) {
        const char *text = set.bytes.data() + set.offsets[i];
        size_t n = set.lengths[i];
        float value;
        if (decode_real4(text, n, &value) != 0)
            return bench::check_failed("decode_real4 refuses \"%s\" of the %s set", text, label);
        float twice_rounded = by_strtod_then_float(text, n);
        float once_rounded = by_fast_float<float>(text, n);
        if (!same_bits(value, twice_rounded))
            return bench::check_failed("decode_real4 and strtod differ on \"%s\" of the %s set", text, label);
        if (!same_bits(by_from_chars<float>(text, n), once_rounded) || !same_bits(by_strtof(text, n), once_rounded))
            return bench::check_failed("fast_float, from_chars and strtof differ on \"%s\" of the %s set", text,
                                       label);
        apart += !same_bits(value, once_rounded);
    }
    fprintf(stderr, "%s: %s set: %zu texts; rounding twice and rounding once differ on %zu of them\n",
            bench::program_name, label, set.offsets.size(), apart);
    return true;
}

bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

bool real8_contenders_agree(const Texts &set, const char *label) {
    for (size_t i = 0; i < set.offsets.size(); ++i) {
        const char *text = set.bytes.data() + set.offsets[i];
        size_t n = set.lengths[i];
        double value;
        if (decode_real8(text, n, &value) != 0)
            return bench::check_failed("decode_real8 refuses \"%s\" of the real8 %s set", text, label);
        if (!same_bits(value, by_fast_float<double>(text, n)) || !same_bits(value, by_from_chars<double>(text, n)))
            return bench::check_failed("decode_real8, fast_float and from_chars differ on \"%s\" of the real8 %s set",
                                       text, label);
    }
    fprintf(stderr, "%s: real8 %s set: %zu texts, one binary64 each\n", bench::program_name, label,
            set.offsets.size());
    return true;
}

bool before_timing() {
    mixed = make_mixed<float>(7);
    printed = make_printed<float>(7);
    mixed8 = make_mixed<double>(15);
    printed8 = make_printed<double>(15);
    register_benchmarks();
    return contenders_agree(mixed, "mixed") && contenders_agree(printed, "printed") &&
           real8_contenders_agree(mixed8, "mixed") && real8_contenders_agree(printed8, "printed");
}

}  // namespace

int main(int argc, char **argv) {
    bench::run_benchmarks(argc, argv, "bench_decode", before_timing, bench::Library::not_used);
}
