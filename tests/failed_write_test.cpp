// What a file holds after its output failed to be written or its unit
// failed to close: each record of a statement that ended well once and
// in order, nothing of a torn record, and a failed statement made again
// written once.  Real full disks where root can mount one, a file-size
// limit, and the platform table, also for writes cut short part-way.
#include <fcntl.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "support/script.h"

using namespace test;

namespace {

// A tmpfs of `kilobytes` in a folder of its own, of which `padding` bytes
// are taken by the file "pad"; unmounted at the end.
struct SmallDisk {
    TempDir dir;
    std::string path;
    bool mounted = false;
    SmallDisk(int kilobytes, size_t padding) {
        path = dir.file("disk");
        mkdir(path.c_str(), 0777);
        std::string size = "size=" + std::to_string(kilobytes) + "k";
        mounted = geteuid() == 0 && mount("tmpfs", path.c_str(), "tmpfs", 0, size.c_str()) == 0;
        if (mounted && padding)
            write_file(file("pad"), std::string(padding, 'p'));
    }
    ~SmallDisk() {
        if (mounted)
            umount2(path.c_str(), MNT_DETACH);
    }
    std::string file(const std::string &name) const { return path + "/" + name; }
};

RunOptions in_dir_with(const TempDir &dir, RunOptions o) {
    o.cwd = dir.path;
    return o;
}

RunOptions in_dir(const TempDir &dir) { return in_dir_with(dir, {}); }

std::string numbered(int i) {
    char text[8];
    snprintf(text, sizeof text, "A%04d", i);
    return text;
}

// One statement per record, each trapped and, when it fails, made again
// once after `freed` (if any) has been removed.
std::vector<std::string> retried_records(int count, const std::string &name,
                                         const std::string &freed) {
    std::vector<std::string> c = {"open 10 " + name};
    std::string retry = "retry 4 ";
    retry += freed;
    for (int i = 0; i < count; ++i)
        c.insert(c.end(), {"trap 1", "w 10", "t " + numbered(i), "ew", retry});
    return c;
}

std::string records_text(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += ' ';
        s += numbered(i);
        s += "\r\n";
    }
    return s;
}

