// Tests of the conversion of list-directed values to binary64:
// decode_real8 and the streaming finish real_decoder_finish8.
//
// Divisions:
//   - helpers: one-shot and streamed decoding, results compared bit for
//     bit; exact decimal texts of binary64 values and midpoints
//   - exact cases: the forms of the grammar, signed zeros, subnormals and
//     the halfway points around them, the largest binary64 and the
//     halfway point above it, the exponent caps, long digit strings
//     decided by the 800th digit or the flag for those after it
//   - the texts the grammar rejects, and agreement with decode_real4 on
//     every text (accepted alike, and its real4 the rounding of ours)
//   - no trapping flag raised, nothing taken from the rounding mode
//   - differential: ten million distinct random texts against
//     std::from_chars<double>, a sample of them also streamed in pieces
//   - streaming: every split of the table texts
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfenv>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "support/decimal_reference.h"
#include "support/real_text_cases.h"
#include "unitio/number/decode.h"

using namespace unitio::detail;
using test::shown;

namespace {

// ---------------------------------------------------------------- helpers

// Stored in the output before each call: an error must leave it alone.
constexpr uint64_t untouched_bits = 0x123456789ABCDEF0u;

constexpr uint64_t negative_zero = uint64_t(1) << 63;

struct Result {
    int error;
    uint64_t bits; // the stored binary64, or untouched_bits
    bool operator==(const Result &) const = default;
};

void PrintTo(const Result &r, std::ostream *os) {
    char hex[24];
    snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(r.bits));
    *os << "{error " << r.error << ", bits 0x" << hex << "}";
}

Result ok(uint64_t bits) { return {0, bits}; }
Result fails(int error) { return {error, untouched_bits}; }

Result one_shot(std::string_view text) {
    double out = std::bit_cast<double>(untouched_bits);
    int error = decode_real8(text.data(), text.size(), &out);
    return {error, std::bit_cast<uint64_t>(out)};
}

// Feeds `text` in pieces ending at the given cut positions.
Result streamed(std::string_view text, const std::vector<size_t> &cuts) {
    RealDecoder d;
    real_decoder_start(&d);
    test::feed_in_pieces(&d, real_decoder_feed, text, cuts);
    double out = std::bit_cast<double>(untouched_bits);
    int error = real_decoder_finish8(&d, &out);
    return {error, std::bit_cast<uint64_t>(out)};
}

// The significant digits of m x 2^e2 exactly, without trailing zeros,
// and the power of ten of the first.
struct ExactDecimal {
    std::string digits;
    int power;
};

ExactDecimal exact(uint64_t m, int e2) {
    reference::Decimal d = reference::exact_decimal(m, e2);
    return {d.digits, d.exponent - 1};
}

// "d.ddd...E<power>", with `more` after the digits.
std::string text_of(const ExactDecimal &x, std::string_view more = "") {
    return x.digits.substr(0, 1) + "." + x.digits.substr(1) + std::string(more) + "E" +
           std::to_string(x.power);
}

// The same digits one unit less in the last place, followed by nines:
// just below the exact value (its last digit is never zero).
std::string text_just_below(const ExactDecimal &x, size_t nines = 3) {
    ExactDecimal below = x;
    --below.digits.back();
    return text_of(below, std::string(nines, '9'));
}

// The exact value and a one far beyond its last digit: just above it.
std::string text_just_above(const ExactDecimal &x) { return text_of(x, "0000000001"); }

struct Case {
    std::string text;
    Result expected;
};

void expect_cases(const std::vector<Case> &cases) {
    for (const Case &c : cases)
        EXPECT_EQ(one_shot(c.text), c.expected) << shown(c.text);
}

// ---------------------------------------------------------------- exact cases

