// The report frame, byte for byte, for every statement kind, and the
// start-up failure.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "support/script.h"
#include "unitio/statement/statement.h"
#include "unitio/frame/frame.h"

using namespace test;
using namespace unitio::detail;

namespace {

// Captures what rt_report_error writes to standard error.  With
// termination in progress the report returns instead of ending the run.
std::string capture_report(int number, const char *text, StatementKind kind) {
    // The whole report goes into the pipe before anything is read from it, so it has to fit the
    // pipe's buffer; a longer one would block here with no reader running.
    int pipe_fds[2];
    EXPECT_EQ(pipe(pipe_fds), 0);
    int saved = dup(2);
    dup2(pipe_fds[1], 2);
    // The flag is shared with the library, so its former value is put back after the call. Left
    // true, it would make later reports in this process return too.
    bool was = termination_in_progress;
    termination_in_progress = true;
    rt_report_error(number, text, strlen(text), kind);
    termination_in_progress = was;
    // This drops one write end of the pipe and the close of pipe_fds[1] drops the other. Both must
    // be gone before the loop below, because read returns 0 only once no writer is left.
    dup2(saved, 2);
    close(saved);
    close(pipe_fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(pipe_fds[0]);
    return out;
}

struct FrameCase {
    StatementKind kind;
    const char *after_number;  // what follows the number, up to the text
};

// The kinds take four shapes: keyword and unit, unit alone (stmt_unnamed), keyword alone (such as
// stmt_allocate) and neither (stmt_none). For stmt_open the full string is "\r\nrun-time error
// F6501: OPEN(unit.dat)\r\n- the text\r\n".
TEST(ReportFrame, EveryStatementKind) {
    const FrameCase cases[] = {
        {stmt_unnamed, ": (unit.dat)\r\n- "},  {stmt_close, ": CLOSE(unit.dat)\r\n- "},
        {stmt_write, ": WRITE(unit.dat)\r\n- "}, {stmt_endfile, ": ENDFILE(unit.dat)\r\n- "},
        {stmt_inquire, ": INQUIRE(unit.dat)\r\n- "}, {stmt_locking, ": LOCKING(unit.dat)\r\n- "},
        {stmt_open, ": OPEN(unit.dat)\r\n- "},   {stmt_read, ": READ(unit.dat)\r\n- "},
        {stmt_rewind, ": REWIND(unit.dat)\r\n- "}, {stmt_backspace, ": BACKSPACE(unit.dat)\r\n- "},
        {stmt_eof, ": EOF(unit.dat)\r\n- "},     {stmt_debug, ": $DEBUG\r\n- "},
        {stmt_allocate, ": ALLOCATE\r\n- "},     {stmt_deallocate, ": DEALLOCATE\r\n- "},
        {stmt_beginthread, ": BEGINTHREAD\r\n- "}, {stmt_math, ": MATH\r\n- "},
        {stmt_none, "\r\n- "},                   {stmt_qwin, ": QWIN\r\n- "},
    };
    strcpy(error_unit_name, "unit.dat");
    for (const FrameCase &c : cases) {
        // The letter follows the kind and not the number: the same 6501 is M6501 for stmt_math and
        // F6501 for the others.
        std::string letter = c.kind == stmt_math ? "M" : "F";
        EXPECT_EQ(capture_report(6501, "the text", c.kind),
                  "\r\nrun-time error " + letter + "6501" + c.after_number + "the text\r\n")
            << c.kind;
    }
}

// Without a text, READ loses the "- " and leaves an empty line after the name line, while MATH
// keeps its dash.
TEST(ReportFrame, AnEmptyTextEndsTheNameLine) {
    strcpy(error_unit_name, "CON");
    EXPECT_EQ(capture_report(6000, "", stmt_read), "\r\nrun-time error F6000: READ(CON)\r\n\r\n");
    EXPECT_EQ(capture_report(6000, "", stmt_math), "\r\nrun-time error M6000: MATH\r\n- \r\n");
}

// Short numbers are filled with zeros on the left, so 42 is printed as F0042.
TEST(ReportFrame, FourDigitsAlways) {
    strcpy(error_unit_name, "x");
    EXPECT_EQ(capture_report(42, "t", stmt_none), "\r\nrun-time error F0042\r\n- t\r\n");
}

TEST(ReportFrame, EveryNumberTheLibraryRaisesHasAText) {
    for (int number : {6100, 6101, 6102, 6103, 6104, 6302, 6303, 6314, 6405, 6407, 6412, 6413,
                       6414, 6415, 6416, 6417, 6418, 6421, 6422, 6500, 6501, 6502, 6503, 6504,
                       6602, 6700})
        EXPECT_GT(strlen(error_message(number)), 10u) << number;
}

// 32768 and -32768 are the first numbers past either end of the range -32767 to 32767. The check
// has to come before the file is created, or never.dat would be left in the directory.
TEST(Open, AUnitOutOfRangeConnectsNothingAndReturns6314) {
    TempDir dir;
    std::string name = dir.file("never.dat");
    EXPECT_EQ(io_open(32768, name.data(), static_cast<int4>(name.size())), 6314);
    EXPECT_EQ(io_open(-32768, name.data(), static_cast<int4>(name.size())), 6314);
    EXPECT_FALSE(file_exists(name));
}

// The value 1 makes the very first block fail, before any unit exists, so the message has no
// "run-time error" frame and the script's WRITE leaves no output.
TEST(Startup, NoMemoryForTheTablesEndsWith255AndNoExitRoutine) {
    RunOptions o;
    o.env = {"UNITIO_NO_MEMORY=1"};
    RunResult r = script({"w -34000", "t never", "ew"}, o);
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.err, "\r\nunitio: not enough memory to start the program\r\n");
    EXPECT_EQ(r.out, "");
}

// Four blocks and two make six, so the seventh is the first one the OPEN needs. The WRITE before
// it has already succeeded, and the run ends with 1, not with the 255 of a failed start.
TEST(Startup, NoMemoryForAConnectionIsF6700) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.env = {"UNITIO_NO_MEMORY=7"};  // start-up takes four blocks, the item list two
    RunResult r = script({"w -34000", "t before", "ew", "open 10 a.dat"}, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report_no_statement("F6700"));
    EXPECT_EQ(r.out, "before\r\n");
}

// Closed standard handles at start: console records vanish, and the
// descriptors a data file then gets are not the console's.
TEST(Startup, ClosedStandardHandlesDoNotCatchDataFiles) {
    // A new file gets the lowest free descriptor: 1 when only standard output is closed, 0 when
    // standard input is closed as well. Both cases are run because either number could be taken
    // for the console's.
    const Stdin ins[] = {Stdin::pipe, Stdin::closed};
    for (Stdin in : ins) {
        TempDir dir;
        RunOptions o;
        o.cwd = dir.path;
        o.stdin_kind = in;
        o.stdout_kind = Stdout::closed;
        RunResult r =
            script({"open 10 a.dat", "w -34000", "t console", "ew", "w 10", "t kept", "ew"}, o);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file(dir.file("a.dat")), " kept\r\n");
    }
}

}  // namespace
