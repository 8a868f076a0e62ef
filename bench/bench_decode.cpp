// decode_real4 beside fast_float and the C and C++ library conversions,
// on two sets of 2^20 texts, no text twice, each run by all five:
//   - "mixed": in the proportions of 20 : 20 : 50 : 1, integers below
//     10^6 in magnitude; a few digits with a decimal point or an
//     exponent, in the shapes "3.14159", "0.5", "-2.75", "100.0",
//     "0.001", "1.5E+10", "6.02214076E23", "-1.602176634E-19", "2.5E-3"
//     and "1E6" with random digits; 7 to 9 significant digits printed
//     from random real4 values; and texts of 40 digits;
//   - "printed": random real4 values over the whole range (every
//     exponent, subnormals included) printed as "%.*G" prints them with
//     7 to 9 significant digits, as a program's output file holds them:
//     "1.2345678E-21", "0.000123456", "34567.89", "3.4028E+38".
// Every text is in the common syntax ("E" exponents, no "+" before the
// mantissa) so that all five read the same input.  The texts lie one
// after another in one block of memory, each ended by a zero byte for
// the C functions, as values lie in a file.
//
// Before anything is timed the program checks the results bit for bit:
// decode_real4 rounds to binary64 first and then to real4, as a
// list-directed read does, and must give what strtod followed by a
// conversion to float gives; fast_float, from_chars and strtof round
// once and must all give one result.  It reports how many texts the two
// ways of rounding take to different real4 values (double rounding
// meets a real4 midpoint), which happens on none of these sets or on a
// handful.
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
#include "unitio/decode.h"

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

// A random real4 value with 7 to 9 significant digits, in general or in
// scientific form.
std::string printed_by_to_chars(std::mt19937_64 &rng) {
    float value = std::bit_cast<float>(random_finite_real4_bits(rng));
    char text[48];
    int digits = 7 + int(rng() % 3);
    bool scientific = rng() & 1;
    auto format = scientific ? std::chars_format::scientific : std::chars_format::general;
    char *end = std::to_chars(text, text + sizeof text, value, format, digits - scientific).ptr;
    return std::string(text, end);
}

Texts make_mixed() {
    std::mt19937_64 rng(42);
    auto draw = [&rng]() -> std::string {
        unsigned kind = unsigned(rng() % 91);
        if (kind < 20)
            return std::to_string(int(rng() % 1999999) - 999999);
        if (kind < 40)
            return short_shape(rng);
        if (kind < 90)
            return printed_by_to_chars(rng);
        std::string text = "0.";
        add_digits(text, rng, 40);
        text += "E-";
        add_number(text, rng, 0, 9);
        return text;
    };
    return texts_of(bench::distinct_values(bench::set_size, draw, [](const std::string &s) { return s; }));
}

Texts make_printed() {
    std::mt19937_64 rng(7);
    auto draw = [&rng] {
        float value = std::bit_cast<float>(random_finite_real4_bits(rng));
        char text[48];
        int digits = 7 + int(rng() % 3);
        int n = snprintf(text, sizeof text, "%.*G", digits, double(value));
        return std::string(text, size_t(n));
    };
    return texts_of(bench::distinct_values(bench::set_size, draw, [](const std::string &s) { return s; }));
}

Texts mixed, printed;

/* The contenders: each converts one text to a float. --------------------- */

float by_decode_real4(const char *text, size_t n) {
    float value = 0;
    benchmark::DoNotOptimize(decode_real4(text, n, &value));
    return value;
}

float by_fast_float(const char *text, size_t n) {
    float value = 0;
    benchmark::DoNotOptimize(fast_float::from_chars(text, text + n, value));
    return value;
}

float by_from_chars(const char *text, size_t n) {
    float value = 0;
    benchmark::DoNotOptimize(std::from_chars(text, text + n, value));
    return value;
}

float by_strtof(const char *text, size_t) { return std::strtof(text, nullptr); }

float by_strtod_then_float(const char *text, size_t) { return static_cast<float>(std::strtod(text, nullptr)); }

using Contender = float (*)(const char *, size_t);

template <Contender convert>
void BM_convert(benchmark::State &state, const Texts *set) {
    const char *bytes = set->bytes.data();
    size_t count = set->offsets.size();
    for (auto _ : state)
        for (size_t i = 0; i < count; ++i) {
            float value = convert(bytes + set->offsets[i], set->lengths[i]);
            benchmark::DoNotOptimize(value);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

// Each contender on each set: BM_decode_real4/mixed and so on.
void register_benchmarks() {
    struct Named {
        const char *name;
        void (*run)(benchmark::State &, const Texts *);
    };
    static const Named contenders[] = {
        {"BM_decode_real4", BM_convert<by_decode_real4>},
        {"BM_fast_float", BM_convert<by_fast_float>},
        {"BM_from_chars_float", BM_convert<by_from_chars>},
        {"BM_strtof", BM_convert<by_strtof>},
        {"BM_strtod_then_float", BM_convert<by_strtod_then_float>},
    };
    for (const Texts *set : {&mixed, &printed})
        for (const Named &c : contenders)
            benchmark::RegisterBenchmark((std::string(c.name) + (set == &mixed ? "/mixed" : "/printed")).c_str(),
                                         c.run, set);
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
        float once_rounded = by_fast_float(text, n);
        if (!same_bits(value, twice_rounded))
            return bench::check_failed("decode_real4 and strtod differ on \"%s\" of the %s set", text, label);
        if (!same_bits(by_from_chars(text, n), once_rounded) || !same_bits(by_strtof(text, n), once_rounded))
            return bench::check_failed("fast_float, from_chars and strtof differ on \"%s\" of the %s set", text,
                                       label);
        apart += !same_bits(value, once_rounded);
    }
    fprintf(stderr, "%s: %s set: %zu texts; rounding twice and rounding once differ on %zu of them\n",
            bench::program_name, label, set.offsets.size(), apart);
    return true;
}

bool before_timing() {
    mixed = make_mixed();
    printed = make_printed();
    register_benchmarks();
    return contenders_agree(mixed, "mixed") && contenders_agree(printed, "printed");
}

}  // namespace

int main(int argc, char **argv) {
    bench::run_benchmarks(argc, argv, "bench_decode", before_timing, bench::Library::not_used);
}
