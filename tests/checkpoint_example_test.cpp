// The checkpoint example, in C and in C++: its two files byte for byte,
// made by hand here, and its restart's report.
#include <bit>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/records.h"
#include "support/run.h"

using namespace test;

namespace {

// Builds the expected bytes of both files without the library, then runs each example program and
// compares. Every step adds three length-framed records to the checkpoint, and one entry without
// lengths to the index. The C and the C++ program are held to the same bytes and the same report.
std::string real8(double v) { return le(std::bit_cast<uint64_t>(v), 8); }
std::string real4(float v) { return le(std::bit_cast<uint32_t>(v), 4); }
// The length stands before and after the data: a grid of 6 * 8 = 48 bytes makes a record of 56.
std::string record(const std::string &data) {
    return le(data.size(), 4) + data + le(data.size(), 4);
}

TEST(CheckpointExample, WritesItsRecordsAndIndexAndRestartsFromTheLast) {
    std::string checkpoint, index;
    // Number of the step's first record, counted from 1: the steps begin at records 1, 4 and 7.
    int first = 1;
    for (int step = 1; step <= 3; ++step) {
        std::string grid, flux;
        for (int i = 0; i < 6; ++i) {
            grid += real8(step + i * 0.5);
            flux += real4(static_cast<float>(i - step));
        }
        checkpoint += record(le(static_cast<uint32_t>(step), 4) + real8(0.25 * step)) + record(grid) +
                      record(flux);
        index += le(static_cast<uint32_t>(step), 4) + le(static_cast<uint32_t>(first), 4) +
                 real8(0.25 * step);
        first += 3;
    }
    for (const char *program : {"checkpoint", "checkpoint_cpp"}) {
        // A new directory for each program, so the second cannot restart from the files of the
        // first.
        TempDir dir;
        RunOptions o;
        o.cwd = dir.path;
        RunResult r = run(example(program), o);
        EXPECT_EQ(r.exit_code, 0) << program;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file(dir.file("checkpoint.bin")), checkpoint) << program;
        EXPECT_EQ(read_file(dir.file("index.dat")), index) << program;
        // The last step's grid sums to 3 * 6 + 7.5 and its fluxes to -3.
        EXPECT_EQ(r.out, "restored step          3time  7.5000000000000000E-001sum\r\n"
                         "      22.500000000000000\r\n"
                         "end of the checkpointsT\r\n");
    }
}

}  // namespace
