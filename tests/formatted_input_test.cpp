// Formatted input: every edit descriptor as a table of (format, record,
// stored values), blank control, the implied decimal point, exponent
// forms, the scale factor, fields past the record's end, text and logical
// fields, and every error with the variables it leaves alone.  The
// statements run in the test process on an internal file.
#include <gtest/gtest.h>

#include "support/internal_statements.h"
#include "unitio/unitio.h"

using namespace test;

namespace {

// One row of a table. The members stand in the order of the rows' braces, and texts and status
// have defaults: a row that succeeds with numbers alone stops after numbers, while one that
// expects a status must write {} for the texts first.
struct InputCase {
    const char *what;
    const char *format;
    std::vector<std::string> records;
    // One character for each item: i, r, d and l fill numbers in item order, and a digit fills
    // texts and is that variable's length, so "44" is two texts of four characters.
    std::string kinds;              // see read_internal
    // A double holds every int4 and real4 exactly, so one list serves all number kinds, with
    // logicals as 1 and 0. A 7 in an error row, like "~" among the texts, is an item in which
    // nothing was stored.
    std::vector<double> numbers;    // what the number items hold afterwards
    std::vector<std::string> texts = {}; // and the text items
    int status = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InputCase; without it a failing row would be printed as raw bytes.
void PrintTo(const InputCase &c, std::ostream *os) { *os << c.what; }

class FormattedInput : public ::testing::TestWithParam<InputCase> {};

// Each record is as long as the longest of the case's records, not
// padded further: a field past a record's end passes its end.
TEST_P(FormattedInput, StoresTheValues) {
    const InputCase &c = GetParam();
    ReadBack back = read_internal(c.format, c.records, c.kinds, 0);
    EXPECT_EQ(back.status, c.status);
    // Fatal, because the loop below indexes back.numbers by the size of the expected list.
    ASSERT_EQ(back.numbers.size(), c.numbers.size());
    // Bits are compared, not values: -0.0 == 0.0 holds, so a plain comparison would let the row
    // for "-0.0" pass on a positive zero.
    for (size_t i = 0; i < c.numbers.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(back.numbers[i]), std::bit_cast<uint64_t>(c.numbers[i]))
            << "item " << i << ": " << back.numbers[i] << " instead of " << c.numbers[i];
    EXPECT_EQ(back.texts, c.texts);
}

double f(float v) { return v; }

// In " 1 2 " blanks are dropped by default, giving 12, while BZ reads them as zeros, 01020, giving
// 1020. Columns past the record's end count too: (BZ,2X,I5) on "  12" finds "12" and three zeros,
// 12000. (T4,I2,TL4,I2) reads columns 4 and 5, stands at 6, goes back to 2 and reads "23". Octal
// 37777777777 sets all 32 bits, which is -1 as an int4.
INSTANTIATE_TEST_SUITE_P(
    Integers, FormattedInput,
    ::testing::Values(
        InputCase{"I with blanks ignored", "(I5)", {" 1 2 "}, "i", {12}},
        InputCase{"I with blanks as zeros", "(BZ,I5)", {" 1 2 "}, "i", {1020}},
        InputCase{"blank control from BN back", "(BZ,BN,I5)", {" 1 2 "}, "i", {12}},
        InputCase{"a sign", "(I4,I4)", {"  -5  +6"}, "ii", {-5, 6}},
        InputCase{"a blank field is zero", "(I3,I3)", {"     4"}, "ii", {0, 4}},
        InputCase{"past the record's end", "(2X,I8)", {"  12"}, "i", {12}},
        InputCase{"past the record's end as zeros", "(BZ,2X,I5)", {"  12"}, "i", {12000}},
        InputCase{"a short record's end as zeros", "(BZ,I4)", {"12"}, "i", {1200}},
        InputCase{"BZ with leading blanks and a sign", "(BZ,I4)", {"  -5"}, "i", {-5}},
        InputCase{"the most negative int4", "(I11)", {"-2147483648"}, "i", {-2147483648.0}},
        InputCase{"Iw.m reads as Iw", "(I3.2)", {" 42"}, "i", {42}},
        InputCase{"binary", "(B8)", {"     101"}, "i", {5}},
        InputCase{"octal", "(O11)", {"37777777777"}, "i", {-1}},
        InputCase{"hexadecimal in either case", "(Z4,Z4)", {"  ff 7Fe"}, "ii", {255, 2046}},
        InputCase{"G of an integer", "(G4.1)", {"  17"}, "i", {17}},
        InputCase{"several records by /", "(I2/I2)", {" 1", " 2"}, "ii", {1, 2}},
        InputCase{"reversion takes the next record", "(I2)", {" 1", " 2"}, "ii", {1, 2}},
        InputCase{"T and TL move within the record", "(T4,I2,TL4,I2)", {"1234567"}, "ii", {45, 23}},
        InputCase{"X passes over", "(I1,3X,I1)", {"12345"}, "ii", {1, 5}}));

// Without a point in the field the last d digits are the fraction, and an exponent applies after
// that: "12E1" under F6.2 is 0.12 times 10, 1.2. The scale factor divides by 10^k only when the
// field has no exponent, so under 2P "150" gives 1.5 but "1.5E2" stays 150. 16777217 is 2^24 + 1,
// halfway between two real4 values, and goes to the even one, 16777216.
INSTANTIATE_TEST_SUITE_P(
    Reals, FormattedInput,
    ::testing::Values(
        InputCase{"an implied decimal point", "(F5.2)", {"12345"}, "r", {f(123.45f)}},
        InputCase{"a point overrides it", "(F5.2)", {"1.5  "}, "r", {1.5}},
        InputCase{"implied point with leading blanks", "(F6.3)", {"  1500"}, "d", {1.5}},
        InputCase{"implied point with an exponent", "(F6.2)", {"12E1  "}, "d", {1.2}},
        InputCase{"the sign form of the exponent", "(F6.0)", {"1.5+3 "}, "r", {1500}},
        InputCase{"a D exponent", "(E8.0)", {" 1.5D2  "}, "d", {150}},
        InputCase{"a lower-case exponent", "(D8.0)", {"2.5e-1  "}, "d", {0.25}},
        InputCase{"blanks inside are ignored", "(F8.0)", {"1 . 5 E1"}, "d", {15}},
        InputCase{"blanks inside as zeros", "(BZ,F5.0)", {"1 5  "}, "d", {10500}},
        InputCase{"BZ makes the blanks after an exponent zeros", "(BZ,F4.0)", {"1E1 "}, "d", {1e10}},
        InputCase{"a blank field is zero", "(F5.2,F5.2)", {"       1.5"}, "rr", {0.0, 1.5}},
        InputCase{"a scale factor without exponent", "(2P,F6.0)", {"   150"}, "d", {1.5}},
        InputCase{"an exponent cancels the scale factor", "(2P,F8.0)", {"  1.5E2 "}, "d", {150}},
        InputCase{"a negative scale factor", "(-1P,F4.0)", {"  15"}, "d", {150}},
        InputCase{"scale and implied point", "(1P,F5.2)", {"12345"}, "d", {12.345}},
        InputCase{"real8 keeps its digits", "(F20.0)", {"0.1000000000000000055"}, "d", {0.1}},
        InputCase{"correctly rounded to real4", "(F12.0)", {"16777217"}, "r", {16777216}},
        InputCase{"G of a real", "(G10.3)", {"  2.5     "}, "d", {2.5}},
        InputCase{"ES and EN read as F", "(ES6.1,EN6.1)", {"  25  1.5E3"}, "dd", {2.5, 1500}},
        InputCase{"negative zero", "(F4.1)", {"-0.0"}, "d", {-0.0}},
        InputCase{"past the end of the record", "(F3.1,F20.1)", {"1.5 2"}, "dd", {1.5, 0.2}},
        InputCase{"a short record's end as zeros", "(BZ,F4.0)", {"12", "12"}, "dr", {1200, 1200}}));

// Fields, implied points and scale factors of a billion and more: the
// place of the value's first digit is counted exactly, whatever the
// counts (the blanks of a BZ field past the record's end are zeros).
INSTANTIATE_TEST_SUITE_P(
    LargeCounts, FormattedInput,
    ::testing::Values(
        InputCase{"a BZ field wider than 10^9", "(BZ,F1000000001.999999991)", {"1"}, "d", {1e9}},
        InputCase{"a BZ field of 2^30 columns", "(BZ,F1073741824.1073741823)", {"1"}, "d", {1}},
        InputCase{"the same for real4", "(BZ,F1073741824.1073741823)", {"1"}, "r", {1}},
        InputCase{"d and k of 2^30 cancel", "(-1073741824P,F10.1073741824)", {"1"}, "d", {1}},
        InputCase{"a BZ field and k of 2^30", "(BZ,1073741824P,F1073741825.0)", {"1"}, "d", {1}},
        InputCase{"d and k of 2^31 - 1 cancel", "(-2147483647P,F10.2147483647)", {"25"}, "d", {25}},
        InputCase{"k of 2^31 - 1 alone", "(2147483647P,F10.0)", {"1"}, "d", {0}},
        InputCase{"d of 2^31 - 1 alone", "(F10.2147483647)", {"1"}, "r", {0}},
        InputCase{"k of -(2^31 - 1) alone", "(-2147483647P,F10.0)", {"1"}, "d", {7}, {}, 6102},
        InputCase{"an exponent far beyond the digits", "(BZ,F1000000001.0)", {"1E3"}, "d", {7}, {}, 6102}));

// A field wider than the variable gives its rightmost characters, so A5 into three keeps "cde"; a
// narrower one is filled with blanks after it. Columns past the end read as blanks: T10 on twelve
// characters finds three of them and two blanks for a variable of five.
INSTANTIATE_TEST_SUITE_P(
    LogicalAndText, FormattedInput,
    ::testing::Values(
        InputCase{"logical forms", "(L6,L1,L1,L3)", {".TRUE.ft.f."}, "llll", {1, 0, 1, 0}},
        InputCase{"A takes the variable's length", "(A)", {"abcdef"}, "3", {}, {"abc"}},
        InputCase{"Aw wider than the variable: its rightmost characters", "(A5)", {"abcde"}, "3", {},
                  {"cde"}},
        InputCase{"Aw narrower: blanks after", "(A2)", {"abcde"}, "4", {}, {"ab  "}},
        InputCase{"A past the record's end reads blanks", "(3X,A4)", {"abcde"}, "4", {}, {"de  "}},
        InputCase{"A without a width, twice", "(A,A)", {"abcdefgh"}, "44", {}, {"abcd", "efgh"}},
        InputCase{"G of a text", "(G3.0)", {"xyz"}, "3", {}, {"xyz"}},
        InputCase{"positions beyond a long record", "(T10,A)", {std::string(12, 'q')}, "5", {},
                  {"qqq  "}}));

// Items before the failing one keep what they got: (I2,I3) on " 11.5" stores 1 from " 1", then
// stops at "1.5" and leaves the 7. Real ranges depend on the item: 1E39 fits binary64 but not
// real4, hence 6104 there and 6102 for 1E999. Nine hexadecimal digits starting with 1 need 33
// bits. A string in the format fails only when control reaches it, after I1 has stored its value.
INSTANTIATE_TEST_SUITE_P(
    Errors, FormattedInput,
    ::testing::Values(
        InputCase{"not an integer", "(I2,I3)", {" 11.5"}, "ii", {1, 7}, {}, 6101},
        InputCase{"an integer beyond int4", "(I11)", {"2147483648"}, "i", {7}, {}, 6100},
        InputCase{"a sign alone", "(I2)", {" -"}, "i", {7}, {}, 6101},
        InputCase{"a binary digit 2", "(B2)", {"12"}, "i", {7}, {}, 6101},
        InputCase{"a sign in a binary field", "(B4)", {"-101"}, "i", {7}, {}, 6101},
        InputCase{"a sign in an octal field", "(O4)", {" +17"}, "i", {7}, {}, 6101},
        InputCase{"a sign in a hexadecimal field", "(Z3)", {"-1F"}, "i", {7}, {}, 6101},
        InputCase{"hexadecimal beyond 32 bits", "(Z9)", {"123456789"}, "i", {7}, {}, 6100},
        InputCase{"not a real", "(F5.0)", {"1..2"}, "d", {7}, {}, 6103},
        InputCase{"beyond binary64", "(F6.0)", {"1E999"}, "d", {7}, {}, 6102},
        InputCase{"beyond real4", "(F6.0)", {"1E39"}, "r", {7}, {}, 6104},
        InputCase{"not a logical", "(L2)", {" x"}, "l", {7}, {}, 6908},
        InputCase{"a blank logical", "(L2)", {"  "}, "l", {7}, {}, 6908},
        InputCase{"I for a real item", "(I2)", {" 1"}, "r", {7}, {}, 6902},
        InputCase{"F for an integer item", "(F2.0)", {" 1"}, "i", {7}, {}, 6902},
        InputCase{"L for a text item", "(L1)", {"T"}, "1", {}, {"~"}, 6902},
        InputCase{"a string in an input format", "(I1,'x')", {"1"}, "i", {1}, {}, 6905},
        InputCase{"past the last record", "(I1/I1)", {"1"}, "ii", {1, 7}, {}, -1},
        InputCase{"no record at all", "(I1)", {}, "i", {7}, {}, -1},
        InputCase{"a bad format", "(I1", {"1"}, "i", {7}, {}, 6901}));

// Blanks past the record's end are what the same blanks inside it are:
// under BZ, zeros after a sign.
TEST(FormattedInputBlanks, PastTheRecordsEndAsInsideIt) {
    struct Case {
        const char *format;
        std::string record;  // the whole record
        const char *kind;
        double value;
    };
    // Under (BZ,I4) both "-1" and "-1  " are read as "-100"; the first takes its two zeros from
    // past the record's end. (BZ,F4.1) turns "-2" into "-200", and the implied point makes that
    // -20.
    const Case cases[] = {
        {"(BZ,I4)", "+", "i", 0},        {"(BZ,I4)", "-", "i", 0},       {"(BZ,I4)", "+   ", "i", 0},
        {"(BZ,I4)", "-1", "i", -100},    {"(BZ,I4)", "-1  ", "i", -100}, {"(BN,I4)", "-1", "i", -1},
        {"(BZ,I11)", "-", "i", 0},       {"(BZ,F4.1)", "+", "d", 0},     {"(BZ,F4.1)", "-2", "d", -20},
    };
    for (const Case &c : cases) {
        // The record's own size is passed as the length, which keeps "-1" and "-1  " two different
        // cases.
        ReadBack back = read_internal(c.format, {c.record}, c.kind, int(c.record.size()));
        EXPECT_EQ(back.status, 0) << c.format << " of \"" << c.record << "\"";
        // A failure here leaves the whole test, so the later rows and the last check are not run.
        ASSERT_EQ(back.numbers.size(), 1u);
        EXPECT_EQ(back.numbers[0], c.value) << c.format << " of \"" << c.record << "\"";
    }
    // A sign alone inside the record, with no blank for BZ to make a
    // digit of, is still no integer.
    EXPECT_EQ(read_internal("(BZ,I1)", {"+"}, "i", 1).status, 6101);
}

// The errors of an integer field name an integer value: a formatted field
// holds no repeat count.
TEST(FormattedInputErrors, IntegerFieldsSayIntegerValue) {
    struct Case {
        const char *format;
        const char *record;
        int status;
        const char *text;
    };
    const Case cases[] = {
        {"(I2,I3)", " 11.5", 6101, "invalid character in integer value"},
        {"(I11)", "2147483648", 6100, "integer value beyond the range of int4"},
        {"(Z9)", "123456789", 6100, "integer value beyond the range of int4"},
        {"(B2)", "12", 6101, "invalid character in integer value"},
        {"(I2)", " -", 6101, "invalid character in integer value"},
    };
    for (const Case &c : cases) {
        // Two items are asked for because the first row fails only at its second field; the other
        // rows fail at their first.
        ReadBack back = read_internal(c.format, {c.record}, "ii");
        EXPECT_EQ(back.status, c.status) << c.format;
        char text[80];
        // The text is built from the returned length, so the check needs no terminating null in
        // the buffer.
        int4 n = io_status_text(back.status, text, sizeof text);
        EXPECT_EQ(std::string(text, size_t(n)), c.text) << c.format;
    }
}

/* List-directed statements on internal files, and real8 and logical items. */

INSTANTIATE_TEST_SUITE_P(
    ListDirected, FormattedInput,
    ::testing::Values(
        InputCase{"values over records", nullptr, {"1 2", "3"}, "iii", {1, 2, 3}},
        InputCase{"real8 keeps its digits", nullptr, {"0.1 1.5D-3"}, "dd", {0.1, 1.5e-3}},
        InputCase{"real8 beyond its range", nullptr, {"1E309"}, "d", {7}, {}, 6102},
        InputCase{"logical forms", nullptr, {".TRUE. f t, .False."}, "llll", {1, 0, 1, 0}},
        InputCase{"logical with a repeat count and a null", nullptr, {"2*T,,F"}, "llll", {1, 1, 7, 0}},
        InputCase{"not a logical", nullptr, {"yes"}, "l", {7}, {}, 6908},
        InputCase{"a quoted logical", nullptr, {"'T'"}, "l", {7}, {}, 6908},
        InputCase{"the end of the data", nullptr, {"1"}, "ii", {1, 7}, {}, -1},
        InputCase{"texts", nullptr, {"'ab' cd"}, "33", {}, {"ab ", "cd "}}));

}  // namespace
