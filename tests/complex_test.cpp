// Complex items: the list-directed field " (re,im)", and its input as a
// pair with blanks and record ends around the parts, repeat counts, null
// values and every error with what it leaves stored; formatted output and
// input under two real descriptors, with control descriptors between
// them.  The statements run in the test process on internal files (and a
// long one on a file, to see it laid out as its items come).
#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/item_kinds.h"
#include "support/run.h"
#include "unitio/unitio.h"

using namespace test;

namespace {

// Most of the checking is done by tables: a WriteCase pairs items with the records and status
// expected, a ReadCase pairs records with the values and status, and one parameterized test for
// each direction runs them through write_items or read_items. A null format in a case means
// list-directed. The tests outside the tables cover what a fixed row cannot hold well: text taken
// from another item's output, a long statement on a file and the wording of a message.
std::string sp(size_t n) { return std::string(n, ' '); }

// The list-directed text of a real8, as a real8 item alone shows it.
std::string real8_text(double v) {
    // The leading blanks belong to the field of a lone item and do not appear inside a pair, so
    // they are cut off.
    std::string r = write_items(nullptr, {R8(v)}).records.at(0);
    return r.substr(r.find_first_not_of(' '));
}

// Has no state of its own; it only ties the test below to its parameter, and each
// INSTANTIATE_TEST_SUITE_P adds a named set of cases.
class ComplexOutput : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ComplexOutput, RecordsAreExact) {
    const WriteCase &c = GetParam();
    Records w = write_items(c.format, c.items);
    // The status is checked along with the records, since a refused item may still leave earlier
    // records to compare.
    EXPECT_EQ(w.status, c.status);
    EXPECT_EQ(w.records, c.records);
}

// The spacing depends on the item before: a pair has two blanks at the start of a record or after
// a number, but one after a text. In the last case each pair takes 21 characters with its blanks,
// so three make 63, and the fourth, which would make 84, begins a new record.
INSTANTIATE_TEST_SUITE_P(
    ListDirected, ComplexOutput,
    ::testing::Values(
        WriteCase{"a pair with a blank before it", nullptr, {C8(1.0f, -2.5f)},
                  {"  (1.000000,-2.500000)"}},
        WriteCase{"each part in its own form", nullptr, {C8(1e10f, 0.0f)},
                  {"  (1.000000E+10,0.000000E+00)"}},
        WriteCase{"after a text", nullptr, {Tx("z="), C8(1, 2)}, {" z= (1.000000,2.000000)"}},
        WriteCase{"after a number, with the separator", nullptr, {I4(1), C8(1, 2)},
                  {sp(11).append("1  (1.000000,2.000000)")}},
        WriteCase{"a number after a pair gets the separator", nullptr, {C8(1, 2), I4(3)},
                  {std::string("  (1.000000,2.000000)").append(11, ' ').append("3")}},
        WriteCase{"a pair is never split: it begins the next record with its blank", nullptr,
                  {Tx(std::string(60, 'x')), C8(-1, -2)},
                  {std::string(" ").append(60, 'x'), " (-1.000000,-2.000000)"}},
        WriteCase{"three pairs fill a record", nullptr, {C8(1, 1), C8(2, 2), C8(3, 3), C8(4, 4)},
                  {"  (1.000000,1.000000)  (2.000000,2.000000)  (3.000000,3.000000)",
                   "  (4.000000,4.000000)"}}),
    NameByWhat());

// The plain tests can share the name ComplexOutput with the fixture because parameterized suites
// are registered with their prefix, as in ListDirected/ComplexOutput.
TEST(ComplexOutput, ADoublePairShowsEachPartAsARealEightItem) {
    Records w = write_items(nullptr, {C16(0.1, -1e300), C16(1.0, 0.0)});
    ASSERT_EQ(w.status, 0);
    // The second pair does not fit beside the first: it begins the next
    // record with its blank and its separator.
    std::vector<std::string> expected;
    // The parts come from real8_text, so this test fixes the form of the pair and leaves the
    // digits to the real8 item.
    for (const auto &[re, im] : {std::pair{0.1, -1e300}, std::pair{1.0, 0.0}})
        expected.push_back(
            std::string("  (").append(real8_text(re)).append(",").append(real8_text(im)).append(")"));
    EXPECT_EQ(w.records, expected);
}

