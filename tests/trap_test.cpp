// Trapped statements: every condition in and out of trap, the statuses
// of the statement's calls, the reports that still appear when the
// condition is not covered, and where the unit stands afterwards.
#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/script.h"

using namespace test;

namespace {

struct Condition {
    const char *what;
    std::vector<std::pair<std::string, std::string>> files;  // made before the run
    std::vector<std::string> before;     // commands before the statement
    std::vector<std::string> statement;  // the statement that meets the condition
    std::vector<int> statuses;           // of its calls when the condition is covered
    std::string report;                  // written when it is not
    bool end_of_data = false;            // io_trap_end covers it, not io_trap_error
    std::vector<std::string> env = {};
    std::vector<std::string> args = {};  // the program's command line
    std::string out = "";                // the console output of the statement
};

void PrintTo(const Condition &c, std::ostream *os) { *os << c.what; }

std::vector<std::string> status_lines(const std::vector<std::string> &commands,
                                      const std::vector<int> &statuses) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < commands.size(); ++i)
        lines.push_back(commands[i].substr(0, commands[i].find(' ')) + " " +
                        std::to_string(statuses[i]));
    return lines;
}

class Trapped : public ::testing::TestWithParam<Condition> {};

// For each combination of io_trap_error and io_trap_end: a covered
// condition returns its status from the failing call and every later call
// of the statement, writes nothing to standard error and lets the program
// go on; a condition not covered is reported as without io_trap.
TEST_P(Trapped, ReturnsTheStatusOrReportsAsBefore) {
    const Condition &c = GetParam();
    for (int trap : {0, 1, 2, 3}) {
        TempDir dir;
        for (const auto &[name, bytes] : c.files)
            write_file(dir.file(name), bytes);
        std::vector<std::string> commands = c.before;
        commands.push_back("trap " + std::to_string(trap));
        commands.insert(commands.end(), c.statement.begin(), c.statement.end());
        commands.insert(commands.end(), {"w -34000", "t next", "ew"});
        RunOptions o;
        o.env = c.env;
        if (!c.args.empty()) {
            o.args = {"--"};
            o.args.insert(o.args.end(), c.args.begin(), c.args.end());
        }
        Logged l = logged_script(dir, commands, o);
        bool covered = trap & (c.end_of_data ? 2 : 1);
        SCOPED_TRACE(std::string(c.what) + ", trap " + std::to_string(trap));
        if (covered) {
            EXPECT_EQ(l.run.exit_code, 0);
            EXPECT_EQ(l.run.err, "");
            EXPECT_EQ(l.run.out, c.out + "next\r\n");
            ASSERT_GE(l.statuses.size(), c.before.size() + 1 + c.statement.size());
            std::vector<std::string> got(l.statuses.begin() + long(c.before.size()) + 1,
                                         l.statuses.begin() + long(c.before.size() + 1 +
                                                                    c.statement.size()));
            EXPECT_EQ(got, status_lines(c.statement, c.statuses));
        } else {
            EXPECT_EQ(l.run.exit_code, 1);
            EXPECT_EQ(l.run.err, c.report);
            EXPECT_EQ(l.run.out, c.out);
        }
    }
}

const std::vector<std::string> open_in = {"open 10 in.dat"};
std::vector<std::pair<std::string, std::string>> in_dat(const std::string &bytes) {
    return {{"in.dat", bytes}};
}
const std::vector<std::string> read_real = {"rd 10", "g 0", "g 1", "er"};
const std::vector<std::string> read_int = {"rd 10", "gi 0", "gi 1", "er"};

