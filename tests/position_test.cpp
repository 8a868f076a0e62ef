// Closing a unit with either disposition, and the positioning
// statements: rewind, backspace and endfile on files, and on units that
// they leave alone.
#include <sys/stat.h>

#include <map>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/script.h"

using namespace test;

namespace {

// Pads the number to a field of 12, the leading blank of a file record and 11 columns, so that
// record(4) is 11 blanks, "4" and CR LF, 14 bytes in all. A text of more than 12 characters would
// make the count wrap around; the longest int4, -2147483648, has 11.
std::string record(int n) {
    std::string digits = std::to_string(n);
    return std::string(12 - digits.size(), ' ') + digits + "\r\n";
}

// One run on a.dat. An empty `before` means that the test makes no file, so a case cannot ask for
// an existing empty one. The values are compared as logged text, "label type value", where the
// label is the number given to the g or gi command. A gi item that receives no data shows 7 plus
// its label: "0 i 7", "1 i 8", "2 i 9".
struct Positioned {
    const char *what;
    std::string before;                 // a.dat before the run ("" for none)
    std::vector<std::string> commands;  // unit 10 is connected to a.dat first
    std::string values;                 // what the items logged
    std::string after;                  // a.dat after the run
    // The default lets a case leave the field out; an empty text means that the last status is not
    // compared.
    std::string last_status = "";       // of the last command, where it matters
};

// GoogleTest finds this by argument-dependent lookup and shows the case by its description instead
// of a dump of the struct's bytes.
void PrintTo(const Positioned &p, std::ostream *os) { *os << p.what; }

// Options for a run whose program gets `words` as its arguments. An unconnected unit takes its
// file name from the words after "--".
RunOptions with_words(std::vector<std::string> words) {
    RunOptions o;
    o.args = std::move(words);
    return o;
}

class Positioning : public ::testing::TestWithParam<Positioned> {};

// Shared body of the Rewind, Backspace, Endfile and Output tables. It compares both what was read
// and the bytes left in a.dat, because a wrong position can show in just one of them: a read does
// not reveal a wrong cut, and the bytes do not reveal a wrong re-read.
TEST_P(Positioning, ReadsAndWritesWhereTheUnitStands) {
    const Positioned &p = GetParam();
    TempDir dir;
    if (!p.before.empty())
        write_file(dir.file("a.dat"), p.before);
    // Put before the case's own commands, so a case's first statement finds unit 10 connected and
    // standing at the start of the file.
    std::vector<std::string> commands = {"open 10 a.dat"};
    commands.insert(commands.end(), p.commands.begin(), p.commands.end());
    Logged l = logged_script(dir, commands);
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.run.err, "");
    EXPECT_EQ(l.values, p.values);
    EXPECT_EQ(read_file(dir.file("a.dat")), p.after);
    // Nothing failed; the end of the data where a case meets it.
    for (const std::string &status : l.statuses) {
        // A status is a command's name, a blank and its result, so "er -1" gives "-1". A result
        // such as 6405 fails here even if a trap kept the run going, which is why cases that
        // expect an error number have tests of their own.
        std::string value = status.substr(status.find(' ') + 1);
        EXPECT_TRUE(value == "0" || value == "-1") << status;
    }
    if (!p.last_status.empty()) {
        // back() on an empty vector is undefined, so this has to stop the test first.
        ASSERT_FALSE(l.statuses.empty());
        EXPECT_EQ(l.statuses.back(), p.last_status);
    }
}

// Two bytes a record, so that the records begin at offsets 0, 2 and 4 and the end is at 6.
const std::string three = "1\n2\n3\n";