const std::vector<Case> &grammar_forms() {
    static const std::vector<Case> cases = {
        {"1.5+3", ok(0x4097700000000000u)}, // 1500
        {"2.5-1", ok(0x3FD0000000000000u)}, // 0.25
        {"25-1", ok(0x4004000000000000u)},  // 2.5
        {"1+2", ok(0x4059000000000000u)},   // 100
        {"1d2", ok(0x4059000000000000u)},
        {"1D2", ok(0x4059000000000000u)},
        {"1e2", ok(0x4059000000000000u)},
        {"1E+2", ok(0x4059000000000000u)},
        {"1E00002", ok(0x4059000000000000u)},
        {"100.", ok(0x4059000000000000u)},
        {"1.0+2", ok(0x4059000000000000u)},
        {"1e-2", ok(0x3F847AE147AE147Bu)},
        {".5", ok(0x3FE0000000000000u)},
        {"+.25", ok(0x3FD0000000000000u)},
        {"5.", ok(0x4014000000000000u)},
        {"1.e1", ok(0x4024000000000000u)},
        {"-.5E-1", ok(0xBFA999999999999Au)}, // -0.05
        {"0.1", ok(0x3FB999999999999Au)},
        {"0.3", ok(0x3FD3333333333333u)},
        {"007", ok(0x401C000000000000u)},
        {"000.125", ok(0x3FC0000000000000u)},
        {"2.75", ok(0x4006000000000000u)},
        {"-3.14159", ok(0xC00921F9F01B866Eu)},
        {"-2147483648", ok(0xC1E0000000000000u)},
        {"123456789012345678", ok(0x437B69B4BA630F35u)},
        {"123456789.123456789e-10", ok(0x3F8948B0F9674DE5u)},
        {"9007199254740993", ok(0x4340000000000000u)},  // 2^53 + 1: a tie, to even
        {"9007199254740995", ok(0x4340000000000002u)},  // 2^53 + 3: a tie, to even
        {"18014398509481986", ok(0x4350000000000000u)}, // 2^54 + 2: a tie, to even
        {"1e23", ok(0x44B52D02C7E14AF6u)},
        {"8.98846567431158e307", ok(0x7FE0000000000000u)}, // 2^1023
        // Zeros keep their sign, whatever the exponent.
        {"0", ok(0)},
        {"+0", ok(0)},
        {"-0", ok(negative_zero)},
        {"-0.0", ok(negative_zero)},
        {"-.0e7", ok(negative_zero)},
        {"0e0", ok(0)},
        {"0E99999", ok(0)},
        {"-0E+5201", ok(negative_zero)},
        {"0.000D-99999", ok(0)},
    };
    return cases;
}

TEST(DecodeReal8, GrammarForms) { expect_cases(grammar_forms()); }

