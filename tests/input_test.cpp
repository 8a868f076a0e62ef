// List-directed input through the console: records, separators, null
// values, repeat counts, slashes, conversions and the reports, with
// standard input a pipe, a regular file and a terminal.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/script.h"

using namespace test;

namespace {

// What one READ of two items stored: the variables start as 7.0 and 8.0.
struct Read {
    RunResult run;
    std::vector<uint32_t> values;  // bits of each variable after its item
};

std::vector<uint32_t> parse_log(const std::string &log) {
    std::vector<uint32_t> values;
    size_t pos = 0;
    while ((pos = log.find("0x", pos)) != std::string::npos) {
        values.push_back(static_cast<uint32_t>(std::stoul(log.substr(pos + 2, 8), nullptr, 16)));
        pos += 10;
    }
    return values;
}

Read read_with(std::vector<std::string> commands, const std::string &input, Stdin kind) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.input = input;
    o.stdin_kind = kind;
    o.env = {"SCRIPT_LOG=" + dir.file("log")};
    Read r;
    r.run = script(commands, o);
    r.values = parse_log(read_file(dir.file("log")));
    return r;
}

Read read_two(const std::string &input, Stdin kind = Stdin::pipe) {
    return read_with({"rd -33000", "g 0", "g 1", "er"}, input, kind);
}

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// Every input of the tables below is read twice: as it stands, short, so
// that the scanner takes each value byte by byte near the buffer's end,
// and followed by blanks, so that at least sixteen bytes lie behind each
// value and the value is found and converted in one pass straight from
// the buffer.  Both must give the same values and reports.
const char *const both_ways[] = {"short", "padded"};
std::string as_read(const std::string &input, const char *way) {
    return way == both_ways[0] ? input : input + std::string(40, ' ');
}

struct ValuesCase {
    std::string input;
    float first, second;
};

void PrintTo(const ValuesCase &c, std::ostream *os) { *os << quoted(c.input); }

class ReadTwo : public ::testing::TestWithParam<ValuesCase> {};

