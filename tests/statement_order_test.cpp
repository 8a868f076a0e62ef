// Calls out of order: a statement begun while another is in progress
// (F6930), an item or end call outside a statement of its kind (F6931), a
// statement still open when the run ends (F6932).  Each is reported with
// its exact bytes and never trapped; no record of the statements involved
// lands anywhere.
#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/script.h"

using namespace test;

namespace {

using Files = std::map<std::string, std::string>;

// Builds all of standard error for a run with one report. The frame is everything between the
// number and the text, so comparing for equality also rules out a second report.
std::string misuse(const std::string &number, const std::string &frame, const std::string &text) {
    return "\r\nrun-time error " + number + frame + text + "\r\n";
}
// The statement named is the one being begun, not the one in progress. The unit is the file's name
// or CON where that is known, and otherwise the number as given, such as "11" for a unit that is
// not connected.
std::string begun_inside(const std::string &statement, const std::string &unit) {
    return misuse("F6930", ": " + statement + "(" + unit + ")\r\n- ",
                  "statement begun while another is in progress");
}
// The frame names no statement and no unit. The text differs when a statement of the other
// direction is in progress, as for an output item in a READ.
std::string outside(const std::string &text = "no statement in progress") {
    return misuse("F6931", "\r\n- ", text);
}
// Here the statement named is the one that was left open.
std::string not_ended(const std::string &statement, const std::string &unit) {
    return misuse("F6932", ": " + statement + "(" + unit + ")\r\n- ", "statement not ended");
}

// The record of a WRITE with the single integer item 1: the value right-aligned in 12 columns,
// then the line end, 14 bytes in all.
const std::string one = std::string(11, ' ') + "1\r\n";

struct OrderCase {
    const char *what;
    std::vector<std::string> commands;  // in a directory holding in.dat ("5 6\n")
    std::string err;
    int exit_code;
    // in.dat is left out here, since the test adds it; a file that was created but received no
    // record is listed with empty contents.
    Files after;                        // every entry of the directory afterwards
    std::string out = "";
    // One line for each input item that returned, with its index, kind and value, such as "0 i 5";
    // an INQUIRE adds its line too.
    std::string log = "";
};

// Found by googletest through the type's namespace, so a failure shows the case's name in place of
// the raw bytes of the struct.
void PrintTo(const OrderCase &c, std::ostream *os) { *os << c.what; }

class OutOfOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OutOfOrder, IsReported) {
    const OrderCase &c = GetParam();
    TempDir dir;
    write_file(dir.file("in.dat"), "5 6\n");
    Logged l = logged_script(dir, c.commands);
    EXPECT_EQ(l.run.err, c.err);
    EXPECT_EQ(l.run.exit_code, c.exit_code);
    EXPECT_EQ(l.run.out, c.out);
    EXPECT_EQ(l.values, c.log);
    // The parameter is const, so the expected entries are copied before in.dat is added. Comparing
    // the whole directory catches a file that should not exist as well as a change to in.dat.
    Files after = c.after;
    after.emplace("in.dat", "5 6\n");
    EXPECT_EQ(entries_of(dir.path), after);
}