// Different labels on the gi commands tell repeated reads of one record apart: in the first case
// "0 i 1" and "2 i 1" are the same record before and after the rewind. In the second case the
// output may still be held in memory when REWIND comes; it has to reach the file before the read
// can find 4 and 5.
INSTANTIATE_TEST_SUITE_P(
    Rewind, Positioning,
    ::testing::Values(
        Positioned{"reads again from the start", three,
                   {"rd 10", "gi 0", "er", "rd 10", "gi 1", "er", "rewind 10", "rd 10", "gi 2",
                    "er"},
                   "0 i 1\n1 i 2\n2 i 1\n", three},
        Positioned{"reads what was written, pending output first", "",
                   {"w 10", "i 4", "ew", "w 10", "i 5", "ew", "rewind 10", "rd 10", "gi 0", "er",
                    "rd 10", "gi 1", "er"},
                   "0 i 4\n1 i 5\n", record(4) + record(5)},
        Positioned{"then output cuts the file at 0", three,
                   {"rd 10", "gi 0", "er", "rewind 10", "w 10", "i 6", "ew"}, "0 i 1\n",
                   record(6)},
        Positioned{"after written output, output cuts at 0 too", "",
                   {"w 10", "i 4", "ew", "rewind 10", "w 10", "i 6", "ew"}, "", record(6)}));

// In `three`, two reads leave the unit at offset 4, and one BACKSPACE takes it to 2, where a read
// gives 2 again. The end of the data counts as a step of its own: in the last case the first
// BACKSPACE goes back over the end alone, so the next read meets the end again and its item stays
// 9. After the second one the output lands behind "1\n" and does not replace it. In the case with
// the empty first record the read skips that record to find 1.0, and BACKSPACE must stop at offset
// 1, not 0.
INSTANTIATE_TEST_SUITE_P(
    Backspace, Positioning,
    ::testing::Values(
        Positioned{"re-reads the record the last READ finished", three,
                   {"rd 10", "gi 0", "er", "rd 10", "gi 1", "er", "backspace 10", "rd 10", "gi 2",
                    "er"},
                   "0 i 1\n1 i 2\n2 i 2\n", three},
        Positioned{"twice goes back two records", three,
                   {"rd 10", "gi 0", "er", "rd 10", "gi 1", "er", "backspace 10", "backspace 10",
                    "rd 10", "gi 2", "er"},
                   "0 i 1\n1 i 2\n2 i 1\n", three},
        Positioned{"at the start stays there", three,
                   {"backspace 10", "rd 10", "gi 0", "er"}, "0 i 1\n", three},
        Positioned{"records ended by CR LF, the last without a line end", "1\r\n2\r\n3",
                   {"rd 10", "gi 0", "er", "rd 10", "gi 1", "er", "rd 10", "gi 2", "er",
                    "backspace 10", "rd 10", "gi 3", "er"},
                   "0 i 1\n1 i 2\n2 i 3\n3 i 3\n", "1\r\n2\r\n3"},
        Positioned{"over a record longer than the buffer", "1\n" + std::string(3000, ' ') + "7\n8\n",
                   {"rd 10", "gi 0", "er", "rd 10", "gi 1", "er", "backspace 10", "rd 10", "gi 2",
                    "er"},
                   "0 i 1\n1 i 7\n2 i 7\n", "1\n" + std::string(3000, ' ') + "7\n8\n"},
        Positioned{"re-reads a record just written", "",
                   {"w 10", "i 4", "ew", "w 10", "i 5", "ew", "backspace 10", "rd 10", "gi 0",
                    "er"},
                   "0 i 5\n", record(4) + record(5)},
        Positioned{"then output replaces that record and what follows", three,
                   {"rd 10", "gi 0", "er", "rd 10", "gi 1", "er", "backspace 10", "w 10", "i 9",
                    "ew"},
                   "0 i 1\n1 i 2\n", "1\n" + record(9)},
        // The LF that is the file's first byte ends an empty first record.
        Positioned{"to a record after an empty first record", "\n1.0\n",
                   {"rd 10", "g 0", "er", "backspace 10", "w 10", "t X", "ew"}, "0 0x3F800000\n",
                   "\n X\r\n"},
        Positioned{"after the end of the data steps back over the end only", "1\n",
                   {"rd 10", "gi 0", "er", "trap 2", "rd 10", "gi 1", "er", "backspace 10",
                    "trap 2", "rd 10", "gi 2", "er", "backspace 10", "w 10", "i 5", "ew"},
                   "0 i 1\n1 i 8\n2 i 9\n", "1\n" + record(5)}));

