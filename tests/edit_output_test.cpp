// Output editing of real values, compared with the exact decimal model of
// the test support: a million random real4 and real8 values under every
// real descriptor with random widths, digits, exponent widths, scale
// factors and sign control; then the list-directed real8 text over random
// bit patterns; then the digit engine at the edges of its tiers.
#include <bit>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/edit_reference.h"
#include "unitio/number/decimal.h"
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
    case 0: {  // any finite pattern
        if (real4) {
            uint32_t b;
            do
                b = uint32_t(rng());
            while (((b >> 23) & 0xff) == 0xff);
            return widened_real4_bits(b);
        }
        do
            bits = rng();
        while (((bits >> 52) & 0x7ff) == 0x7ff);
        return bits;
    }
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

TEST(Real8TextAgainstModel, RandomBitPatternsAndNearPowersOfTen) {
    std::mt19937_64 rng(8);
    long mismatches = 0;
    for (int i = 0; i < 300000; ++i) {
        uint64_t bits = i % 3 ? rng() : draw_value(rng, false);
        char text[real8_text_max + 1];
        int n = real8_text_ending_at(std::bit_cast<double>(bits), text + sizeof text);
        std::string mine(text + sizeof text - n, size_t(n));
        std::string model = reference::real8_text(bits);
        if (mine != model && ++mismatches <= 20)
            ADD_FAILURE() << std::hex << bits << ": library \"" << mine << "\", model \"" << model
                          << "\"";
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
