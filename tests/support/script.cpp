/*
 * Runs scripts with two log files in the test's directory, and builds the error text that tests
 * compare with standard error. A logged run adds the log paths to its options, lets the child
 * finish, and only then reads the logs back. The report builders touch no files and take their
 * wording from the library's error_message.
 */
#include "support/script.h"

#include <cstdio>

#include "unitio/statement/statement.h"
#include "unitio/frame/frame.h"

using namespace unitio::detail;

namespace test {

namespace {

RunOptions logging_in(const TempDir &dir, RunOptions o) {
    o.cwd = dir.path;
    o.env.push_back("SCRIPT_LOG=" + dir.file("values.log"));
    o.env.push_back("SCRIPT_STATUS=" + dir.file("status.log"));
    return o;
}

Logged collect(const TempDir &dir, RunResult run) {
    Logged l;
    l.run = std::move(run);
    l.values = read_file(dir.file("values.log"));
    std::string statuses = read_file(dir.file("status.log"));
    // Only text ended by a newline counts: "open 0\nrd" yields just "open 0".
    for (size_t at = 0, end; (end = statuses.find('\n', at)) != std::string::npos; at = end + 1)
        l.statuses.push_back(statuses.substr(at, end - at));
    // A test may run twice in one directory; a leftover log could pass for the next run's.
    std::remove(dir.file("values.log").c_str());
    std::remove(dir.file("status.log").c_str());
    return l;
}

}  // namespace

Logged logged_script(const TempDir &dir, const std::vector<std::string> &commands,
                     RunOptions options) {
    return collect(dir, script(commands, logging_in(dir, options)));
}

Logged logged_script_on_terminal(const TempDir &dir, const std::vector<std::string> &commands,
                                 const std::vector<std::string> &typed, RunOptions options) {
    return collect(dir, script_on_terminal(commands, typed, logging_in(dir, options)));
}

std::string report(const std::string &number, const std::string &statement,
                   const std::string &unit_name) {
    // "F6103" loses its letter and becomes 6103; stoi throws if no number follows the first
    // character.
    return "\r\nrun-time error " + number + ": " + statement + "(" + unit_name + ")\r\n- " +
           error_message(std::stoi(number.substr(1))) + "\r\n";
}

std::string report_for_item(const std::string &number, const std::string &statement,
                            const std::string &unit_name, const std::string &item) {
    // Any item but "integer" selects the text wording, even a misspelt one.
    MessageFor variant = item == "integer" ? for_integer_item : for_text_item;
    return "\r\nrun-time error " + number + ": " + statement + "(" + unit_name + ")\r\n- " +
           error_message(std::stoi(number.substr(1)), variant) + "\r\n";
}

std::string report_no_statement(const std::string &number) {
    return "\r\nrun-time error " + number + "\r\n- " + error_message(std::stoi(number.substr(1))) +
           "\r\n";
}

}  // namespace test
