// The C++ interface: each program of drivers/cpp_statements.cpp runs
// beside the same statements made with the C calls through the script
// driver, and the C++ example beside the C example, in fresh directories
// holding the same files; both must write the same bytes to the console,
// to standard error and to their files, and end with the same exit code.
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include <gtest/gtest.h>

#include "support/script.h"
#include "unitio/unitio.hpp"

using namespace test;

namespace {

// The bytes are given in full, line ends included, because the cases depend on them: the tables
// end their records with "\r\n".
struct File {
    std::string name;
    std::string bytes;
};

// One row drives both sides: program selects what the C++ driver runs, c_script spells out the
// same work, and the remaining fields set up or check both runs alike. A program with a new
// visible effect needs the matching line in c_script, or the comparison fails.
struct CppCase {
    const char *program;                // a program of the C++ driver
    std::vector<std::string> c_script;  // the same statements as C calls
    std::vector<File> files;            // in the working directory before the run
    std::string input;                  // standard input
    std::vector<std::string> compared;  // files compared after the run (or their absence)
    int exit_code;                      // of both, so that both ran as far as meant
};

// googletest finds this by argument-dependent lookup and prints the program's name in place of the
// whole parameter.
void PrintTo(const CppCase &c, std::ostream *os) { *os << c.program; }

// The fixture holds no state; directories and options are locals of the test, so no case sees
// files left by another.
class CppInterface : public ::testing::TestWithParam<CppCase> {};

// The C run is the reference. Its exit code is first checked against the table, since two runs
// that both stopped too early would otherwise agree and pass.
TEST_P(CppInterface, WritesWhatTheSameCCallsWrite) {
    const CppCase &c = GetParam();
    TempDir cpp_dir, c_dir;
    // Both directories are filled before either program starts, and each gets its own copy, so
    // what one run writes, rewinds or truncates cannot reach the other.
    for (const File &f : c.files) {
        write_file(cpp_dir.file(f.name), f.bytes);
        write_file(c_dir.file(f.name), f.bytes);
    }
    RunOptions o;
    o.input = c.input;
    o.cwd = cpp_dir.path;
    o.args = {c.program};
    RunResult cpp = run(driver("cpp_statements"), o);
    // The options are reused, so the standard input stays the same for both; the directory must
    // change and the arguments be cleared, or the script driver would work in the C++ directory
    // and receive the program's name.
    o.cwd = c_dir.path;
    o.args = {};
    RunResult expected = script(c.c_script, o);
    // The error text is shown here because it tells why the C script stopped before or after the
    // point meant.
    EXPECT_EQ(expected.exit_code, c.exit_code) << expected.err;
    EXPECT_EQ(cpp.exit_code, expected.exit_code);
    EXPECT_EQ(cpp.out, expected.out);
    EXPECT_EQ(cpp.err, expected.err);
    for (const std::string &name : c.compared) {
        // Existence is compared before contents, and a file absent on both sides passes:
        // missing.dat, opened as old and refused with 6416, must not appear in either directory. A
        // mismatch ends the test at once, leaving the later names unchecked.
        ASSERT_EQ(file_exists(cpp_dir.file(name)), file_exists(c_dir.file(name))) << name;
        if (file_exists(c_dir.file(name))) {
            EXPECT_EQ(read_file(cpp_dir.file(name)), read_file(c_dir.file(name))) << name;
        }
    }
}

// Values and statuses the C++ program reports appear in the scripts as literal items. In
// trapped_statements the record "1 2" gives status 0 with 1 and 2, "bad 3" gives 6103 with 1 and 2
// still in place, and "4 5" gives 0 with 4 and 5. Only the last lines of that script open
// ulaz.dat: the second read meets "bad" with no trap set, hence exit code 1. A trap line is
// repeated before each statement that needs it.
const CppCase cases[] = {
    {"output_items",
     {"w -34000", "t e=", "r 2.290994", "t  n=", "i 2", "ew",  //
      "w -34000", "tn 62 h", "ew",                             //
      "w -34000", "ew",                                        //
      "w 6", "t abc     ", "t abc", "t xy", "t |", "ew",       //
      "w -34000", "t zt", "i -7", "r 1e10", "ew",              //
      "open 12 out.dat", "w 12", "t a", "i 1", "r 2.5", "ew",  //
      "w 12", "tn 100 w", "ew",                                //
      "open 6 six.dat", "w -34000", "t console", "ew", "w 6", "t six", "ew"},
     {},
     "",
     {"out.dat", "six.dat"},
     0},
    {"input_items",
     {"w -34000", "r 1.5", "i 16", "t It's  ", "t abc", "r 2.5", "ew"},
     {{"ulaz.dat", "1.5 16 'It''s' abcdef\r\n"}},
     "2.5\n",
     {},
     0},
    {"trapped_statements",
     {"w -34000", "t read", "i 0", "r 1", "r 2", "ew",     //
      "w -34000", "t error", "i 6103", "r 1", "r 2", "ew",  //
      "w -34000", "t read", "i 0", "r 4", "r 5", "ew",      //
      "w -34000", "t end", "i -1", "ew",              //
      "w -34000", "t after the end", "i 6405", "ew",  //
      "w -34000", "t again", "r 1", "ew",             //
      "w -34000", "t pairs", "i 2", "ew",             //
      "w -34000", "t write", "i 6314", "ew",          //
      "w -34000", "t trapped on the console", "ew",   //
      "w -34000", "t console", "i -1", "ew",          //
      "open 10 ulaz.dat", "rd 10", "g 0", "er", "rd 10", "g 0"},
     {{"ulaz.dat", "1 2\r\nbad 3\r\n4 5\r\n"}, {"pairs.dat", "1 2\r\n3 4\r\n"}},
     "",
     {},
     1},
    {"one_call_statements",
     {"open 10 data.dat", "rd 10", "g 0", "er", "rd 10", "g 0", "er",  //
      "backspace 10", "rd 10", "g 0", "er", "w -34000", "t backspace", "r 2", "ew",
      "rewind 10", "rd 10", "g 0", "er", "w -34000", "t rewind", "r 1", "ew",
      "endfile 10", "trap 1", "rd 10", "g 0", "er", "w -34000", "t endfile", "i 6405", "ew",
      "close 10 0",                                           //
      "open 11 gone.dat", "w 11", "i 1", "ew", "close 11 1",  //
      "open 12 kept.dat", "w 12", "i 2", "ew", "close 12 0",  //
      "trap 1", "open 13 no/such/dir/x.dat", "w -34000", "t open", "i 6416", "ew",
      "open 14 scratch.dat", "w 14", "i 3", "ew",  //
      "trap 1", "rewind 14", "trap 1", "backspace 14", "trap 1", "endfile 14", "trap 1", "close 14 1",
      "w -34000", "t trapped", "i 0", "ew", "w -34000", "t trapped", "i 0", "ew",  //
      "w -34000", "t trapped", "i 0", "ew", "w -34000", "t trapped", "i 0", "ew",  //
      "open 15 trapped_kept.dat", "w 15", "i 4", "ew", "trap 1", "close 15 0",   //
      "w -34000", "t close", "i 0", "ew"},
     {{"data.dat", "1\r\n2\r\n3\r\n"}},
     "",
     {"data.dat", "gone.dat", "kept.dat", "scratch.dat", "trapped_kept.dat"},
     0},
    {"options_and_inquiries",
     {"openw 10 old|read data.dat", "rd 10", "g 0", "er", "trap 1", "openw 11 old missing.dat",
      "w -34000", "t old", "i 6416", "t file not found", "ew", "openw 12 replace out.dat", "w 12",
      "r 2.5", "ew", "flush 12", "w -34000", "t inquire", "i 1", "t out.dat", "ew", "w -34000",
      "t unit", "i 12", "t |", "ew", "trap 1", "flush 40000", "w -34000", "t flush", "i 6314", "ew"},
     {{"data.dat", "2.5\r\n"}, {"out.dat", "old\r\n"}},
     "",
     {"data.dat", "out.dat", "missing.dat"},
     0},
    {"formatted_units",
     {"open 12 out.dat", "wf 12 (A,I4,3F7.2,L2,E12.4)", "t row", "i 7", "r 1.5", "r 2.25", "r -3", "l 1",
      "d 1.25e-5", "ew",                                         //
      "wf -34000 (1X,'prompt: ',$)", "ew", "rf -33000 (A)", "gt 0 8", "er",  //
      "wf -34000 (1X,A,'|')", "t abc", "ew",                     //
      "open 10 in.dat", "rf 10 (I3,F6.2,L2)", "gi 0", "gd 0", "gl 0", "er",  //
      "wf -34000 (1X,I3,F8.3,L2)", "i 12", "d 3.5", "l 1", "ew",  //
      "trap 2", "rf 10 (I3)", "gi 0", "er", "w -34000", "t end", "i -1", "ew",  //
      "wf -34000 (1X,I5)", "r 2.5", "ew"},
     {{"in.dat", " 12  3.50 T\r\n"}},
     "abc\n",
     {"out.dat", "in.dat"},
     1},
    {"dangling_reference", {"w -34000", "ew", "i 1"}, {}, "", {}, 1},
    {"dangling_helper", {"w -34000", "t label", "ew", "i 2"}, {}, "", {}, 1},
};

// The program doubles as the test's name, so it must be unique in the table and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Programs, CppInterface, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.program); });

/* The example, pairs.cpp beside pairs.c. ------------------------------- */

// A C++ example and its C twin, each run in a folder of its own: the same
// exit code, console bytes, reports and files.
struct ExampleRun {
    // The directory is kept together with the result so that its files can still be read once the
    // program has ended.
    TempDir dir;
    RunResult result;
};

// Takes the C run as the reference for both examples. The input table is among the files passed,
// so a program that altered its own input differently would be caught too.
void expect_same_runs(const ExampleRun &cpp, const ExampleRun &in_c,
                      std::initializer_list<const char *> files) {
    // Two programs that printed nothing would compare equal, so every case, even an empty or
    // unreadable table, has to produce console output.
    EXPECT_NE(in_c.result.out, "");
    EXPECT_EQ(cpp.result.exit_code, in_c.result.exit_code);
    EXPECT_EQ(cpp.result.out, in_c.result.out);
    EXPECT_EQ(cpp.result.err, in_c.result.err);
    for (const char *name : files)
        EXPECT_EQ(read_file(cpp.dir.file(name)), read_file(in_c.dir.file(name))) << name;
}

struct ExampleCase {
    const char *name;
    std::string table;  // pairs.dat
    mode_t mode;        // of pairs.dat; a mode that forbids reading needs root
};

class CppExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(CppExample, WritesWhatTheCExampleWrites) {
    const ExampleCase &c = GetParam();
    RunOptions o;
    // Root can read a file whatever its mode, so the unreadable case means something only under
    // another user, and switching user takes root. The skip returns before any program runs.
    if (c.mode != 0644) {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to run the program as another user";
        o.uid = 65534;
    }
    ExampleRun cpp, in_c;
    // The pairs hold pointers because the list holds copies; through them the directory and result
    // land in cpp and in_c, which are compared after the loop.
    for (auto [run_of, program] : {std::pair{&cpp, "pairs_cpp"}, std::pair{&in_c, "pairs"}}) {
        write_file(run_of->dir.file("pairs.dat"), c.table);
        // The mode is set after writing, and by chmod, which the process's umask does not narrow
        // as it does the mode of a newly created file.
        chmod(run_of->dir.file("pairs.dat").c_str(), c.mode);
        o.cwd = run_of->dir.path;
        run_of->result = run(example(program), o);
    }
    expect_same_runs(cpp, in_c, {"report.dat", "pairs.dat"});
}

// The bad records differ in where they fail: "x 1" in the first value, "2 y" in the second, and
// "3,'z'" in a quoted second value after a comma. Mode 0222 leaves writing allowed but reading
// denied to everyone.
INSTANTIATE_TEST_SUITE_P(
    Tables, CppExample,
    ::testing::Values(ExampleCase{"the_data_that_comes_with_it", read_file(example_source("pairs.dat")), 0644},
                      ExampleCase{"an_empty_table", "", 0644},
                      ExampleCase{"only_bad_records", "x 1\n2 y\n3,'z'\n", 0644},
                      ExampleCase{"a_table_that_cannot_be_read", "1 2\n", 0222}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

/* The report example, stations.cpp beside stations.c. -------------------- */

namespace {

struct StationsCase {
    const char *name;
    std::string table;     // stations.dat
    std::string typed;     // the title, through a pipe or typed on a terminal
    bool on_a_terminal;
};

void PrintTo(const StationsCase &c, std::ostream *os) { *os << c.name; }

class CppStations : public ::testing::TestWithParam<StationsCase> {};

// Both programs get the same title by the same route, so a difference in prompting or reading
// shows in the console bytes or in stations.txt.
TEST_P(CppStations, WritesWhatTheCExampleWrites) {
    const StationsCase &c = GetParam();
    ExampleRun cpp, in_c;
    for (auto [run_of, program] : {std::pair{&cpp, "stations_cpp"}, std::pair{&in_c, "stations"}}) {
        write_file(run_of->dir.file("stations.dat"), c.table);
        RunOptions o;
        o.cwd = run_of->dir.path;
        // On a terminal the title goes in as typed text instead of through o.input, which stays
        // unset.
        if (c.on_a_terminal) {
            run_of->result = run_on_terminal(example(program), {c.typed}, o);
        } else {
            o.input = c.typed;
            run_of->result = run(example(program), o);
        }
    }
    expect_same_runs(cpp, in_c, {"stations.txt", "stations.dat"});
}

// The typed title ends in "\r\n" where the piped ones end in "\n". The long title is 50 characters
// over an empty table, and the bad record follows a good one, so the programs have already met a
// valid station when they reach the "x".
INSTANTIATE_TEST_SUITE_P(
    Tables, CppStations,
    ::testing::Values(
        StationsCase{"the_data_that_comes_with_it", read_file(example_source("stations.dat")), "March 2026\n", false},
        StationsCase{"typed_on_a_terminal", read_file(example_source("stations.dat")), "March 2026\r\n", true},
        StationsCase{"no_stations_and_a_long_title", "", std::string(50, 't') + "\n", false},
        StationsCase{"a_station_too_many_for_the_columns", "'Long name of a station' 123456789 -1e9 1e300\r\n",
                     "x\n", false},
        StationsCase{"a_bad_record", "'Zagreb' 31 11.4375 0.0000125\r\n'Split' x 1 2\r\n", "t\n", false}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

/* Character variables ------------------------------------------------------- */

namespace {

// trimmed() leaves out the trailing blanks, and only those: all four of a
// variable that holds nothing else.
TEST(CppText, TrimmedLeavesOutTheTrailingBlanksOnly) {
    // The rows cover a default value, blanks in front and inside, which stay, and "abcdef", which
    // a text<4> cuts to "abcd" and so has nothing to trim.
    const struct {
        unitio::text<4> value;
        std::string_view trimmed;
    } cases[] = {
        {{}, ""}, {"", ""}, {"    ", ""}, {"a", "a"}, {"ab  ", "ab"}, {" a", " a"},
        {"a b", "a b"}, {"abcd", "abcd"}, {"abcdef", "abcd"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.value.trimmed(), c.trimmed) << c.value.view();
        // view() keeps the full length of 4 even for an empty value, padding included, and
        // trimmed() just before must not have shortened it.
        EXPECT_EQ(c.value.view().size(), 4u);
    }
}

}  // namespace
