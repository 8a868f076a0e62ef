// The C++ statements of unitio.hpp beside the same statements made with
// the C calls, in one run, so that any cost of the C++ layer shows as the
// difference between neighbouring lines:
//
// - a twelve-item output statement shaped like fundemo's result statement
//   (six texts, two int4, four real4) to a unit connected to /dev/null,
//   and to a file started afresh (cut) at every pass through the values,
//   one statement per iteration, each with the next of 2^20 random sets
//   of values;
// - a READ of a file of at least 10 MB and 2^20 values, one statement of
//   two real4 items per line, the whole file per iteration: once for as
//   many records as the file has, once until the trapped end of the data.
// - a formatted output statement, the row of the stations report
//   "(A12,I9,F11.3,1PE14.4)" with a text, an int4, a real4 and a real8,
//   each with the next of 2^20 random rows: the C calls, the C++ statement
//   whose format the compiler checked, and the C++ statement with the same
//   format as a run-time std::string_view; once to a unit connected to
//   /dev/null and once to a file (rewound after each 2^20 rows);
// - a formatted READ of a file of 2^20 such rows, the whole file per
//   iteration, through the C calls and the checked C++ statement.
//
// Before anything is timed the program checks that both forms write the
// same bytes and read the same values, bit for bit.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "unitio/unitio.h"
#include "unitio/unitio.hpp"

using namespace unitio::literals;

namespace {

/* The output statement. -------------------------------------------------- */

constexpr int write_unit = 20;
constexpr size_t value_sets = size_t(1) << 20;

using bench::ResultValues;
std::vector<ResultValues> results;

void make_results() {
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> exponent(-6.0, 8.0);
    results.resize(value_sets);
    for (ResultValues &v : results) {
        v.e = static_cast<real4>(std::pow(10.0, exponent(rng)));
        v.d = static_cast<real4>(-std::pow(10.0, exponent(rng)));
        v.n = static_cast<int4>(rng());
        v.m = static_cast<int4>(rng() % 1000);
        v.fn = static_cast<real4>(v.n);
        v.fm = static_cast<real4>(std::pow(10.0, exponent(rng)));
    }
}

void write_with_c_calls(const ResultValues &v) { bench::write_result_statement(write_unit, v); }

void write_with_cpp_statement(const ResultValues &v) {
    unitio::write(write_unit) << "e=" << v.e << " d=" << v.d << " int(e)=" << v.n << " int(d)=" << v.m
                              << " float(n)=" << v.fn << " float(m)=" << v.fm;
}

enum Target { to_null, to_file };
std::string timed_files[2];  // in the temporary directory

// Connects the unit to /dev/null, or to the other of its two files
// (which the next statement cuts).
void connect_write_unit(Target target) {
    static unsigned reconnections;
    const std::string &path = target == to_null ? std::string("/dev/null") : timed_files[reconnections++ % 2];
    io_open(write_unit, path.data(), static_cast<int4>(path.size()));
}

void write_statement(benchmark::State &state, void (*writer)(const ResultValues &), Target target) {
    connect_write_unit(target);
    size_t next = 0;
    for (auto _ : state) {
        writer(results[next]);
        if (++next == value_sets) {
            next = 0;
            if (target == to_file)
                connect_write_unit(target);
        }
    }
    connect_write_unit(to_null);  // the file's last records reach it
    state.SetItemsProcessed(int64_t(state.iterations()));
}

/* The input statements. -------------------------------------------------- */

constexpr size_t file_size_target = 10u << 20;
constexpr size_t value_count_target = size_t(1) << 20;
constexpr int read_unit = 21;

std::string pair_copies[2];  // two copies of one file; see connect_fresh_copy
std::vector<real4> pair_values;
unsigned reconnections;

void make_pair_file() {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> exponent(-6.0, 8.0);
    std::string bytes;
    size_t values = 0;
    while (bytes.size() < file_size_target || values < value_count_target) {
        char line[64];
        double x = std::pow(10.0, exponent(rng)), y = -std::pow(10.0, exponent(rng));
        bytes.append(line, static_cast<size_t>(snprintf(line, sizeof line, "%.8G, %.9G\r\n",
                                                        double(real4(x)), double(real4(y)))));
        values += 2;
    }
    pair_values.resize(values);
    for (int copy = 0; copy < 2; ++copy) {
        pair_copies[copy] = bench::temp_file(copy ? "pairs_b.dat" : "pairs_a.dat");
        FILE *f = fopen(pair_copies[copy].c_str(), "wb");
        if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0)
            bench::stop_on_system_error("writing the value file");
    }
}

// A unit reads forward only, so every pass reconnects it to the copy it
// did not read last and starts at its beginning.
void connect_fresh_copy() {
    const std::string &path = pair_copies[reconnections++ % 2];
    io_open(read_unit, path.data(), static_cast<int4>(path.size()));
}

