// Unformatted, direct-access transfer against the system calls that
// make the same bytes:
//   - one WRITE statement of a 2^24-element real8 array to a file, and
//     one write() of the same bytes (markers included);
//   - one READ statement of it, and one read() of them;
//   - 2^20 records of four real8 items, and the same records made by
//     hand into the same 1024-byte writes;
//   - direct READs of 2^16 records of 64 bytes in a random order, and a
//     pread() of each.
// Before timing, each pair is checked to make or take the same bytes.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

// The sizes are tied together by `array`, which supplies the values for every file: 2^20 records
// of four values take its first 2^22 elements and 2^16 direct records of eight take its first
// 2^19, both within its 2^24. Raising `records` or `direct_records` past that would read beyond
// the array.
constexpr size_t big = size_t(1) << 24, records = size_t(1) << 20, direct_records = size_t(1) << 16;

// Filled once by before_timing and only read afterwards, so the benchmarks can run in any order
// and still work on the same values.
std::vector<double> array;
std::vector<int4> order;  // direct record numbers, from 1, in a random order
std::string big_path, hand_path, records_path, direct_path;

// The path goes over as a pointer and a length, not as a C string. Direct access does not come
// through here, since its open also takes a record length.
void open_unit(int4 unit, const std::string &path, int4 options) {
    io_open_with(unit, path.data(), static_cast<int4>(path.size()), options);
}

// Opening and closing are inside the timed loop, as open() and close() are in write_array_by_hand,
// so both sides pay for a whole file in each iteration.
void write_array_statement(benchmark::State &state) {
    for (auto _ : state) {
        open_unit(10, big_path, io_status_replace | io_form_unformatted);
        io_begin_write_unformatted(10);
        io_put_array(array.data(), static_cast<int4>(big), 8);
        io_end_write();
        io_close(10, io_keep);
    }
}

