// Reading a file of list-directed values, no value twice, the way a
// program does: io_open, then io_get_real4 per value, either (a) in one
// READ statement of all the values of a file with several values per
// line, or (b) in one READ statement of two items per line of a file
// with two values per line.  Beside each, in the same run: fast_float
// over the same file through the same 1024-byte reads, both as a reader
// that lets fast_float find a value's end as it converts it and as a
// lean loop that finds the end first and converts that exact range; an
// fscanf loop over the same file; and a strtof loop over the same bytes
// already in memory.
//
// Files (a) and (b) hold 2^20 random real4 values (about 14 MB) printed
// with 7 to 9 significant digits, with blanks, commas or both between
// them and CR LF line ends.  File (c), read as (a) is, holds 2^20 values
// (about 12 MB) of seven significant digits with an exponent from E-12
// to E+12 ("%.7gE%d": 3.141593E-5, -2.5E12), one blank between them, six
// a line.  Before anything is timed the program checks that all the
// readers find the same values, bit for bit, and that the fast_float
// readers also read a value far longer than their first buffer.
//
// A unit reads forward only, and a file cannot be connected to two units
// at once, so each file exists twice: every iteration reconnects the unit
// to the other copy and starts at its beginning.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <bit>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "fast_float_reads.h"
#include "unitio/unitio.h"