INSTANTIATE_TEST_SUITE_P(
    BegunInside, OutOfOrder,
    ::testing::Values(
        OrderCase{"a READ inside a WRITE", {"open 10 a.dat", "w 10", "i 1", "rd 11", "gi 0", "er", "ew"},
                  begun_inside("READ", "11"), 1, {{"a.dat", ""}}},
        OrderCase{"a WRITE inside a READ of a file",
                  {"open 10 in.dat", "rd 10", "gi 0", "w 10", "i 1", "ew", "gi 1", "er"},
                  begun_inside("WRITE", "in.dat"), 1, {}, "", "0 i 5\n"},
        // The unit is in write state, as a WRITE that begins at once needs.
        OrderCase{"a WRITE inside a READ of a file just written",
                  {"open 10 a.dat", "w 10", "i 1", "ew", "rd 10", "w 10", "i 2", "ew", "er"},
                  begun_inside("WRITE", "a.dat"), 1, {{"a.dat", one}}},
        OrderCase{"a WRITE inside a WRITE to the console",
                  {"w -34000", "t outer", "w -34000", "t inner", "ew", "ew"},
                  begun_inside("WRITE", "CON"), 1, {}},
        OrderCase{"an OPEN inside a WRITE", {"w -34000", "t a", "open 10 x.dat", "ew"},
                  begun_inside("OPEN", "10"), 1, {}},
        OrderCase{"a CLOSE inside a READ", {"open 10 in.dat", "rd 10", "close 10 0", "er"},
                  begun_inside("CLOSE", "in.dat"), 1, {}},
        OrderCase{"a REWIND inside a READ", {"open 10 in.dat", "rd 10", "gi 0", "rewind 10", "er"},
                  begun_inside("REWIND", "in.dat"), 1, {}, "", "0 i 5\n"},
        OrderCase{"a BACKSPACE inside a WRITE", {"w 6", "backspace 6", "ew"},
                  begun_inside("BACKSPACE", "CON"), 1, {}},
        OrderCase{"an ENDFILE inside a WRITE", {"w 6", "endfile 12", "ew"},
                  begun_inside("ENDFILE", "12"), 1, {}},
        OrderCase{"a FLUSH inside a WRITE", {"open 10 a.dat", "w 10", "i 1", "flush 10", "ew"},
                  begun_inside("WRITE", "a.dat"), 1, {{"a.dat", ""}}},
        OrderCase{"an INQUIRE by unit inside a READ", {"rd 5", "inqu 10", "er"},
                  begun_inside("INQUIRE", "10"), 1, {}},
        OrderCase{"an INQUIRE by file inside a WRITE", {"w 6", "inqf in.dat", "ew"},
                  begun_inside("INQUIRE", "in.dat"), 1, {}},
        OrderCase{"a trapped statement inside another",
                  {"w -34000", "t a", "trap 3", "w 40000", "ew", "ew"}, begun_inside("WRITE", "40000"),
                  1, {}},
        OrderCase{"an open with options inside a WRITE", {"w 6", "openw 10 scratch", "ew"},
                  begun_inside("OPEN", "10"), 1, {}}),
    NameByWhat());

// Records finished before the misuse stay, and nothing after it runs: with a second end of a
// WRITE, a.dat holds the record of 1 but not that of 2. An item of the wrong direction also ends
// the run, so the WRITE it interrupts leaves a.dat empty. A trap set beforehand does not turn the
// report into a status.
INSTANTIATE_TEST_SUITE_P(
    Outside, OutOfOrder,
    ::testing::Values(
        OrderCase{"a bare text item", {"t stray"}, outside(), 1, {}},
        OrderCase{"a bare real item before any statement", {"r 2.5", "w -34000", "t after", "ew"},
                  outside(), 1, {}},
        OrderCase{"a second end of a WRITE",
                  {"open 10 a.dat", "w 10", "i 1", "ew", "ew", "w 10", "i 2", "ew"}, outside(), 1,
                  {{"a.dat", one}}},
        OrderCase{"an item after the end of a WRITE", {"w -34000", "t a", "ew", "i 1"}, outside(), 1,
                  {}, "a\r\n"},
        OrderCase{"an input item after the end of a READ",
                  {"open 10 in.dat", "rd 10", "gi 0", "er", "gi 1"}, outside(), 1, {}, "", "0 i 5\n"},
        OrderCase{"a second end of a READ", {"open 10 in.dat", "rd 10", "gi 0", "er", "er"}, outside(), 1,
                  {}, "", "0 i 5\n"},
        OrderCase{"an end of a READ after an OPEN", {"open 10 in.dat", "er"}, outside(), 1, {}},
        OrderCase{"an output item in a READ", {"open 10 in.dat", "rd 10", "i 1", "er"},
                  outside("no output statement in progress"), 1, {}},
        OrderCase{"an input item in a WRITE", {"open 10 a.dat", "w 10", "t x", "g 0", "ew"},
                  outside("no input statement in progress"), 1, {{"a.dat", ""}}},
        OrderCase{"the end of a WRITE in a READ", {"rd 5", "ew"},
                  outside("no output statement in progress"), 1, {}},
        OrderCase{"a trap does not cover it", {"trap 3", "t stray"}, outside(), 1, {}}),
    NameByWhat());