size_t count_of(const std::vector<std::string> &lines, const std::string &line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

TEST(TrappedWriteFailure, AFullDiskFreedBetweenAttemptsLosesAndDoublesNothing) {
    // The disk fills in the middle of a buffer: part of it is written, the
    // rest fails.  The program frees room and makes the failed statement again.
    SmallDisk disk(16, 8192);
    if (!disk.mounted)
        GTEST_SKIP() << "needs root to mount a small file system";
    Logged l = logged_script(disk.dir, retried_records(2000, "disk/a.dat", "disk/pad"));
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(count_of(l.statuses, "ew 6422"), 1u);
    EXPECT_EQ(read_file(disk.file("a.dat")), records_text(2000));
}

TEST(TrappedWriteFailure, AStatementOfManyItemsMadeAgainWritesEachOnce) {
    // A record of an earlier statement, then one statement of 200 integers
    // over three buffers; the Nth write fails once and the statement is
    // made again.
    std::vector<std::string> statement = {"trap 1", "w 10"};
    for (int i = 0; i < 200; ++i)
        statement.push_back("i " + std::to_string(i));
    statement.push_back("ew");
    auto commands = [&](int failing) {
        std::vector<std::string> c = {"open 10 a.dat", "w 10", "t first", "ew"};
        if (failing)
            c.push_back("fault write ENOSPC " + std::to_string(failing));
        c.insert(c.end(), statement.begin(), statement.end());
        c.push_back("retry " + std::to_string(statement.size()));
        return c;
    };
    TempDir clean;
    logged_script(clean, commands(0));
    std::string expected = read_file(clean.file("a.dat"));
    ASSERT_GT(expected.size(), 2048u);
    for (int failing : {1, 2}) {
        TempDir dir;
        Logged l = logged_script(dir, commands(failing));
        EXPECT_EQ(l.run.exit_code, 0) << failing << l.run.err;
        EXPECT_EQ(count_of(l.statuses, "ew 6422"), 1u) << failing;
        EXPECT_EQ(read_file(dir.file("a.dat")), expected) << "write " << failing << " failing";
    }
}

TEST(UntrappedWriteFailure, TheFileEndsAtItsLastWholeRecord) {
    // Records of 14 bytes meet the full disk at a byte that is no record's
    // end: a torn «    123456.» would read as a wrong number.
    SmallDisk disk(16, 8192);
    if (!disk.mounted)
        GTEST_SKIP() << "needs root to mount a small file system";
    std::vector<std::string> c = {"open 10 disk/a.dat"};
    for (int i = 0; i < 1000; ++i)
        c.insert(c.end(), {"wf 10 (F12.1)", "r 123456.8", "ew"});
    RunResult r = script(c, in_dir(disk.dir));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6422", "WRITE", "disk/a.dat"));
    std::string data = read_file(disk.file("a.dat"));
    ASSERT_GT(data.size(), 0u);
    EXPECT_EQ(data.size() % 14, 0u) << data.size();
    std::string whole;
    for (size_t i = 0; i < data.size() / 14; ++i)
        whole += "    123456.8\r\n";
    EXPECT_EQ(data, whole);
}

/* Writes cut short part-way --------------------------------------------------
 *
 * A write that reaches the file in part and then fails leaves the transfer
 * buffer cut in the middle: inside the bytes of the statement that is
 * writing, whose records are then taken back from the file, or inside the
 * bytes of earlier statements, which then wait at the buffer's start for
 * the next write.  The records are formatted, `(A)` of a text of one
 * character repeated, so that each is its length and CR LF.
 */

// One trapped statement per record, of the given lengths, each made again
// once after it fails when `retried`.
std::vector<std::string> cut_records(const std::vector<int> &lengths, bool retried) {
    std::vector<std::string> c = {"open 10 a.dat"};
    for (size_t i = 0; i < lengths.size(); ++i) {
        c.insert(c.end(), {"trap 1", "wf 10 (A)",
                           "tn " + std::to_string(lengths[i]) + " " + char('a' + i % 26), "ew"});
        if (retried)
            c.push_back("retry 4");
    }
    return c;
}

// The file those statements make, without the record `left_out` (if any).
std::string cut_file(const std::vector<int> &lengths, int left_out = -1) {
    std::string s;
    for (size_t i = 0; i < lengths.size(); ++i)
        if (int(i) != left_out)
            s += std::string(size_t(lengths[i]), char('a' + i % 26)) + "\r\n";
    return s;
}

// The statements whose end call failed, by their place in the script.
std::vector<int> failed_statements(const std::vector<std::string> &statuses) {
    std::vector<int> failed;
    int statement = 0;
    for (const std::string &s : statuses) {
        if (s.rfind("ew ", 0) != 0)
            continue;
        if (s != "ew 0")
            failed.push_back(statement);
        ++statement;
    }
    return failed;
}

TEST(TrappedWriteFailure, AFileSizeLimitThatCutsAWritePartWayThenARetryLosesAndDoublesNothing) {
    // Records of 300 bytes: a transfer buffer (1,024 bytes) holds three and
    // the start of the fourth, whose statement writes it.  Limits of 301
    // and 777 cut that write inside the earlier statements' bytes, 901 and
    // 1001 inside those of the fourth; the retry lifts the limit.
    const std::vector<int> lengths(12, 298);
    for (long limit : {301, 777, 901, 1001}) {
        TempDir dir;
        RunOptions o;
        o.in_child = [limit] {
            rlimit size{static_cast<rlim_t>(limit), RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &size);
        };
        Logged l = logged_script(dir, cut_records(lengths, true), o);
        EXPECT_EQ(l.run.exit_code, 0) << limit << l.run.err;
        EXPECT_EQ(count_of(l.statuses, "ew 6422"), 1u) << "a limit of " << limit;
        EXPECT_TRUE(read_file(dir.file("a.dat")) == cut_file(lengths)) << "a limit of " << limit;
    }
}

TEST(TrappedWriteFailure, AWriteCutShortPartWayLosesOnlyTheStatementThatWasWriting) {
    // The first write, a full buffer, reaches the file in half (512 bytes),
    // and the write of the rest fails.
    struct Cut {
        const char *where;
        std::vector<int> lengths;
        int failing;  // the statement that meets the failure
    };
    const Cut cuts[] = {
        // A record of 100 bytes, then one of 2,000 that fills the buffer.
        {"inside the statement that is writing", {98, 1998, 98, 98}, 1},
        // Records of 100 bytes: the eleventh fills the buffer; 1,000 bytes
        // of the ten before it are in the buffer, 512 reach the file.
        {"inside earlier statements' bytes", std::vector<int>(15, 98), 10},
    };
    for (const Cut &cut : cuts) {
        for (bool retried : {false, true}) {
            SCOPED_TRACE(std::string(cut.where) + (retried ? ", retried" : ""));
            TempDir dir;
            RunOptions o;
            o.env = {"UNITIO_FAULT=write/1:short:ENOSPC"};
            Logged l = logged_script(dir, cut_records(cut.lengths, retried), o);
            EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
            EXPECT_EQ(count_of(l.statuses, "ew 6422"), 1u);
            if (!retried) {
                EXPECT_EQ(failed_statements(l.statuses), std::vector<int>{cut.failing});
            }
            std::string expected = cut_file(cut.lengths, retried ? -1 : cut.failing);
            EXPECT_TRUE(read_file(dir.file("a.dat")) == expected);
        }
    }
}

/* A take-back that fails ---------------------------------------------------- */

// One trapped formatted statement of `count` records of `width` + 2
// bytes, made again once (after `freed`, if any, is removed) when it fails.
std::vector<std::string> retried_formatted_records(int count, const std::string &freed,
                                                   int width = 8) {
    std::vector<std::string> c = {"trap 1", "wf 10 (I" + std::to_string(width) + ")"};
    for (int i = 0; i < count; ++i)
        c.push_back("i " + std::to_string(i));
    c.push_back("ew");
    c.push_back("retry " + std::to_string(count + 3) + " " + freed);
    return c;
}

std::string formatted_records_text(int count, int width = 8) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        std::string digits = std::to_string(i);
        s += std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits + "\r\n";
    }
    return s;
}

