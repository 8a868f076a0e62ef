// List-directed output records, seen as the bytes that reach a file and
// the console.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/script.h"

using namespace test;

namespace {

std::string spaces(size_t n) { return std::string(n, ' '); }
std::string chars(size_t n, char c = 'x') { return std::string(n, c); }

// Runs one output statement of `items` to unit 10 connected to a new
// file and returns the file's bytes.
std::string file_records(const std::vector<std::string> &items) {
    TempDir dir;
    std::vector<std::string> commands{"open 10 out.dat", "w 10"};
    commands.insert(commands.end(), items.begin(), items.end());
    commands.push_back("ew");
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = script(commands, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return read_file(dir.file("out.dat"));
}

struct LayoutCase {
    const char *what;
    std::vector<std::string> items;
    std::string records;  // the file's bytes
};

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.what; }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, FileRecordsAreExact) {
    EXPECT_EQ(file_records(GetParam().items), GetParam().records);
}

const std::string crlf = "\r\n";

// A statement on a unit already in write state lays its records out as
// its items come, made straight in the transfer buffer where they fit
// and aside where they would straddle two writes.  Its records are those
// of the case from wherever in the buffer they begin: the file is run
// through each of the last 136 offsets before a buffer's end (the room
// that a record needs in the buffer to be made there, and more), with
// one-line text records between that put it there.
TEST_P(Layout, TheSameRecordsFromAStatementOnAUnitInWriteStateAtEveryBufferOffset) {
    const std::string &records = GetParam().records;
    std::vector<std::string> commands{"open 10 out.dat", "w 10", "ew"};
    std::string expected = " " + crlf;
    auto put_text_record = [&](size_t bytes) {  // 3 to 73 bytes
        commands.insert(commands.end(), {"w 10", "tn " + std::to_string(bytes - 3) + " p", "ew"});
        expected += " " + chars(bytes - 3, 'p') + crlf;
    };
    for (size_t offset = 1024 - 136; offset < 1024; ++offset) {
        size_t gap = (offset + 1024 - expected.size() % 1024) % 1024;
        if (gap < 3)
            gap += 1024;
        while (gap > 0) {
            size_t record = gap > 146 ? 73 : gap > 73 ? gap / 2 : gap;
            put_text_record(record);
            gap -= record;
        }
        ASSERT_EQ(expected.size() % 1024, offset);
        commands.push_back("w 10");
        commands.insert(commands.end(), GetParam().items.begin(), GetParam().items.end());
        commands.push_back("ew");
        expected += records;
    }
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = script(commands, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(read_file(dir.file("out.dat")) == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Records, Layout,
    ::testing::Values(
        LayoutCase{"no items", {}, " \r\n"},
        LayoutCase{"text then numbers", {"t ab", "i 6", "i 7"},
                   " ab" + spaces(10) + "6" + spaces(11) + "7" + crlf},
        LayoutCase{"empty text takes the separator away", {"t", "i 6", "i 7"},
                   spaces(11) + "6" + spaces(11) + "7" + crlf},
        LayoutCase{"negative length is empty", {"tneg", "i 6"}, spaces(11) + "6" + crlf},
        LayoutCase{"most negative int4 fills its field", {"i 1", "i -2147483648"},
                   spaces(11) + "1 -2147483648" + crlf},
        LayoutCase{"number touches text", {"tn 60 a", "r -1234567.0"},
                   " " + chars(60, 'a') + "-1234567.000000" + crlf},
        LayoutCase{"number wraps after text", {"tn 70 a", "i 123"},
                   " " + chars(70, 'a') + crlf + spaces(8) + "123" + crlf},
        LayoutCase{"text split after a number", {"r 1.0", "tn 70 a"},
                   " " + spaces(7) + "1.000000" + chars(64, 'a') + crlf + " " + chars(6, 'a') +
                       crlf},
        LayoutCase{"nine reals: 64, 64, 16",
                   {"r 1", "r 2", "r 3", "r 4", "r 5", "r 6", "r 7", "r 8", "r 9"},
                   " " + spaces(7) + "1.000000" + spaces(8) + "2.000000" + spaces(8) +
                       "3.000000" + spaces(8) + "4.000000" + crlf + spaces(8) + "5.000000" +
                       spaces(8) + "6.000000" + spaces(8) + "7.000000" + spaces(8) +
                       "8.000000" + crlf + spaces(8) + "9.000000" + crlf},
        LayoutCase{"text of 100: 80 and 22", {"tn 100 b"},
                   " " + chars(79, 'b') + crlf + " " + chars(21, 'b') + crlf},
        LayoutCase{"text of 79 fills the budget", {"tn 79 c"},
                   " " + chars(79, 'c') + crlf + " " + crlf},
        LayoutCase{"text of 78 does not", {"tn 78 c"}, " " + chars(78, 'c') + crlf},
        LayoutCase{"wrapped negative number after text begins without a blank",
                   {"tn 70 a", "i -2147483648"},
                   " " + chars(70, 'a') + crlf + "-2147483648" + crlf},
        LayoutCase{"real8 and logical fields, and reals wrapped after them",
                   {"d 1.5", "l 1", "r 2", "r 3", "l 0", "d -2.5e-3", "r 4"},
                   " " + spaces(7) + "1.5000000000000000" + " T" + spaces(8) + "2.000000" +
                       spaces(8) + "3.000000" + " F" + crlf + spaces(2) +
                       "-2.5000000000000000E-003" + spaces(8) + "4.000000" + crlf},
        LayoutCase{"operacije's record",
                   {"r 27", "r 240", "r 0.2", "r 1.7320508"},
                   "       27.000000      240.000000    2.000000E-01        1.732051" + crlf},
        LayoutCase{"fundemo's records",
                   {"t e=", "r 2.2909944", "t  d=", "r 0.08026080", "t  int(e)=", "i 2",
                    "t  int(d)=", "i 0", "t  float(n)=", "r 2", "t  float(m)=", "r 0"},
                   " e=       2.290994 d=   8.026080E-02 int(e)=          2 int(d)=          "
                   "0 float\r\n (n)=       2.000000 float(m)=   0.000000E+00\r\n"}),
    NameByWhat());

TEST(Layout, FourteenIntegersMakeRecordsOf72_72_24) {
    std::vector<std::string> items;
    for (int i = 0; i < 14; ++i)
        items.push_back("i " + std::to_string(i));
    std::string bytes = file_records(items);
    std::vector<size_t> lengths;
    for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        lengths.push_back(end - start);
    EXPECT_EQ(lengths, (std::vector<size_t>{72, 72, 24}));
}

// Thousands of items in one statement, numbers of every length and a
// long text after them, so that the statement's item store grows many
// times over with texts and numbers in it: every field keeps its value
// and its place.  Six int4 fields make a record (the first with its
// leading blank and 11 columns, the later ones 12 each, since a wrapped
// number keeps its separator); the text takes the 7 columns left and
// then records of 79.
TEST(Layout, ThousandsOfItemsInOneStatementKeepTheirValuesAndPlaces) {
    const int count = 3000;
    std::vector<std::string> items;
    std::string expected = " ";
    for (int i = 0; i < count; ++i) {
        int32_t value = static_cast<int32_t>((i % 2 ? -1 : 1) * (static_cast<int64_t>(i) * i * 2654435761LL % 2147483647));
        items.push_back("i " + std::to_string(value));
        std::string text = std::to_string(value);
        if (i > 0 && i % 6 == 0)
            expected += crlf;
        expected += spaces((i == 0 ? 11 : 12) - text.size()) + text;
    }
    std::string long_text = chars(300, 'q');
    items.push_back("t " + long_text);
    expected += long_text.substr(0, 7) + crlf;
    for (size_t at = 7; at < long_text.size(); at += 79)
        expected += " " + long_text.substr(at, 79) + crlf;
    EXPECT_TRUE(file_records(items) == expected);
}

TEST(Layout, TextOfMillionsOfCharactersIsSplitIntoFullRecords) {
    const size_t n = 3'000'000;
    std::string bytes = file_records({"tn " + std::to_string(n) + " z"});
    size_t full = n / 79, rest = n % 79;
    std::string expected;
    for (size_t i = 0; i < full; ++i)
        expected += " " + chars(79, 'z') + crlf;
    expected += " " + chars(rest, 'z') + crlf;
    EXPECT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected);
}

TEST(Layout, FileRecordsAccumulateAcrossStatements) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = script({"open 10 out.dat", "w 10", "i 1", "ew", "w 10", "t ab", "ew"}, o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir.file("out.dat")), spaces(11) + "1\r\n ab\r\n");
}

