// The integer kinds int2 and int8: their list-directed fields, their
// input with each kind's range ends, radix patterns of the kind's size,
// repeat counts and null values, and I, B, O, Z and G of each kind in
// formatted output and input (negative values in B, O and Z by the
// item's own size).  The statements run in the test process on internal
// files.
#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/item_kinds.h"
#include "support/run.h"
#include "unitio/unitio.h"

using namespace test;

namespace {

// Expected records are put together from counted blanks, so that a field's width can be added up:
// `sp(11) + "1"` is 12 columns.
std::string sp(size_t n) { return std::string(n, ' '); }

// Serves the two tables below. Their cases run under suite names with the table's prefix, so the
// plain TEST of the same name further down stays apart from them.
class KindOutput : public ::testing::TestWithParam<WriteCase> {};

// A null format makes the statement list-directed; any other is used as the format.
TEST_P(KindOutput, RecordsAreExact) {
    const WriteCase &c = GetParam();
    Records w = write_items(c.format, c.items);
    EXPECT_EQ(w.status, c.status);
    // Compared after a failure too: a refused item has to leave no records at all, not a partly
    // filled one.
    EXPECT_EQ(w.records, c.records);
}

// As decimal text the lowest value takes 20 characters and the highest 19, which sets the field
// widths in the cases below.
const int64_t int8_min = INT64_MIN, int8_max = INT64_MAX;

// The widths behind these records: an int2 or int4 field is 11 columns and an int8 field 20, each
// with one blank before it except after a text. So three int8 fields take 3 * 21 = 63 columns; a
// fourth would make 84 and starts a new record, again with its blank. After " n=" the 5 stands
// behind 19 blanks, not 20.
INSTANTIATE_TEST_SUITE_P(
    ListDirected, KindOutput,
    ::testing::Values(
        WriteCase{"an int2 is an int4 field", nullptr, {I2(-32768), I2(32767)},
                  {sp(6) + "-32768" + sp(7) + "32767"}},
        WriteCase{"an int2 after an int4 takes the separator", nullptr, {I4(1), I2(-1)},
                  {sp(11) + "1" + sp(10) + "-1"}},
        WriteCase{"an int8 fills 20 columns", nullptr, {I8(int8_min)}, {" -9223372036854775808"}},
        WriteCase{"an int8 after a number gets its separator", nullptr, {I4(1), I8(int8_max)},
                  {sp(11) + "1" + sp(2) + "9223372036854775807"}},
        WriteCase{"an int8 after a text has no separator", nullptr, {Tx("n="), I8(5)},
                  {" n=" + sp(19) + "5"}},
        WriteCase{"three int8 fields a record, the fourth wraps with its separator",
                  nullptr,
                  {I8(1), I8(2), I8(3), I8(4)},
                  {sp(20) + "1" + sp(20) + "2" + sp(20) + "3", sp(20) + "4"}},
        WriteCase{"a number after an int8 gets the separator", nullptr, {I8(-1), I4(2)},
                  {sp(19) + "-1" + sp(11) + "2"}}),
    NameByWhat());

// B, O and Z show the item's own bits without widening: -1 is FFFF as an int2 but sixteen F as an
// int8. The lowest int8 in octal is a 1 and 21 zeros, as bit 63 stands alone above 21 groups of
// three. I19 is one column short for that value's 20 characters; this gives asterisks and no error
// status, unlike F or L for an integer. The .3 of G adds no leading zeros.
INSTANTIATE_TEST_SUITE_P(
    Formatted, KindOutput,
    ::testing::Values(
        WriteCase{"I of each kind", "(I7,I12,I21)", {I2(-32768), I4(INT32_MIN), I8(int8_min)},
                  {" -32768 -2147483648 -9223372036854775808"}},
        WriteCase{"I with a minimum and a plus sign", "(SP,I8.6,I22.20)", {I2(12), I8(-12)},
                  {" +000012 -00000000000000000012"}},
        WriteCase{"a field too narrow is asterisks", "(I5,I19)", {I2(-32768), I8(int8_min)},
                  {"*****" + std::string(19, '*')}},
        WriteCase{"Z of -1 by the item's size", "(Z5,Z9,Z17)", {I2(-1), I4(-1), I8(-1)},
                  {" FFFF FFFFFFFF FFFFFFFFFFFFFFFF"}},
        WriteCase{"B of a negative int2", "(B16)", {I2(-2)}, {"1111111111111110"}},
        WriteCase{"O of negative values", "(O7,1X,O22)", {I2(-1), I8(int8_min)},
                  {" 177777 1000000000000000000000"}},
        WriteCase{"Z with a minimum of positive values", "(Z6.5,Z18.17)", {I2(255), I8(int8_max)},
                  {" 000FF 07FFFFFFFFFFFFFFF"}},
        WriteCase{"G of an integer kind is I", "(G8.3,G22.3)", {I2(-7), I8(int8_max)},
                  {"      -7   9223372036854775807"}},
        WriteCase{"F for an int8 is refused", "(F8.2)", {I8(1)}, {}, io_error_item_does_not_fit},
        WriteCase{"L for an int2 is refused", "(L2)", {I2(1)}, {}, io_error_item_does_not_fit}),
    NameByWhat());

// A statement long enough to be laid out as its items come, on a file,
// gets the records that the same items make when collected first (as on
// an internal file).
TEST(KindOutput, ALongStatementOnAFileGetsTheSameRecords) {
    std::vector<Out> items;
    for (int k = 0; k < 3000; ++k) {
        // Multiplied as unsigned because the product wraps modulo 2^64, which would be undefined
        // for a signed type. The values change sign and length from item to item: k = 1 gives a
        // negative one, k = 2 a positive one.
        items.push_back(I8(int64_t(uint64_t(k) * 0x9E3779B97F4A7C15u)));
        // Texts and int2 items break up the run of int8 fields at uneven distances, so that
        // separators and record breaks fall in changing places.
        if (k % 7 == 0)
            items.push_back(Tx("t"));
        if (k % 5 == 0)
            items.push_back(I2(int16_t(-k)));
    }
    Records stored = write_items(nullptr, items, 100, 2000);
    // Without a complete set of stored records there is nothing to compare the file with, so the
    // test stops here.
    ASSERT_EQ(stored.status, 0);
    TempDir dir;
    EXPECT_EQ(file_bytes(dir.path, items), as_file_bytes(stored.records));
}

// In a case's kinds each character stands for one variable, by its size in bytes: "28" is an int2,
// then an int8. A variable that gets no value shows as "7", so no case here reads a 7 as data.
class KindInput : public ::testing::TestWithParam<ReadCase> {};

TEST_P(KindInput, StoresTheValues) {
    const ReadCase &c = GetParam();
    Stored back = read_items(c.format, c.records, c.kinds);
    EXPECT_EQ(back.status, c.status);
    // Checked whatever the status: items before the failing one must hold their values, and the
    // failing one and those after it must still show 7.
    EXPECT_EQ(back.values, c.values);
}

// Decimal input is held to the signed range, a radix pattern only to the number of bits: 32768
// overflows an int2, yet 16#FFFF is stored as -1, and only 16#10000, with its 17th bit, is too
// large. In "2*-5,,3*" the repeat count fills two variables, the empty place skips one and "3*"
// skips three, which accounts for all six kinds.
INSTANTIATE_TEST_SUITE_P(
    ListDirected, KindInput,
    ::testing::Values(
        ReadCase{"the int2 range ends", nullptr, {"-32768 32767"}, "22", {"-32768", "32767"}},
        ReadCase{"beyond the int2 range", nullptr, {"1 32768 3"}, "222", {"1", "7", "7"},
                 io_error_integer_overflow},
        ReadCase{"below the int2 range", nullptr, {"-32769"}, "2", {"7"}, io_error_integer_overflow},
        ReadCase{"an int2 radix pattern with its top bit set is negative", nullptr,
                 {"16#FFFF 16#7FFF 2#1000000000000000"}, "222", {"-1", "32767", "-32768"}},
        ReadCase{"an int2 radix pattern beyond 16 bits", nullptr, {"16#10000"}, "2", {"7"},
                 io_error_integer_overflow},
        ReadCase{"the int8 range ends", nullptr, {"-9223372036854775808,9223372036854775807"}, "88",
                 {"-9223372036854775808", "9223372036854775807"}},
        ReadCase{"beyond the int8 range", nullptr, {"9223372036854775808"}, "8", {"7"},
                 io_error_integer_overflow},
        ReadCase{"below the int8 range", nullptr, {"-9223372036854775809"}, "8", {"7"},
                 io_error_integer_overflow},
        ReadCase{"far beyond 64 bits", nullptr, {"99999999999999999999999999"}, "8", {"7"},
                 io_error_integer_overflow},
        ReadCase{"int8 radix patterns", nullptr,
                 {"16#FFFFFFFFFFFFFFFF 16#8000000000000000 36#1Y2P0IJ32E8E7"}, "888",
                 {"-1", "-9223372036854775808", "9223372036854775807"}},
        ReadCase{"an int8 radix pattern beyond 64 bits", nullptr, {"16#10000000000000000"}, "8",
                 {"7"}, io_error_integer_overflow},
        ReadCase{"an int4 keeps its own range", nullptr, {"2147483647 2147483648"}, "44",
                 {"2147483647", "7"}, io_error_integer_overflow},
        ReadCase{"repeat counts and null values", nullptr, {"2*-5,,3*"}, "282288",
                 {"-5", "-5", "7", "7", "7", "7"}},
        ReadCase{"after a slash the variables keep their values", nullptr, {"1 / 2"}, "28",
                 {"1", "7"}},
        ReadCase{"not an integer", nullptr, {"1.5"}, "8", {"7"}, io_error_invalid_integer},
        ReadCase{"a quoted value", nullptr, {"'1'"}, "2", {"7"}, io_error_wrong_value_kind},
        ReadCase{"a sign alone", nullptr, {"-"}, "8", {"7"}, io_error_invalid_integer}),
    NameByWhat());

// Fields are cut by width, so the second I6 takes the blank and "32767". Under BZ the record "1 2"
// is read as 1020: the inner blank becomes a zero, and so does the fourth column, which lies past
// the record's end. Z4 fills an int2 completely, so FFFF is -1, while the five digits 10000 need a
// 17th bit.
INSTANTIATE_TEST_SUITE_P(
    Formatted, KindInput,
    ::testing::Values(
        ReadCase{"I of the int2 range ends", "(I6,I6)", {"-32768 32767"}, "22", {"-32768", "32767"}},
        ReadCase{"I beyond the int2 range", "(I6)", {" 32768"}, "2", {"7"},
                 io_error_integer_overflow},
        ReadCase{"I of the int8 range ends", "(I20,I20)",
                 {"-9223372036854775808 9223372036854775807"}, "88",
                 {"-9223372036854775808", "9223372036854775807"}},
        ReadCase{"I beyond the int8 range", "(I20)", {" 9223372036854775808"}, "8", {"7"},
                 io_error_integer_overflow},
        ReadCase{"Z of the item's size", "(Z4,1X,Z16)", {"FFFF ffffffffffffffff"}, "28",
                 {"-1", "-1"}},
        ReadCase{"Z beyond the item's size", "(Z5)", {"10000"}, "2", {"7"},
                 io_error_integer_overflow},
        ReadCase{"Z beyond 64 bits", "(Z17)", {"10000000000000000"}, "8", {"7"},
                 io_error_integer_overflow},
        ReadCase{"B and O of the item's size", "(B16,1X,O22)",
                 {"1000000000000000 1000000000000000000000"}, "28",
                 {"-32768", "-9223372036854775808"}},
        ReadCase{"blanks as zeros", "(BZ,I4)", {"1 2"}, "8", {"1020"}},
        ReadCase{"a blank field is zero", "(I3,G5.1)", {""}, "28", {"0", "0"}},
        ReadCase{"F for an int2 is refused", "(F5.1)", {"1.0"}, "2", {"7"},
                 io_error_item_does_not_fit}),
    NameByWhat());

TEST(KindInput, AnInt8OfManyLeadingZerosIsReadWhole) {
    // The first value is 619 characters long, so overflow cannot be judged by counting digits. The
    // 700 leaves room for all 621 characters, and the 1 after it shows that reading goes on at the
    // right place.
    Stored back = read_items(nullptr, {std::string(600, '0') + "9223372036854775807 1"}, "82", 700);
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.values, (std::vector<std::string>{"9223372036854775807", "1"}));
}

// One status number serves every integer kind, so the kind in the text comes from the read that
// failed last. Each text must therefore be fetched before the next read.
TEST(KindInput, TheOverflowMessageNamesTheKind) {
    char text[60];
    EXPECT_EQ(read_items(nullptr, {"40000"}, "2").status, io_error_integer_overflow);
    // The result is the text's length, and the string is built from that count rather than up to a
    // terminator.
    int4 n = io_status_text(io_error_integer_overflow, text, sizeof text);
    EXPECT_EQ(std::string(text, size_t(n)), "integer value beyond the range of int2");
    EXPECT_EQ(read_items(nullptr, {"1e3"}, "8").status, io_error_invalid_integer);
    n = io_status_text(io_error_invalid_integer, text, sizeof text);
    EXPECT_EQ(std::string(text, size_t(n)), "invalid character in integer value");
    // The first value fits and the second fails. The text must now say int8, not the int2 of the
    // earlier overflow.
    EXPECT_EQ(read_items(nullptr, {"1 99999999999999999999"}, "88").status,
              io_error_integer_overflow);
    n = io_status_text(io_error_integer_overflow, text, sizeof text);
    EXPECT_EQ(std::string(text, size_t(n)), "integer value beyond the range of int8");
}

}  // namespace
