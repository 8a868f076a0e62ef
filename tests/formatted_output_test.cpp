// Formatted output: every edit descriptor as a table of (format, item,
// exact field), then format control (reversion, groups, ":", "/",
// positions, strings, a statement without items), then the errors of a
// format and of its items.  The statements run in the test process on an
// internal file; a "|" after the field shows where the field ends.
#include <bit>

#include <gtest/gtest.h>

#include "support/internal_statements.h"

using namespace test;

namespace {

// One item edited by one descriptor. The expected text is the whole record, so stray characters on
// either side of the field fail the row too.
struct FieldCase {
    const char *format;
    Item item;
    // The "|" makes trailing blanks visible. Without it they do not show in a record, as in the
    // error table below, where G10.2 of 1.0 is expected as "   1.0" without the four blanks that
    // end its field.
    std::string field;  // the record, up to and including the "|"
};

// These rows have no description of their own, so the format and the expected field name a failing
// one. It must stay in the namespace of FieldCase for GoogleTest to find it.
void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.format << " -> \"" << c.field << "\""; }

// Carries nothing but the row; the suites down to the format control tables that name this fixture
// share its single test body.
class Field : public ::testing::TestWithParam<FieldCase> {};

// Writes to an internal file of one record of 1000 columns, wide enough for the widest field here,
// 710 columns and the "|". The check of the record count is fatal because records[0] is read next.
TEST_P(Field, IsExact) {
    const FieldCase &c = GetParam();
    Written w = write_internal(c.format, {c.item}, 1000, 1);
    EXPECT_EQ(w.status, 0);
    ASSERT_EQ(w.records.size(), 1u);
    EXPECT_EQ(w.records[0], c.field);
}

// In Iw.m, m is the least number of digits: 7 under I5.3 is "  007", and 1 under I2.3 has no room
// and becomes asterisks. With m = 0 a zero is all blanks, even under SP. INT32_MIN needs 11
// columns with its sign, so I10 overflows. B, O and Z edit the 32 bits as an unsigned number: -1
// is FFFFFFFF, and SP puts no plus before them.
INSTANTIATE_TEST_SUITE_P(
    Integers, Field,
    ::testing::Values(FieldCase{"(I5,'|')", I(42), "   42|"}, FieldCase{"(I5,'|')", I(-42), "  -42|"},
                      FieldCase{"(I1,'|')", I(0), "0|"}, FieldCase{"(I5.3,'|')", I(7), "  007|"},
                      FieldCase{"(I5.3,'|')", I(-7), " -007|"}, FieldCase{"(I5.0,'|')", I(0), "     |"},
                      FieldCase{"(SP,I5.0,'|')", I(0), "     |"}, FieldCase{"(I3,'|')", I(1000), "***|"},
                      FieldCase{"(I2.3,'|')", I(1), "**|"}, FieldCase{"(SP,I4,'|')", I(5), "  +5|"},
                      FieldCase{"(SP,I4,'|')", I(0), "  +0|"}, FieldCase{"(SP,SS,I4,'|')", I(5), "   5|"},
                      FieldCase{"(SP,S,I4,'|')", I(5), "   5|"},
                      FieldCase{"(I11,'|')", I(INT32_MIN), "-2147483648|"},
                      FieldCase{"(I10,'|')", I(INT32_MIN), "**********|"},
                      FieldCase{"(B8,'|')", I(5), "     101|"}, FieldCase{"(B8.8,'|')", I(5), "00000101|"},
                      FieldCase{"(O12,'|')", I(-1), " 37777777777|"}, FieldCase{"(O3,'|')", I(8), " 10|"},
                      FieldCase{"(Z8,'|')", I(-1), "FFFFFFFF|"}, FieldCase{"(Z4,'|')", I(255), "  FF|"},
                      FieldCase{"(Z4.3,'|')", I(10), " 00A|"}, FieldCase{"(Z2,'|')", I(4096), "**|"},
                      FieldCase{"(SP,Z3,'|')", I(10), "  A|"}, FieldCase{"(Z3.0,'|')", I(0), "   |"},
                      FieldCase{"(B32,'|')", I(INT32_MIN), "10000000000000000000000000000000|"},
                      FieldCase{"(B8,'|')", I(0), "       0|"}, FieldCase{"(O5,'|')", I(0), "    0|"},
                      FieldCase{"(Z4,'|')", I(0), "   0|"}));