std::vector<Case> range_ends() {
    ExactDecimal half_smallest = exact(1, -1075);  // between 0 and the smallest subnormal
    ExactDecimal three_halves = exact(3, -1075);   // between 1 and 2 units of 2^-1074
    // Between the largest subnormal (odd) and the smallest normal, and
    // between the two subnormals below them (the lower one even): the
    // midpoints with the most significant digits.
    ExactDecimal below_normal = exact((uint64_t(1) << 53) - 1, -1075);
    ExactDecimal below_largest_subnormal = exact((uint64_t(1) << 53) - 3, -1075);
    // Between the largest binary64 (odd) and 2^1024.
    ExactDecimal above_largest = exact((uint64_t(1) << 54) - 1, 970);
    return {
        {"4.9406564584124654E-324", ok(1)},
        {"-4.9406564584124654E-324", ok(negative_zero | 1)},
        {"5e-324", ok(1)},
        {"3e-324", ok(1)},
        {"1.5e-323", ok(3)},
        {"1e-320", ok(0x7E8)},
        {"2.4703282292062327E-324", ok(0)}, // under half the smallest
        {"2.4703282292062328E-324", ok(1)}, // over it
        {text_of(half_smallest), ok(0)},    // a tie, to even
        {"-" + text_of(half_smallest), ok(negative_zero)},
        {text_just_above(half_smallest), ok(1)},
        {text_just_below(half_smallest), ok(0)},
        {text_of(three_halves), ok(2)}, // a tie, to even
        {text_just_below(three_halves), ok(1)},
        {text_just_above(three_halves), ok(2)},
        {"1E-324", ok(0)},
        {"1E-325", ok(0)},
        {"-1E-400", ok(negative_zero)},
        {"1E-5201", ok(0)},
        {"-1E-5201", ok(negative_zero)},
        {"2.2250738585072009E-308", ok(0x000FFFFFFFFFFFFFu)}, // the largest subnormal
        {"2.2250738585072011e-308", ok(0x000FFFFFFFFFFFFFu)},
        {"2.2250738585072014E-308", ok(0x0010000000000000u)}, // the smallest normal
        {text_of(below_normal), ok(0x0010000000000000u)},     // a tie, to even
        {text_just_below(below_normal), ok(0x000FFFFFFFFFFFFFu)},
        {text_of(below_largest_subnormal), ok(0x000FFFFFFFFFFFFEu)},
        {text_just_above(below_largest_subnormal), ok(0x000FFFFFFFFFFFFFu)},
        {"1.7976931348623157E308", ok(0x7FEFFFFFFFFFFFFFu)}, // the largest binary64
        {"-1.7976931348623157E308", ok(0xFFEFFFFFFFFFFFFFu)},
        {"1.7976931348623158E308", ok(0x7FEFFFFFFFFFFFFFu)},
        {"1.7976931348623158079372897140530341507993E308", ok(0x7FEFFFFFFFFFFFFFu)},
        {"1.7976931348623158079372897140530341507994E308", fails(err_real_overflow)},
        {"1.7976931348623159E308", fails(err_real_overflow)},
        {text_of(above_largest), fails(err_real_overflow)}, // a tie, to even: 2^1024
        {"-" + text_of(above_largest), fails(err_real_overflow)},
        {text_just_below(above_largest), ok(0x7FEFFFFFFFFFFFFFu)},
        {"1E308", ok(0x7FE1CCF385EBC8A0u)},
        {"1E309", fails(err_real_overflow)},
        {"-1E309", fails(err_real_overflow)},
        {"1E5200", fails(err_real_overflow)},
        {"1E5201", fails(err_real_overflow)},
        {"1E99999999999999999999", fails(err_real_overflow)},
        // Short texts with exponents beyond the short path's cap.
        {"1E100001", fails(err_real_overflow)},
        {"1E-100001", ok(0)},
        {"0.0000000000000000000000000000001E100031", fails(err_real_overflow)},
        {"100000000000000000000000000000E-100030", ok(0)},
        {"0.0000000000000000000000000000001E-9999999999", ok(0)},
        {"1" + std::string(400, '0'), fails(err_real_overflow)},
        {"0." + std::string(400, '0') + "1", ok(0)},
    };
}

TEST(DecodeReal8, RangeEnds) { expect_cases(range_ends()); }

// The midpoints of the table above have 768 significant digits, the
// most a midpoint has: each of them fits the 800 digits kept.
TEST(DecodeReal8, TheLongestMidpointsFitTheKeptDigits) {
    EXPECT_EQ(exact((uint64_t(1) << 53) - 1, -1075).digits.size(), 768u);
    EXPECT_EQ(exact((uint64_t(1) << 53) - 3, -1075).digits.size(), 768u);
}

// `digits` followed by zeros and a "1" as significant digit number
// `position`.
std::string one_at(const ExactDecimal &x, size_t position) {
    return text_of(x, std::string(position - x.digits.size() - 1, '0') + "1");
}