TEST(ComplexOutput, ALongStatementOnAFileGetsTheSameRecords) {
    std::vector<Out> items;
    // Gives 1500 real4 pairs, 500 double pairs and 137 texts, so pairs of both widths and texts
    // meet record ends at many positions.
    for (int k = 0; k < 1500; ++k) {
        items.push_back(C8(float(k) / 7, -float(k)));
        if (k % 3 == 0)
            items.push_back(C16(k * 1e-3, 1.0 / (k + 1)));
        if (k % 11 == 0)
            items.push_back(Tx("ab"));
    }
    Records stored = write_items(nullptr, items, 100, 2000);
    ASSERT_EQ(stored.status, 0);
    TempDir dir;
    // The records of the internal file, brought into the form of a file, have to equal the bytes
    // the same items give on a file.
    EXPECT_EQ(file_bytes(dir.path, items), as_file_bytes(stored.records));
}

// The two refused cases differ in what is left: with "(F5.1,I3)" the record is still open when the
// second part is refused, so nothing is stored, while the slash in "(F5.1/I3)" has already ended
// the record with 1.5.
INSTANTIATE_TEST_SUITE_P(
    Formatted, ComplexOutput,
    ::testing::Values(
        WriteCase{"two descriptors", "(F6.2,F6.2)", {C8(1.5f, -2)}, {"  1.50 -2.00"}},
        WriteCase{"control and string descriptors between the parts", "(F4.1,' + i',1X,F4.1)",
                  {C8(1.5f, 2)}, {" 1.5 + i  2.0"}},
        WriteCase{"a repeated group", "(2(F4.1,1X),I3)", {C8(1, 2), I4(3)}, {" 1.0  2.0   3"}},
        WriteCase{"one descriptor takes the parts in two records", "(F5.1)", {C8(1.5f, -2)},
                  {"  1.5", " -2.0"}},
        WriteCase{"a double pair", "(ES12.4,E12.3E3)", {C16(0.1, -1e300)},
                  {"  1.0000E-01 -0.100E+301"}},
        WriteCase{"an integer descriptor for the second part is refused", "(F5.1,I3)",
                  {C8(1.5f, 2)}, {}, io_error_item_does_not_fit},
        WriteCase{"the records before a refused part stay", "(F5.1/I3)", {C8(1.5f, 2)},
                  {"  1.5"}, io_error_item_does_not_fit}),
    NameByWhat());

// In the kinds of a case, c is a real4 pair, z a double pair, r a real and t a text. A 7 in the
// expected values, or '~' for a text, marks what the read left untouched.
class ComplexInput : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ComplexInput, StoresTheValues) {
    const ReadCase &c = GetParam();
    Stored back = read_items(c.format, c.records, c.kinds);
    EXPECT_EQ(back.status, c.status);
    EXPECT_EQ(back.values, c.values);
}

