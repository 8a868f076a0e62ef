// int4_text and real4_text: texts of list-directed numeric items.
// Fixed cases by what they exercise, then a sweep over a sample of all
// real4 bit patterns against the digit-string reference.
#include <fenv.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include <bit>
#include <charconv>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/decimal_reference.h"
#include "unitio/number/number_text.h"

using namespace unitio::detail;

namespace {

constexpr uint32_t bits_of(float value) { return std::bit_cast<uint32_t>(value); }

// Runs real4_text on the pattern and checks that it writes exactly the
// bytes it reports and nothing beyond them.
std::string real4(uint32_t bits)
{
    char buffer[real4_text_max + 8];
    memset(buffer, '#', sizeof buffer);
    int length = real4_text(std::bit_cast<float>(bits), buffer);
    EXPECT_GE(length, 1);
    EXPECT_LE(length, real4_text_max);
    if (length < 1 || length > real4_text_max)
        return "<bad length " + std::to_string(length) + ">";
    for (size_t i = length; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], '#') << "byte " << i << " written past the text";
    return std::string(buffer, length);
}

std::string int4(int32_t value)
{
    char buffer[int4_text_max + 8];
    memset(buffer, '#', sizeof buffer);
    int length = int4_text(value, buffer);
    EXPECT_GE(length, 1);
    EXPECT_LE(length, int4_text_max);
    if (length < 1 || length > int4_text_max)
        return "<bad length " + std::to_string(length) + ">";
    for (size_t i = length; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], '#') << "byte " << i << " written past the text";
    return std::string(buffer, length);
}

std::string hex(uint32_t bits)
{
    char text[16];
    snprintf(text, sizeof text, "0x%08X", bits);
    return text;
}

struct Real4Case {
    uint32_t bits;
    const char *text;
};

void expect_texts(const std::vector<Real4Case> &cases)
{
    for (const Real4Case &c : cases)
        EXPECT_EQ(real4(c.bits), c.text) << hex(c.bits);
}

/* int4 -------------------------------------------------------------------- */

