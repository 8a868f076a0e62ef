// File connection: io_open, device names, blank names, implicit
// connection, the cut at the first output statement, and closing.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/script.h"
#include "unitio/unitio.h"

using namespace test;

namespace {

struct Run {
    TempDir dir;
    RunResult result;
    std::string file(const std::string &name) { return read_file(dir.file(name)); }
};

// The options come in by value, so a caller can fill in input, arguments or environment first and
// keep them. Only the working directory is replaced, which makes the relative names in a script
// land in the temporary directory.
RunOptions in_dir(const TempDir &dir, RunOptions o = {}) {
    o.cwd = dir.path;
    return o;
}

// The whole record that "w 10", "i 1", "ew" leaves in a file: eleven blanks, the digit, CR and LF,
// 14 bytes. Tests join these strings to state a file's exact content, so a stray or lost byte
// shows up.
const std::string one = std::string(11, ' ') + "1\r\n";
const std::string two = std::string(11, ' ') + "2\r\n";

TEST(Open, AMissingFileIsCreatedEmptyAndStaysEmptyWithoutOutput) {
    TempDir dir;
    RunResult r = script({"open 10 izlaz.dat"}, in_dir(dir));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(file_exists(dir.file("izlaz.dat")));
    EXPECT_EQ(read_file(dir.file("izlaz.dat")), "");
}

TEST(Open, AnExistingFileKeepsItsContentUntilTheFirstOutput) {
    TempDir dir;
    std::string old(500, 'o');
    write_file(dir.file("izlaz.dat"), old);
    RunOptions o = in_dir(dir);
    o.input = "a b\n";
    // The console line "a b" is no number, so "g 0" fails and the run ends before "w 10" is
    // reached. Unit 10 has then been opened and closed without an output statement, and all 500
    // old bytes must still be there.
    RunResult r = script({"open 10 izlaz.dat", "rd -33000", "g 0", "er", "w 10", "i 1", "ew"}, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6103", "READ", "CON"));
    EXPECT_EQ(read_file(dir.file("izlaz.dat")), old);
}

TEST(Open, TheFirstOutputReplacesTheOldContent) {
    TempDir dir;
    // The old content is far longer than the 28 bytes written later. Overwriting without a cut
    // would leave a tail of 'o' behind the two records.
    write_file(dir.file("izlaz.dat"), std::string(5000, 'o') + "\r\n");
    RunResult r = script({"open 10 izlaz.dat", "w 10", "i 1", "ew", "w 10", "i 2", "ew"},
                         in_dir(dir));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("izlaz.dat")), one + two);
}

TEST(Open, OutputAfterInputCutsAtThePositionInputConsumed) {
    TempDir dir;
    write_file(dir.file("data"), "1 2\n3 4\n5 6\n");
    RunOptions o = in_dir(dir);
    // Only the value 1 is asked for, but the READ uses up its whole record "1 2\n". The cut
    // therefore falls at byte 4: the unread 2 stays in the file, while "3 4" and "5 6" go.
    RunResult r = script({"open 10 data", "rd 10", "g 0", "er", "w 10", "i 1", "ew"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("data")), "1 2\n" + one);
}

// A last record without its line end: the line end that ends it for the
// scanner is no byte of the file, so the cut comes right after "2".
TEST(Open, OutputAfterALastRecordWithoutItsLineEndFollowsItDirectly) {
    TempDir dir;
    write_file(dir.file("data"), "1 2");
    RunResult r = script({"open 10 data", "rd 10", "g 0", "g 1", "er", "w 10", "t x", "ew"},
                         in_dir(dir));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("data")), "1 2 x\r\n");
}

TEST(Open, InputAfterOutputReadsWhatFollows) {
    TempDir dir;
    RunResult r = script({"open 10 data", "w 10", "i 1", "ew", "rd 10", "g 0", "er"},
                         in_dir(dir));
    // The output was written, and input reads on after it: at the end.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6501", "READ", "data"));
    // The failed READ must not cost the record written before it, which still has to reach the
    // file when the error ends the run.
    EXPECT_EQ(read_file(dir.file("data")), one);
}