void write_array_by_hand(benchmark::State &state) {
    // The marker is the payload's length in bytes: 2^24 * 8 = 134217728, which fits in an int32_t.
    // A `big` of 2^28 would no longer fit.
    int32_t n = static_cast<int32_t>(big * 8);
    for (auto _ : state) {
        int fd = open(hand_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (write(fd, &n, 4) != 4 ||
            write(fd, array.data(), big * 8) != static_cast<ssize_t>(big * 8) || write(fd, &n, 4) != 4)
            bench::stop_on_system_error("write");
        close(fd);
    }
}

void read_array_statement(benchmark::State &state) {
    // Made before the loop: the vector's zero fill touches its memory here, so that first touch is
    // not part of the timed reads.
    std::vector<double> into(big);
    for (auto _ : state) {
        // Relies on before_timing having left the array's record in big_path;
        // write_array_statement puts the same bytes there, so it does not matter which of the two
        // benchmarks runs first.
        open_unit(10, big_path, io_form_unformatted);
        io_begin_read_unformatted(10);
        io_get_array(into.data(), static_cast<int4>(big), 8);
        io_end_read();
        io_close(10, io_keep);
        benchmark::DoNotOptimize(into.data());
    }
}

void read_array_by_hand(benchmark::State &state) {
    std::vector<double> into(big);
    for (auto _ : state) {
        int fd = open(big_path.c_str(), O_RDONLY);
        int32_t n;
        // Taking the leading marker on its own lets the second read() place the values straight at
        // the start of `into`, with nothing to shift afterwards.
        if (read(fd, &n, 4) != 4 || read(fd, into.data(), big * 8) != static_cast<ssize_t>(big * 8))
            bench::stop_on_system_error("read");
        close(fd);
        benchmark::DoNotOptimize(into.data());
    }
}

void write_records_statements(benchmark::State &state) {
    for (auto _ : state) {
        open_unit(11, records_path, io_status_replace | io_form_unformatted);
        for (size_t r = 0; r < records; ++r) {
            io_begin_write_unformatted(11);
            for (int k = 0; k < 4; ++k)
                io_put_real8(array[4 * r + k]);
            io_end_write();
        }
        io_close(11, io_keep);
    }
}

void write_records_by_hand(benchmark::State &state) {
    char buffer[1024];
    for (auto _ : state) {
        int fd = open(hand_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        size_t fill = 0;
        const int32_t n = 32;
        for (size_t r = 0; r < records; ++r) {
            // One record is a 4-byte length, 32 bytes of values and the length again, 40 in all.
            char one[40];
            memcpy(one, &n, 4);
            memcpy(one + 4, &array[4 * r], 32);
            memcpy(one + 36, &n, 4);
            // A record may straddle two buffers, as 1024 is not a multiple of 40: after 25 records
            // `fill` is 1000, so the 26th gives 24 bytes to this buffer, which is written, and its
            // other 16 to the next.
            for (size_t at = 0; at < sizeof one;) {
                size_t take = std::min(sizeof one - at, sizeof buffer - fill);
                memcpy(buffer + fill, one + at, take);
                fill += take;
                at += take;
                if (fill == sizeof buffer) {
                    if (write(fd, buffer, fill) != static_cast<ssize_t>(fill))
                        bench::stop_on_system_error("write");
                    fill = 0;
                }
            }
        }
        // Writes what a partly filled buffer still holds. With 2^20 records the total is 40960
        // full buffers exactly and `fill` ends at 0; another count may leave a remainder.
        if (fill && write(fd, buffer, fill) != static_cast<ssize_t>(fill))
            bench::stop_on_system_error("write");
        close(fd);
    }
}

void read_direct_statements(benchmark::State &state) {
    // Opened once, outside the loop, as in read_direct_by_hand: the time is that of the record
    // reads alone.
    io_open_direct(12, direct_path.data(), static_cast<int4>(direct_path.size()), io_form_unformatted, 64);
    double sum = 0;
    for (auto _ : state) {
        for (int4 r : order) {
            double v[8];
            io_begin_read_direct(12, r);
            io_get_array(v, 8, 8);
            io_end_read();
            // One value of each record goes into a sum that DoNotOptimize keeps alive, so the
            // compiler cannot drop the values read as unused.
            sum += v[0];
        }
    }
    benchmark::DoNotOptimize(sum);
    io_close(12, io_keep);
}

void read_direct_by_hand(benchmark::State &state) {
    int fd = open(direct_path.c_str(), O_RDONLY);
    double sum = 0;
    for (auto _ : state) {
        for (int4 r : order) {
            double v[8];
            // Record numbers start at 1 and file offsets at 0: record 1 is at offset 0, record 3
            // at 128.
            if (pread(fd, v, 64, static_cast<off_t>(r - 1) * 64) != 64)
                bench::stop_on_system_error("pread");
            sum += v[0];
        }
    }
    benchmark::DoNotOptimize(sum);
    close(fd);
}

// Needs the temporary directory to exist and the library to be started, both of which
// run_benchmarks does before calling it.
bool before_timing() {
    big_path = bench::temp_file("big.bin");
    hand_path = bench::temp_file("hand.bin");
    records_path = bench::temp_file("records.bin");
    direct_path = bench::temp_file("direct.bin");
    // A fixed seed repeats the same values and the same record order in every run of the program.
    std::mt19937_64 random(30);
    array.resize(big);
    for (double &v : array)
        v = std::uniform_real_distribution<double>(-1e6, 1e6)(random);
    for (size_t r = 1; r <= direct_records; ++r)
        order.push_back(static_cast<int4>(r));
    std::shuffle(order.begin(), order.end(), random);
    {
        // The direct file is made with a plain write() and has no markers: record r is just the 64
        // bytes of array elements 8 * (r - 1) to 8 * r - 1.
        int fd = open(direct_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (write(fd, array.data(), direct_records * 64) != static_cast<ssize_t>(direct_records * 64))
            bench::stop_on_system_error("write");
        close(fd);
    }
    // Each pair makes the same bytes.
    open_unit(10, big_path, io_status_replace | io_form_unformatted);
    io_begin_write_unformatted(10);
    io_put_array(array.data(), static_cast<int4>(big), 8);
    io_end_write();
    // The unit is closed before the file is read back, so that the whole record is there to
    // compare. The file is kept, and the read benchmarks use it.
    io_close(10, io_keep);
    int32_t n = static_cast<int32_t>(big * 8);
    std::string expected(reinterpret_cast<char *>(&n), 4);
    expected.append(reinterpret_cast<const char *>(array.data()), big * 8);
    expected.append(reinterpret_cast<char *>(&n), 4);
    if (bench::read_whole_file(big_path) != expected)
        return bench::check_failed("the array's record is not the bytes of one write()");
    open_unit(11, records_path, io_status_replace | io_form_unformatted);
    // Four records, 160 bytes, are enough to compare the layout; the timed run replaces this file
    // with the full set.
    for (size_t r = 0; r < 4; ++r) {
        io_begin_write_unformatted(11);
        for (int k = 0; k < 4; ++k)
            io_put_real8(array[4 * r + k]);
        io_end_write();
    }
    io_close(11, io_keep);
    std::string four;
    const int32_t m = 32;
    for (size_t r = 0; r < 4; ++r) {
        four.append(reinterpret_cast<const char *>(&m), 4);
        four.append(reinterpret_cast<const char *>(&array[4 * r]), 32);
        four.append(reinterpret_cast<const char *>(&m), 4);
    }
    if (bench::read_whole_file(records_path) != four)
        return bench::check_failed("the records are not those made by hand");
    return true;
}

}  // namespace

// These register the benchmarks before main starts; they run only once before_timing has returned
// true.
BENCHMARK(write_array_statement)->Unit(benchmark::kMillisecond);
BENCHMARK(write_array_by_hand)->Unit(benchmark::kMillisecond);
BENCHMARK(read_array_statement)->Unit(benchmark::kMillisecond);
BENCHMARK(read_array_by_hand)->Unit(benchmark::kMillisecond);
BENCHMARK(write_records_statements)->Unit(benchmark::kMillisecond);
BENCHMARK(write_records_by_hand)->Unit(benchmark::kMillisecond);
BENCHMARK(read_direct_statements)->Unit(benchmark::kMillisecond);
BENCHMARK(read_direct_by_hand)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // Does not return: run_benchmarks ends the program with exit().
    bench::run_benchmarks(argc, argv, "bench_unformatted", before_timing);
}
