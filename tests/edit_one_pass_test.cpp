// The one-pass fields against the general editing they stand in for, byte
// for byte: Fw.d by the split at the binary point (edit_short.h) over a
// million random real4 and real8 values in many shapes, and Iw, Iw.m of
// every integer kind at its boundaries and over random values.  The
// general editing is held against the exact decimal model elsewhere
// (edit_output_test.cpp); here each fast way must give its bytes exactly.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/binary64_classes.h"
#include "unitio/edit/edit.h"
#include "unitio/edit/edit_short.h"

using namespace unitio::detail;

namespace {

constexpr int guard = 8;  // bytes checked on either side of a field

// A field made by `make` into a buffer of '#', with the bytes around it
// checked: the field, or a note that something outside it was written.
template <typename Make> std::string field_of(int w, Make make) {
    char buffer[guard + 512 + guard];
    memset(buffer, '#', sizeof buffer);
    make(buffer + guard);
    for (int i = 0; i < guard; ++i)
        if (buffer[i] != '#' || buffer[guard + w + i] != '#')
            return "<written outside the field>";
    return std::string(buffer + guard, size_t(w));
}

std::string general_real(const RealEdit &f, uint64_t bits) {
    return field_of(f.w, [&](char *at) { edit_real_field_general(f, bits, at); });
}

/* Fw.d by the split at the binary point. -------------------------------- */

// Fw.d as the formatted statement makes it (formatted_write.cpp): the
// inline one-pass field for a finite nonzero value, the general editing
// for the rest and for what it declines.
void statement_fixed(const RealEdit &f, uint64_t bits, char *at) {
    FormatItem d{};
    d.op = op_f;
    d.w = f.w;
    d.d = f.d;
    if (!(short_fields::is_finite_nonzero(bits) && short_fields::edit_fixed(d, f.k, f.plus, bits, at)))
        edit_real_field_general(f, bits, at);
}

// Values where the split's cases part: exact halves at the last place
// kept (ties), values just either side of them, carries into the integer
// part (…9.9999995), integers, values that round to zero, the smallest
// and largest magnitudes, and any pattern.
uint64_t draw_real(std::mt19937_64 &rng, bool real4) {
    auto as_bits = [&](double v) {
        if (real4)
            return widened_real4_bits(std::bit_cast<uint32_t>(static_cast<float>(v)));
        return std::bit_cast<uint64_t>(v);
    };
    double sign = rng() & 1 ? -1.0 : 1.0;
    switch (rng() % 8) {
    case 0:  // any finite pattern
        return test::any_finite_bits(rng, real4);
    case 1: {  // a tie at place d, or one unit either side of it
        int d = int(rng() % 10);
        double v = (double(rng() % 200000) + 0.5) / std::pow(10.0, d);
        uint64_t bits = as_bits(sign * v);
        return bits + (rng() % 3) - 1;
    }
    case 2: {  // an exact binary half at some place: a tie when d is that short
        double v = std::ldexp(double(rng() % 100000) * 2 + 1, -int(1 + rng() % 12));
        return as_bits(sign * v);
    }
    case 3: {  // next to 10^n - 10^-d, where the rounding carries
        int n = int(rng() % 10), d = int(rng() % 10);
        double v = std::pow(10.0, n) - 0.5 * std::pow(10.0, -d);
        return as_bits(sign * v) + (rng() % 5) - 2;
    }
    case 4:  // an integer
        return as_bits(sign * double(rng() % (rng() % 2 ? 100000 : 100000000000ull)));
    case 5:  // tiny: rounds to zero or to the last place
        return as_bits(sign * std::ldexp(double(rng() >> 40), -int(30 + rng() % 120)));
    case 6:  // up to 2^64 and past it
        return as_bits(sign * std::ldexp(double(rng() >> 11), int(rng() % 30)));
    default:  // 10^u, u uniform, as measured data spreads
        return as_bits(sign * std::pow(10.0, std::uniform_real_distribution<double>(-8.0, 12.0)(rng)));
    }
}

// Shapes from the field too short for any value up to wide fields, d from
// 0 to 18 (the most the one-pass fields take), SS and SP.
RealEdit draw_fixed(std::mt19937_64 &rng) {
    RealEdit f{op_f, 0, int(rng() % 19), 0, 0, rng() % 4 == 0};
    int kind = int(rng() % 4);
    if (kind == 0)
        f.w = 1 + int(rng() % 64);  // anything up to the one-pass limit
    else if (kind == 1)
        f.w = f.d + 1 + int(rng() % 3);  // tight: the optional zero, the sign, asterisks
    else
        f.w = f.d + 2 + int(rng() % 14);
    if (f.w > 64)
        f.w = 64;
    return f;
}

TEST(FixedSplit, AMillionRandomValuesAsTheGeneralEditing) {
    std::mt19937_64 rng(41);
    long mismatches = 0, split = 0;
    const long values = 1000000;
    for (long i = 0; i < values; ++i) {
        bool real4 = i % 4 != 0;
        uint64_t bits = draw_real(rng, real4);
        RealEdit f = draw_fixed(rng);
        std::string general = general_real(f, bits);
        // The split itself where it applies; the statement's field (which
        // takes the split or its other ways) and the one-pass field apart
        // from a statement everywhere.
        bool taken = false;
        std::string direct = field_of(f.w, [&](char *at) {
            char sign = short_fields::sign_char(bits >> 63, f.plus);
            if (short_fields::is_finite_nonzero(bits) && (sign != 0) + 1 + f.d <= f.w)
                taken = short_fields::put_fixed_split(at, f.w, f.d, sign, bits);
            if (!taken)
                edit_real_field_general(f, bits, at);
        });
        std::string statement = field_of(f.w, [&](char *at) { statement_fixed(f, bits, at); });
        std::string one_pass = field_of(f.w, [&](char *at) { edit_real_field(f, bits, at); });
        split += taken;
        if ((direct != general || statement != general || one_pass != general) && ++mismatches <= 20)
            ADD_FAILURE() << "F" << f.w << "." << f.d << (f.plus ? " SP" : "") << " of " << std::hexfloat
                          << std::bit_cast<double>(bits) << (real4 ? " (real4)" : "") << ": split \"" << direct
                          << "\", statement \"" << statement << "\", one pass \"" << one_pass << "\", general \""
                          << general << "\"";
    }
    EXPECT_EQ(mismatches, 0);
    // Most values are split: the comparison is real.
    EXPECT_GT(split, values / 2);
}

TEST(FixedSplit, EdgesOfTheSplit) {
    // Each (value, shape) at a boundary of the split's arithmetic.
    struct Case {
        double value;
        int w, d;
        bool plus;
    };
    const Case cases[] = {
        {0.5, 5, 0, false},          {1.5, 5, 0, false},          {2.5, 5, 0, false},
        {-0.5, 5, 0, false},         {0.125, 6, 2, false},        {-0.125, 6, 2, false},
        {0.125, 4, 2, false},        {0.125, 3, 2, false},        {-0.125, 4, 2, false},
        {9.9999995, 10, 6, false},   {0.99999995, 9, 7, false},   {0.0000005, 9, 6, false},
        {0.00000049, 9, 6, false},   {-0.00000049, 9, 6, false},  {-0.00000049, 9, 6, true},
        {0x1p-149, 30, 18, false},   {0x1p-126, 20, 18, false},   {0x1p63, 30, 2, false},
        {0x1p64, 30, 2, false},      {0x1.fffffep63, 30, 2, false}, {16777215.0, 12, 0, true},
        {1e8, 12, 2, false},         {99999999.0, 12, 2, false},  {123456789.0, 14, 3, false},
        {0.1, 20, 18, false},        {0.1, 12, 9, false},         {0.1, 11, 9, false},
        {3.0, 3, 1, true},           {3.0, 4, 1, true},           {-3.0, 4, 1, false},
        {1.0, 64, 18, true},         {1e18, 40, 18, false},       {0.3, 8, 8, false},
        {0.3, 9, 8, false},          {0.3, 10, 8, false},         {0.3, 10, 9, false},
    };
    for (const Case &c : cases) {
        for (bool real4 : {true, false}) {
            uint64_t bits = real4 ? widened_real4_bits(std::bit_cast<uint32_t>(float(c.value)))
                                  : std::bit_cast<uint64_t>(c.value);
            RealEdit f{op_f, c.w, c.d, 0, 0, c.plus};
            std::string statement = field_of(f.w, [&](char *at) { statement_fixed(f, bits, at); });
            EXPECT_EQ(statement, general_real(f, bits))
                << "F" << c.w << "." << c.d << " of " << std::hexfloat << c.value << (real4 ? " (real4)" : "");
        }
    }
}

/* Iw and Iw.m of every integer kind. ------------------------------------ */

struct IntegerShape {
    int w;
    int m;  // -1: no minimum
    bool plus;
};

std::string integer_field(const IntegerShape &s, int64_t value, int bits, bool one_pass) {
    FormatItem d{};
    d.op = op_i;
    d.w = s.w;
    d.has_minimum = s.m >= 0;
    d.d = s.m >= 0 ? s.m : 0;
    return field_of(s.w, [&](char *at) { edit_integer_field(d, value, bits, s.plus, at, one_pass); });
}

// What Iw.m shows, from its definition: the sign, at least m digits, right
// in w columns; asterisks when that needs more; Iw.0 of zero is blanks.
std::string model_integer(const IntegerShape &s, int64_t value) {
    if (s.m == 0 && value == 0)
        return std::string(size_t(s.w), ' ');
    if (s.m > s.w)
        return std::string(size_t(s.w), '*');
    char digits[32];
    snprintf(digits, sizeof digits, "%llu",
             static_cast<unsigned long long>(value < 0 ? 0 - uint64_t(value) : uint64_t(value)));
    size_t n = strlen(digits);
    std::string text = value < 0 ? "-" : s.plus ? "+" : "";
    if (s.m > int(n))
        text.append(size_t(s.m) - n, '0');
    text.append(digits, n);
    if (int(text.size()) > s.w)
        return std::string(size_t(s.w), '*');
    return std::string(size_t(s.w) - text.size(), ' ') + text;
}

void check_integer(const IntegerShape &s, int64_t value, int bits, long *mismatches) {
    std::string fast = integer_field(s, value, bits, true);
    std::string general = integer_field(s, value, bits, false);
    std::string model = model_integer(s, value);
    if ((fast != general || fast != model) && ++*mismatches <= 20)
        ADD_FAILURE() << "I" << s.w << "." << s.m << (s.plus ? " SP" : "") << " (m -1: none) of " << value << " (" << bits << " bits): one pass \"" << fast << "\", general \""
                      << general << "\", model \"" << model << "\"";
}

// Every power of ten and its neighbours, the kinds' limits, zero.
std::vector<int64_t> integer_boundaries(int bits) {
    int64_t high = bits == 64 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << (bits - 1)) - 1;
    int64_t low = -high - 1;
    std::vector<int64_t> values{0, 1, -1, high, low, high - 1, low + 1};
    for (int64_t p = 10;; p *= 10) {
        for (int64_t v : {p - 1, p, p + 1})
            for (int64_t s : {v, -v})
                if (s >= low && s <= high)
                    values.push_back(s);
        if (p > high / 10)
            return values;
    }
}

