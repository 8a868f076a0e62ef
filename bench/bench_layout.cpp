// The layout of one output statement shaped like fundemo's result
// statement: twelve items (six texts, two int4, four real4) that make two
// records, 80 and 45 characters plus their line ends.  unitio lays the
// items out to a file unit connected to /dev/null; beside it the same two
// records are built by hand, once with one snprintf call and once with
// std::to_chars and memcpy.  All three hand their records to a 1024-byte
// buffer that is written to /dev/null whenever it is full, which is what
// unitio's transfer buffer does, so the three do the same work.
//
// The values stay in fundemo's ranges (e in [2, 10), d in (0, 1)), where
// the fixed forms "%15.6f" and the exponent forms "%15.6E" give exactly
// unitio's texts; the start of the program checks the bytes of all three
// against each other before anything is timed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <charconv>
#include <random>
#include <string>

#include "bench_support.h"
#include "unitio/unitio.h"

namespace {

constexpr int items_per_statement = 12;
constexpr int layout_unit = 20;
constexpr size_t record_room = 256;  // both records with their line ends

using bench::ResultValues;

// Sixty-four statements' worth of values, cycled through, so that the
// digits change from one statement to the next as they would in a run.
constexpr int value_sets = 64;
ResultValues values[value_sets];

void make_values() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> e_range(2.0f, 10.0f), d_range(0.001f, 0.999f);
    for (ResultValues &v : values) {
        v.e = e_range(rng);
        v.d = d_range(rng);
        v.n = static_cast<int4>(v.e);
        v.m = static_cast<int4>(v.d);
        v.fn = static_cast<real4>(v.n);
        v.fm = static_cast<real4>(v.m);
    }
}

// The file side of a connection: records collect in 1024 bytes, and a
// full buffer is one write.
struct TransferBuffer {
    int fd;
    size_t fill;
    char bytes[1024];
};

void put_bytes(TransferBuffer &t, const char *p, size_t n) {
    while (n > 0) {
        if (t.fill == sizeof t.bytes) {
            benchmark::DoNotOptimize(write(t.fd, t.bytes, t.fill));
            t.fill = 0;
        }
        size_t take = n < sizeof t.bytes - t.fill ? n : sizeof t.bytes - t.fill;
        memcpy(t.bytes + t.fill, p, take);
        t.fill += take;
        p += take;
        n -= take;
    }
}

// The statement's one line of 125 characters cut into its two records:
// the first 80 characters (the text " float(n)=" is split after "float"),
// then a leading blank and the rest.
size_t cut_into_records(const char *line, size_t length, char *out) {
    constexpr size_t first = 80;
    memcpy(out, line, first);
    memcpy(out + first, "\r\n ", 3);
    memcpy(out + first + 3, line + first, length - first);
    memcpy(out + 3 + length, "\r\n", 2);
    return length + 5;
}

size_t records_by_snprintf(const ResultValues &v, char *out) {
    char line[record_room];
    int length = snprintf(line, sizeof line,
                          " e=%15.6f d=%15.6E int(e)=%11d int(d)=%11d float(n)=%15.6f float(m)=%15.6E",
                          double(v.e), double(v.d), v.n, v.m, double(v.fn), double(v.fm));
    return cut_into_records(line, static_cast<size_t>(length), out);
}

// Places a number's text right-justified in its field of `width` columns.
char *right_justify(char *field, int width, const char *text, const char *end) {
    size_t length = static_cast<size_t>(end - text);
    size_t pad = static_cast<size_t>(width) - length;
    memset(field, ' ', pad);
    memcpy(field + pad, text, length);
    return field + width;
}

char *put_real(char *at, real4 value, std::chars_format format) {
    char text[32];
    char *end = std::to_chars(text, text + sizeof text, value, format, 6).ptr;
    if (format == std::chars_format::scientific)
        end[-4] = 'E';  // to_chars writes "e-02"
    return right_justify(at, 15, text, end);
}

char *put_int(char *at, int4 value) {
    char text[16];
    char *end = std::to_chars(text, text + sizeof text, value).ptr;
    return right_justify(at, 11, text, end);
}

char *put_text(char *at, const char *text, size_t n) {
    memcpy(at, text, n);
    return at + n;
}

size_t records_by_to_chars(const ResultValues &v, char *out) {
    char line[record_room];
    char *at = put_text(line, " e=", 3);
    at = put_real(at, v.e, std::chars_format::fixed);
    at = put_text(at, " d=", 3);
    at = put_real(at, v.d, std::chars_format::scientific);
    at = put_text(at, " int(e)=", 8);
    at = put_int(at, v.n);
    at = put_text(at, " int(d)=", 8);
    at = put_int(at, v.m);
    at = put_text(at, " float(n)=", 10);
    at = put_real(at, v.fn, std::chars_format::fixed);
    at = put_text(at, " float(m)=", 10);
    at = put_real(at, v.fm, std::chars_format::scientific);
    return cut_into_records(line, static_cast<size_t>(at - line), out);
}

void write_result_statement(const ResultValues &v) { bench::write_result_statement(layout_unit, v); }

void BM_unitio_statement(benchmark::State &state) {
    unsigned i = 0;
    for (auto _ : state)
        write_result_statement(values[i++ % value_sets]);
    state.SetItemsProcessed(int64_t(state.iterations()) * items_per_statement);
}
BENCHMARK(BM_unitio_statement);

template <size_t (*build)(const ResultValues &, char *)>
void BM_by_hand(benchmark::State &state) {
    static TransferBuffer transfer{open("/dev/null", O_WRONLY | O_CLOEXEC), 0, {}};
    unsigned i = 0;
    char records[record_room];
    for (auto _ : state) {
        size_t n = build(values[i++ % value_sets], records);
        put_bytes(transfer, records, n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * items_per_statement);
}
BENCHMARK(BM_by_hand<records_by_snprintf>)->Name("BM_snprintf_records");
BENCHMARK(BM_by_hand<records_by_to_chars>)->Name("BM_to_chars_records");

/* Before timing: the three produce the same bytes. ----------------------- */

// Lays out every value set through unitio into a file, then connects the
// unit to /dev/null for the timed runs (which closes the file), and
// compares the file with both hand-built versions.
bool same_bytes_everywhere() {
    const std::string check_path = bench::temp_file("layout.dat");
    io_open(layout_unit, check_path.data(), static_cast<int4>(check_path.size()));
    for (const ResultValues &v : values)
        write_result_statement(v);
    io_open(layout_unit, "/dev/null", 9);
    std::string by_unitio = bench::read_whole_file(check_path);

    std::string by_snprintf, by_to_chars;
    char records[record_room];
    for (const ResultValues &v : values) {
        by_snprintf.append(records, records_by_snprintf(v, records));
        by_to_chars.append(records, records_by_to_chars(v, records));
    }
    if (by_unitio.size() != value_sets * size_t(80 + 2 + 45 + 2))
        return bench::check_failed("unitio wrote %zu bytes", by_unitio.size());
    if (by_unitio != by_snprintf)
        return bench::check_failed("snprintf records differ from unitio's");
    if (by_unitio != by_to_chars)
        return bench::check_failed("to_chars records differ from unitio's");
    return true;
}

// The values, then the bytes of all three.
bool before_timing() {
    make_values();
    return same_bytes_everywhere();
}

}  // namespace

int main(int argc, char **argv) {
    bench::run_benchmarks(argc, argv, "bench_layout", before_timing);
}