std::vector<Case> long_texts() {
    // 1 + 2^-53, the midpoint of 1 and the binary64 after it.
    ExactDecimal above_one = exact((uint64_t(1) << 53) + 1, -53);
    // The midpoint of the subnormals 2^52 - 2 and 2^52 - 1 units: 768
    // digits, so the digits from 769 to 800 are held and 801 on only
    // flagged.
    ExactDecimal subnormal_midpoint = exact((uint64_t(1) << 53) - 3, -1075);
    std::vector<Case> cases = {
        {text_of(above_one), ok(0x3FF0000000000000u)}, // a tie, to even
        {text_of(above_one, std::string(3000, '0')), ok(0x3FF0000000000000u)},
        {one_at(above_one, 100), ok(0x3FF0000000000001u)},
        {one_at(above_one, 799), ok(0x3FF0000000000001u)},
        {one_at(above_one, 800), ok(0x3FF0000000000001u)},
        {one_at(above_one, 801), ok(0x3FF0000000000001u)},
        {one_at(above_one, 5000), ok(0x3FF0000000000001u)},
        {text_just_below(above_one, 3000), ok(0x3FF0000000000000u)},
        {text_of(subnormal_midpoint, std::string(32, '0')), ok(0x000FFFFFFFFFFFFEu)},
        {one_at(subnormal_midpoint, 800), ok(0x000FFFFFFFFFFFFFu)},
        {one_at(subnormal_midpoint, 801), ok(0x000FFFFFFFFFFFFFu)},
        {one_at(subnormal_midpoint, 802), ok(0x000FFFFFFFFFFFFFu)},
        {one_at(subnormal_midpoint, 9000), ok(0x000FFFFFFFFFFFFFu)},
        {"-" + one_at(subnormal_midpoint, 801), ok(negative_zero | 0x000FFFFFFFFFFFFFu)},
        {text_just_below(subnormal_midpoint, 2000), ok(0x000FFFFFFFFFFFFEu)},
        // Leading and trailing zeros, thousands of them.
        {std::string(600, '0') + "1.5", ok(0x3FF8000000000000u)},
        {"-" + std::string(600, '0') + ".25", ok(0xBFD0000000000000u)},
        {"0." + std::string(600, '0') + "1E601", ok(0x3FF0000000000000u)},
        {std::string(5000, '0'), ok(0)},
        {"1" + std::string(5000, '0') + "E-5000", ok(0x3FF0000000000000u)},
        {"1E" + std::string(3000, '0') + "5", ok(0x40F86A0000000000u)},
        {"1E" + std::string(3000, '1'), fails(err_real_overflow)},
        {"1E-" + std::string(3000, '9'), ok(0)},
        // The place of the first significant digit and the exponent
        // together decide the value, whatever the size of either.
        {"0." + std::string(5170, '0') + "1E5300", ok(0x5AB7151B377C247Eu)},   // 1E129
        {"1" + std::string(5190, '0') + "E-5300", ok(0x29180C903F7379F2u)},    // 1E-110
        {"0." + std::string(6000, '0') + "1E6000", ok(0x3FB999999999999Au)},   // 0.1
        {"1" + std::string(6000, '0') + "E-6000", ok(0x3FF0000000000000u)},
        {"1" + std::string(5300, '0') + "E-5300", ok(0x3FF0000000000000u)},
        {"0." + std::string(5300, '0') + "1E5250", ok(0x3557F1FB6F10934Cu)},   // 1E-51
        {"0." + std::string(5300, '0') + "1E5290", ok(0x3DA5FD7FE1796495u)},   // 1E-11
        {"0." + std::string(5200, '0') + "1E52000", fails(err_real_overflow)},
        {"0." + std::string(40000, '0') + "1E40001", ok(0x3FF0000000000000u)},
        {"1" + std::string(40000, '0') + "-39990", ok(0x4202A05F20000000u)},  // 1E10
        {"0." + std::string(5000, '0') + "1E" + std::string(20, '9'), fails(err_real_overflow)},
        {"1" + std::string(5000, '0') + "E-" + std::string(20, '9'), ok(0)},
    };
    // Millions of digits: 0.123456789012... x 10^0.
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "1234567890";
    cases.push_back({"." + many, ok(0x3FBF9ADD3746F65Fu)});
    cases.push_back({"-0." + many + "E+0", ok(0xBFBF9ADD3746F65Fu)});
    // Two million integer digits and the exponent that takes them back.
    cases.push_back({many + "E-2000000", ok(0x3FBF9ADD3746F65Fu)});
    return cases;
}

TEST(DecodeReal8, LongTexts) { expect_cases(long_texts()); }

// ---------------------------------------------------------------- syntax

