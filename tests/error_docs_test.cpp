// docs/errors.md against the library: every number that the library can
// report has its entry there, with each of its texts, and the guide lists
// no number that the library cannot report.  The numbers are taken from
// the library itself: the F numbers from the message table over the whole
// number range, the M numbers from what the trap handler reports for
// every exception code and what the intrinsics report for every class of
// argument.  (tests/error_numbers.sh checks the other side: every number
// written in the library's code has an entry.)
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "unitio/frame/frame.h"
#include "unitio/fp/fp.h"

using namespace unitio::detail;

namespace {

// An entry of the guide: its heading "### F6501" (or M), up to the next
// heading of any level.
using Entries = std::map<std::string, std::string>;  // "F6501" -> its section

// "F6501" when `line` is the heading of an entry, else empty.
std::string entry_heading(const std::string &line) {
    if (!line.starts_with("### ") || line.size() < 9)
        return "";
    std::string number = line.substr(4, 5);
    bool digits = number[1] == '6' && std::all_of(number.begin() + 1, number.end(),
                                                     [](unsigned char c) { return isdigit(c); });
    bool ends = line.size() == 9 || !isalnum(static_cast<unsigned char>(line[9]));
    return (number[0] == 'F' || number[0] == 'M') && digits && ends ? number : "";
}

Entries read_guide_entries() {
    std::ifstream in(DOCS_DIR "/errors.md");
    EXPECT_TRUE(in) << "cannot read " DOCS_DIR "/errors.md";
    Entries entries;
    std::string line, current;
    while (std::getline(in, line)) {
        if (std::string number = entry_heading(line); !number.empty()) {
            current = number;
            EXPECT_FALSE(entries.count(current)) << current << " has two entries";
            entries[current];
        } else if (line.starts_with("#")) {
            current.clear();
        } else if (!current.empty()) {
            entries[current] += line + "\n";
        }
    }
    return entries;
}

// The texts the library gives each number it reports.
using Raised = std::map<std::string, std::set<std::string>>;  // "M6201" -> texts

// What the library writes to standard error while `body` runs, with
// termination in progress so that a report returns instead of ending
// the test.
template <class Body> std::string captured_reports(Body body) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    int saved = dup(2);
    dup2(fds[1], 2);
    close(fds[1]);
    bool was = termination_in_progress;
    termination_in_progress = true;
    body();
    termination_in_progress = was;
    dup2(saved, 2);
    close(saved);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(fds[0]);
    return out;
}

// The number and text of every report in `out` that is not about a unit:
// "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n".
void collect_reports(const std::string &out, Raised *raised) {
    static const std::string start = "\r\nrun-time error ", dash = "\r\n- ", end = "\r\n";
    for (size_t at = out.find(start); at != std::string::npos; at = out.find(start, at)) {
        at += start.size();
        std::string number = out.substr(at, 5);
        size_t text = out.find(dash, at);
        EXPECT_NE(text, std::string::npos) << out;
        if (text == std::string::npos)
            return;
        text += dash.size();
        size_t text_end = out.find(end, text);
        (*raised)[number].insert(out.substr(text, text_end - text));
        at = text_end;
    }
}

Raised f_numbers_of_the_message_table() {
    Raised raised;
    for (int number = 0; number <= 9999; ++number)
        for (int variant = 0; variant <= 255; ++variant)
            if (const char *text = error_message(number, MessageFor(variant)); *text) {
                char name[6];
                snprintf(name, sizeof name, "F%04d", number);
                raised[name].insert(text);
            }
    return raised;
}

Raised m_numbers_of_the_trap_handler() {
    struct sigaction before;
    sigaction(SIGFPE, nullptr, &before);  // the handler installs itself again
    Raised raised;
    intrinsic_marker = 0;
    for (int code = 0; code <= 255; ++code)
        collect_reports(captured_reports([&] { fp_trap_handler(code); }), &raised);
    sigaction(SIGFPE, &before, nullptr);
    return raised;
}

// Every intrinsic over every class of argument it tells apart (zeros,
// signs, integers odd and even, magnitudes near 2^63 and beyond the
// binary64 range of a power, infinities, NaNs), the power over every pair.
Raised m_numbers_of_the_intrinsics() {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double classes[] = {-inf, -1e300, -0x1p63, -3.0, -2.5, -2.0, -1.0, -0.5, -1e-300, -0.0,
                              0.0,  1e-300, 0.5,     1.0,  2.0,  2.5,  3.0,  1e10, 0x1p63,  1e300,
                              inf,  nan,    -nan};
    Raised raised;
    std::string out = captured_reports([&] {
        for (double x : classes) {
            math_sqrt(x);
            math_sin(x);
            math_cos(x);
            for (double y : classes)
                math_pow(x, y);
        }
    });
    collect_reports(out, &raised);
    return raised;
}

void expect_listed(const Raised &raised, const Entries &entries) {
    for (const auto &[number, texts] : raised) {
        auto entry = entries.find(number);
        if (entry == entries.end()) {
            ADD_FAILURE() << number << " is raised by the library but has no entry in docs/errors.md";
            continue;
        }
        for (const std::string &text : texts)
            EXPECT_NE(entry->second.find("`" + text + "`"), std::string::npos)
                << "the entry of " << number << " does not show its text `" << text << "`";
    }
}

TEST(ErrorGuide, ListsEveryNumberTheLibraryRaisesWithItsTexts) {
    Entries entries = read_guide_entries();
    Raised f = f_numbers_of_the_message_table();
    Raised traps = m_numbers_of_the_trap_handler();
    Raised intrinsics = m_numbers_of_the_intrinsics();
    // The walks found what they walk: the table and both kinds of M report.
    EXPECT_GT(f.size(), 30u);
    EXPECT_TRUE(traps.count("M6103"));
    EXPECT_TRUE(intrinsics.count("M6201"));
    expect_listed(f, entries);
    expect_listed(traps, entries);
    expect_listed(intrinsics, entries);
}

TEST(ErrorGuide, ListsNoNumberTheLibraryDoesNotRaise) {
    Entries entries = read_guide_entries();
    Raised all = f_numbers_of_the_message_table();
    all.merge(m_numbers_of_the_trap_handler());
    all.merge(m_numbers_of_the_intrinsics());
    EXPECT_FALSE(entries.empty());
    for (const auto &[number, section] : entries)
        EXPECT_TRUE(all.count(number)) << number << " has an entry in docs/errors.md but the "
                                       << "library never reports it";
}

}  // namespace
