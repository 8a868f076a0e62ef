// io_open_with: each status, action and position, their combinations,
// scratch files and appending, with the exact report or status of each
// and every file left behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/fifo_reader.h"
#include "support/script.h"

using namespace test;

namespace {

using Files = std::map<std::string, std::string>;

// Numbers stand right-aligned in 12 columns and end in CR LF, so record("1") is 11 blanks, the
// digit and the line end, 14 bytes in all. The digits may be at most 12 characters: with more, the
// unsigned subtraction wraps to a huge count and the string constructor throws.
std::string record(const std::string &digits) {
    return std::string(12 - digits.size(), ' ') + digits + "\r\n";
}
// What the script commands "w 10", "i 1", "ew" (or "i 2", "i 3") put in a file. The expected files
// below are these joined in the order of writing, so one + two also says that the second record
// did not cut the first.
const std::string one = record("1"), two = record("2"), three = record("3");

// The report of options that contradict each other or are unknown.
std::string options_report(const std::string &name) {
    // The name is the one given to the open, unchanged; a blank name leaves the parentheses empty,
    // as OPEN(). Trapped, the same refusal returns 6412.
    return "\r\nrun-time error F6412: OPEN(" + name +
           ")\r\n- contradictory or unknown options of the open\r\n";
}

// The cases fill this by position, so a new member belongs at the end with a default, as log and
// out have; anywhere else it would shift the values of every case.
struct OptionCase {
    const char *what;
    Files before;                       // the working directory before the run
    std::vector<std::string> commands;  // script commands
    std::string err;                    // the exact reports
    int exit_code;
    // Compared as a whole map of names to bytes, so a file that is missing, changed or left over
    // fails the case, and the order of the directory listing does not matter.
    Files after;                        // every entry of the directory afterwards
    std::string log = "";               // values stored by the items
    std::string out = "";               // standard output
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionCase. A failed case is then shown by its description instead of a dump of its bytes.
void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.what; }

// The instantiations run as suites named Statuses/OpenWith, Actions/OpenWith and so on. The plain
// TEST(OpenWith, ...) cases further down form a suite named OpenWith without a prefix, so the two
// kinds of fixture do not meet in one suite.
class OpenWith : public ::testing::TestWithParam<OptionCase> {};

// Scratch files would be made in the working directory too (TMPDIR), so
// that anything they left would show among its entries.
TEST_P(OpenWith, GivesTheStatusAndLeavesTheFiles) {
    const OptionCase &c = GetParam();
    TempDir dir;
    // The files must exist before the script starts, since several cases turn on whether the open
    // finds one there.
    for (const auto &[name, bytes] : c.before)
        write_file(dir.file(name), bytes);
    RunOptions o;
    o.env = {"TMPDIR=" + dir.path};
    Logged l = logged_script(dir, c.commands, o);
    EXPECT_EQ(l.run.err, c.err);
    EXPECT_EQ(l.run.exit_code, c.exit_code);
    EXPECT_EQ(l.run.out, c.out);
    EXPECT_EQ(l.values, c.log);
    EXPECT_EQ(entries_of(dir.path), c.after);
}

// How each status treats a file that exists and one that does not. With "replace" the script ends
// in a failed console read before unit 10 gets any output, so the 3000 bytes can only have gone at
// the open itself. With "old" the open leaves the bytes alone and the first output, made at the
// start of the file, cuts them: "old\n" becomes just the record of 1.
INSTANTIATE_TEST_SUITE_P(
    Statuses, OpenWith,
    ::testing::Values(
        OptionCase{"old a missing file is not found and not created", {}, {"openw 10 old data.dat"},
                   report("F6416", "OPEN", "data.dat"), 1, {}},
        OptionCase{"old an existing file is read as it is",
                   {{"data.dat", "x y\n"}},
                   {"openw 10 old data.dat", "rd 10", "gt 0 1", "er"},
                   "", 0, {{"data.dat", "x y\n"}}, "0 t 'x'\n"},
        OptionCase{"old an existing file is cut by its first output as by io_open",
                   {{"data.dat", "old\n"}}, {"openw 10 old data.dat", "w 10", "i 1", "ew"}, "", 0,
                   {{"data.dat", one}}},
        OptionCase{"new a missing file is created empty", {}, {"openw 10 new n.dat"}, "", 0,
                   {{"n.dat", ""}}},
        OptionCase{"new an existing file is refused and kept", {{"n.dat", "keep\n"}},
                   {"openw 10 new n.dat"}, report("F6415", "OPEN", "n.dat"), 1, {{"n.dat", "keep\n"}}},
        OptionCase{"replace an existing file is empty before any output",
                   {{"r.dat", std::string(3000, 'o')}},
                   {"openw 10 replace r.dat", "rd -33000", "g 0", "er"},
                   report("F6501", "READ", "CON"), 1, {{"r.dat", ""}}},
        OptionCase{"replace a missing file is created", {}, {"openw 10 replace r.dat"}, "", 0,
                   {{"r.dat", ""}}},
        OptionCase{"replace then output holds only the new records", {{"r.dat", "1 2 3\n"}},
                   {"openw 10 replace r.dat", "w 10", "i 1", "ew"}, "", 0, {{"r.dat", one}}},
        OptionCase{"scratch ignores the name and leaves nothing",
                   {},
                   {"openw 10 scratch s.dat", "w 10", "i 1", "ew", "w 10", "i 2", "ew", "rewind 10",
                    "rd 10", "gi 0", "er", "rd 10", "gi 1", "er"},
                   "", 0, {}, "0 i 1\n1 i 2\n"},
        OptionCase{"scratch with a blank name asks for no name", {}, {"openw 10 scratch "}, "", 0,
                   {}}),
    NameByWhat());

// What each action permits, and when a refusal comes. The contradictory replace|read must leave
// "keep\n" in place, so the options are checked before the file is touched; likewise a WRITE
// refused on a unit for reading comes before the cut. With readwrite the output follows the record
// just read, giving "5\n" and then the record of 1. A scratch file is named SCRATCH in later
// reports, but a contradiction in its options is reported under the name that was given.
INSTANTIATE_TEST_SUITE_P(
    Actions, OpenWith,
    ::testing::Values(
        OptionCase{"read takes input and refuses output before the cut",
                   {{"c.dat", "5\n"}},
                   {"openw 10 read c.dat", "rd 10", "gi 0", "er", "w 10", "i 1", "ew"},
                   report("F6421", "WRITE", "c.dat"), 1, {{"c.dat", "5\n"}}, "0 i 5\n"},
        OptionCase{"write takes output and refuses input",
                   {{"c.dat", "5\n"}},
                   {"openw 10 write c.dat", "w 10", "i 1", "ew", "rd 10", "gi 0", "er"},
                   report("F6500", "READ", "c.dat"), 1, {{"c.dat", one}}},
        OptionCase{"readwrite takes both",
                   {{"c.dat", "5\n"}},
                   {"openw 10 readwrite c.dat", "rd 10", "gi 0", "er", "w 10", "i 1", "ew"},
                   "", 0, {{"c.dat", "5\n" + one}}, "0 i 5\n"},
        OptionCase{"read on a new file is a contradiction", {}, {"openw 10 new|read n.dat"},
                   options_report("n.dat"), 1, {}},
        OptionCase{"read on a replaced file is a contradiction", {{"r.dat", "keep\n"}},
                   {"openw 10 replace|read r.dat"}, options_report("r.dat"), 1,
                   {{"r.dat", "keep\n"}}},
        OptionCase{"read on a scratch file is a contradiction", {}, {"openw 10 scratch|read x"},
                   options_report("x"), 1, {}},
        OptionCase{"a scratch file for writing only refuses input", {},
                   {"openw 10 scratch|write", "w 10", "i 1", "ew", "rewind 10", "rd 10", "gi 0",
                    "er"},
                   report("F6500", "READ", "SCRATCH"), 1, {}},
        OptionCase{"a console unit for reading only refuses output", {},
                   {"openw 10 read CON", "w 10", "t hi", "ew"}, report("F6421", "WRITE", "CON"), 1,
                   {}},
        OptionCase{"a console unit for writing only writes", {},
                   {"openw 10 write|old con", "w 10", "t hi", "ew"}, "", 0, {}, "", "hi\r\n"},
        OptionCase{"new on a device name finds it existing", {}, {"openw 10 new NUL"},
                   report("F6415", "OPEN", "NUL"), 1, {}},
        OptionCase{"replace on NUL discards the output", {},
                   {"openw 10 replace nul", "w 10", "i 1", "ew"}, "", 0, {}}),
    NameByWhat());

// Appending completes the last record only when output comes: "1 2" gets CR LF, "1 2\r" gets just
// the LF, and "1 2\r\n" gets nothing. Without output the file keeps its bytes, and after a rewind
// the output starts at the beginning, so the old data is cut and no line end is added. A backspace
// straight after the open goes to the start of the unfinished last record, so "7\n1 2" then yields
// 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Positions, OpenWith,
    ::testing::Values(
        OptionCase{"append after a last record with its line end", {{"a.dat", "1 2\r\n"}},
                   {"openw 10 append a.dat", "w 10", "i 3", "ew"}, "", 0,
                   {{"a.dat", "1 2\r\n" + three}}},
        OptionCase{"append on the file the unit has from io_open", {{"a.dat", "1 2\r\n"}},
                   {"open 10 a.dat", "openw 10 append a.dat", "w 10", "i 3", "ew"}, "", 0,
                   {{"a.dat", "1 2\r\n" + three}}},
        OptionCase{"append after a last record without its line end", {{"a.dat", "1 2"}},
                   {"openw 10 append a.dat", "w 10", "i 3", "ew", "w 10", "i 1", "ew"}, "", 0,
                   {{"a.dat", "1 2\r\n" + three + one}}},
        OptionCase{"append after a last record ended by CR alone", {{"a.dat", "1 2\r"}},
                   {"openw 10 append a.dat", "w 10", "i 3", "ew"}, "", 0,
                   {{"a.dat", "1 2\r\n" + three}}},
        OptionCase{"append to a file opened for writing only", {{"a.dat", "1 2"}},
                   {"openw 10 append|write a.dat", "w 10", "i 3", "ew"}, "", 0,
                   {{"a.dat", "1 2\r\n" + three}}},
        OptionCase{"append to an empty file", {{"a.dat", ""}},
                   {"openw 10 append a.dat", "w 10", "i 3", "ew"}, "", 0, {{"a.dat", three}}},
        OptionCase{"append to a missing file creates it", {},
                   {"openw 10 append a.dat", "w 10", "i 3", "ew"}, "", 0, {{"a.dat", three}}},
        OptionCase{"append without output leaves the file as it was", {{"a.dat", "1 2"}},
                   {"openw 10 append a.dat"}, "", 0, {{"a.dat", "1 2"}}},
        OptionCase{"append starts at the end of the data", {{"a.dat", "1 2\n"}},
                   {"openw 10 append a.dat", "rd 10", "gi 0", "er"},
                   report("F6501", "READ", "a.dat"), 1, {{"a.dat", "1 2\n"}}},
        OptionCase{"append then backspace reads the last record", {{"a.dat", "7\n1 2"}},
                   {"openw 10 append a.dat", "backspace 10", "rd 10", "gi 0", "gi 1", "er"}, "", 0,
                   {{"a.dat", "7\n1 2"}}, "0 i 1\n1 i 2\n"},
        OptionCase{"append then rewind cuts at the start", {{"a.dat", "1 2"}},
                   {"openw 10 append a.dat", "rewind 10", "w 10", "i 3", "ew"}, "", 0,
                   {{"a.dat", three}}},
        OptionCase{"rewind is the start of the file as for io_open", {{"a.dat", "old\n"}},
                   {"openw 10 rewind a.dat", "w 10", "i 3", "ew"}, "", 0, {{"a.dat", three}}},
        OptionCase{"append to NUL", {}, {"openw 10 append NUL", "w 10", "i 3", "ew"}, "", 0, {}}),
    NameByWhat());

