// Output editing of real values, compared with the exact decimal model of
// the test support: a million random real4 and real8 values under every
// real descriptor with random widths, digits, exponent widths, scale
// factors and sign control; then the list-directed real8 text over random
// bit patterns; then the digit engine at the edges of its tiers.
#include <bit>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/binary64_classes.h"
#include "support/edit_reference.h"
#include "unitio/number/decimal.h"
#include "unitio/number/decode.h"
#include "unitio/edit/edit.h"
#include "unitio/number/number_text.h"

using namespace unitio::detail;

namespace {

const char *code_of(FormatOp op) {
    switch (op) {
    case op_f: return "F";
    case op_e: return "E";
    case op_es: return "ES";
    case op_en: return "EN";
    case op_d: return "D";
    default: return "G";
    }
}

std::string describe(const RealEdit &f, uint64_t bits) {
    char text[160];
    snprintf(text, sizeof text, "%s%d.%dE%d k=%d %s of %a (0x%016llX)", code_of(f.op), f.w, f.d, f.e,
             f.k, f.plus ? "SP" : "S", std::bit_cast<double>(bits),
             static_cast<unsigned long long>(bits));
    return text;
}

std::string library_field(const RealEdit &f, uint64_t bits) {
    char out[512];
    memset(out, '#', sizeof out);
    int error = edit_real_field(f, bits, out);
    if (error)
        return std::string("F").append(std::to_string(error));
    for (size_t i = size_t(f.w); i < sizeof out; ++i)
        if (out[i] != '#')
            return "<written past the field>";
    return std::string(out, size_t(f.w));
}

std::string model_field(const RealEdit &f, uint64_t bits) {
    reference::RealField r{code_of(f.op), f.w, f.d, f.e, f.k, f.plus};
    return reference::edit_real(std::bit_cast<double>(bits), r);
}

// Compares the library's field with the model's, counting a mismatch and
// showing the first twenty.
void compare_with_model(const RealEdit &f, uint64_t bits, long *mismatches) {
    std::string mine = library_field(f, bits);
    std::string model = model_field(f, bits);
    if (mine != model && ++*mismatches <= 20)
        ADD_FAILURE() << describe(f, bits) << ": library \"" << mine << "\", model \"" << model << "\"";
}

// Values of every kind: random bit patterns over the whole range, values
// near powers of ten (where rounding carries and G changes form), short
// decimals and exact halves (ties), and small integers.
uint64_t draw_value(std::mt19937_64 &rng, bool real4) {
    uint64_t bits;
    switch (rng() % 6) {
    case 0:  // any finite pattern
        return test::any_finite_bits(rng, real4);
    case 1: {  // near a power of ten
        double v = std::pow(10.0, int(rng() % 40) - 20);
        bits = std::bit_cast<uint64_t>(v) + (rng() % 7) - 3;
        break;
    }
    case 2: {  // a short decimal
        double v = double(int64_t(rng() % 2000001) - 1000000) / std::pow(10.0, int(rng() % 8));
        bits = std::bit_cast<uint64_t>(v);
        break;
    }
    case 3: {  // an exact half at some decimal place
        double v = (double(rng() % 100000) + 0.5) / std::pow(2.0, int(rng() % 6));
        bits = std::bit_cast<uint64_t>(v);
        break;
    }
    case 4: {  // a small integer
        bits = std::bit_cast<uint64_t>(double(int64_t(rng() % 20001) - 10000));
        break;
    }
    default: {  // moderate magnitudes, either sign
        double v = std::ldexp(double(rng() >> 11), int(rng() % 120) - 110);
        bits = std::bit_cast<uint64_t>(rng() & 1 ? -v : v);
        break;
    }
    }
    if (real4) {  // the nearest real4, rounded on the bits (no trap on any value)
        float f = static_cast<float>(std::bit_cast<double>(bits));
        return widened_real4_bits(std::bit_cast<uint32_t>(f));
    }
    return bits;
}

RealEdit draw_edit(std::mt19937_64 &rng) {
    static const FormatOp ops[] = {op_f, op_e, op_es, op_en, op_d, op_g};
    RealEdit f{};
    f.op = ops[rng() % 6];
    f.d = int(rng() % 19);
    f.w = 1 + int(rng() % 40);
    f.e = f.op == op_f || f.op == op_d || rng() % 2 ? 0 : 1 + int(rng() % 4);
    f.k = int(rng() % 9) - 4;
    // Mostly a scale factor that E can show: -d < k < d + 2.
    if ((f.op == op_e || f.op == op_d || f.op == op_g) && rng() % 8 != 0)
        f.k = 1 - f.d + int(rng() % unsigned(2 * f.d + 1));
    f.plus = rng() % 4 == 0;
    return f;
}

TEST(EditRealAgainstModel, AMillionRandomValuesUnderEveryRealDescriptor) {
    // Each value under each of the six descriptors, with a width, digits,
    // exponent width, scale factor and sign control of its own.
    std::mt19937_64 rng(19);
    long mismatches = 0;
    const long values = 1000000;
    static const FormatOp ops[] = {op_f, op_e, op_es, op_en, op_d, op_g};
    for (long i = 0; i < values; ++i) {
        uint64_t bits = draw_value(rng, i % 2 == 0);
        for (FormatOp op : ops) {
            RealEdit f = draw_edit(rng);
            f.op = op;
            if (op == op_f || op == op_d)
                f.e = 0;
            compare_with_model(f, bits, &mismatches);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(EditRealAgainstModel, WideFieldsAndManyDigits) {
    // Beyond the nineteen digits that the fast tiers hold: the exact
    // expansion, with fraction and exponent digits past every significant one.
    std::mt19937_64 rng(20);
    long mismatches = 0;
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = draw_value(rng, false);
        RealEdit f = draw_edit(rng);
        f.d = 15 + int(rng() % 60);
        f.w = f.d + 10 + int(rng() % 180);
        if (f.op == op_e || f.op == op_d || f.op == op_g)
            f.k = int(rng() % 5) - 2;
        compare_with_model(f, bits, &mismatches);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(EditRealAgainstModel, ExponentWidthsBeyondTwentyInShortFields) {
    // Ee with e from 15 to 70 in fields of up to 64 columns, which are
    // made in one pass, and a few wider ones.
    std::mt19937_64 rng(21);
    long mismatches = 0;
    static const FormatOp ops[] = {op_e, op_es, op_g};
    for (int i = 0; i < 100000; ++i) {
        uint64_t bits = draw_value(rng, i % 2 == 0);
        RealEdit f = draw_edit(rng);
        f.op = ops[rng() % 3];
        f.e = 15 + int(rng() % 56);
        f.w = 1 + int(rng() % (rng() % 8 ? 64 : 100));
        compare_with_model(f, bits, &mismatches);
    }
    EXPECT_EQ(mismatches, 0);
}

// E and D refuse a scale factor they cannot show for every value, an
// infinity and a NaN too; G only where it comes to E editing.
TEST(EditReal, ScaleFactorOutOfRangeForEveryValue) {
    const uint64_t values[] = {0x3FF8000000000000u, 0x7FF0000000000000u, 0xFFF0000000000000u,
                               0x7FF8000000000000u, 0};
    for (uint64_t bits : values) {
        char out[16];
        EXPECT_EQ(edit_real_field(RealEdit{op_e, 10, 1, 0, 3, false}, bits, out), 6904) << bits;
        EXPECT_EQ(edit_real_field(RealEdit{op_d, 10, 2, 0, -2, false}, bits, out), 6904) << bits;
        EXPECT_EQ(edit_real_field(RealEdit{op_e, 10, 1, 0, 2, false}, bits, out), 0) << bits;
    }
}

std::string library_real8_text(uint64_t bits) {
    char text[real8_text_max + 1];
    int n = real8_text_ending_at(std::bit_cast<double>(bits), text + sizeof text);
    return std::string(text + sizeof text - n, size_t(n));
}

// The text against the model, and the text read back by the library's
// own conversion of input: a value written list-directed comes back.
void check_real8_text(uint64_t bits, long *mismatches) {
    std::string mine = library_real8_text(bits);
    std::string model = reference::real8_text(bits);
    double back = 0;
    int error = decode_real8(mine.data(), mine.size(), &back);
    bool finite = ((bits >> 52) & 0x7ff) != 0x7ff;
    // Zero's text has no sign, as real4's has none: -0 comes back as 0.
    uint64_t expected = bits << 1 == 0 ? 0 : bits;
    bool comes_back = !finite || (error == 0 && std::bit_cast<uint64_t>(back) == expected);
    if ((mine != model || !comes_back) && ++*mismatches <= 20)
        ADD_FAILURE() << std::hex << bits << ": library \"" << mine << "\", model \"" << model
                      << "\", read back " << std::bit_cast<uint64_t>(back) << " (F" << std::dec
                      << error << ")";
}

TEST(Real8TextAgainstModel, RandomBitPatternsAndNearPowersOfTen) {
    std::mt19937_64 rng(8);
    long mismatches = 0;
    for (int i = 0; i < 300000; ++i)
        check_real8_text(i % 3 ? rng() : draw_value(rng, false), &mismatches);
    EXPECT_EQ(mismatches, 0);
}

// A sample of the sweep of tests/exhaustive/real8_text_round_trip.cpp:
// every class of binary64, and the landmarks.
TEST(Real8TextAgainstModel, EveryClassComesBack) {
    std::mt19937_64 rng(9);
    long mismatches = 0;
    for (uint64_t bits : test::binary64_landmarks())
        check_real8_text(bits, &mismatches);
    for (int i = 0; i < 20000 * test::binary64_class_count; ++i)
        check_real8_text(test::draw_binary64(rng, i % test::binary64_class_count), &mismatches);
    EXPECT_EQ(mismatches, 0);
}

TEST(Real8Text, TheLayout) {
    const std::pair<double, const char *> cases[] = {
        {1.0, "1.0000000000000000"},
        {0.1, "1.0000000000000000E-001"},
        {0.1 + 0.2, "3.0000000000000004E-001"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {-std::numeric_limits<double>::max(), "-1.7976931348623157E+308"},
        {std::numeric_limits<double>::denorm_min(), "4.9406564584124650E-324"},
        {0.0, "0.0000000000000000E+000"},
        {-0.0, "0.0000000000000000E+000"},
        {1234567.0, "1234567.0000000000"},
        {-9999999.0, "-9999999.0000000000"},
        {1e7, "1.0000000000000000E+007"},
        {1e-7, "1.0000000000000000E-007"},  // 16 digits carry into the exponent and read back
        {2.0 / 3, "6.6666666666666660E-001"},
        {1.0 / 7, "1.4285714285714285E-001"},
        {std::numeric_limits<double>::infinity(), "1#INF.................."},
        {-std::numeric_limits<double>::infinity(), "1#INF.................."},
        {std::bit_cast<double>(0xfff8000000000000u), "1#IND.................."},
        {std::numeric_limits<double>::quiet_NaN(), "1#QNAN................."},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(library_real8_text(std::bit_cast<uint64_t>(value)), text) << value;
}

}  // namespace