// The zero before the point is dropped when the width lacks room for it: 0.5 under F4.3 is ".500".
// At least one digit must remain, so 0.3 under F1.0 is an asterisk. The minus sign survives
// rounding to zero, as in -0.04 under F6.1, and takes a column: -0.0 under F2.0 would need "-0."
// and overflows. An infinity is spelled out from 8 columns, or 9 with a sign, and is "Inf" below
// that.
INSTANTIATE_TEST_SUITE_P(
    Fixed, Field,
    ::testing::Values(
        FieldCase{"(F6.2,'|')", D(3.14159), "  3.14|"}, FieldCase{"(F6.2,'|')", R(-3.14159f), " -3.14|"},
        FieldCase{"(F4.3,'|')", D(0.5), ".500|"}, FieldCase{"(F5.3,'|')", D(0.5), "0.500|"},
        FieldCase{"(F5.3,'|')", D(-0.5), "-.500|"}, FieldCase{"(F4.3,'|')", D(-0.5), "****|"},
        FieldCase{"(F3.0,'|')", D(3.0), " 3.|"}, FieldCase{"(F2.0,'|')", D(0.3), "0.|"},
        FieldCase{"(F1.0,'|')", D(0.3), "*|"}, FieldCase{"(F1.0,'|')", D(0.0), "*|"},
        FieldCase{"(F2.0,'|')", D(-0.0), "**|"}, FieldCase{"(F6.1,'|')", D(-0.04), "  -0.0|"},
        FieldCase{"(F6.1,'|')", D(-0.0), "  -0.0|"}, FieldCase{"(F6.1,'|')", D(0.0), "   0.0|"},
        FieldCase{"(SP,F7.3,'|')", D(0.0), " +0.000|"}, FieldCase{"(F4.1,'|')", D(100.0), "****|"},
        FieldCase{"(F5.1,'|')", D(99.96), "100.0|"}, FieldCase{"(F4.1,'|')", D(99.96), "****|"},
        // Exact halves round away from zero.
        FieldCase{"(F4.0,'|')", D(2.5), "  3.|"}, FieldCase{"(F4.0,'|')", D(-2.5), " -3.|"},
        FieldCase{"(F5.2,'|')", D(0.125), " 0.13|"}, FieldCase{"(F5.1,'|')", D(0.25), "  0.3|"},
        FieldCase{"(F5.1,'|')", R(0.35f), "  0.3|"},  // 0.3499999940...
        FieldCase{"(F8.0,'|')", R(4194304.5f), "4194305.|"},
        // The scale factor multiplies by 10^k.
        FieldCase{"(2PF8.2,'|')", D(1.5), "  150.00|"}, FieldCase{"(-1PF6.2,'|')", D(15.0), "  1.50|"},
        FieldCase{"(-3PF6.2,'|')", D(1.0), "  0.00|"},
        FieldCase{"(F25.20,'|')", D(0.1), "   0.10000000000000000555|"},
        FieldCase{"(F30.0,'|')", D(1e25), "   10000000000000000905969664.|"},
        FieldCase{"(F8.2,'|')", D(1.0 / 0.0), "Infinity|"}, FieldCase{"(F5.2,'|')", D(-1.0 / 0.0), " -Inf|"},
        FieldCase{"(F3.1,'|')", D(-1.0 / 0.0), "***|"}, FieldCase{"(SP,F9.1,'|')", D(1.0 / 0.0), "+Infinity|"},
        FieldCase{"(F6.1,'|')", D(__builtin_nan("")), "   NaN|"}, FieldCase{"(F2.1,'|')", D(__builtin_nan("")), "**|"},
        FieldCase{"(F3.1,'|')", D(__builtin_nan("")), "NaN|"}));