// After one read of `three` the unit stands at offset 2, so ENDFILE leaves "1\n". In the second
// case the output starts at offset 0 and replaces the old records; BACKSPACE then steps back over
// the end alone, the trapped read finds nothing and item 0 stays 7, and REWIND is needed to reach
// the 4. In the third the file is cut to "1.0\n", C is written behind it, and BACKSPACE returns to
// C's record, which D replaces.
INSTANTIATE_TEST_SUITE_P(
    Endfile, Positioning,
    ::testing::Values(
        Positioned{"cuts the file where input stands", three,
                   {"rd 10", "gi 0", "er", "endfile 10", "rewind 10", "rd 10", "gi 1", "er"},
                   "0 i 1\n1 i 1\n", "1\n"},
        Positioned{"after output keeps what was written", three,
                   {"w 10", "i 4", "ew", "endfile 10", "backspace 10", "trap 2", "rd 10", "gi 0",
                    "er", "rewind 10", "rd 10", "gi 1", "er"},
                   "0 i 7\n1 i 4\n", record(4)},
        Positioned{"then output, then backspace to the record it wrote", "1.0\n2.0\n",
                   {"rd 10", "g 0", "er", "endfile 10", "w 10", "t C", "ew", "backspace 10",
                    "w 10", "t D", "ew"},
                   "0 0x3F800000\n", "1.0\n D\r\n"}));

// Output after a last record that had no line end of its own: what
// input made of that record is gone with it, and the file ends after
// the output's line end.
INSTANTIATE_TEST_SUITE_P(
    Output, Positioning,
    ::testing::Values(Positioned{"replaces a last record without its line end", "1.0\n2.0",
                                 {"rd 10", "g 0", "er", "w 10", "t x", "ew", "trap 2", "rd 10",
                                  "er"},
                                 "0 0x3F800000\n", "1.0\n x\r\n", "er -1"}));

// Three reads with three outcomes. Straight after ENDFILE a read is an error, and it shows at the
// item, not at the begin call. After REWIND the empty file gives an ordinary end, -1. The read
// after that end is an error again.
TEST(Endfile, ThenAReadFailsWithF6405UntilRewind) {
    TempDir dir;
    write_file(dir.file("a.dat"), three);
    // A trap covers the next statement alone. The read after the "trap 3" one is therefore
    // untrapped, and its failure ends the run with a report.
    Logged l = logged_script(dir, {"open 10 a.dat", "endfile 10", "trap 1", "rd 10", "gi 0", "er",
                                   "rewind 10", "trap 3", "rd 10", "gi 1", "er", "rd 10", "gi 2",
                                   "er"});
    // The exit code and the report come from the last read; the earlier failure was trapped and
    // left nothing on standard error.
    EXPECT_EQ(l.run.exit_code, 1);
    EXPECT_EQ(l.run.err, report("F6405", "READ", "a.dat"));
    EXPECT_EQ(l.values, "0 i 7\n1 i 8\n");
    // The list stops at "rd 0" because "gi 2" ends the program before it can log a status. Items 0
    // and 1 still hold their starting values, 7 and 8, as neither read had data for them.
    EXPECT_EQ(l.statuses, (std::vector<std::string>{"open 0", "endfile 0", "trap 0", "rd 0",
                                                    "gi 6405", "er 6405", "rewind 0", "trap 0",
                                                    "rd 0", "gi -1", "er -1", "rd 0"}));
    EXPECT_EQ(read_file(dir.file("a.dat")), "");
}

