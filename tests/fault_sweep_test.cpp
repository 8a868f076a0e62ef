// Faults swept through the platform table: for each scenario, the Nth
// transfer call (open, read, write, lseek, ftruncate, close) fails for
// N = 1, 2, 3, ... until a run sees no fault.  After every run: no
// signal, a proper exit code, at most one report in the frame, and every
// record either in its file or covered by a report: on a file no failure
// is silent.  Then a table of real faults and of single faults of the
// platform table, each with its exact outcome.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/script.h"

using namespace test;

namespace {

struct Scenario {
    const char *name;
    std::vector<std::string> commands;
    std::vector<std::string> files;  // files whose bytes are checked
    std::string input;               // standard input
    std::map<std::string, std::string> before;  // files that exist before the run
};

struct Outcome {
    RunResult run;
    std::map<std::string, std::string> files;
    long calls = 0;  // transfer calls counted in the run
    std::string call_log;  // one "N NAME" line per call
};

Outcome run_scenario(const Scenario &s, const std::string &fault) {
    TempDir dir;
    for (const auto &[name, bytes] : s.before)
        write_file(dir.file(name), bytes);
    RunOptions o;
    o.cwd = dir.path;
    o.input = s.input;
    o.env = {"UNITIO_FAULT_LOG=" + dir.file("calls.log")};
    if (!fault.empty())
        o.env.push_back("UNITIO_FAULT=" + fault);
    Outcome out;
    out.run = script(s.commands, o);
    for (const std::string &f : s.files)
        out.files[f] = read_file(dir.file(f));
    std::string log = read_file(dir.file("calls.log"));
    out.call_log = log;
    for (char c : log)
        out.calls += c == '\n';
    return out;
}

size_t count(const std::string &haystack, const std::string &needle) {
    size_t n = 0;
    for (size_t pos = 0; (pos = haystack.find(needle, pos)) != std::string::npos; ++pos)
        ++n;
    return n;
}

bool starts_with(const std::string &s, const std::string &prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

void check(const Scenario &s, const Outcome &clean, const Outcome &got, const std::string &kind,
           long n) {
    std::string where = std::string(s.name) + " fault " + std::to_string(n) + ":" + kind;
    const RunResult &r = got.run;
    ASSERT_FALSE(r.signalled) << where;
    ASSERT_TRUE(r.exit_code == 0 || r.exit_code == 1) << where << " exit " << r.exit_code;
    // One report, or two when the second comes from closing the units
    // after the first.
    size_t reports = count(r.err, "run-time error");
    ASSERT_LE(reports, 2u) << where << r.err;
    if (reports == 2) {
        EXPECT_NE(r.err.find("\r\nrun-time error F6", 2), std::string::npos) << where << r.err;
        EXPECT_NE(r.err.find(": CLOSE("), std::string::npos) << where << r.err;
    }
    bool fault_reported = !r.err.empty() && r.err != clean.run.err;
    if (fault_reported) {
        ASSERT_TRUE(starts_with(r.err, "\r\nrun-time error F6")) << where << r.err;
    }
    for (const std::string &f : s.files) {
        const std::string &expected = clean.files.at(f);
        const std::string &actual = got.files.at(f);
        if (actual == expected)
            continue;
        auto before = s.before.find(f);
        if (fault_reported && before != s.before.end() && actual == before->second)
            continue;  // the failure came before the file was changed
        if (fault_reported && starts_with(expected, actual))
            continue;  // records up to the reported failure reached the file
        ADD_FAILURE() << where << ": " << f << " has " << actual.size() << " bytes, expected "
                      << expected.size() << "\nstderr: " << r.err;
    }
}

std::vector<std::string> records(int count, int text_length, int unit) {
    std::vector<std::string> c;
    for (int i = 0; i < count; ++i)
        c.insert(c.end(), {"w " + std::to_string(unit),
                           "tn " + std::to_string(text_length) + " " +
                               static_cast<char>('a' + i % 26),
                           "ew"});
    return c;
}

std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Records of 1 + 29 + 2 = 32 bytes: 31 of them and a shorter one fill a
// buffer to the byte count wanted.
std::vector<std::string> fill_to(int bytes, int unit) {
    std::vector<std::string> c = records(bytes / 32, 29, unit);
    int rest = bytes % 32;
    if (rest >= 3)
        c.insert(c.end(), {"w " + std::to_string(unit), "tn " + std::to_string(rest - 3) + " z", "ew"});
    return c;
}

// Formatted records of 1 + 20 + 6 + 10 + 2 = 39 bytes.
std::vector<std::string> formatted_records(int count, int unit) {
    std::vector<std::string> c;
    for (int i = 0; i < count; ++i)
        c.insert(c.end(), {"wf " + std::to_string(unit) + " (1X,A20,I6,F10.3)",
                           "tn 20 " + std::string(1, static_cast<char>('a' + i % 26)),
                           "i " + std::to_string(i), "r 2.5", "ew"});
    return c;
}

const Scenario scenarios[] = {
    {"buffer of 1023", concat({{"open 10 a.dat"}, fill_to(1023, 10)}), {"a.dat"}, "", {}},
    {"buffer of 1024", concat({{"open 10 a.dat"}, fill_to(1024, 10)}), {"a.dat"}, "", {}},
    {"buffer of 1025", concat({{"open 10 a.dat"}, fill_to(1024, 10), {"w 10", "ew"}}), {"a.dat"}, "", {}},
    {"several buffers", concat({{"open 10 a.dat"}, records(100, 60, 10)}), {"a.dat"}, "", {}},
    {"output pending at an error report",
     concat({{"open 10 a.dat"}, records(20, 40, 10), {"rd -33000", "g 0", "er"}}),
     {"a.dat"}, "", {}},
    {"several units open at exit",
     concat({{"open 10 a.dat", "open 11 b.dat", "open 12 c.dat"}, records(40, 30, 10),
             records(3, 10, 11), records(50, 50, 12)}),
     {"a.dat", "b.dat", "c.dat"}, "", {}},
    {"options, inquiries and flushes",
     concat({{"openw 10 replace a.dat", "openw 11 old|append b.dat", "openw 12 scratch"},
             records(20, 40, 10), {"flush 10", "inqu 10", "inqf ./a.dat"}, records(10, 30, 11),
             records(40, 30, 12), {"flush 12", "rewind 12", "rd 12", "gt 0 4", "er"},
             records(3, 10, 10)}),
     {"a.dat", "b.dat"}, "", {{"a.dat", "to be replaced\r\n"}, {"b.dat", "old record"}}},
    {"read, then cut and write",
     concat({{"open 10 old.dat", "rd 10", "g 0", "er"}, records(40, 30, 10)}),
     {"old.dat"}, "", {{"old.dat", "1.5 first record\r\n" + std::string(3000, 'o') + "\r\n"}}},
    {"formatted records", concat({{"open 10 a.dat"}, formatted_records(60, 10)}), {"a.dat"}, "", {}},
    {"a formatted record longer than the buffer",
     {"open 10 a.dat", "wf 10 (A,A)", "tn 600 x", "tn 2000 y", "ew", "wf 10 (I3)", "i 1", "ew"},
     {"a.dat"}, "", {}},
    {"formatted read, then cut and write",
     concat({{"open 10 old.dat", "rf 10 (F4.1)", "g 0", "er"}, formatted_records(30, 10)}),
     {"old.dat"}, "", {{"old.dat", " 1.5 first record\r\n" + std::string(3000, 'o') + "\r\n"}}},
};

void PrintTo(const Scenario &c, std::ostream *os) { *os << c.name; }

class FaultSweep : public ::testing::TestWithParam<Scenario> {};

TEST_P(FaultSweep, NoRecordIsLostOrDoubled) {
    const Scenario &s = GetParam();
    Outcome clean = run_scenario(s, "");
    ASSERT_FALSE(clean.run.signalled);
    ASSERT_GT(clean.calls, 0);
    for (const char *kind : {"ENOSPC", "EACCES", "EIO", "EINTR", "short"}) {
        for (long n = 1;; ++n) {
            Outcome got = run_scenario(s, std::to_string(n) + ":" + kind);
            check(s, clean, got, kind, n);
            if (n > got.calls)  // the run ended before reaching call n: no fault
                break;
            ASSERT_LT(n, 10000) << "the sweep does not end";
        }
    }
}

TEST_P(FaultSweep, ARetriedOrShortCallLosesNothing) {
    const Scenario &s = GetParam();
    Outcome clean = run_scenario(s, "");
    for (const char *kind : {"EINTR", "short"}) {
        for (long n = 1; n <= clean.calls; ++n) {
            Outcome got = run_scenario(s, std::to_string(n) + ":" + kind);
            EXPECT_EQ(got.run.err, clean.run.err) << s.name << " " << n << ":" << kind;
            EXPECT_EQ(got.run.exit_code, clean.run.exit_code) << s.name << " " << n << ":" << kind;
            EXPECT_EQ(got.files, clean.files) << s.name << " " << n << ":" << kind;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultSweep, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario> &info) {
                             return described_name(info.param.name);
                         });

/* Trapped statements, made again after a failure ----------------------------
 *
 * Every statement traps its errors and, when one fails, is made again
 * once.  Whichever call fails, the files then hold exactly what a run
 * without the fault writes: each record once, in order, none torn.  Only
 * the closes at the end of the run belong to no statement; a failure
 * there is reported, fails the run, and leaves whole records only.
 */

// A statement that traps its errors and is made again once after one.
std::vector<std::string> trapped(std::vector<std::string> statement) {
    std::vector<std::string> c = {"trap 1"};
    c.insert(c.end(), statement.begin(), statement.end());
    c.push_back("retry " + std::to_string(statement.size() + 1));
    return c;
}

std::vector<std::string> trapped_records(int count, int text_length, int unit) {
    std::vector<std::string> c;
    for (int i = 0; i < count; ++i) {
        std::string text = "t " + std::to_string(i) + std::string(static_cast<size_t>(text_length),
                                                                   static_cast<char>('a' + i % 26));
        auto one = trapped({"w " + std::to_string(unit), text, "ew"});
        c.insert(c.end(), one.begin(), one.end());
    }
    return c;
}

std::vector<std::string> trapped_integers(int statements, int items, int unit) {
    std::vector<std::string> c;
    for (int s = 0; s < statements; ++s) {
        std::vector<std::string> one = {"w " + std::to_string(unit)};
        for (int i = 0; i < items; ++i)
            one.push_back("i " + std::to_string(s * 1000 + i));
        one.push_back("ew");
        auto t = trapped(one);
        c.insert(c.end(), t.begin(), t.end());
    }
    return c;
}

std::vector<std::string> trapped_formatted(int count, int unit) {
    std::vector<std::string> c;
    for (int i = 0; i < count; ++i) {
        auto one = trapped({"wf " + std::to_string(unit) + " (1X,A20,I6,F10.3)",
                            "tn 20 " + std::string(1, static_cast<char>('a' + i % 26)),
                            "i " + std::to_string(i), "r 2.5", "ew"});
        c.insert(c.end(), one.begin(), one.end());
    }
    return c;
}

const Scenario retried_scenarios[] = {
    {"one-record statements",
     concat({trapped({"open 10 a.dat"}), trapped_records(100, 30, 10), trapped({"close 10 0"})}),
     {"a.dat"}, "", {}},
    {"statements over several buffers",
     concat({trapped({"open 10 a.dat"}), trapped_integers(4, 150, 10)}), {"a.dat"}, "", {}},
    // Statements long enough to be laid out as their items come.
    {"statements of thousands of items",
     concat({trapped({"open 10 a.dat"}), trapped_integers(2, 1500, 10)}), {"a.dat"}, "", {}},
    {"formatted statements", concat({trapped({"open 10 a.dat"}), trapped_formatted(60, 10)}),
     {"a.dat"}, "", {}},
    {"flushes between statements",
     concat({trapped({"open 10 a.dat"}), trapped_records(20, 60, 10), trapped({"flush 10"}),
             trapped_records(20, 60, 10), trapped({"flush 10"})}),
     {"a.dat"}, "", {}},
    {"a read, then the cut and records",
     concat({trapped({"open 10 old.dat"}), trapped({"rd 10", "g 0", "er"}),
             trapped_records(40, 30, 10)}),
     {"old.dat"}, "", {{"old.dat", "1.5 first record\r\n" + std::string(3000, 'o') + "\r\n"}}},
    {"two units",
     concat({trapped({"open 10 a.dat"}), trapped({"open 11 b.dat"}), trapped_records(30, 40, 10),
             trapped_records(30, 40, 11), trapped({"close 10 0"})}),
     {"a.dat", "b.dat"}, "", {}},
};

class TrappedRetrySweep : public ::testing::TestWithParam<Scenario> {};

TEST_P(TrappedRetrySweep, EachRecordIsInItsFileOnceInOrderAndWhole) {
    const Scenario &s = GetParam();
    Outcome clean = run_scenario(s, "");
    ASSERT_EQ(clean.run.exit_code, 0) << clean.run.err;
    ASSERT_EQ(clean.run.err, "");
    // The Nth call of one name fails: every write, cut, positioning and
    // close in turn; and every write comes back short in turn, the write
    // of its rest failing, so that the buffer is cut part-way.
    for (const char *call : {"write", "ftruncate", "lseek", "close"}) {
        for (const char *kind : {"ENOSPC", "EACCES", "EIO", "short:ENOSPC"}) {
            if (!strcmp(kind, "short:ENOSPC") && strcmp(call, "write") != 0)
                continue;
            for (long n = 1;; ++n) {
                std::string fault = std::string(call) + "/" + std::to_string(n) + ":" + kind;
                Outcome got = run_scenario(s, fault);
                std::string where = std::string(s.name) + " " + fault;
                const RunResult &r = got.run;
                ASSERT_FALSE(r.signalled) << where;
                if (r.err.empty()) {
                    EXPECT_EQ(r.exit_code, 0) << where;
                    EXPECT_EQ(got.files, clean.files) << where;
                } else {
                    // A failure while the units are closed at the end.
                    EXPECT_EQ(r.exit_code, 1) << where;
                    EXPECT_TRUE(starts_with(r.err, "\r\nrun-time error F6")) << where << r.err;
                    EXPECT_EQ(count(r.err, "run-time error"), count(r.err, ": CLOSE("))
                        << where << r.err;
                    for (const std::string &f : s.files) {
                        const std::string &actual = got.files.at(f);
                        EXPECT_TRUE(starts_with(clean.files.at(f), actual)) << where << ": " << f;
                        EXPECT_TRUE(actual.empty() || actual.ends_with("\r\n")) << where << ": " << f;
                    }
                }
                // No call n of that name: no fault, and the sweep of it is done.
                if (static_cast<long>(count(got.call_log, " " + std::string(call) + "\n")) < n)
                    break;
                ASSERT_LT(n, 10000) << "the sweep does not end";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, TrappedRetrySweep, ::testing::ValuesIn(retried_scenarios),
                         [](const ::testing::TestParamInfo<Scenario> &info) {
                             return described_name(info.param.name);
                         });

TEST(FaultPersist, AFileThatCannotBeWrittenAnyMoreIsReportedOnce) {
    const Scenario &s = scenarios[3];
    Outcome clean = run_scenario(s, "");
    for (long n = 1; n <= clean.calls; ++n) {
        Outcome got = run_scenario(s, std::to_string(n) + ":ENOSPC:persist");
        check(s, clean, got, "ENOSPC persist", n);
    }
}

}  // namespace

/* Real faults, and single faults of the platform table ----------------------
 *
 * Each case arranges one fault of a hostile system (a file-size limit, a
 * FIFO, a closed standard handle with no /dev/null, a terminal where the
 * other standard handle is not, ...) or injects one through the platform
 * table, and checks the exact report, the exit code, the console bytes and
 * every entry of the working directory afterwards.
 */

namespace {

// What the run is given besides its commands.
enum class Rig {
    pipes,                  // standard input and output are pipes
    stdout_closed,          // standard output closed
    file_size_limit,        // RLIMIT_FSIZE of `limit` bytes in the child
    no_dev_null,            // stdout closed, /dev/null hidden by a mount namespace
    stdin_closed_no_dev_null,
    stdin_closed,           // standard input closed
    no_inodes,              // the working directory a file system without free inodes
    fifo_with_writer,       // `fifo` is a FIFO whose writer sends `input` and closes
    fifo_late_writer,       // the writer opens `fifo` only once the program has
    fifo_alone,             // `fifo` is a FIFO that nobody else opens
    pipe_at_63,             // descriptor 63 is a pipe holding `input`, its writer gone,
                            // as a shell's <(...) leaves it
    unix_socket,            // `fifo` names a Unix socket that listens
    fifo_pausing_writer,    // the writer sends `input` up to its first LF, waits half
                            // a second, then sends the rest
    fifo_reader_leaves,     // `fifo` has a reader that closes it once the file
                            // "opened" appears in the working directory, then
                            // makes the file "closed" there
    terminal_in_file_out,   // standard input a terminal, standard output out.txt
    null_in_terminal_out,   // standard input /dev/null, standard output a terminal
    two_terminals           // standard input and standard output two terminals
};

struct RealFault {
    const char *what;
    Rig rig;
    std::vector<std::string> commands;  // script commands; empty: run operacije
    std::map<std::string, std::string> before;  // files made before the run
    std::string fault;   // UNITIO_FAULT, or empty
    std::string err;     // the exact reports
    int exit_code;
    std::string out;     // standard output (a terminal's bytes for the terminal rigs)
    std::map<std::string, std::string> after;  // every entry of the directory
    std::string input = "";  // standard input, typed lines or the FIFO's data
    std::string log = "";    // SCRIPT_LOG: values stored and statuses returned
    std::string other_terminal = "";  // bytes on the second terminal
    long limit = 0;
    std::string fifo = "ulaz.dat";  // the FIFO's or the socket's name
};

void PrintTo(const RealFault &c, std::ostream *os) { *os << c.what; }

std::string cause_report(const std::string &number, const std::string &kind,
                         const std::string &unit, const std::string &text) {
    return "\r\nrun-time error " + number + ": " + kind + "(" + unit + ")\r\n- " + text + "\r\n";
}

// Whether a child may hide /dev behind a mount namespace of its own.
bool can_hide_dev() {
    pid_t pid = fork();
    if (pid == 0) {
        bool hidden = unshare(CLONE_NEWNS) == 0 &&
                      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                      mount("tmpfs", "/dev", "tmpfs", 0, "size=16k") == 0;
        _exit(hidden ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void hide_dev() {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/dev", "tmpfs", 0, "size=16k") != 0)
        _exit(124);
}

// A terminal that passes bytes unchanged.
struct PseudoTerminal {
    int master = -1, slave = -1;
    std::string path;
    PseudoTerminal() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            std::abort();
        termios t;
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        path = ptsname(master);
    }
    ~PseudoTerminal() {
        close(slave);
        close(master);
    }
    std::string drain() const {
        std::string got;
        char buf[4096];
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
};

// Writes `data` into the FIFO once the program has opened it for reading,
// then closes it.  Either the FIFO has its writer before the program
// starts, or the writer opens it only after the program has.
struct FifoWriter {
    int fd = -1;
    std::thread thread;
    FifoWriter(const std::string &path, const std::string &data, bool late, bool pause = false) {
        if (!late) {
            int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
            fd = open(path.c_str(), O_WRONLY);
            close(reader);
        }
        thread = std::thread([this, path, data, pause] {
            for (int waited = 0; waited < 30000; ++waited) {
                if (fd < 0) {
                    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);  // ENXIO without a reader
                    if (fd >= 0)
                        break;
                } else {
                    pollfd p{fd, POLLOUT, 0};
                    if (poll(&p, 1, 0) == 1 && !(p.revents & POLLERR))
                        break;  // the program has opened it: there is a reader
                }
                usleep(1000);
            }
            size_t first = pause ? data.find('\n') + 1 : data.size();
            if (write(fd, data.data(), first) < 0) {
            }
            if (first < data.size()) {
                usleep(500000);
                if (write(fd, data.data() + first, data.size() - first) < 0) {
                }
            }
            close(fd);
        });
    }
    ~FifoWriter() { thread.join(); }
};

// Holds `path` open for reading, so that the program can open it for
// writing, closes it once the program has made the file `signal`, and
// then makes the file `done` for the program to wait for.
struct FifoReader {
    int fd = -1;
    std::thread thread;
    FifoReader(const std::string &path, const std::string &signal, const std::string &done) {
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        thread = std::thread([this, signal, done] {
            for (int waited = 0; waited < 30000 && access(signal.c_str(), F_OK) != 0; ++waited)
                usleep(1000);
            close(fd);
            close(open(done.c_str(), O_WRONLY | O_CREAT, 0644));
        });
    }
    ~FifoReader() { thread.join(); }
};

// "status N" for each call of the statuses log that returned N, not 0.
std::string nonzero_statuses(const std::string &log) {
    std::string lines, line;
    for (char ch : log) {
        if (ch != '\n') {
            line += ch;
            continue;
        }
        std::string status = line.substr(line.find(' ') + 1);
        if (status != "0")
            lines += "status " + status + "\n";
        line.clear();
    }
    return lines;
}

class RealFaults : public ::testing::TestWithParam<RealFault> {};

TEST_P(RealFaults, EveryRecordIsInItsFileOrCoveredByTheReport) {
    const RealFault &c = GetParam();
    if ((c.rig == Rig::no_dev_null || c.rig == Rig::stdin_closed_no_dev_null) && !can_hide_dev())
        GTEST_SKIP() << "no mount namespace here";
    TempDir dir, logs;
    std::string cwd = dir.path;
    if (c.rig == Rig::no_inodes) {
        cwd = dir.file("full");
        mkdir(cwd.c_str(), 0777);
        if (geteuid() != 0 || mount("tmpfs", cwd.c_str(), "tmpfs", 0, "size=16k,nr_inodes=1") != 0)
            GTEST_SKIP() << "a file system without free inodes cannot be mounted here";
    }
    for (const auto &[name, bytes] : c.before) {
        if (bytes == "<link to itself>")
            ASSERT_EQ(symlink(name.c_str(), (cwd + "/" + name).c_str()), 0);
        else if (bytes == "<link to missing.dat>")
            ASSERT_EQ(symlink("missing.dat", (cwd + "/" + name).c_str()), 0);
        else
            write_file(cwd + "/" + name, bytes);
    }
    RunOptions o;
    o.cwd = cwd;
    o.input = c.input;
    // The log is opened before start-up: it would take a closed handle.
    if (!c.log.empty())
        o.env = {"SCRIPT_LOG=" + logs.file("log"), "SCRIPT_STATUS=" + logs.file("status")};
    if (!c.fault.empty())
        o.env.push_back("UNITIO_FAULT=" + c.fault);
    std::unique_ptr<FifoWriter> writer;
    int socket_fd = -1;
    std::unique_ptr<FifoReader> reader;
    PseudoTerminal second;
    std::string out_path = cwd + "/out.txt", second_path = second.path;
    long limit = c.limit;
    switch (c.rig) {
    case Rig::pipes: break;
    case Rig::stdout_closed: o.stdout_kind = Stdout::closed; break;
    case Rig::file_size_limit:
        o.in_child = [limit] {
            rlimit l{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            setrlimit(RLIMIT_FSIZE, &l);
        };
        break;
    case Rig::no_dev_null:
        o.stdout_kind = Stdout::closed;
        o.in_child = hide_dev;
        break;
    case Rig::stdin_closed_no_dev_null:
        o.stdin_kind = Stdin::closed;
        o.in_child = hide_dev;
        break;
    case Rig::stdin_closed: o.stdin_kind = Stdin::closed; break;
    case Rig::no_inodes: break;
    case Rig::fifo_with_writer:
    case Rig::fifo_late_writer:
    case Rig::fifo_alone:
    case Rig::fifo_pausing_writer:
    case Rig::fifo_reader_leaves:
        ASSERT_EQ(mkfifo((cwd + "/" + c.fifo).c_str(), 0666), 0);
        o.input = "";
        if (c.rig == Rig::fifo_reader_leaves)
            reader = std::make_unique<FifoReader>(cwd + "/" + c.fifo, cwd + "/opened",
                                                  cwd + "/closed");
        else if (c.rig != Rig::fifo_alone)
            writer = std::make_unique<FifoWriter>(cwd + "/" + c.fifo, c.input,
                                                  c.rig == Rig::fifo_late_writer,
                                                  c.rig == Rig::fifo_pausing_writer);
        break;
    case Rig::pipe_at_63: {
        std::string data = c.input;
        o.input = "";
        o.in_child = [data] {
            int ends[2];
            if (pipe(ends) != 0 || write(ends[1], data.data(), data.size()) < 0)
                _exit(124);
            close(ends[1]);
            dup2(ends[0], 63);
            close(ends[0]);
        };
        break;
    }
    case Rig::unix_socket: {
        socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = cwd + "/" + c.fifo;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(bind(socket_fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(listen(socket_fd, 1), 0);
        break;
    }
    case Rig::terminal_in_file_out:
        o.in_child = [out_path] {
            int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            close(fd);
        };
        break;
    case Rig::null_in_terminal_out:
        o.in_child = [] {
            int fd = open("/dev/null", O_RDONLY);
            dup2(fd, 0);
            close(fd);
        };
        break;
    case Rig::two_terminals:
        o.in_child = [second_path] {
            int fd = open(second_path.c_str(), O_RDWR | O_NOCTTY);
            dup2(fd, 1);
            close(fd);
        };
        break;
    }
    bool on_terminal = c.rig == Rig::terminal_in_file_out || c.rig == Rig::null_in_terminal_out ||
                       c.rig == Rig::two_terminals;
    std::vector<std::string> commands = c.commands;
    RunResult r;
    if (on_terminal)
        r = run_on_terminal(driver("script"), {c.input}, [&] {
            o.args.insert(o.args.begin(), commands.begin(), commands.end());
            return o;
        }());
    else if (commands.empty())
        r = run(program("operacije"), o);
    else
        r = script(commands, o);
    writer.reset();
    if (socket_fd >= 0)
        close(socket_fd);
    reader.reset();
    std::map<std::string, std::string> after = entries_of(cwd);
    if (c.rig == Rig::no_inodes)
        umount(cwd.c_str());
    EXPECT_FALSE(r.signalled) << r.exit_code;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(read_file(logs.file("log")) + nonzero_statuses(read_file(logs.file("status"))), c.log);
    EXPECT_EQ(second.drain(), c.other_terminal);
}

const std::string one_record = std::string(11, ' ') + "1\r\n";
// operacije's record for 3 and 4, and for 1 and 2, as the console shows it.
const std::string record_3_4 = "      27.000000      240.000000    2.000000E-01        1.732051";
const std::string record_1_2 = "      23.000000       40.000000    1.000000E-01        1.000000";
const std::string fixed_startup_message =
    "\r\nunitio: a closed standard handle cannot be taken to start the program\r\n";
const std::string seven = "0 0x40E00000\n";  // slot 0 untouched
const std::string three = "0 0x40400000\n";  // slot 0 holds 3

const RealFault real_faults[] = {
    // A file-size limit: the write fails with EFBIG instead of a signal.
    {"operacije under a file-size limit of 0", Rig::file_size_limit, {}, {{"ulaz.dat", "3 4\n"}},
     "", cause_report("F6422", "CLOSE", "izlaz.dat", "write of the file failed: file too large"),
     1, record_3_4 + "\r\n", {{"ulaz.dat", "3 4\n"}, {"izlaz.dat", ""}}, "", "", "", 0},
    {"a buffer beyond a file-size limit of 1000", Rig::file_size_limit,
     concat({{"open 10 big.dat"}, records(40, 40, 10)}), {}, "",
     cause_report("F6422", "WRITE", "big.dat", "write of the file failed: file too large"), 1, "",
     {{"big.dat", [] {
           std::string s;
           for (int i = 0; i < 40; ++i)
               s += " " + std::string(40, static_cast<char>('a' + i % 26)) + "\r\n";
           // The record that crossed the limit is cut off whole.
           return s.substr(0, s.rfind("\r\n", 1000 - 2) + 2);
       }()}},
     "", "", "", 1000},
    {"a file-size limit through the table", Rig::pipes, {"open 10 a.dat", "w 10", "i 1", "ew"}, {},
     "write/1:EFBIG", cause_report("F6422", "CLOSE", "a.dat", "write of the file failed: file too large"),
     1, "", {{"a.dat", ""}}},

    // A console or device that cannot take the bytes yet is waited for.
    {"a console answering EAGAIN", Rig::pipes, {"w -34000", "t hello", "ew"}, {}, "write/1:EAGAIN",
     "", 0, "hello\r\n", {}},

    // Closed standard handles when /dev/null cannot be opened.
    {"operacije with standard output closed and no /dev/null", Rig::no_dev_null, {},
     {{"ulaz.dat", "1 2\n"}}, "", "", 0, "",
     {{"ulaz.dat", "1 2\n"}, {"izlaz.dat", " " + record_1_2 + "\r\n"}}},
    {"a console read with standard input closed and no /dev/null", Rig::stdin_closed_no_dev_null,
     {"open 10 a.dat", "rd -33000", "g 0", "er"}, {{"a.dat", "5\n"}}, "",
     report("F6501", "READ", "CON"), 1, "", {{"a.dat", "5\n"}}},
    {"/dev/null refused through the table", Rig::stdout_closed,
     {"open 10 a.dat", "w 10", "i 1", "ew", "w -34000", "t console", "ew"}, {{"a.dat", "old\n"}},
     "open/1:ENOENT", "", 0, "", {{"a.dat", one_record}}},
    // A failed poll: each handle is then asked on its own, and only the
    // closed one is taken by the null device, whose input ends at once.
    {"standard input closed and the poll at start failing", Rig::stdin_closed,
     {"w -34000", "t out", "ew", "rd -33000", "g 0", "er"}, {}, "poll/1:ENOMEM",
     report("F6501", "READ", "CON"), 1, "out\r\n", {}},
    {"nothing can take a closed handle", Rig::stdout_closed, {"open 10 a.dat", "w 10", "i 1", "ew"},
     {}, "1:EMFILE:persist", fixed_startup_message, 255, "", {}},

    // Every failed write, cut or positioning of a file is reported.
    {"a write failing with EIO", Rig::pipes, {"open 10 a.dat", "w 10", "i 1", "ew"}, {},
     "write/1:EIO", cause_report("F6421", "CLOSE", "a.dat", "write of the file failed: input/output error"),
     1, "", {{"a.dat", ""}}},
    {"a cut failing with EIO", Rig::pipes, {"open 10 old.dat", "rd 10", "g 0", "er", "w 10", "t NEW", "ew"},
     {{"old.dat", "1 2\n3 4 5\n6 7 8 9 10 11 12\n"}}, "ftruncate/1:EIO",
     cause_report("F6421", "WRITE", "old.dat", "cut of the file failed: input/output error"), 1, "",
     {{"old.dat", "1 2\n3 4 5\n6 7 8 9 10 11 12\n"}}, "", "0 0x3F800000\n"},
    {"a positioning failing with EIO", Rig::pipes,
     {"open 10 old.dat", "rd 10", "g 0", "er", "w 10", "t NEW", "ew"},
     {{"old.dat", "1 2\n3 4 5\n6 7 8 9 10 11 12\n"}}, "lseek/1:EIO",
     cause_report("F6421", "WRITE", "old.dat", "positioning of the file failed: input/output error"), 1,
     "", {{"old.dat", "1 2\n"}}, "", "0 0x3F800000\n"},
    {"a full disk keeps its plain report", Rig::pipes, {"open 10 a.dat", "w 10", "i 1", "ew"}, {},
     "write/1:ENOSPC", report("F6422", "CLOSE", "a.dat"), 1, "", {{"a.dat", ""}}},
    {"a console write failing with EIO stays silent", Rig::pipes,
     {"w -34000", "t lost", "ew", "w -34000", "t shown", "ew"}, {}, "write/1:EIO", "", 0,
     "\r\nshown\r\n", {}},

    // Only a refusal of access leads to the read-only and write-only attempts.
    {"too many open files at the create", Rig::pipes, {"open 10 a.dat", "w 10", "i 1", "ew"}, {},
     "open/1:EMFILE", report("F6417", "OPEN", "a.dat"), 1, "", {}},
    {"no memory at the create", Rig::pipes, {"open 10 a.dat", "w 10", "i 1", "ew"}, {},
     "open/1:ENOMEM", report("F6700", "OPEN", "a.dat"), 1, "", {}},
    {"an input/output error at the create", Rig::pipes, {"open 10 a.dat", "w 10", "i 1", "ew"}, {},
     "open/1:EIO", cause_report("F6414", "OPEN", "a.dat", "open of the file failed: input/output error"),
     1, "", {}},
    {"no inode left for the create", Rig::no_inodes, {"open 10 a.dat", "w 10", "i 1", "ew"}, {}, "",
     cause_report("F6414", "OPEN", "a.dat", "open of the file failed: no space left on device"), 1,
     "", {}},

    // A FIFO is read or written, never both.
    {"operacije reading a FIFO whose writer sends one value", Rig::fifo_with_writer, {}, {}, "",
     report("F6501", "READ", "ulaz.dat"), 1, "", {{"ulaz.dat", "<fifo>"}, {"izlaz.dat", ""}}, "1\n"},
    {"operacije reading a FIFO with two values and no line end", Rig::fifo_with_writer, {}, {}, "",
     "", 0, record_1_2 + "\r\n", {{"ulaz.dat", "<fifo>"}, {"izlaz.dat", " " + record_1_2 + "\r\n"}},
     "1 2"},
    {"operacije reading a FIFO whose writer comes after the open", Rig::fifo_late_writer, {}, {}, "",
     "", 0, record_1_2 + "\r\n", {{"ulaz.dat", "<fifo>"}, {"izlaz.dat", " " + record_1_2 + "\r\n"}},
     "1 2\n"},
    {"a FIFO without a reader opened to be written", Rig::fifo_alone, {"openw 10 write out.fifo"},
     {}, "",
     cause_report("F6416", "OPEN", "out.fifo", "open of the file failed: named pipe has no reader"),
     1, "", {{"out.fifo", "<fifo>"}}, "", "", "", 0, "out.fifo"},
    {"records for a FIFO without a reader opened to be read and written", Rig::fifo_alone,
     {"openw 10 readwrite out.fifo", "w 10", "i 1", "ew"}, {}, "",
     cause_report("F6421", "WRITE", "out.fifo", "write of the file failed: named pipe has no reader"),
     1, "", {{"out.fifo", "<fifo>"}}, "", "", "", 0, "out.fifo"},
    {"records for a FIFO without a reader", Rig::fifo_alone, {"open 10 out.fifo", "w 10", "i 1", "ew"},
     {}, "",
     cause_report("F6421", "WRITE", "out.fifo", "write of the file failed: named pipe has no reader"),
     1, "", {{"out.fifo", "<fifo>"}}, "", "", "", 0, "out.fifo"},
    // Once open, a FIFO is read as a pipe: a read waits for the writer.
    {"a FIFO whose writer pauses between its records", Rig::fifo_pausing_writer,
     {"open 10 ulaz.dat", "rd 10", "g 0", "er", "rd 10", "g 1", "er"}, {}, "", "", 0, "",
     {{"ulaz.dat", "<fifo>"}}, "1.0\n2.0\n", "0 0x3F800000\n1 0x40000000\n"},
    {"records for a FIFO whose reader has gone", Rig::fifo_reader_leaves,
     {"open 10 out.fifo", "w 10", "i 1", "ew", "touch opened", "await closed", "close 10 0"}, {},
     "", cause_report("F6421", "CLOSE", "out.fifo", "write of the file failed: broken pipe"), 1, "",
     {{"out.fifo", "<fifo>"}, {"opened", ""}, {"closed", ""}}, "", "", "", 0, "out.fifo"},

    // A pipe's direction is that of the first statement on it: the program
    // may hold the other end itself.
    {"its own standard input named /dev/stdin", Rig::pipes,
     {"open 10 /dev/stdin", "rd 10", "g 0", "er"}, {}, "", "", 0, "", {}, " 3\r\n", three},
    {"a pipe of its own named on the command line", Rig::pipe_at_63,
     {"rd 7", "g 0", "er", "--", "/dev/fd/63"}, {}, "", "", 0, "", {}, " 3\r\n", three},
    {"its own standard output named /dev/stdout", Rig::pipes,
     {"open 10 /dev/stdout", "w 10", "i 1", "ew", "close 10 0"}, {}, "", "", 0, one_record, {}},

    // A pipe or a terminal named as a file has no position: the failure
    // is reported with its cause, as nothing was written.
    {"REWIND of a FIFO being read", Rig::fifo_with_writer,
     {"open 10 ulaz.dat", "rd 10", "g 0", "er", "rewind 10"}, {}, "",
     cause_report("F6421", "REWIND", "ulaz.dat", "positioning of the file failed: illegal seek"), 1,
     "", {{"ulaz.dat", "<fifo>"}}, "1 2\n", "0 0x3F800000\n"},
    {"BACKSPACE of a FIFO being read", Rig::fifo_with_writer,
     {"open 10 ulaz.dat", "rd 10", "g 0", "er", "backspace 10"}, {}, "",
     cause_report("F6421", "BACKSPACE", "ulaz.dat", "positioning of the file failed: illegal seek"),
     1, "", {{"ulaz.dat", "<fifo>"}}, "1 2\n", "0 0x3F800000\n"},
    {"ENDFILE of a FIFO being read", Rig::fifo_with_writer,
     {"open 10 ulaz.dat", "rd 10", "g 0", "er", "endfile 10"}, {}, "",
     cause_report("F6421", "ENDFILE", "ulaz.dat", "positioning of the file failed: illegal seek"),
     1, "", {{"ulaz.dat", "<fifo>"}}, "1 2\n", "0 0x3F800000\n"},
    {"REWIND of a pipe before its first statement", Rig::pipes, {"open 10 /dev/stdin", "rewind 10"},
     {}, "",
     cause_report("F6421", "REWIND", "/dev/stdin", "positioning of the file failed: illegal seek"), 1,
     "", {}},
    {"ENDFILE of a pipe written", Rig::pipes,
     {"open 10 /dev/stdout", "w 10", "i 1", "ew", "endfile 10"}, {}, "",
     cause_report("F6421", "ENDFILE", "/dev/stdout", "positioning of the file failed: illegal seek"),
     1, one_record, {}},
    {"BACKSPACE of a terminal named as a file", Rig::terminal_in_file_out,
     {"open 10 /dev/stdin", "backspace 10"}, {}, "",
     cause_report("F6421", "BACKSPACE", "/dev/stdin", "positioning of the file failed: illegal seek"),
     1, "", {{"out.txt", ""}}},
    {"ENDFILE of a terminal named as a file", Rig::terminal_in_file_out,
     {"open 10 /dev/stdin", "endfile 10"}, {}, "",
     cause_report("F6421", "ENDFILE", "/dev/stdin", "positioning of the file failed: illegal seek"),
     1, "", {{"out.txt", ""}}},

    // REWIND and BACKSPACE of the console forget the end of its data: a user
    // may type more after Ctrl-D.
    {"REWIND of the console after Ctrl-D", Rig::terminal_in_file_out,
     {"trap 2", "rd -33000", "g 0", "er", "rewind -33000", "rd -33000", "g 0", "er"}, {}, "", "", 0,
     "", {{"out.txt", ""}}, "\x04" "3\n", seven + three + "status -1\nstatus -1\n"},
    {"BACKSPACE of unit 5 after Ctrl-D", Rig::terminal_in_file_out,
     {"trap 2", "rd 5", "g 0", "er", "backspace 5", "rd 5", "g 0", "er"}, {}, "", "", 0, "",
     {{"out.txt", ""}}, "\x04" "3\n", seven + three + "status -1\nstatus -1\n"},
    {"REWIND of the console after a line of Ctrl-Z", Rig::terminal_in_file_out,
     {"trap 2", "rd -33000", "g 0", "er", "rewind -33000", "rd -33000", "g 0", "er"}, {}, "", "", 0,
     "", {{"out.txt", ""}}, "\x1a\r\n" "3\n", seven + three + "status -1\nstatus -1\n"},
    {"REWIND of the console at the end of a pipe", Rig::pipes,
     {"trap 2", "rd -33000", "g 0", "er", "rewind -33000", "rd -33000", "g 0", "er"}, {}, "",
     report("F6501", "READ", "CON"), 1, "", {}, "", seven + "status -1\nstatus -1\n"},

    // The console units by the statement's direction.
    {"unit 5 in output statements, standard input a pipe", Rig::pipes,
     {"w 5", "t hidden", "ew", "w 6", "t shown", "ew"}, {}, "", "", 0, "shown\r\n", {}},
    {"unit 5 in an output statement, standard input a terminal", Rig::terminal_in_file_out,
     {"w 5", "t typed", "ew", "w 6", "t out", "ew"}, {}, "", "", 0, "typed", {{"out.txt", "out\r\n"}}},
    {"unit 6 in an input statement, standard output a terminal", Rig::null_in_terminal_out,
     {"rd 6", "g 0", "er"}, {}, "", "", 0, "", {}, "3\n", three},
    {"unit 6 in an input statement, one shared console", Rig::two_terminals,
     {"w 6", "t x", "ew", "rd 6", "g 0", "er"}, {}, "", "", 0, "", {}, "3\n", three, "x\r\n"},
    {"an implicit CON after a write", Rig::two_terminals, {"w -34000", "t x", "ew", "rd 7", "g 0", "er", "--", "CON"},
     {}, "", "", 0, "", {}, "3\n", three, "x\r\n"},
    {"an implicit USER after a write", Rig::two_terminals, {"w -34000", "t x", "ew", "rd 7", "g 0", "er", "--", "USER"},
     {}, "", "", 0, "", {}, "3\n", three, "x\r\n"},
    {"an implicit con.txt after a write", Rig::two_terminals, {"w -34000", "t x", "ew", "rd 7", "g 0", "er", "--", "con.txt"},
     {}, "", "", 0, "", {}, "3\n", three, "x\r\n"},

    // An error after termination has run.
    {"an error in an exit routine after termination", Rig::pipes,
     {"w -34000", "t main", "ew", "atexit", "rd -33000", "g 0", "w -34000", "t after", "ew"}, {}, "",
     report("F6501", "READ", "CON"), 0, "main\r\nafter", {}, "", seven + "status 6501\n"},
    {"an error after an explicit rt_terminate", Rig::pipes,
     {"open 10 a.dat", "w 10", "i 1", "ew", "term", "w 40000", "w -34000", "t on", "ew"}, {}, "",
     report_no_statement("F6314"), 0, "on", {{"a.dat", one_record}}, "", "status 6314\n"},
    {"records for a file connected after termination", Rig::pipes,
     {"open 10 a.dat", "w 10", "i 1", "ew", "term", "open 11 late.dat", "w 11", "i 1", "ew"}, {}, "",
     "", 0, "", {{"a.dat", one_record}, {"late.dat", one_record}}},

    // Smaller causes.
    {"a Unix socket named as a file", Rig::unix_socket, {"open 10 sock"}, {}, "",
     cause_report("F6414", "OPEN", "sock", "open of the file failed: no such device or address"), 1,
     "", {{"sock", "<socket>"}}, "", "", "", 0, "sock"},
    {"a read of memory that is not there names its cause", Rig::pipes,
     {"open 10 /proc/self/mem", "rd 10", "g 0", "er"}, {}, "",
     cause_report("F6500", "READ", "/proc/self/mem", "read of the file failed: input/output error"),
     1, "", {}},
    {"a failed read of a file names its cause", Rig::pipes, {"open 10 a.dat", "rd 10", "g 0", "er"},
     {{"a.dat", "1\n"}}, "read/1:EIO",
     cause_report("F6500", "READ", "a.dat", "read of the file failed: input/output error"), 1, "",
     {{"a.dat", "1\n"}}},
    {"a failed read of the last byte when appending names its cause", Rig::pipes,
     {"openw 10 append a.dat", "w 10", "i 1", "ew"}, {{"a.dat", "1"}}, "read/1:EIO",
     cause_report("F6500", "OPEN", "a.dat", "read of the file failed: input/output error"), 1, "",
     {{"a.dat", "1"}}},
    {"control characters of a name in a report", Rig::pipes,
     {"rd 7", "g 0", "er", "--", "x\r\nrun-time error F6501: READ(CON)\t\x1b[2J\x7f\xc3\xa9"}, {},
     "", report("F6416", "OPEN", "x??run-time error F6501: READ(CON)??[2J?\xc3\xa9"), 1, "", {}},
    {"a symbolic-link loop given to io_open", Rig::pipes, {"open 10 loop"}, {{"loop", "<link to itself>"}},
     "", report("F6412", "OPEN", "loop"), 1, "", {{"loop", "<link>"}}},
    {"a dangling symbolic link given to io_open", Rig::pipes, {"open 10 link"},
     {{"link", "<link to missing.dat>"}}, "",
     cause_report("F6415", "OPEN", "link", "name is a symbolic link to a missing file"), 1, "",
     {{"link", "<link>"}}},
    {"a device answering ENXIO", Rig::pipes, {"open 10 COM1"}, {}, "open/1:ENXIO",
     report("F6416", "OPEN", "COM1"), 1, "", {}},
    {"a symbolic-link loop for an implicit input", Rig::pipes, {"rd 7", "g 0", "er", "--", "loop"},
     {{"loop", "<link to itself>"}}, "", report("F6412", "OPEN", "loop"), 1, "", {{"loop", "<link>"}}},
    {"a failed write while a unit is reconnected", Rig::pipes,
     {"open 10 /dev/full", "w 10", "i 1", "ew", "open 10 b.dat"}, {}, "",
     report("F6422", "OPEN", "/dev/full"), 1, "", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RealFaults, ::testing::ValuesIn(real_faults),
                         [](const ::testing::TestParamInfo<RealFault> &info) {
                             std::string name;
                             for (const char *p = info.param.what; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A terminal standing in for COM1 whose reader takes a few bytes at a
// time: the device writes wait for it, and every record arrives.
TEST(RealFaultsOfDevices, ASlowTerminalOnCom1GetsEveryRecord) {
    PseudoTerminal com1;
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.env = {"UNITIO_PATH_MAP=/dev/ttyS0=" + com1.path};
    std::vector<std::string> commands{"open 10 COM1"};
    std::string expected;
    for (int i = 0; i < 400; ++i) {
        std::string text = "record " + std::to_string(i) + " " + std::string(60, static_cast<char>('a' + i % 26));
        commands.insert(commands.end(), {"w 10", "t " + text, "ew"});
        expected += (i ? "\r\n" : "") + text;
    }
    expected += "\r\n";  // the close ends the device's line
    std::atomic<bool> done{false};
    std::string got;
    std::thread reader([&] {
        char piece[64];
        for (;;) {
            pollfd p{com1.master, POLLIN, 0};
            bool finished = done;
            if (poll(&p, 1, finished ? 200 : 50) > 0 && (p.revents & POLLIN)) {
                ssize_t n = read(com1.master, piece, sizeof piece);
                if (n > 0)
                    got.append(piece, static_cast<size_t>(n));
                usleep(1000);
            } else if (finished) {
                break;
            }
        }
    });
    RunResult r = script(commands, o);
    done = true;
    reader.join();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(got, expected);
    EXPECT_EQ(entries_of(dir.path), (std::map<std::string, std::string>{}));
}

}  // namespace