TEST(IntegerOnePass, BoundariesInEveryShapeAsTheGeneralEditing) {
    long mismatches = 0;
    for (int bits : {16, 32, 64})
        for (int64_t value : integer_boundaries(bits))
            for (int w = 1; w <= 64; ++w)
                for (int m : {-1, 0, 1, 2, 5, 8, 9, 10, 11, 19, 20, 21, 40, 64, 65})
                    for (bool plus : {false, true})
                        check_integer({w, m, plus}, value, bits, &mismatches);
    EXPECT_EQ(mismatches, 0);
}

TEST(IntegerOnePass, RandomValuesWidthsAndMinimumsAsTheGeneralEditing) {
    std::mt19937_64 rng(42);
    long mismatches = 0;
    for (int i = 0; i < 300000; ++i) {
        static const int kinds[] = {16, 32, 64};
        int bits = kinds[rng() % 3];
        // Every digit count about as often: a random pattern shifted down.
        int64_t value = int64_t(rng()) >> (rng() % 64);
        if (bits < 64)
            value = bits == 16 ? int64_t(int16_t(value)) : int64_t(int32_t(value));
        IntegerShape s{1 + int(rng() % 64), rng() % 3 ? -1 : int(rng() % 24), rng() % 4 == 0};
        check_integer(s, value, bits, &mismatches);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(IntegerOnePass, WideMinimumsAndWideFields) {
    // m up to 2^31 - 1 and fields past the one-pass limit: the general way.
    long mismatches = 0;
    for (int64_t value : {int64_t(0), int64_t(7), int64_t(-123456789)}) {
        check_integer({12, 2147483647, false}, value, 32, &mismatches);
        check_integer({100, 90, true}, value, 64, &mismatches);
        check_integer({65, -1, false}, value, 32, &mismatches);
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
