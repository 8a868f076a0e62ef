// Faults swept through the platform table: for each scenario, the Nth
// transfer call (open, read, write, lseek, ftruncate, close) fails for
// N = 1, 2, 3, ... until a run sees no fault.  After every run: no
// signal, a proper exit code, at most one report in the frame, and every
// record either in its file or covered by a report (silent failures may
// lose the one buffer they hit, never double it).
#include <gtest/gtest.h>

#include <map>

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
    size_t first_write = 0;  // offset of the first byte written to the files
};

struct Outcome {
    RunResult run;
    std::map<std::string, std::string> files;
    long calls = 0;  // transfer calls counted in the run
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

// `actual` is `expected` with one buffer's worth of bytes missing; the
// buffers begin where output began.
bool lost_one_buffer(const std::string &actual, const std::string &expected, size_t first) {
    for (size_t at = first; at < expected.size(); at += 1024) {
        size_t len = std::min<size_t>(1024, expected.size() - at);
        if (actual == expected.substr(0, at) + expected.substr(at + len))
            return true;
    }
    return false;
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
        if (!fault_reported && kind == "EIO" && lost_one_buffer(actual, expected, s.first_write))
            continue;  // a silent failure: the buffer counts as written
        if (!fault_reported && kind == "EIO" && before != s.before.end() &&
            starts_with(actual, expected))
            continue;  // a silent failure of the cut: the old tail stays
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
    {"read, then cut and write",
     concat({{"open 10 old.dat", "rd 10", "g 0", "er"}, records(40, 30, 10)}),
     {"old.dat"}, "", {{"old.dat", "1.5 first record\r\n" + std::string(3000, 'o') + "\r\n"}}, 18},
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

TEST(FaultPersist, AFileThatCannotBeWrittenAnyMoreIsReportedOnce) {
    const Scenario &s = scenarios[3];
    Outcome clean = run_scenario(s, "");
    for (long n = 1; n <= clean.calls; ++n) {
        Outcome got = run_scenario(s, std::to_string(n) + ":ENOSPC:persist");
        check(s, clean, got, "ENOSPC persist", n);
    }
}

}  // namespace