INSTANTIATE_TEST_SUITE_P(
    Values, Trapped,
    ::testing::Values(
        Condition{"not a real number", in_dat("1.5 x 3\n"), open_in, read_real, {0, 0, 6103, 6103},
                  report("F6103", "READ", "in.dat")},
        Condition{"a real beyond real4", in_dat("3.4028235E38\n"), open_in, read_real,
                  {0, 6104, 6104, 6104}, report("F6104", "READ", "in.dat")},
        Condition{"a real beyond binary64", in_dat("1 1E309\n"), open_in, read_real,
                  {0, 0, 6102, 6102}, report("F6102", "READ", "in.dat")},
        Condition{"a text for a real", in_dat("'1'\n"), open_in, read_real, {0, 6504, 6504, 6504},
                  report("F6504", "READ", "in.dat")},
        Condition{"not an integer", in_dat("7 1.5\n"), open_in, read_int, {0, 0, 6101, 6101},
                  report_for_item("F6101", "READ", "in.dat", "integer")},
        Condition{"an integer beyond int4", in_dat("2147483648\n"), open_in, read_int,
                  {0, 6100, 6100, 6100}, report_for_item("F6100", "READ", "in.dat", "integer")},
        Condition{"a second # in a radix integer", in_dat("2#1#1\n"), open_in, read_int,
                  {0, 6302, 6302, 6302}, report_for_item("F6302", "READ", "in.dat", "integer")},
        Condition{"a radix outside 2 to 36", in_dat("37#1\n"), open_in, read_int,
                  {0, 6303, 6303, 6303}, report_for_item("F6303", "READ", "in.dat", "integer")},
        Condition{"a quoted integer", in_dat("'12'\n"), open_in, read_int, {0, 6504, 6504, 6504},
                  report_for_item("F6504", "READ", "in.dat", "integer")},
        Condition{"a parenthesised text", in_dat("(1,2)\n"), open_in,
                  {"rd 10", "gt 0 4", "er"}, {0, 6504, 6504}, report_for_item("F6504", "READ", "in.dat", "text")},
        Condition{"a repeat count of 0", in_dat("0*1\n"), open_in, read_int, {0, 6502, 6502, 6502},
                  report("F6502", "READ", "in.dat")},
        Condition{"two repeat counts", in_dat("2*3*1\n"), open_in, read_int,
                  {0, 6503, 6503, 6503}, report("F6503", "READ", "in.dat")}));

INSTANTIATE_TEST_SUITE_P(
    Records, Trapped,
    ::testing::Values(
        Condition{"an empty file", in_dat(""), open_in, read_real, {0, -1, -1, -1},
                  report("F6501", "READ", "in.dat"), true},
        Condition{"the end within the statement", in_dat("1.5\n"), open_in, read_real,
                  {0, 0, -1, -1}, report("F6501", "READ", "in.dat"), true},
        Condition{"the end at the statement end", in_dat("1.5"),
                  {"open 10 in.dat", "rd 10", "g 0", "er"}, {"rd 10", "er"}, {0, -1},
                  report("F6501", "READ", "in.dat"), true},
        Condition{"a READ after the end",
                  in_dat(""),
                  {"open 10 in.dat", "trap 2", "rd 10", "g 0", "er"},
                  read_real,
                  {0, 6405, 6405, 6405},
                  report("F6405", "READ", "in.dat")},
        Condition{"a failed read of the console", {}, {"fault read EIO"},
                  {"rd -33000", "g 0", "er"}, {0, 6500, 6500},
                  "\r\nrun-time error F6500: READ(CON)\r\n"
                  "- read of the file failed: input/output error\r\n"}));