TEST_P(ReadTwo, StoresTheValuesBitForBit) {
    for (const char *way : both_ways) {
        for (Stdin kind : {Stdin::pipe, Stdin::file}) {
            SCOPED_TRACE(way);
            Read r = read_two(as_read(GetParam().input, way), kind);
            EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
            EXPECT_EQ(r.run.err, "");
            ASSERT_EQ(r.values.size(), 2u);
            EXPECT_EQ(r.values[0], bits(GetParam().first)) << GetParam().input;
            EXPECT_EQ(r.values[1], bits(GetParam().second)) << GetParam().input;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Separators, ReadTwo,
    ::testing::Values(ValuesCase{"1.5 2.5\n", 1.5f, 2.5f}, ValuesCase{"1.5,2.5\n", 1.5f, 2.5f},
                      ValuesCase{"  1.5 ,  2.5  \n", 1.5f, 2.5f},
                      ValuesCase{"1.5\t2.5\n", 1.5f, 2.5f},
                      ValuesCase{"1.5\n2.5\n", 1.5f, 2.5f},
                      ValuesCase{"\n   \n1.5\n\n  \n2.5\n", 1.5f, 2.5f},
                      ValuesCase{"1.5\r\n2.5\r\n", 1.5f, 2.5f},
                      ValuesCase{"1.5 2.5", 1.5f, 2.5f},
                      ValuesCase{"1.5\n2.5", 1.5f, 2.5f},
                      ValuesCase{"1.5\rjunk\n2.5\n", 1.5f, 2.5f}),
    NameByInput());

INSTANTIATE_TEST_SUITE_P(
    NullValues, ReadTwo,
    ::testing::Values(ValuesCase{",2.5\n", 7.0f, 2.5f}, ValuesCase{"1.5,,\n", 1.5f, 8.0f},
                      ValuesCase{"1.5, ,\n", 1.5f, 8.0f}, ValuesCase{" ,2.5\n", 7.0f, 2.5f},
                      ValuesCase{"1.5\n,2.5\n", 1.5f, 2.5f},
                      ValuesCase{"1.5 ,2.5\n", 1.5f, 2.5f}),
    NameByInput());

INSTANTIATE_TEST_SUITE_P(
    RepeatsAndSlashes, ReadTwo,
    ::testing::Values(ValuesCase{"2*3.0\n", 3.0f, 3.0f}, ValuesCase{"2*\n5\n", 7.0f, 8.0f},
                      ValuesCase{"2* 5\n", 7.0f, 8.0f}, ValuesCase{"1*4.0 5.0\n", 4.0f, 5.0f},
                      ValuesCase{"16#2*1.0\n", 1.0f, 1.0f}, ValuesCase{"3*1.5\n", 1.5f, 1.5f},
                      ValuesCase{"1.5/\n9\n", 1.5f, 8.0f}, ValuesCase{"1.5 / 9.0\n", 1.5f, 8.0f},
                      ValuesCase{"/\n", 7.0f, 8.0f}, ValuesCase{"2*3.0/\n", 3.0f, 3.0f},
                      ValuesCase{"-1*2.5\n", 2.5f, 2.5f},
                      // A number ended by '*' is a repeat count, not a value.
                      ValuesCase{"1.0 2*1.5\n", 1.0f, 1.5f}),
    NameByInput());

INSTANTIATE_TEST_SUITE_P(
    Forms, ReadTwo,
    ::testing::Values(ValuesCase{"1e2 1d2\n", 100.0f, 100.0f},
                      ValuesCase{"1E+2 100.\n", 100.0f, 100.0f},
                      ValuesCase{"1+2 1.0+2\n", 100.0f, 100.0f},
                      ValuesCase{"25-1 .5\n", 2.5f, 0.5f}, ValuesCase{"-0 +.25\n", -0.0f, 0.25f},
                      ValuesCase{"3.402823E38 1E-50\n", 3.402823e38f, 0.0f},
                      ValuesCase{"1E-50 1E-40\n", 0.0f, 1e-40f},
                      ValuesCase{"17.328679084777833 0\n", 0x1.154244p+4f, 0.0f},
                      ValuesCase{std::string(600, '0') + "1.5 " + std::string(2000, '0') + "2\n",
                                 1.5f, 2.0f},
                      ValuesCase{"0." + std::string(3000, '0') + "1E3003 2\n", 100.0f, 2.0f}),
    NameByInput());

// Reads `texts` in one READ statement of as many real4 items, through a
// pipe and from a file, each text after separators[i] (none before the
// first) and a record end after the last: every value must come back as
// strtof reads its text.
void expect_each_value_read(const std::vector<std::string> &texts,
                            const std::vector<std::string> &separators) {
    std::string input;
    std::vector<uint32_t> expected;
    std::vector<std::string> commands = {"rd -33000"};
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            input += separators[i];
        input += texts[i];
        expected.push_back(bits(std::strtof(texts[i].c_str(), nullptr)));
        commands.push_back("g 0");
    }
    input += "\n";
    commands.push_back("er");
    for (Stdin kind : {Stdin::pipe, Stdin::file}) {
        Read r = read_with(commands, input, kind);
        EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
        EXPECT_EQ(r.values, expected);
    }
}

// Values of every length from 1 to 19 characters after every separator
// and record end, so that each byte that ends a value falls at every
// place of the blocks the scanner sifts at once, and the blanks and
// commas before a value are met in every arrangement.
TEST(ReadMany, EveryValueEndsWhereItsTextEnds) {
    const char *const separators[] = {" ", ",", ", ", "  ", " , ", "\t", " \t,\t", "\n", "\r\n",
                                      ",\r\n", " \n  "};
    std::vector<std::string> texts, before;
    for (int i = 0; i < 600; ++i) {
        int length = 1 + i % 19;
        int digit = 1 + i % 9;
        std::string text = std::string(size_t(length - 1), '0') + char('0' + digit);
        if (i % 4 == 1 && length >= 3)
            text[size_t(length - 2)] = '.';  // "000.7": a point before the last digit
        if (i % 5 == 2)
            text = "-" + text;
        texts.push_back(text);
        before.push_back(separators[size_t(i * 7 % 11)]);
    }
    expect_each_value_read(texts, before);
}

// Where values usually follow their separator at once, the scanner looks
// at a value's first byte before it sifts the bytes in front of it, at a
// record's start and, until a longer separator shows up, between the
// values of a record.  Long runs of one-byte separators and record ends
// come first here, then separators of several bytes, then records that
// begin with blanks, a tab or a comma (the previous value's separator):
// every value must be found whatever the scanner expected before it.
TEST(ReadMany, ValuesAfterSeparatorsOfOneByteAndThenOfMore) {
    const char *const single[] = {" ", ",", "\t", "\n", "\r\n"};
    const char *const longer[] = {", ", "  ", " , ", " \t,\t", ",\r\n", "\r\n  ", "\n,",
                                  "\r\n\t", "\n , "};
    std::vector<std::string> texts, before;
    std::mt19937 rng(5);
    for (int i = 0; i < 900; ++i) {
        // The separator is drawn before the numbers of its text.
        before.push_back(i == 0 ? "" : i < 400 ? single[rng() % 5] : longer[rng() % 9]);
        char text[32];
        snprintf(text, sizeof text, "%.*g", 1 + int(rng() % 9), double(rng()) / 997.0 - 2e6);
        texts.push_back(text);
    }
    expect_each_value_read(texts, before);
}

/* Errors ------------------------------------------------------------------ */

struct ErrorCase {
    std::string input;
    const char *number;
    size_t stored;  // items stored (logged) before the report
};

void PrintTo(const ErrorCase &c, std::ostream *os) { *os << quoted(c.input); }

class ReadError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReadError, IsReportedForTheConsole) {
    for (const char *way : both_ways) {
        SCOPED_TRACE(way);
        Read r = read_two(as_read(GetParam().input, way));
        EXPECT_EQ(r.run.exit_code, 1);
        EXPECT_EQ(r.run.err, report(GetParam().number, "READ", "CON")) << GetParam().input;
        EXPECT_EQ(r.values.size(), GetParam().stored) << GetParam().input;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadError,
    ::testing::Values(
        ErrorCase{"1.5.2 1\n", "F6103", 0}, ErrorCase{"T 1\n", "F6103", 0},
        ErrorCase{"1E 2\n", "F6103", 0}, ErrorCase{"+ 1\n", "F6103", 0},
        ErrorCase{". 1\n", "F6103", 0}, ErrorCase{"1.0Q2 1\n", "F6103", 0},
        ErrorCase{"1,5x\n", "F6103", 1}, ErrorCase{"'1.5' 2\n", "F6504", 0},
        ErrorCase{"(1.0,2.0) 3\n", "F6504", 0}, ErrorCase{"0*1.0\n", "F6502", 0},
        ErrorCase{"*1.0\n", "F6502", 0}, ErrorCase{"2*3*1.0\n", "F6503", 0},
        ErrorCase{"1*2*1.0\n", "F6503", 0}, ErrorCase{"2.0*1.0\n", "F6101", 0},
        ErrorCase{"99999999999*1\n", "F6100", 0}, ErrorCase{"2#1#1*1\n", "F6302", 0},
        ErrorCase{"37#1*1\n", "F6303", 0}, ErrorCase{"3.4028235E38 0\n", "F6104", 0},
        ErrorCase{"3.402823E38 1E39\n", "F6104", 1}, ErrorCase{"1E309 0\n", "F6102", 0},
        ErrorCase{"1E5201 0\n", "F6102", 0}, ErrorCase{"", "F6501", 0},
        ErrorCase{"   \n\n  \n", "F6501", 0}, ErrorCase{"1.5\n", "F6501", 1},
        ErrorCase{std::string(5000, ' '), "F6501", 0},
        ErrorCase{std::string("\0\x01\xff", 3) + "\n", "F6103", 0},
        // Bytes below '+' or above 0x7F that end nothing stay in the value,
        // before and after the first sixteen bytes of it.
        ErrorCase{"12!3 1\n", "F6103", 0}, ErrorCase{"0000000000000000001#5 1\n", "F6103", 0},
        ErrorCase{"1 00000000000000000002\x01\n", "F6103", 1},
        ErrorCase{"1 0000000000\xa0" "00000000002,3\n", "F6103", 1},
        // From a pipe Ctrl-Z is data; only a typed line ends the input with it.
        ErrorCase{"1 2\x1a\r\n", "F6103", 1},
        // A parenthesis or a quote after digits belongs to the value.
        ErrorCase{"1.0 2(1\n", "F6103", 1}, ErrorCase{"1.0 2'x'\n", "F6103", 1},
        ErrorCase{"1.0 2\"x\"\n", "F6103", 1}),
    NameByInput());

// The same values and errors when more records follow, so that sixteen
// bytes or more lie in the buffer after each value: there a value is
// found and converted in one pass, and what that pass leaves (repeat
// counts, quotes, parentheses, a value running past sixteen bytes) goes
// to the scanner's loop.  Each input is followed by a record of other
// values that the READ never reaches.
TEST(ReadWithMoreRecords, GivesTheSameValuesAndErrors) {
    const std::string more = "\n-9.75 8.5 7.25 6 5 4 3 2 1\n";
    const ValuesCase values[] = {
        {"1.5 2.5", 1.5f, 2.5f},       {"1.5,2.5", 1.5f, 2.5f},
        {"  1.5 ,  2.5  ", 1.5f, 2.5f}, {"1.5\t2.5", 1.5f, 2.5f},
        {"1.5\r\n2.5", 1.5f, 2.5f},     {"1.5\rjunk\n2.5", 1.5f, 2.5f},
        {",2.5", 7.0f, 2.5f},          {"1.5,,", 1.5f, 8.0f},
        {"1.5\n,2.5", 1.5f, 2.5f},      {"2*3.0", 3.0f, 3.0f},
        {"1*4.0 5.0", 4.0f, 5.0f},     {"1.5/ 9", 1.5f, 8.0f},
        {"1.5 / 9.0", 1.5f, 8.0f},     {"-0 +.25", -0.0f, 0.25f},
        {"25-1 1.0+2", 2.5f, 100.0f},  {"0.000123456789012 2", 0.000123456789012f, 2.0f},
        {"17.328679084777833 0", 0x1.154244p+4f, 0.0f},
    };
    for (const ValuesCase &v : values) {
        Read r = read_two(v.input + more);
        EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
        ASSERT_EQ(r.values.size(), 2u) << v.input;
        EXPECT_EQ(r.values[0], bits(v.first)) << v.input;
        EXPECT_EQ(r.values[1], bits(v.second)) << v.input;
    }
    const ErrorCase errors[] = {
        {"1.5.2 1", "F6103", 0}, {"1,5x", "F6103", 1},       {"'1.5' 2", "F6504", 0},
        {"(1.0,2.0) 3", "F6504", 0}, {"2*3*1.0", "F6503", 0}, {"2.0*1.0", "F6101", 0},
        {"3.4028235E38 0", "F6104", 0}, {"1E309 0", "F6102", 0}, {"12!3 1", "F6103", 0},
    };
    for (const ErrorCase &e : errors) {
        Read r = read_two(e.input + more);
        EXPECT_EQ(r.run.exit_code, 1);
        EXPECT_EQ(r.run.err, report(e.number, "READ", "CON")) << e.input;
        EXPECT_EQ(r.values.size(), e.stored) << e.input;
    }
}

TEST(ReadError, ASecondReadAfterTheLastRecordReachesTheEnd) {
    Read r = read_with({"rd -33000", "g 0", "er", "rd -33000", "g 1", "er"}, "1\n", Stdin::pipe);
    EXPECT_EQ(r.run.exit_code, 1);
    EXPECT_EQ(r.run.err, report("F6501", "READ", "CON"));
    EXPECT_EQ(r.values, (std::vector<uint32_t>{bits(1.0f)}));
}

/* Statements and records ---------------------------------------------------- */

TEST(ReadRecords, TheRestOfTheRecordIsPassedOverAndTheNextReadStartsANewOne) {
    Read r = read_with({"rd -33000", "g 0", "g 1", "er", "rd -33000", "g 2", "er"},
                       "1.5 2.5 3.5\n4.5\n", Stdin::pipe);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    EXPECT_EQ(r.values, (std::vector<uint32_t>{bits(1.5f), bits(2.5f), bits(4.5f)}));
}

TEST(ReadRecords, ARepeatEndingAtARecordEndFinishesThatRecordOnce) {
    Read r = read_with({"rd -33000", "g 0", "g 1", "er", "rd -33000", "g 2", "er"},
                       "2*\n4.5\n", Stdin::pipe);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    EXPECT_EQ(r.values, (std::vector<uint32_t>{bits(7.0f), bits(8.0f), bits(4.5f)}));
}

TEST(ReadRecords, AReadWithoutItemsPassesOverOneRecord) {
    Read r = read_with({"rd -33000", "er", "rd -33000", "g 0", "er"}, "1\n2\n", Stdin::pipe);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    EXPECT_EQ(r.values, (std::vector<uint32_t>{bits(2.0f)}));
}

// Nothing of one READ's separators carries over into the next: a READ
// that ended at a slash, or at a blank before a comma, leaves the next
// one to start at the beginning of its record like the first.
TEST(ReadRecords, EachReadStartsWithAFreshSeparator) {
    struct Case {
        std::string input;
        std::vector<uint32_t> values;
    };
    const Case cases[] = {
        {"1/\n2 3\n", {bits(1.0f), bits(2.0f), bits(3.0f)}},
        {"1 \n,5\n", {bits(1.0f), bits(8.0f), bits(5.0f)}},  // a null value, then 5
    };
    for (const Case &c : cases) {
        Read r = read_with({"rd -33000", "g 0", "er", "rd -33000", "g 1", "g 2", "er"}, c.input,
                           Stdin::pipe);
        EXPECT_EQ(r.run.exit_code, 0) << c.input << r.run.err;
        EXPECT_EQ(r.values, c.values) << c.input;
    }
}

TEST(ReadRecords, UnitFiveUnconnectedReadsTheConsole) {
    Read r = read_with({"rd 5", "g 0", "er"}, "3\n", Stdin::pipe);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    EXPECT_EQ(r.values, (std::vector<uint32_t>{bits(3.0f)}));
}

// Unconnected, unit 6 is the console output connection whatever the
// statement: a READ on it reads descriptor 1, here a file holding 4.5,
// and not standard input, which holds 9.
TEST(ReadRecords, UnitSixUnconnectedReadsStandardOutput) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.input = "9\n";
    o.env = {"SCRIPT_LOG=" + dir.file("log")};
    o.in_child = [] {
        int fd = open("stdout.dat", O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (write(fd, "4.5\n", 4) != 4)
            _exit(124);
        lseek(fd, 0, SEEK_SET);
        dup2(fd, 1);
        close(fd);
    };
    RunResult r = script({"rd 6", "g 0", "er"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(parse_log(read_file(dir.file("log"))), (std::vector<uint32_t>{bits(4.5f)}));
}

TEST(ReadRecords, AValueOfAMillionDigitsConvertsInBoundedMemory) {
    std::string digits = "1." + std::string(1'000'000, '3') + " 2\n";
    Read r = read_two(digits);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    ASSERT_EQ(r.values.size(), 2u);
    EXPECT_EQ(r.values[0], bits(1.3333334f));
}

/* The console as a pipe that delivers pieces ------------------------------ */

// Makes standard input a pipe that receives `chunks` one at a time, each
// once the one before has been taken whole from the pipe, so that each
// read of the library returns exactly one chunk.
std::function<void()> stdin_in_chunks(std::vector<std::string> chunks) {
    return [chunks] {
        int fds[2];
        if (pipe(fds) != 0)
            _exit(123);
        if (fork() == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);  // the test waits for the program's handles alone
            dup2(null, 2);
            for (const std::string &chunk : chunks) {
                for (int waited = 0;; ++waited) {
                    int unread = 0;
                    if (ioctl(fds[0], FIONREAD, &unread) != 0 || unread == 0 || waited > 10000)
                        break;
                    usleep(1000);
                }
                if (write(fds[1], chunk.data(), chunk.size()) != ssize_t(chunk.size()))
                    _exit(1);
            }
            _exit(0);
        }
        dup2(fds[0], 0);
        close(fds[0]);
        close(fds[1]);
    };
}

struct ChunksCase {
    const char *what;
    std::vector<std::string> chunks;
    std::vector<std::string> commands;
    std::vector<float> values;  // logged, in order
};

void PrintTo(const ChunksCase &c, std::ostream *os) { *os << c.what; }

class ConsoleChunks : public ::testing::TestWithParam<ChunksCase> {};

TEST_P(ConsoleChunks, GiveTheValuesOfTheWholeStream) {
    const ChunksCase &c = GetParam();
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.env = {"SCRIPT_LOG=" + dir.file("log")};
    o.in_child = stdin_in_chunks(c.chunks);
    RunResult r = script(c.commands, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<uint32_t> expected;
    for (float v : c.values)
        expected.push_back(bits(v));
    EXPECT_EQ(parse_log(read_file(dir.file("log"))), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ConsoleChunks,
    ::testing::Values(
        // "1.2345678901234" ends 15 bytes before the end of its piece: too
        // close to be taken at once, it goes on in the next piece.
        ChunksCase{"a value that goes on in the next piece",
                   {"1.5 2.5 3.5 4.5 5.5\n", "7.0 1.2345678901234", "5 6.0\n"},
                   {"rd -33000", "g 0", "er", "rd -33000", "g 1", "g 2", "g 3", "er"},
                   {1.5f, 7.0f, 1.2345679f, 6.0f}},
        // A CR that is the last byte of its piece, its LF the first of the
        // next: one record end, not two.
        ChunksCase{"a CR LF divided between two pieces",
                   {"1.0 2.0 3.0 4.0 5.00\n", "9.0 5.0000000000000\r", "\n6.0\n7.0\n"},
                   {"rd -33000", "g 0", "g 1", "g 2", "g 3", "g 4", "er", "rd -33000", "g 5",
                    "g 6", "er", "rd -33000", "er", "rd -33000", "g 7", "er"},
                   {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 9.0f, 5.0f, 7.0f}}),
    NameByWhat());

/* The console as a terminal ----------------------------------------------- */

struct TerminalRead {
    RunResult run;
    std::vector<uint32_t> values;
};

TerminalRead type_into(std::vector<std::string> commands, std::vector<std::string> typed) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.env = {"SCRIPT_LOG=" + dir.file("log")};
    TerminalRead r;
    r.run = script_on_terminal(commands, typed, o);
    r.values = parse_log(read_file(dir.file("log")));
    return r;
}

TEST(Terminal, ThePromptLineIsEndedBeforeTheRead) {
    TerminalRead r = type_into({"w -34000", "t prompt", "ew", "rd -33000", "g 0", "g 1", "er",
                                "w -34000", "t after", "ew"},
                               {"1 0.5\r\n"});
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    // The read ends the prompt line; the Enter has ended the typed line, so
    // the next record starts without a line end of its own.
    EXPECT_EQ(r.run.out, "prompt\r\nafter\r\n");
    EXPECT_EQ(r.values, (std::vector<uint32_t>{bits(1.0f), bits(0.5f)}));
}

TEST(Terminal, WithStandardOutputRedirectedThePromptStaysOpen) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.input = "1 2\n";
    RunResult r = script({"w -34000", "t prompt", "ew", "rd -33000", "g 0", "g 1", "er"}, o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "prompt\r\n");  // the line end comes at exit
}

TEST(Terminal, OneLinePerReadAndTheRestOfTheLineIsDiscarded) {
    TerminalRead r = type_into({"rd -33000", "g 0", "er", "rd -33000", "g 1", "er"},
                               {"1 5 6\r\n", "2\r\n"});
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    EXPECT_EQ(r.values, (std::vector<uint32_t>{bits(1.0f), bits(2.0f)}));
}

struct TerminalErrorCase {
    const char *what;
    std::vector<std::string> typed;
    const char *number;
};

void PrintTo(const TerminalErrorCase &c, std::ostream *os) { *os << c.what; }

class TerminalError : public ::testing::TestWithParam<TerminalErrorCase> {};

TEST_P(TerminalError, IsReported) {
    TerminalRead r = type_into({"rd -33000", "g 0", "g 1", "er"}, GetParam().typed);
    EXPECT_EQ(r.run.exit_code, 1);
    EXPECT_EQ(r.run.err, report(GetParam().number, "READ", "CON"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TerminalError,
    ::testing::Values(
        TerminalErrorCase{"a line of 131 characters", {std::string(131, '1') + "\r\n"}, "F6407"},
        TerminalErrorCase{"Ctrl-Z as the whole line", {"\x1a\r\n"}, "F6501"},
        TerminalErrorCase{"values followed by Ctrl-Z", {"1 2\x1a\r\n"}, "F6501"},
        TerminalErrorCase{"Ctrl-Z before a bare LF", {"\x1a\n"}, "F6501"},
        TerminalErrorCase{"Ctrl-D at the start of a line", {"1\r\n", "\x04"}, "F6501"},
        TerminalErrorCase{"letters", {"a b\r\n"}, "F6103"}),
    NameByWhat());

TEST(Terminal, ALineOf130CharactersIsAccepted) {
    std::string line = "1" + std::string(128, ' ') + "2\r\n";  // 130 characters
    TerminalRead r = type_into({"rd -33000", "g 0", "g 1", "er"}, {line});
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    EXPECT_EQ(r.values, (std::vector<uint32_t>{bits(1.0f), bits(2.0f)}));
}

}  // namespace

/* Integer and text items ---------------------------------------------------- */

namespace {

struct ItemsCase {
    std::string input;
    std::vector<std::string> items;  // the item commands of one READ of the console
    std::string logged;              // what the items stored, as the driver logs it
    const char *number = nullptr;    // the error reported, if any
};

void PrintTo(const ItemsCase &c, std::ostream *os) {
    *os << ::testing::PrintToString(c.input.substr(0, 40)) << (c.input.size() > 40 ? "..." : "");
}

class ReadItems : public ::testing::TestWithParam<ItemsCase> {};

TEST_P(ReadItems, StoreTheirValuesOrReport) {
    const ItemsCase &c = GetParam();
    std::vector<std::string> commands = {"rd -33000"};
    commands.insert(commands.end(), c.items.begin(), c.items.end());
    commands.push_back("er");
    for (const char *way : both_ways) {
        for (Stdin kind : {Stdin::pipe, Stdin::file}) {
            SCOPED_TRACE(way);
            TempDir dir;
            RunOptions o;
            o.input = as_read(c.input, way);
            o.stdin_kind = kind;
            Logged l = logged_script(dir, commands, o);
            EXPECT_EQ(l.values, c.logged);
            if (c.number) {
                // Integer and text items report in words of their own kind.
                std::string item = c.items[0].rfind("gi", 0) == 0 ? "integer" : "text";
                EXPECT_EQ(l.run.exit_code, 1);
                EXPECT_EQ(l.run.err, report_for_item(c.number, "READ", "CON", item));
            } else {
                EXPECT_EQ(l.run.exit_code, 0);
                EXPECT_EQ(l.run.err, "");
            }
        }
    }
}

const std::vector<std::string> two_ints = {"gi 0", "gi 1"};
const std::vector<std::string> two_texts = {"gt 0 4", "gt 1 6"};

INSTANTIATE_TEST_SUITE_P(
    Integers, ReadItems,
    ::testing::Values(
        ItemsCase{"12 -34\n", two_ints, "0 i 12\n1 i -34\n"},
        ItemsCase{"+5,16#FF\n", two_ints, "0 i 5\n1 i 255\n"},
        ItemsCase{"#ff 2#101\n", two_ints, "0 i 255\n1 i 5\n"},
        ItemsCase{"36#z -10#99\n", two_ints, "0 i 35\n1 i -99\n"},
        ItemsCase{"-2147483648 2147483647\n", two_ints, "0 i -2147483648\n1 i 2147483647\n"},
        ItemsCase{"16#FFFFFFFF 16#80000000\n", two_ints, "0 i -1\n1 i -2147483648\n"},
        ItemsCase{"007 -0\n", two_ints, "0 i 7\n1 i 0\n"},
        ItemsCase{"2*9\n", two_ints, "0 i 9\n1 i 9\n"},
        ItemsCase{"2*\n", two_ints, "0 i 7\n1 i 8\n"},
        ItemsCase{",5\n", two_ints, "0 i 7\n1 i 5\n"},
        ItemsCase{"1 / 5\n", two_ints, "0 i 1\n1 i 8\n"},
        ItemsCase{"1\n\n  2\n", two_ints, "0 i 1\n1 i 2\n"},
        ItemsCase{std::string(700, '0') + "5 -" + std::string(900, '0') + "6\n", two_ints,
                  "0 i 5\n1 i -6\n"},
        ItemsCase{"1.5 2\n", two_ints, "", "F6101"}, ItemsCase{"1e2 2\n", two_ints, "", "F6101"},
        ItemsCase{"+ 2\n", two_ints, "", "F6101"}, ItemsCase{"16# 2\n", two_ints, "", "F6101"},
        ItemsCase{"x 2\n", two_ints, "", "F6101"},
        ItemsCase{"5 2.0\n", two_ints, "0 i 5\n", "F6101"},
        ItemsCase{"2147483648\n", two_ints, "", "F6100"},
        ItemsCase{"-2147483649\n", two_ints, "", "F6100"},
        ItemsCase{"16#100000000\n", two_ints, "", "F6100"},
        ItemsCase{std::string(700, '9') + "\n", two_ints, "", "F6100"},
        ItemsCase{"2#1#1\n", two_ints, "", "F6302"}, ItemsCase{"16## 2\n", two_ints, "", "F6302"},
        ItemsCase{"1#1\n", two_ints, "", "F6303"},
        ItemsCase{"'5'\n", two_ints, "", "F6504"}, ItemsCase{"(1,2)\n", two_ints, "", "F6504"}));

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadItems,
    ::testing::Values(
        ItemsCase{"abc defghij\n", two_texts, "0 t 'abc '\n1 t 'defghi'\n"},
        ItemsCase{"abc,def\n", two_texts, "0 t 'abc '\n1 t 'def   '\n"},
        ItemsCase{"'a b' \"c'd\"\n", two_texts, "0 t 'a b '\n1 t 'c'd   '\n"},
        ItemsCase{"'it''s' \"say \"\"hi\"\"\"\n", two_texts, "0 t 'it's'\n1 t 'say \"h'\n"},
        ItemsCase{"'a,b/c' x\n", two_texts, "0 t 'a,b/'\n1 t 'x     '\n"},
        // The continuation record's first character is its carriage
        // control, not part of the text.
        ItemsCase{"'ab\n cd' x\n", two_texts, "0 t 'abcd'\n1 t 'x     '\n"},
        ItemsCase{"'ab\r\n cd' x\r\n", two_texts, "0 t 'abcd'\n1 t 'x     '\n"},
        ItemsCase{",abc\n", two_texts, "0 t '~~~~'\n1 t 'abc   '\n"},
        ItemsCase{"2*'xy'\n", two_texts, "0 t 'xy  '\n1 t 'xy    '\n"},
        ItemsCase{"'' z\n", two_texts, "0 t '    '\n1 t 'z     '\n"},
        ItemsCase{"a/b\n", two_texts, "0 t 'a   '\n1 t '~~~~~~'\n"},
        ItemsCase{"1.5 -7\n", two_texts, "0 t '1.5 '\n1 t '-7    '\n"},
        ItemsCase{"abc def\n", {"gt 0 -3", "gt 1 6"}, "0 t ''\n1 t 'def   '\n"},
        ItemsCase{"1 123456789 abcdefghijk\n", {"gi 0", "gi 1", "gt 2 11"},
                  "0 i 1\n1 i 123456789\n2 t 'abcdefghijk'\n"},
        ItemsCase{"7 'name' 2.5\n", {"gi 0", "gt 1 6", "g 2"},
                  "0 i 7\n1 t 'name  '\n2 0x40200000\n"},
        // An undelimited value keeps its first 519 characters, however it
        // arrives; a quoted one keeps them all.
        ItemsCase{std::string(700, 'b') + " x\n", {"gt 0 600", "gt 1 2"},
                  "0 t '" + std::string(519, 'b') + std::string(81, ' ') + "'\n1 t 'x '\n"},
        ItemsCase{"'" + std::string(520, 'q') + "' x\n", {"gt 0 600", "gt 1 2"},
                  "0 t '" + std::string(520, 'q') + std::string(80, ' ') + "'\n1 t 'x '\n"},
        ItemsCase{"2*'" + std::string(300, 'r') + "\n " + std::string(300, 's') + "'\n",
                  {"gt 0 640", "gt 1 590"},
                  "0 t '" + std::string(300, 'r') + std::string(300, 's') + std::string(40, ' ') +
                      "'\n1 t '" + std::string(300, 'r') + std::string(290, 's') + "'\n"},
        ItemsCase{"(a,b) x\n", two_texts, "", "F6504"}));

// A real4 value that is a plain number with room behind it in the buffer
// is stored straight from its conversion.  Whatever an earlier item left
// of its own value (a long quoted text, a repeat a statement's end cut
// off) must not reach the items after it, in the same statement or the
// next.
TEST(ReadItems, AValueStoredAtOnceOwesNothingToTheValuesBeforeIt) {
    const std::string long_text = std::string(600, 'q');
    const std::string tail = "1.5 abcdefghijklmnopq\n";
    const std::string after_the_text = "1 0x3FC00000\n2 t 'abcd'\n";
    struct Case {
        std::string input;
        std::vector<std::string> commands;
        std::string logged;
    } cases[] = {
        {"'" + long_text + "' " + tail,
         {"rd -33000", "gt 0 600", "g 1", "gt 2 4", "er"},
         "0 t '" + long_text + "'\n" + after_the_text},
        {"'" + long_text + "'\n" + tail,
         {"rd -33000", "gt 0 600", "er", "rd -33000", "g 1", "gt 2 4", "er"},
         "0 t '" + long_text + "'\n" + after_the_text},
        {"3*'xy'\n-2.5E+01         7\n",
         {"rd -33000", "gt 0 4", "er", "rd -33000", "g 1", "gi 2", "er"},
         "0 t 'xy  '\n1 0xC1C80000\n2 i 7\n"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        RunOptions o;
        o.input = c.input;
        o.stdin_kind = Stdin::file;
        Logged l = logged_script(dir, c.commands, o);
        EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
        EXPECT_EQ(l.values, c.logged) << c.input.substr(0, 40);
    }
}

}  // namespace

namespace {

// A quoted value keeps what its text item can store (and never less than
// an undelimited value keeps, 519 characters) and passes over the rest,
// so that a long or unterminated quote needs memory in proportion to the
// item, not to the input.  The driver refuses every block larger than
// 64 KiB: a value held whole would end the run with F6700.
TEST(ReadItems, AQuotedValueKeepsWhatItsItemCanStoreInBoundedMemory) {
    const std::string huge(3'000'000, 'q');
    struct Case {
        std::string input;
        std::vector<std::string> items;
        std::string logged;
        const char *number;  // the error reported, if any
    } cases[] = {
        {"'" + huge + "' x\n", {"gt 0 10", "gt 1 2"}, "0 t 'qqqqqqqqqq'\n1 t 'x '\n", nullptr},
        {"'" + huge + "\n" + huge + "' x\n", {"gt 0 640", "gt 1 2"},
         "0 t '" + std::string(640, 'q') + "'\n1 t 'x '\n", nullptr},
        // The later items of a repeat take the characters the first kept.
        {"2*'" + std::string(800, 'r') + "'\n", {"gt 0 560", "gt 1 640"},
         "0 t '" + std::string(560, 'r') + "'\n1 t '" + std::string(560, 'r') +
             std::string(80, ' ') + "'\n",
         nullptr},
        {"2*'" + std::string(800, 'r') + "'\n", {"gt 0 4", "gt 1 600"},
         "0 t 'rrrr'\n1 t '" + std::string(519, 'r') + std::string(81, ' ') + "'\n", nullptr},
        {"'" + huge, {"gt 0 10"}, "", "F6501"},
        {"2*'" + huge, {"gt 0 70000"}, "", "F6501"},
        {"'" + huge + "'\n", {"g 0"}, "", "F6504"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> commands = {"rd -33000"};
        commands.insert(commands.end(), c.items.begin(), c.items.end());
        commands.push_back("er");
        for (Stdin kind : {Stdin::pipe, Stdin::file}) {
            TempDir dir;
            RunOptions o;
            o.input = c.input;
            o.stdin_kind = kind;
            o.env = {"UNITIO_LARGEST_BLOCK=65536"};
            Logged l = logged_script(dir, commands, o);
            EXPECT_EQ(l.values, c.logged) << c.input.substr(0, 40);
            if (c.number) {
                std::string item = c.items[0].rfind("gt", 0) == 0 ? "text" : "";
                EXPECT_EQ(l.run.exit_code, 1);
                EXPECT_EQ(l.run.err, item.empty() ? report(c.number, "READ", "CON")
                                                  : report_for_item(c.number, "READ", "CON", item))
                    << c.input.substr(0, 40);
            } else {
                EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
                EXPECT_EQ(l.run.err, "");
            }
        }
    }
}

}  // namespace