// At most one option of each kind may be given, and the option word may also be a plain number,
// which is how unknown bits and a negative word are tried. readwrite is an action of its own, not
// a way to write read|write, which is refused. Bad options are reported before a blank name leads
// to a request for one.
INSTANTIATE_TEST_SUITE_P(
    Combinations, OpenWith,
    ::testing::Values(
        OptionCase{"two statuses", {}, {"openw 10 old|new x"}, options_report("x"), 1, {}},
        OptionCase{"two actions", {}, {"openw 10 read|write x"}, options_report("x"), 1, {}},
        OptionCase{"two positions", {}, {"openw 10 append|rewind x"}, options_report("x"), 1, {}},
        OptionCase{"an unknown option", {}, {"openw 10 1024 x"}, options_report("x"), 1, {}},
        OptionCase{"a negative options word", {}, {"openw 10 -1 x"}, options_report("x"), 1, {}},
        OptionCase{"bad options with a blank name ask for no name", {}, {"openw 10 old|new  "},
                   options_report(""), 1, {}},
        OptionCase{"one of each kind", {{"a.dat", "1"}},
                   {"openw 10 old|readwrite|append a.dat", "w 10", "i 3", "ew"}, "", 0,
                   {{"a.dat", "1\r\n" + three}}},
        OptionCase{"a scratch file appended to", {},
                   {"openw 10 scratch|append", "w 10", "i 3", "ew", "rewind 10", "rd 10", "gi 0",
                    "er"},
                   "", 0, {}, "0 i 3\n"}),
    NameByWhat());

