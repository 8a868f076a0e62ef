// The exact-decimal model of the real edit descriptors and of the real8
// list-directed text, checked against fields worked out by hand from the
// editing rules.  Each table is one behaviour; a line is one descriptor,
// one value and the whole field it must make, blanks included.
#include <math.h>
#include <stdio.h>

#include <bit>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/edit_reference.h"

using reference::RealField;

namespace {

// A descriptor as a format writes it, after the sign control and scale
// factor in effect: "F4.3", "SP F6.2", "-2P E12.4", "G12.3E3".
RealField descriptor(const std::string &text)
{
    RealField f{"", 0, 0, 0, 0, false};
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (word == "SP") {
            f.plus = true;
        } else if (word.back() == 'P') {
            f.k = std::stoi(word);
        } else {
            size_t width = word.find_first_of("0123456789");
            size_t dot = word.find('.');
            size_t e = word.find('E', dot);
            f.code = word.substr(0, width);
            f.w = std::stoi(word.substr(width, dot - width));
            f.d = std::stoi(word.substr(dot + 1, e == std::string::npos ? e : e - dot - 1));
            if (e != std::string::npos)
                f.e = std::stoi(word.substr(e + 1));
        }
    }
    return f;
}

struct Case {
    std::string descriptor;
    double value;
    std::string field;
};

std::string shown(double value)
{
    char text[64];
    snprintf(text, sizeof text, "%a", value);
    return text;
}

// Each field must be the expected one, and every field (all but the scale
// factor error) exactly w characters.
void expect_fields(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        RealField f = descriptor(c.descriptor);
        std::string field = reference::edit_real(c.value, f);
        EXPECT_EQ(field, c.field) << c.descriptor << " of " << shown(c.value);
        if (field != "F6904") {
            EXPECT_EQ(field.size(), static_cast<size_t>(f.w)) << c.descriptor;
        }
    }
}

const double smallest = std::numeric_limits<double>::denorm_min();   // 2^-1074
const double largest = std::numeric_limits<double>::max();           // (2^53 - 1) x 2^971

uint64_t bits_of(double value) { return std::bit_cast<uint64_t>(value); }

/* The exact expansion ----------------------------------------------------- */

TEST(ExactDecimal64, EveryDigitOfTheBinaryValue)
{
    struct Exact {
        double value;
        const char *digits;
        int exponent;
    };
    const Exact cases[] = {
        {1.0, "1", 1},
        {-3.0, "3", 1},
        {0.5, "5", 0},
        {1234.5, "12345", 4},
        {0.015625, "15625", -1},                 // 2^-6
        {1e20, "1", 21},                         // 2^20 x 5^20, exact
        {9007199254740992.0, "9007199254740992", 16},   // 2^53
        {0.999969482421875, "999969482421875", 0},   // 1 - 2^-15
        {0.1, "1000000000000000055511151231257827021181583404541015625", 0},
        {double(0.1f), "100000001490116119384765625", 0},
    };
    for (const Exact &c : cases) {
        reference::Decimal d = reference::exact_decimal64(bits_of(c.value));
        EXPECT_EQ(d.digits, c.digits) << shown(c.value);
        EXPECT_EQ(d.exponent, c.exponent) << shown(c.value);
    }
}

// The two ends of the range: 2^-1074 is 5^1074 / 10^1074, and 5^1074 has
// 751 digits (1074 log10 5 = 750.7), ending in 625 as every even power of
// 5 from 5^4 does; the largest value, 2^1024 - 2^971, has 309 digits and
// ends in 8 (2^1024 ends in 6, 2^971 in 8).
TEST(ExactDecimal64, TheEndsOfTheRange)
{
    reference::Decimal small = reference::exact_decimal64(bits_of(smallest));
    EXPECT_EQ(small.digits.size(), 751u);
    EXPECT_EQ(small.digits.substr(0, 20), "49406564584124654417");
    EXPECT_EQ(small.digits.substr(748), "625");
    EXPECT_EQ(small.exponent, -323);

    reference::Decimal large = reference::exact_decimal64(bits_of(largest));
    EXPECT_EQ(large.digits.size(), 309u);
    EXPECT_EQ(large.digits.substr(0, 20), "17976931348623157081");
    EXPECT_EQ(large.digits.back(), '8');
    EXPECT_EQ(large.exponent, 309);
}

/* F ----------------------------------------------------------------------- */

