// Stream access: bytes by position, gaps, reading past the end, the
// positioning statements, INQUIRE, and writes that really fail.
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/records.h"
#include "support/run.h"
#include "support/script.h"

using namespace test;

namespace {

const std::string stream = "open 10 unformatted|stream s.bin";

TEST(Stream, WritesAtPositionsFillGapsWithZerosAndGoOnWhereTheLastEnded) {
    TempDir dir;
    RunResult r = records(dir, {stream, "ws 10 0", "t abc", "ew", "ws 10 0", "i 258", "ew", "inq 10",
                                "ws 10 12", "t Z", "ew", "ws 10 2", "t XY", "ew", "inq 10",
                                "ws 10 0", "l 5", "ew"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "inq form=4096 access=16384 recl=0 next=0 pos=8 size=7\n"
              "inq form=4096 access=16384 recl=0 next=0 pos=4 size=12\n");
    EXPECT_EQ(read_file(dir.file("s.bin")), bytes("aXY\x01\x00\x00\x00\x00\x00\x00\x00Z"));
    // Big-endian: numbers reversed, texts not.
    r = records(dir, {"open 11 unformatted|stream|big b.bin", "ws 11 1", "i 258", "t ab", "d 1", "ew"});
    EXPECT_EQ(read_file(dir.file("b.bin")), bytes("\x00\x00\x01\x02" "ab" "\x3F\xF0\x00\x00\x00\x00\x00\x00"));
}

TEST(Stream, ReadsAtPositionsAndThePastTheEndIsTheEndOfTheData) {
    TempDir dir;
    write_file(dir.file("s.bin"), bytes("\x07\x00\x00\x00" "abcdef\x09\x00\x00"));
    RunResult r = records(dir, {stream, "rs 10 0", "gi", "gt 2", "er", "rs 10 0", "gt 3", "er",
                                "inq 10", "rs 10 2", "gt 3", "er", "trap 2", "rs 10 11", "gi",
                                "er", "rs 10 0", "gt 3", "er", "rewind 10", "rs 10 0", "gi", "er"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "i 7\nt 'ab'\nt 'cde'\n"
              "inq form=4096 access=16384 recl=0 next=0 pos=10 size=13\n"
              "t '" + std::string(3, '\0') + "'\n"
              "i -1\ngi status -1\ner status -1\n"
              "t '\t" + std::string(2, '\0') + "'\n"
              "i 7\n");
    r = records(dir, {stream, "rs 10 13", "gi"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6501", "READ", "s.bin"));
}

TEST(Stream, StatementsThatDoNotFitAreRefused) {
    TempDir dir;
    struct {
        std::vector<std::string> commands;
        std::string report;
    } cases[] = {
        {{stream, "wu 10"}, report("F6950", "WRITE", "s.bin")},
        {{stream, "ru 10"}, report("F6950", "READ", "s.bin")},
        {{stream, "w 10", "i 1", "ew"}, report("F6950", "WRITE", "s.bin")},
        {{stream, "backspace 10"}, report("F6950", "BACKSPACE", "s.bin")},
        {{"open 10 unformatted s.bin", "ws 10 1"}, report("F6950", "WRITE", "s.bin")},
        {{stream, "ws 10 -1"}, report("F6954", "WRITE", "s.bin")},
        {{"open 10 unformatted|stream NUL"}, "\r\nrun-time error F6951: OPEN(NUL)\r\n- " +
                                               std::string("direct or stream access to a file that cannot seek") + "\r\n"},
    };
    for (const auto &c : cases) {
        RunResult r = records(dir, c.commands);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, c.report) << c.commands.back();
    }
}

TEST(Stream, EndfileCutsAtThePosition) {
    TempDir dir;
    write_file(dir.file("s.bin"), "abcdefgh");
    RunResult r = records(dir, {stream, "rs 10 3", "gt 2", "er", "endfile 10", "inq 10"});
    EXPECT_EQ(r.out, "t 'cd'\ninq form=4096 access=16384 recl=0 next=0 pos=5 size=4\n");
    EXPECT_EQ(read_file(dir.file("s.bin")), "abcd");
}

// A file-size limit at an odd size: a write that extends the file is
// cut short; the file is left no longer than it was, trapped or not (the
// bytes the write overwrote within it stay overwritten), and a write
// within the file's old size still goes in.
TEST(Stream, AWriteCutShortLeavesTheFileAsItWas) {
    for (bool trapped : {false, true}) {
        TempDir dir;
        write_file(dir.file("s.bin"), std::string(1000, 'o'));
        std::vector<std::string> c = {stream};
        if (trapped)
            c.push_back("trap 1");
        c.insert(c.end(), {"ws 10 990", "a1 3000 n", "ew", "ws 10 1", "t new", "ew", "inq 10"});
        RunResult r = records(dir, c, {}, [] {
            rlimit l{1777, 1777};
            setrlimit(RLIMIT_FSIZE, &l);
        });
        std::string file = read_file(dir.file("s.bin"));
        if (trapped) {
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, "ew status 6422\ninq form=4096 access=16384 recl=0 next=0 pos=4 size=1000\n");
            EXPECT_EQ(file, "new" + std::string(986, 'o') + std::string(11, 'n'));
        } else {
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_EQ(r.err, "\r\nrun-time error F6422: WRITE(s.bin)\r\n- write of the file failed: "
                             "file too large\r\n");
            EXPECT_EQ(file, std::string(989, 'o') + std::string(11, 'n'));
        }
    }
}

// A statement of more than one piece whose second piece fails, on a file
// whose size could not be learnt: the size is what the cut after the
// failure goes back to, so without it nothing is written, and the file
// is as it was (a cut to where the statement began would have dropped
// the 3 MiB the file held beyond it).
TEST(Stream, AStatementWhoseFileSizeCannotBeLearntWritesNothing) {
    TempDir dir;
    const size_t held = 3u << 20;
    RunResult r = records(dir,
                          {"make s.bin " + std::to_string(held), stream, "trap 1", "fault fstat EIO",
                           "ws 10 1", "big 2097152", "ew", "inq 10"},
                          {"UNITIO_FAULT=write/2:EIO"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "ws status 6421\nbig status 6421\new status 6421\n"
                     "inq form=4096 access=16384 recl=0 next=0 pos=1 size=3145728\n");
    EXPECT_EQ(read_file(dir.file("s.bin")), std::string(held, 'p'));
}

}  // namespace