// With k > 0 there are k digits before the point and d - k + 1 after it: 1234.5 under 2PE12.4 is
// 12.345E+02. With k < 0, -k zeros follow the point and d + k digits come after them, so -1P gives
// 0.0123E+05. A three-digit exponent takes the letter's place, 0.1000+101, unless Ee sets its
// width. In the row with -699P the exponent is 301 + 699 = 1000; four digits do not fit that form,
// and the field is asterisks although the width would do.
INSTANTIATE_TEST_SUITE_P(
    Exponential, Field,
    ::testing::Values(
        FieldCase{"(E12.4,'|')", D(1234.5), "  0.1235E+04|"},
        FieldCase{"(E12.4,'|')", D(-1234.5), " -0.1235E+04|"},
        FieldCase{"(E9.3,'|')", D(0.5), "0.500E+00|"}, FieldCase{"(E8.3,'|')", D(0.5), ".500E+00|"},
        FieldCase{"(E7.3,'|')", D(0.5), "*******|"}, FieldCase{"(E10.3,'|')", D(0.0), " 0.000E+00|"},
        FieldCase{"(E10.3,'|')", D(-0.0), "-0.000E+00|"}, FieldCase{"(E10.3,'|')", D(0.99996), " 0.100E+01|"},
        // Scale factors in both directions.
        FieldCase{"(1PE12.4,'|')", D(1234.5), "  1.2345E+03|"},
        FieldCase{"(2PE12.4,'|')", D(1234.5), "  12.345E+02|"},
        FieldCase{"(5PE12.4,'|')", D(1234.5), "  12345.E-01|"},
        FieldCase{"(-1PE12.4,'|')", D(1234.5), "  0.0123E+05|"},
        FieldCase{"(-3PE12.4,'|')", D(1234.5), "  0.0001E+07|"},
        FieldCase{"(2PE10.3,'|')", D(0.0), "  0.00E+00|"},
        FieldCase{"(1PE6.0,'|')", D(0.0), "0.E+00|"}, FieldCase{"(1PE5.0,'|')", D(0.0), "*****|"},
        FieldCase{"(1PE7.0,'|')", D(25.0), " 3.E+01|"},
        // Three-digit exponents, and the Ee form.
        FieldCase{"(E12.4,'|')", D(1e100), "  0.1000+101|"}, FieldCase{"(E12.4,'|')", D(1e-101), "  0.1000-100|"},
        FieldCase{"(E12.4,'|')", D(1.5e-99), "  0.1500E-98|"},
        FieldCase{"(E12.4E3,'|')", D(1e100), " 0.1000E+101|"},
        FieldCase{"(E12.4E3,'|')", D(2.0), " 0.2000E+001|"},
        FieldCase{"(E12.4E1,'|')", D(2.0), "   0.2000E+1|"},
        FieldCase{"(E12.4E1,'|')", D(1.5e10), "************|"},
        FieldCase{"(-699PE710.700,'|')", D(1.2e300),
                  std::string(710, '*') + "|"},
        FieldCase{"(D12.4,'|')", D(1234.5), "  0.1235D+04|"}, FieldCase{"(D12.4,'|')", D(1e100), "  0.1000+101|"},
        FieldCase{"(1PD12.4,'|')", D(0.5), "  5.0000D-01|"},
        // Ties: an exact half rounds away from zero.
        FieldCase{"(E9.1,'|')", D(0.25), "  0.3E+00|"}, FieldCase{"(E9.1,'|')", D(-0.25), " -0.3E+00|"},
        FieldCase{"(E10.3,'|')", R(1e-5f), " 0.100E-04|"},
        FieldCase{"(E3.1,'|')", D(__builtin_nan("")), "NaN|"}));

// Rounding can move the exponent: 0.0099996 under ES10.2 becomes 10.00E-03 and is written
// 1.00E-02, and 999.96 under EN10.1 goes to 1.0E+03. EN keeps the exponent a multiple of three
// with one to three digits before the point, so 0.0001234 is 123.40E-06. The digit before the
// point is never dropped to save a column, which is why -0.0 does not fit ES9.3. The scale factor
// changes neither form.
INSTANTIATE_TEST_SUITE_P(
    ScientificAndEngineering, Field,
    ::testing::Values(
        FieldCase{"(ES12.4,'|')", D(1234.5), "  1.2345E+03|"},
        FieldCase{"(ES10.2,'|')", D(0.0099996), "  1.00E-02|"},
        FieldCase{"(ES10.3,'|')", D(0.0), " 0.000E+00|"}, FieldCase{"(ES9.3,'|')", D(-0.0), "*********|"},
        FieldCase{"(ES12.3E3,'|')", D(1e100), "  1.000E+100|"}, FieldCase{"(ES10.3,'|')", D(1e100), " 1.000+100|"},
        FieldCase{"(3PES10.2,'|')", D(1234.5), "  1.23E+03|"}, FieldCase{"(ES8.1,'|')", D(0.25), " 2.5E-01|"},
        FieldCase{"(ES8.0,'|')", D(0.25), "  3.E-01|"},
        FieldCase{"(EN12.3,'|')", D(1234.5), "   1.235E+03|"},
        FieldCase{"(EN12.3,'|')", D(12345.0), "  12.345E+03|"},
        FieldCase{"(EN12.3,'|')", D(999950.0), " 999.950E+03|"},
        FieldCase{"(EN10.1,'|')", D(999.96), "   1.0E+03|"}, FieldCase{"(EN10.3,'|')", D(0.001234), " 1.234E-03|"},
        FieldCase{"(EN10.2,'|')", D(0.0001234), "123.40E-06|"}, FieldCase{"(EN10.3,'|')", D(0.0), " 0.000E+00|"},
        FieldCase{"(-2PEN10.3,'|')", D(5.0), " 5.000E+00|"}));

