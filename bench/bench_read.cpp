// Reading a file of 2^20 list-directed values (about 14 MB), no value
// twice, the way a program does: io_open, then io_get_real4 per value,
// either (a) in one READ statement of all the values of a file with
// several values per line, or (b) in one READ statement of two items per
// line of a file with two values per line.  Beside each, in the same
// run: fast_float over the same file through the same 1024-byte reads
// (it finds a value's end as it converts it), an fscanf loop over the
// same file, and a strtof loop over the same bytes already in memory.
//
// The values are random real4 values printed with 7 to 9 significant
// digits, with blanks, commas or both between them and CR LF line ends.
// Before anything is timed the program checks that all four readers
// find the same values, bit for bit.
//
// A unit reads forward only, and a file cannot be connected to two units
// at once, so each file exists twice: every iteration reconnects the unit
// to the other copy and starts at its beginning.
#include <benchmark/benchmark.h>

#include <fast_float/fast_float.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <bit>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "unitio/unitio.h"

namespace {

struct ValueFile {
    const char *label;
    int values_per_line;
    int unit;
    std::string copies[2];      // paths of the two identical copies
    std::string bytes;          // the file's contents
    std::vector<float> values;  // what each reader must find
    unsigned reconnections;     // io_open calls so far: picks the copy
};

ValueFile several{"several per line", 6, 40, {}, {}, {}, 0};
ValueFile pairs{"two per line", 2, 41, {}, {}, {}, 0};

/* The files. ------------------------------------------------------------- */

// Magnitudes from 1e-6 to 1e8, so that the texts come both with and
// without an exponent; either sign.
float random_value(std::mt19937_64 &rng) {
    std::uniform_real_distribution<double> exponent(-6.0, 8.0);
    float magnitude = static_cast<float>(std::pow(10.0, exponent(rng)));
    return rng() & 1 ? -magnitude : magnitude;
}

void make_file(ValueFile &file, uint64_t seed) {
    static const char *const separators[] = {" ", ",", ", ", "  ", " , "};
    std::mt19937_64 rng(seed);
    std::vector<float> values = bench::distinct_values(
        bench::set_size, [&rng] { return random_value(rng); }, [](float v) { return std::bit_cast<uint32_t>(v); });
    std::string &bytes = file.bytes;
    for (size_t i = 0; i < values.size(); ++i) {
        size_t column = i % size_t(file.values_per_line);
        if (column > 0)
            bytes += separators[rng() % 5];
        char text[32];
        int digits = 7 + static_cast<int>(rng() % 3);
        bytes.append(text, static_cast<size_t>(snprintf(text, sizeof text, "%.*G", digits, double(values[i]))));
        if (column + 1 == size_t(file.values_per_line) || i + 1 == values.size())
            bytes += "\r\n";
    }
    for (int copy = 0; copy < 2; ++copy) {
        file.copies[copy] = bench::temp_file(std::string(file.values_per_line == 2 ? "pairs" : "several") +
                                             (copy ? "_b.dat" : "_a.dat"));
        FILE *f = fopen(file.copies[copy].c_str(), "wb");
        if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0)
            bench::stop_on_system_error("writing the value file");
    }
}

/* The readers. ----------------------------------------------------------- */

// Connects the file's unit to the copy it did not read last time.
void connect_fresh_copy(ValueFile &file) {
    const std::string &path = file.copies[file.reconnections++ % 2];
    io_open(file.unit, path.data(), static_cast<int4>(path.size()));
}

// (a) One statement: READ(u,*) (v(i), i = 1, n).
void unitio_one_statement(ValueFile &file, float *out) {
    connect_fresh_copy(file);
    io_begin_read(file.unit);
    for (size_t i = 0; i < file.values.size(); ++i)
        io_get_real4(&out[i]);
    io_end_read();
}

// (b) One statement per line: READ(u,*) x, y.
void unitio_statement_per_line(ValueFile &file, float *out) {
    connect_fresh_copy(file);
    for (size_t i = 0; i < file.values.size(); i += 2) {
        io_begin_read(file.unit);
        io_get_real4(&out[i]);
        io_get_real4(&out[i + 1]);
        io_end_read();
    }
}