TEST(Open, AMissingInputFileIsCreatedAndItsReadEndsTheRun) {
    TempDir dir;
    // An explicit open creates the file, so the failure comes later, as an end of file in READ. An
    // implicit connection by an input statement creates nothing and fails in OPEN instead.
    RunResult r = script({"open 10 ulaz.dat", "rd 10", "g 0", "er"}, in_dir(dir));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6501", "READ", "ulaz.dat"));
    EXPECT_EQ(read_file(dir.file("ulaz.dat")), "");
}

TEST(Open, NamesAreTrimmedOfBlanksOnly) {
    TempDir dir;
    RunResult r = script({"open 10   izlaz.dat  ", "w 10", "i 1", "ew"}, in_dir(dir));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("izlaz.dat")), one);
}

TEST(Open, TheNameEndsAtItsLength) {
    TempDir dir;
    // The length 5 covers "abcde" of the eight characters given, so "fgh" must not become part of
    // the file name.
    RunResult r = script({"openlen 10 5 abcdefgh", "w 10", "i 1", "ew"}, in_dir(dir));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("abcde")), one);
}

// No file name holds a zero byte: one within the given length would
// otherwise cut the name short and open, or replace, another file.  The
// report shows it as '?'.  A name typed at the file-name prompt alike.
TEST(Open, AZeroByteWithinTheNameIsAnInvalidName) {
    struct Case {
        std::vector<std::string> commands;
        std::string input;  // typed at the prompt
        std::string err;
    };
    const std::string prompt = "File name missing or blank - please enter file name\r\nUNIT 13? ";
    // The typed name is built with an explicit length of 7, since a string made from the bare
    // literal would stop at the zero byte and name the existing file "xyz".
    const Case cases[] = {
        {{"openhex 11 78797a007a7a"}, "", report("F6412", "OPEN", "xyz?zz")},
        {{"openhex 11 78797a00"}, "", report("F6412", "OPEN", "xyz?")},
        {{"open 13  "}, std::string("xyz\0zz\n", 7), report("F6412", "OPEN", "xyz?zz")},
    };
    for (const Case &c : cases) {
        TempDir dir;
        write_file(dir.file("xyz"), "kept\n");
        RunOptions o = in_dir(dir);
        o.input = c.input;
        RunResult r = script(c.commands, o);
        EXPECT_EQ(r.exit_code, 1) << c.commands[0];
        EXPECT_EQ(r.err, c.err) << c.commands[0];
        // The prompt is expected just for the case that types its name. The other cases pass a
        // name that is not blank, so nothing may be asked.
        EXPECT_EQ(r.out, c.input.empty() ? "" : prompt) << c.commands[0];
        // Comparing the whole directory catches both kinds of damage at once: a changed "xyz" and
        // a new file made under a shortened name.
        EXPECT_EQ(entries_of(dir.path), (std::map<std::string, std::string>{{"xyz", "kept\n"}}))
            << c.commands[0];
    }
}

// The case of the issue: replacing "a\0b" must not cut the file "a".
TEST(Open, AZeroByteWithinTheNameReplacesNothing) {
    TempDir dir;
    write_file(dir.file("a"), "kept\n");
    // The suffix needs its length of 2 as well, or the zero byte and the "b" would be dropped and
    // the name would simply be that of "a".
    std::string name = dir.file("a") + std::string("\0b", 2);
    // This test calls the library in its own process instead of running a script. The trap makes
    // the error come back as a status; untrapped, it would be reported and end the run, as in the
    // script tests.
    io_trap(io_trap_error);
    EXPECT_EQ(io_open_with(10, name.data(), static_cast<int4>(name.size()), io_status_replace),
              io_error_invalid_name);
    EXPECT_EQ(read_file(dir.file("a")), "kept\n");
    char text[40];
    int4 n = io_status_text(io_error_invalid_name, text, sizeof text);
    // The returned count bounds the text, so the check does not depend on a terminating zero in
    // the buffer.
    EXPECT_EQ(std::string(text, static_cast<size_t>(n)), "invalid file name");
}

