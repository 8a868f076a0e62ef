// The example programs, run as a user runs them, on the data that comes
// with them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/run.h"

using namespace test;

namespace {

// The report gives each value's share of the total, and the total is known only once every good
// record has been read, so the first row cannot be written in a single pass.
TEST(Pairs, ReadsTheTableTwiceSkippingBadRecords) {
    TempDir dir;
    write_file(dir.file("pairs.dat"), read_file(example_source("pairs.dat")));
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = run(example("pairs"), o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "pairs          5\r\n"
              "skipped          3\r\n"
              "total      25.250000\r\n");
    // A skipped record keeps its place in the order as an error line and adds nothing to the
    // total: 2.5 + 4 + 15 + 3.25 + 0.5 = 25.25, so the first share is 2.5 / 25.25 = 9.900990E-02.
    EXPECT_EQ(read_file(dir.file("report.dat")),
              "         key          value          share\r\n"
              "           1        2.500000    9.900990E-02\r\n"
              "           2        4.000000    1.584158E-01\r\n"
              " skipped, error       6103\r\n"
              "           4       15.000000    5.940594E-01\r\n"
              " skipped, error       6103\r\n"
              "           6        3.250000    1.287129E-01\r\n"
              " skipped, error       6101\r\n"
              "           7    5.000000E-01    1.980198E-02\r\n");
    // The program ran on a copy, and the table must come out of both readings byte for byte as it
    // went in.
    EXPECT_EQ(read_file(dir.file("pairs.dat")), read_file(example_source("pairs.dat")));
}

TEST(Pairs, AReadThatFailsEndsTheTable) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    // A table that may be written but not read: the READ fails, which no
    // skipping can get past.
    TempDir dir;
    write_file(dir.file("pairs.dat"), "1 2\n");
    chmod(dir.file("pairs.dat").c_str(), 0222);
    RunOptions o;
    o.cwd = dir.path;
    // Root passes over permission bits, so under uid 0 the read would succeed in spite of mode
    // 0222.
    o.uid = 65534;
    RunResult r = run(example("pairs"), o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "");
    // The program handles this error itself: the message goes to standard output and standard
    // error stays empty, yet the exit code is 1.
    EXPECT_EQ(r.out, "the table could not be read, error       6500\r\n");
    EXPECT_EQ(read_file(dir.file("report.dat")), "");
}

// Both Stations tests expect this file. Its first line is the title given as input, and the last
// adds up the readings: 31 + 30 + 31 + 28 = 120.
const char stations_table[] =
    "March 2026\r\n"
    "Station      Readings   Mean        Variance\r\n"
    "---------------------------------------------\r\n"
    "Zagreb             31     11.438    1.2500E-05\r\n"
    "Split              30     17.063    2.5000E-05\r\n"
    "Osijek             31      9.875    1.7500E+00\r\n"
    "Rijeka             28     14.500    1.2031E+01\r\n"
    "---------------------------------------------\r\n"
    "Total              120\r\n";

TEST(Stations, WritesTheTableWithFormats) {
    TempDir dir;
    write_file(dir.file("stations.dat"), read_file(example_source("stations.dat")));
    RunOptions o;
    o.cwd = dir.path;
    o.input = "March 2026\n";
    RunResult r = run(example("stations"), o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    // Standard output is no terminal: the prompt's line stays open, and the
    // summary goes on on it.
    EXPECT_EQ(r.out, "Report title:  4 stations, 120 readings\r\n");
    EXPECT_EQ(read_file(dir.file("stations.txt")), stations_table);
}

// The expected output is the same as with piped input, so a line break that the program put after
// its prompt would fail here.
TEST(Stations, OnATerminalThePromptIsNotEndedBeforeTheTitleIsTyped) {
    TempDir dir;
    write_file(dir.file("stations.dat"), read_file(example_source("stations.dat")));
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = run_on_terminal(example("stations"), {"March 2026\r\n"}, o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    // No echo on the test's terminal: what the program wrote, with the
    // user's Enter between the prompt and the summary.
    EXPECT_EQ(r.out, "Report title:  4 stations, 120 readings\r\n");
    EXPECT_EQ(read_file(dir.file("stations.txt")), stations_table);
}

}  // namespace

namespace {

// The |Z| column follows from the two before it: at 500.0, the root of 50.000² + 4.151² is 50.172.
// The oscillations count, 90000000000, is too large for a 32-bit integer.
const char circuit_report[] =
    "RLC series sweep\r\n"
    "  f/Hz      Re Z        Im Z        |Z|\r\n"
    " 400.0      50.000    -146.560  1.5485E+02\r\n"
    " 450.0      50.000     -70.934  8.6785E+01\r\n"
    " 500.0      50.000      -4.151  5.0172E+01\r\n"
    " 550.0      50.000      56.203  7.5225E+01\r\n"
    " 600.0      50.000     111.733  1.2241E+02\r\n"
    "oscillations:         90000000000\r\n";

TEST(Circuit, ReadsTheDeckNamedOnTheCommandLine) {
    TempDir dir;
    // The deck is copied under another name, so a program that ignored its argument and opened
    // circuit.nml would find nothing in this folder.
    write_file(dir.file("sweep.nml"), read_file(example_source("circuit.nml")));
    RunOptions o;
    o.cwd = dir.path;
    o.args = {"sweep.nml"};
    RunResult r = run(example("circuit"), o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, circuit_report);
}

TEST(Circuit, AMissingDeckIsReported) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.args = {"none.nml"};
    RunResult r = run(example("circuit"), o);
    EXPECT_EQ(r.exit_code, 1);
    // Here the failure ends the run with the library's own report on standard error, which names
    // the file as the command line gave it.
    EXPECT_EQ(r.err, "\r\nrun-time error F6416: OPEN(none.nml)\r\n- file not found\r\n");
}

}  // namespace
