// The program's command-line arguments: the count, each argument padded
// or cut to the buffer with its full length returned, -1 and blanks past
// the last, and every word still an argument after a unit has taken it as
// its file name.
#include <gtest/gtest.h>

#include "support/run.h"

using namespace test;

namespace {

TEST(Arguments, EachArgumentIsPaddedOrCutAndItsFullLengthReturned) {
    RunOptions o;
    o.args = {"in.dat", "", "a-very-long-argument"};
    RunResult r = run(driver("arguments"), o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string program = driver("arguments");
    std::string shown = program.size() >= 8 ? program.substr(0, 8)
                                            : program + std::string(8 - program.size(), ' ');
    EXPECT_EQ(r.out, "count 3\n"
                     "0 " + std::to_string(program.size()) + " [" + shown + "]\n"
                     "1 6 [in.dat  ]\n"
                     "2 0 [        ]\n"
                     "3 20 [a-very-l]\n"
                     "4 -1 [        ]\n"
                     "-1 -1 [        ]\n"
                     "null 6\n");
}

TEST(Arguments, NoArgumentsAfterTheProgramName) {
    RunResult r = run(driver("arguments"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "count 0\n");
    EXPECT_NE(r.out.find("\n1 -1 [        ]\n-1 -1 [        ]\nnull -1\n"), std::string::npos);
}

TEST(Arguments, AWordTakenAsAFileNameStaysAnArgument) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.args = {"open", "x.dat"};
    RunResult r = run(driver("arguments"), o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("count 2\n"), std::string::npos);
    // The READ of unit 44 took the first word, "open", as its file name.
    EXPECT_NE(r.out.find("\n1 4 [open    ]\n2 5 [x.dat   ]\n"), std::string::npos);
}

}  // namespace