// In the rounding case 1.0000000596046448 lies just above the middle between 1 and the next real4,
// yet 1 is expected: its nearest real8 is exactly the middle, 1 + 2^-24, and that tie goes to the
// even 1. The range limit is as exact: 3.4028235E38 is refused because the largest real4 is about
// 3.40282347E38. A record end inside a part acts as a blank, so "(1" and "5,2)" do not join to 15.
INSTANTIATE_TEST_SUITE_P(
    ListDirected, ComplexInput,
    ::testing::Values(
        ReadCase{"a pair", nullptr, {"(1.5,-2)"}, "c", {"1.5,-2"}},
        ReadCase{"blanks around the parts", nullptr, {"  ( 1.5 ,  -2 ) "}, "c", {"1.5,-2"}},
        ReadCase{"two pairs and a real", nullptr, {"(1,2),(3,4) 5"}, "ccr", {"1,2", "3,4", "5"}},
        ReadCase{"a record end after the comma", nullptr, {"(1.5,", " -2)"}, "c", {"1.5,-2"}},
        ReadCase{"a record end before the comma", nullptr, {"(1.5", ", -2)"}, "c", {"1.5,-2"}},
        ReadCase{"record ends around both parts", nullptr, {"(", "1.5", ",", "-2", ")"}, "c",
                 {"1.5,-2"}},
        ReadCase{"blank records inside the pair", nullptr, {"(1.5,", "", "   ", "-2)"}, "c",
                 {"1.5,-2"}},
        ReadCase{"a repeat count", nullptr, {"2*(1,2) 3"}, "ccr", {"1,2", "1,2", "3"}},
        ReadCase{"null values leave both parts", nullptr, {",(1,2),,"}, "ccc",
                 {"7,7", "1,2", "7,7"}},
        ReadCase{"a null repeat", nullptr, {"2*"}, "cz", {"7,7", "7,7"}},
        ReadCase{"after a slash", nullptr, {"(1,2)/(3,4)"}, "cc", {"1,2", "7,7"}},
        ReadCase{"each part rounded to real4", nullptr, {"(0.1,1.0000000596046448)"}, "c",
                 {"0.10000000149011612,1"}},
        ReadCase{"a double pair rounded once", nullptr, {"(0.1,-1e-300)"}, "z",
                 {"0.10000000000000001,-1e-300"}},
        ReadCase{"exponents of every form", nullptr, {"(1e2,1+2) (1d2,25-1)"}, "cz",
                 {"100,100", "100,2.5"}},
        ReadCase{"a number is no pair", nullptr, {"1.5 (1,2)"}, "cc", {"7,7", "7,7"},
                 io_error_wrong_value_kind},
        ReadCase{"a text is no pair", nullptr, {"'(1,2)'"}, "c", {"7,7"}, io_error_wrong_value_kind},
        ReadCase{"one part is no pair", nullptr, {"(1)"}, "c", {"7,7"}, io_error_wrong_value_kind},
        ReadCase{"three parts are no pair", nullptr, {"(1,2,3)"}, "c", {"7,7"},
                 io_error_wrong_value_kind},
        ReadCase{"an empty part is no pair", nullptr, {"(,2)"}, "c", {"7,7"},
                 io_error_wrong_value_kind},
        ReadCase{"a slash before the parenthesis", nullptr, {"(1,2/"}, "c", {"7,7"},
                 io_error_wrong_value_kind},
        ReadCase{"a bad part stores neither", nullptr, {"(1,x)"}, "c", {"7,7"},
                 io_error_invalid_real},
        ReadCase{"blanks inside a part", nullptr, {"(1 5,2)"}, "c", {"7,7"}, io_error_invalid_real},
        ReadCase{"a record end inside a part", nullptr, {"(1", "5,2)"}, "c", {"7,7"},
                 io_error_invalid_real},
        ReadCase{"a part beyond real4", nullptr, {"(1,3.4028235E38)"}, "c", {"7,7"},
                 io_error_real_beyond_real4},
        ReadCase{"a part beyond double precision", nullptr, {"(1e309,1)"}, "z", {"7,7"},
                 io_error_real_beyond_double},
        ReadCase{"the pairs before an error keep their values", nullptr, {"(1,2) (3,y)"}, "cc",
                 {"1,2", "7,7"}, io_error_invalid_real},
        ReadCase{"a pair for a real item is refused as before", nullptr, {"(1,2)"}, "r", {"7"},
                 io_error_wrong_value_kind},
        ReadCase{"a pair for a text item is refused as before", nullptr, {"(1,2)"}, "t",
                 {"~~~~~~~~"}, io_error_wrong_value_kind},
        ReadCase{"an unclosed pair is the end of the data", nullptr, {"(1,2"}, "c", {"7,7"},
                 io_status_end}),
    NameByWhat());

// Here the parts are stored one by one as their descriptors are met, so an error in the second
// leaves the first in place: "1.5,7". A list-directed pair with a bad part leaves "7,7" instead.
// In the reversion case "(F4.1)" serves three records, two for the pair and one for the real.
INSTANTIATE_TEST_SUITE_P(
    Formatted, ComplexInput,
    ::testing::Values(
        ReadCase{"two descriptors", "(2F5.1)", {"  1.5 -2.0"}, "c", {"1.5,-2"}},
        ReadCase{"control descriptors between the parts", "(F3.1,3X,F3.1)", {"1.5 + 2.0"}, "c",
                 {"1.5,2"}},
        ReadCase{"the parts in two records", "(F5.1/F5.1)", {"  1.5", " -2.0"}, "z", {"1.5,-2"}},
        ReadCase{"one descriptor and reversion", "(F4.1)", {" 1.5", " 2.5", " 3.5"}, "cr",
                 {"1.5,2.5", "3.5"}},
        ReadCase{"a refused second part leaves the first stored", "(F5.1,I2)", {"  1.5 2"}, "c",
                 {"1.5,7"}, io_error_item_does_not_fit},
        ReadCase{"a bad second part leaves the first stored", "(2F4.1)", {" 1.5  x "}, "c",
                 {"1.5,7"}, io_error_invalid_real}),
    NameByWhat());

TEST(ComplexInput, TheMessageOfANonPairNamesTheComplexItem) {
    EXPECT_EQ(read_items(nullptr, {"1.5"}, "c").status, io_error_wrong_value_kind);
    char text[80];
    int4 n = io_status_text(io_error_wrong_value_kind, text, sizeof text);
    // The string is built from the returned length, so the test does not rely on a terminating
    // zero in the buffer.
    EXPECT_EQ(std::string(text, size_t(n)), "value given for a complex item is not a complex pair");
}

}  // namespace
