// Running the script driver (tests/drivers/script.cpp): a program given
// as a list of statements.
#ifndef TESTS_SUPPORT_SCRIPT_H
#define TESTS_SUPPORT_SCRIPT_H

#include <string>
#include <vector>

#include "support/run.h"

namespace test {

inline RunResult script(const std::vector<std::string> &commands, RunOptions options = {}) {
    options.args.insert(options.args.begin(), commands.begin(), commands.end());
    return run(driver("script"), options);
}

inline RunResult script_on_terminal(const std::vector<std::string> &commands,
                                    const std::vector<std::string> &typed,
                                    RunOptions options = {}) {
    options.args.insert(options.args.begin(), commands.begin(), commands.end());
    return run_on_terminal(driver("script"), typed, options);
}

// The report frame of an F error with a unit name, and the text the
// library gives the number.
std::string report(const std::string &number, const std::string &statement,
                   const std::string &unit_name);
// A report without a unit name (kind 16: no statement).
std::string report_no_statement(const std::string &number);

}  // namespace test

#endif