// A unit is tied to the file and not to the spelling of its path: ./a.dat and a.dat are the same
// file. The bytes tell whether a connection was kept. If unit 10 keeps it, the second record
// follows the first, one + two; a new connection made by replace leaves only two. A refused open
// must come before the old connection is given up, or the case with missing.dat would lose its
// second record.
INSTANTIATE_TEST_SUITE_P(
    OtherRules, OpenWith,
    ::testing::Values(
        OptionCase{"another unit under another path is refused", {{"a.dat", "x"}},
                   {"open 10 a.dat", "openw 11 old ./a.dat"}, report("F6413", "OPEN", "./a.dat"), 1,
                   {{"a.dat", "x"}}},
        OptionCase{"old on the unit's own file keeps its connection", {},
                   {"open 10 a.dat", "w 10", "i 1", "ew", "openw 10 old ./a.dat", "w 10", "i 2",
                    "ew"},
                   "", 0, {{"a.dat", one + two}}},
        OptionCase{"replace on the unit's own file makes a new connection", {},
                   {"open 10 a.dat", "w 10", "i 1", "ew", "openw 10 replace a.dat", "w 10", "i 2",
                    "ew"},
                   "", 0, {{"a.dat", two}}},
        OptionCase{"a refused status leaves the unit's connection as it was", {},
                   {"open 10 a.dat", "w 10", "i 1", "ew", "trap 1", "openw 10 old missing.dat",
                    "w 10", "i 2", "ew"},
                   "", 0, {{"a.dat", one + two}}},
        OptionCase{"a trapped status connects nothing", {{"x", "x"}},
                   {"trap 1", "openw 10 new x", "trap 1", "openw 10 old y", "w -34000", "t on",
                    "ew"},
                   "", 0, {{"x", "x"}}, "", "on\r\n"},
        OptionCase{"a scratch file replaces the unit's connection", {},
                   {"open 10 a.dat", "w 10", "i 1", "ew", "openw 10 scratch", "w 10", "i 2", "ew",
                    "w -34000", "t done", "ew"},
                   "", 0, {{"a.dat", one}}, "", "done\r\n"}),
    NameByWhat());