/* The console ------------------------------------------------------------- */

struct ConsoleCase {
    const char *what;
    std::vector<std::string> commands;
    std::string out;  // standard output, including the line end at exit
};

void PrintTo(const ConsoleCase &c, std::ostream *os) { *os << c.what; }

class Console : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(Console, ThroughAPipe) {
    RunResult r = script(GetParam().commands);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Records, Console,
    ::testing::Values(
        ConsoleCase{"first record without its first character", {"w -34000", "t hello", "ew"},
                    "hello\r\n"},
        ConsoleCase{"each later record after a line end",
                    {"w -34000", "t ab", "ew", "w -34000", "t cd", "ew"}, "ab\r\ncd\r\n"},
        ConsoleCase{"a record without items shows only its line control",
                    {"w -34000", "ew", "w -34000", "ew"}, "\r\n\r\n"},
        ConsoleCase{"units 0 and 6 unconnected are the console",
                    {"w 6", "t six", "ew", "w 0", "t zero", "ew"}, "six\r\nzero\r\n"},
        ConsoleCase{"a leading '-' is line control and not shown",
                    {"w -34000", "tn 70 a", "i -2147483648", "ew"},
                    chars(70, 'a') + "\r\n" + "2147483648\r\n"},
        ConsoleCase{"a split record shows each part on its own line",
                    {"w -34000", "tn 100 b", "ew"},
                    chars(79, 'b') + "\r\n" + chars(21, 'b') + "\r\n"},
        ConsoleCase{"no output, no line end", {}, ""}),
    NameByWhat());

