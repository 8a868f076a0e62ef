// Reading a file of list-directed real8 values, no value twice, the way
// a program does: io_open, then one READ statement of all the values,
// io_get_real8 per value.  Beside it, in the same run: fast_float over
// the same file through the same 1024-byte reads, both as a reader that
// lets fast_float find a value's end as it converts it and as the lean
// loop that finds the end first (fast_float_reads.h, the loops that
// bench_read times on real4 files).
//
// The file is what the library writes for the values: one list-directed
// WRITE statement of 2^20 real8 values (magnitudes 10^u, u uniform in
// [-6, 8), either sign, as bench_read draws its real4 values), so that it
// follows the library's own layout of real8 output, whatever that is:
// its records, its separators, its texts of 16 significant digits in
// fixed or exponent form (about 23 MB).  Before anything is timed the
// program checks that the library and both fast_float readers read
// strtod's values from it, bit for bit.
//
// A unit reads forward only, and a file cannot be connected to two units
// at once, so the file exists twice: every iteration reconnects the unit
// to the other copy and starts at its beginning.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <limits>
#include <string>
#include <vector>

#include "bench_support.h"
#include "fast_float_reads.h"
#include "spread_values.h"
#include "unitio/unitio.h"

namespace {

constexpr size_t value_count = bench::set_size;
constexpr int read_unit = 40;
constexpr int write_unit = 41;  // writes the file once, before timing

std::string copies[2];  // paths of the two identical copies
std::string bytes;      // the file's contents
unsigned reconnections;  // io_open calls so far: picks the copy

/* The file. -------------------------------------------------------------- */

// The values written by the library in one list-directed statement, and
// the same bytes in the second copy.
bool make_file() {
    std::vector<double> values =
        bench::spread_values<double>(14, -6.0, 8.0, std::numeric_limits<double>::infinity());
    copies[0] = bench::temp_file("real8_a.dat");
    copies[1] = bench::temp_file("real8_b.dat");
    io_open(write_unit, copies[0].data(), static_cast<int4>(copies[0].size()));
    io_begin_write(write_unit);
    for (double v : values)
        io_put_real8(v);
    io_end_write();
    io_close(write_unit, io_keep);
    bytes = bench::read_whole_file(copies[0]);
    FILE *f = fopen(copies[1].c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0)
        bench::stop_on_system_error("writing the second copy");
    // The fast_float loops pass over blanks, commas and line ends only.
    size_t other = bytes.find_first_not_of("0123456789.+-E ,\r\n");
    if (bytes.empty() || other != std::string::npos)
        return bench::check_failed("the library's real8 output holds a byte that the fast_float readers do not "
                                   "take (\"%.20s\" at %zu)",
                                   bytes.c_str() + (bytes.empty() ? 0 : other), other);
    return true;
}

/* The readers. ----------------------------------------------------------- */

// READ(u,*) (v(i), i = 1, n), on the copy not read last time.
void unitio_one_statement(double *out) {
    const std::string &path = copies[reconnections++ % 2];
    io_open(read_unit, path.data(), static_cast<int4>(path.size()));
    io_begin_read(read_unit);
    for (size_t i = 0; i < value_count; ++i)
        io_get_real8(&out[i]);
    io_end_read();
}

void fast_float_reads(double *out) { bench::fast_float_reads(copies[0], value_count, out); }
void fast_float_lean(double *out) { bench::fast_float_lean(copies[0], value_count, out); }

// strtod over the bytes in memory: the values every reader must find.
void strtod_loop(double *out) {
    const char *p = bytes.c_str();
    for (size_t i = 0; i < value_count; ++i) {
        while (bench::separator(*p))
            ++p;
        char *end;
        out[i] = strtod(p, &end);
        p = end;
    }
}

void read_file(benchmark::State &state, void (*reader)(double *)) {
    std::vector<double> out(value_count);
    for (auto _ : state) {
        reader(out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(value_count));
}

BENCHMARK_CAPTURE(read_file, unitio_one_statement, unitio_one_statement)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_file, fast_float, fast_float_reads)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_file, fast_float_lean, fast_float_lean)->Unit(benchmark::kMillisecond);

/* Before timing: every reader finds the values. -------------------------- */

bool readers_agree() {
    std::vector<double> expected(value_count);
    strtod_loop(expected.data());
    struct Reader {
        const char *name;
        void (*read)(double *);
    };
    for (Reader r : {Reader{"unitio", unitio_one_statement}, Reader{"unitio on the second copy", unitio_one_statement},
                     Reader{"fast_float", fast_float_reads},
                     Reader{"the lean fast_float loop", fast_float_lean}}) {
        std::vector<double> got(value_count, 0.0);
        r.read(got.data());
        if (memcmp(got.data(), expected.data(), got.size() * sizeof(double)) != 0)
            return bench::check_failed("%s reads other values than strtod from the library's real8 output", r.name);
    }
    fprintf(stderr, "%s: %zu values in %zu bytes, read alike by all\n", bench::program_name, value_count,
            bytes.size());
    return true;
}

bool before_timing() { return make_file() && readers_agree(); }

}  // namespace

int main(int argc, char **argv) { bench::run_benchmarks(argc, argv, "bench_read_real8", before_timing); }
