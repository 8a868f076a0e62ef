// Characters held in numeric items: under A and Aw an int2, int4, int8,
// real4 or real8 item is the text of its bytes in memory order, on output
// and input, as legacy programs keep text in numeric variables.  The
// bytes pass unchanged, those of a real4 that is a signalling NaN or a
// subnormal included.  A logical is still refused.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "unitio/unitio.h"

namespace {

template <class T> T holding(const char *chars) {
    T value;
    memcpy(&value, chars, sizeof value);
    return value;
}

template <class T> std::string bytes_of(const T &value) {
    return std::string(reinterpret_cast<const char *>(&value), sizeof value);
}

// One formatted WRITE to an internal record of 40 characters; the record
// with its trailing blanks removed, or the status.
template <class Put> std::string written(const char *format, Put put, int *status = nullptr) {
    char record[40];
    memset(record, '~', sizeof record);
    io_trap(io_trap_error);
    io_begin_write_internal(record, sizeof record, 1, format, int4(strlen(format)));
    put();
    int4 s = io_end_write();
    if (status)
        *status = s;
    std::string r(record, sizeof record);
    return r.substr(0, r.find_last_not_of(' ') + 1);
}

TEST(NumericText, OutputWritesTheItemsBytes) {
    int4 word = holding<int4>("ABCD");
    int2 half = holding<int2>("XY");
    int8 wide = holding<int8>("ABCDEFGH");
    real4 r4 = holding<real4>("WXYZ");
    double r8 = holding<double>("12345678");
    EXPECT_EQ(written("(A,A,A,A,A)",
                      [&] {
                          io_put_int4(word);
                          io_put_int2(half);
                          io_put_int8(wide);
                          io_put_real4(r4);
                          io_put_real8(r8);
                      }),
              "ABCDXYABCDEFGHWXYZ12345678");
    EXPECT_EQ(written("(A6,A2,A9)",
                      [&] {
                          io_put_int4(word);
                          io_put_int4(word);
                          io_put_int8(wide);
                      }),
              "  ABCDAB ABCDEFGH");
}

TEST(NumericText, TheBytesOfAnyReal4PassUnchanged) {
    // A signalling NaN, a subnormal, negative zero, the largest real4.
    for (const char *bytes : {"\x01\x00\x80\x7f", "\x01\x00\x00\x00", "\x00\x00\x00\x80",
                              "\xff\xff\x7f\x7f", "\x00\x00\xc0\xff"}) {
        real4 value = holding<real4>(bytes);
        std::string r = written("(A,'|')", [&] { io_put_real4(value); });
        EXPECT_EQ(r, std::string(bytes, 4) + "|");
    }
}

TEST(NumericText, InputStoresCharactersIntoTheItemsBytes) {
    const char record[] = "ABCDxyEFGHIJKLuvwxyzAB123456789 ";
    int4 word = 7, word2 = 7, short_word = 7;
    int2 half = 7;
    int8 wide = 7;
    real4 r4 = 7;
    double r8 = 7;
    io_trap(io_trap_error);
    const char format[] = "(A,A2,A8,A6,A,A2,A8,A4)";
    ASSERT_EQ(io_begin_read_internal(record, 32, 1, format, int4(strlen(format))), 0);
    io_get_int4(&word);        // A: 4 characters
    io_get_int2(&half);        // A2
    io_get_int8(&wide);        // A8
    io_get_int4(&word2);       // A6 into 4 bytes: the rightmost 4
    io_get_real4(&r4);         // A: 4
    io_get_int4(&short_word);  // A2 into 4 bytes: 2 and 2 blanks
    io_get_real8(&r8);         // A8
    ASSERT_EQ(io_end_read(), 0);
    EXPECT_EQ(bytes_of(word), "ABCD");
    EXPECT_EQ(bytes_of(half), "xy");
    EXPECT_EQ(bytes_of(wide), "EFGHIJKL");
    EXPECT_EQ(bytes_of(word2), "wxyz");
    EXPECT_EQ(bytes_of(r4), "AB12");
    EXPECT_EQ(bytes_of(short_word), "34  ");
    EXPECT_EQ(bytes_of(r8), "56789   ");
}

TEST(NumericText, ARecordShorterThanTheFieldGivesBlanksAndTheNextItemFollows) {
    const char record[] = "ABCD12";
    int4 word = 7, n = 7;
    int8 wide = 7;
    io_trap(io_trap_error);
    ASSERT_EQ(io_begin_read_internal(record, 6, 1, "(A,I2,A)", 8), 0);
    io_get_int4(&word);
    io_get_int4(&n);
    io_get_int8(&wide);
    ASSERT_EQ(io_end_read(), 0);
    EXPECT_EQ(bytes_of(word), "ABCD");
    EXPECT_EQ(n, 12);
    EXPECT_EQ(bytes_of(wide), "        ");
}

TEST(NumericText, ALogicalIsRefusedAndOtherDescriptorsKeepTheirRules) {
    int status = 0;
    written("(A)", [] { io_put_logical(1); }, &status);
    EXPECT_EQ(status, io_error_item_does_not_fit);
    EXPECT_EQ(written("(G11.1,I4)",
                      [] {
                          io_put_int4(holding<int4>("ABCD"));
                          io_put_int2(12);
                      }),
              " 1145258561  12");
    int4 flag = 7;
    io_trap(io_trap_error);
    io_begin_read_internal("T", 1, 1, "(A)", 3);
    EXPECT_EQ(io_get_logical(&flag), io_error_item_does_not_fit);
    io_end_read();
    EXPECT_EQ(flag, 7);
}

}  // namespace