TEST(Int4Text, DigitsWithoutLeadingZerosAndAMinusForNegatives)
{
    struct Case {
        int32_t value;
        const char *text;
    };
    const Case cases[] = {
        {0, "0"},
        {1, "1"},
        {-1, "-1"},
        {9, "9"},
        {10, "10"},
        {-10, "-10"},
        {99, "99"},
        {100, "100"},
        {-101, "-101"},
        {12345, "12345"},
        {1000000000, "1000000000"},
        {-999999999, "-999999999"},
        {INT_MAX, "2147483647"},
        {INT_MIN, "-2147483648"},
        {INT_MIN + 1, "-2147483647"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(int4(c.value), c.text) << c.value;
}

TEST(Int4Text, AgreesWithToCharsOnASpreadOfValues)
{
    // Every digit count and both signs, plus each power of ten and its
    // neighbours, where a digit-count slip would show.
    std::vector<int32_t> values;
    for (int64_t v = INT_MIN; v <= INT_MAX; v += 65521)
        values.push_back(static_cast<int32_t>(v));
    for (int64_t p = 1; p <= 1000000000; p *= 10)
        for (int64_t d : {-1, 0, 1})
            for (int64_t sign : {-1, 1})
                values.push_back(static_cast<int32_t>(sign * (p + d)));
    for (int32_t v : values) {
        char expected[16];
        char *end = std::to_chars(expected, expected + sizeof expected, v).ptr;
        ASSERT_EQ(int4(v), std::string(expected, end)) << v;
    }
}

/* real4: the defining examples ------------------------------------------- */

TEST(Real4Text, DefiningExamples)
{
    expect_texts({
        {bits_of(1.0f), "1.000000"},
        {bits_of(-3.25f), "-3.250000"},
        {bits_of(10.0f), "10.000000"},
        {bits_of(123.456f), "123.456000"},
        {bits_of(123456.7f), "123456.700000"},
        {bits_of(9999999.0f), "9999999.000000"},
        {bits_of(-1234567.0f), "-1234567.000000"},
        {bits_of(1.0e7f), "1.000000E+07"},
        {bits_of(123456789.0f), "1.234568E+08"},
        {bits_of(0.5f), "5.000000E-01"},
        {bits_of(0.1f), "1.000000E-01"},
        {bits_of(2.5e-3f), "2.500000E-03"},
        {bits_of(1.0e-5f), "1.000000E-05"},
        {bits_of(0.99999994f), "9.999999E-01"},
        {bits_of(1.9999999f), "2.000000"},
        {0x3EAAAAAB, "3.333333E-01"},   // 1/3
        {0x3F2AAAAB, "6.666667E-01"},   // 2/3
        {bits_of(-0.001f), "-1.000000E-03"},
        {0x00000000, "0.000000E+00"},
        {0x80000000, "0.000000E+00"},   // -0: no sign
        {0x7F7FFFFF, "3.402823E+38"},   // the largest finite value
        {0x00000001, "1.401298E-45"},   // the smallest subnormal
    });
}

/* real4: rounding at the 8th significant digit --------------------------- */

TEST(Real4Text, AHalfAtTheEighthDigitRoundsAwayFromZero)
{
    expect_texts({
        {bits_of(4194304.5f), "4194305.000000"},    // 2^22 + 1/2
        {bits_of(-4194304.5f), "-4194305.000000"},
        {bits_of(8388607.5f), "8388608.000000"},    // 2^23 - 1/2
        {bits_of(10000.125f), "10000.130000"},      // 10000125: the half in the fraction
        {bits_of(-10000.125f), "-10000.130000"},
        {bits_of(12345675.0f), "1.234568E+07"},     // exponent form
        {bits_of(16777215.0f), "1.677722E+07"},     // 2^24 - 1
        {bits_of(0.99609375f), "9.960938E-01"},     // 255/256, below 1
        {bits_of(0.10546875f), "1.054688E-01"},     // 27/256
    });
}

TEST(Real4Text, DigitsBeyondTheEighthDoNotRound)
{
    expect_texts({
        {bits_of(12345674.0f), "1.234567E+07"},
        {bits_of(12345676.0f), "1.234568E+07"},
        {bits_of(4194304.25f), "4194304.000000"},   // 41943042|5: only 7 digits shown
        {bits_of(123456792.0f), "1.234568E+08"},    // 12345679|2
        {bits_of(3.4028233e38f), "3.402823E+38"},   // 34028232|6...
    });
}

// Values whose exact expansion lies within 10^-7 of a rounding boundary
// at the 8th digit: a 4 followed by a run of 9s, or a 5 followed by a
// run of 0s and then more digits.  A conversion that is not exact would
// tip them across.  The premise (the leading exact digits) is checked
// against the digit-string expansion, so the case documents itself.
TEST(Real4Text, NearHalvesAtTheEighthDigitAreDecidedExactly)
{
    struct Case {
        uint32_t bits;
        const char *leading_digits;
        const char *text;
    };
    const Case cases[] = {
        {0x7B1A39BA, "800784549999999253", "8.007845E+35"},
        {0x69F8410B, "375150949999999216", "3.751509E+25"},
        {0x7F12A415, "194919249999999105", "1.949192E+38"},
        {0x6D54D7E7, "411698949999999017", "4.116989E+27"},
        {0x38113975, "346242050000000745", "3.462421E-05"},
        {0x300FB689, "522824950000000399", "5.228250E-10"},
        {0x03720F18, "711347350000000777", "7.113474E-37"},
        {0x5E9FD92D, "575914350000000204", "5.759144E+18"},
        {0x7D7B904F, "208990950000000992", "2.089910E+37"},
        {0x62CDE861, "189916359999999914", "1.899164E+21"},
        {0x372FC14F, "104758209999999962", "1.047582E-05"},
    };
    for (const Case &c : cases) {
        std::string exact = reference::exact_decimal(c.bits).digits;
        EXPECT_EQ(exact.substr(0, strlen(c.leading_digits)), c.leading_digits) << hex(c.bits);
        EXPECT_EQ(real4(c.bits), c.text) << hex(c.bits);
    }
}

/* real4: rounding at the 17th significant digit -------------------------- */

// An exact value of 18 digits ending in 5 is a half at the 17th digit.
// For real4 values that rounding never reaches the 8th digit (no real4
// has nine 9s after its 8th digit), so these cases pin the text around it.
TEST(Real4Text, AHalfAtTheSeventeenthDigit)
{
    struct Case {
        uint32_t bits;
        const char *exact_digits;
        const char *text;
    };
    const Case cases[] = {
        {0x447A0001, "100000006103515625", "1000.000000"},     // 16384001 / 2^14
        {0xC47A0001, "100000006103515625", "-1000.000000"},
        {0x447FFFFF, "102399993896484375", "1024.000000"},     // 16777215 / 2^14
    };
    for (const Case &c : cases) {
        EXPECT_EQ(reference::exact_decimal(c.bits).digits, c.exact_digits) << hex(c.bits);
        EXPECT_EQ(real4(c.bits), c.text) << hex(c.bits);
    }
}

/* real4: carries and the choice of form ---------------------------------- */

TEST(Real4Text, ACarryOutOfTheSeventhDigitRaisesTheExponent)
{
    expect_texts({
        {bits_of(1.0e-5f), "1.000000E-05"},     // 9.9999997e-06
        {bits_of(-1.0e-5f), "-1.000000E-05"},
        {bits_of(1.0e11f), "1.000000E+11"},     // 99999997952
        {bits_of(2.5e-3f), "2.500000E-03"},     // 0.0024999999: carry inside the digits
        {bits_of(1.9999999f), "2.000000"},      // fixed form, same integer digit count
        {bits_of(9.999999e-1f), "9.999999E-01"},
    });
}

TEST(Real4Text, FixedFormCoversOneToJustBelowTenToTheSeventh)
{
    expect_texts({
        {0x3F7FFFFF, "9.999999E-01"},           // largest below 1
        {0x3F800000, "1.000000"},
        {bits_of(9.999999f), "9.999999"},
        {bits_of(99.99999f), "99.999990"},
        {bits_of(1000000.0f), "1000000.000000"},
        {bits_of(8388608.0f), "8388608.000000"},
        {bits_of(9999999.0f), "9999999.000000"},
        {bits_of(-9999999.0f), "-9999999.000000"},
        {bits_of(10000000.0f), "1.000000E+07"},
        {bits_of(10000001.0f), "1.000000E+07"},
        {bits_of(-10000001.0f), "-1.000000E+07"},
        {bits_of(1.0e10f), "1.000000E+10"},     // exact
    });
}

TEST(Real4Text, ExponentsOfTwoDigitsBothWays)
{
    expect_texts({
        {bits_of(1.0e-10f), "1.000000E-10"},
        {bits_of(1.0e38f), "1.000000E+38"},
        {bits_of(1.0e-38f), "9.999999E-39"},    // subnormal, stored as 9.9999994e-39
        {bits_of(0.9f), "9.000000E-01"},
        {bits_of(-1.5e-45f), "-1.401298E-45"},
    });
}

/* real4: subnormals and the ends of the range ---------------------------- */

TEST(Real4Text, SubnormalsAndTheEndsOfTheRange)
{
    expect_texts({
        {0x00000001, "1.401298E-45"},
        {0x80000001, "-1.401298E-45"},
        {0x00000002, "2.802597E-45"},
        {0x00000003, "4.203895E-45"},
        {0x00000007, "9.809089E-45"},
        {0x00000008, "1.121039E-44"},
        {0x000FFFFF, "1.469367E-39"},
        {0x007FFFFF, "1.175494E-38"},           // largest subnormal
        {0x00800000, "1.175494E-38"},           // smallest normal
        {0x7F7FFFFF, "3.402823E+38"},
        {0xFF7FFFFF, "-3.402823E+38"},
        {0x7F000000, "1.701412E+38"},           // 2^127
    });
}

/* real4: non-finite values ----------------------------------------------- */

TEST(Real4Text, NonFiniteValuesHaveThirteenCharactersAndNoSign)
{
    expect_texts({
        {0x7F800000, "1#INF........"},
        {0xFF800000, "1#INF........"},
        {0xFFC00000, "1#IND........"},          // the default NaN
        {0x7FC00000, "1#QNAN......."},          // the same without the sign
        {0xFFC00001, "1#QNAN......."},          // quiet, with a payload
        {0x7FC00001, "1#QNAN......."},
        {0xFFE00000, "1#QNAN......."},
        {0x7FFFFFFF, "1#QNAN......."},
        {0xFFFFFFFF, "1#QNAN......."},
        {0x7F800001, "1#QNAN......."},          // signalling
        {0xFF800001, "1#QNAN......."},
        {0x7FA00000, "1#QNAN......."},
        {0xFFBFFFFF, "1#QNAN......."},
    });
}

TEST(Real4Text, RaisesNoFloatingPointException)
{
    const uint32_t patterns[] = {
        0x7F800001, 0xFFA00000, 0xFFC00000, 0x7F800000, 0x00000001, 0x007FFFFF,
        0x7F7FFFFF, 0x3F7FFFFF, 0x3EAAAAAB, 0x80000000, 0x4CEB79A3, 0x3727C5AC,
    };
    char buffer[real4_text_max];
    int lengths = 0;
    feclearexcept(FE_ALL_EXCEPT);
    for (uint32_t bits : patterns)
        lengths += real4_text(std::bit_cast<float>(bits), buffer);
    int raised = fetestexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(raised, 0);
    EXPECT_GT(lengths, 0);
}

/* real4: sweep against the reference ------------------------------------- */

// A sample of all 2^32 patterns: a prime stride through the whole space
// (both signs, NaNs included), plus every pattern within 4 units in the
// last place of each power of ten and each power of two, where the
// decimal exponent and the form change.
std::vector<uint32_t> sweep_patterns()
{
    std::vector<uint32_t> patterns;
    for (uint64_t bits = 12345; bits <= 0xFFFFFFFFu; bits += 3001)
        patterns.push_back(static_cast<uint32_t>(bits));

    std::vector<uint32_t> centres;
    for (int k = -45; k <= 38; ++k) {
        std::string power = "1e" + std::to_string(k);
        centres.push_back(bits_of(strtof(power.c_str(), nullptr)));
    }
    for (uint32_t biased = 1; biased < 255; ++biased)
        centres.push_back(biased << 23);
    for (int i = 0; i < 23; ++i)   // subnormal powers of two
        centres.push_back(1u << i);

    for (uint32_t centre : centres) {
        for (int d = -4; d <= 4; ++d) {
            int64_t magnitude = static_cast<int64_t>(centre) + d;
            if (magnitude < 0 || magnitude > 0x7F7FFFFF)
                continue;
            patterns.push_back(static_cast<uint32_t>(magnitude));
            patterns.push_back(static_cast<uint32_t>(magnitude) | 0x80000000u);
        }
    }
    return patterns;
}

TEST(Real4Text, AgreesWithTheDigitStringReferenceOnASweep)
{
    std::vector<uint32_t> patterns = sweep_patterns();
    ASSERT_GT(patterns.size(), 1000000u);
    int mismatches = 0;
    char buffer[real4_text_max];
    for (uint32_t bits : patterns) {
        int length = real4_text(std::bit_cast<float>(bits), buffer);
        std::string expected = reference::real4_text(bits);
        if (std::string(buffer, length) != expected && ++mismatches <= 10) {
            ADD_FAILURE() << hex(bits) << ": got " << std::string(buffer, length)
                          << ", reference " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << patterns.size() << " patterns";
}

} // namespace