TEST(EditReal, FixedRoundsTheScaledExactValue)
{
    expect_fields({
        {"F5.0", 3.0, "   3."},
        {"F8.3", 2.5, "   2.500"},
        {"F10.4", 1234.5, " 1234.5000"},
        {"F6.1", 1234.5, "1234.5"},
        {"F5.1", 1234.5, "*****"},
        {"F25.2", 1e20, " 100000000000000000000.00"},
        {"F5.2", smallest, " 0.00"},
        // The binary value, not the shortest decimal: 0.1 is 0.1 + 5.55e-18.
        {"F20.18", 0.1, "0.100000000000000006"},
        {"F19.17", 0.1, "0.10000000000000001"},
        {"F4.1", 0.15, " 0.1"},     // 0.1499999999999999944...
        {"F4.1", 0.35, " 0.3"},     // 0.3499999999999999777...
        {"F4.1", 0.05, " 0.1"},     // 0.0500000000000000027...
        // A real4 item is its own binary value widened: 0.1f is 0.10000000149...
        {"F12.10", double(0.1f), "0.1000000015"},
        // The scale factor moves the decimal point of the exact value.
        {"2P F8.2", 1.5, "  150.00"},
        {"-1P F6.3", 1.5, " 0.150"},
        {"-3P F6.2", 5.0, "  0.01"},    // 0.005 exactly: a tie
        {"-3P F6.2", -5.0, " -0.01"},
    });
}

TEST(EditReal, FixedRoundsHalvesAwayFromZeroAndCarriesIntoANewDigit)
{
    expect_fields({
        {"F2.0", 0.5, "1."},
        {"F3.0", -0.5, "-1."},
        {"F3.0", 2.5, " 3."},
        {"F4.1", 0.25, " 0.3"},
        {"F4.2", 0.125, "0.13"},
        {"F5.2", -0.375, "-0.38"},
        {"F5.1", 9.96875, " 10.0"},
        {"F4.1", 9.96875, "10.0"},
        {"F3.1", 9.96875, "***"},
        {"F5.0", 999.5, "1000."},
        {"F4.0", 999.5, "****"},
        {"F4.0", 999.25, "999."},
    });
}

TEST(EditReal, FixedValuesThatRoundToZeroKeepTheirSign)
{
    expect_fields({
        {"F4.1", 0.04, " 0.0"},
        {"F4.1", -0.04, "-0.0"},
        {"F5.2", -0.001, "-0.00"},
        {"F5.2", -smallest, "-0.00"},
        {"F3.0", -0.4, "-0."},
        {"F4.1", -0.0, "-0.0"},
        {"F4.1", 0.0, " 0.0"},
    });
}

TEST(EditReal, FixedLeavesOutTheZeroOnlyWhenTheTextIsOneTooLong)
{
    expect_fields({
        {"F5.3", 0.5, "0.500"},
        {"F4.3", 0.5, ".500"},
        {"F3.3", 0.5, "***"},
        {"F6.3", -0.5, "-0.500"},
        {"F5.3", -0.5, "-.500"},
        {"F4.3", -0.5, "****"},
        {"SP F5.3", 0.5, "+.500"},
        {"F3.2", 0.0, ".00"},
        {"F4.2", -0.0, "-.00"},
        {"F3.2", -0.0, "***"},
        // With no fraction digits the zero is the only digit: never left out.
        {"F2.0", 0.3, "0."},
        {"F1.0", 0.3, "*"},
        {"F2.0", -0.3, "**"},
        {"F1.0", 0.0, "*"},
    });
}

/* E and D ------------------------------------------------------------------ */

// 1234.5 is 0.12345 x 10^4 exactly.
TEST(EditReal, ExponentFormInEachScaleFactorBand)
{
    expect_fields({
        {"-4P E12.4", 1234.5, "F6904"},            // k = -d
        {"-3P E12.4", 1234.5, "  0.0001E+07"},     // d + k = 1 significant digit
        {"-2P E12.4", 1234.5, "  0.0012E+06"},
        {"E12.4", 1234.5, "  0.1235E+04"},         // a tie at the 4th digit
        {"1P E12.4", 1234.5, "  1.2345E+03"},
        {"3P E12.4", 1234.5, "  123.45E+01"},
        {"5P E12.4", 1234.5, "  12345.E-01"},      // k = d + 1
        {"6P E12.4", 1234.5, "F6904"},             // k = d + 2
        {"E10.0", 1234.5, "F6904"},                // d = 0 needs k = 1
        {"1P E10.0", 1234.5, "    1.E+03"},
        {"1P E10.0", 2.5, "    3.E+00"},
        {"-1P E10.3", 0.5, " 0.050E+01"},
        {"-1P E10.0", 0.5, "F6904"},
    });
}