// Each run has its own directory, and both directories must last until the comparison, because
// their entries are read only after the second run.
struct ScriptRun {
    TempDir dir;
    RunResult result;
};

// With no option io_open_with is io_open: the same bytes, reports and
// files in every case of io_open's rules tried here.
TEST(OpenWith, NoOptionsIsIoOpen) {
    // Each script starts with an io_open and is run twice, once as it stands and once rewritten
    // for io_open_with. No expected output is written down: the first run is the expectation for
    // the second, so a script added here needs only its commands.
    const std::vector<std::vector<std::string>> scripts = {
        {"open 10 izlaz.dat"},
        {"open 10 data", "rd 10", "g 0", "er", "w 10", "i 1", "ew"},
        {"open 10 a.dat", "w 10", "i 1", "ew", "open 10 ./a.dat", "w 10", "i 2", "ew"},
        {"open 10 a.dat", "open 11 link"},
        {"open 10   ", "w 10", "i 1", "ew"},
        {"open 10 ulaz.dat", "rd 10", "g 0", "er"},
        {"open 10 CON", "w 10", "t hi", "ew", "open 11 nul", "w 11", "t x", "ew"},
    };
    for (const auto &commands : scripts) {
        // Index 0 holds the io_open run and index 1 the io_open_with run.
        ScriptRun runs[2];
        for (int with = 0; with < 2; ++with) {
            ScriptRun &r = runs[with];
            write_file(r.dir.file("data"), "1 2\n3 4\n");
            write_file(r.dir.file("a.dat"), "old");
            // The target is relative, so the link leads to the a.dat of its own directory in each
            // run. Opening it on unit 11 tries the same file under a second name.
            ASSERT_EQ(symlink("a.dat", r.dir.file("link").c_str()), 0);
            std::vector<std::string> c = commands;
            // An open line gets the options word 0 after its unit: "open 10 a.dat" becomes "openw
            // 10 0 a.dat". The first blank from position 5 on ends the unit number, and what
            // follows is copied with its blanks, so a blank name stays blank. A line without a
            // blank after the unit would make the last substr throw.
            for (std::string &line : c)
                if (with && line.rfind("open ", 0) == 0)
                    line = "openw " + line.substr(5, line.find(' ', 5) - 5) + " 0" +
                           line.substr(line.find(' ', 5));
            RunOptions o;
            // The scripts use relative names, so the reports of both runs can be compared byte for
            // byte although the directories differ.
            o.cwd = r.dir.path;
            o.args = {"--", "word.dat"};
            r.result = script(c, o);
        }
        EXPECT_EQ(runs[1].result.err, runs[0].result.err) << commands[0];
        EXPECT_EQ(runs[1].result.out, runs[0].result.out) << commands[0];
        EXPECT_EQ(runs[1].result.exit_code, runs[0].result.exit_code) << commands[0];
        EXPECT_EQ(entries_of(runs[1].dir.path), entries_of(runs[0].dir.path)) << commands[0];
    }
}

