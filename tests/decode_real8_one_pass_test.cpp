// The one-pass real8 conversion against the general one: on a table of
// texts at its edges, and on a million random texts of every form that
// matters to it (tests/support/real8_one_pass.h; the exhaustive sweep
// runs many more), the run form decode_real8_delimited takes the run a
// scanner would and gives decode_real8's error and bits for it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/real8_one_pass.h"

namespace {

TEST(DecodeReal8OnePass, AgreesWithTheGeneralConversionAtItsEdges) {
    const char *texts[] = {
        "1", "-0", "+0.", ".5", "5.", "-.5E+3", "1e5", "1E-005", "1d22", "1D+22", "1+22", "1-22",
        "9007199254740993", "9007199254740992.5", "1234567890123456789", "12345678901234567890",
        "0.1234567890123456789", "0.12345678901234567891", "0000000000000000000001.5",
        "1.7976931348623157E+308", "1.7976931348623158E+308", "1.797693134862315807937E+308",
        "1.7976931348623159E308", "9.9999999999999999E308", "1E309", "1E308", "0.1E310",
        "4.9406564584124654E-324", "2.4703282292062328E-324", "2.4703282292062327E-324",
        "2.2250738585072014E-308", "2.2250738585072011E-308", "1E-324", "1E-325", "10E-325",
        "2.75", "123.00000000000000", "-501187.23362727350000000", "  1.0000000000000000E-006",
        "1E", "1E+", "E5", ".", "-", "+", "1..2", "1.2.3", "1e5.", "1e+-5", "--1", "1x", "1e99999",
        "1e-99999", "1E0000", "1E00001", "0.0000000000000000E+000", "-0.0E-400", "1 2", "1,2",
        "1234567890123456789012345678901", "12345678901234567890123456789012", "1.5\x80", "\xff",
        "8.1226643821628710E-005", "5741332.1258363500", "1.0000000000000000D+300"};
    std::mt19937_64 rng(1);
    for (const char *t : texts) {
        std::string why;
        EXPECT_TRUE(test::one_pass_agrees(t, rng, &why)) << why;
    }
}

TEST(DecodeReal8OnePass, AgreesWithTheGeneralConversionOnAMillionRandomTexts) {
    std::mt19937_64 rng(20270105);
    std::string text, why;
    int failures = 0;
    for (int i = 0; i < 1000000 && failures < 10; ++i) {
        test::random_real8_text(rng, text);
        if (!test::one_pass_agrees(text, rng, &why)) {
            ADD_FAILURE() << why;
            ++failures;
        }
    }
}

}  // namespace