// Only the open statement's record is dropped; the one holding 1 and the console line before it
// stay. The report replaces the program's own exit code, so "exit 3" ends with 1. Termination does
// not stop the script: the WRITE after "term" still prints "after", though without a line end, and
// a statement begun after termination is checked as well.
INSTANTIATE_TEST_SUITE_P(
    NotEnded, OutOfOrder,
    ::testing::Values(
        OrderCase{"a WRITE left open when the program returns",
                  {"open 10 a.dat", "w 10", "i 1", "ew", "w -34000", "t line", "ew", "w 10", "i 2"},
                  not_ended("WRITE", "a.dat"), 1, {{"a.dat", one}}, "line\r\n"},
        OrderCase{"a READ left open after its first item",
                  {"open 10 in.dat", "rd 10", "gi 0"}, not_ended("READ", "in.dat"), 1, {}, "", "0 i 5\n"},
        OrderCase{"a READ left open before its first item", {"rd -33000"}, not_ended("READ", "CON"), 1,
                  {}},
        OrderCase{"a WRITE on a unit not yet connected", {"w 12", "t lost"}, not_ended("WRITE", "12"), 1,
                  {}},
        OrderCase{"an exit with a code of the program's own", {"w 6", "t lost", "exit 3"},
                  not_ended("WRITE", "CON"), 1, {}},
        OrderCase{"a WRITE left open at an explicit termination",
                  {"open 10 a.dat", "w 10", "i 2", "term", "w -34000", "t after", "ew"},
                  not_ended("WRITE", "a.dat"), 1, {{"a.dat", ""}}, "after"},
        OrderCase{"a WRITE begun after termination and left open",
                  {"term", "w 6", "t lost"}, not_ended("WRITE", "CON"), 1, {}}),
    NameByWhat());

// An item that gets no value logs what its variable held before, 7 plus its index. With "5 6" in
// the file, items 0 and 1 read 5 and 6, item 2 meets the end and logs 9, and item 3 of the next
// READ logs 10. After a failed trapped begin, the item "t x" is dropped without a report and the
// next WRITE may start.
INSTANTIATE_TEST_SUITE_P(
    InOrder, OutOfOrder,
    ::testing::Values(
        // A trapped statement that has returned its status may be left
        // without its end call: nothing of it is left to lose.
        OrderCase{"a trapped READ left at its status",
                  {"open 10 in.dat", "trap 3", "rd 10", "gi 0", "gi 1", "gi 2", "w -34000", "t next",
                   "ew", "trap 3", "rd 10", "gi 3"},
                  "", 0, {}, "next\r\n", "0 i 5\n1 i 6\n2 i 9\n3 i 10\n"},
        OrderCase{"a trapped WRITE whose begin failed", {"trap 1", "w 40000", "t x", "w 6", "t y", "ew"}, "",
                  0, {}, "y\r\n"},
        OrderCase{"the statements of one call between statements",
                  {"open 10 a.dat", "w 10", "i 1", "ew", "flush 10", "inqu 10", "inqf a.dat", "rewind 10",
                   "rd 10", "gi 0", "er", "close 10 0"},
                  "", 0, {{"a.dat", one}}, "",
                  "inquire opened=1 exists=1 unit=10 at_end=0 action=readwrite device=0 scratch=0 "
                  "name='a.dat'\ninquire opened=1 exists=1 unit=10 at_end=0 action=readwrite device=0 "
                  "scratch=0 name='a.dat'\n0 i 1\n"},
        // Once termination has run, the report is written and the call
        // returns its number; the exit code stays.
        OrderCase{"a stray item after termination", {"w 6", "t main", "ew", "atexit", "t stray", "w 6", "t after", "ew"},
                  outside(), 0, {}, "main\r\nafter"}),
    NameByWhat());

TEST(OutOfOrder, AfterTerminationTheCallReturnsTheNumber) {
    TempDir dir;
    // The refused READ leaves the WRITE around it in progress, so the first "ew" ends that WRITE
    // with 0 and only the second finds nothing to end. The three reports come in the order of the
    // calls.
    Logged l = logged_script(dir, {"term", "t stray", "w 6", "rd 5", "ew", "ew"});
    EXPECT_EQ(l.run.err, outside() + begun_inside("READ", "CON") + outside());
    EXPECT_EQ(l.run.exit_code, 0);
    EXPECT_EQ(l.statuses,
              (std::vector<std::string>{"term 0", "t 6931", "w 0", "rd 6930", "ew 0", "ew 6931"}));
}

// A floating-point trap between two items ends the statement with the
// run: its report is the only one.
TEST(OutOfOrder, AReportBetweenItemsEndsTheStatement) {
    TempDir dir;
    Logged l = logged_script(dir, {"open 10 a.dat", "w 10", "i 1", "div0", "ew"});
    // The WRITE is still open when the division ends the run, so an F6932 following this report
    // would break the equality.
    EXPECT_EQ(l.run.err, "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
    EXPECT_EQ(l.run.exit_code, 1);
    // The item 1 had been accepted but its record was not ended, so none of it may reach the file.
    EXPECT_EQ(read_file(dir.file("a.dat")), "");
}

}  // namespace