const std::string first_record = " first\r\n";

// The write fails on a real full disk in the middle of the statement's
// records; taking them back fails once, in its cut or in its move to the
// cut.  The status says so, and the retry, made once room is freed, finds
// the cut owed, makes it, and writes each record once: neither twice nor
// after a gap of zero bytes.
TEST(FailedTakeBack, IsReportedAndTheRetryWritesEachRecordOnceWhereItBelongs) {
    const std::pair<const char *, const char *> faults[] = {{"ftruncate", "cut"},
                                                            {"lseek", "positioning"}};
    for (const auto &[call, operation] : faults) {
        SmallDisk disk(16, 8192);
        if (!disk.mounted)
            GTEST_SKIP() << "needs root to mount a small file system";
        std::vector<std::string> c = {"open 10 disk/a.dat", "w 10", "t first", "ew",
                                      std::string("fault ") + call + " EIO"};
        auto statement = retried_formatted_records(1000, "disk/pad");
        c.insert(c.end(), statement.begin(), statement.end());
        c.push_back("text 6421 140");
        Logged l = logged_script(disk.dir, c);
        EXPECT_EQ(l.run.exit_code, 0) << call << l.run.err;
        EXPECT_EQ(count_of(l.statuses, "ew 6421"), 1u) << call;
        EXPECT_EQ(l.statuses[l.statuses.size() - 2], "ew 0") << call;  // the retry
        std::string text = std::string("no space left on device; the records written could not be "
                                       "taken back: ") +
                           operation + " of the file failed: input/output error";
        EXPECT_EQ(l.values, "text 6421 '" + text + std::string(140 - text.size(), ' ') + "' " +
                                std::to_string(text.size()) + "\n")
            << call;
        EXPECT_EQ(read_file(disk.file("a.dat")), first_record + formatted_records_text(1000)) << call;
    }
}

