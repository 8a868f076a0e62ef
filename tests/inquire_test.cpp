// INQUIRE by unit and by file, every answer; and io_flush, whose bytes
// are in the file when the program is killed after it.
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/script.h"
#include "unitio/unitio.h"

using namespace test;

namespace {

// The answer as the script driver logs it.
std::string answer(int opened, int exists, int unit, int at_end, const std::string &action,
                   int device, int scratch, const std::string &name) {
    // The tests compare the whole log text, so the order and spelling of these fields must match
    // the driver's line exactly. Each answer ends in a newline, which lets a case join several
    // with +. For example answer(0, 1, 7, 0, "none", 0, 0, "") gives "inquire opened=0 exists=1
    // unit=7 at_end=0 action=none device=0 scratch=0 name=''".
    return "inquire opened=" + std::to_string(opened) + " exists=" + std::to_string(exists) +
           " unit=" + std::to_string(unit) + " at_end=" + std::to_string(at_end) +
           " action=" + action + " device=" + std::to_string(device) +
           " scratch=" + std::to_string(scratch) + " name='" + name + "'\n";
}

struct InquireCase {
    const char *what;
    std::vector<std::string> commands;  // in a directory holding a.dat ("1\n") and link -> a.dat
    std::string answers;                // logged, with the values stored
    // Empty means the run must end with exit code 0; with any text here the test expects exit code
    // 1 as well.
    std::string err = "";
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of InquireCase; a
// failing case is then shown by its description.
void PrintTo(const InquireCase &c, std::ostream *os) { *os << c.what; }

// The plain TESTs below share this name but not this fixture: the instantiated suites are called
// ByUnit/Inquire and ByFile/Inquire, so the two kinds don't clash.
class Inquire : public ::testing::TestWithParam<InquireCase> {};

TEST_P(Inquire, Answers) {
    const InquireCase &c = GetParam();
    TempDir dir;
    write_file(dir.file("a.dat"), "1\n");
    ASSERT_EQ(symlink("a.dat", dir.file("link").c_str()), 0);
    // A link to itself can never be resolved, which gives the cases a name whose lookup fails for
    // a reason other than a missing file.
    ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
    RunOptions o;
    o.env = {"TMPDIR=" + dir.path};
    Logged l = logged_script(dir, c.commands, o);
    EXPECT_EQ(l.values, c.answers);
    EXPECT_EQ(l.run.err, c.err);
    EXPECT_EQ(l.run.exit_code, c.err.empty() ? 0 : 1);
    // Nothing is created, opened or cut by asking.
    EXPECT_EQ(read_file(dir.file("a.dat")), "1\n");
}

// Defined above both instantiations because objects in one file are initialised in order of
// definition.
const std::string nothing = "none";

// An unconnected unit in range exists but is not opened, while 40000 and -32768 do not exist;
// -34000 and -33000 lie outside that range too, yet answer as the console. Unit 6 is the console
// only until a file is opened on it. In the rewind case a.dat has one record, so the second item
// meets the end: at_end goes 0, 1, then back to 0. The console's end is shared: unit 5 reads up to
// it and unit 0 reports it as well.
INSTANTIATE_TEST_SUITE_P(
    ByUnit, Inquire,
    ::testing::Values(
        InquireCase{"a unit nothing has connected", {"inqu 7"}, answer(0, 1, 7, 0, nothing, 0, 0, "")},
        InquireCase{"a unit out of range", {"inqu 40000", "inqu -32768"},
                    answer(0, 0, 40000, 0, nothing, 0, 0, "") +
                        answer(0, 0, -32768, 0, nothing, 0, 0, "")},
        InquireCase{"the units of the console",
                    {"inqu 0", "inqu 5", "inqu 6", "inqu -34000", "inqu -33000"},
                    answer(1, 1, 0, 0, "readwrite", 1, 0, "CON") +
                        answer(1, 1, 5, 0, "readwrite", 1, 0, "CON") +
                        answer(1, 1, 6, 0, "readwrite", 1, 0, "CON") +
                        answer(1, 1, -34000, 0, "readwrite", 1, 0, "CON") +
                        answer(1, 1, -33000, 0, "readwrite", 1, 0, "CON")},
        InquireCase{"unit 6 once connected to a file", {"open 6 six.dat", "inqu 6"},
                    answer(1, 1, 6, 0, "readwrite", 0, 0, "six.dat")},
        InquireCase{"a file unit, at its end and after rewind",
                    {"open 10 ./a.dat", "inqu 10", "trap 2", "rd 10", "gi 0", "gi 1", "er", "inqu 10",
                     "rewind 10", "inqu 10"},
                    answer(1, 1, 10, 0, "readwrite", 0, 0, "./a.dat") + "0 i 1\n1 i 8\n" +
                        answer(1, 1, 10, 1, "readwrite", 0, 0, "./a.dat") +
                        answer(1, 1, 10, 0, "readwrite", 0, 0, "./a.dat")},
        InquireCase{"the actions of io_open_with",
                    {"openw 10 read a.dat", "openw 11 write b.dat", "openw 12 readwrite c.dat",
                     "inqu 10", "inqu 11", "inqu 12"},
                    answer(1, 1, 10, 0, "read", 0, 0, "a.dat") +
                        answer(1, 1, 11, 0, "write", 0, 0, "b.dat") +
                        answer(1, 1, 12, 0, "readwrite", 0, 0, "c.dat")},
        InquireCase{"the actions of io_open_with on devices",
                    {"openw 10 read NUL", "openw 11 write ERR", "inqu 10", "inqu 11"},
                    answer(1, 1, 10, 0, "read", 1, 0, "NUL") +
                        answer(1, 1, 11, 0, "write", 1, 0, "ERR")},
        InquireCase{"a scratch unit", {"openw 10 scratch name", "inqu 10"},
                    answer(1, 1, 10, 0, "readwrite", 0, 1, "")},
        InquireCase{"devices", {"open 10 con.txt", "open 11 NUL", "open 12 err", "inqu 10", "inqu 11", "inqu 12"},
                    answer(1, 1, 10, 0, "readwrite", 1, 0, "CON") +
                        answer(1, 1, 11, 0, "readwrite", 1, 0, "NUL") +
                        answer(1, 1, 12, 0, "readwrite", 1, 0, "ERR")},
        InquireCase{"a closed unit", {"open 10 a.dat", "close 10 0", "inqu 10"},
                    answer(0, 1, 10, 0, nothing, 0, 0, "")},
        InquireCase{"the end of the console's input", {"trap 2", "rd 5", "g 0", "er", "inqu 5", "inqu 0"},
                    "0 0x40E00000\n" + answer(1, 1, 5, 1, "readwrite", 1, 0, "CON") +
                        answer(1, 1, 0, 1, "readwrite", 1, 0, "CON")}),
    NameByWhat());

// Blanks around a name are dropped, and a connected file is matched by the file itself, not its
// spelling: link finds unit 10 and the answer carries the name given at OPEN, a.dat. CON answers
// -34000 until unit 9 is opened on it, then 9. Device names ignore case, and nul.x is still the
// device, but err.log and ./nul are files. The untrapped loop ends the run with no answer logged;
// trapped, the run goes on and only a.dat is answered.
INSTANTIATE_TEST_SUITE_P(
    ByFile, Inquire,
    ::testing::Values(
        InquireCase{"a missing file", {"inqf nothing.dat"}, answer(0, 0, 0, 0, nothing, 0, 0, "nothing.dat")},
        InquireCase{"a file that exists", {"inqf   a.dat  "}, answer(0, 1, 0, 0, nothing, 0, 0, "a.dat")},
        InquireCase{"a directory exists", {"inqf ."}, answer(0, 1, 0, 0, nothing, 0, 0, ".")},
        InquireCase{"a connected file under every path to it",
                    {"open 10 a.dat", "inqf a.dat", "inqf ./a.dat", "inqf link"},
                    answer(1, 1, 10, 0, "readwrite", 0, 0, "a.dat") +
                        answer(1, 1, 10, 0, "readwrite", 0, 0, "a.dat") +
                        answer(1, 1, 10, 0, "readwrite", 0, 0, "a.dat")},
        InquireCase{"the first unit in the order of connection",
                    {"open 12 x", "open 10 NUL", "open 11 nul.dat", "inqf Nul"},
                    answer(1, 1, 10, 0, "readwrite", 1, 0, "NUL")},
        InquireCase{"the console by its names", {"inqf con", "inqf USER", "open 9 CON", "inqf con.txt"},
                    answer(1, 1, -34000, 0, "readwrite", 1, 0, "CON") +
                        answer(1, 1, -34000, 0, "readwrite", 1, 0, "CON") +
                        answer(1, 1, 9, 0, "readwrite", 1, 0, "CON")},
        InquireCase{"a device no unit has", {"inqf ERR", "inqf nul.x"},
                    answer(0, 1, 0, 0, nothing, 1, 0, "ERR") + answer(0, 1, 0, 0, nothing, 1, 0, "NUL")},
        InquireCase{"names that look like devices but are files", {"inqf err.log", "inqf ./nul"},
                    answer(0, 0, 0, 0, nothing, 0, 0, "err.log") +
                        answer(0, 0, 0, 0, nothing, 0, 0, "./nul")},
        InquireCase{"a blank name", {"inqf    "}, answer(0, 0, 0, 0, nothing, 0, 0, "")},
        InquireCase{"a file made by a scratch unit is not found by a name",
                    {"openw 10 scratch a.dat", "inqf a.dat"}, answer(0, 1, 0, 0, nothing, 0, 0, "a.dat")},
        InquireCase{"a loop of symbolic links", {"inqf loop"}, "", report("F6412", "INQUIRE", "loop")},
        InquireCase{"a loop of symbolic links trapped", {"trap 1", "inqf loop", "inqf a.dat"},
                    answer(0, 1, 0, 0, nothing, 0, 0, "a.dat")}),
    NameByWhat());

// A device name whose device file is missing: a device that does not
// exist, beside one that does.
TEST(Inquire, ADeviceWithNothingBehindItDoesNotExist) {
    // The expected exists=0 for LPT4 holds only where this device file is absent.
    if (access("/dev/lp3", F_OK) == 0)
        GTEST_SKIP() << "this machine has /dev/lp3";
    TempDir dir;
    Logged l = logged_script(dir, {"inqf LPT4", "inqf nul"});
    // A missing device is an answer, not an error, so the run ends well without a trap.
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.values,
              answer(0, 0, 0, 0, nothing, 1, 0, "LPT4") + answer(0, 1, 0, 0, nothing, 1, 0, "NUL"));
}

TEST(Inquire, IsAStatementForTrapsAndReturnsItsStatus) {
    TempDir dir;
    ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
    Logged l = logged_script(dir, {"trap 1", "inqf loop", "inqu 10", "trap 1", "inqu 10"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    // Every command logs its status, trap included. The trapped failure returns 6412 and the run
    // goes on; an inquiry that succeeds returns 0 with or without a trap before it.
    EXPECT_EQ(l.statuses, (std::vector<std::string>{"trap 0", "inqf 6412", "inqu 0", "trap 0", "inqu 0"}));
}

// An INQUIRE that fails leaves nothing of an earlier answer, nor the
// bytes that were there, in the answer structure: a program that reads
// it after a trapped failure finds it empty.
TEST(Inquire, AFailedOneClearsItsAnswer) {
    TempDir dir;
    ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
    std::string closed = dir.file("closed");
    ASSERT_EQ(mkdir(closed.c_str(), 0700), 0);  // root's, not searchable by the user below
    // The other user must be able to get into the outer directory, so that the refusal comes from
    // closed and not from here.
    ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
    struct Case {
        const char *what;
        std::string command;
        std::string status;
        // Below zero, the program runs as the user running the tests.
        int uid = -1;
    };
    const Case cases[] = {
        {"a loop of symbolic links", "inqfc loop", "inqfc 6412"},
        {"a folder that may not be searched", "inqfc closed/x.dat", "inqfc 6414", 65534},
    };
    for (const Case &c : cases) {
        if (c.uid >= 0 && geteuid() != 0)
            continue;  // only root can run the program as another user
        RunOptions o;
        o.uid = c.uid;
        Logged l = logged_script(dir, {"trap 1", c.command}, o);
        EXPECT_EQ(l.run.exit_code, 0) << c.what << l.run.err;
        EXPECT_EQ(l.statuses, (std::vector<std::string>{"trap 0", c.status})) << c.what;
        EXPECT_EQ(l.values, "inquire failed: answer cleared\n") << c.what;
    }
}

TEST(Inquire, AZeroByteInTheNameIsAnInvalidNameAndClearsTheAnswer) {
    TempDir dir;
    write_file(dir.file("a"), "1\n");
    // The length 2 keeps the zero byte, where a plain literal would end. The part before it names
    // a file that exists, so a name cut at the zero would be found and the call would succeed.
    std::string name = dir.file("a") + std::string("\0b", 2);
    io_inquiry a;
    // The fill makes any byte left untouched show up below. The comparison covers the whole
    // structure, padding included, so clearing it field by field may not be enough.
    memset(&a, 0x55, sizeof a);
    // This call runs inside the test program itself, where an untrapped error would not simply
    // return its status.
    io_trap(io_trap_error);
    EXPECT_EQ(io_inquire_file(name.data(), static_cast<int4>(name.size()), &a), io_error_invalid_name);
    io_inquiry cleared;
    memset(&cleared, 0, sizeof cleared);
    EXPECT_EQ(memcmp(&a, &cleared, sizeof a), 0);
}

TEST(Inquire, ANameLongerThan259CharactersIsCutAsByOpen) {
    TempDir dir;
    // The different tails, XYZ and QQ, lie past the 259 characters kept, so the report must show
    // the n's alone.
    std::string name(259, 'n');
    Logged l = logged_script(dir, {"open 10 " + name + "XYZ", "inqf " + name + "QQ"});
    EXPECT_EQ(l.run.exit_code, 1);  // no file system takes a name of 259 characters
    EXPECT_EQ(l.run.err, report("F6412", "OPEN", name));
    // The failed OPEN ended the first run before its inqf, so the inquiry needs a run of its own,
    // trapped to log its status.
    Logged asked = logged_script(dir, {"trap 1", "inqf " + name + "QQ"});
    EXPECT_EQ(asked.statuses, (std::vector<std::string>{"trap 0", "inqf 6412"}));
}

/* io_flush ------------------------------------------------------------------- */

// A run killed after its flush: the flushed records are in the file, the
// later ones, still in the buffer, are not; without the flush the file
// is empty.
TEST(Flush, ItsBytesOutliveAKilledProcess) {
    for (bool flushed : {true, false}) {
        TempDir dir;
        std::vector<std::string> commands = {"open 10 f.dat", "w 10", "t first", "ew"};
        if (flushed)
            commands.push_back("flush 10");
        commands.insert(commands.end(), {"w 10", "t second", "ew", "crash"});
        RunOptions o;
        o.cwd = dir.path;
        RunResult r = script(commands, o);
        // Death by signal matters: after a normal end even an unflushed record is in the file, as
        // the next test shows with its last one.
        EXPECT_TRUE(r.signalled);
        EXPECT_EQ(read_file(dir.file("f.dat")), flushed ? " first\r\n" : "") << flushed;
    }
}

TEST(Flush, ThenMoreRecordsFollowInOrder) {
    TempDir dir;
    // The second flush in a row has nothing new to write and must not repeat the record. After the
    // rewind both records are read back, so the third write lands behind them.
    Logged l = logged_script(dir, {"open 10 f.dat", "w 10", "i 1", "ew", "flush 10", "flush 10",
                                   "w 10", "i 2", "ew", "flush 10", "rewind 10", "rd 10", "gi 0",
                                   "er", "rd 10", "gi 1", "er", "w 10", "i 3", "ew"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.values, "0 i 1\n1 i 2\n");
    // An integer takes 12 columns, 11 blanks and the digit, and each record ends in CR LF.
    EXPECT_EQ(read_file(dir.file("f.dat")),
              std::string(11, ' ') + "1\r\n" + std::string(11, ' ') + "2\r\n" +
                  std::string(11, ' ') + "3\r\n");
}

TEST(Flush, DoesNothingOnTheConsoleAndOnUnitsNothingConnected) {
    TempDir dir;
    Logged l = logged_script(dir, {"w -34000", "t open line", "ew", "flush -34000", "flush 6",
                                   "flush 7", "flush 0", "open 10 nul", "flush 10"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.run.out, "open line\r\n");
    // Flushing unit 7, which nothing connected, must not create a file for it.
    EXPECT_EQ(entries_of(dir.path), (std::map<std::string, std::string>{}));
    // The first three statuses belong to w, t and ew; from index 3 on come the flushes and the
    // open, each compared from its blank onwards.
    for (size_t i = 3; i < l.statuses.size(); ++i)
        EXPECT_EQ(l.statuses[i].substr(l.statuses[i].find(' ')), " 0") << l.statuses[i];
}

TEST(Flush, ReportsAsAWriteAndTraps) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    // The fault is set after ew, when the record is already complete in the buffer, so it is the
    // flush that meets it.
    RunResult full = script({"open 10 f.dat", "w 10", "i 1", "ew", "fault write ENOSPC", "flush 10"}, o);
    EXPECT_EQ(full.exit_code, 1);
    EXPECT_EQ(full.err, report("F6422", "WRITE", "f.dat"));

    Logged trapped = logged_script(dir, {"open 11 g.dat", "w 11", "i 1", "ew", "fault write EIO",
                                         "trap 1", "flush 11", "w 11", "i 2", "ew"});
    EXPECT_EQ(trapped.run.exit_code, 0) << trapped.run.err;
    // Counting from 0, the commands before it are open, w, i, ew, fault and trap, so the flush is
    // number 6. EIO gives 6421 where ENOSPC gave 6422.
    EXPECT_EQ(trapped.statuses[6], "flush 6421");
    // The record of the statement that ended well is kept for the next write.
    EXPECT_EQ(read_file(dir.file("g.dat")),
              std::string(11, ' ') + "1\r\n" + std::string(11, ' ') + "2\r\n");

    // Unlike INQUIRE, which answers exists=0 for unit 40000, a flush of it is an error, and its
    // report names no statement.
    RunResult range = script({"flush 40000"}, o);
    EXPECT_EQ(range.err, report_no_statement("F6314"));
}

}  // namespace
