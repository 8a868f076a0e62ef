// Writing 2^20 real4 values, no value twice, through io_put_real4, in
// statements of four values and in one statement of 2^20 items, beside
// the tight peer, the same records made by hand with real4_text straight
// in a 1024-byte buffer written whenever it is full (what a unit's
// transfer buffer does), and beside an fprintf loop with "%15.6E" fields
// on a FILE*; each on both kinds of target: a file in a fresh temporary
// directory, and /dev/null.  (bench_write_once times the one statement
// in a fresh process per run, where its page faults count.)
//
// All write the same record shape: four fields per record (a leading
// blank, then 15, 16, 16 and 16 columns), CR LF, 66 bytes.  A record of
// one statement holds four real4 fields, so the long statement breaks
// its records where the short ones end theirs.  unitio picks the fixed
// form for magnitudes from 1 to 10^7 and the exponent form otherwise,
// fprintf always the exponent form; the fields are equally wide either
// way.  The start of the program checks that both unitio writers and the
// tight records give the same bytes, and fprintf as many.
//
// The one long statement also measures the memory that the library
// holds for a statement's items: every allocation goes through the
// platform table's malloc and free entries, which the program replaces
// with counting ones; the counter bytes_per_item is the growth of the
// bytes held while that statement runs, divided by its items.
//
// Each iteration starts a fresh file: unitio reconnects its unit to the
// other of two files (an output statement on an existing file first cuts
// it), and the others open their file with truncation.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "tight_record.h"
#include "unitio/platform/platform.h"
#include "unitio/unitio.h"


namespace {

constexpr size_t value_count = bench::set_size;
constexpr size_t values_per_record = 4;
constexpr size_t record_bytes = 1 + 15 + 3 * 16 + 2;
constexpr int null_unit = 30;  // connected to /dev/null once, for the whole run
constexpr int file_unit = 31;  // reconnected to a fresh file per iteration

std::vector<real4> values;
std::string unit_files[2], stdio_file, by_hand_file;  // in the temporary directory

// Magnitudes from 1e-6 to 1e8 and either sign: both forms of unitio's text.
void make_values() {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> exponent(-6.0, 8.0);
    auto draw = [&] {
        real4 magnitude = static_cast<real4>(std::pow(10.0, exponent(rng)));
        return rng() & 1 ? -magnitude : magnitude;
    };
    values = bench::distinct_values(value_count, draw, [](real4 v) { return std::bit_cast<uint32_t>(v); });
}

/* Counting the library's memory. ----------------------------------------- */

// Each block carries its size in front of it.
struct Held {
    size_t now, peak;
};
Held held;
constexpr size_t block_header = 16;

void *counting_malloc(size_t n) {
    auto *block = static_cast<unsigned char *>(malloc(n + block_header));
    if (!block)
        return nullptr;
    memcpy(block, &n, sizeof n);
    held.now += n;
    if (held.now > held.peak)
        held.peak = held.now;
    return block + block_header;
}

void counting_free(void *p) {
    if (!p)
        return;
    auto *block = static_cast<unsigned char *>(p) - block_header;
    size_t n;
    memcpy(&n, block, sizeof n);
    held.now -= n;
    free(block);
}

double bytes_per_item = 0;  // measured on the first run of the long statement

/* The writers.  Each returns the unit or FILE* it wrote to. -------------- */

enum Target { to_file, to_null };

// The unit of the target, connected to a fresh file for `to_file`.
int unit_for(Target target) {
    if (target == to_null)
        return null_unit;
    static unsigned reconnections;
    const std::string &path = unit_files[reconnections++ % 2];
    io_open(file_unit, path.data(), static_cast<int4>(path.size()));
    return file_unit;
}

void unitio_statements_of_four(Target target) {
    int unit = unit_for(target);
    for (size_t i = 0; i < value_count; i += values_per_record) {
        io_begin_write(unit);
        io_put_real4(values[i]);
        io_put_real4(values[i + 1]);
        io_put_real4(values[i + 2]);
        io_put_real4(values[i + 3]);
        io_end_write();
    }
}

void unitio_one_statement(Target target) {
    int unit = unit_for(target);
    size_t held_before = held.now;
    held.peak = held.now;
    io_begin_write(unit);
    for (real4 v : values)
        io_put_real4(v);
    io_end_write();
    if (bytes_per_item == 0)
        bytes_per_item = double(held.peak - held_before) / double(value_count);
}

// The tight peer (tight_record.h): the same records made straight in
// the 1024-byte buffer.
void tight_records(Target target) {
    bench::BlockFile out(target == to_null ? "/dev/null" : by_hand_file.c_str());
    for (size_t i = 0; i < value_count; i += values_per_record)
        bench::put_tight_record(out, &values[i]);
}

static_assert(bench::tight_record_bytes == record_bytes &&
              bench::tight_values_per_record == values_per_record);

void fprintf_loop(Target target) {
    static FILE *null_stream = fopen("/dev/null", "wb");
    FILE *f = target == to_null ? null_stream : fopen(stdio_file.c_str(), "wb");
    if (!f)
        bench::stop_on_system_error("fopen");
    for (size_t i = 0; i < value_count; i += values_per_record) {
        for (size_t k = 0; k < values_per_record; ++k)
            fprintf(f, " %15.6E", double(values[i + k]));
        fputs("\r\n", f);
    }
    if (target == to_file)
        fclose(f);
}

void write_values(benchmark::State &state, void (*writer)(Target), Target target) {
    for (auto _ : state)
        writer(target);
    if (writer == unitio_one_statement)
        state.counters["bytes_per_item"] = bytes_per_item;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(value_count));
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(value_count / values_per_record * record_bytes));
}