// A file-size limit at an odd size, and a cut that fails every time: the
// statement is told, the retry and the close are refused with the same
// cause, and nothing is written after the records that could not be
// taken back.  Untrapped, the report says that the torn record stays.
TEST(FailedTakeBack, ThatCannotBeMadeRefusesEveryLaterWriteAndSaysSo) {
    // Long records, so that the logs the driver writes under the same
    // limit stay short.
    const std::string file = first_record + formatted_records_text(40, 100);
    RunOptions limited;
    limited.in_child = [] {
        rlimit l{2501, 2501};
        setrlimit(RLIMIT_FSIZE, &l);
    };
    const std::string owed =
        "the records of an abandoned statement could not be taken back: cut of the file failed: "
        "input/output error";
    {
        TempDir dir;
        std::vector<std::string> c = {"open 10 a.dat", "w 10", "t first", "ew"};
        auto statement = retried_formatted_records(40, "", 100);
        c.insert(c.end(), statement.begin(), statement.end());
        c.insert(c.end(), {"text 6421 120", "trap 1", "rd 10", "g 0", "er", "trap 1", "close 10 0",
                           "text 6421 120"});
        RunOptions o = limited;
        o.env = {"UNITIO_FAULT=ftruncate/1:EIO:persist"};
        Logged l = logged_script(dir, c, o);
        EXPECT_EQ(count_of(l.statuses, "ew 6421"), 2u);  // the statement and its retry
        EXPECT_EQ(count_of(l.statuses, "er 6421"), 1u);  // a READ, which would find them
        EXPECT_EQ(count_of(l.statuses, "close 6421"), 1u);
        std::string padded = owed + std::string(120 - owed.size(), ' ');
        std::string text = "text 6421 '" + padded + "' " + std::to_string(owed.size()) + "\n";
        EXPECT_EQ(l.values, text + "0 0x40E00000\n" + text);  // the READ stored nothing
        // The unit stays connected after its failed close: the end of the
        // run tries once more and reports.
        EXPECT_EQ(l.run.err, "\r\nrun-time error F6421: CLOSE(a.dat)\r\n- " + owed + "\r\n");
        EXPECT_EQ(l.run.exit_code, 1);
        EXPECT_EQ(read_file(dir.file("a.dat")), file.substr(0, 2501));
    }
    for (const auto &[fault, operation] :
         {std::pair<std::string, std::string>{"ftruncate/1:EIO", "cut"}, {"lseek/1:EIO", "positioning"}}) {
        TempDir dir;
        std::vector<std::string> c = {"open 10 a.dat", "w 10", "t first", "ew", "wf 10 (I100)"};
        for (int i = 0; i < 40; ++i)
            c.push_back("i " + std::to_string(i));
        c.push_back("ew");
        RunOptions o = limited;
        o.env = {"UNITIO_FAULT=" + fault};
        RunResult r = script(c, in_dir_with(dir, o));
        EXPECT_EQ(r.err, "\r\nrun-time error F6421: WRITE(a.dat)\r\n- write of the file failed: file too "
                         "large; the torn record could not be cut off: " +
                             operation + " of the file failed: input/output error\r\n")
            << fault;
        EXPECT_EQ(r.exit_code, 1);
        std::string data = read_file(dir.file("a.dat"));
        if (operation == "cut")
            EXPECT_EQ(data, file.substr(0, 2501));
        else  // the cut was made, the move after it failed
            EXPECT_EQ(data, file.substr(0, file.rfind("\r\n", 2501 - 2) + 2));
    }
}

