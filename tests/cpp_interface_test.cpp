// The C++ interface: each program of drivers/cpp_statements.cpp runs
// beside the same statements made with the C calls through the script
// driver, in fresh directories holding the same files, and both must
// write the same bytes to the console, to standard error and to their
// files, and end with the same exit code.
#include <gtest/gtest.h>

#include "support/script.h"

using namespace test;

namespace {

struct File {
    std::string name;
    std::string bytes;
};

struct CppCase {
    const char *program;                // a program of the C++ driver
    std::vector<std::string> c_script;  // the same statements as C calls
    std::vector<File> files;            // in the working directory before the run
    std::vector<std::string> compared;  // files compared after the run (or their absence)
    std::string input;                  // standard input
};

void PrintTo(const CppCase &c, std::ostream *os) { *os << c.program; }

class CppInterface : public ::testing::TestWithParam<CppCase> {};

TEST_P(CppInterface, WritesWhatTheSameCCallsWrite) {
    const CppCase &c = GetParam();
    TempDir cpp_dir, c_dir;
    for (const File &f : c.files) {
        write_file(cpp_dir.file(f.name), f.bytes);
        write_file(c_dir.file(f.name), f.bytes);
    }
    RunOptions o;
    o.input = c.input;
    o.cwd = cpp_dir.path;
    o.args = {c.program};
    RunResult cpp = run(driver("cpp_statements"), o);
    o.cwd = c_dir.path;
    o.args = {};
    RunResult expected = script(c.c_script, o);
    EXPECT_EQ(cpp.exit_code, expected.exit_code);
    EXPECT_EQ(cpp.out, expected.out);
    EXPECT_EQ(cpp.err, expected.err);
    for (const std::string &name : c.compared) {
        ASSERT_EQ(file_exists(cpp_dir.file(name)), file_exists(c_dir.file(name))) << name;
        if (file_exists(c_dir.file(name))) {
            EXPECT_EQ(read_file(cpp_dir.file(name)), read_file(c_dir.file(name))) << name;
        }
    }
}

const CppCase cases[] = {
    {"output_items",
     {"w -34000", "t e=", "r 2.290994", "t  n=", "i 2", "ew",  //
      "w -34000", "tn 62 h", "ew",                             //
      "w -34000", "ew",                                        //
      "w 6", "t abc     ", "t abc", "t xy", "t |", "ew",       //
      "w -34000", "t zt", "i -7", "r 1e10", "ew",              //
      "open 12 out.dat", "w 12", "t a", "i 1", "r 2.5", "ew",  //
      "w 12", "tn 100 w", "ew"},
     {},
     {"out.dat"},
     ""},
};

INSTANTIATE_TEST_SUITE_P(Programs, CppInterface, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.program); });

}  // namespace
