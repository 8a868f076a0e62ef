// Faults swept through the unformatted sequential, direct-access and
// stream statements.  Each scenario is a table of statements; the Nth call
// of one name (write, read, pread, lseek, ftruncate, fstat, close) fails,
// for N = 1, 2, ... until the run makes no Nth call, and the run is made
// untrapped, trapped, and trapped with every statement made again once
// after a failure.  After every run the file is compared byte by byte with
// what clean runs of the table's first statements leave (the library never
// leaves half a record), the report or status is the documented one, and
// the statements after a trapped failure do what they do without it.
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/records.h"
#include "support/run.h"

using namespace test;

namespace {

using Statement = std::vector<std::string>;

enum class Layout { sequential, direct, stream };

struct Scenario {
    const char *name;
    std::vector<Statement> statements;
    std::string file;                          // the file whose bytes are checked
    Layout layout;
    int64_t record_span = 0;                   // direct: the bytes of a record
    std::map<std::string, std::string> before;  // files made before the run
    std::vector<std::string> env;
};

void PrintTo(const Scenario &s, std::ostream *os) { *os << s.name; }

// How the statements are made: as they are, each trapped, or each trapped
// and made again once after a failure.
enum class Mode { plain, trapped, retried };

std::vector<std::string> script_of(const std::vector<Statement> &statements, Mode mode,
                                   const std::string &freed = "") {
    std::vector<std::string> c;
    for (const Statement &s : statements) {
        c.push_back("mark");
        // Trapped and not made again, a statement after a failed one may
        // meet the end of the data that the failed one would have written.
        if (mode != Mode::plain)
            c.push_back(mode == Mode::trapped ? "trap 3" : "trap 1");
        c.insert(c.end(), s.begin(), s.end());
        if (mode == Mode::retried)
            c.push_back("retry " + std::to_string(s.size() + 1) + (freed.empty() ? "" : " " + freed));
    }
    return c;
}

struct Outcome {
    RunResult run;
    std::string file;
    std::string call_log;
};

// A small file system mounted on a directory, filled but for `free`
// bytes: the disk fills in the middle of the run (root only).
struct SmallDisk {
    bool mounted = false;
    std::string path;
    SmallDisk(const std::string &at, size_t free) : path(at) {
        mounted = geteuid() == 0 && mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (mounted)
            write_file(at + "/pad", std::string(65536 - free, 'p'));
    }
    ~SmallDisk() {
        if (mounted)
            umount2(path.c_str(), MNT_DETACH);
    }
};

Outcome run_scenario(const Scenario &s, const std::vector<std::string> &commands,
                     const std::string &fault = "", long size_limit = 0, long disk_free = -1) {
    TempDir dir, logs;
    std::optional<SmallDisk> disk;
    if (disk_free >= 0)
        disk.emplace(dir.path, static_cast<size_t>(disk_free));
    for (const auto &[name, bytes] : s.before)
        write_file(dir.file(name), bytes);
    std::vector<std::string> env = s.env;
    env.push_back("UNITIO_FAULT_LOG=" + logs.file("calls.log"));
    if (!fault.empty())
        env.push_back("UNITIO_FAULT=" + fault);
    std::function<void()> in_child;
    if (size_limit > 0)
        in_child = [size_limit] {
            rlimit l{static_cast<rlim_t>(size_limit), RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &l);
        };
    Outcome out;
    out.run = records(dir, commands, env, in_child);
    out.file = read_file(dir.file(s.file));
    out.call_log = read_file(logs.file("calls.log"));
    return out;
}

std::vector<std::string> lines_of(const std::string &s) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find('\n', at);
        lines.push_back(s.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The log of each statement (its "mark" left out).
std::vector<std::vector<std::string>> segments_of(const std::string &out) {
    std::vector<std::vector<std::string>> segments;
    for (const std::string &line : lines_of(out)) {
        if (line == "mark")
            segments.emplace_back();
        else if (!segments.empty())
            segments.back().push_back(line);
    }
    return segments;
}

bool is_status(const std::string &line) { return line.find(" status ") != std::string::npos; }

int status_number(const std::string &line) {
    return atoi(line.c_str() + line.find(" status ") + 8);
}

size_t count(const std::string &haystack, const std::string &needle) {
    size_t n = 0;
    for (size_t pos = 0; (pos = haystack.find(needle, pos)) != std::string::npos; ++pos)
        ++n;
    return n;
}

// The numbers a failed call of the system may give a statement
// (docs/errors.md): a write, cut or move F6421, lack of space F6422, a
// read F6500.
bool documented(int number, const std::string &errno_name) {
    if (number == 0)
        return false;
    if (number == 6422)
        return errno_name == "ENOSPC";
    return number == 6421 || number == 6500;
}

// A failed call's sweep: every call of `call`, failing with `kind`.
struct Fault {
    const char *call;
    const char *kind;
};

const Fault faults[] = {
    {"write", "ENOSPC"}, {"write", "EIO"},     {"write", "short:ENOSPC"}, {"read", "EIO"},
    {"pread", "EIO"},    {"lseek", "EIO"},     {"ftruncate", "EIO"},      {"ftruncate", "ENOSPC"},
    {"fstat", "EIO"},    {"close", "EIO"},
};

// A retried or short call changes nothing.
const Fault harmless[] = {{"write", "EINTR"}, {"write", "short"}, {"read", "EINTR"},
                          {"read", "short"},  {"pread", "EINTR"}, {"pread", "short"},
                          {"lseek", "EINTR"}, {"ftruncate", "EINTR"}};

std::string errno_of(const Fault &f) {
    const char *colon = strchr(f.kind, ':');
    return colon ? colon + 1 : f.kind;
}

// What clean runs of the first k statements leave in the file, k = 0 to
// all of them.
std::vector<std::string> states_of(const Scenario &s) {
    std::vector<std::string> states;
    for (size_t k = 0; k <= s.statements.size(); ++k) {
        std::vector<Statement> first(s.statements.begin(),
                                     s.statements.begin() + static_cast<long>(k));
        states.push_back(run_scenario(s, script_of(first, Mode::plain)).file);
    }
    return states;
}

// Whether every record of the direct file `file` is that record before a
// statement or after it: a statement of several records ("/") that fails
// keeps those it wrote before the failure (docs/faults.md).
bool is_records_of(const std::string &file, const std::string &before, const std::string &after,
                   size_t span) {
    if (file.size() % span != 0 || file.size() < before.size() || file.size() > after.size())
        return false;
    for (size_t at = 0; at < file.size(); at += span) {
        std::string r = file.substr(at, span);
        if (r != before.substr(std::min(at, before.size()), span) && r != after.substr(at, span))
            return false;
    }
    return true;
}

// Whether `file` is what the statements before statement `failed` left:
// one of the states up to it, or, for a stream, a state with bytes within
// it that the next statement overwrote (docs/errors.md: a stream write
// cut short leaves what it overwrote within the file overwritten).
bool is_whole_state(const Scenario &s, const std::vector<std::string> &states,
                    const std::string &file, size_t failed) {
    for (size_t k = 0; k < states.size() && k <= failed; ++k) {
        if (file == states[k])
            return true;
        if (s.layout == Layout::direct && k + 1 < states.size() &&
            is_records_of(file, states[k], states[k + 1], static_cast<size_t>(s.record_span)))
            return true;
        if (s.layout == Layout::stream && k + 1 < states.size() && file.size() == states[k].size()) {
            bool mixed = true;
            for (size_t i = 0; mixed && i < file.size(); ++i)
                mixed = file[i] == states[k][i] ||
                        (i < states[k + 1].size() && file[i] == states[k + 1][i]);
            if (mixed)
                return true;
        }
    }
    return false;
}

// Whether calls of `call` numbered `n` and above were made.
bool reached(const Outcome &o, const char *call, long n) {
    std::string line = " ";
    line.append(call).push_back('\n');
    return static_cast<long>(count(o.call_log, line)) >= n;
}

// An untrapped failure: one report (and at most one more from the closes
// at the end), exit code 1, and the file as some statements before the
// failing one left it.
void check_untrapped(const Scenario &s, const std::vector<std::string> &states,
                     const Outcome &clean, const Outcome &got, const std::string &where,
                     const std::string &errno_name) {
    const RunResult &r = got.run;
    ASSERT_FALSE(r.signalled) << where;
    if (r.err.empty()) {
        EXPECT_EQ(r.exit_code, 0) << where;
        EXPECT_EQ(got.file, clean.file) << where;
        EXPECT_EQ(r.out, clean.run.out) << where;
        return;
    }
    EXPECT_EQ(r.exit_code, 1) << where << r.err;
    ASSERT_TRUE(r.err.starts_with("\r\nrun-time error F6")) << where << r.err;
    size_t reports = count(r.err, "run-time error");
    EXPECT_LE(reports, 2u) << where << r.err;
    int number = atoi(r.err.c_str() + 18);
    size_t failed = segments_of(r.out).size();  // the statement that met the failure, from 1
    // A failed open is the connection's own (open_options_test and
    // fault_sweep_test); here it only must leave no file behind but whole ones.
    bool at_open = failed == 1 && r.err.find(": OPEN(") != std::string::npos;
    EXPECT_TRUE(at_open || documented(number, errno_name)) << where << r.err;
    if (errno_name == "EIO" && !at_open) {
        EXPECT_NE(r.err.find("failed: input/output error"), std::string::npos) << where << r.err;
    }
    EXPECT_TRUE(is_whole_state(s, states, got.file, failed))
        << where << ": " << s.file << " holds " << got.file.size() << " bytes\n" << r.err;
}

// Every statement trapped and made again once after a failure: the run
// ends as a run without the fault, its file and every value read the
// same; each failed attempt returned a documented status.
// Whether the open, the table's first statement, failed: the connection's
// own failure, left to the tests of opening.
bool open_failed(const RunResult &r) {
    auto segments = segments_of(r.out);
    return !segments.empty() && std::any_of(segments[0].begin(), segments[0].end(), is_status);
}

void check_retried(const Outcome &clean, const Outcome &got, const std::string &where,
                   const std::string &errno_name) {
    const RunResult &r = got.run;
    ASSERT_FALSE(r.signalled) << where;
    if (open_failed(r))
        return;
    EXPECT_EQ(r.err, "") << where;
    EXPECT_EQ(r.exit_code, 0) << where;
    EXPECT_EQ(got.file, clean.file) << where;
    auto segments = segments_of(r.out), expected = segments_of(clean.run.out);
    for (auto &segment : segments) {
        auto again = std::find(segment.begin(), segment.end(), "again");
        if (again == segment.end())
            continue;
        for (auto line = segment.begin(); line != again; ++line)
            if (is_status(*line)) {
                EXPECT_TRUE(documented(status_number(*line), errno_name)) << where << ": " << *line;
            }
        segment.erase(segment.begin(), again + 1);
    }
    EXPECT_EQ(segments, expected) << where << "\n" << r.out;
}

// Every statement trapped, none made again: a failed WRITE leaves the
// file and every later statement as if it had not been made; after any
// other failed statement the run goes on, and the file holds whole
// records.
void check_trapped(const Scenario &s, const std::vector<std::string> &states, const Outcome &got,
                   const std::string &where, const std::string &errno_name) {
    const RunResult &r = got.run;
    ASSERT_FALSE(r.signalled) << where;
    if (open_failed(r))
        return;
    EXPECT_EQ(r.err, "") << where;
    EXPECT_EQ(r.exit_code, 0) << where;
    auto segments = segments_of(r.out);
    size_t failed = segments.size();
    for (size_t k = 0; k < segments.size() && failed == segments.size(); ++k)
        for (const std::string &line : segments[k])
            if (is_status(line) && failed == segments.size()) {
                EXPECT_TRUE(documented(status_number(line), errno_name)) << where << ": " << line;
                failed = k;
            }
    if (failed == segments.size()) {
        EXPECT_EQ(got.file, states.back()) << where;
        return;
    }
    const std::string &first = s.statements[failed][0];
    bool write = first.starts_with("wu ") || first.starts_with("wd ") ||
                 first.starts_with("wdf ") || first.starts_with("ws ");
    // A stream statement that fails leaves the bytes it overwrote within
    // the file overwritten, and the next statement at 0 goes on where the
    // failed one began or a failed READ's items stopped (docs/errors.md):
    // the run made again (check_retried) is what shows it whole.
    if (s.layout == Layout::stream)
        return;
    if (!write) {
        EXPECT_TRUE(is_whole_state(s, states, got.file, s.statements.size())) << where;
        return;
    }
    std::vector<Statement> without = s.statements;
    without.erase(without.begin() + static_cast<long>(failed));
    Outcome model = run_scenario(s, script_of(without, Mode::trapped));
    // A direct statement of several records keeps those it wrote before
    // the failure (docs/faults.md): each record is as without it or as
    // with it.
    if (first.starts_with("wdf ") && first.find('/') != std::string::npos) {
        EXPECT_TRUE(is_records_of(got.file, model.file, states.back(),
                                  static_cast<size_t>(s.record_span)))
            << where;
        return;
    }
    EXPECT_EQ(got.file, model.file) << where << ": statement " << failed << " failed";
    segments.erase(segments.begin() + static_cast<long>(failed));
    EXPECT_EQ(segments, segments_of(model.run.out)) << where << ": statement " << failed;
}

// The states themselves are whole: the library reads every sequential
// record of each back to the end of the data, and a direct file is a
// whole number of records.
void expect_whole_records(const Scenario &s, const std::vector<std::string> &states) {
    for (const std::string &state : states) {
        if (s.layout == Layout::direct) {
            EXPECT_EQ(state.size() % static_cast<size_t>(s.record_span), 0u) << s.name;
            continue;
        }
        if (s.layout != Layout::sequential)
            continue;
        TempDir dir;
        write_file(dir.file(s.file), state);
        std::vector<std::string> c = {"open 10 unformatted " + s.file};
        for (int k = 0; k < 12; ++k)
            c.insert(c.end(), {"trap 3", "ru 10", "er"});
        RunResult r = records(dir, c, s.env);
        EXPECT_EQ(r.err, "");
        for (const std::string &line : lines_of(r.out))
            EXPECT_TRUE(line.ends_with(" status -1") || line.ends_with(" status 6405"))
                << s.name << ": " << line;
    }
}

class UnformattedFaultSweep : public ::testing::TestWithParam<Scenario> {};

TEST_P(UnformattedFaultSweep, EveryFailingCallLeavesWholeRecordsAndItsDocumentedStatus) {
    const Scenario &s = GetParam();
    Outcome clean = run_scenario(s, script_of(s.statements, Mode::plain));
    ASSERT_EQ(clean.run.err, "");
    ASSERT_EQ(clean.run.exit_code, 0);
    std::vector<std::string> states = states_of(s);
    ASSERT_EQ(states.back(), clean.file);
    expect_whole_records(s, states);
    Outcome trapped_clean = run_scenario(s, script_of(s.statements, Mode::retried));
    ASSERT_EQ(segments_of(trapped_clean.run.out), segments_of(clean.run.out));
    // The open's own calls of fstat are the connection's (it takes a file
    // it cannot look at for one it may not use): the sweep of fstat
    // begins after them.
    Outcome opened = run_scenario(s, script_of({s.statements[0]}, Mode::plain), "fstat/1000000:EIO");
    long open_fstats = static_cast<long>(count(opened.call_log, " fstat\n"));
    for (const Fault &f : faults) {
        for (long n = strcmp(f.call, "fstat") ? 1 : open_fstats + 1;; ++n) {
            std::string fault = std::string(f.call) + "/" + std::to_string(n) + ":" + f.kind;
            std::string where = std::string(s.name) + " " + fault;
            Outcome plain = run_scenario(s, script_of(s.statements, Mode::plain), fault);
            check_untrapped(s, states, clean, plain, where + " untrapped", errno_of(f));
            Outcome retried = run_scenario(s, script_of(s.statements, Mode::retried), fault);
            check_retried(clean, retried, where + " retried", errno_of(f));
            Outcome trapped = run_scenario(s, script_of(s.statements, Mode::trapped), fault);
            check_trapped(s, states, trapped, where + " trapped", errno_of(f));
            if (!reached(plain, f.call, n) && !reached(retried, f.call, n))
                break;
            ASSERT_LT(n, 2000) << "the sweep does not end";
        }
    }
}

TEST_P(UnformattedFaultSweep, ARetriedOrShortCallChangesNothing) {
    const Scenario &s = GetParam();
    Outcome clean = run_scenario(s, script_of(s.statements, Mode::plain));
    for (const Fault &f : harmless) {
        for (long n = 1;; ++n) {
            std::string fault = std::string(f.call) + "/" + std::to_string(n) + ":" + f.kind;
            Outcome got = run_scenario(s, script_of(s.statements, Mode::plain), fault);
            EXPECT_EQ(got.run.err, "") << s.name << " " << fault;
            EXPECT_EQ(got.run.out, clean.run.out) << s.name << " " << fault;
            EXPECT_EQ(got.file, clean.file) << s.name << " " << fault;
            if (!reached(got, f.call, n))
                break;
        }
    }
}

// A file-size limit at every size the file passes through (odd ones
// among them): untrapped, the file holds what whole statements left and
// the report is F6422 "file too large"; trapped and made again with the
// limit lifted, the run ends as a run without it.
TEST_P(UnformattedFaultSweep, AFileSizeLimitAtEverySizeLeavesWholeRecords) {
    const Scenario &s = GetParam();
    Outcome clean = run_scenario(s, script_of(s.statements, Mode::plain));
    std::vector<std::string> states = states_of(s);
    size_t largest = 0;
    for (const std::string &state : states)
        largest = std::max(largest, state.size());
    size_t step = largest / 97 + 1;
    for (size_t limit = 1; limit < largest; limit += step) {
        std::string where = std::string(s.name) + " limit " + std::to_string(limit);
        long l = static_cast<long>(limit);
        Outcome plain = run_scenario(s, script_of(s.statements, Mode::plain), "", l);
        check_untrapped(s, states, clean, plain, where + " untrapped", "ENOSPC");
        if (!plain.run.err.empty()) {
            EXPECT_NE(plain.run.err.find("F6422"), std::string::npos) << where << plain.run.err;
        }
        Outcome retried = run_scenario(s, script_of(s.statements, Mode::retried), "", l);
        check_retried(clean, retried, where + " retried", "ENOSPC");
    }
}

// A full disk, the file system holding a page, two pages, ... beyond
// what the files held before: untrapped, the file holds what whole
// statements left and the report is F6422; trapped, with room made
// before each statement is made again, the run ends as one on a disk
// with room.
TEST_P(UnformattedFaultSweep, AFullDiskLeavesWholeRecords) {
    const Scenario &s = GetParam();
    {
        TempDir probe;
        SmallDisk disk(probe.path, 0);
        if (!disk.mounted)
            GTEST_SKIP() << "needs root to mount a small file system";
    }
    Outcome clean = run_scenario(s, script_of(s.statements, Mode::plain));
    std::vector<std::string> states = states_of(s);
    size_t before = 0;
    for (const auto &[name, bytes] : s.before)
        before += (bytes.size() + 4095) / 4096 * 4096;
    for (long pages = 0; pages <= 2; ++pages) {
        long free = static_cast<long>(before) + pages * 4096;
        std::string where = std::string(s.name) + " with " + std::to_string(pages) + " pages free";
        Outcome plain = run_scenario(s, script_of(s.statements, Mode::plain), "", 0, free);
        check_untrapped(s, states, clean, plain, where + " untrapped", "ENOSPC");
        // With no page free the disk is full at the first write.
        if (pages == 0 || !plain.run.err.empty()) {
            EXPECT_NE(plain.run.err.find("F6422"), std::string::npos) << where << plain.run.err;
        }
        Outcome retried = run_scenario(s, script_of(s.statements, Mode::retried, "pad"), "", 0, free);
        check_retried(clean, retried, where + " retried", "ENOSPC");
    }
}

// 1 + 20 bytes in one subrecord; 104 bytes in three subrecords of at most
// 40; 5000 bytes, more than the transfer buffer, written straight from
// the item.
const Scenario sequential = {
    "unformatted sequential records",
    {{"open 10 unformatted a.bin"},
     {"wu 10", "i 1", "tn 20 a", "ew"},
     {"wu 10", "a1 100 b", "i 2", "ew"},
     {"wu 10", "a1 5000 c", "ew"},
     {"wu 10", "i 3", "ew"},
     {"rewind 10"},
     {"ru 10", "gi", "gt 20", "er"},
     {"ru 10", "gt 30", "er"},
     {"ru 10", "gt 8", "er"},
     {"ru 10", "gi", "er"},
     {"backspace 10"},
     {"backspace 10"},
     {"ru 10", "gt 4", "er"},
     {"wu 10", "i 9", "a1 50 d", "ew"},
     {"backspace 10"},
     {"ru 10", "gi", "er"},
     {"backspace 10"},
     {"endfile 10"},
     {"rewind 10"},
     {"ru 10", "gi", "er"},
     {"close 10 0"}},
    "a.bin",
    Layout::sequential,
    0,
    {},
    {"UNITIO_SUBRECORD_LIMIT=40"}};

// Records of 16 bytes written out of order, beyond the end (a gap of
// zero bytes), over one another, and read back; a REWIND, which does
// nothing to a direct unit.
const Scenario direct_unformatted = {
    "direct unformatted records",
    {{"opend 10 unformatted 16 d.bin"},
     {"wd 10 3", "a1 16 c", "ew"},
     {"wd 10 1", "i 1", "t abc", "ew"},
     {"wd 10 2", "a1 10 b", "ew"},
     {"rd 10 3", "gt 16", "er"},
     {"rd 10 1", "gi", "gt 3", "er"},
     {"wd 10 3", "a1 5 z", "ew"},
     {"wd 10 6", "i 6", "ew"},
     {"rewind 10"},
     {"rd 10 3", "gt 16", "er"},
     {"close 10 0"}},
    "d.bin",
    Layout::direct,
    16,
    {},
    {}};

// Formatted records of 8 characters and CR LF, one statement writing two
// records ("/"), a gap of blank records beyond the end.
const Scenario direct_formatted = {
    "direct formatted records",
    {{"opend 11 0 8 f.txt"},
     {"wdf 11 1 (I4/A)", "i 7", "t bb", "ew"},
     {"wdf 11 5 (A)", "t eee", "ew"},
     {"rdf 11 1 (I4)", "gi", "er"},
     {"rdf 11 2 (A)", "gt 8", "er"},
     {"wdf 11 2 (A)", "t xx", "ew"},
     {"rdf 11 4 (A)", "gt 8", "er"},
     {"close 11 0"}},
    "f.txt",
    Layout::direct,
    10,
    {},
    {}};

// Bytes at positions within, across and beyond the end of a file that
// holds 30 bytes before the run; the end cut where the unit stands.
const Scenario stream = {
    "stream bytes",
    {{"open 12 unformatted|stream s.bin"},
     {"ws 12 5", "t abc", "i 4", "ew"},
     {"ws 12 0", "a1 20 n", "ew"},
     {"ws 12 40", "t gap", "ew"},
     {"rs 12 1", "gt 10", "er"},
     {"rs 12 0", "gi", "er"},
     {"rewind 12"},
     {"rs 12 0", "gt 4", "er"},
     {"ws 12 0", "a1 5000 m", "ew"},
     {"rs 12 20", "gt 2", "er"},
     {"endfile 12"},
     {"rs 12 21", "gt 1", "er"},
     {"close 12 0"}},
    "s.bin",
    Layout::stream,
    0,
    {{"s.bin", std::string(30, 'o')}},
    {}};

INSTANTIATE_TEST_SUITE_P(Scenarios, UnformattedFaultSweep,
                         ::testing::Values(sequential, direct_unformatted, direct_formatted, stream),
                         [](const ::testing::TestParamInfo<Scenario> &info) {
                             return described_name(info.param.name);
                         });

}  // namespace