TEST(EditReal, ExponentFormOfZero)
{
    expect_fields({
        {"E10.3", 0.0, " 0.000E+00"},
        {"-2P E10.3", 0.0, " 0.000E+00"},
        {"2P E10.3", 0.0, "  0.00E+00"},           // d - k + 1 zeros
        {"4P E10.3", 0.0, "    0.E+00"},
        {"1P E6.0", 0.0, "0.E+00"},
        // "0." is then the whole number: its zero is never left out.
        {"1P E5.0", 0.0, "*****"},
        {"E10.3", -0.0, "-0.000E+00"},
        {"E9.3", -0.0, "-.000E+00"},
        {"E8.3", -0.0, "********"},
        {"-5P E10.3", 0.0, "F6904"},
    });
}

TEST(EditReal, ExponentFormLeavesOutTheZeroOnlyWhenTheTextIsOneTooLong)
{
    expect_fields({
        {"E9.3", 0.5, "0.500E+00"},
        {"E8.3", 0.5, ".500E+00"},
        {"E7.3", 0.5, "*******"},
        {"E9.3", -0.5, "-.500E+00"},
        {"-1P E9.3", -0.5, "-.050E+01"},
        {"SP E9.3", 0.5, "+.500E+00"},
        // With k > 0 the first digit is not zero and nothing can go.
        {"1P E10.3", -0.5, "-5.000E-01"},
        {"1P E9.3", -0.5, "*********"},
    });
}

TEST(EditReal, ExponentFormCarriesIntoTheExponent)
{
    expect_fields({
        {"E10.3", 999.5, " 0.100E+04"},
        {"E10.3", 999.25, " 0.999E+03"},
        {"E10.3", 0.999969482421875, " 0.100E+01"},    // 1 - 2^-15
        {"1P E10.3", 0.999969482421875, " 1.000E+00"},
        // 1e98 and 1e99 are stored just below: the carry gives the exponent.
        {"E12.4", 1e98, "  0.1000E+99"},
        {"E12.4", 1e99, "  0.1000+100"},
    });
}

TEST(EditReal, ExponentOfTwoThreeAndEDigits)
{
    expect_fields({
        {"E12.4", 1e-100, "  0.1000E-99"},
        {"E12.4", 1e-101, "  0.1000-100"},
        {"E12.4", 1e100, "  0.1000+101"},
        {"E10.4", 1e99, "0.1000+100"},
        {"E9.4", 1e99, ".1000+100"},
        {"E8.4", 1e99, "********"},
        {"E12.4E3", 1.5, " 0.1500E+001"},
        {"E10.4E1", 1.5, " 0.1500E+1"},
        {"E10.4E1", 1e8, " 0.1000E+9"},
        {"E10.4E1", 1e10, "**********"},          // exponent 11 needs two digits
        {"E12.4E3", 1e100, " 0.1000E+101"},
        {"E10.4E3", 1e100, ".1000E+101"},
        {"E12.4E2", 1e100, "************"},
        {"E12.3E4", 0.0, " 0.000E+0000"},
        {"E12.3E4", -1e-5, "-0.100E-0004"},
    });
}

// An exponent beyond 999 needs a scale factor far from zero: 1.2e300 is
// 0.12 x 10^301, and k = -698 or -699 shows it as 10^999 or 10^1000.
TEST(EditReal, ExponentBeyondThreeDigitsIsAsterisksWithoutEe)
{
    expect_fields({
        {"-698P E710.700", 1.2e300, "    0." + std::string(698, '0') + "12+999"},
        {"-699P E710.700", 1.2e300, std::string(710, '*')},
        {"-699P E712.700E4", 1.2e300, "    0." + std::string(699, '0') + "1E+1000"},
        {"-699P E711.700E3", 1.2e300, std::string(711, '*')},
    });
}

