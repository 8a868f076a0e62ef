// Internal files as the program's memory sees them: records padded with
// blanks to their length, records not reached left as they were, a
// statement's records stored one after another, and reading that goes
// from record to record and ends with the end of the data.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "unitio/unitio.h"

namespace {

TEST(InternalFile, RecordsArePaddedAndTheOnesNotReachedKeepTheirCharacters) {
    char records[3 * 10];
    memset(records, '~', sizeof records);
    io_trap(io_trap_error);
    ASSERT_EQ(io_begin_write_internal(records, 10, 3, "(A/I4)", 6), 0);
    io_put_text("ab", 2);
    io_put_int4(42);
    ASSERT_EQ(io_end_write(), 0);
    EXPECT_EQ(std::string(records, sizeof records), "ab          42      ~~~~~~~~~~");
}

TEST(InternalFile, AListDirectedRecordIsLaidOutAsInAFile) {
    char records[2 * 30];
    memset(records, '~', sizeof records);
    io_trap(io_trap_error);
    ASSERT_EQ(io_begin_write_internal(records, 30, 2, nullptr, 0), 0);
    io_put_text("n=", 2);
    io_put_int4(7);
    ASSERT_EQ(io_end_write(), 0);
    EXPECT_EQ(std::string(records, 30), " n=          7" + std::string(16, ' '));
    EXPECT_EQ(std::string(records + 30, 30), std::string(30, '~'));
}

TEST(InternalFile, ARecordTooLongStoresNothingOfIt) {
    char records[8];
    memset(records, '~', sizeof records);
    io_trap(io_trap_error);
    io_begin_write_internal(records, 4, 2, "(A/A)", 5);
    io_put_text("abcd", 4);
    io_put_text("toolong", 7);
    EXPECT_EQ(io_end_write(), io_error_internal_file_full);
    EXPECT_EQ(std::string(records, sizeof records), "abcd~~~~");
}

TEST(InternalFile, ReadingGoesThroughTheRecordsAndEndsWithTheData) {
    const char records[] = "12  34  56  ";
    int4 a = 0, b = 0, c = 0, d = 7;
    io_trap(io_trap_error | io_trap_end);
    ASSERT_EQ(io_begin_read_internal(records, 4, 3, "(I2/I2)", 7), 0);
    io_get_int4(&a);
    io_get_int4(&b);
    ASSERT_EQ(io_end_read(), 0);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    // Each statement starts at the first record again: an internal file is
    // no connection and keeps no position.
    io_trap(io_trap_error | io_trap_end);
    io_begin_read_internal(records, 4, 3, nullptr, 0);
    io_get_int4(&a);
    io_get_int4(&b);
    io_get_int4(&c);
    io_get_int4(&d);
    EXPECT_EQ(io_end_read(), io_status_end);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    EXPECT_EQ(c, 56);
    EXPECT_EQ(d, 7);
}

TEST(InternalFile, NoRecordsAtAllIsTheEndOfTheDataOrAnOverflow) {
    int4 a = 7;
    io_trap(io_trap_error | io_trap_end);
    io_begin_read_internal(nullptr, 10, 3, "(I2)", 4);
    io_get_int4(&a);
    EXPECT_EQ(io_end_read(), io_status_end);
    EXPECT_EQ(a, 7);
    io_trap(io_trap_error);
    io_begin_write_internal(nullptr, 10, 3, "(I2)", 4);
    io_put_int4(1);
    EXPECT_EQ(io_end_write(), io_error_internal_file_full);
}

// Records of length 0 are records: each reads as blanks, and takes an
// empty record; only past the last is the data at an end, or the file full.
TEST(InternalFile, RecordsOfLengthZeroAreRecords) {
    char memory[1] = {'~'};
    for (char *records : {memory, static_cast<char *>(nullptr)}) {
        int4 a = 7, b = 7, c = 7, d = 7;
        io_trap(io_trap_error | io_trap_end);
        ASSERT_EQ(io_begin_read_internal(records, 0, 3, "(I5)", 4), 0);
        io_get_int4(&a);
        EXPECT_EQ(io_end_read(), 0);
        EXPECT_EQ(a, 0);
        io_trap(io_trap_error | io_trap_end);
        io_begin_read_internal(records, 0, 3, "(I5)", 4);
        io_get_int4(&a);
        io_get_int4(&b);
        io_get_int4(&c);
        io_get_int4(&d);
        EXPECT_EQ(io_end_read(), io_status_end);
        EXPECT_EQ(a + b + c, 0);
        EXPECT_EQ(d, 7);
        const std::pair<const char *, int4> writes[] = {
            {"()", 0}, {"(/)", 0}, {"(//)", 0}, {"(///)", io_error_internal_file_full}};
        for (const auto &[format, status] : writes) {
            io_trap(io_trap_error);
            ASSERT_EQ(io_begin_write_internal(records, 0, 3, format, static_cast<int4>(strlen(format))),
                      0);
            EXPECT_EQ(io_end_write(), status) << format;
        }
        io_trap(io_trap_error);
        io_begin_write_internal(records, 0, 3, "(I1)", 4);
        io_put_int4(1);
        EXPECT_EQ(io_end_write(), io_error_internal_file_full);
        EXPECT_EQ(memory[0], '~');
    }
}

}  // namespace