TEST(Open, LongNamesAreCutAt259Characters) {
    TempDir dir;
    std::string sub = dir.file("d");
    mkdir(sub.c_str(), 0777);
    // A relative name of 259 characters, and the same with one more.
    std::string name = "d/" + std::string(200, 'n') + "/" + std::string(56, 'f');
    mkdir((dir.path + "/d/" + std::string(200, 'n')).c_str(), 0777);
    // The parts add up as 2 + 200 + 1 + 56 = 259. The name is spread over directories because
    // common Linux file systems allow at most 255 bytes in one component.
    ASSERT_EQ(name.size(), 259u);
    // With "XYZ" the name has 262 characters. Cutting at 259 removes exactly those three, so the
    // record must be found under the name without them.
    RunResult r = script({"open 10 " + name + "XYZ", "w 10", "i 1", "ew"}, in_dir(dir));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file(name)), one);

    // Cut to 259 characters, this name is still a single component of more than 255 bytes, so the
    // system refuses it. The report shows the cut name, not the 5000 characters given.
    RunResult thousands = script({"open 10 " + std::string(5000, 'q')}, in_dir(dir));
    EXPECT_EQ(thousands.exit_code, 1);
    EXPECT_EQ(thousands.err, report("F6412", "OPEN", std::string(259, 'q')));
}

// One way for an open to fail. The name serves twice, as the operand of the open command and as
// the name expected in the report; the number is the expected error number.
struct OpenErrorCase {
    const char *what;
    std::string name;
    const char *number;
};

// GoogleTest finds this by argument-dependent lookup and prints the description in place of the
// raw bytes of the struct.
void PrintTo(const OpenErrorCase &c, std::ostream *os) { *os << c.what; }

class OpenError : public ::testing::TestWithParam<OpenErrorCase> {};

TEST_P(OpenError, IsReportedWithTheName) {
    TempDir dir;
    // The directory and the empty plain file give the cases something to collide with: "izlaz.dat"
    // exists but is no file, and "plain/x" uses a file as a directory.
    mkdir(dir.file("izlaz.dat").c_str(), 0777);
    write_file(dir.file("plain"), "");
    // Text is written on both sides of the open. Only "before" may appear, which shows that the
    // failing open ends the run at once, and its unfinished console line is still ended with CR
    // LF.
    RunResult r = script({"w -34000", "t before", "ew", "open 10 " + GetParam().name, "w -34000",
                          "t after", "ew"},
                         in_dir(dir));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report(GetParam().number, "OPEN", GetParam().name));
    EXPECT_EQ(r.out, "before\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, OpenError,
    ::testing::Values(OpenErrorCase{"a directory", "izlaz.dat", "F6414"},
                      OpenErrorCase{"a missing directory", "nowhere/x.dat", "F6416"},
                      OpenErrorCase{"a file as a directory", "plain/x", "F6416"},
                      OpenErrorCase{"a missing device", "PRN", "F6416"},
                      OpenErrorCase{"a missing device with a suffix", "lpt1", "F6416"}),
    NameByWhat());

/* Devices ------------------------------------------------------------------ */

TEST(Devices, ConsoleNamesResolveToTheConsole) {
    // Case does not matter, and CON remains the console even with a suffix or a bare dot. The text
    // arrives as "hi" without the leading blank that a file record would keep.
    for (const char *name : {"CON", "con", "CON.TXT", "USER", "user", "Con."}) {
        TempDir dir;
        RunResult r = script({std::string("open 10 ") + name, "w 10", "t hi", "ew"}, in_dir(dir));
        EXPECT_EQ(r.exit_code, 0) << name << r.err;
        EXPECT_EQ(r.out, "hi\r\n") << name;
        EXPECT_EQ(r.err, "") << name;
    }
}

TEST(Devices, NamesBeginningWithELOrUWithASuffixAreFiles) {
    // A suffix turns ERR, LPT1, USER and LINE into ordinary file names, unlike CON and NUL, which
    // stay devices with one. A directory in front makes even CON and NUL files.
    for (const char *name : {"ERR.LOG", "LPT1.TXT", "USER.DAT", "line.x", "sub/CON", "sub/NUL"}) {
        TempDir dir;
        // Opening does not create missing directories, so the "sub/" names need this one
        // beforehand.
        mkdir(dir.file("sub").c_str(), 0777);
        RunResult r = script({std::string("open 10 ") + name, "w 10", "i 1", "ew"}, in_dir(dir));
        EXPECT_EQ(r.exit_code, 0) << name << r.err;
        EXPECT_EQ(read_file(dir.file(name)), one) << name;
        EXPECT_EQ(r.out, "") << name;
    }
}