// The value rounded to d digits chooses the form. Under G10.3, 0.09996 rounds to 0.100 and stays
// fixed, 0.0999 does not; 999.5 rounds to 1000 and takes an exponent. The fixed form fills w - 4
// columns, or w - e - 2 with Ee, and blanks fill the rest: 1.0 under G5.3 has one column left, an
// asterisk and four blanks, and under G3.1 none, so the whole field is asterisks. The scale factor
// counts only in the exponent form.
INSTANTIATE_TEST_SUITE_P(
    General, Field,
    ::testing::Values(
        FieldCase{"(G10.3,'|')", D(0.1), " 0.100    |"}, FieldCase{"(G10.3,'|')", D(0.09996), " 0.100    |"},
        FieldCase{"(G10.3,'|')", D(0.0999), " 0.999E-01|"},
        FieldCase{"(G10.3,'|')", D(999.4), "  999.    |"}, FieldCase{"(G10.3,'|')", D(999.5), " 0.100E+04|"},
        FieldCase{"(G10.3,'|')", D(1.0), "  1.00    |"}, FieldCase{"(G10.3,'|')", D(0.0), "  0.00    |"},
        FieldCase{"(G10.3,'|')", D(-0.0), " -0.00    |"}, FieldCase{"(G10.3E1,'|')", D(12.5), "   12.5   |"},
        FieldCase{"(G11.3E3,'|')", D(1e100), " 0.100E+101|"}, FieldCase{"(G10.2,'|')", D(0.125), "  0.13    |"},
        FieldCase{"(G5.3,'|')", D(1.0), "*    |"}, FieldCase{"(G3.1,'|')", D(1.0), "***|"},
        FieldCase{"(G4.1,'|')", D(0.0), "****|"},
        FieldCase{"(2PG10.3,'|')", D(0.5), " 0.500    |"}, FieldCase{"(2PG10.3,'|')", D(1e5), " 10.00E+04|"},
        FieldCase{"(G15.7,'|')", D(1234567.0), "   1234567.    |"}, FieldCase{"(G15.7,'|')", D(12345678.0), "  0.1234568E+08|"},
        FieldCase{"(G5.0,'|')", I(42), "   42|"}, FieldCase{"(G3.0,'|')", L(true), "  T|"},
        FieldCase{"(G5.0,'|')", T("ab"), "   ab|"},
        FieldCase{"(1PG10.0,'|')", D(0.5), "    5.E-01|"}));

// Digit counts, exponent widths and scale factors far beyond the usual,
// in fields of up to 64 columns (made in one pass) and wider ones (the
// general editing): the same fields either way.
INSTANTIATE_TEST_SUITE_P(
    LargeCounts, Field,
    ::testing::Values(
        FieldCase{"(I10.2147483647,'|')", I(-1), "**********|"},
        FieldCase{"(SP,I10.2147483647,'|')", I(1), "**********|"},
        FieldCase{"(I10.2147483646,'|')", I(1), "**********|"},
        FieldCase{"(I70.2147483647,'|')", I(-1), std::string(70, '*') + "|"},
        FieldCase{"(I3.2,'|')", I(-1), "-01|"},
        FieldCase{"(E40.3E21,'|')", R(1.5f), std::string(12, ' ') + "0.150E+000000000000000000001|"},
        FieldCase{"(E80.3E21,'|')", R(1.5f), std::string(52, ' ') + "0.150E+000000000000000000001|"},
        FieldCase{"(ES40.3E21,'|')", D(-1.5), std::string(11, ' ') + "-1.500E+000000000000000000000|"},
        FieldCase{"(E40.3E30,'|')", D(2.5e-7), "   0.250E-000000000000000000000000000006|"},
        FieldCase{"(G40.3E21,'|')", D(1.5e10), std::string(12, ' ') + "0.150E+000000000000000000011|"},
        FieldCase{"(G40.3E21,'|')", D(1.5), std::string(13, ' ') + "1.50" + std::string(23, ' ') + "|"},
        FieldCase{"(E64.3E56,'|')", D(-1.5), "-0.150E+" + std::string(55, '0') + "1|"},
        FieldCase{"(E64.3E57,'|')", D(-1.5), "-.150E+" + std::string(56, '0') + "1|"},
        FieldCase{"(E64.3E58,'|')", D(-1.5), std::string(64, '*') + "|"},
        FieldCase{"(E64.3E2147483647,'|')", D(1.5), std::string(64, '*') + "|"},
        FieldCase{"(2147483647P,F10.3,'|')", D(1.5), "**********|"},
        FieldCase{"(2147483647P,F70.3,'|')", D(1.5), std::string(70, '*') + "|"},
        FieldCase{"(-2147483647P,F10.3,'|')", D(-1.5), "    -0.000|"},
        FieldCase{"(1073741824P,F10.3,'|')", R(1e-30f), "**********|"}));

