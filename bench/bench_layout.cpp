// The layout of one output statement shaped like fundemo's result
// statement: twelve items (six texts, two int4, four real4) that make two
// records, 80 and 45 characters plus their line ends.  unitio lays the
// items out to a file unit; beside it the same two records are built by
// hand, once with one snprintf call and once with std::to_chars and
// memcpy.  All three hand their records to a 1024-byte buffer that is
// written whenever it is full, which is what unitio's transfer buffer
// does, so the three do the same work.  Each writes to /dev/null and to a
// file, started afresh (cut) at every pass through the values.
//
// 2^20 statements' worth of values, gone through in turn, none twice:
// e and d are drawn afresh for each (n, m and the floats of them follow
// from e and d as in fundemo).  The values stay in fundemo's ranges
// (e in [2, 10), d in (0, 1)), where the fixed forms "%15.6f" and the
// exponent forms "%15.6E" give unitio's texts, except for a value
// exactly halfway between two texts, which unitio rounds away from zero
// and the C and C++ libraries to even.  The start of the program checks
// the bytes of all three against each other before anything is timed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "unitio/unitio.h"

namespace {

constexpr int items_per_statement = 12;
constexpr int layout_unit = 20;
constexpr size_t record_room = 256;  // both records with their line ends

using bench::ResultValues;

// One statement's values for each of the set's statements; no e and no d
// is drawn twice.
std::vector<ResultValues> values;

void make_values() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> e_range(2.0f, 10.0f), d_range(0.001f, 0.999f);
    auto draw = [&] {
        ResultValues v;
        v.e = e_range(rng);
        v.d = d_range(rng);
        v.n = static_cast<int4>(v.e);
        v.m = static_cast<int4>(v.d);
        v.fn = static_cast<real4>(v.n);
        v.fm = static_cast<real4>(v.m);
        return v;
    };
    // e and d lie in disjoint ranges, so their bits together are a key.
    values = bench::distinct_values(bench::set_size, draw, [](const ResultValues &v) {
        return uint64_t(std::bit_cast<uint32_t>(v.e)) << 32 | std::bit_cast<uint32_t>(v.d);
    });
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

enum Target { to_null, to_file };
std::string timed_files[2], peer_file;  // in the temporary directory

// Connects the unit to /dev/null, or to the other of its two files
// (which the next statement cuts).
void connect_unit(Target target) {
    static unsigned reconnections;
    const std::string &path = target == to_null ? std::string("/dev/null") : timed_files[reconnections++ % 2];
    io_open(layout_unit, path.data(), static_cast<int4>(path.size()));
}

void BM_unitio_statement(benchmark::State &state, Target target) {
    connect_unit(target);
    size_t i = 0;
    for (auto _ : state) {
        write_result_statement(values[i]);
        if (++i == values.size()) {
            i = 0;
            if (target == to_file)
                connect_unit(target);
        }
    }
    connect_unit(to_null);  // the file's last records reach it
    state.SetItemsProcessed(int64_t(state.iterations()) * items_per_statement);
}
BENCHMARK_CAPTURE(BM_unitio_statement, to_null, to_null);
BENCHMARK_CAPTURE(BM_unitio_statement, to_file, to_file);

template <size_t (*build)(const ResultValues &, char *)>
void BM_by_hand(benchmark::State &state, Target target) {
    const char *path = target == to_null ? "/dev/null" : peer_file.c_str();
    std::optional<bench::BlockFile> out(std::in_place, path);
    size_t i = 0;
    char records[record_room];
    for (auto _ : state) {
        size_t n = build(values[i], records);
        out->put(records, n);
        if (++i == values.size()) {
            i = 0;
            if (target == to_file)
                out.emplace(path);  // the last bytes written, the file cut
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * items_per_statement);
}
void BM_snprintf_records(benchmark::State &state, Target target) {
    BM_by_hand<records_by_snprintf>(state, target);
}
void BM_to_chars_records(benchmark::State &state, Target target) {
    BM_by_hand<records_by_to_chars>(state, target);
}
BENCHMARK_CAPTURE(BM_snprintf_records, to_null, to_null);
BENCHMARK_CAPTURE(BM_snprintf_records, to_file, to_file);
BENCHMARK_CAPTURE(BM_to_chars_records, to_null, to_null);
BENCHMARK_CAPTURE(BM_to_chars_records, to_file, to_file);

/* Before timing: the three produce the same bytes. ----------------------- */

// Whether the exact value of `v` lies halfway between two texts with 6
// digits after the point ("%.6f", or "%.6E" when `exponent_form`): there
// unitio rounds away from zero, while snprintf and to_chars round to
// even.
bool exactly_halfway(real4 v, bool exponent_form) {
    char text[80];
    snprintf(text, sizeof text, exponent_form ? "%.40E" : "%.40f", double(v));
    const char *rest = strchr(text, '.') + 7;  // the digits after the sixth
    size_t zeros = strspn(rest + 1, "0");
    return rest[0] == '5' && (rest[1 + zeros] == '\0' || rest[1 + zeros] == 'E');
}

// Lays out the value sets through unitio into a file, a part of the set
// at a time (connecting the unit anew closes the file), and compares the
// file with both hand-built versions of the same part, statement by
// statement; at the end the unit is connected to /dev/null for the timed
// runs.  Statements that differ must hold an e or d halfway between two
// texts; the program says how many there are.
bool same_bytes_everywhere() {
    const std::string check_path = bench::temp_file("layout.dat");
    constexpr size_t part = 1 << 16, statement_bytes = 80 + 2 + 45 + 2;
    size_t halfway = 0;
    for (size_t first = 0; first < values.size(); first += part) {
        size_t end = first + part < values.size() ? first + part : values.size();
        io_open(layout_unit, check_path.data(), static_cast<int4>(check_path.size()));
        for (size_t i = first; i < end; ++i)
            write_result_statement(values[i]);
        io_open(layout_unit, "/dev/null", 9);
        std::string by_unitio = bench::read_whole_file(check_path);
        unlink(check_path.c_str());  // the next part starts a new file
        if (by_unitio.size() != (end - first) * statement_bytes)
            return bench::check_failed("unitio wrote %zu bytes", by_unitio.size());

        char by_snprintf[record_room], by_to_chars[record_room];
        for (size_t i = first; i < end; ++i) {
            const char *ours = by_unitio.data() + (i - first) * statement_bytes;
            bool snprintf_same = records_by_snprintf(values[i], by_snprintf) == statement_bytes &&
                                 memcmp(ours, by_snprintf, statement_bytes) == 0;
            bool to_chars_same = records_by_to_chars(values[i], by_to_chars) == statement_bytes &&
                                 memcmp(ours, by_to_chars, statement_bytes) == 0;
            if (snprintf_same && to_chars_same)
                continue;
            if (!exactly_halfway(values[i].e, false) && !exactly_halfway(values[i].d, true))
                return bench::check_failed("%s records differ from unitio's for e = %a, d = %a",
                                           snprintf_same ? "to_chars" : "snprintf", double(values[i].e),
                                           double(values[i].d));
            ++halfway;
        }
    }
    fprintf(stderr, "%s: %zu statements; %zu of them hold a value halfway between two texts\n",
            bench::program_name, values.size(), halfway);
    return true;
}

// The values, then the bytes of all three.
bool before_timing() {
    timed_files[0] = bench::temp_file("unit_a.dat");
    timed_files[1] = bench::temp_file("unit_b.dat");
    peer_file = bench::temp_file("peer.dat");
    make_values();
    return same_bytes_everywhere();
}

}  // namespace

int main(int argc, char **argv) {
    bench::run_benchmarks(argc, argv, "bench_layout", before_timing);
}
