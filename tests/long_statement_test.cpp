// An output statement of many items on an ordinary file is laid out as
// its items come, full transfer buffers written on the way, so that it
// needs no memory in proportion to its items.  The file must not be able
// to tell: the same bytes in the same writes, nothing of a statement that
// never ends, and a failed write reported and trapped as at the end call.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/fifo_reader.h"
#include "support/script.h"

using namespace test;

namespace {

const std::string before = " before\r\n";

RunOptions in_dir(const TempDir &dir) {
    RunOptions o;
    o.cwd = dir.path;
    return o;
}

// A statement of `count` items of every kind, texts short and long.
std::vector<std::string> long_statement(int count) {
    std::vector<std::string> c = {"w 10"};
    for (int i = 0; i < count; ++i) {
        switch (i % 7) {
        case 0: c.push_back("i " + std::to_string(i * 7919 - 40000)); break;
        case 1: c.push_back("r " + std::to_string(i) + ".125"); break;
        case 2: c.push_back("d -" + std::to_string(i) + ".5e-3"); break;
        case 3: c.push_back("l " + std::to_string(i % 2)); break;
        case 4: c.push_back("tn " + std::to_string(i % 200) + " x"); break;
        case 5: c.push_back("tn " + std::to_string(1500 + i % 3) + " y"); break;
        default: c.push_back("i " + std::to_string(-i)); break;
        }
    }
    c.push_back("ew");
    return c;
}

size_t writes_in(const std::string &call_log) {
    size_t n = 0;
    for (size_t at = 0; (at = call_log.find(" write\n", at)) != std::string::npos; ++at)
        ++n;
    return n;
}

// The file records that console output stands for: each line of it
// with the leading blank that carriage control took, and CR LF.
std::string as_file_records(const std::string &console) {
    std::string records;
    for (size_t at = 0, end; (end = console.find("\r\n", at)) != std::string::npos; at = end + 2)
        records += " " + console.substr(at, end - at) + "\r\n";
    return records;
}

TEST(LongStatement, WritesTheSameRecordsInFullBuffersAsOneCollectedWhole) {
    // On a file the statement is laid out as it comes; on the console its
    // items are collected and laid out at the end call.  An existing file
    // is cut when the statement's first records go out.
    for (bool existing : {false, true}) {
        TempDir dir;
        if (existing)
            write_file(dir.file("a.dat"), "old contents\n");
        std::vector<std::string> on_file = {"open 10 a.dat"}, on_console;
        auto s = long_statement(20000);
        on_file.insert(on_file.end(), s.begin(), s.end());
        s.front() = "w -34000";
        on_console = s;
        RunOptions o;
        o.cwd = dir.path;
        o.env = {"UNITIO_FAULT_LOG=" + dir.file("calls.log")};
        RunResult r = script(on_file, o);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::string streamed = read_file(dir.file("a.dat"));
        size_t writes = writes_in(read_file(dir.file("calls.log")));
        RunResult console = script(on_console, in_dir(dir));
        ASSERT_GT(streamed.size(), 100000u);
        EXPECT_TRUE(streamed == as_file_records(console.out)) << existing;
        // Every write but the last is a full transfer buffer.
        EXPECT_EQ(writes, (streamed.size() + 1023) / 1024);
    }
}

TEST(LongStatement, OnANamedPipeOpensItsEndAtTheEndCallAsAShortOneDoes) {
    // The pipe's end is chosen by what the first statement does with it,
    // once the statement resolves its unit: until then there is no handle
    // to lay the statement out on.
    TempDir dir;
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    // The reader has the pipe open before the program's first statement;
    // it reads until the writer has come and gone.
    FifoReader reader(fifo);
    ASSERT_TRUE(reader.opened());
    std::vector<std::string> c = {"open 10 pipe"};
    auto s = long_statement(3000);
    c.insert(c.end(), s.begin(), s.end());
    RunResult r = script(c, in_dir(dir));
    const std::string &got = reader.join();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    s.front() = "w -34000";
    RunResult console = script(s, in_dir(dir));
    EXPECT_TRUE(got == as_file_records(console.out)) << got.size();
}

struct Abandoned {
    const char *what;
    std::vector<std::string> after_items;  // after the items of the long statement
    std::vector<std::string> first;        // before the statement begins
    std::string err;
    int exit_code;
    std::string status;                    // the status the end call logs, if any
    std::string file = before;             // a.dat afterwards
};

void PrintTo(const Abandoned &c, std::ostream *os) { *os << c.what; }

class LongStatementEnded : public ::testing::TestWithParam<Abandoned> {};

TEST_P(LongStatementEnded, WithoutItsEndCallLeavesNothingOfItsRecords) {
    const Abandoned &c = GetParam();
    TempDir dir;
    std::vector<std::string> commands = {"open 10 a.dat", "w 10", "t before", "ew"};
    commands.insert(commands.end(), c.first.begin(), c.first.end());
    auto s = long_statement(3000);
    s.pop_back();  // its end call, if any, is the case's
    commands.insert(commands.end(), s.begin(), s.end());
    commands.insert(commands.end(), c.after_items.begin(), c.after_items.end());
    Logged l = logged_script(dir, commands);
    EXPECT_EQ(l.run.err, c.err);
    EXPECT_EQ(l.run.exit_code, c.exit_code);
    if (!c.status.empty()) {
        EXPECT_EQ(l.statuses.back(), c.status);
    }
    // The earlier statement's record stays (unless the report covers its
    // loss); of this one nothing is left.
    EXPECT_EQ(read_file(dir.file("a.dat")), c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongStatementEnded,
    ::testing::Values(
        Abandoned{"by a trapped floating-point error",
                  {"div0", "ew"},
                  {},
                  "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n",
                  1,
                  ""},
        Abandoned{"by the end of the run",
                  {},
                  {},
                  "\r\nrun-time error F6932: WRITE(a.dat)\r\n- statement not ended\r\n",
                  1,
                  ""},
        // The failed write comes in an item call: it is reported as at the
        // end call, or returned by that call and every later one.  The
        // report ends the run and covers the buffer that failed, the
        // earlier record with it.
        Abandoned{"by a failed write",
                  {"ew"},
                  {"fault write ENOSPC"},
                  report("F6422", "WRITE", "a.dat"),
                  1,
                  "",
                  ""},
        Abandoned{"by a trapped failed write", {"ew"}, {"fault write ENOSPC", "trap 1"}, "", 0,
                  "ew 6422"}),
    [](const ::testing::TestParamInfo<Abandoned> &info) { return described_name(info.param.what); });

// A formatted statement hands each record to the transfer buffer as its
// format ends it: one that the run ends in takes them back as a
// list-directed one does, those still in the buffer and those written.
TEST(FormattedStatement, ThatTheRunEndsInLeavesNothingOfItsRecords) {
    struct Case {
        const char *what;
        std::vector<std::string> after_items;
        std::string err;
    };
    const Case cases[] = {
        {"by the end of the run", {},
         "\r\nrun-time error F6932: WRITE(a.dat)\r\n- statement not ended\r\n"},
        {"by a statement begun inside it", {"w 11"},
         "\r\nrun-time error F6930: WRITE(11)\r\n- statement begun while another is in "
         "progress\r\n"},
        {"by a floating-point error", {"div0"},
         "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
    };
    for (const Case &c : cases) {
        for (int items : {3, 3000}) {  // records in the buffer only, and 20 buffers written
            TempDir dir;
            std::vector<std::string> commands = {"open 10 a.dat", "w 10", "t before", "ew",
                                                 "wf 10 (10I7)"};
            for (int i = 0; i < items; ++i)
                commands.push_back("i " + std::to_string(i));
            commands.insert(commands.end(), c.after_items.begin(), c.after_items.end());
            RunResult r = script(commands, in_dir(dir));
            EXPECT_EQ(r.err, c.err) << c.what << items;
            EXPECT_EQ(r.exit_code, 1) << c.what << items;
            EXPECT_EQ(read_file(dir.file("a.dat")), before) << c.what << items;
        }
    }
}

TEST(LongStatement, ATrappedFailedWriteIsReturnedByTheItemCallThatMetIt) {
    TempDir dir;
    std::vector<std::string> commands = {"open 10 a.dat", "fault write ENOSPC", "trap 1"};
    auto s = long_statement(3000);
    commands.insert(commands.end(), s.begin(), s.end());
    Logged l = logged_script(dir, commands);
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    // The first failing call is an item call, well before the end call;
    // every call after it returns the same status.
    size_t first = 0;
    while (first < l.statuses.size() && l.statuses[first].ends_with(" 0"))
        ++first;
    ASSERT_LT(first + 100, l.statuses.size());
    EXPECT_NE(l.statuses[first].substr(0, 2), "ew");
    for (size_t i = first; i < l.statuses.size(); ++i)
        EXPECT_TRUE(l.statuses[i].ends_with(" 6422")) << l.statuses[i];
}

}  // namespace