TEST(Devices, ErrWritesRecordsToStandardErrorWithLineControl) {
    TempDir dir;
    RunResult r = script({"open 10 err", "w 10", "t one", "ew", "w 10", "t two", "ew"}, in_dir(dir));
    EXPECT_EQ(r.exit_code, 0);
    // Closing the device at the end ends its open line.
    EXPECT_EQ(r.err, "one\r\ntwo\r\n");
}

// Standard error stays open when a unit connected to ERR is closed:
// otherwise the next file connected would take descriptor 2 and the
// report would land in it.
TEST(Devices, ClosingAUnitOnErrLeavesStandardErrorOpen) {
    TempDir dir;
    // The second open of unit 10 closes its connection to ERR. The division by zero then forces a
    // report, which has to reach standard error and not "f.dat".
    RunResult r = script({"open 10 ERR", "w 10", "t x", "ew", "open 10 f.dat", "w 10", "i 1", "ew",
                          "div0"},
                         in_dir(dir));
    EXPECT_EQ(r.exit_code, 1);
    // The first line end belongs to "x" and is written when the unit lets go of the device. The
    // next CR LF opens the report itself.
    EXPECT_EQ(r.err, "x\r\n\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
    EXPECT_EQ(read_file(dir.file("f.dat")), one);
}

TEST(Devices, NulMayServeSeveralUnitsAndCreatesNothing) {
    TempDir dir;
    // Three units share the device, which for an ordinary file would be refused with F6413. Output
    // vanishes and input is at its end at once. The report says NUL although unit 11 was opened as
    // "nul.dat".
    RunResult r = script({"open 10 NUL", "open 11 nul.dat", "open 12 NUL", "w 10", "t x", "ew",
                          "w 12", "t y", "ew", "rd 11", "g 0", "er"},
                         in_dir(dir));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6501", "READ", "NUL"));
    EXPECT_FALSE(file_exists(dir.file("NUL")));
    EXPECT_FALSE(file_exists(dir.file("nul.dat")));
}

/* Conflicts and reconnection --------------------------------------------- */

TEST(Conflicts, TheSameFileUnderAnotherNameIsRefused) {
    // Comparing names would not be enough here: the list has another spelling, a symbolic link, a
    // hard link and a path through a subdirectory. A hard link cannot be resolved to the first
    // name at all; only the identity of the file gives it away.
    for (const char *other : {"./a.dat", "link", "hard", "sub/../a.dat"}) {
        TempDir dir;
        write_file(dir.file("a.dat"), "x");
        mkdir(dir.file("sub").c_str(), 0777);
        ASSERT_EQ(symlink("a.dat", dir.file("link").c_str()), 0);
        ASSERT_EQ(link(dir.file("a.dat").c_str(), dir.file("hard").c_str()), 0);
        RunResult r = script({"open 10 a.dat", std::string("open 11 ") + other}, in_dir(dir));
        EXPECT_EQ(r.exit_code, 1) << other;
        EXPECT_EQ(r.err, report("F6413", "OPEN", other));
    }
}

TEST(Conflicts, ReconnectingTheSameUnitToTheSameFileChangesNothing) {
    TempDir dir;
    // Were the second open treated as a fresh connection, the next output would count as the first
    // one and cut the file, leaving just the second record.
    RunResult r = script({"open 10 a.dat", "w 10", "i 1", "ew", "open 10 ./a.dat", "w 10", "i 2",
                          "ew"},
                         in_dir(dir));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("a.dat")), one + two);
}

TEST(Conflicts, ReconnectingToAnotherFileClosesTheOldOneFirst) {
    TempDir dir;
    // Unit 11 can open "a.dat" only if unit 10 has released it, otherwise F6413 would follow. Its
    // READ also needs the first record to have been written out by then, not still held in a
    // buffer.
    RunResult r = script({"open 10 a.dat", "w 10", "i 1", "ew", "open 10 b.dat", "w 10", "i 2",
                          "ew", "open 11 a.dat", "rd 11", "g 0", "er"},
                         in_dir(dir));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("a.dat")), one);
    EXPECT_EQ(read_file(dir.file("b.dat")), two);
}

