// Direct access, unformatted and formatted: records written out of order,
// gaps, records beyond the end, padding, "/" in a format, every error,
// and a write that really fails.
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/records.h"
#include "support/run.h"
#include "support/script.h"

using namespace test;

namespace {

// Runs short command scripts through records() in a temporary directory and compares the printed
// output, the reported error and the exact bytes left in the data files. The plain tests follow
// records to their offsets, where record n starts at (n - 1) times its stored length. The
// table-driven tests run each bad statement, and check that a failure leaves the files as expected
// whether or not it is trapped. The last tests lower the file-size limit so that a write stops
// inside a record. Scripts run in order, so later commands depend on the position and size that
// earlier ones left.
const std::string unformatted = "opend 10 unformatted 6 d.bin";
// The number before the file name is the record length: 6 bytes above, 5 characters here. A
// formatted record also stores its line end, so this one takes 7 bytes in the file.
const std::string formatted = "opend 10 0 5 d.txt";

std::string zeros(size_t n) { return std::string(n, '\0'); }

TEST(DirectUnformatted, OutOfOrderWithAGapAndPadding) {
    TempDir dir;
    // Record 3 is written first, at offset 12, so the file grows to 18 bytes and record 2 becomes
    // a gap of zeros. Reading 2 of the 6 bytes of record 3 still moves on to record 4.
    RunResult r = records(dir, {unformatted, "inq 10", "wd 10 3", "t abc", "ew", "inq 10", "wd 10 1",
                                "i 258", "t xy", "ew", "rd 10 3", "gt 2", "er", "inq 10", "rd 10 2",
                                "gt 6", "er", "rd 10 1", "gi", "gt 2", "er", "rewind 10", "inq 10"});
    EXPECT_EQ(r.err, "");
    // The last line shows next=2 after the rewind: reading record 1 left it there, and the rewind
    // did not set it back to 1.
    EXPECT_EQ(r.out,
              "inq form=4096 access=8192 recl=6 next=1 pos=0 size=0\n"
              "inq form=4096 access=8192 recl=6 next=4 pos=0 size=18\n"
              "t 'ab'\n"
              "inq form=4096 access=8192 recl=6 next=4 pos=0 size=18\n"
              "t '" + zeros(6) + "'\n"
              "i 258\nt 'xy'\n"
              "inq form=4096 access=8192 recl=6 next=2 pos=0 size=18\n");
    // 258 is stored low byte first as 02 01 00 00, so the literal contains NUL bytes and would end
    // after two bytes if taken as a C string.
    EXPECT_EQ(read_file(dir.file("d.bin")),
              bytes("\x02\x01\x00\x00xy") + zeros(6) + "abc" + zeros(3));
}

TEST(DirectUnformatted, APartialLastRecordReadsAsPadded) {
    TempDir dir;
    write_file(dir.file("d.bin"), "abcdefgh");
    // With 6-byte records, record 2 has only "gh" in the file, and the read fills up the other
    // four bytes with zeros. Record 4 starts at offset 18, so the write adds 10 zeros after the 8
    // old bytes, then "z" and its own padding.
    RunResult r = records(dir, {unformatted, "rd 10 2", "gt 6", "er", "wd 10 4", "t z", "ew"});
    EXPECT_EQ(r.out, "t 'gh" + zeros(4) + "'\n");
    EXPECT_EQ(read_file(dir.file("d.bin")), "abcdefgh" + zeros(10) + "z" + zeros(5));
}

TEST(DirectFormatted, RecordsCarryTheLineEndAndSlashGoesOnInTheNext) {
    TempDir dir;
    // The slash ends record 2 after "  7" and puts "ab" into record 3. Records 1 and 4 are not
    // written by any command, and come out as blanks with a line end.
    RunResult r = records(dir, {formatted, "wdf 10 2 (I3/A)", "i 7", "t ab", "ew", "wdf 10 5 (A)",
                                "t hello", "ew", "inq 10", "rdf 10 3 (A3)", "gt 3", "er",
                                "rdf 10 2 (I5/A5)", "gi", "gt 5", "er", "rdf 10 4 (A5)", "gt 5", "er"});
    EXPECT_EQ(r.err, "");
    // Five records of 5 + 2 bytes give size=35. I5 reads "  7  " as 7, so trailing blanks do not
    // count as zeros.
    EXPECT_EQ(r.out,
              "inq form=0 access=8192 recl=5 next=6 pos=0 size=35\n"
              "t 'ab '\n"
              "i 7\nt 'ab   '\nt '     '\n");
    EXPECT_EQ(read_file(dir.file("d.txt")),
              "     \r\n  7  \r\nab   \r\n     \r\nhello\r\n");
    // With lf the line end is one byte, so record 2 starts at offset 4 rather than 5.
    r = records(dir, {"opend 11 lf 3 e.txt", "wdf 11 2 (A)", "t xyz", "ew"});
    EXPECT_EQ(read_file(dir.file("e.txt")), "   \nxyz\n");
}

struct DirectError {
    const char *name;
    // The first command must be the open, because the trapped run inserts its trap right after it.
    std::vector<std::string> commands;
    std::string report;
};

class DirectErrors : public ::testing::TestWithParam<DirectError> {};

// Each error, reported, and trapped: the status, and the file as it was.
TEST_P(DirectErrors, AreReportedAndTrapped) {
    const DirectError &c = GetParam();
    TempDir dir;
    // Each file holds exactly one record of its length, 6 bytes and 5 characters plus CR LF, so
    // that record 2 is already past the end.
    write_file(dir.file("d.bin"), "abcdef");
    write_file(dir.file("d.txt"), "hello\r\n");
    RunResult r = records(dir, c.commands);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.report);
    EXPECT_EQ(read_file(dir.file("d.bin")), "abcdef");
    EXPECT_EQ(read_file(dir.file("d.txt")), "hello\r\n");
    std::vector<std::string> trapped = {c.commands[0], "trap 1"};
    trapped.insert(trapped.end(), c.commands.begin() + 1, c.commands.end());
    r = records(dir, trapped);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    // The report starts with CR LF and "run-time error F", 18 characters, so the four digits of
    // the error number start at index 18. A change to that prefix must change this index too.
    std::string number = c.report.substr(18, 4);
    EXPECT_NE(r.out.find("status " + number), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dir.file("d.bin")), "abcdef");
    EXPECT_EQ(read_file(dir.file("d.txt")), "hello\r\n");
}