// Output keeps the other end of the text than input does: A2 writes the leftmost characters, "ab",
// and a wider field puts its blanks before the text. An empty text under a plain A takes no column
// at all.
INSTANTIATE_TEST_SUITE_P(
    LogicalAndText, Field,
    ::testing::Values(FieldCase{"(L1,'|')", L(true), "T|"}, FieldCase{"(L3,'|')", L(false), "  F|"},
                      FieldCase{"(A,'|')", T("abc"), "abc|"}, FieldCase{"(A5,'|')", T("abc"), "  abc|"},
                      FieldCase{"(A2,'|')", T("abc"), "ab|"}, FieldCase{"(A,'|')", T(""), "|"},
                      FieldCase{"(A3,'|')", T(""), "   |"}));

/* Format control. -------------------------------------------------------- */

struct ControlCase {
    const char *what;
    const char *format;
    std::vector<Item> items;
    // Records the statement made, not those the file has room for: a slash at the end adds an
    // empty one, and the unused rest of the six is not listed. Trailing blanks do not show.
    std::vector<std::string> records;
};

void PrintTo(const ControlCase &c, std::ostream *os) { *os << c.what; }

class Control : public ::testing::TestWithParam<ControlCase> {};

// The internal file has 6 records of 40 columns, more than any row here needs, so a failure comes
// from format control and not from the file's size. Comparing the whole lists checks the number of
// records too.
TEST_P(Control, MakesTheRecords) {
    const ControlCase &c = GetParam();
    Written w = write_internal(c.format, c.items, 40, 6);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.records, c.records);
}

// When items remain at the end of the format, a new record starts and control goes back to the
// last group closed at the top level, with its repeat count. (I2,2(I3)) writes 1, 2 and 3, then 4
// and 5 from both copies of the group, then 6. Settings such as SP are not reset on the way. In
// "1-2-" the second copy writes its string before it meets I1 with no item left.
INSTANTIATE_TEST_SUITE_P(
    Reversion, Control,
    ::testing::Values(
        ControlCase{"to the start without groups", "(I3)", {I(1), I(2), I(3)}, {"  1", "  2", "  3"}},
        ControlCase{"a record of two", "(I3,I3)", {I(1), I(2), I(3)}, {"  1  2", "  3"}},
        ControlCase{"to the last group", "(I2,2(I3))", {I(1), I(2), I(3), I(4), I(5), I(6)},
                    {" 1  2  3", "  4  5", "  6"}},
        ControlCase{"to the last top-level group, not a nested one", "(I1,(I2,(I3)))",
                    {I(1), I(2), I(3), I(4), I(5)}, {"1 2  3", " 4  5"}},
        ControlCase{"with a repeat count of a descriptor", "('x',2I2)", {I(1), I(2), I(3)},
                    {"x 1 2", "x 3"}},
        ControlCase{"settings are kept", "(I3,SP)", {I(1), I(2)}, {"  1", " +2"}},
        ControlCase{"a group after the items stops at its data", "(I1,2('-',I1))", {I(1), I(2)},
                    {"1-2-"}}));

// After the last item control runs on, writing strings and slashes, until it meets a descriptor
// that needs an item, a colon or the end. The colon stops it only when no item is left. In 5H
// exactly five characters belong to the text, the blank before the comma among them.
INSTANTIATE_TEST_SUITE_P(
    Records, Control,
    ::testing::Values(
        ControlCase{"a slash ends the record", "(I2/I2)", {I(1), I(2)}, {" 1", " 2"}},
        ControlCase{"r/ makes empty records", "(I2,2/,I2)", {I(1), I(2)}, {" 1", "", " 2"}},
        ControlCase{"a slash at the end", "(I2/)", {I(1)}, {" 1", ""}},
        ControlCase{"strings after the last item", "(I2,' end')", {I(1)}, {" 1 end"}},
        ControlCase{"a colon stops them", "(I2,:,' end')", {I(1)}, {" 1"}},
        ControlCase{"a colon with items left does nothing", "(I2,:,' and',I2)", {I(1), I(2)},
                    {" 1 and 2"}},
        ControlCase{"no items", "('hello')", {}, {"hello"}},
        ControlCase{"an empty format", "()", {}, {""}},
        ControlCase{"nesting", "(2(2(I1,'-'),'|'))", {I(1), I(2), I(3), I(4)}, {"1-2-|3-4-|"}},
        ControlCase{"Hollerith text with blanks", "(5H a b ,I1)", {I(7)}, {" a b 7"}},
        ControlCase{"doubled quotes", "('it''s',\"a \"\"b\"\"\")", {}, {"it'sa \"b\""}}));