TEST(DecodeReal8, RejectsWhatTheGrammarRejects) {
    for (const std::string &text : test::texts_outside_the_real_grammar())
        EXPECT_EQ(one_shot(text), fails(err_real_syntax)) << shown(text);
}

// A real4 item reads the same texts and rounds the same binary64 once
// more: on any text the two conversions must agree.
void expect_agreement_with_real4(std::string_view text) {
    Result ours = one_shot(text);
    float real4 = 0;
    int real4_error = decode_real4(text.data(), text.size(), &real4);
    switch (real4_error) {
    case err_real_syntax:
    case err_real_overflow: ASSERT_EQ(ours, fails(real4_error)) << shown(text); break;
    case err_real_range:
        ASSERT_EQ(ours.error, 0) << shown(text);
        ASSERT_GT(ours.bits & ~negative_zero, uint64_t(0x47EFFFFFE0000001u)) << shown(text);
        break;
    default:
        ASSERT_EQ(ours.error, 0) << shown(text);
        ASSERT_EQ(binary64_to_real4_bits(ours.bits), std::bit_cast<uint32_t>(real4))
            << shown(text);
    }
}

// ---------------------------------------------------------------- random texts

// splitmix64: quick enough that drawing texts costs less than reading
// them.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    uint64_t below(uint64_t n) { return next() % n; }
    int64_t between(int64_t low, int64_t high) { return low + int64_t(below(uint64_t(high - low + 1))); }
    bool one_in(uint64_t n) { return below(n) == 0; }
};

// A value to be written: its significant digits (the first non-zero,
// unless all are zero) and the power of ten of the first.  Drawn into
// the same Value again and again, so that its digits keep their memory.
struct Value {
    bool negative;
    std::string digits;
    int64_t power;
};

void add_random_digits(std::string &digits, Random &r, size_t count) {
    while (count > 0) {
        uint64_t bits = r.next();
        for (int i = 0; i < 19 && count > 0; ++i, --count, bits /= 10)
            digits += char('0' + bits % 10);
    }
}

// The power of the first digit: most inside the binary64 range, many at
// its ends, some usual, some far beyond it.
int64_t random_power(Random &r) {
    switch (r.below(10)) {
    case 0: case 1: case 2: case 3: return r.between(-330, 310);
    case 4: return r.between(-345, -318);
    case 5: return r.between(300, 312);
    case 6: case 7: return r.between(-25, 25);
    case 8: return r.one_in(2) ? r.between(330, 6000) : -r.between(345, 6000);
    default: return r.one_in(2) ? r.between(1, 999999999999) : -r.between(1, 999999999999);
    }
}

// 1 to 40 random digits.
void random_digits(Random &r, Value &v) {
    v.negative = r.one_in(3);
    v.digits.assign(1, char('1' + r.below(9)));
    add_random_digits(v.digits, r, size_t(r.below(40)));
    v.power = random_power(r);
}

void zero(Random &r, Value &v) {
    v.negative = r.one_in(2);
    v.digits.assign(1 + r.below(6), '0');
    v.power = r.between(-400, 400);
}

uint64_t random_finite_binary64(Random &r) {
    uint64_t bits;
    do
        bits = r.next();
    while ((bits & 0x7FF0000000000000u) == 0x7FF0000000000000u);
    return bits;
}

// The digits of a random binary64 as a program prints it: the shortest
// that reads back, or 15 to 17 significant digits.
void printed(Random &r, Value &v) {
    uint64_t bits = random_finite_binary64(r);
    double value = std::bit_cast<double>(bits & ~negative_zero);
    char text[40];
    char *end = r.one_in(2) ? std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr
                            : std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                            int(14 + r.below(3)))
                                  .ptr;
    v.negative = (bits >> 63) != 0;
    v.digits.clear();
    const char *p = text;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            v.digits += *p;
    std::from_chars(p + 1 + (p[1] == '+'), end, v.power);
    if (v.digits == "0")
        v.power = 0;
}