// Unconnected, unit 5 is the console input connection whatever the
// statement: its records go to descriptor 0, here a file open for
// reading and writing.  Unit 6 stays the console output connection.
TEST(Console, UnitFiveWritesToStandardInputAndUnitSixToStandardOutput) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.in_child = [] {
        int fd = open("stdin.dat", O_RDWR | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 0);
        close(fd);
    };
    RunResult r = script({"w 5", "t five", "ew", "w 6", "t six", "ew"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir.file("stdin.dat")), "five");
    EXPECT_EQ(r.out, "six\r\n");
}

TEST(Console, SharedTerminalGetsTheSameBytes) {
    RunResult r = script_on_terminal({"w -34000", "t ab", "ew", "w -34000", "t cd", "ew"}, {});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "ab\r\ncd\r\n");
}

/* Unit checks and write failures ------------------------------------------ */

struct UnitCase {
    std::vector<std::string> commands;
};

TEST(UnitCheck, OutOfRangeUnitsFailAtTheBeginCallBeforeAnyOutput) {
    // The console designator of the other direction is no unit out of
    // range: its report says so, with the statement and the designator.
    const std::string input_designator =
        "\r\nrun-time error F6314: WRITE(-33000)\r\n- console unit of input statements given to "
        "an output statement\r\n";
    const std::string output_designator =
        "\r\nrun-time error F6314: READ(-34000)\r\n- console unit of output statements given to "
        "an input statement\r\n";
    const std::pair<const char *, std::string> cases[] = {
        {"w 32768", report_no_statement("F6314")},
        {"w -32768", report_no_statement("F6314")},
        {"w -33000", input_designator},
        {"wf -33000 (A)", input_designator},
        {"rd -34000", output_designator},
        {"rf -34000 (A)", output_designator},
        {"rd 32768", report_no_statement("F6314")}};
    for (const auto &[begin, err] : cases) {
        RunResult r = script({"w -34000", "t before", "ew", begin, "t item", "ew"});
        EXPECT_EQ(r.exit_code, 1) << begin;
        EXPECT_EQ(r.err, err) << begin;
        // The earlier statement's record is still ended at exit.
        EXPECT_EQ(r.out, "before\r\n") << begin;
    }
}

TEST(UnitCheck, TheOtherConsoleDesignatorTrappedReturnsItsNumberAndText) {
    TempDir dir;
    Logged l = logged_script(dir, {"trap 1", "rd -34000", "g 0", "er", "text 6314 70", "w -34000",
                                   "t after", "ew"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.run.out, "after\r\n");
    EXPECT_EQ(l.statuses, (std::vector<std::string>{"trap 0", "rd 6314", "g 6314", "er 6314",
                                                    "text 0", "w 0", "t 0", "ew 0"}));
    EXPECT_EQ(l.values, "0 0x40E00000\ntext 6314 'console unit of output statements given to an "
                        "input statement         ' 61\n");
}

TEST(UnitCheck, ExtremeUnitsAreAccepted) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.args = {"--", "high.dat", "low.dat"};
    RunResult r = script({"w 32767", "i 1", "ew", "w -32767", "i 2", "ew"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("high.dat")), spaces(11) + "1\r\n");
    EXPECT_EQ(read_file(dir.file("low.dat")), spaces(11) + "2\r\n");
}

TEST(WriteFailure, FullConsoleIsReportedAsDeviceFull) {
    RunOptions o;
    o.stdout_kind = Stdout::dev_full;
    RunResult r = script({"w -34000", "t hello", "ew", "w -34000", "t never", "ew"}, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6422", "WRITE", "CON"));
}

TEST(WriteFailure, BrokenPipeIsSilentAndNoSignalKills) {
    RunOptions o;
    o.stdout_kind = Stdout::broken;
    RunResult r = script({"w -34000", "t hello", "ew", "w -34000", "t again", "ew"}, o);
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
}

}  // namespace