BENCHMARK_CAPTURE(write_values, unitio_statements_of_4_to_file, unitio_statements_of_four, to_file)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_values, unitio_one_statement_to_file, unitio_one_statement, to_file)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_values, tight_records_to_file, tight_records, to_file)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_values, fprintf_to_file, fprintf_loop, to_file)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_values, unitio_statements_of_4_to_null, unitio_statements_of_four, to_null)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_values, unitio_one_statement_to_null, unitio_one_statement, to_null)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_values, tight_records_to_null, tight_records, to_null)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_values, fprintf_to_null, fprintf_loop, to_null)->Unit(benchmark::kMillisecond);

/* Before timing: the writers produce files of one size. ------------------ */

long long size_of(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Each unitio writer fills one of the unit's two files; the connection
// to the next one closes it, so that all of it has reached the file.
bool writers_agree() {
    const long long expected = value_count / values_per_record * record_bytes;
    unitio_statements_of_four(to_file);
    unitio_one_statement(to_file);
    unit_for(to_file);
    tight_records(to_file);
    fprintf_loop(to_file);
    const char *names[] = {"statements of four", "one statement", "tight records", "fprintf"};
    const std::string *paths[] = {&unit_files[0], &unit_files[1], &by_hand_file, &stdio_file};
    bool agree = true;
    for (int i = 0; i < 4; ++i) {
        long long size = size_of(*paths[i]);
        if (size != expected)
            agree = bench::check_failed("%s wrote %lld bytes, not %lld", names[i], size, expected);
    }
    std::string by_hand = bench::read_whole_file(by_hand_file);
    for (int i = 0; i < 2; ++i)
        if (bench::read_whole_file(*paths[i]) != by_hand)
            agree = bench::check_failed("%s wrote other bytes than the tight records", names[i]);
    return agree;
}

// The targets and the values, then the sizes of the writers' files.
bool before_timing() {
    unit_files[0] = bench::temp_file("unit_a.dat");
    unit_files[1] = bench::temp_file("unit_b.dat");
    stdio_file = bench::temp_file("stdio.dat");
    by_hand_file = bench::temp_file("by_hand.dat");
    io_open(null_unit, "/dev/null", 9);
    make_values();
    return writers_agree();
}

}  // namespace

int main(int argc, char **argv) {
    // Before the library starts, so that every block it holds is counted.
    unitio::detail::unitio_syscalls.malloc = counting_malloc;
    unitio::detail::unitio_syscalls.free = counting_free;
    bench::run_benchmarks(argc, argv, "bench_write", before_timing);
}