// A file that another program cuts while the unit reads it: the record
// before the position can no longer be read back.
TEST(Backspace, InAFileCutShortMeanwhileIsAFailedRead) {
    // After two reads the unit stands behind the second record. BACKSPACE has to find where that
    // record begins, and the bytes that would tell it have gone from the file.
    TempDir dir;
    write_file(dir.file("a.dat"), three);
    Logged l = logged_script(dir, {"open 10 a.dat", "rd 10", "gi 0", "er", "rd 10", "gi 1", "er",
                                   "shorten 0 a.dat", "trap 1", "backspace 10"});
    // The trap turns the failure into a status, so the run itself ends normally and reports
    // nothing.
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.run.err, "");
    ASSERT_FALSE(l.statuses.empty());
    EXPECT_EQ(l.statuses.back(), "backspace 6500");
}

/* Closing ------------------------------------------------------------------- */

TEST(Close, KeepWritesWhatIsHeldAndFreesTheUnitAndTheName) {
    // The second number of CLOSE is the disposition: 0 keeps the file, 1 deletes it. Unit 11 reads
    // the 1 back while the program still runs, so CLOSE itself must have written it. Unit 10 then
    // takes another file, which it could not do while still connected to a.dat.
    TempDir dir;
    Logged l = logged_script(dir, {"open 10 a.dat", "w 10", "i 1", "ew", "close 10 0",
                                   "open 11 a.dat", "rd 11", "gi 0", "er", "open 10 b.dat", "w 10",
                                   "i 2", "ew"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.values, "0 i 1\n");
    EXPECT_EQ(read_file(dir.file("a.dat")), record(1));
    // Unit 10 is not closed a second time here; its record reaches b.dat when the program ends.
    EXPECT_EQ(read_file(dir.file("b.dat")), record(2));
    // Each command logs one status, so index 4 is the CLOSE after open, w, i and ew.
    EXPECT_EQ(l.statuses[4], "close 0");
}

// Two kinds of file: a.dat is made by the run and has output waiting when it is closed, while
// old.dat was there before and has only been read. Both must go.
TEST(Close, DeleteRemovesTheFileAndWritesNothing) {
    TempDir dir;
    write_file(dir.file("old.dat"), "1\n");
    Logged l = logged_script(dir, {"open 10 a.dat", "w 10", "i 1", "ew", "close 10 1",
                                   "open 11 old.dat", "rd 11", "gi 0", "er", "close 11 1"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_FALSE(file_exists(dir.file("a.dat")));
    EXPECT_FALSE(file_exists(dir.file("old.dat")));
    EXPECT_EQ(l.values, "0 i 1\n");
    EXPECT_EQ(l.statuses[4], "close 0");
    EXPECT_EQ(l.statuses[9], "close 0");
}

// Delete removes regular files. The null device and a FIFO are closed like other units, but the
// name stays. The statements are untrapped, so exit code 0 shows that CLOSE did not count this as
// a failure.
TEST(Close, DeleteLeavesWhatIsNoOrdinaryFile) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0666), 0);
    Logged l = logged_script(dir, {"open 10 NUL", "close 10 1", "open 11 fifo", "close 11 1"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    struct stat st;
    // An assertion, because `st` holds nothing usable if stat fails.
    ASSERT_EQ(stat(dir.file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// On a device the first character of a record is line control and is not shown, and the line stays
// open until something ends it. CLOSE does that here, giving "one" and CR LF. The record in
// two.dat keeps its leading blank, because a file gets the whole record.
TEST(Close, ADeviceLineIsEnded) {
    TempDir dir;
    Logged l = logged_script(dir, {"open 10 err", "w 10", "t one", "ew", "close 10 0", "w 10",
                                   "t two", "ew"},
                             with_words({"--", "two.dat"}));
    EXPECT_EQ(l.run.exit_code, 0);
    EXPECT_EQ(l.run.err, "one\r\n");
    // Unit 10 is free again: the next statement connects it anew.
    EXPECT_EQ(read_file(dir.file("two.dat")), " two\r\n");
}

// CLOSE with delete removes the file the unit has open, and only that:
// what another program did to the name meanwhile is respected.
struct Deleted {
    // `kept` and `gone` name just the entries that a case cares about; other files in the
    // directory are not looked at. A symbolic link is expected as the text "<link>", not as the
    // bytes of the file it points to.
    const char *what;
    std::vector<std::string> commands;        // the last is the CLOSE
    std::map<std::string, std::string> kept;  // files there afterwards, with their bytes
    std::vector<std::string> gone;            // files not there afterwards
};

void PrintTo(const Deleted &d, std::ostream *os) { *os << d.what; }

class CloseWithDelete : public ::testing::TestWithParam<Deleted> {};

// A case passes when CLOSE returns 0 and the directory looks as described, whether or not a file
// was removed: leaving a name alone that now belongs to something else is a success too.
TEST_P(CloseWithDelete, RemovesTheUnitsFileAlone) {
    const Deleted &d = GetParam();
    TempDir dir;
    std::vector<std::string> commands = {"trap 1"};
    commands.insert(commands.end(), d.commands.begin(), d.commands.end());
    // Goes in just before the last command, so the CLOSE must be last and the list must not be
    // empty. The trap at the front is used up by the first statement, and this second one makes a
    // failing CLOSE show as a status.
    commands.insert(commands.end() - 1, "trap 1");
    Logged l = logged_script(dir, commands);
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.run.err, "");
    ASSERT_FALSE(l.statuses.empty());
    EXPECT_EQ(l.statuses.back(), "close 0");
    std::map<std::string, std::string> entries = entries_of(dir.path);
    for (const auto &[name, bytes] : d.kept) {
        // Checked before the lookup below, since operator[] on a map would add a missing name with
        // empty bytes.
        ASSERT_TRUE(entries.count(name)) << name;
        EXPECT_EQ(entries[name], bytes) << name;
    }
    for (const std::string &name : d.gone)
        EXPECT_FALSE(entries.count(name)) << name;
}

// The held record shows which way CLOSE went. Where the name still belongs to the open file, the
// name is removed and the record dropped, so the second name b.dat stays at 0 bytes. Where the
// name has moved or been taken over, the record is written through the open file and turns up
// under its new name, old.dat, real.dat or moved.dat. In the last case unlink is made to fail with
// ENOENT, and the status 0 is the whole check.
INSTANTIATE_TEST_SUITE_P(
    Names, CloseWithDelete,
    ::testing::Values(
        Deleted{"removes the name of the open file",
                {"open 10 a.dat", "w 10", "i 1", "ew", "close 10 1"},
                {},
                {"a.dat"}},
        // A name that is not the open file any more is left alone, and the
        // open file keeps its output.
        Deleted{"keeps a new file that took the name since",
                {"open 10 a.dat", "w 10", "i 1", "ew", "rename a.dat old.dat", "touch a.dat",
                 "close 10 1"},
                {{"a.dat", ""}, {"old.dat", record(1)}},
                {}},
        Deleted{"keeps a symbolic link that took the name, and the file",
                {"open 10 a.dat", "w 10", "i 1", "ew", "rename a.dat real.dat",
                 "symlink real.dat a.dat", "close 10 1"},
                {{"a.dat", "<link>"}, {"real.dat", record(1)}},
                {}},
        Deleted{"keeps the file when its name is gone",
                {"open 10 a.dat", "w 10", "i 1", "ew", "rename a.dat moved.dat", "close 10 1"},
                {{"moved.dat", record(1)}},
                {"a.dat"}},
        // The output held for the deleted file is not written through its
        // other name.
        Deleted{"writes nothing to a second name of the file",
                {"open 10 a.dat", "link a.dat b.dat", "w 10", "i 1", "ew", "close 10 1"},
                {{"b.dat", ""}},
                {"a.dat"}},
        Deleted{"takes a file gone already as removed",
                {"open 10 a.dat", "fault unlink ENOENT", "close 10 1"},
                {},
                {}}),
    NameByWhat());

// Removing a name needs write permission on the directory, not on the file. With the directory at
// 0555 and the file at 0666, an ordinary user can open and write a.dat but not delete it. Root is
// not held back by these modes, hence the change of user.
TEST(Close, ADeleteThatFailsIsReportedAndFreesTheUnit) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    TempDir dir;
    mkdir(dir.file("ro").c_str(), 0777);
    write_file(dir.file("ro/a.dat"), "1\n");
    // Set with chmod because the modes given at creation are narrowed by the umask.
    chmod(dir.file("ro/a.dat").c_str(), 0666);
    // Comes after the file has been made in the directory.
    chmod(dir.file("ro").c_str(), 0555);
    RunOptions o;
    o.uid = 65534;
    // The file that could not be removed stays with its output; the unit
    // is free, so that nothing more goes into the file that was to go.
    Logged l = logged_script(dir, {"open 10 ro/a.dat", "w 10", "i 5", "ew", "trap 1", "close 10 1",
                                   "inqu 10"},
                             o);
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    // Index 5 is the CLOSE, after open, w, i, ew and trap.
    EXPECT_EQ(l.statuses[5], "close 6414");
    // opened=0 shows that the unit was let go in spite of the failure.
    EXPECT_EQ(l.values,
              "inquire opened=0 exists=1 unit=10 at_end=0 action=none device=0 scratch=0 name=''\n");
    EXPECT_EQ(read_file(dir.file("ro/a.dat")), std::string(11, ' ') + "5\r\n");
    EXPECT_EQ(entries_of(dir.file("ro")), (std::map<std::string, std::string>{
                                              {"a.dat", std::string(11, ' ') + "5\r\n"}}));

    // Untrapped, the report names the file; the run ends with 1.
    Logged r = logged_script(dir, {"open 10 ro/a.dat", "close 10 1"}, o);
    chmod(dir.file("ro").c_str(), 0777);
    EXPECT_EQ(r.run.exit_code, 1);
    EXPECT_EQ(r.run.err, report("F6414", "CLOSE", "ro/a.dat"));
}

/* Units that these statements leave alone ---------------------------------- */

TEST(LeftAlone, TheConsoleAndUnconnectedUnits) {
    // Every statement is tried on every unit, 28 runs. The units are the two console numbers, the
    // unconnected 0, 5 and 6, the unconnected 99, and 12, which is connected to the console by
    // name.
    for (const char *op : {"close", "rewind", "backspace", "endfile"}) {
        for (const char *unit : {"-34000", "-33000", "0", "5", "6", "99", "12"}) {
            TempDir dir;
            RunOptions o;
            o.input = "3\n4\n";
            // CLOSE is the one name here that begins with c, and it alone takes a disposition; 1
            // asks for the delete, the harsher of the two.
            std::string statement = std::string(op) + " " + unit + (op[0] == 'c' ? " 1" : "");
            // Unit 12 stays connected to the console whatever the statement
            // did: its output still goes to standard output.
            Logged l = logged_script(dir, {"open 12 CON", "w -34000", "t a", "ew", "rd 5", "gi 0",
                                           "er", statement, "w 6", "t b", "ew", "rd -33000",
                                           "gi 1", "er", "w 12", "t x", "ew"},
                                     o);
            SCOPED_TRACE(statement);
            EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
            EXPECT_EQ(l.run.out, "a\r\nb\r\nx\r\n");
            // The read before the statement takes 3 and the one after it takes 4, so the statement
            // neither skipped input nor went back in it.
            EXPECT_EQ(l.values, "0 i 3\n1 i 4\n");
            // Seven commands come before the statement, from "open 12 CON" to "er", so its status
            // has index 7.
            EXPECT_EQ(l.statuses[7], std::string(op) + " 0");
        }
    }
}

// Units run from -32767 to 32767, and -32768 and 32768 are the first ones outside. The number is
// refused before any file is looked up, so the report names neither a statement nor a file.
TEST(LeftAlone, AUnitOutOfRangeIsReported) {
    for (const char *statement : {"close 40000 0", "rewind -32768", "backspace 32768",
                                  "endfile -40000"}) {
        TempDir dir;
        RunOptions o;
        o.cwd = dir.path;
        RunResult r = script({statement}, o);
        EXPECT_EQ(r.exit_code, 1) << statement;
        EXPECT_EQ(r.err, report_no_statement("F6314")) << statement;
    }
}

}  // namespace