// " ," after the conversion passes over blanks and line ends and at most
// one comma, which is the separators of these files.
void fscanf_loop(ValueFile &file, float *out) {
    FILE *f = fopen(file.copies[0].c_str(), "rb");
    if (!f)
        bench::stop_on_system_error("fopen");
    size_t n = 0;
    float v;
    while (n < file.values.size() && fscanf(f, "%f ,", &v) == 1)
        out[n++] = v;
    fclose(f);
}

// What a reader does when it takes the file in the same 1024-byte reads
// as a unit and converts each value with fast_float: skip separators,
// convert from the value's first byte (fast_float stops at its end),
// and when no separator follows within the bytes read so far, move the
// value to the front and read on behind it.
void fast_float_reads(ValueFile &file, float *out) {
    int fd = open(file.copies[0].c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        bench::stop_on_system_error("open");
    constexpr size_t chunk = 1024, carried = 64;
    char buffer[carried + chunk];
    char *p = buffer, *end = buffer;
    bool at_end = false;
    size_t n = 0;
    auto separator = [](char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n'; };
    while (n < file.values.size()) {
        while (p < end && separator(*p))
            ++p;
        if (p < end) {
            auto r = fast_float::from_chars(p, end, out[n]);
            if ((r.ptr < end && separator(*r.ptr)) || at_end) {
                p = const_cast<char *>(r.ptr);
                ++n;
                continue;
            }
        }
        // Out of bytes, or a value that the next read may continue.
        size_t kept = static_cast<size_t>(end - p);
        memmove(buffer, p, kept);
        ssize_t got = read(fd, buffer + kept, chunk);
        if (got < 0)
            bench::stop_on_system_error("read");
        at_end = got == 0;
        p = buffer;
        end = buffer + kept + got;
        if (at_end && kept == 0)
            break;
    }
    close(fd);
}

void strtof_loop(ValueFile &file, float *out) {
    const char *p = file.bytes.c_str();
    for (size_t i = 0; i < file.values.size(); ++i) {
        while (*p == ' ' || *p == ',' || *p == '\r' || *p == '\n')
            ++p;
        char *end;
        out[i] = strtof(p, &end);
        p = end;
    }
}

void read_file(benchmark::State &state, void (*reader)(ValueFile &, float *), ValueFile *file) {
    std::vector<float> out(file->values.size());
    for (auto _ : state) {
        reader(*file, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file->bytes.size()));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(file->values.size()));
}

BENCHMARK_CAPTURE(read_file, unitio_one_statement, unitio_one_statement, &several);
BENCHMARK_CAPTURE(read_file, fast_float_several_per_line, fast_float_reads, &several);
BENCHMARK_CAPTURE(read_file, fscanf_several_per_line, fscanf_loop, &several);
BENCHMARK_CAPTURE(read_file, strtof_several_per_line, strtof_loop, &several);
BENCHMARK_CAPTURE(read_file, unitio_statement_per_line, unitio_statement_per_line, &pairs);
BENCHMARK_CAPTURE(read_file, fast_float_two_per_line, fast_float_reads, &pairs);
BENCHMARK_CAPTURE(read_file, fscanf_two_per_line, fscanf_loop, &pairs);
BENCHMARK_CAPTURE(read_file, strtof_two_per_line, strtof_loop, &pairs);

/* Before timing: every reader finds the values. -------------------------- */

bool readers_agree(ValueFile &file, void (*unitio_reader)(ValueFile &, float *)) {
    // strtof sets the expectation; the others must match it bit for bit.
    file.values.resize(bench::set_size);
    strtof_loop(file, file.values.data());
    struct Reader {
        const char *name;
        void (*read)(ValueFile &, float *);
    };
    for (Reader r : {Reader{"unitio", unitio_reader}, Reader{"fast_float", fast_float_reads},
                     Reader{"fscanf", fscanf_loop}}) {
        std::vector<float> got(file.values.size(), 0.0f);
        r.read(file, got.data());
        if (memcmp(got.data(), file.values.data(), got.size() * sizeof(float)) != 0)
            return bench::check_failed("%s reads other values from the file with %s", r.name, file.label);
    }
    return true;
}

// Both files, then the readers on each.
bool before_timing() {
    make_file(several, 11);
    make_file(pairs, 12);
    return readers_agree(several, unitio_one_statement) && readers_agree(pairs, unitio_statement_per_line);
}

}  // namespace

int main(int argc, char **argv) {
    bench::run_benchmarks(argc, argv, "bench_read", before_timing);
}