// A statement that never ends, whose records reached the file: when the
// cut that takes them back fails, the close at the end says so.
TEST(FailedTakeBack, OfAStatementLeftUnendedIsReportedByTheClose) {
    TempDir dir;
    std::vector<std::string> c = {"open 10 a.dat", "w 10", "t first", "ew", "wf 10 (I8)"};
    for (int i = 0; i < 500; ++i)
        c.push_back("i " + std::to_string(i));
    RunOptions o = in_dir(dir);
    o.env = {"UNITIO_FAULT=ftruncate/1:EIO:persist"};
    RunResult r = script(c, o);
    EXPECT_EQ(r.err, "\r\nrun-time error F6932: WRITE(a.dat)\r\n- statement not ended\r\n"
                     "\r\nrun-time error F6421: CLOSE(a.dat)\r\n- the records of an abandoned "
                     "statement could not be taken back: cut of the file failed: input/output "
                     "error\r\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(read_file(dir.file("a.dat")), first_record + formatted_records_text(500).substr(0, 4096 - 8));
}

struct CloseFailure {
    const char *what;
    std::vector<std::string> commands;
    std::string err;
    int exit_code;
    std::vector<std::string> statuses;  // statuses expected among those logged
    std::string values;
};

void PrintTo(const CloseFailure &c, std::ostream *os) { *os << c.what; }

const std::string close_eio =
    "\r\nrun-time error F6421: CLOSE(a.dat)\r\n- close of the file failed: input/output error\r\n";

class FailedClose : public ::testing::TestWithParam<CloseFailure> {};

TEST_P(FailedClose, IsReportedWithItsCauseAndTheFileKeepsItsRecords) {
    const CloseFailure &c = GetParam();
    TempDir dir;
    std::vector<std::string> commands = {"open 10 a.dat", "w 10", "i 1", "ew", "open 11 b.dat",
                                         "w 11", "i 2", "ew"};
    commands.insert(commands.end(), c.commands.begin(), c.commands.end());
    Logged l = logged_script(dir, commands);
    EXPECT_EQ(l.run.err, c.err);
    EXPECT_EQ(l.run.exit_code, c.exit_code);
    for (const std::string &s : c.statuses)
        EXPECT_EQ(count_of(l.statuses, s), 1u) << s;
    EXPECT_EQ(l.values, c.values);
    // The records were written before the close failed; the unit after a
    // failed one is closed as well.
    EXPECT_EQ(read_file(dir.file("a.dat")), std::string(11, ' ') + "1\r\n");
    EXPECT_EQ(read_file(dir.file("b.dat")), std::string(11, ' ') + "2\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedClose,
    ::testing::Values(
        CloseFailure{"at the end of the run", {"fault close EIO"}, close_eio, 1, {}, ""},
        CloseFailure{"trapped, by io_close",
                     {"fault close EIO", "trap 1", "close 10 0", "inqu 10"},
                     "",
                     0,
                     {"close 6421"},
                     "inquire opened=0 exists=1 unit=10 at_end=0 action=none device=0 scratch=0 "
                     "name=''\n"},
        CloseFailure{"untrapped, by io_close", {"fault close EIO", "close 10 0"}, close_eio, 1, {},
                     ""}),
    [](const ::testing::TestParamInfo<CloseFailure> &info) {
        std::string name;
        for (char ch : std::string(info.param.what))
            name += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

/* Closing with delete ------------------------------------------------------ */

TEST(CloseWithDeleteRace, AnExchangeOfNamesMeanwhileNeverRemovesTheOtherFile) {
    // Another process keeps exchanging a.dat and b.dat while the program
    // closes a.dat with delete: whichever file the name holds at the
    // moment, only the program's own may go.
    for (int run = 0; run < 40; ++run) {
        TempDir dir;
        write_file(dir.file("b.dat"), "other\n");
        std::atomic<bool> stop{false};
        std::thread exchanger([&] {
            std::string a = dir.file("a.dat"), b = dir.file("b.dat");
            while (!stop)
                renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        });
        Logged l = logged_script(dir, {"open 10 a.dat", "w 10", "t mine", "ew", "close 10 1"});
        stop = true;
        exchanger.join();
        EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
        auto entries = entries_of(dir.path);
        size_t others = 0;
        for (const auto &[name, bytes] : entries) {
            EXPECT_TRUE(name == "a.dat" || name == "b.dat") << "left behind: " << name;
            others += bytes == "other\n";
        }
        ASSERT_EQ(others, 1u) << "run " << run << ": the other file was removed";
    }
}

TEST(CloseWithDeleteRace, AFileThatCannotBeGivenItsNameBackIsReportedWhereItIs) {
    // Another process keeps replacing a.dat with a file of its own.  A
    // close with delete that takes such a file away finds it is not the
    // unit's, and cannot give it its name back when a newer one has taken
    // the name: the close says so, and where the file is.  No file is left
    // under a private name without a report naming it.
    size_t seen = 0;
    for (int run = 0; run < 10 && seen == 0; ++run) {
        TempDir dir;
        std::atomic<bool> stop{false};
        std::thread replacer([&] {
            std::string fresh = dir.file("fresh"), a = dir.file("a.dat");
            while (!stop) {
                write_file(fresh, "other\n");
                rename(fresh.c_str(), a.c_str());
            }
        });
        std::vector<std::string> c;
        for (int i = 0; i < 300; ++i)
            c.insert(c.end(), {"trap 1", "open 10 a.dat", "retry 2", "trap 1", "w 10", "t mine", "ew",
                               "trap 1", "close 10 1", "text 6414 200"});
        RunOptions o;
        o.input = "";
        Logged l = logged_script(dir, c, o);
        stop = true;
        replacer.join();
        EXPECT_FALSE(l.run.signalled);
        std::vector<std::string> kept;
        for (const auto &[name, bytes] : entries_of(dir.path))
            if (name.starts_with(".unitio-removing-"))
                kept.push_back(name);
        EXPECT_EQ(count_of(l.statuses, "close 6414"), kept.size()) << "run " << run;
        for (const std::string &name : kept) {
            std::string text = "removal of the file failed: the name could not be given back (file "
                               "exists); the file found under it is kept as " + name;
            EXPECT_NE(l.values.find("'" + text + " "), std::string::npos) << name;
        }
        seen += kept.size();
    }
    if (seen == 0)
        GTEST_SKIP() << "the race was not met in 10 runs";
}

}  // namespace
