// The library keeps its own names to itself: a program may define any
// name besides the entry points (the names the library uses inside
// included) and still link and run.  Which names it exports is checked
// by tests/exports.sh.
#include <gtest/gtest.h>

#include "support/run.h"

using namespace test;

namespace {

TEST(OwnNames, AProgramDefiningTheLibrarysInternalNamesLinksAndRuns) {
    RunOptions o;
    o.input = "1.5 2\n";
    RunResult r = run(driver("clash"), o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "statement          7own error message       3.500000\r\n");
}

}  // namespace