TEST(EditReal, DoubleIsTheExponentFormWithTheLetterD)
{
    expect_fields({
        {"D10.3", 1.5, " 0.150D+01"},
        {"D9.3", -0.5, "-.500D+00"},
        {"D10.3", 0.0, " 0.000D+00"},
        {"D12.4", 1e100, "  0.1000+101"},
        {"4P D10.3", 1.5, " 1500.D-03"},
        {"5P D10.3", 1.5, "F6904"},
        {"-3P D10.3", 1.5, "F6904"},
    });
}

/* ES and EN ---------------------------------------------------------------- */

TEST(EditReal, ScientificFormIgnoresTheScaleFactor)
{
    expect_fields({
        {"ES10.3", 1234.5, " 1.235E+03"},
        {"3P ES10.3", 1234.5, " 1.235E+03"},
        {"-5P ES10.3", 1234.5, " 1.235E+03"},
        {"ES10.3", 0.999969482421875, " 1.000E+00"},    // carry into the exponent
        {"ES6.0", 2.5, "3.E+00"},
        {"ES5.0", 2.5, "*****"},
        {"ES9.3", 1e-100, "1.000-100"},
        {"ES10.3", 1e100, " 1.000+100"},
        {"ES12.3E3", 1e100, "  1.000E+100"},
        {"ES11.3E3", 1e-5, " 1.000E-005"},
        {"ES11.3E2", 1e100, "***********"},
        // Zero's "0" is the one digit of the form and stays.
        {"ES10.3", 0.0, " 0.000E+00"},
        {"ES10.3E3", 0.0, "0.000E+000"},
        {"ES10.3", -0.0, "-0.000E+00"},
        {"ES9.3", -0.0, "*********"},
    });
}

TEST(EditReal, EngineeringFormShowsAnExponentThatIsAMultipleOfThree)
{
    expect_fields({
        {"EN10.3", 1234.5, " 1.235E+03"},
        {"EN10.3", 12345.0, "12.345E+03"},
        {"EN11.3", 123456.0, "123.456E+03"},
        {"EN10.3", 0.015625, "15.625E-03"},
        {"EN10.2", 0.5, "500.00E-03"},
        {"EN10.3", 1e100, "10.000E+99"},
        {"EN10.3", 1e102, " 1.000+102"},
        {"EN12.3E3", 1e-5, " 10.000E-006"},
        {"EN6.0", 2.5, "3.E+00"},
        {"2P EN10.3", 1234.5, " 1.235E+03"},
        {"EN10.3", 0.0, " 0.000E+00"},
        {"EN10.3", -0.0, "-0.000E+00"},
        // A carry to a power of ten may move to the next group.
        {"EN10.2", 99.998046875, "100.00E+00"},     // 100 - 2^-9
        {"EN10.2", 999.998046875, "  1.00E+03"},    // 1000 - 2^-9
    });
}

/* G ------------------------------------------------------------------------ */

// For G10.3 the F form covers 0.1 - 0.00005 <= N < 999.5.
TEST(EditReal, GeneralUsesTheFixedFormInsideItsRangeAndTheExponentFormOutside)
{
    expect_fields({
        {"G10.3", 999.25, "  999.    "},
        {"G10.3", 999.5, " 0.100E+04"},
        {"G10.3", 0.0999603271484375, " 0.100    "},    // 6551 / 2^16
        {"G10.3", 0.099945068359375, " 0.999E-01"},     // 6550 / 2^16
        {"G10.3", 1.5, "  1.50    "},
        {"G10.3", 9.998046875, "  10.0    "},           // rounds to 10.0: one integer digit more
        {"G8.1", 9.25, "  9.    "},
        {"G8.1", 9.5, " 0.1E+02"},
        {"G10.3", 1e100, " 0.100+101"},
        {"G12.3E3", 1.5, "   1.50     "},
        {"G12.3E3", 1e-5, "  0.100E-004"},
    });
}

TEST(EditReal, GeneralFixedFormKeepsTheFixedRulesInsideItsColumns)
{
    expect_fields({
        {"G9.3", 0.5, "0.500    "},
        {"G9.3", -0.5, "-.500    "},
        {"G7.1", 0.5, "0.5    "},
        {"G6.1", 0.5, ".5    "},
        {"G5.1", 0.5, "*    "},
        {"G4.1", 0.5, "****"},                           // no column left for F
        {"G6.3", 123.0, "**    "},
    });
}