// m x 2^e2 exactly, or just above or below it.
void near_exact(Random &r, uint64_t m, int e2, Value &v) {
    ExactDecimal x = exact(m, e2);
    v.negative = r.one_in(3);
    v.digits = x.digits;
    v.power = x.power;
    switch (r.below(4)) {
    case 0: // just below (the last digit is never zero)
        --v.digits.back();
        v.digits.append(r.below(3), '9');
        break;
    case 1: // just above
        v.digits.append(r.below(20), '0');
        v.digits += '1';
        break;
    default: break;
    }
}

// A midpoint of two binary64 values, or a binary64 value, exactly,
// within 40 significant digits: 2^53 to 2^54 times 2^-32 to 2^75.
void short_exact(Random &r, Value &v) {
    uint64_t m = (uint64_t(1) << 53) | r.next() >> 11;
    m = r.one_in(3) ? m & ~uint64_t(1) : m | 1; // a binary64 value or a midpoint
    near_exact(r, m, int(r.between(-32, 75)), v);
}

// A midpoint anywhere, subnormals and the top of the range included:
// up to 768 digits.
void long_midpoint(Random &r, Value &v) {
    uint64_t bits = random_finite_binary64(r) & ~negative_zero;
    if (r.one_in(4))
        bits &= 0x000FFFFFFFFFFFFFu; // a subnormal
    if (r.one_in(16))
        bits = 0x7FEFFFFFFFFFFFFFu - r.below(2);
    uint64_t exponent = bits >> 52;
    uint64_t fraction = bits & 0x000FFFFFFFFFFFFFu;
    uint64_t m = exponent == 0 ? fraction : fraction | uint64_t(1) << 52;
    int e2 = exponent == 0 ? -1074 : int(exponent) - 1075;
    near_exact(r, 2 * m + 1, e2 - 1, v);
}

void random_value(Random &r, Value &v) {
    uint64_t kind = r.below(1024);
    if (kind < 480)
        random_digits(r, v);
    else if (kind < 840)
        printed(r, v);
    else if (kind < 1000)
        short_exact(r, v);
    else if (kind < 1022)
        zero(r, v);
    else
        long_midpoint(r, v);
}

// Writes the value into `text` in one of the shapes of the grammar: any
// sign, the point anywhere or nowhere, leading and trailing zeros, every
// exponent letter or a sign alone, with leading zeros in the exponent
// too.
void write(Random &r, Value &v, std::string &text) {
    text.assign(v.negative ? "-" : r.one_in(4) ? "+" : "");
    if (r.one_in(5))
        v.digits.append(1 + r.below(5), '0');
    size_t n = v.digits.size();
    size_t before_point = size_t(r.below(n + 1));
    bool point = before_point < n || !r.one_in(3);
    int64_t exponent;
    if (before_point > 0) {
        if (r.one_in(4))
            text.append(1 + r.below(8), '0');
        text.append(v.digits, 0, before_point);
        if (point)
            text += '.';
        exponent = v.power - int64_t(before_point - 1);
    } else { // "0.000ddd" or ".ddd"
        size_t zeros = r.one_in(3) ? 1 + r.below(30) : 0;
        text += r.one_in(2) ? "0." : ".";
        text.append(zeros, '0');
        exponent = v.power + 1 + int64_t(zeros);
    }
    text.append(v.digits, before_point);

    if (exponent == 0 && r.one_in(2))
        return;
    static const char *const marks[] = {"E", "e", "D", "d", ""};
    const char *mark = marks[r.below(5)];
    text += mark;
    if (exponent < 0)
        text += '-';
    else if (*mark == '\0' || r.one_in(2))
        text += '+';
    if (r.one_in(6))
        text.append(1 + r.below(4), '0');
    char magnitude[24];
    char *end = std::to_chars(magnitude, magnitude + sizeof magnitude, exponent < 0 ? -exponent : exponent).ptr;
    text.append(magnitude, end);
}

std::string written(Random &r, Value v) {
    std::string text;
    write(r, v, text);
    return text;
}

std::string random_text(Random &r) {
    Value v;
    random_value(r, v);
    return written(r, v);
}