namespace {

struct ValueFile {
    const char *label;
    const char *name;           // of its copies in the temporary directory
    size_t count;               // of values
    int values_per_line;
    int unit;
    std::string copies[2];      // paths of the two identical copies
    std::string bytes;          // the file's contents
    std::vector<float> values;  // what each reader must find
    unsigned reconnections;     // io_open calls so far: picks the copy
};

ValueFile several{"several per line", "several", bench::set_size, 6, 40, {}, {}, {}, 0};
ValueFile pairs{"two per line", "pairs", bench::set_size, 2, 41, {}, {}, {}, 0};
ValueFile exponents{"seven digits and an exponent", "exponents", bench::set_size, 6, 42, {}, {}, {}, 0};

/* The files. ------------------------------------------------------------- */

// Magnitudes from 1e-6 to 1e8, so that the texts come both with and
// without an exponent; either sign.
float random_value(std::mt19937_64 &rng) {
    std::uniform_real_distribution<double> exponent(-6.0, 8.0);
    float magnitude = static_cast<float>(std::pow(10.0, exponent(rng)));
    return rng() & 1 ? -magnitude : magnitude;
}

// The file's bytes in both of its copies.
void write_copies(ValueFile &file) {
    for (int copy = 0; copy < 2; ++copy) {
        file.copies[copy] = bench::temp_file(std::string(file.name) + (copy ? "_b.dat" : "_a.dat"));
        FILE *f = fopen(file.copies[copy].c_str(), "wb");
        if (!f || fwrite(file.bytes.data(), 1, file.bytes.size(), f) != file.bytes.size() || fclose(f) != 0)
            bench::stop_on_system_error("writing the value file");
    }
}

void make_file(ValueFile &file, uint64_t seed) {
    static const char *const separators[] = {" ", ",", ", ", "  ", " , "};
    std::mt19937_64 rng(seed);
    std::vector<float> values = bench::distinct_values(
        bench::set_size, [&rng] { return random_value(rng); }, [](float v) { return std::bit_cast<uint32_t>(v); });
    std::string &bytes = file.bytes;
    for (size_t i = 0; i < file.count; ++i) {
        size_t column = i % size_t(file.values_per_line);
        if (column > 0)
            bytes += separators[rng() % 5];
        char text[32];
        int digits = 7 + static_cast<int>(rng() % 3);
        bytes.append(text, static_cast<size_t>(snprintf(text, sizeof text, "%.*G", digits, double(values[i]))));
        if (column + 1 == size_t(file.values_per_line) || i + 1 == file.count)
            bytes += "\r\n";
    }
    write_copies(file);
}

// Seven significant digits, a sign one time in two and an exponent from
// -12 to 12, as "%.7gE%d" prints them (the mantissa from 1 to below 10,
// its trailing zeros left out), one blank between values; no text and no
// value twice.
void make_exponent_file(ValueFile &file, uint64_t seed) {
    std::mt19937_64 rng(seed);
    auto draw = [&rng] {
        char text[32];
        double mantissa = double(1000000 + rng() % 9000000) / 1e6;
        int exponent = static_cast<int>(rng() % 25) - 12;
        int length = snprintf(text, sizeof text, "%s%.7gE%d", rng() & 1 ? "-" : "", mantissa, exponent);
        return std::string(text, static_cast<size_t>(length));
    };
    auto bits = [](const std::string &t) { return std::bit_cast<uint32_t>(strtof(t.c_str(), nullptr)); };
    std::vector<std::string> texts = bench::distinct_values(file.count, draw, bits);
    std::string &bytes = file.bytes;
    for (size_t i = 0; i < file.count; ++i) {
        size_t column = i % size_t(file.values_per_line);
        if (column > 0)
            bytes += ' ';
        bytes += texts[i];
        if (column + 1 == size_t(file.values_per_line) || i + 1 == file.count)
            bytes += "\r\n";
    }
    write_copies(file);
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
    for (size_t i = 0; i < file.count; ++i)
        io_get_real4(&out[i]);
    io_end_read();
}

// (b) One statement per line: READ(u,*) x, y.
void unitio_statement_per_line(ValueFile &file, float *out) {
    connect_fresh_copy(file);
    for (size_t i = 0; i < file.count; i += 2) {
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
    while (n < file.count && fscanf(f, "%f ,", &v) == 1)
        out[n++] = v;
    fclose(f);
}

// fast_float through the same reads, finding each value's end as it
// converts it, or as the lean loop (fast_float_reads.h).
void fast_float_reads(ValueFile &file, float *out) { bench::fast_float_reads(file.copies[0], file.count, out); }
void fast_float_lean(ValueFile &file, float *out) { bench::fast_float_lean(file.copies[0], file.count, out); }

void strtof_loop(ValueFile &file, float *out) {
    const char *p = file.bytes.c_str();
    for (size_t i = 0; i < file.count; ++i) {
        while (*p == ' ' || *p == ',' || *p == '\r' || *p == '\n')
            ++p;
        char *end;
        out[i] = strtof(p, &end);
        p = end;
    }
}

void read_file(benchmark::State &state, void (*reader)(ValueFile &, float *), ValueFile *file) {
    std::vector<float> out(file->count);
    for (auto _ : state) {
        reader(*file, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file->bytes.size()));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(file->count));
}

BENCHMARK_CAPTURE(read_file, unitio_one_statement, unitio_one_statement, &several);
BENCHMARK_CAPTURE(read_file, fast_float_several_per_line, fast_float_reads, &several);
BENCHMARK_CAPTURE(read_file, fast_float_lean_several_per_line, fast_float_lean, &several);
BENCHMARK_CAPTURE(read_file, fscanf_several_per_line, fscanf_loop, &several);
BENCHMARK_CAPTURE(read_file, strtof_several_per_line, strtof_loop, &several);
BENCHMARK_CAPTURE(read_file, unitio_statement_per_line, unitio_statement_per_line, &pairs);
BENCHMARK_CAPTURE(read_file, fast_float_two_per_line, fast_float_reads, &pairs);
BENCHMARK_CAPTURE(read_file, fast_float_lean_two_per_line, fast_float_lean, &pairs);
BENCHMARK_CAPTURE(read_file, fscanf_two_per_line, fscanf_loop, &pairs);
BENCHMARK_CAPTURE(read_file, strtof_two_per_line, strtof_loop, &pairs);
BENCHMARK_CAPTURE(read_file, unitio_one_statement_exponents, unitio_one_statement, &exponents);
BENCHMARK_CAPTURE(read_file, fast_float_exponents, fast_float_reads, &exponents);
BENCHMARK_CAPTURE(read_file, fast_float_lean_exponents, fast_float_lean, &exponents);
BENCHMARK_CAPTURE(read_file, fscanf_exponents, fscanf_loop, &exponents);
BENCHMARK_CAPTURE(read_file, strtof_exponents, strtof_loop, &exponents);

/* Before timing: every reader finds the values. -------------------------- */

struct Reader {
    const char *name;
    void (*read)(ValueFile &, float *);
};
const Reader fast_float_readers[] = {{"fast_float", fast_float_reads},
                                     {"the lean fast_float loop", fast_float_lean}};

bool readers_agree(ValueFile &file, void (*unitio_reader)(ValueFile &, float *)) {
    // strtof sets the expectation; the others must match it bit for bit.
    file.values.resize(file.count);
    strtof_loop(file, file.values.data());
    for (Reader r : {Reader{"unitio", unitio_reader}, fast_float_readers[0], fast_float_readers[1],
                     Reader{"fscanf", fscanf_loop}}) {
        std::vector<float> got(file.values.size(), 0.0f);
        r.read(file, got.data());
        if (memcmp(got.data(), file.values.data(), got.size() * sizeof(float)) != 0)
            return bench::check_failed("%s reads other values from the file with %s", r.name, file.label);
    }
    return true;
}

// A value of 100,000 digits between two short ones: far more than the
// buffer holds at first, and so more than one read.  The fast_float
// readers must keep all of it and find strtof's values.
bool long_value_read() {
    ValueFile file{"a long value", "long", 3, 3, 43, {}, {}, {}, 0};
    file.bytes = "1.5 0." + std::string(99990, '0') + "123456789E99999 -2.25\r\n";
    write_copies(file);
    file.values.resize(file.count);
    strtof_loop(file, file.values.data());
    for (Reader r : fast_float_readers) {
        float got[3] = {};
        r.read(file, got);
        if (memcmp(got, file.values.data(), sizeof got) != 0)
            return bench::check_failed("%s reads other values from the file with %s", r.name, file.label);
    }
    return true;
}

// The files, then the readers on each.
bool before_timing() {
    make_file(several, 11);
    make_file(pairs, 12);
    make_exponent_file(exponents, 13);
    return readers_agree(several, unitio_one_statement) && readers_agree(pairs, unitio_statement_per_line) &&
           readers_agree(exponents, unitio_one_statement) && long_value_read();
}

}  // namespace

int main(int argc, char **argv) {
    bench::run_benchmarks(argc, argv, "bench_read", before_timing);
}