void read_with_c_calls(real4 *out) {
    connect_fresh_copy();
    for (size_t i = 0; i < pair_values.size(); i += 2) {
        io_begin_read(read_unit);
        io_get_real4(&out[i]);
        io_get_real4(&out[i + 1]);
        io_end_read();
    }
}

void read_with_cpp_statements(real4 *out) {
    connect_fresh_copy();
    for (size_t i = 0; i < pair_values.size(); i += 2)
        unitio::read(read_unit) >> out[i] >> out[i + 1];
}

// The same, trapping the end of the data instead of counting the
// records: READ(u,*,END=...) x, y in a loop.  The end's items store
// nothing, into the two spare places of `out`.
void read_to_the_end_with_c_calls(real4 *out) {
    connect_fresh_copy();
    for (size_t i = 0;; i += 2) {
        io_trap(io_trap_end);
        io_begin_read(read_unit);
        io_get_real4(&out[i]);
        io_get_real4(&out[i + 1]);
        if (io_end_read() != 0)
            break;
    }
}

void read_to_the_end_with_cpp_statements(real4 *out) {
    connect_fresh_copy();
    for (size_t i = 0; unitio::read(read_unit, unitio::on_end) >> out[i] >> out[i + 1]; i += 2) {
    }
}

void read_file(benchmark::State &state, void (*reader)(real4 *)) {
    std::vector<real4> out(pair_values.size() + 2);
    for (auto _ : state) {
        reader(out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pair_values.size()));
}

/* The formatted statements. ----------------------------------------------- */

struct Row {
    unitio::text<12> name;
    int4 count;
    real4 mean;
    unitio::real8 variance;
};
std::vector<Row> rows;
constexpr int row_unit = write_unit;  // the unit of /dev/null between runs
constexpr char row_format[] = "(A12,I9,F11.3,1PE14.4)";

void make_rows() {
    std::mt19937_64 rng(19);
    std::uniform_real_distribution<double> exponent(-6.0, 6.0);
    std::uniform_int_distribution<int> letter('a', 'z');
    rows.resize(value_sets);
    for (Row &r : rows) {
        char name[12];
        for (char &c : name)
            c = char(letter(rng));
        r.name = std::string_view(name, sizeof name);
        r.count = static_cast<int4>(rng() % 100000000);
        r.mean = static_cast<real4>((rng() & 1 ? -1 : 1) * std::pow(10.0, exponent(rng)));
        r.variance = std::pow(10.0, 2 * exponent(rng));
    }
}

void row_with_c_calls(const Row &r) {
    io_begin_write_formatted(row_unit, row_format, int4(sizeof row_format - 1));
    io_put_text(r.name.data(), 12);
    io_put_int4(r.count);
    io_put_real4(r.mean);
    io_put_real8(r.variance.value);
    io_end_write();
}

void row_with_checked_cpp(const Row &r) {
    unitio::write(row_unit, "(A12,I9,F11.3,1PE14.4)"_fmt) << r.name << r.count << r.mean << r.variance;
}

void row_with_run_time_format_cpp(const Row &r) {
    unitio::write(row_unit, std::string_view(row_format)) << r.name << r.count << r.mean << r.variance;
}

// `to_file`: the unit is connected to a file, rewound after every pass
// over the rows; else to /dev/null.
void row_statement(benchmark::State &state, void (*writer)(const Row &), bool to_file) {
    const std::string path = to_file ? bench::temp_file("rows.txt") : "/dev/null";
    io_open(row_unit, path.data(), int4(path.size()));
    size_t next = 0;
    for (auto _ : state) {
        writer(rows[next]);
        if (++next == value_sets) {
            next = 0;
            if (to_file)
                io_rewind(row_unit);
        }
    }
    io_open(row_unit, "/dev/null", 9);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

std::string row_file;

void read_rows_with_c_calls(Row *out) {
    io_open(read_unit, row_file.data(), int4(row_file.size()));
    io_rewind(read_unit);
    for (size_t i = 0; i < value_sets; ++i) {
        io_begin_read_formatted(read_unit, row_format, int4(sizeof row_format - 1));
        io_get_text(out[i].name.data(), 12);
        io_get_int4(&out[i].count);
        io_get_real4(&out[i].mean);
        io_get_real8(&out[i].variance.value);
        io_end_read();
    }
}

void read_rows_with_checked_cpp(Row *out) {
    io_open(read_unit, row_file.data(), int4(row_file.size()));
    io_rewind(read_unit);
    for (size_t i = 0; i < value_sets; ++i)
        unitio::read(read_unit, "(A12,I9,F11.3,1PE14.4)"_fmt) >> out[i].name >> out[i].count >> out[i].mean >>
            out[i].variance;
}

void read_rows(benchmark::State &state, void (*reader)(Row *)) {
    std::vector<Row> out(value_sets);
    for (auto _ : state) {
        reader(out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(value_sets));
}

BENCHMARK_CAPTURE(row_statement, c_calls_dev_null, row_with_c_calls, false);
BENCHMARK_CAPTURE(row_statement, cpp_checked_dev_null, row_with_checked_cpp, false);
BENCHMARK_CAPTURE(row_statement, cpp_run_time_format_dev_null, row_with_run_time_format_cpp, false);
BENCHMARK_CAPTURE(row_statement, c_calls_file, row_with_c_calls, true);
BENCHMARK_CAPTURE(row_statement, cpp_checked_file, row_with_checked_cpp, true);
BENCHMARK_CAPTURE(read_rows, c_calls, read_rows_with_c_calls)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_rows, cpp_checked, read_rows_with_checked_cpp)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(write_statement, c_calls_to_null, write_with_c_calls, to_null);
BENCHMARK_CAPTURE(write_statement, cpp_statement_to_null, write_with_cpp_statement, to_null);
BENCHMARK_CAPTURE(write_statement, c_calls_to_file, write_with_c_calls, to_file);
BENCHMARK_CAPTURE(write_statement, cpp_statement_to_file, write_with_cpp_statement, to_file);
BENCHMARK_CAPTURE(read_file, c_calls, read_with_c_calls)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_file, cpp_statements, read_with_cpp_statements)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_file, c_calls_to_the_end, read_to_the_end_with_c_calls)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_file, cpp_statements_to_the_end, read_to_the_end_with_cpp_statements)
    ->Unit(benchmark::kMillisecond);