TEST(Conflicts, ASixtySecondConnectionIsRefusedBeforeAnythingIsCreated) {
    TempDir dir;
    std::vector<std::string> commands;
    // Units 101 to 161 take f1 to f61, which fills the table of connections. The open of unit 200
    // is then one too many.
    for (int u = 1; u <= 61; ++u)
        commands.push_back("open " + std::to_string(100 + u) + " f" + std::to_string(u));
    commands.push_back("open 200 f62");
    RunResult r = script(commands, in_dir(dir));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6418", "OPEN", "f62"));
    EXPECT_TRUE(file_exists(dir.file("f61")));
    // The limit has to be checked before the file is created, or a refused open would leave an
    // empty "f62" behind.
    EXPECT_FALSE(file_exists(dir.file("f62")));
}

TEST(Conflicts, RunningOutOfFileHandlesIsF6417) {
    TempDir dir;
    RunOptions o = in_dir(dir);
    o.in_child = [] {
        // A limit of 6 allows descriptors 0 to 5. With three standard ones in use, f1, f2 and f3
        // take 3, 4 and 5, and f4 is the first to fail, long before the limit on connections
        // matters.
        rlimit limit{6, 6};  // 0, 1, 2 and three more
        setrlimit(RLIMIT_NOFILE, &limit);
    };
    std::vector<std::string> commands;
    for (int u = 1; u <= 5; ++u)
        commands.push_back("open " + std::to_string(u + 10) + " f" + std::to_string(u));
    RunResult r = script(commands, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6417", "OPEN", "f4"));
}

/* Blank names and implicit connection ------------------------------------- */

TEST(BlankNames, CommandLineWordsThenThePrompt) {
    TempDir dir;
    RunOptions o = in_dir(dir);
    // The words after "--" are used up in order by opens with a blank name: unit 10 gets "a.dat",
    // unit 11 gets "b.dat", and unit -12 finds none left and has to ask.
    o.args = {"--", "a.dat", "b.dat"};
    // An empty line and a line of blanks are no answer, so the prompt is repeated until "c.dat"
    // comes. That makes three prompts in the expected output.
    o.input = "\n   \nc.dat\n";
    RunResult r = script({"w -34000", "t open line", "ew", "open 10  ", "open 11", "open -12 ",
                          "w 10", "i 1", "ew", "w 11", "i 2", "ew", "w -12", "t c", "ew"},
                         o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string prompt = "File name missing or blank - please enter file name\r\nUNIT -12? ";
    // The console line begun by the first statement is ended before the prompt, so the question
    // starts on a line of its own.
    EXPECT_EQ(r.out, "open line\r\n" + prompt + prompt + prompt);
    EXPECT_EQ(read_file(dir.file("a.dat")), one);
    EXPECT_EQ(read_file(dir.file("b.dat")), two);
    EXPECT_EQ(read_file(dir.file("c.dat")), " c\r\n");
}

TEST(BlankNames, NoMoreInputAtThePromptIsF6501) {
    TempDir dir;
    RunOptions o = in_dir(dir);
    // The blank line brings the prompt up again, and the second attempt meets the end of the
    // input. The error belongs to OPEN, since no READ statement was running.
    o.input = "  \n";
    RunResult r = script({"open 10 "}, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6501", "OPEN", ""));
}

TEST(BlankNames, ThePromptOnATerminal) {
    TempDir dir;
    // The typed line ends with CR LF. Neither character may become part of the name, or the record
    // would not be found in "typed.dat".
    RunResult r = script_on_terminal({"open 10 ", "w 10", "i 1", "ew"}, {"typed.dat\r\n"},
                                     in_dir(dir));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "File name missing or blank - please enter file name\r\nUNIT 10? ");
    EXPECT_EQ(read_file(dir.file("typed.dat")), one);
}

TEST(Implicit, AnOutputStatementCreatesTheFileAndAnInputStatementNeedsIt) {
    TempDir dir;
    RunOptions o = in_dir(dir);
    // Units take these words as they are first used: 7 gets "out.dat" and 8 gets "missing.dat".
    o.args = {"--", "out.dat", "missing.dat"};
    RunResult r = script({"w 7", "i 1", "ew", "rd 8", "g 0", "er"}, o);
    EXPECT_EQ(r.exit_code, 1);
    // The script failed in a READ, but the report names OPEN because the connection made on its
    // behalf is what went wrong.
    EXPECT_EQ(r.err, report("F6416", "OPEN", "missing.dat"));
    EXPECT_EQ(read_file(dir.file("out.dat")), one);  // closed at the end all the same
    EXPECT_FALSE(file_exists(dir.file("missing.dat")));
}

TEST(Implicit, AnInputStatementReadsAnExistingFile) {
    TempDir dir;
    write_file(dir.file("in.dat"), "4.5\n");
    RunOptions o = in_dir(dir);
    o.args = {"--", "in.dat"};
    o.env = {"SCRIPT_LOG=" + dir.file("log")};
    RunResult r = script({"rd 8", "g 0", "er"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The log gives the item number and the bits of the value: 4.5 is 1.125 times 2 to the power
    // 2, so the exponent field is 129 and the single-precision pattern is 0x40900000.
    EXPECT_EQ(read_file(dir.file("log")), "0 0x40900000\n");
}

/* Reading files in chunks of 1024 bytes ----------------------------------- */

struct ChunkCase {
    const char *what;
    std::string bytes;
    float first, second;
};

TEST(Chunks, ValuesAreReadWhateverTheChunkBoundaries) {
    // In the first case the first chunk ends after "1." and "25" has to come from the next. In the
    // last case "5" and 1023 blanks fill bytes 0 to 1023, so "6" at byte 1024 is alone in the
    // second chunk.
    const ChunkCase cases[] = {
        // "1.25" begins at byte 1022: the value is divided between two reads.
        {"a value divided between two reads", std::string(1022, ' ') + "1.25 2.5\n", 1.25f, 2.5f},
        {"a record end divided", std::string(1019, ' ') + "1.5\r\n2.5\n", 1.5f, 2.5f},
        // 1024 bytes in all, the last record without its LF.
        {"a length of 1024 without a final LF", std::string(1017, ' ') + "3 4.75", 3.0f, 4.75f},
        {"a length of 2048 without a final LF", std::string(2041, ' ') + "3 4.75", 3.0f, 4.75f},
        {"the second value alone in the second chunk", "5" + std::string(1023, ' ') + "6", 5.0f,
         6.0f},
    };
    for (const ChunkCase &c : cases) {
        TempDir dir;
        write_file(dir.file("in.dat"), c.bytes);
        RunOptions o = in_dir(dir);
        o.env = {"SCRIPT_LOG=" + dir.file("log")};
        RunResult r = script({"open 10 in.dat", "rd 10", "g 0", "g 1", "er"}, o);
        EXPECT_EQ(r.exit_code, 0) << c.what << r.err;
        char expected[64];
        // The values are compared as bit patterns, so a result that is off in its last bit fails,
        // where rounded decimal output could hide it.
        snprintf(expected, sizeof expected, "0 0x%08X\n1 0x%08X\n",
                 std::bit_cast<uint32_t>(c.first), std::bit_cast<uint32_t>(c.second));
        EXPECT_EQ(read_file(dir.file("log")), expected) << c.what;
    }
}

TEST(Chunks, ReadsContinueAcrossStatementsFromTheBuffer) {
    TempDir dir;
    std::string bytes;
    // The lines add up to 5182 bytes, more than five chunks of 1024, so many statements start in
    // the middle of a buffer and some records cross into the next chunk. Each READ takes the first
    // number and must skip the second.
    for (int i = 0; i < 600; ++i)
        bytes += std::to_string(i) + " " + std::to_string(i + 1) + "\r\n";
    write_file(dir.file("in.dat"), bytes);
    RunOptions o = in_dir(dir);
    o.env = {"SCRIPT_LOG=" + dir.file("log")};
    std::vector<std::string> commands{"open 10 in.dat"};
    for (int i = 0; i < 600; ++i)
        commands.insert(commands.end(), {"rd 10", "g 0", "er"});
    RunResult r = script(commands, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string log = read_file(dir.file("log"));
    char last[32];
    // Line i starts with i, so the 600th statement must read 599. A skipped or repeated record
    // would shift this value.
    snprintf(last, sizeof last, "0 0x%08X\n", std::bit_cast<uint32_t>(599.0f));
    EXPECT_EQ(log.substr(log.size() - strlen(last)), last);
    // One log line per statement: no READ was lost and none delivered twice.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 600);
}

/* Permissions: as an unprivileged user ------------------------------------ */

bool can_drop_privileges() { return geteuid() == 0; }

TEST(Permissions, AReadOnlyFileOpensAndItsCutIsRefused) {
    // Root passes permission checks whatever the file mode, so the script must run as another
    // user, and only root can switch to one.
    if (!can_drop_privileges())
        GTEST_SKIP() << "needs root to run the program as another user";
    TempDir dir;
    write_file(dir.file("izlaz.dat"), "old content\r\n");
    chmod(dir.file("izlaz.dat").c_str(), 0444);
    RunOptions o = in_dir(dir);
    o.uid = 65534;
    // The open itself succeeds on a read-only file, since input would be possible. The refusal
    // comes with the first output, when the old content has to be cut, and is reported under
    // WRITE.
    RunResult r = script({"open 10 izlaz.dat", "w 10", "i 1", "ew"}, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6421", "WRITE", "izlaz.dat"));
    EXPECT_EQ(read_file(dir.file("izlaz.dat")), "old content\r\n");
}

TEST(Permissions, AWriteOnlyFileTakesOutputButNotInput) {
    if (!can_drop_privileges())
        GTEST_SKIP() << "needs root to run the program as another user";
    TempDir dir;
    write_file(dir.file("w.dat"), "old\n");
    chmod(dir.file("w.dat").c_str(), 0222);
    RunOptions o = in_dir(dir);
    o.uid = 65534;
    // The same unit first writes and then reads. The record is accepted and kept, and only the
    // READ is refused, with F6500.
    RunResult r = script({"open 10 w.dat", "w 10", "i 1", "ew", "rd 10", "g 0", "er"}, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6500", "READ", "w.dat"));
    chmod(dir.file("w.dat").c_str(), 0644);
    EXPECT_EQ(read_file(dir.file("w.dat")), one);
}

TEST(Permissions, AnImplicitConnectionFallsBackOnlyAfterAnOpen) {
    if (!can_drop_privileges())
        GTEST_SKIP() << "needs root to run the program as another user";
    TempDir dir;
    write_file(dir.file("ro.dat"), "old\n");
    chmod(dir.file("ro.dat").c_str(), 0444);
    RunOptions o = in_dir(dir);
    o.uid = 65534;
    o.args = {"--", "ro.dat"};
    // With no open before it, the implicit connection for output is refused while connecting, so
    // the report says OPEN.
    RunResult without = script({"w 7", "i 1", "ew"}, o);
    EXPECT_EQ(without.exit_code, 1);
    EXPECT_EQ(without.err, report("F6414", "OPEN", "ro.dat"));
    // Unit 20 and its file have nothing to do with unit 7. The earlier explicit open alone changes
    // the outcome: the read-only file is now connected, and the error moves to the cut, as F6421
    // in WRITE.
    RunResult with = script({"open 20 other.dat", "w 7", "i 1", "ew"}, o);
    EXPECT_EQ(with.exit_code, 1);
    EXPECT_EQ(with.err, report("F6421", "WRITE", "ro.dat"));
    EXPECT_EQ(read_file(dir.file("ro.dat")), "old\n");
}

TEST(Permissions, ANewFileInAReadOnlyDirectoryIsDenied) {
    if (!can_drop_privileges())
        GTEST_SKIP() << "needs root to run the program as another user";
    TempDir dir;
    // Creating a file needs write permission on its directory, which this mode takes away from the
    // user the script runs as.
    chmod(dir.path.c_str(), 0555);
    RunOptions o = in_dir(dir);
    o.uid = 65534;
    RunResult r = script({"open 10 new.dat"}, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6414", "OPEN", "new.dat"));
    chmod(dir.path.c_str(), 0777);
}

/* Closing ------------------------------------------------------------------- */

TEST(Closing, AUnitThatFailsToCloseDoesNotKeepTheOthersFromClosing) {
    // Unit 10 cannot write its last buffer: the report names CLOSE, unit 15
    // is closed all the same with its record, the console line is ended,
    // and a run that would have ended with 0 ends with 1.
    TempDir dir;
    // On Linux, writes to /dev/full fail for lack of space. The single short record waits in the
    // buffer, so the output statement succeeds and the failure appears only on closing.
    RunResult r = script({"open 10 /dev/full", "open 15 later.dat", "w 10", "i 1", "ew", "w 15",
                          "i 2", "ew", "w -34000", "t line", "ew"},
                         in_dir(dir));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6422", "CLOSE", "/dev/full"));
    EXPECT_EQ(read_file(dir.file("later.dat")), two);
    EXPECT_EQ(r.out, "line\r\n");

    TempDir other;
    // The failing unit now lies between two good ones. Whichever end closing starts from, one good
    // unit comes after the failure and must still be written.
    RunResult first = script({"open 10 first.dat", "open 15 /dev/full", "open 16 third.dat",
                              "w 10", "i 1", "ew", "w 15", "i 2", "ew", "w 16", "i 3", "ew"},
                             in_dir(other));
    EXPECT_EQ(first.exit_code, 1);
    EXPECT_EQ(first.err, report("F6422", "CLOSE", "/dev/full"));
    EXPECT_EQ(read_file(other.file("first.dat")), one);
    EXPECT_EQ(read_file(other.file("third.dat")), std::string(11, ' ') + "3\r\n");

    // A run already ending with another code keeps it.
    TempDir coded;
    // The failure on closing is still reported, but it replaces only an exit code of 0, so the 3
    // survives.
    RunResult kept = script({"open 10 /dev/full", "w 10", "i 1", "ew", "exit 3"}, in_dir(coded));
    EXPECT_EQ(kept.exit_code, 3);
    EXPECT_EQ(kept.err, report("F6422", "CLOSE", "/dev/full"));
}

TEST(Closing, AnErrorReportStillClosesEveryUnit) {
    TempDir dir;
    // When the division fails, three things are pending: a record for each file and an unfinished
    // console line. All of them must be completed although the run ends in an error.
    RunResult r = script({"open 10 a.dat", "open 11 b.dat", "w 10", "i 1", "ew", "w 11", "i 2",
                          "ew", "w -34000", "t pending", "ew", "div0"},
                         in_dir(dir));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
    EXPECT_EQ(read_file(dir.file("a.dat")), one);
    EXPECT_EQ(read_file(dir.file("b.dat")), two);
    EXPECT_EQ(r.out, "pending\r\n");
}

/* A full disk ---------------------------------------------------------------- */

TEST(FullDisk, RecordsThatDoNotFitAreReported) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    TempDir dir;
    std::string mnt = dir.file("mnt");
    mkdir(mnt.c_str(), 0777);
    // Even root may lack the right to mount, for instance in a container, so a refusal skips the
    // test and does not fail it.
    if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    std::vector<std::string> commands{"open 10 big.dat"};
    // Each record takes 67 bytes: a blank, 64 letters, CR and LF. 400 of them make 26800 bytes,
    // well over the 16384 the file system holds.
    for (int i = 0; i < 400; ++i)  // about 26 kB of records
        commands.insert(commands.end(), {"w 10", "tn 64 r", "ew"});
    RunOptions o;
    o.cwd = mnt;
    RunResult r = script(commands, o);
    // The content has to be read before unmounting, since a tmpfs loses its files with the mount.
    std::string written = read_file(mnt + "/big.dat");
    umount(mnt.c_str());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6422", "WRITE", "big.dat"));
    // What did reach the disk is whole buffers of records, in order.
    std::string record = " " + std::string(64, 'r') + "\r\n";
    std::string expected;
    // Whole records are added until the text is at least as long as the file, then cut to its
    // length, because the last buffer that fitted may end in the middle of a record.
    while (expected.size() < written.size())
        expected += record;
    EXPECT_EQ(written, expected.substr(0, written.size()));
    // An empty file would pass the comparison above, as the expected text would be empty too.
    EXPECT_GT(written.size(), 0u);
}

}  // namespace