// The nested counts stand for 10^9 empty copies, far above the bound of 2^24 control steps, so
// this row passes only if they are not counted one by one. In the last row reversion goes to (I2),
// since that group closes last.
INSTANTIATE_TEST_SUITE_P(
    EmptyGroups, Control,
    ::testing::Values(
        ControlCase{"an empty group does nothing", "(I1,3(),I1)", {I(1), I(2)}, {"12"}},
        ControlCase{"nested empty groups", "(1000(1000(1000())),I3)", {I(7)}, {"  7"}},
        ControlCase{"reversion to a group after an empty one", "(I1,2147483647(),(I2))",
                    {I(1), I(2), I(3)}, {"1 2", " 3"}}));

// An empty group's copies count against the bound on control steps as
// one step: format control passes them at once, however many there are
// (each item here once went through 2147483646 of them).
TEST(EmptyGroups, ArePassedInOneStep) {
    // Each item after the first reverts to the group and so passes the empty copies again; 400
    // items need 400 records of one column, the size given to the internal file.
    std::vector<Item> items(400, I(5));
    Written w = write_internal("((2147483646(),I1))", items, 1, 400);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.records, std::vector<std::string>(400, "5"));
}

// Positions move without writing, and later fields replace what is there, blanks included: after
// I6 has put 123456, T2 and I2 write " 9" over the 2 and the 3, leaving "1 9456". After 'abc' the
// position is 4, so TL2 goes to 2 and TL10 stops at 1.
INSTANTIATE_TEST_SUITE_P(
    Positions, Control,
    ::testing::Values(
        ControlCase{"T overwrites", "('abcdef',T3,'XY')", {}, {"abXYef"}},
        ControlCase{"TL goes back", "('abc',TL2,'Z')", {}, {"aZc"}},
        ControlCase{"TL stops at position 1", "('abc',TL10,'Z')", {}, {"Zbc"}},
        ControlCase{"X passes over blanks", "(5X,'a')", {}, {"     a"}},
        ControlCase{"TR as X", "('a',TR3,'b')", {}, {"a   b"}},
        ControlCase{"moving writes nothing", "('abc',10X)", {}, {"abc"}},
        ControlCase{"T beyond the end fills with blanks", "('ab',T6,'c')", {}, {"ab   c"}},
        ControlCase{"a field placed over others", "(I6,T2,I2)", {I(123456), I(9)}, {"1 9456"}},
        ControlCase{"a bare X is 1X", "('a',X,'b')", {}, {"a b"}}));

// Commas may be missing around strings, slashes and kP, and between descriptors where the next
// letter ends the number before it. Text after the closing parenthesis is ignored. In the last row
// TL1 is repeated at position 1, where it cannot go further back, so the 1.1 million steps leave
// I5 at the first column.
INSTANTIATE_TEST_SUITE_P(
    Syntax, Control,
    ::testing::Values(
        ControlCase{"commas left out", "(I2'x'I2/I1)", {I(1), I(2), I(3)}, {" 1x 2", "3"}},
        ControlCase{"after kP", "(1PE10.3)", {D(2.5)}, {" 2.500E+00"}},
        ControlCase{"between data descriptors", "(I2F4.1)", {I(1), D(2.5)}, {" 1 2.5"}},
        ControlCase{"blanks and lower case", " ( i 2 , f 5 . 1 ) trailing text", {I(1), D(2.5)},
                    {" 1  2.5"}},
        ControlCase{"a repeated group", "(3(I1))", {I(1), I(2), I(3)}, {"123"}},
        ControlCase{"a negative scale factor", "(-2P,F6.3)", {D(12.5)}, {" 0.125"}},
        ControlCase{"$ on an internal file keeps no line", "('a',$)", {}, {"a"}},
        // About 1.1 million control steps, below the bound of 2^24.
        ControlCase{"many control steps within the bound", "(1100(1000(TL1)),I5)", {I(1)},
                    {"    1"}}));

