// LF line ends of formatted files (io_line_end_lf): list-directed and
// formatted records, appending to a last record without its line end,
// reading back, BACKSPACE; devices keep CR LF.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/records.h"
#include "support/run.h"

using namespace test;

namespace {

TEST(LineEndLf, EndsListDirectedAndFormattedRecordsWithLfAlone) {
    TempDir dir;
    RunResult r = records(dir, {"open 10 lf a.txt", "w 10", "i 1", "ew", "wf 10 (I3/A)", "i 2",
                                "t yz", "ew", "w 10", "tn 100 q", "ew", "rewind 10", "rl 10", "gi",
                                "er", "rf 10 (I3)", "gi", "er", "backspace 10", "rf 10 (I3)", "gi", "er"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "i 1\ni 2\ni 2\n");
    // The long text goes in records of its own, each with LF.
    std::string file = read_file(dir.file("a.txt"));
    EXPECT_EQ(file.substr(0, 20), "           1\n  2\nyz\n");
    EXPECT_EQ(file.find('\r'), std::string::npos);
    EXPECT_EQ(file.back(), '\n');
}

TEST(LineEndLf, AppendingEndsALastRecordWithLf) {
    TempDir dir;
    write_file(dir.file("a.txt"), "old");
    RunResult r = records(dir, {"open 10 lf|append a.txt", "wf 10 (A)", "t new", "ew"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir.file("a.txt")), "old\nnew\n");
}

TEST(LineEndLf, WithoutItRecordsEndWithCrLfAndDevicesKeepTheirs) {
    TempDir dir;
    RunResult r = records(dir, {"open 10 0 a.txt", "wf 10 (A)", "t a", "ew", "open 11 lf ERR", "wf 11 (A)",
                                "t xb", "ew"});
    EXPECT_EQ(read_file(dir.file("a.txt")), "a\r\n");
    EXPECT_EQ(r.err, "b\r\n");
}

}  // namespace