TEST(EditReal, GeneralScaleFactorActsOnlyOnTheExponentForm)
{
    expect_fields({
        {"2P G10.3", 1.5, "  1.50    "},
        {"2P G10.3", 1234.0, " 12.34E+02"},
        {"-3P G10.3", 12.0, "  12.0    "},
        {"-3P G10.3", 1234.0, "F6904"},
        // d = 0 always takes the exponent form, possible only with k = 1.
        {"1P G8.0", 5.0, "  5.E+00"},
        {"G8.0", 5.0, "F6904"},
    });
}

TEST(EditReal, GeneralOfZeroIsTheFixedForm)
{
    expect_fields({
        {"G10.3", 0.0, "  0.00    "},
        {"G10.3", -0.0, " -0.00    "},
        {"SP G10.3", 0.0, " +0.00    "},
        {"G10.1", 0.0, "    0.    "},
        {"G10.0", 0.0, "    0.    "},
        {"G8.0", 0.0, "  0.    "},
        {"-5P G8.0", 0.0, "  0.    "},
        {"G12.3E3", 0.0, "   0.00     "},
        {"G8.3", -0.0, "-.00    "},
        {"G4.1", 0.0, "****"},
    });
}

/* Sign control -------------------------------------------------------------- */

TEST(EditReal, PlusSignOnNonNegativeValuesUnderSP)
{
    expect_fields({
        {"SP F6.2", 2.5, " +2.50"},
        {"SP F5.2", 0.0, "+0.00"},
        {"SP F5.2", -0.0, "-0.00"},
        {"SP F5.2", -2.5, "-2.50"},
        {"SP E10.3", 1.5, "+0.150E+01"},
        {"SP ES10.3", 1.5, "+1.500E+00"},
        {"SP EN10.2", 1.5, " +1.50E+00"},
        {"SP G10.3", 1.5, " +1.50    "},
        {"SP 1P G8.0", 5.0, " +5.E+00"},
    });
}

/* real8 list-directed text -------------------------------------------------- */

TEST(Real8Text, FixedAndExponentFormsOfSeventeenDigits)
{
    struct Text {
        double value;
        const char *text;
    };
    const Text cases[] = {
        {0.0, "0.0000000000000000E+000"},
        {-0.0, "0.0000000000000000E+000"},
        {1.0, "1.0000000000000000"},
        {-3.25, "-3.2500000000000000"},
        {10.0, "10.000000000000000"},
        {123.456, "123.45600000000000"},
        {9999999.0, "9999999.0000000000"},
        {-1234567.0, "-1234567.0000000000"},
        {1e7, "1.0000000000000000E+007"},
        {0.5, "5.0000000000000000E-001"},
        {0.1, "1.0000000000000000E-001"},
        {0.1 + 0.2, "3.0000000000000004E-001"},                  // 16 digits read back as 0.3
        {-2.5e-3, "-2.5000000000000000E-003"},
        {largest, "1.7976931348623157E+308"},                    // 16 digits overflow
        {-largest, "-1.7976931348623157E+308"},
        {smallest, "4.9406564584124650E-324"},
        {2.2250738585072014e-308, "2.2250738585072014E-308"},   // 2^-1022
        {1e23, "9.9999999999999990E+022"},                       // 99999999999999991611392
        // 0.99999999999999995474... x 10^-7: 17 digits end in 5, the 16
        // carry, raise the exponent and read back.
        {1e-7, "1.0000000000000000E-007"},
        // 0.142857142857142849212...: the 16 digits 0.1428571428571428 are
        // another value; the 17 end in a 5 rounded up.
        {1.0 / 7.0, "1.4285714285714285E-001"},
    };
    for (const Text &c : cases)
        EXPECT_EQ(reference::real8_text(bits_of(c.value)), c.text) << shown(c.value);
}

TEST(Real8Text, NonFiniteValuesAreDotFilledWithoutASign)
{
    struct Text {
        uint64_t bits;
        const char *text;
    };
    const Text cases[] = {
        {0x7FF0000000000000, "1#INF.................."},
        {0xFFF0000000000000, "1#INF.................."},
        {0xFFF8000000000000, "1#IND.................."},   // the default NaN
        {0x7FF8000000000000, "1#QNAN................."},
        {0xFFF8000000000001, "1#QNAN................."},
        {0x7FF0000000000001, "1#QNAN................."},
    };
    for (const Text &c : cases)
        EXPECT_EQ(reference::real8_text(c.bits), c.text) << std::hex << c.bits;
}

} // namespace