// The text as std::from_chars reads it, in `form`: no "+" before the
// mantissa, "e" for every exponent letter, and an "e" before an exponent
// sign that follows the mantissa directly.
void to_standard_form(std::string_view text, std::string &form) {
    form.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 0 && c == '+')
            continue;
        bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
        if ((c == '+' || c == '-') && i > 0 && !form.empty() && form.back() != 'e')
            form += 'e';
        form += letter ? 'e' : c;
    }
}

// std::from_chars on the standard form: where it finds the value out of
// range, a positive power overflows and a negative one is a zero.  A
// form it does not read whole leaves `unread` set.
Result reference_result(std::string_view text, const Value &v, std::string &form, bool *unread) {
    to_standard_form(text, form);
    double value = 0;
    std::from_chars_result r = std::from_chars(form.data(), form.data() + form.size(), value);
    *unread = r.ptr != form.data() + form.size();
    if (r.ec == std::errc::result_out_of_range)
        return v.power > 0 ? fails(err_real_overflow) : ok(v.negative ? negative_zero : 0);
    return ok(std::bit_cast<uint64_t>(value));
}

// Tallies of what the texts came to, so that each kind is known to be
// there in numbers.
struct Outcomes {
    long normal = 0, subnormal = 0, zero = 0, overflow = 0, long_text = 0;
    void count(const Result &r, size_t length) {
        uint64_t magnitude = r.bits & ~negative_zero;
        if (r.error != 0)
            ++overflow;
        else if (magnitude == 0)
            ++zero;
        else if (magnitude < 0x0010000000000000u)
            ++subnormal;
        else
            ++normal;
        long_text += length > 40;
    }
    void add(const Outcomes &o) {
        normal += o.normal;
        subnormal += o.subnormal;
        zero += o.zero;
        overflow += o.overflow;
        long_text += o.long_text;
    }
};

std::string described(const Result &r) {
    std::ostringstream os;
    PrintTo(r, &os);
    return os.str();
}

// A share of the differential, with a generator of its own.
struct Slice {
    std::string mismatch;         // the first text that failed, and how; empty if none
    Outcomes outcomes;
    std::vector<uint64_t> hashes; // of every text, sorted
};

void run_slice(uint64_t seed, size_t count, Slice &slice) {
    Random r{seed};
    Value v;
    std::string text, form;
    slice.hashes.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        random_value(r, v);
        write(r, v, text);
        Result ours = one_shot(text);
        bool unread;
        Result expected = reference_result(text, v, form, &unread);
        if (unread || ours != expected) {
            slice.mismatch = shown(text) + (unread ? ": from_chars does not read " + form : "") +
                             ": " + described(ours) + ", from_chars " + described(expected);
            return;
        }
        if (i % 64 == 0) {
            std::vector<size_t> cuts;
            for (size_t at = r.below(4); at < text.size(); at += 1 + r.below(6))
                cuts.push_back(at);
            Result pieces = streamed(text, cuts);
            if (pieces != ours) {
                slice.mismatch = shown(text) + " in pieces: " + described(pieces) + ", whole " +
                                 described(ours);
                return;
            }
        }
        slice.outcomes.count(ours, text.size());
        slice.hashes.push_back(std::hash<std::string_view>()(text));
    }
    std::sort(slice.hashes.begin(), slice.hashes.end());
}

