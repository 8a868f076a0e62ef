// io_status_text: the text of every status a statement can return, as
// its report would give it, padded or cut to the buffer; and the text of
// a condition that depends on what raised it.
#include <cstring>

#include <gtest/gtest.h>

#include "support/script.h"
#include "unitio/unitio.h"

using namespace test;

namespace {

struct StatusText {
    int4 status;
    const char *text;
};

// Every number a statement can return, by its named constant, and the
// end of the data.
const StatusText status_texts[] = {
    {io_status_end, "end of file encountered"},
    {io_error_integer_overflow, "integer overflow in repeat count"},
    {io_error_invalid_integer, "invalid character in repeat count"},
    {io_error_real_beyond_double, "real value beyond the range of double precision"},
    {io_error_invalid_real, "invalid real number"},
    {io_error_real_beyond_real4, "real value beyond the range of real*4"},
    {io_error_second_radix_mark, "second # in radix repeat count"},
    {io_error_radix_out_of_range, "radix of repeat count outside 2 to 36"},
    {io_error_unit_out_of_range, "unit number outside -32767 to 32767"},
    {io_error_read_after_end, "read after end of file"},
    {io_error_line_too_long, "console line longer than 130 characters"},
    {io_error_invalid_name, "invalid file name"},
    {io_error_connected_elsewhere, "file already connected to another unit"},
    {io_error_access_denied, "access to the file denied"},
    {io_error_file_exists, "file to be created already exists"},
    {io_error_file_not_found, "file not found"},
    {io_error_too_many_files, "too many open files"},
    {io_error_too_many_units, "too many units connected"},
    {io_error_write_refused, "write refused: access denied"},
    {io_error_no_space, "no space left on device"},
    {io_error_read_failed, "read of the file failed"},
    {io_error_end_of_file, "end of file encountered"},
    {io_error_zero_repeat, "repeat count is zero"},
    {io_error_second_repeat, "more than one repeat count"},
    {io_error_wrong_value_kind, "character or complex value given for a real item"},
    {io_error_number_too_wide, "number too wide for the record"},
    {io_error_no_memory, "insufficient memory"},
    {io_error_statement_in_progress, "statement begun while another is in progress"},
    {io_error_no_statement, "no statement in progress"},
    {io_error_statement_not_ended, "statement not ended"},
};

// The buffer is larger than the length passed, so the ten bytes past 70 show any overrun. The
// result is the length of the text without its padding: "end of file encountered" returns 23 and
// is followed by 47 blanks. A text in the table must not exceed 70 characters, or the subtraction
// for the padding wraps around.
TEST(StatusText, EveryStatusHasItsReportsText) {
    for (const StatusText &s : status_texts) {
        char buffer[80];
        memset(buffer, '~', sizeof buffer);
        int4 n = io_status_text(s.status, buffer, 70);
        std::string text = s.text;
        EXPECT_EQ(n, static_cast<int4>(text.size())) << s.status;
        EXPECT_EQ(std::string(buffer, 70), text + std::string(70 - text.size(), ' ')) << s.status;
        EXPECT_EQ(std::string(buffer + 70, 10), std::string(10, '~')) << s.status;
    }
}

// The result counts the characters stored, not the full length: "invalid real number" cut to 7
// gives "invalid" and 7. No terminator is added, so the eighth byte keeps its mark. A zero or
// negative length, or a null buffer, returns 0 and leaves the earlier contents alone.
TEST(StatusText, IsCutToTheBuffer) {
    char buffer[8];
    memset(buffer, '~', sizeof buffer);
    EXPECT_EQ(io_status_text(io_error_invalid_real, buffer, 7), 7);
    EXPECT_EQ(std::string(buffer, 8), "invalid~");
    EXPECT_EQ(io_status_text(io_error_invalid_real, buffer, 0), 0);
    EXPECT_EQ(io_status_text(io_error_invalid_real, buffer, -4), 0);
    EXPECT_EQ(io_status_text(io_error_invalid_real, nullptr, 10), 0);
    EXPECT_EQ(std::string(buffer, 8), "invalid~");
}

// A status without a text still blanks the buffer over the length given, so the caller does not
// see old contents; the 0 returned is what tells it apart from a real text.
TEST(StatusText, NoConditionHasNoText) {
    for (int4 status : {0, 1, -2, 6000, 6999, 9999, 6201}) {
        char buffer[6];
        memset(buffer, '~', sizeof buffer);
        EXPECT_EQ(io_status_text(status, buffer, 5), 0) << status;
        EXPECT_EQ(std::string(buffer, 6), "     ~") << status;
    }
}

// After a trapped condition the text is that of its report: an integer
// item's words, a text item's, a failed write's cause.
TEST(StatusText, IsTheLastConditionsOwnText) {
    TempDir dir;
    // One record for each of the five READs. A READ that fails has still used up its record, so
    // the next one starts on the following line.
    write_file(dir.file("in.dat"), "1.5\n(1,2)\n'x'\n9999999999\n3*4 2*3*1\n");
    // The own text is given only while the number asked for is that of the last condition. After
    // "1.5", 6101 speaks of an integer value; asked again once 6503 has been trapped, it falls
    // back to the general text about a repeat count. The write fault is set after the WRITE has
    // ended, so it is the CLOSE that meets it.
    Logged l = logged_script(
        dir, {"open 10 in.dat", "trap 1", "rd 10", "gi 0", "er", "text 6101 40", "trap 1", "rd 10",
              "gt 0 4", "er", "text 6504 50", "trap 1", "rd 10", "g 0", "er", "text 6504 50",
              "trap 1", "rd 10", "gi 0", "er", "text 6100 40", "trap 1", "rd 10", "g 0", "g 1", "g 2",
              "g 3", "er", "text 6503 30", "text 6101 40", "open 11 out.dat", "w 11", "i 1", "ew",
              "fault write EIO", "trap 1", "close 11 0", "text 6421 50", "text 6421 7"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    // The width must be at least the length of the text, because the unsigned subtraction would
    // otherwise wrap to a huge count.
    auto padded = [](const std::string &text, size_t width) {
        return text + std::string(width - text.size(), ' ');
    };
    // Items that failed keep their preset value: 7 for the integers, 0x40E00000 (7.0) for real
    // item 0, tildes for the text. In the last READ "3*4" fills three items with 0x40800000 (4.0),
    // then "2*3*1" fails and item 3 keeps 0x41200000 (10.0). The number after each quoted text is
    // the length returned, so the 44 characters of the write failure become 7 when cut to "write
    // o".
    EXPECT_EQ(l.values,
              "0 i 7\ntext 6101 '" + padded("invalid character in integer value", 40) + "' 34\n" +
                  "0 t '~~~~'\ntext 6504 '" + padded("complex value given for a character item", 50) +
                  "' 40\n" + "0 0x40E00000\ntext 6504 '" +
                  padded("character or complex value given for a real item", 50) + "' 48\n" +
                  "0 i 7\ntext 6100 '" + padded("integer value beyond the range of int4", 40) +
                  "' 38\n" + "0 0x40800000\n1 0x40800000\n2 0x40800000\n3 0x41200000\ntext 6503 '" +
                  padded("more than one repeat count", 30) + "' 26\n" + "text 6101 '" +
                  padded("invalid character in repeat count", 40) + "' 33\n" + "text 6421 '" +
                  padded("write of the file failed: input/output error", 50) + "' 44\n" +
                  "text 6421 'write o' 7\n");
}

}  // namespace