/* Before timing: both forms do the same. ---------------------------------- */

// A thousand statements of each form, each to a file of its own; the
// reconnection of the unit closes the file, so that all of it is there.
bool writers_agree() {
    std::string paths[2] = {bench::temp_file("c_calls.dat"), bench::temp_file("cpp_statement.dat")};
    void (*writers[2])(const ResultValues &) = {write_with_c_calls, write_with_cpp_statement};
    for (int w = 0; w < 2; ++w) {
        io_open(write_unit, paths[w].data(), static_cast<int4>(paths[w].size()));
        for (size_t i = 0; i < 1000; ++i)
            writers[w](results[i]);
    }
    io_open(write_unit, "/dev/null", 9);
    std::string c_bytes = bench::read_whole_file(paths[0]);
    if (c_bytes.empty() || c_bytes != bench::read_whole_file(paths[1]))
        return bench::check_failed("the C++ statement writes other bytes than the C calls");
    return true;
}

// The C calls counting the records set the expectation; the other three
// readers must find the same values.
bool readers_agree() {
    read_with_c_calls(pair_values.data());
    struct Reader {
        const char *name;
        void (*read)(real4 *);
    };
    for (Reader r : {Reader{"the C++ statements", read_with_cpp_statements},
                     Reader{"the C calls to the end", read_to_the_end_with_c_calls},
                     Reader{"the C++ statements to the end", read_to_the_end_with_cpp_statements}}) {
        std::vector<real4> got(pair_values.size() + 2, 0.0f);
        r.read(got.data());
        if (memcmp(got.data(), pair_values.data(), pair_values.size() * sizeof(real4)) != 0)
            return bench::check_failed("%s read other values than the C calls", r.name);
    }
    return true;
}

// Every row written by the three writers to files of their own must be
// the same bytes; read back by both readers, the same values.
bool rows_agree() {
    void (*writers[3])(const Row &) = {row_with_c_calls, row_with_checked_cpp, row_with_run_time_format_cpp};
    std::string bytes[3];
    for (int w = 0; w < 3; ++w) {
        std::string path = bench::temp_file("rows_" + std::to_string(w) + ".txt");
        io_open(row_unit, path.data(), int4(path.size()));
        for (const Row &r : rows)
            writers[w](r);
        io_open(row_unit, "/dev/null", 9);
        bytes[w] = bench::read_whole_file(path);
    }
    if (bytes[0].empty() || bytes[1] != bytes[0] || bytes[2] != bytes[0])
        return bench::check_failed("the C++ formatted statements write other bytes than the C calls");
    row_file = bench::temp_file("rows_0.txt");
    std::vector<Row> by_c(value_sets), by_cpp(value_sets);
    read_rows_with_c_calls(by_c.data());
    read_rows_with_checked_cpp(by_cpp.data());
    for (size_t i = 0; i < value_sets; ++i) {
        const Row &a = by_c[i], &b = by_cpp[i], &r = rows[i];
        if (a.name != b.name || a.count != b.count || memcmp(&a.mean, &b.mean, sizeof a.mean) != 0 ||
            memcmp(&a.variance, &b.variance, sizeof a.variance) != 0 || a.name != r.name || a.count != r.count)
            return bench::check_failed("the C++ formatted READ found other values than the C calls");
    }
    return true;
}

bool before_timing() {
    timed_files[0] = bench::temp_file("unit_a.dat");
    timed_files[1] = bench::temp_file("unit_b.dat");
    make_results();
    make_pair_file();
    make_rows();
    return writers_agree() && readers_agree() && rows_agree();
}

}  // namespace

int main(int argc, char **argv) {
    bench::run_benchmarks(argc, argv, "bench_cpp_interface", before_timing);
}