// Eight slices, as many at once as the machine has cores; the texts are
// the same however many run together.
TEST(DecodeReal8, AgreesWithFromCharsOnTenMillionDistinctTexts) {
    constexpr size_t slice_count = 8;
    constexpr size_t per_slice = 1'270'000;
    std::vector<Slice> slices(slice_count);
    std::atomic<size_t> next_slice{0};
    auto work = [&] {
        for (size_t k; (k = next_slice++) < slice_count;)
            run_slice(20250101 + k, per_slice, slices[k]);
    };
    std::vector<std::thread> threads;
    size_t thread_count = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, slice_count);
    for (size_t t = 0; t < thread_count; ++t)
        threads.emplace_back(work);
    for (std::thread &t : threads)
        t.join();

    Outcomes outcomes;
    std::vector<uint64_t> hashes;
    for (Slice &slice : slices) {
        ASSERT_EQ(slice.mismatch, "");
        outcomes.add(slice.outcomes);
        size_t middle = hashes.size();
        hashes.insert(hashes.end(), slice.hashes.begin(), slice.hashes.end());
        std::inplace_merge(hashes.begin(), hashes.begin() + ptrdiff_t(middle), hashes.end());
        std::vector<uint64_t>().swap(slice.hashes);
    }
    size_t distinct = size_t(std::unique(hashes.begin(), hashes.end()) - hashes.begin());
    EXPECT_GE(distinct, size_t(10'000'000));
    EXPECT_GT(outcomes.normal, 7'000'000);
    EXPECT_GT(outcomes.subnormal, 120'000);
    EXPECT_GT(outcomes.zero, 700'000);
    EXPECT_GT(outcomes.overflow, 450'000);
    EXPECT_GT(outcomes.long_text, 1'200'000);
}

// Texts of the differential's shapes with a character damaged, and
// strings of the grammar's characters and others at random.
TEST(DecodeReal8, AgreesWithTheReal4ConversionOnAnyText) {
    static const char characters[] = "0123456789000.+-eEdDq#xfZ \t\0\xC3";
    const std::string_view alphabet(characters, sizeof characters - 1);
    Random r{7};
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (i % 2) {
            text = random_text(r);
            if (r.one_in(2))
                text[r.below(text.size())] = alphabet[r.below(alphabet.size())];
        } else {
            for (size_t n = r.below(24); n > 0; --n)
                text += alphabet[r.below(alphabet.size())];
        }
        ASSERT_NO_FATAL_FAILURE(expect_agreement_with_real4(text));
    }
    for (const std::string &text : test::texts_outside_the_real_grammar())
        ASSERT_NO_FATAL_FAILURE(expect_agreement_with_real4(text));
}

// ---------------------------------------------------------------- environment

std::vector<std::string> all_table_texts() {
    std::vector<std::string> texts;
    for (const std::vector<Case> &table : {grammar_forms(), range_ends(), long_texts()})
        for (const Case &c : table)
            texts.push_back(c.text);
    for (const std::string &text : test::texts_outside_the_real_grammar())
        texts.push_back(text);
    return texts;
}

// The table texts and a sample of random ones: every path of the
// conversion.
std::vector<std::string> sample_texts() {
    std::vector<std::string> texts = all_table_texts();
    Random r{99};
    for (int i = 0; i < 20000; ++i)
        texts.push_back(random_text(r));
    return texts;
}

// The library runs with the invalid, divide-by-zero and overflow traps
// enabled: no conversion may raise one of those flags.
TEST(DecodeReal8, RaisesNoTrappingFlag) {
    for (const std::string &text : sample_texts()) {
        std::feclearexcept(FE_ALL_EXCEPT);
        one_shot(text);
        ASSERT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0) << shown(text);
    }
}

// Whatever rounding mode a program has set, the conversion rounds to
// nearest.
TEST(DecodeReal8, TakesNothingFromTheRoundingMode) {
    std::vector<std::string> texts = sample_texts();
    std::vector<Result> to_nearest;
    for (const std::string &text : texts)
        to_nearest.push_back(one_shot(text));
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (size_t i = 0; i < texts.size(); ++i) {
            Result r = one_shot(texts[i]);
            if (r != to_nearest[i]) {
                std::fesetround(FE_TONEAREST);
                FAIL() << shown(texts[i]) << " in rounding mode " << mode;
            }
        }
        std::fesetround(FE_TONEAREST);
    }
}

// ---------------------------------------------------------------- streaming

TEST(DecodeReal8, EverySplitOfTheTableTextsAgrees) {
    for (const std::string &text : all_table_texts())
        if (text.size() < 20000)
            test::expect_every_split_agrees<Result>(text, one_shot, streamed);
}

} // namespace
