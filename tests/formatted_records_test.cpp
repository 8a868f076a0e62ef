// Formatted records as they reach files, the console, a terminal and a
// device: line ends, line control, "$" prompts, records longer than the
// transfer buffers, formatted and list-directed statements mixed on one
// unit, backspacing over a formatted record, trapped formatted statements
// that leave their unit usable, and the reports of the new errors.
#include <gtest/gtest.h>

#include "support/script.h"

using namespace test;

namespace {

// Gathers what a test checks after its temporary directory is gone: everything here is a copy, so
// nothing refers back to the directory.
struct Ran {
    RunResult run;
    std::string file;    // out.dat afterwards
    std::string values;  // what the input items logged
};

// Runs the commands in a fresh directory and returns out.dat along with the logged values. The
// text in before is ignored unless with_file is true; the separate flag lets a test tell an
// existing empty file from no file at all.
Ran run_in_dir(const std::vector<std::string> &commands, const std::string &before = "",
               bool with_file = false) {
    TempDir dir;
    if (with_file)
        write_file(dir.file("out.dat"), before);
    Logged l = logged_script(dir, commands);
    // The file has to be read here, while dir is still in scope.
    return Ran{l.run, read_file(dir.file("out.dat")), l.values};
}

TEST(FormattedFile, EachRecordEndsWithCrLfAndHoldsOnlyWhatWasPlaced) {
    Ran r = run_in_dir({"open 10 out.dat", "wf 10 (1X,'E=',F10.4,I6)", "r 3.14159", "i 42", "ew",
                        "wf 10 (A/A)", "t ab", "t cd", "ew", "wf 10 ()", "ew"});
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    // 1X gives the leading blank, F10.4 rounds to "3.1416" behind four blanks, and I6 puts four
    // blanks before 42. The slash in (A/A) splits one statement into two records, and the empty
    // format () still writes a record, seen as the last bare line end.
    EXPECT_EQ(r.file, " E=    3.1416    42\r\nab\r\ncd\r\n\r\n");
}

TEST(FormattedFile, DollarLeavesTheLastRecordWithoutItsLineEnd) {
    Ran r = run_in_dir({"open 10 out.dat", "wf 10 ('a',$)", "ew", "wf 10 ('b'/'c',$)", "ew",
                        "wf 10 ('d')", "ew"});
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    // The 'a' stays open, so the next statement's 'b' joins it. The slash then ends that record as
    // usual, because "$" affects just the last record of its statement, and 'd' completes the line
    // that 'c' left open.
    EXPECT_EQ(r.file, "ab\r\ncd\r\n");
}

TEST(FormattedFile, RecordsLongerThanTheTransferBufferAreWrittenAndReadWhole) {
    std::string long_text(3000, 'x');
    // A letter at each seventh position (a, h, o, v, c, ...) breaks up the run of x, so a piece
    // lost, repeated or shifted at a buffer boundary changes the text instead of going unnoticed.
    for (size_t i = 0; i < long_text.size(); i += 7)
        long_text[i] = char('a' + i % 26);
    // The first READ takes 640 characters of a 3005-character record, so the second one also shows
    // that the unread rest is skipped. T2985 starts five columns before the '|' in column 2990;
    // the record has nine characters left from there, and the tenth one requested comes back as a
    // blank.
    Ran r = run_in_dir({"open 10 out.dat", "wf 10 (A,I5)", "t " + long_text, "i 7", "ew",
                        "wf 10 (T2990,'|',I3)", "i 5", "ew", "rewind 10", "rf 10 (A)",
                        "gt 0 640", "er", "rf 10 (T2985,A)", "gt 1 10", "er"});
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    EXPECT_EQ(r.file, long_text + "    7\r\n" + std::string(2989, ' ') + "|  5\r\n");
    // The second READ takes the second record, whose last characters lie
    // beyond 2984.
    EXPECT_EQ(r.values, "0 t '" + long_text.substr(0, 640) + "'\n1 t '     |  5 '\n");
}

// Records far longer than the transfer buffer and than the part held as
// it stands: what lies past the last field placed stays, runs of
// different characters stay apart, and "$" keeps the line open.
TEST(FormattedFile, LongRecordsKeepTheirTailTheirRunsAndAnOpenLine) {
    std::string text(3000, 'x');
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = char('a' + i % 26);
    // T5 moves back after 'Z' is placed in column 70000, so the record must keep a length set by
    // its farthest column and not by its last field. 1e200 needs 201 digits before the point, far
    // more than F100.2 holds, so the field is filled with asterisks.
    Ran r = run_in_dir({"open 10 out.dat", "wf 10 (T70000,'Z',T5,'ab')", "ew",
                        "wf 10 (T70000,F100.2)", "d 1e200", "ew",
                        "wf 10 (A,$)", "t " + text, "ew", "wf 10 ('next')", "ew"});
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    std::vector<std::string> records = crlf_records(r.file);
    // Four statements give three records, since 'next' continues the line left open by "$". This
    // is an ASSERT because the checks below index the vector.
    ASSERT_EQ(records.size(), 3u) << r.file.size() << " bytes";
    EXPECT_EQ(records[0].size(), 70000u);
    // Four blanks, "ab", 69993 blanks and 'Z' add up to 70000. Comparing inside EXPECT_TRUE keeps
    // a failure from printing both long strings.
    EXPECT_TRUE(records[0] == "    ab" + std::string(69993, ' ') + "Z")
        << "the record of 'Z' and 'ab'";
    EXPECT_EQ(records[1].size(), 70099u);
    EXPECT_TRUE(records[1] == std::string(69999, ' ') + std::string(100, '*'))
        << "the record of F100.2: " << records[1].find('*') << " blanks";
    EXPECT_EQ(records[2], text + "next");
    // The split records carry no line ends, so the final one is checked on the file itself.
    EXPECT_TRUE(r.file.ends_with("next\r\n"));
}

TEST(FormattedFile, AFieldAMillionColumnsWideNeedsNoMemoryOfItsWidth) {
    Ran r = run_in_dir({"open 10 out.dat", "wf 10 (I1000000,A)", "i 42", "t |", "ew"});
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    // 999998 blanks and the two digits fill the field of 1000000; the '|' directly after it shows
    // that the next field starts in the right column.
    EXPECT_EQ(r.file, std::string(999998, ' ') + "42|\r\n");
}

TEST(FormattedFile, FormattedAndListDirectedStatementsMixOnOneUnit) {
    Ran r = run_in_dir({"open 10 out.dat", "rf 10 (F4.1)", "g 0", "er", "rd 10", "g 1", "g 2", "er",
                        "rf 10 (I3)", "gi 3", "er", "rd 10", "gi 4", "er"},
                       " 1.5 rest\n2 3 4\n 42\n9\n", true);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    // F4.1 takes " 1.5", where the written point overrides the .1, and drops " rest". The
    // list-directed READ takes 2 and 3 and drops the 4, so I3 starts on " 42". The hexadecimal
    // values are the real4 bits of 1.5, 2 and 3.
    EXPECT_EQ(r.values, "0 0x3FC00000\n1 0x40000000\n2 0x40400000\n3 i 42\n4 i 9\n");
}

TEST(FormattedFile, ListDirectedAfterFormattedWritesAndBackspaceOverAFormattedRecord) {
    Ran r = run_in_dir({"open 10 out.dat", "wf 10 (I2)", "i 1", "ew", "w 10", "i 2", "ew",
                        "wf 10 (I2)", "i 3", "ew", "backspace 10", "wf 10 ('x',I1)", "i 4", "ew"});
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    // The backspace steps back over the record holding 3, and the next WRITE replaces it with
    // "x4". The list-directed record before it is untouched.
    EXPECT_EQ(r.file, " 1\r\n           2\r\nx4\r\n");
}

TEST(FormattedFile, Real8ItemsWrittenAndReadBackKeepTheirValue) {
    // Seventeen significant digits are enough to identify any binary64 value, and ES25.17 gives
    // eighteen. The second value is the smallest subnormal. The written fields contain a decimal
    // point, so the .0 of the reading descriptors does not shift the value.
    Ran r = run_in_dir({"open 10 out.dat", "wf 10 (ES25.17)", "d 0.1", "ew", "wf 10 (G25.17)",
                        "d 0x0000000000000001", "ew", "rewind 10", "rf 10 (E25.0)", "gd 0", "er",
                        "rf 10 (F25.0)", "gd 1", "er"});
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    EXPECT_EQ(r.values, "0 d 0x3FB999999999999A\n1 d 0x0000000000000001\n");
}

/* The console and devices. ---------------------------------------------- */

TEST(FormattedConsole, TheFirstCharacterOfEachRecordIsItsLineControl) {
    RunResult r = script({"wf -34000 (' one'/'+two'/'0three'/'1four'/' ')", "ew",
                          "wf -34000 (A)", "t " + std::string(300, 'z'), "ew"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // A record's control is written before its text: blank ends the previous line, '+' returns to
    // its start, '0' adds an empty line and '1' sends a form feed. The 300 z's lose their first
    // character, which is consumed as control although it is none of these, and the record starts
    // a new line like a blank one.
    EXPECT_EQ(r.out, bytes("one\rtwo\r\n\r\nthree\r\n\f\r \rfour\r\n\r\n") + std::string(299, 'z') +
                         "\r\n");
}

TEST(FormattedConsole, APromptKeptOpenByDollarStaysOnTheLineTheUserTypesOn) {
    TempDir dir;
    Logged l = logged_script_on_terminal(
        dir,
        {"wf -34000 (' Enter x: ',$)", "ew", "rf -33000 (F5.1)", "gd 0", "er", "wf -34000 (' x=',F5.1)",
         "d 2.5", "ew", "wf -34000 (' again: ',$)", "ew", "rd -33000", "g 1", "er", "w -34000",
         "t done", "ew"},
        {"  2.5\r\n", "4\r\n"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    // No line end stands between "Enter x: " and "x=" in the output, although ' x=' asks for a new
    // line: the user's own Enter has already ended the prompt's line. The list-directed "done"
    // follows its prompt in the same way.
    EXPECT_EQ(l.run.out, "Enter x: x=  2.5\r\nagain: done\r\n");
    EXPECT_EQ(l.values, "0 d 0x4004000000000000\n1 0x40800000\n");
}

TEST(FormattedConsole, APromptThenAnotherRecordGoesOnOnTheSameLine) {
    RunResult r = script({"wf -34000 (' a',$)", "ew", "wf -34000 (' b')", "ew", "w -34000", "t c",
                          "ew"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // With no input in between, the blank control of ' b' does not end the line that "$" kept
    // open. The list-directed record after it does start a new line.
    EXPECT_EQ(r.out, "ab\r\nc\r\n");
}

TEST(FormattedDevice, RecordsToADeviceHaveLineControlAndItsLineIsEndedAtClose) {
    RunResult r = script({"open 11 ERR", "wf 11 (' hello'/' world')", "ew"});
    EXPECT_EQ(r.exit_code, 0);
    // The script has no close command, so the line end after "world" comes from the end of the
    // run.
    EXPECT_EQ(r.err, "hello\r\nworld\r\n");
}

/* Traps and reports. ---------------------------------------------------- */

TEST(FormattedTrap, ABadFieldEndsTheStatementAndTheNextReadTakesTheNextRecord) {
    TempDir dir;
    write_file(dir.file("in.dat"), "x1\n 2\n");
    Logged l = logged_script(dir, {"open 10 in.dat", "trap 1", "rf 10 (I2)", "gi 0", "er",
                                   "rf 10 (I2)", "gi 1", "er"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    // The failing item sets the status, and the end of the statement repeats it. With the trap set
    // the run goes on, and the second READ starts at " 2", not in the rest of "x1".
    EXPECT_EQ(l.statuses, (std::vector<std::string>{"open 0", "trap 0", "rf 0", "gi 6101", "er 6101",
                                                    "rf 0", "gi 0", "er 0"}));
    // The 7 occurs nowhere in the data: it is what the log shows for an item whose field failed.
    EXPECT_EQ(l.values, "0 i 7\n1 i 2\n");
}

TEST(FormattedTrap, AnItemThatDoesNotFitDropsOnlyTheUnfinishedRecord) {
    TempDir dir;
    Logged l = logged_script(dir, {"open 10 out.dat", "trap 1", "wf 10 (I2/I2)", "i 1", "r 2", "ew",
                                   "wf 10 (I2)", "i 3", "ew"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.statuses, (std::vector<std::string>{"open 0", "trap 0", "wf 0", "i 0", "r 6902",
                                                    "ew 6902", "wf 0", "i 0", "ew 0"}));
    // The slash had completed " 1" before the real item met I2, so that record stays. The
    // unfinished second record leaves no trace, and " 3" starts on a line of its own.
    EXPECT_EQ(read_file(dir.file("out.dat")), " 1\r\n 3\r\n");
}

TEST(FormattedTrap, TheEndOfTheDataIsItsOwnCondition) {
    TempDir dir;
    write_file(dir.file("in.dat"), " 1\n");
    Logged l = logged_script(dir, {"open 10 in.dat", "trap 2", "rf 10 (I2/I2)", "gi 0", "gi 1", "er",
                                   "trap 3", "rf 10 (I2)", "gi 2", "er", "rewind 10", "rf 10 (I2)",
                                   "gi 3", "er"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    // Running out of data gives -1 under trap 2. Another READ past the end fails at its start with
    // 6405, before any item is asked for, and the later steps repeat that status. Rewinding makes
    // the unit readable again.
    EXPECT_EQ(l.statuses, (std::vector<std::string>{"open 0", "trap 0", "rf 0", "gi 0", "gi -1", "er -1",
                                                    "trap 0", "rf 6405", "gi 6405", "er 6405",
                                                    "rewind 0", "rf 0", "gi 0", "er 0"}));
}

struct ReportCase {
    const char *what;
    std::vector<std::string> commands;
    std::string report;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReportCase; without it a failing case would be shown as raw bytes.
void PrintTo(const ReportCase &c, std::ostream *os) { *os << c.what; }

class FormattedReport : public ::testing::TestWithParam<ReportCase> {};

// Standard error is compared whole, so extra output fails the case too. The temporary working
// directory receives the out.dat and in.dat that some cases create.
TEST_P(FormattedReport, IsWrittenInTheFrame) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = script(GetParam().commands, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, GetParam().report);
}

std::string frame(const std::string &head, const std::string &message) {
    return "\r\nrun-time error " + head + "\r\n- " + message + "\r\n";
}

// Columns count from 1 at the opening parenthesis and include blanks: in "(2X, I0)" the 0 is
// column 7, and the unclosed "(I5" is reported at column 4, one past its end. Format errors need
// no item, while F6902, F6903 and F6904 appear once an item meets the format. In the last case
// 2147483648 is one more than the largest int4.
INSTANTIATE_TEST_SUITE_P(
    Errors, FormattedReport,
    ::testing::Values(
        ReportCase{"F6901 names the column", {"open 10 out.dat", "wf 10 (I5"},
                   frame("F6901: WRITE(out.dat)", "format: expected ) at column 4")},
        ReportCase{"F6901 for a missing parenthesis", {"wf -34000 I5"},
                   frame("F6901: WRITE(CON)", "format: expected ( at column 1")},
        ReportCase{"F6901 for a width of 0", {"wf -34000 (2X, I0)"},
                   frame("F6901: WRITE(CON)", "format: width of 0 at column 7")},
        ReportCase{"F6901 for an unknown descriptor", {"wf -34000 (I2,Q)"},
                   frame("F6901: WRITE(CON)", "format: expected an edit descriptor at column 5")},
        ReportCase{"F6901 for a missing .d", {"wf -34000 (F5)"},
                   frame("F6901: WRITE(CON)", "format: expected . and the digits after the point at column 4")},
        ReportCase{"F6901 for an open string", {"wf -34000 ('abc)"},
                   frame("F6901: WRITE(CON)", "format: string without its closing quote at column 2")},
        ReportCase{"F6901 for a repeat count of 0", {"wf -34000 (0I5)"},
                   frame("F6901: WRITE(CON)", "format: repeat count of 0 at column 2")},
        ReportCase{"F6901 for a repeat count before T", {"wf -34000 (2T5)"},
                   frame("F6901: WRITE(CON)", "format: repeat count before a descriptor that takes none at column 2")},
        ReportCase{"F6901 for a comma before the end", {"wf -34000 (I5,)"},
                   frame("F6901: WRITE(CON)", "format: expected an edit descriptor at column 5")},
        ReportCase{"F6901 for a number too large", {"wf -34000 (99999999999X)"},
                   frame("F6901: WRITE(CON)", "format: number too large at column 2")},
        ReportCase{"F6901 for too few characters after H", {"wf -34000 (5Hab)"},
                   frame("F6901: WRITE(CON)", "format: fewer characters after H than its count at column 2")},
        ReportCase{"F6901 in a READ", {"rf -33000 (I2,,I3)"},
                   frame("F6901: READ(CON)", "format: expected an edit descriptor at column 5")},
        ReportCase{"F6902 names the descriptor and the item", {"wf -34000 (I5)", "r 1.5"},
                   frame("F6902: WRITE(CON)", "format: I edit descriptor for a real item")},
        ReportCase{"F6902 for a double precision item", {"wf -34000 (L2)", "d 1.5"},
                   frame("F6902: WRITE(CON)", "format: L edit descriptor for a double precision item")},
        ReportCase{"F6903", {"wf -34000 ('a')", "i 1"},
                   frame("F6903: WRITE(CON)", "format has no data edit descriptor")},
        ReportCase{"F6904", {"wf -34000 (E10.0)", "d 1"},
                   frame("F6904: WRITE(CON)", "format: scale factor out of range")},
        ReportCase{"F6101 in an I field names an integer value",
                   {"make in.dat 1x", "open 10 in.dat", "rf 10 (I4)", "gi 0"},
                   frame("F6101: READ(in.dat)", "invalid character in integer value")},
        ReportCase{"F6100 in an I field names an integer value",
                   {"make in.dat 2147483648", "open 10 in.dat", "rf 10 (I10)", "gi 0"},
                   frame("F6100: READ(in.dat)", "integer value beyond the range of int4")}));

}  // namespace