INSTANTIATE_TEST_SUITE_P(
    Statements, Trapped,
    ::testing::Values(
        Condition{"a unit out of range", {}, {}, {"rd 40000", "g 0", "er"}, {6314, 6314, 6314},
                  report_no_statement("F6314")},
        Condition{"no memory for a connection", {}, {"w -34000", "t a", "ew"}, {"open 10 x.dat"},
                  {6700}, report_no_statement("F6700"), false, {"UNITIO_NO_MEMORY=7"}, {},
                  "a\r\n"},
        Condition{"a missing directory", {}, {}, {"open 10 nowhere/x.dat"}, {6416},
                  report("F6416", "OPEN", "nowhere/x.dat")},
        Condition{"a name connected to another unit", in_dat(""), open_in, {"open 11 ./in.dat"},
                  {6413}, report("F6413", "OPEN", "./in.dat")},
        Condition{"an implicit connection to a missing file", {}, {}, {"rd 7", "g 0", "er"},
                  {0, 6416, 6416}, report("F6416", "OPEN", "missing.dat"), false, {},
                  {"missing.dat"}},
        Condition{"no more input at the file-name prompt", {}, {}, {"open 10 "}, {6501},
                  report("F6501", "OPEN", ""), false, {}, {},
                  "File name missing or blank - please enter file name\r\nUNIT 10? "},
        // A statement on a file is laid out as its items come: the write of
        // the buffer that the text fills fails in the text's own call.
        Condition{"a full disk while writing", {}, {"open 10 out.dat", "fault write ENOSPC"},
                  {"w 10", "tn 2000 x", "i 5", "ew"}, {0, 6422, 6422, 6422},
                  report("F6422", "WRITE", "out.dat")},
        Condition{"a refused cut", in_dat("old\n"), {"open 10 in.dat", "fault ftruncate EACCES"},
                  {"w 10", "i 1", "ew"}, {0, 0, 6421}, report("F6421", "WRITE", "in.dat")},
        Condition{"a full disk at close", {},
                  {"open 10 out.dat", "w 10", "i 1", "ew", "fault write ENOSPC"}, {"close 10 0"},
                  {6422}, report("F6422", "CLOSE", "out.dat")},
        Condition{"a full disk at rewind", {},
                  {"open 10 out.dat", "w 10", "i 1", "ew", "fault write ENOSPC"}, {"rewind 10"},
                  {6422}, report("F6422", "REWIND", "out.dat")},
        Condition{"a refused cut at endfile", in_dat("1\n2\n"),
                  {"open 10 in.dat", "fault ftruncate EACCES"}, {"endfile 10"}, {6421},
                  report("F6421", "ENDFILE", "in.dat")},
        Condition{"a failed read at backspace", in_dat("1\n2\n"),
                  {"open 10 in.dat", "rd 10", "g 0", "er", "fault read EIO"}, {"backspace 10"},
                  {6500},
                  "\r\nrun-time error F6500: BACKSPACE(in.dat)\r\n"
                  "- read of the file failed: input/output error\r\n"}));

/* Where the unit stands after a trapped condition ------------------------ */

std::string record(int n) {
    std::string digits = std::to_string(n);
    return std::string(12 - digits.size(), ' ') + digits + "\r\n";
}

struct After {
    const char *what;
    std::string input;                   // in.dat
    std::vector<std::string> statement;  // trapped, on unit 10
    std::string values;                  // logged by it and by "rd 10, g 5, er"
};

void PrintTo(const After &a, std::ostream *os) { *os << a.what; }

class AfterTrap : public ::testing::TestWithParam<After> {};

// The variables stored before the bad value keep their values, the bad
// one is untouched, and the next READ starts with the next record.
TEST_P(AfterTrap, TheNextReadStartsWithTheNextRecord) {
    TempDir dir;
    write_file(dir.file("in.dat"), GetParam().input);
    std::vector<std::string> commands = {"open 10 in.dat", "trap 3"};
    commands.insert(commands.end(), GetParam().statement.begin(), GetParam().statement.end());
    commands.insert(commands.end(), {"trap 3", "rd 10", "gi 5", "er"});
    Logged l = logged_script(dir, commands);
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.values, GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, AfterTrap,
    ::testing::Values(
        After{"a bad value amid its record", "1.5 x 3 4\n42\n", {"rd 10", "g 0", "g 1", "g 2", "er"},
              "0 0x3FC00000\n1 0x41000000\n2 0x41100000\n5 i 42\n"},
        After{"a bad value at its record end", "1.5 x\n42\n", {"rd 10", "g 0", "g 1", "er"},
              "0 0x3FC00000\n1 0x41000000\n5 i 42\n"},
        After{"a bad value in the second record", "1.5\nx 9\n42\n", {"rd 10", "g 0", "g 1", "er"},
              "0 0x3FC00000\n1 0x41000000\n5 i 42\n"},
        After{"a bad repeat count", "2*3*1 9\n42\n", {"rd 10", "gi 0", "er"}, "0 i 7\n5 i 42\n"},
        After{"a repeat of a bad value", "3*1.5 9\n42\n", {"rd 10", "gi 0", "gi 1", "er"},
              "0 i 7\n1 i 8\n5 i 42\n"},
        After{"a quoted value over two records", "'a\nb' 9\n42\n", {"rd 10", "g 0", "er"},
              "0 0x40E00000\n5 i 42\n"},
        After{"a bad value before a slash", "x/ 9\n42\n", {"rd 10", "g 0", "er"},
              "0 0x40E00000\n5 i 42\n"}));

