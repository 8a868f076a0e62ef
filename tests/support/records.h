// Runs the driver of unformatted, direct and stream statements
// (drivers/records.cpp) on a script of commands in `dir`.
#ifndef TESTS_SUPPORT_RECORDS_H
#define TESTS_SUPPORT_RECORDS_H

#include <stdint.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/run.h"

namespace test {

// The `n` bytes of `v`, least significant first: a number as an
// unformatted record holds it in little-endian order.
inline std::string le(uint64_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

inline RunResult records(const TempDir &dir, const std::vector<std::string> &commands,
                         std::vector<std::string> env = {}, std::function<void()> in_child = {}) {
    RunOptions o;
    o.cwd = dir.path;
    o.args = commands;
    o.env = std::move(env);
    o.in_child = std::move(in_child);
    return run(driver("records"), o);
}

}  // namespace test

#endif