// The item sizes decide several cases: two integers need 8 bytes of a 6-byte record, and "toolong"
// has 7 characters for a record of 5. Names become part of the test names, so they must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Each, DirectErrors,
    ::testing::Values(
        DirectError{"record_zero", {unformatted, "wd 10 0", "i 1", "ew"}, report("F6954", "WRITE", "d.bin")},
        DirectError{"record_negative", {unformatted, "rd 10 -3", "gi", "er"}, report("F6954", "READ", "d.bin")},
        DirectError{"beyond_the_record_length", {unformatted, "wd 10 1", "i 1", "i 2", "ew"},
                    report("F6955", "WRITE", "d.bin")},
        DirectError{"formatted_beyond", {formatted, "wdf 10 1 (A)", "t toolong", "ew"},
                    report("F6955", "WRITE", "d.txt")},
        DirectError{"read_at_the_end", {unformatted, "rd 10 2", "gi", "er"}, report("F6956", "READ", "d.bin")},
        DirectError{"formatted_read_beyond", {formatted, "rdf 10 1 (A/A)", "gt 1", "gt 1", "er"},
                    report("F6956", "READ", "d.txt")},
        DirectError{"item_beyond_the_record", {unformatted, "rd 10 1", "gi", "gi", "er"},
                    report("F6952", "READ", "d.bin")},
        DirectError{"sequential_statement", {unformatted, "wu 10", "ew"}, report("F6950", "WRITE", "d.bin")},
        DirectError{"list_directed", {formatted, "rl 10", "er"}, report("F6950", "READ", "d.txt")},
        DirectError{"formatted_sequential", {formatted, "wf 10 (A)", "t a", "ew"}, report("F6950", "WRITE", "d.txt")},
        DirectError{"formatted_on_unformatted", {unformatted, "wdf 10 1 (A)", "t a", "ew"},
                    report("F6950", "WRITE", "d.bin")},
        DirectError{"backspace", {unformatted, "backspace 10"}, report("F6950", "BACKSPACE", "d.bin")},
        DirectError{"endfile", {formatted, "endfile 10"}, report("F6950", "ENDFILE", "d.txt")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DirectOpen, RefusesWhatCannotBe) {
    TempDir dir;
    for (std::string open : {"opend 10 0 0 d.bin", "opend 10 unformatted|stream 4 d.bin",
                             "opend 10 append 4 d.bin", "open 10 unformatted|lf d.bin"}) {
        // Here the trap has to come before the open, since the open itself is the statement that
        // fails.
        RunResult r = records(dir, {"trap 1", open});
        // The fifth character tells "opend" from "open ", and the status line repeats the
        // command's name.
        EXPECT_EQ(r.out, "open" + std::string(open[4] == 'd' ? "d" : "") + " status 6412\n") << open;
    }
    RunResult r = records(dir, {"opend 10 0 4 NUL"});
    EXPECT_EQ(r.err, "\r\nrun-time error F6951: OPEN(NUL)\r\n- direct or stream access to a file "
                     "that cannot seek\r\n");
}

// A file-size limit at an odd size, inside a record written beyond the
// end: the file keeps its whole records only, trapped or not.
TEST(DirectUnformatted, AWriteCutShortLeavesNoPartOfItsRecord) {
    for (bool trapped : {false, true}) {
        TempDir dir;
        // The trap is added only after record 1 is written, so a failure there would end the run
        // in both variants.
        std::vector<std::string> c = {"opend 10 unformatted 100 d.bin", "wd 10 1", "a1 100 a", "ew"};
        if (trapped)
            c.push_back("trap 1");
        c.insert(c.end(), {"wd 10 3", "a1 100 c", "ew", "wd 10 2", "a1 50 b", "ew"});
        RunResult r = records(dir, c, {}, [] {
            // Record 3 would take bytes 200 to 299, so the limit of 250 falls in its middle.
            // Record 2 ends at byte 200 and still fits, which lets the trapped run go on writing.
            rlimit l{250, 250};
            setrlimit(RLIMIT_FSIZE, &l);
        });
        // Untrapped, the run ends there; trapped, record 2 goes in after it.
        EXPECT_EQ(read_file(dir.file("d.bin")),
                  std::string(100, 'a') + (trapped ? std::string(50, 'b') + zeros(50) : ""));
        if (trapped)
            EXPECT_EQ(r.out, "ew status 6422\n");
        else
            EXPECT_EQ(r.exit_code, 1);
    }
}

// A record written over the partial last record of a file, cut short by
// a file-size limit at an odd size: what the write reached beyond the
// file's old end is cut off and what it overwrote within it put back, so
// that no record is left half new.  When the move that puts it back fails
// too, the report says the torn record could not be mended.
struct OverwriteCutShort {
    const char *name;
    bool trapped;
    std::string fault;  // UNITIO_FAULT: the fourth move is the one that puts the bytes back
    std::string out, err;
    std::string file;
};

class DirectOverwrite : public ::testing::TestWithParam<OverwriteCutShort> {};

TEST_P(DirectOverwrite, CutShortLeavesTheRecordAsItWas) {
    const OverwriteCutShort &c = GetParam();
    TempDir dir;
    // Record 1 is whole and record 2 has only its first 8 bytes, so the old end of the file, at
    // 24, lies inside the record that is overwritten.
    const std::string old = std::string(16, 'a') + std::string(8, 'p');
    write_file(dir.file("d.bin"), old);
    std::vector<std::string> commands = {"opend 10 unformatted 16 d.bin"};
    if (c.trapped)
        commands.push_back("trap 1");
    // The read after the failed write shows what the same connection sees in record 2. Untrapped,
    // the script ends before it, so those cases expect no output.
    commands.insert(commands.end(), {"wd 10 2", "a1 16 b", "ew", "rd 10 2", "gt 16", "er"});
    std::vector<std::string> env;
    if (!c.fault.empty())
        env.push_back("UNITIO_FAULT=" + c.fault);
    RunResult r = records(dir, commands, env, [] {
        // The new record covers bytes 16 to 31, so 13 bytes fit below the limit: 8 over the old
        // "p" bytes and 5 beyond the old end.
        rlimit l{29, 29};
        setrlimit(RLIMIT_FSIZE, &l);
    });
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(read_file(dir.file("d.bin")), c.file);
}

const std::string too_large =
    "\r\nrun-time error F6422: WRITE(d.bin)\r\n- write of the file failed: file too large\r\n";
// Record 2 as read after a successful repair: the 8 old bytes, then zeros for the part the file
// does not have.
const std::string pppp_read = "t 'pppppppp" + zeros(8) + "'\n";

// When putting the bytes back fails, the file is still cut to 24 bytes but keeps 8 new "b" bytes,
// and the status is 6421 instead of 6422. The fault counts lseek calls by number, so a change in
// how many seeks come before the repair means choosing a new number here.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectOverwrite,
    ::testing::Values(
        OverwriteCutShort{"untrapped", false, "", "", too_large,
                          std::string(16, 'a') + std::string(8, 'p')},
        OverwriteCutShort{"trapped", true, "", "ew status 6422\n" + pppp_read, "",
                          std::string(16, 'a') + std::string(8, 'p')},
        OverwriteCutShort{"untrapped_and_the_bytes_not_put_back", false, "lseek/4:EIO", "",
                          "\r\nrun-time error F6421: WRITE(d.bin)\r\n- write of the file failed: "
                          "file too large; the torn record could not be cut off: positioning of "
                          "the file failed: input/output error\r\n",
                          std::string(16, 'a') + std::string(8, 'b')},
        OverwriteCutShort{"trapped_and_the_bytes_not_put_back", true, "lseek/4:EIO",
                          "ew status 6421\nt 'bbbbbbbb" + zeros(8) + "'\n", "",
                          std::string(16, 'a') + std::string(8, 'b')}),
    [](const ::testing::TestParamInfo<OverwriteCutShort> &info) { return info.param.name; });

}  // namespace
