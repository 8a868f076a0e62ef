// Unformatted sequential records made in place (the usual begin, items
// and end that go straight into the transfer buffer) against the general
// path: random scripts of records, items of every kind and size, reads,
// positioning, other units and misuses, under small and usual subrecord
// limits, in either byte order, with writes that really fail or are made
// to fail, run once as they come and once with every record on the
// general path (UNITIO_RECORDS_IN_PLACE=0).  Both runs must log the same
// statuses, report the same errors, exit alike and leave the same bytes.
#include <signal.h>
#include <sys/resource.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/records.h"
#include "support/run.h"

using namespace test;

namespace {

struct Script {
    std::vector<std::string> commands;
    std::vector<std::string> env;
    long file_size_limit = 0;  // RLIMIT_FSIZE when above 0
};

// One output item of any kind, most of them small; some long enough to
// cross the transfer buffer or a subrecord.
std::string output_item(std::mt19937 &random) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string hex = "0x" + std::to_string(random() % 9 + 1) + "0" + std::to_string(random());
    switch (pick(16)) {
    case 0: return "i " + std::to_string(static_cast<int>(random()));
    case 1: return "r 0x" + std::to_string(random() % 90000000 + 10000000);
    case 2:
    case 3:
    case 4: return "d " + hex;
    case 5: return "l " + std::to_string(pick(3));
    case 6: return "tn " + std::to_string(pick(5) == 0 ? pick(3000) : pick(20)) + " x";
    case 7: return "a1 " + std::to_string(pick(4) == 0 ? pick(2500) : pick(30)) + " b";
    case 8: return "a4 " + std::to_string(pick(40));
    case 9: return "a8 " + std::to_string(pick(4) == 0 ? pick(400) : pick(10));
    case 10: return "i2 " + std::to_string(pick(60000) - 30000);
    case 11: return "i8 " + std::to_string(static_cast<long long>(random()) << 20);
    case 12: return "c8 1.5 -2.25";
    case 13: return "c16 " + std::to_string(pick(1000)) + " 0.125";
    case 14: return "kr8 " + std::to_string(pick(12));
    default: return "k4 " + std::to_string(pick(12));
    }
}

std::string input_item(std::mt19937 &random) {
    static const char *const items[] = {"gi", "gd", "gr", "gl", "gt 7", "g8 3", "g4 2", "gi8"};
    return items[random() % 8];
}

Script random_script(std::mt19937 &random) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Script s;
    bool big = pick(4) == 0;
    std::string form = big ? "unformatted|big" : "unformatted";
    s.commands.push_back("open 10 " + form + " a.bin");
    // Unit 11: another file of records, or a formatted one, so that the
    // entry found last changes between statements.
    bool other_records = pick(2) == 0;
    s.commands.push_back(other_records ? "open 11 unformatted b.bin" : "open 11 replace b.txt");
    int statements = 1 + pick(40);
    for (int k = 0; k < statements; ++k) {
        int what = pick(100);
        if (what < 60) {
            int unit = pick(6) == 0 && other_records ? 11 : 10;
            if (pick(2) == 0)
                s.commands.push_back("trap " + std::to_string(1 + pick(3)));
            s.commands.push_back("wu " + std::to_string(unit));
            int items = pick(8) == 0 ? pick(60) : pick(6);
            for (int i = 0; i < items; ++i)
                s.commands.push_back(output_item(random));
            if (pick(40) != 0)
                s.commands.push_back("ew");  // else the next begin is a misuse
        } else if (what < 70) {
            s.commands.push_back("wu 10");
            s.commands.push_back("d 0x3ff0000000000000");
            s.commands.push_back("i 7");
            s.commands.push_back("ew");
        } else if (what < 75) {
            s.commands.push_back("ru 10");
            for (int i = pick(4); i > 0; --i)
                s.commands.push_back(input_item(random));
            s.commands.push_back("er");
        } else if (what < 80) {
            s.commands.push_back(pick(2) ? "rewind 10" : "backspace 10");
        } else if (what < 83) {
            s.commands.push_back(pick(2) ? "flush 10" : "endfile 10");
        } else if (what < 86) {
            s.commands.push_back("close 10");
            s.commands.push_back("open 10 " + form + (pick(2) ? "|append" : "") + " a.bin");
        } else if (what < 92 && !other_records) {
            s.commands.push_back("w 11");
            s.commands.push_back("i " + std::to_string(pick(1000)));
            s.commands.push_back("ew");
        } else {
            s.commands.push_back("inq 10");
        }
    }
    // Small subrecords, or one the size of the transfer buffer, or the usual.
    static const char *const limits[] = {"8", "37", "100", "1000", "1024", "1025", "4096"};
    if (pick(3) != 0)
        s.env.push_back(std::string("UNITIO_SUBRECORD_LIMIT=") + limits[pick(7)]);
    switch (pick(8)) {
    case 0:
        s.env.push_back("UNITIO_FAULT=write/" + std::to_string(1 + pick(30)) + ":ENOSPC");
        break;
    case 1:
        s.env.push_back("UNITIO_FAULT=write/" + std::to_string(1 + pick(30)) + ":short:EIO");
        break;
    case 2:
        s.env.push_back("UNITIO_FAULT=" + std::to_string(1 + pick(60)) + ":EIO:persist");
        break;
    case 3:
        s.file_size_limit = 1001 + pick(20000);
        break;
    default:
        break;
    }
    return s;
}

RunResult run_script(const TempDir &dir, const Script &s, bool in_place) {
    std::vector<std::string> env = s.env;
    env.push_back(in_place ? "UNITIO_RECORDS_IN_PLACE=1" : "UNITIO_RECORDS_IN_PLACE=0");
    long limit = s.file_size_limit;
    return records(dir, s.commands, env, [limit] {
        if (limit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit l{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            setrlimit(RLIMIT_FSIZE, &l);
        }
    });
}

std::string joined(const std::vector<std::string> &words) {
    std::string s;
    for (const std::string &w : words)
        s += w + "\n";
    return s;
}

TEST(RecordsInPlace, DoWhatTheGeneralPathDoesOnRandomScripts) {
    std::mt19937 random(20270105);
    int differing = 0;
    for (int k = 0; k < 300 && differing < 3; ++k) {
        Script s = random_script(random);
        TempDir in_place_dir, general_dir;
        RunResult in_place = run_script(in_place_dir, s, true);
        RunResult general = run_script(general_dir, s, false);
        bool same = in_place.out == general.out && in_place.err == general.err &&
                    in_place.exit_code == general.exit_code &&
                    entries_of(in_place_dir.path) == entries_of(general_dir.path);
        if (!same) {
            ++differing;
            ADD_FAILURE() << "script " << k << ", env " << joined(s.env) << "limit "
                          << s.file_size_limit << "\n"
                          << joined(s.commands) << "in place:\n"
                          << in_place.out << in_place.err << "general:\n"
                          << general.out << general.err;
        }
    }
}

}  // namespace
