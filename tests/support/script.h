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

// A script run in `dir` (its working directory), with what it logged:
// the values stored by its items, and the status of every call, one
// "OP STATUS" line each.
struct Logged {
    RunResult run;
    std::string values;                 // SCRIPT_LOG
    std::vector<std::string> statuses;  // SCRIPT_STATUS, line by line
};
Logged logged_script(const TempDir &dir, const std::vector<std::string> &commands,
                     RunOptions options = {});
Logged logged_script_on_terminal(const TempDir &dir, const std::vector<std::string> &commands,
                                 const std::vector<std::string> &typed, RunOptions options = {});

// The report frame of an F error with a unit name, and the text the
// library gives the number.
std::string report(const std::string &number, const std::string &statement,
                   const std::string &unit_name);
// The same report with the text that the number has where an item of
// another kind than real4 raised it: "integer" (an int4 item) or "text".
std::string report_for_item(const std::string &number, const std::string &statement,
                            const std::string &unit_name, const std::string &item);
// A report without a unit name (kind 16: no statement).
std::string report_no_statement(const std::string &number);

}  // namespace test

#endif