/* Errors. ---------------------------------------------------------------- */

struct ErrorCase {
    const char *what;
    const char *format;
    std::vector<Item> items;
    // May be 0: the row for G in its fixed range sits beside the failing one to show that the same
    // format is accepted for another value.
    int status;
    // Complete records only: in (I2/F4.1) the slash has sent " 1" off before F4.1 fails, whereas
    // the record being made when an error comes is not written.
    std::vector<std::string> records;  // what reached the internal file
};

void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.what; }

class OutputError : public ::testing::TestWithParam<ErrorCase> {};

// The file is kept small on purpose for the rows that must overflow it: 2 records of 20 columns,
// against a text of 21 characters and three reverting items.
TEST_P(OutputError, IsItsStatus) {
    const ErrorCase &c = GetParam();
    Written w = write_internal(c.format, c.items, 20, 2);
    EXPECT_EQ(w.status, c.status);
    EXPECT_EQ(w.records, c.records);
}

// E and D editing accept -d < k < d + 2: with d = 2, both -2P and 4P fail, and E10.0 fails with k
// = 0. The check does not depend on the value, so infinities and NaNs get 6904 as well, while G
// makes it only when it comes to E editing. Items left over with no data descriptor to revert to
// give 6903, as control would otherwise go round without end. T2147483647 leaves room for the "a"
// but not for the "b".
INSTANTIATE_TEST_SUITE_P(
    Items, OutputError,
    ::testing::Values(
        ErrorCase{"I for a real", "(I5)", {R(1.0f)}, 6902, {}},
        ErrorCase{"F for an integer", "(F5.1)", {I(1)}, 6902, {}},
        ErrorCase{"A for a logical", "(A)", {L(true)}, 6902, {}},
        ErrorCase{"L for a number", "(L2)", {D(1.0)}, 6902, {}},
        ErrorCase{"B for a logical", "(B2)", {L(true)}, 6902, {}},
        ErrorCase{"the records before the error are kept", "(I2/F4.1)", {I(1), I(2)}, 6902, {" 1"}},
        ErrorCase{"no data descriptor", "('a')", {I(1)}, 6903, {}},
        ErrorCase{"no data descriptor after reversion", "(I1,('x'))", {I(1), I(2)}, 6903, {}},
        ErrorCase{"E with k = -d", "(-2PE10.2)", {D(1.0)}, 6904, {}},
        ErrorCase{"E with k = d + 2", "(4PE10.2)", {D(1.0)}, 6904, {}},
        ErrorCase{"E10.0 without a scale factor", "(E10.0)", {D(1.0)}, 6904, {}},
        ErrorCase{"E of an infinity with k = d + 2", "(3PE10.1)", {D(1.0 / 0.0)}, 6904, {}},
        ErrorCase{"E of a real4 infinity with k = -d", "(-1PE10.1)", {R(-1.0f / 0.0f)}, 6904, {}},
        ErrorCase{"D of a NaN with k = d + 2", "(3PD10.1)", {D(0.0 / 0.0)}, 6904, {}},
        ErrorCase{"G that comes to E editing", "(-2PG10.2)", {D(1e9)}, 6904, {}},
        ErrorCase{"G in its fixed range ignores k", "(-2PG10.2)", {D(1.0)}, 0, {"   1.0"}},
        ErrorCase{"Gw.0 of a nonzero value is E editing", "(G10.0)", {D(0.5)}, 6904, {}},
        ErrorCase{"a record longer than the internal file's", "(A)", {T(std::string(21, 'x'))}, 6909,
                  {}},
        ErrorCase{"more records than it has", "(I1)", {I(1), I(2), I(3)}, 6909, {"1", "2"}},
        ErrorCase{"a record beyond 2^31 - 1 characters", "(T2147483647,'ab')", {}, 6906, {}}));