// Trapped, every refusal returns its number and leaves the unit
// unconnected; a unit out of range returns 6314 as io_open does.
TEST(OpenWith, TrappedRefusalsReturnTheirNumbers) {
    TempDir dir;
    write_file(dir.file("e.dat"), "x");
    // "trap 1" covers one operation, so it stands before each refusal that would otherwise end the
    // run. The unit out of range has none of its own: its 6314 comes back as a status.
    Logged l = logged_script(dir, {"trap 1", "openw 10 old missing.dat", "trap 1", "openw 10 new e.dat",
                                   "trap 1", "openw 10 old|new e.dat", "trap 1", "openw 10 scratch|read",
                                   "openw 40000 old e.dat", "inqu 10"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.statuses,
              (std::vector<std::string>{"trap 0", "openw 6416", "trap 0", "openw 6415", "trap 0",
                                        "openw 6412", "trap 0", "openw 6412", "openw 6314",
                                        "inqu 0"}));
    // Unit 10 is still a valid unit that nothing is connected to: exists=1 with opened=0, and no
    // name, action or scratch mark remains from the four refused opens.
    EXPECT_EQ(l.values, "inquire opened=0 exists=1 unit=10 at_end=0 action=none device=0 scratch=0 name=''\n");
    EXPECT_EQ(entries_of(dir.path), (Files{{"e.dat", "x"}}));
}

// A WRITE on a unit opened for reading only, trapped, fails at its end
// call, whether its items are few or 12,000 bytes of them (more than the
// item store keeps before a WRITE on a file unit lays them out as they
// come): the same status, and nothing written.
TEST(OpenWith, AWriteOfAnyLengthOnAUnitForReadingFailsAtItsEnd) {
    TempDir dir;
    write_file(dir.file("c.dat"), "5\n");
    // The second WRITE carries six items of 2000 characters, 12,000 in all. The closing read shows
    // that the unit stays usable and that its position did not move, since it still gets the 5 of
    // the first record.
    Logged l = logged_script(dir, {"openw 10 read c.dat", "trap 1", "w 10", "i 1", "ew", "trap 1",
                                   "w 10", "tn 2000 u", "tn 2000 v", "tn 2000 w", "tn 2000 x",
                                   "tn 2000 y", "tn 2000 z", "ew", "rd 10", "gi 0", "er"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    // The items return 0 even on the unit for reading; only the end call of each WRITE gives 6421.
    // A caller that checks the items alone would miss the refusal.
    EXPECT_EQ(l.statuses,
              (std::vector<std::string>{"openw 0", "trap 0", "w 0", "i 0", "ew 6421", "trap 0",
                                        "w 0", "tn 0", "tn 0", "tn 0", "tn 0", "tn 0", "tn 0",
                                        "ew 6421", "rd 0", "gi 0", "er 0"}));
    EXPECT_EQ(l.values, "0 i 5\n");
    EXPECT_EQ(entries_of(dir.path), (Files{{"c.dat", "5\n"}}));
}

/* Access as an unprivileged user ------------------------------------------ */

struct AccessCase {
    // No exit code is kept here: the test expects 0 when err is empty and 1 otherwise.
    const char *what;
    mode_t mode;                        // of a.dat, which holds "1 2"
    std::vector<std::string> commands;
    std::string err;
    std::string after;                  // a.dat afterwards
};

void PrintTo(const AccessCase &c, std::ostream *os) { *os << c.what; }

class OpenWithAccess : public ::testing::TestWithParam<AccessCase> {};

TEST_P(OpenWithAccess, HasNoFallback) {
    // Only root can switch to another user, and root itself passes the permission bits, so as any
    // other user the modes below could not be tried as meant.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    const AccessCase &c = GetParam();
    TempDir dir;
    write_file(dir.file("a.dat"), "1 2");
    chmod(dir.file("a.dat").c_str(), c.mode);
    RunOptions o;
    o.cwd = dir.path;
    // The file belongs to the user running the test, so for this uid the last digit of the mode
    // decides: 4 in 0444 permits reading only, 2 in 0222 writing only.
    o.uid = 65534;
    RunResult r = script(c.commands, o);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_code, c.err.empty() ? 0 : 1);
    chmod(dir.file("a.dat").c_str(), 0644);
    EXPECT_EQ(read_file(dir.file("a.dat")), c.after);
}

// A named action must be granted in full or the open fails with F6414; only an open that names
// none falls back to reading. In the last case no line end is put between the old bytes and the
// new record, so the file holds "1 2" directly followed by the 12 columns of the 3.
INSTANTIATE_TEST_SUITE_P(
    Modes, OpenWithAccess,
    ::testing::Values(
        AccessCase{"readwrite on a read only file", 0444, {"openw 10 readwrite a.dat"},
                   report("F6414", "OPEN", "a.dat"), "1 2"},
        AccessCase{"write on a read only file", 0444, {"openw 10 write a.dat"},
                   report("F6414", "OPEN", "a.dat"), "1 2"},
        AccessCase{"read on a write only file", 0222, {"openw 10 read a.dat"},
                   report("F6414", "OPEN", "a.dat"), "1 2"},
        AccessCase{"no action falls back to reading a read only file", 0444,
                   {"open 10 a.dat", "rd 10", "gi 0", "er"}, "", "1 2"},
        // The last byte of a file that may not be read cannot be looked at:
        // its last record is taken as ended.
        AccessCase{"append to a file that may only be written", 0222,
                   {"openw 10 write|append a.dat", "w 10", "i 3", "ew"}, "", "1 2" + three}),
    NameByWhat());

/* Scratch files ------------------------------------------------------------ */

struct ScratchRun {
    // Two directories, so that a leftover can be told apart: one made under TMPDIR or one made in
    // the working directory.
    TempDir dir;  // the working directory
    TempDir tmp;  // TMPDIR
    Logged logged;
};

void run_scratch(ScratchRun &s, const std::vector<std::string> &commands,
                 std::vector<std::string> env = {}) {
    RunOptions o;
    o.env = env;
    o.env.push_back("TMPDIR=" + s.tmp.path);
    std::vector<std::string> c;
    // The path of the temporary folder is known only at run time, so a bare "entries" in the
    // commands is completed here. The command logs how many entries the folder holds at that point
    // of the script.
    for (const std::string &line : commands)
        c.push_back(line == "entries" ? "entries " + s.tmp.path : line);
    s.logged = logged_script(s.dir, c, o);
}

// No name reaches a scratch file while it is open, after its close, after
// the end of the run or after a report; on a file system without unnamed
// files (O_TMPFILE refused) the name it is made under goes at once.
// A named pipe, or a pipe reached by path as a shell's >(...) leaves it,
// has nothing to cut: replacing it opens it, and its reader gets the
// records.
TEST(ReplaceStatus, OnAPipeThatHasAReaderOpensIt) {
    for (const char *options : {"replace", "replace|write", "replace|readwrite"}) {
        TempDir dir;
        std::string fifo = dir.file("out.fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
        // The reader has to be there before the program runs, because opening a named pipe for
        // writing only waits until some process has it open for reading.
        FifoReader reader(fifo);
        ASSERT_TRUE(reader.opened());
        RunOptions o;
        o.cwd = dir.path;
        RunResult r = script({std::string("openw 10 ") + options + " out.fifo", "w 10", "i 1", "ew",
                              "close 10 0"},
                             o);
        // Taken after the script has ended: the program's end of the pipe is closed by then, so
        // the reader can meet the end of the data.
        const std::string &got = reader.join();
        EXPECT_EQ(r.err, "") << options;
        EXPECT_EQ(r.exit_code, 0) << options;
        EXPECT_EQ(got, one) << options;
    }
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The child's descriptors are closed before it is set up: it reaches
    // the test's pipe through the test's own descriptor, by path.
    RunOptions o;
    // On Linux /proc/<pid>/fd/<n> leads to the descriptor of another process, here the write end
    // held by the test.
    std::string writer = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(ends[1]);
    o.in_child = [writer] {
        int fd = open(writer.c_str(), O_WRONLY);
        // Descriptor 63 is the one the script then opens as /dev/fd/63. The code 124 differs from
        // the 0 and 1 the program's runs end with here, so a failed set-up shows as such, and
        // _exit skips the exit handlers inherited from the test process.
        if (fd < 0 || dup2(fd, 63) != 63)
            _exit(124);
        close(fd);
    };
    RunResult r = script({"openw 10 replace /dev/fd/63", "w 10", "i 2", "ew"}, o);
    // The test's own write end must go before the loop below, or read would wait for ever instead
    // of returning 0. Reading only after the run is fine because the single 14-byte record fits in
    // the pipe's buffer.
    close(ends[1]);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(ends[0], buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<size_t>(n));
    close(ends[0]);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(got, two);
}

TEST(ScratchFiles, LeaveNothingAnywhere) {
    // The folder is counted three times: with unit 10 open, after its close, and with unit 11 open
    // at the end of the script, which leaves that unit for the end of the run to close.
    const std::vector<std::string> commands = {
        "openw 10 scratch", "w 10", "tn 3000 s", "ew", "entries", "rewind 10", "rd 10", "gt 0 4",
        "er", "close 10 0", "entries", "openw 11 scratch", "w 11", "i 2", "ew", "entries"};
    // The second value refuses the unnamed file, so the file is made under a name that is then
    // removed. Both ways must give the same log and leave both directories empty.
    for (const char *fault : {"", "open/1:EOPNOTSUPP"}) {
        ScratchRun s;
        run_scratch(s, commands, {std::string("UNITIO_FAULT=") + fault});
        EXPECT_EQ(s.logged.run.exit_code, 0) << fault << s.logged.run.err;
        // "gt 0 4" takes the first 4 of the 3000 characters, which shows that the data can be read
        // back from a file no directory lists.
        EXPECT_EQ(s.logged.values, "entries 0\n0 t 'ssss'\nentries 0\nentries 0\n") << fault;
        EXPECT_EQ(entries_of(s.tmp.path), Files{}) << fault;
        EXPECT_EQ(entries_of(s.dir.path), Files{}) << fault;

        // This run ends in a report, with unit 10 still connected: the console read fails with
        // F6501, so the clean-up cannot rely on a normal end.
        ScratchRun reported;
        run_scratch(reported, {"openw 10 scratch", "w 10", "i 1", "ew", "entries", "rd -33000", "g 0",
                               "er"},
                    {std::string("UNITIO_FAULT=") + fault});
        EXPECT_EQ(reported.logged.run.err, report("F6501", "READ", "CON")) << fault;
        EXPECT_EQ(reported.logged.values, "entries 0\n") << fault;
        EXPECT_EQ(entries_of(reported.tmp.path), Files{}) << fault;
    }
}

// Where the name a scratch file is made under cannot be removed, the file
// is refused: no name may lead to it.
TEST(ScratchFiles, ANameThatCannotBeRemovedIsNoScratchFile) {
    ScratchRun s;
    // The open fault forces the way that makes a name, which is where the removal matters, and the
    // unlink fault must be set before the open. The folder still ends up empty although that
    // removal was refused.
    run_scratch(s, {"fault unlink EACCES", "openw 10 scratch", "w 10", "i 1", "ew"},
                {"UNITIO_FAULT=open/1:EOPNOTSUPP"});
    EXPECT_EQ(s.logged.run.err, report("F6414", "OPEN", "SCRATCH"));
    EXPECT_EQ(s.logged.run.exit_code, 1);
    EXPECT_EQ(entries_of(s.tmp.path), Files{});
}

// The file called SCRATCH is a decoy bearing the name that reports use for scratch files. A close
// with delete that went by this name would remove it, so its bytes are checked afterwards.
TEST(ScratchFiles, CloseWithDeleteRemovesNoFileOfTheReportName) {
    ScratchRun s;
    write_file(s.dir.file("SCRATCH"), "a file of its own\n");
    run_scratch(s, {"openw 10 scratch SCRATCH", "w 10", "i 1", "ew", "close 10 1"});
    EXPECT_EQ(s.logged.run.exit_code, 0) << s.logged.run.err;
    EXPECT_EQ(entries_of(s.dir.path), (Files{{"SCRATCH", "a file of its own\n"}}));
}

TEST(ScratchFiles, ReportsNameThemScratch) {
    // The fault is set only after "ew" and the script has no close, yet the report is of CLOSE:
    // the record was still waiting to be written, and the failure appears when the end of the run
    // closes the unit.
    ScratchRun full;
    run_scratch(full, {"openw 10 scratch", "w 10", "i 1", "ew", "fault write ENOSPC"});
    EXPECT_EQ(full.logged.run.err, report("F6422", "CLOSE", "SCRATCH"));
    EXPECT_EQ(full.logged.run.exit_code, 1);

    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.env = {"TMPDIR=" + dir.file("missing")};
    RunResult r = script({"openw 10 scratch x.dat"}, o);
    // A scratch file has no name: the report names the folder it could not
    // be made in, and TMPDIR, which named it.
    EXPECT_EQ(r.err, "\r\nrun-time error F6416: OPEN(SCRATCH)\r\n- folder for scratch files " +
                         dir.file("missing") + " (TMPDIR): no such file or directory\r\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(entries_of(dir.path), Files{});
}

// Each folder error is seen twice in one run, as the text a trapped caller can fetch and as the
// printed report, and both must carry the same words.
TEST(ScratchFiles, AFolderThatIsMissingOrAFileIsNamedInTheReport) {
    TempDir dir;
    write_file(dir.file("plain"), "a file\n");
    struct Case {
        std::vector<std::string> env;
        std::string text;
    };
    // The fault for /tmp has to persist because the script opens a scratch file twice and both
    // opens must fail.
    const Case cases[] = {
        {{"TMPDIR=" + dir.file("plain")},
         "folder for scratch files " + dir.file("plain") + " (TMPDIR): not a directory"},
        {{"TMPDIR=" + dir.file("no/such")},
         "folder for scratch files " + dir.file("no/such") + " (TMPDIR): no such file or directory"},
        // Without TMPDIR the folder is /tmp: a missing /tmp, made here by
        // the platform table, is named as such.
        {{"TMPDIR=", "UNITIO_FAULT=open/1:ENOENT:persist"},
         "folder for scratch files /tmp: no such file or directory"},
    };
    for (const Case &c : cases) {
        RunOptions o;
        o.cwd = dir.path;
        o.env = c.env;
        o.env.push_back("SCRIPT_LOG=" + dir.file("log"));
        // The trap covers only the first open, whose text is then fetched into 120 characters; the
        // second open is untrapped and ends the run with the report.
        RunResult r = script({"trap 1", "openw 10 scratch", "text 6416 120", "openw 11 scratch"}, o);
        EXPECT_EQ(r.err, "\r\nrun-time error F6416: OPEN(SCRATCH)\r\n- " + c.text + "\r\n");
        EXPECT_EQ(r.exit_code, 1);
        // The fetched text is filled with blanks to 120 characters, and the log also gives its
        // length without them. The text must not be longer than 120, path of the directory
        // included, or the subtraction wraps.
        std::string padded = c.text + std::string(120 - c.text.size(), ' ');
        EXPECT_EQ(read_file(dir.file("log")),
                  "text 6416 '" + padded + "' " + std::to_string(c.text.size()) + "\n");
        // The log lies in the same directory, so it is expected among the entries. Its bytes were
        // checked just above; here it only has to be the one addition to "plain".
        EXPECT_EQ(entries_of(dir.path), (Files{{"plain", "a file\n"}, {"log", read_file(dir.file("log"))}}));
    }
}

}  // namespace