TEST(AfterTrap, TheEndSetsTheFlagUntilRewind) {
    TempDir dir;
    write_file(dir.file("in.dat"), "1\n");
    Logged l = logged_script(dir, {"open 10 in.dat", "trap 3", "rd 10", "gi 0", "gi 1", "er",
                                   "trap 3", "rd 10", "gi 2", "er", "rewind 10", "rd 10", "gi 3",
                                   "er"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.values, "0 i 1\n1 i 8\n2 i 9\n3 i 1\n");
    EXPECT_EQ(l.statuses,
              (std::vector<std::string>{"open 0", "trap 0", "rd 0", "gi 0", "gi -1", "er -1",
                                        "trap 0", "rd 0", "gi 6405", "er 6405", "rewind 0",
                                        "rd 0", "gi 0", "er 0"}));
}

TEST(AfterTrap, TheEndOfAPipeAndOfATerminal) {
    // A pipe: the end of the data, then F6405 for every later READ.
    TempDir dir;
    RunOptions o;
    o.input = "5\n";
    std::vector<std::string> commands = {"trap 3", "rd -33000", "gi 0", "er",
                                         "trap 3", "rd -33000", "gi 1", "er",
                                         "trap 3", "rd -33000", "gi 2", "er"};
    Logged pipe = logged_script(dir, commands, o);
    EXPECT_EQ(pipe.run.exit_code, 0) << pipe.run.err;
    EXPECT_EQ(pipe.values, "0 i 5\n1 i 8\n2 i 9\n");
    EXPECT_EQ(pipe.statuses[6], "gi -1");
    EXPECT_EQ(pipe.statuses[10], "gi 6405");

    // A terminal: Ctrl-D on an empty line is the end of the data.
    Logged typed = logged_script_on_terminal(dir, commands, {"5\r\n", "\x04"});
    EXPECT_EQ(typed.run.exit_code, 0) << typed.run.err;
    EXPECT_EQ(typed.values, "0 i 5\n1 i 8\n2 i 9\n");
    EXPECT_EQ(typed.statuses[6], "gi -1");
    EXPECT_EQ(typed.statuses[10], "gi 6405");
    EXPECT_EQ(typed.run.err, "");
}

TEST(AfterTrap, ABadValueOnATerminalPassesOverItsLine) {
    TempDir dir;
    Logged l = logged_script_on_terminal(
        dir, {"trap 1", "rd -33000", "gi 0", "gi 1", "er", "rd -33000", "gi 2", "er"},
        {"4 x 5\r\n", "6\r\n"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.values, "0 i 4\n1 i 8\n2 i 6\n");
    EXPECT_EQ(l.statuses[3], "gi 6101");
}

TEST(AfterTrap, ATypedLineTooLongIsPassedOverWhole) {
    TempDir dir;
    Logged l = logged_script_on_terminal(
        dir, {"trap 1", "rd -33000", "gi 0", "er", "rd -33000", "gi 1", "er"},
        {std::string(300, '1') + "\r\n", "6\r\n"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.values, "0 i 7\n1 i 6\n");
    EXPECT_EQ(l.statuses[2], "gi 6407");
}

TEST(AfterTrap, AFailedOpenConnectsNothing) {
    TempDir dir;
    write_file(dir.file("a.dat"), "1\n");
    // Unit 11 keeps no trace of the refused name: it connects afterwards.
    Logged l = logged_script(dir, {"open 10 a.dat", "trap 1", "open 11 a.dat", "open 11 b.dat",
                                   "w 11", "i 2", "ew"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.statuses[2], "open 6413");
    EXPECT_EQ(read_file(dir.file("b.dat")), std::string(11, ' ') + "2\r\n");
    EXPECT_EQ(read_file(dir.file("a.dat")), "1\n");
}

TEST(AfterTrap, AfterAFailedWriteLaterStatementsTryAgain) {
    TempDir dir;
    // The first buffer of the statement is lost, its later records are
    // dropped; the next statement's record reaches the file.
    Logged l = logged_script(dir, {"open 10 out.dat", "fault write ENOSPC", "trap 1", "w 10",
                                   "tn 2000 x", "i 5", "ew", "w 10", "i 6", "ew"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.statuses[6], "ew 6422");
    EXPECT_EQ(read_file(dir.file("out.dat")), std::string(11, ' ') + "6\r\n");
}

TEST(AfterTrap, AfterAFailedWriteEndfileCutsWhereTheDataEnds) {
    TempDir dir;
    // The first statement fills a buffer; the second fails to write the next.
    Logged l = logged_script(dir, {"open 10 out.dat", "w 10", "tn 1100 x", "ew",
                                   "fault write ENOSPC", "trap 1", "w 10", "tn 2000 y", "ew",
                                   "endfile 10", "rewind 10", "rd 10", "gt 0 3", "er"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.statuses[8], "ew 6422");
    // The first statement's records are all in the file, the failed one's
    // none; nothing after them is made up.
    TempDir clean_dir;
    logged_script(clean_dir, {"open 10 out.dat", "w 10", "tn 1100 x", "ew"});
    std::string data = read_file(dir.file("out.dat"));
    EXPECT_EQ(data, read_file(clean_dir.file("out.dat")));
    EXPECT_EQ(data.find('\0'), std::string::npos);
    EXPECT_EQ(l.values, "0 t 'xxx'\n");
}

TEST(AfterTrap, AfterAFailedWriteInputAndOutputGoOnWhereTheDataEnds) {
    TempDir dir;
    // The failed buffer leaves nothing in the file; a READ then finds the
    // end, and the next output is the file's only record, with no gap.
    Logged l = logged_script(dir, {"open 10 out.dat", "fault write ENOSPC", "trap 1", "w 10",
                                   "tn 2000 x", "ew", "trap 2", "rd 10", "gi 0", "er", "w 10",
                                   "i 3", "ew"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.statuses[5], "ew 6422");
    EXPECT_EQ(l.statuses[8], "gi -1");
    EXPECT_EQ(read_file(dir.file("out.dat")), record(3));
}

TEST(AfterTrap, AfterAFailedBackspaceInputGoesOnWhereItStood) {
    TempDir dir;
    // The record before the position is longer than the buffer: the second
    // piece read back fails.
    write_file(dir.file("a.dat"), "1\n" + std::string(3000, ' ') + "7\n8\n");
    Logged l = logged_script(dir, {"open 10 a.dat", "rd 10", "gi 0", "er", "rd 10", "gi 1", "er",
                                   "fault read EIO 2", "trap 1", "backspace 10", "rd 10", "gi 2",
                                   "er"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.statuses[9], "backspace 6500");
    EXPECT_EQ(l.values, "0 i 1\n1 i 7\n2 i 8\n");
}

TEST(AfterTrap, ARefusedCutIsTriedAgainByTheNextOutput) {
    TempDir dir;
    write_file(dir.file("data"), "1 2\n3 4\n");
    Logged l = logged_script(dir, {"open 10 data", "rd 10", "g 0", "er", "fault ftruncate EACCES",
                                   "trap 1", "w 10", "i 1", "ew", "w 10", "i 2", "ew"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.statuses[8], "ew 6421");
    EXPECT_EQ(read_file(dir.file("data")), "1 2\n" + std::string(11, ' ') + "2\r\n");
}

// A trapped READ of in.dat on unit 10: the statuses of all its calls, what
// it stored, and what the READ after it stored.
struct TrappedRead {
    const char *what;
    std::string input;
    std::vector<std::string> commands;  // after "open 10 in.dat"
    std::vector<std::string> statuses;  // of `commands`
    std::string values;
};

void PrintTo(const TrappedRead &t, std::ostream *os) { *os << t.what; }

class TrappedReads : public ::testing::TestWithParam<TrappedRead> {};

TEST_P(TrappedReads, ReturnTheFirstStatusAndLeaveTheUnitReadable) {
    const TrappedRead &t = GetParam();
    TempDir dir;
    write_file(dir.file("in.dat"), t.input);
    std::vector<std::string> commands = {"open 10 in.dat"};
    commands.insert(commands.end(), t.commands.begin(), t.commands.end());
    Logged l = logged_script(dir, commands);
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.run.err, "");
    ASSERT_FALSE(l.statuses.empty());
    EXPECT_EQ(std::vector<std::string>(l.statuses.begin() + 1, l.statuses.end()), t.statuses);
    EXPECT_EQ(l.values, t.values);
}

const std::string blanks_16(16, ' ');

INSTANTIATE_TEST_SUITE_P(
    Reads, TrappedReads,
    ::testing::Values(
        // A value beyond real4 leaves its variable as it was, whether it is
        // converted at once (sixteen bytes or more behind it) or scanned.
        TrappedRead{"a value beyond real4 with room behind it",
                    "1.0 1.0E39" + blanks_16 + "\n",
                    {"set 1 7", "trap 1", "rd 10", "g 0", "g 1", "er"},
                    {"trap 0", "rd 0", "g 0", "g 6104", "er 6104"},
                    "0 0x3F800000\n1 0x40E00000\n"},
        TrappedRead{"a value beyond real4 at the end of the data", "1.0 1.0E39\n",
                    {"set 1 7", "trap 1", "rd 10", "g 0", "g 1", "er"},
                    {"trap 0", "rd 0", "g 0", "g 6104", "er 6104"},
                    "0 0x3F800000\n1 0x40E00000\n"},
        // The second read of the file fails while the statement's end
        // passes over the rest of the record: the next READ still starts
        // with the next record.
        TrappedRead{"a failed read while the record is passed over",
                    std::string(1018, ' ') + "1.0 2.0 3.0\n4.0\n",
                    {"fault read EIO 2", "trap 1", "rd 10", "g 0", "er", "rd 10", "g 1", "er"},
                    {"fault 0", "trap 0", "rd 0", "g 0", "er 6500", "rd 0", "g 0", "er 0"},
                    "0 0x3F800000\n1 0x40800000\n"},
        TrappedRead{"a failed read while the record is passed over, then a formatted READ",
                    std::string(1018, ' ') + "1.0 2.0 3.0\n4.0\n",
                    {"fault read EIO 2", "trap 1", "rd 10", "g 0", "er", "rf 10 (F3.1)", "g 1",
                     "er"},
                    {"fault 0", "trap 0", "rd 0", "g 0", "er 6500", "rf 0", "g 0", "er 0"},
                    "0 0x3F800000\n1 0x40800000\n"},
        // After a bad value the record is passed over; a failed read there
        // does not replace the status of the bad value.
        TrappedRead{"a failed read while a bad value's record is passed over",
                    "1.0 abc" + std::string(1100, ' ') + "2.0\n",
                    {"fault read EIO 2", "trap 1", "rd 10", "g 0", "g 1", "er"},
                    {"fault 0", "trap 0", "rd 0", "g 0", "g 6103", "er 6103"},
                    "0 0x3F800000\n1 0x41000000\n"}),
    NameByWhat());

// A read that fails inside a record, whatever part of the record it was
// to bring: the next READ starts with the next record, not with what is
// left of the failed one.  Records of 3,004 bytes (CR LF included) take
// three reads of 1,024; the first holds «1» and a later column a «7»,
// the next record begins with «2».  The Kth read fails (EIO), while a
// value is read, while a formatted READ takes its record, or while the
// end of the statement passes over the rest.
TEST(AfterTrap, AReadThatFailsInsideARecordLeavesTheNextReadAtTheNextRecord) {
    struct Case {
        const char *what;
        std::vector<std::string> statement;  // the READ that meets the failure
    } cases[] = {
        {"list-directed, two values", {"rd 10", "g 0", "g 1", "er"}},
        {"list-directed, one value", {"rd 10", "g 0", "er"}},
        {"formatted, one field", {"rf 10 (F1.0)", "g 0", "er"}},
        {"formatted, a field far in", {"rf 10 (F1.0,T2500,F1.0)", "g 0", "g 1", "er"}},
    };
    for (const Case &c : cases) {
        for (int seven_at : {1500, 2500}) {
            for (int failing_read : {2, 3}) {
                std::string record = "1" + std::string(3001, ' ') + "\r\n";
                record[size_t(seven_at)] = '7';
                std::string next = "2" + std::string(3001, ' ') + "\r\n";
                TempDir dir;
                write_file(dir.file("in.dat"), record + next + next);
                std::vector<std::string> commands = {"open 10 in.dat",
                                                     "fault read EIO " + std::to_string(failing_read),
                                                     "trap 1"};
                commands.insert(commands.end(), c.statement.begin(), c.statement.end());
                for (const char *after : {"rd 10", "gi 5", "er"})
                    commands.push_back(after);
                Logged l = logged_script(dir, commands);
                std::string where = std::string(c.what) + ", 7 at " + std::to_string(seven_at) +
                                    ", read " + std::to_string(failing_read) + " fails";
                EXPECT_EQ(l.run.exit_code, 0) << where << l.run.err;
                EXPECT_EQ(l.run.err, "") << where;
                ASSERT_EQ(l.statuses.size(), commands.size()) << where;
                EXPECT_EQ(l.statuses[commands.size() - 4], "er 6500") << where;  // the failed READ
                std::vector<std::string> last(l.statuses.end() - 3, l.statuses.end());
                EXPECT_EQ(last, (std::vector<std::string>{"rd 0", "gi 0", "er 0"})) << where;
                EXPECT_NE(l.values.find("5 i 2\n"), std::string::npos) << where << l.values;
            }
        }
    }
}

// A read that fails where a record has just ended takes nothing of the
// next record: the next READ reads that record from its start.
TEST(AfterTrap, AReadThatFailsAtARecordsStartLeavesThatRecordToTheNextRead) {
    std::string first = "1" + std::string(1021, ' ') + "\r\n";  // the whole first read
    for (const char *statement : {"rd 10", "rf 10 (I1/I1)"}) {
        TempDir dir;
        write_file(dir.file("in.dat"), first + "2\r\n3\r\n");
        Logged l = logged_script(dir, {"open 10 in.dat", "fault read EIO 2", "trap 1", statement,
                                       "gi 0", "gi 1", "er", "rd 10", "gi 2", "er"});
        EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
        ASSERT_EQ(l.statuses.size(), 10u);
        EXPECT_EQ(l.statuses[5], "gi 6500") << statement;
        EXPECT_EQ(l.values, "0 i 1\n1 i 8\n2 i 2\n") << statement;  // 1 kept its 8
    }
}

/* The trap and its statement ------------------------------------------------ */

RunOptions in_dir(const TempDir &dir) {
    RunOptions o;
    o.cwd = dir.path;
    return o;
}

TEST(TrapScope, AppliesToTheNextStatementAlone) {
    TempDir dir;
    write_file(dir.file("in.dat"), "x\nx\n");
    RunResult r = script({"open 10 in.dat", "trap 3", "w -34000", "t a", "ew", "rd 10", "g 0",
                          "er"},
                         in_dir(dir));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6103", "READ", "in.dat"));
    EXPECT_EQ(r.out, "a\r\n");
}

TEST(TrapScope, FloatingPointTrapsAreNeverTrapped) {
    TempDir dir;
    RunResult r = script({"trap 3", "w -34000", "t a", "div0", "ew"}, in_dir(dir));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
}

TEST(TrapScope, ErrorsAtTheEndOfTheRunAreReportedWhateverCameLast) {
    TempDir dir;
    // The last statement was trapped; the closes at exit are not its own.
    RunResult r = script({"open 10 /dev/full", "w 10", "i 1", "ew", "trap 3", "w -34000", "t a",
                          "ew"},
                         in_dir(dir));
    EXPECT_EQ(r.exit_code, 1);  // a unit that could not be closed fails the run
    EXPECT_EQ(r.err, report("F6422", "CLOSE", "/dev/full"));
    EXPECT_EQ(r.out, "a\r\n");  // the console line is ended all the same
}

}  // namespace

/* Faults swept through trapped statements ---------------------------------- */

namespace {

// Every statement of the script is trapped for both conditions.
std::vector<std::string> all_trapped(const std::vector<std::vector<std::string>> &statements) {
    std::vector<std::string> commands;
    for (const auto &s : statements) {
        commands.push_back("trap 3");
        commands.insert(commands.end(), s.begin(), s.end());
    }
    return commands;
}

bool begins_statement(const std::string &line) {
    std::string op = line.substr(0, line.find(' '));
    for (const char *b : {"trap", "open", "w", "rd", "close", "rewind", "backspace", "endfile",
                          "openw", "flush", "inqu", "inqf"})
        if (op == b)
            return true;
    return false;
}

// The name of call `n` in the fault log ("N NAME" lines).
std::string call_name(const std::string &log, long n) {
    std::string prefix = std::to_string(n) + " ";
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
        if (log.compare(at, prefix.size(), prefix) == 0)
            return log.substr(at + prefix.size(), end - at - prefix.size());
    return "";
}

// The command during which call `n` was made, from the counts of calls
// after each command; commands.size() for the closes at the end.
size_t command_of_call(const std::string &counts, long n) {
    size_t command = 0;
    for (size_t at = 0, end; (end = counts.find('\n', at)) != std::string::npos; at = end + 1) {
        if (std::stol(counts.substr(at, end - at)) >= n)
            return command;
        ++command;
    }
    return command;
}

}  // namespace

// A fault at any call of a run whose statements are all trapped: the run
// goes on to its end, no trapped statement writes a report, a status once
// returned stays for the rest of its statement, and a fault that the
// library does not pass over silently is the status of the call that
// met it (or, in the closes at the end, a report).
TEST(TrappedSweep, EveryFaultEndsInAStatus) {
    std::vector<std::string> commands = all_trapped({
        {"open 10 a.dat"},
        {"w 10", "tn 1500 a", "i 1", "ew"},
        {"w 10", "i 2", "r 2.5", "ew"},
        {"rewind 10"},
        {"rd 10", "gt 0 8", "er"},
        {"rd 10", "gi 0", "g 1", "er"},
        {"backspace 10"},
        {"rd 10", "gi 2", "er"},
        {"endfile 10"},
        {"rewind 10"},
        {"rd 10", "gt 1 4", "er"},
        {"close 10 0"},
        {"open 11 a.dat"},
        {"rd 11", "gt 2 3", "er"},
        {"w 11", "i 3", "ew"},
        {"openw 12 scratch"},
        {"w 12", "tn 1500 s", "i 4", "ew"},
        {"flush 12"},
        {"inqu 12"},
        {"inqf ./a.dat"},
        {"openw 13 append b.dat"},
        {"w 13", "i 5", "ew"},
        {"openw 13 old|append b.dat"},
        {"w 13", "i 6", "ew"},
        {"flush 13"},
    });
    for (const char *kind : {"ENOSPC", "EACCES", "EIO"}) {
        for (long n = 1;; ++n) {
            TempDir dir;
            RunOptions o;
            o.env = {"UNITIO_FAULT=" + std::to_string(n) + ":" + kind,
                     "UNITIO_FAULT_LOG=" + dir.file("calls.log"),
                     "SCRIPT_CALLS=" + dir.file("counts.log")};
            Logged l = logged_script(dir, commands, o);
            std::string faulted = call_name(read_file(dir.file("calls.log")), n);
            size_t during = command_of_call(read_file(dir.file("counts.log")), n);
            std::string where = std::string(kind) + " at call " + std::to_string(n) + " (" +
                                faulted + ")";
            ASSERT_FALSE(l.run.signalled) << where;
            // Only the closes at the end of the run belong to no statement;
            // a failure among them makes the run end with 1.
            EXPECT_EQ(l.run.exit_code, l.run.err.empty() ? 0 : 1) << where << l.run.err;
            if (!l.run.err.empty()) {
                EXPECT_NE(l.run.err.find(": CLOSE("), std::string::npos) << where << l.run.err;
            }
            ASSERT_EQ(l.statuses.size(), commands.size()) << where;
            std::string status;
            for (size_t i = 0; i < commands.size(); ++i) {
                std::string now = l.statuses[i].substr(l.statuses[i].find(' ') + 1);
                if (begins_statement(commands[i]))
                    status = "0";
                if (status != "0") {
                    EXPECT_EQ(now, status) << where << ": " << commands[i];
                }
                if (commands[i].rfind("trap", 0) != 0)
                    status = now;
            }
            if (faulted.empty())
                break;  // the run ended before call n: the sweep is done
            // Closing a handle fails silently, a refused open is tried again
            // with less access, and an input/output error of a transfer has
            // a rule of its own.
            if (faulted == "close" || faulted == "open" || std::string(kind) == "EIO")
                continue;
            if (during == commands.size()) {
                EXPECT_NE(l.run.err, "") << where;
            } else {
                EXPECT_NE(l.statuses[during].substr(l.statuses[during].find(' ') + 1), "0")
                    << where << ": " << commands[during];
            }
            ASSERT_LT(n, 1000) << "the sweep does not end";
        }
    }
}