// A format that fails to parse leaves no record. The last two rows tell two limits apart: 10000
// times 10000 copies of X are 10^8 steps, above the bound of 2^24, which is an error of the
// format; 1000 times 1000 copies of 1000X are only 10^6 steps but move 10^9 columns, and then the
// file's record length of 20 is what fails.
INSTANTIATE_TEST_SUITE_P(
    Formats, OutputError,
    ::testing::Values(
        ErrorCase{"no parenthesis", "I5", {I(1)}, 6901, {}},
        ErrorCase{"an empty text", "", {I(1)}, 6901, {}},
        ErrorCase{"no closing parenthesis", "(I5", {I(1)}, 6901, {}},
        ErrorCase{"a width of 0", "(I0)", {I(1)}, 6901, {}},
        ErrorCase{"an unknown descriptor", "(Q5)", {I(1)}, 6901, {}},
        ErrorCase{"a missing .d", "(F5)", {D(1.0)}, 6901, {}},
        ErrorCase{"a comma before the end", "(I5,)", {I(1)}, 6901, {}},
        ErrorCase{"a repeat count of 0", "(0I5)", {I(1)}, 6901, {}},
        ErrorCase{"too many control steps", "(10000(10000(X)),I1)", {I(1)}, 6901, {}},
        ErrorCase{"many positions in few steps", "(1000(1000(1000X)),I1)", {I(1)}, 6909, {}}));

}  // namespace

/* Real8 and logical items in list-directed statements. ------------------ */

namespace {

// No format member: these statements are list-directed, and the layout follows from the kinds of
// the items and their order.
struct ListCase {
    const char *what;
    std::vector<Item> items;
    std::vector<std::string> records;
};

void PrintTo(const ListCase &c, std::ostream *os) { *os << c.what; }

class ListLayout : public ::testing::TestWithParam<ListCase> {};

// A null format makes the statement list-directed. With records of 100 columns, three real8 items
// fit and a fourth does not, which the wrapping row relies on.
TEST_P(ListLayout, MakesTheRecords) {
    Written w = write_internal(nullptr, GetParam().items, 100, 4);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.records, GetParam().records);
}

// Keeps the column counts in the rows readable as numbers, so that widths can be added up.
std::string blanks(size_t n) { return std::string(n, ' '); }

// The first blank of a record stands before the first item. A real8 then takes 25 columns, and 26
// when a separator precedes it: three end at column 1 + 25 + 26 + 26 = 78, and a fourth would end
// at 104, so it moves to the next record and keeps its separator. All finite values show 17
// significant digits, enough to tell 0.1 + 0.2 from 0.3. A text drops the separator on both sides,
// hence "aTbF".
INSTANTIATE_TEST_SUITE_P(
    Items, ListLayout,
    ::testing::Values(
        ListCase{"a real8 in 25 columns", {D(1.0)}, {" " + blanks(7) + "1.0000000000000000"}},
        ListCase{"a second one in 26", {D(1.0), D(-2.5e-3)},
                 {" " + blanks(7) + "1.0000000000000000" + blanks(2) + "-2.5000000000000000E-003"}},
        ListCase{"fixed form up to 10^7", {D(9999999.0), D(1e7)},
                 {" " + blanks(7) + "9999999.0000000000" + blanks(3) + "1.0000000000000000E+007"}},
        ListCase{"zero and an infinity", {D(0.0), D(1.0 / 0.0)},
                 {" " + blanks(2) + "0.0000000000000000E+000" + blanks(3) + "1#INF.................."}},
        ListCase{"the fourth real8 wraps with its separator", {D(1), D(2), D(3), D(4)},
                 {" " + blanks(7) + "1.0000000000000000" + blanks(8) + "2.0000000000000000" + blanks(8) +
                      "3.0000000000000000",
                  blanks(8) + "4.0000000000000000"}},
        ListCase{"the largest real8 and 0.1 + 0.2 in texts that read back",
                 {D(1.7976931348623157e308), D(0.1 + 0.2)},
                 {" " + blanks(2) + "1.7976931348623157E+308" + blanks(3) + "3.0000000000000004E-001"}},
        ListCase{"logicals are numbers for the separator", {L(true), L(false), I(1), L(true)},
                 {" T F" + blanks(11) + "1 T"}},
        ListCase{"a text takes the separator away", {T("a"), L(true), T("b"), L(false)}, {" aTbF"}},
        // The default NaN (negative, quiet, no payload) has a text of its
        // own; the same without its sign and a signalling NaN have the other.
        ListCase{"the NaN texts",
                 {D(std::bit_cast<double>(0xFFF8000000000000)),
                  D(std::bit_cast<double>(0x7FF8000000000000)),
                  D(std::bit_cast<double>(0x7FF0000000000001))},
                 {" " + blanks(2) + "1#IND.................." + blanks(3) +
                  "1#QNAN................." + blanks(3) + "1#QNAN................."}},
        ListCase{"a real4 after a real8", {D(0.5), R(0.5f)},
                 {" " + blanks(2) + "5.0000000000000000E-001" + blanks(4) + "5.000000E-01"}}));

}  // namespace
