// Formatted statements against the peers that make or read the same
// records, each timed on 2^20 values that do not repeat:
//
//   - WRITE (4F15.6) and (1P4E15.6) of real4 values, and (4G15.7) of
//     real8 values, one statement per record of four, against {fmt}
//     making the same records ("{:15.6f}", "{:15.6e}", "{:15.7g}" per
//     field, CR LF) into the same 1024-byte writes;
//   - READ (4F15.0) of a file of 2^18 records of four 15-column fields,
//     four io_get_real4 per statement, against fast_float over the same
//     fields of the same file through the same 1024-byte reads;
//   - WRITE (1X,F10.4,I6) of a real4 and an int4 against the
//     list-directed statement of the same two items on the same unit.
//
// The writes go to /dev/null and to a file in a fresh temporary
// directory: the unit is connected to the other of two files per
// iteration (an output statement on an existing file first cuts it), the
// peer opens its file with truncation.
//
// What is drawn: magnitudes 10^u with u uniform over several decades and
// either sign, as the other benchmarks draw theirs, so that the digits
// spread as measured data does (from one significant digit in F15.6 of
// 1e-6 to fourteen in F15.6 of 10^7) and G takes both its F and its E
// form.  F15.6 values stay below 10^7 and F10.4 values below 10^4, so
// that no field is asterisks (which {fmt} does not make, and which cost
// the library nothing): 10^[-6,7) for F, 10^[-6,8) for E and G, 10^[-4,4)
// for the two-item statement, whose int4 is 10^[0,5) rounded down.  The
// file read holds 10^[-6,8) written by F15.6 from 1 to 10^7 and by E15.6
// elsewhere, as the list-directed text picks its forms.
//
// {fmt}: header-only (FMT_HEADER_ONLY, the fmt::fmt-header-only target),
// one fmt::format_to per record with the four fields and CR LF in one
// format string compiled with FMT_COMPILE, into the transfer buffer itself
// while it has room for a whole record, else into a record on the stack
// that is then copied in.  Measured on this machine, taking turns: a
// compiled format string is about 20 % faster than the same string parsed
// at run time; one call per record 1 to 5 % faster than one per field;
// fmt::format_to_n about 30 % slower than fmt::format_to; the shared
// libfmt.so as fast as the header-only build (Debian ships no static
// library), which needs no run-time library; making the record in place
// saves about 1 %.
//
// Before timing the program checks that the library and its peer agree:
// F and E fields byte for byte, but for the exponent letter ({fmt} writes
// "e", the library "E") and for exact ties, which {fmt} rounds to even
// and the library away from zero; each tie is proved exact
// (decimal_check.h) and counted.  G fields whose layouts coincide (both in
// fixed form, with all seven significant digits and the point shown by
// {fmt}, which drops trailing zeros) must be byte for byte the {fmt} text
// in the library's eleven columns and four blanks; every other G field must show the same rounded
// decimal value.  The READ values must be fast_float's, bit for bit.  The
// two-item records are checked against {fmt} too, and the list-directed
// ones against real4_text and int4_text laid out by hand.  Any other
// difference ends the program with exit code 1 before anything is timed.
#include <benchmark/benchmark.h>
#include <fast_float/fast_float.h>
#include <fcntl.h>
#include <fmt/compile.h>
#include <fmt/format.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "decimal_check.h"
#include "spread_values.h"
#include "unitio/edit/edit.h"
#include "unitio/number/number_text.h"
#include "unitio/unitio.h"
#include "write_targets.h"

using namespace unitio::detail;
using bench::spread_values;

namespace {

constexpr size_t value_count = bench::set_size;
constexpr size_t fields_per_record = 4;
constexpr size_t field_width = 15;
constexpr size_t record_bytes = fields_per_record * field_width + 2;  // CR LF
constexpr int null_unit = 30;  // connected to /dev/null once, for the whole run
constexpr int file_unit = 31;  // reconnected to a fresh file per iteration
constexpr int read_unit = 32;  // connected to the file read, rewound per iteration

/* The values. ------------------------------------------------------------ */

std::vector<real4> f_values, e_values, pair_reals;
std::vector<double> g_values;
std::vector<int4> pair_ints;

void make_values() {
    f_values = spread_values<real4>(bench::f15_6_seed, -6.0, 7.0, 1e7f);
    e_values = spread_values<real4>(bench::e15_6_seed, -6.0, 8.0, 1e8f);
    g_values = spread_values<double>(23, -6.0, 8.0, 1e8);
    pair_reals = spread_values<real4>(24, -4.0, 4.0, 9999.0f);
    std::mt19937_64 rng(25);
    std::uniform_real_distribution<double> digits(0.0, 5.0);
    pair_ints.resize(value_count);
    for (int4 &n : pair_ints) {
        int4 magnitude = static_cast<int4>(std::pow(10.0, digits(rng)));
        n = rng() & 1 ? -magnitude : magnitude;
    }
}

/* The targets. ----------------------------------------------------------- */

using bench::Target;
using bench::to_file;
using bench::to_null;

std::string read_file;  // in the temporary directory

bench::WriteTargets<fields_per_record> targets{null_unit, file_unit};

/* WRITE: the library and {fmt}. ------------------------------------------ */

// A {fmt} field of a real is at most 48 characters ("-" and 39 digits
// of a real4 in F with 6 fraction digits); the record has room for four.
constexpr size_t fmt_record_max = fields_per_record * 48 + 2;

// The records of `values`, each made by `record(at, four values)`, which
// returns the end of what it wrote.
template <typename Real, typename Record>
void fmt_records(Target target, const std::vector<Real> &values, Record record) {
    bench::BlockFile out(targets.peer_path(target));
    char on_stack[fmt_record_max];
    for (size_t i = 0; i < values.size(); i += fields_per_record) {
        char *in_place = out.room_for(fmt_record_max);
        char *start = in_place ? in_place : on_stack;
        size_t n = static_cast<size_t>(record(start, &values[i]) - start);
        if (in_place)
            out.made(n);
        else
            out.put(on_stack, n);
    }
}

constexpr std::string_view f_format = "(4F15.6)", e_format = "(1P4E15.6)", g_format = "(4G15.7)";

void unitio_f(Target target) { targets.unitio_records(target, f_format, f_values); }
void unitio_e(Target target) { targets.unitio_records(target, e_format, e_values); }
void unitio_g(Target target) { targets.unitio_records(target, g_format, g_values); }

void fmt_f(Target target) {
    fmt_records(target, f_values, [](char *at, const real4 *v) {
        return fmt::format_to(at, FMT_COMPILE("{:15.6f}{:15.6f}{:15.6f}{:15.6f}\r\n"), v[0], v[1], v[2], v[3]);
    });
}
void fmt_e(Target target) {
    fmt_records(target, e_values, [](char *at, const real4 *v) {
        return fmt::format_to(at, FMT_COMPILE("{:15.6e}{:15.6e}{:15.6e}{:15.6e}\r\n"), v[0], v[1], v[2], v[3]);
    });
}
void fmt_g(Target target) {
    fmt_records(target, g_values, [](char *at, const double *v) {
        return fmt::format_to(at, FMT_COMPILE("{:15.7g}{:15.7g}{:15.7g}{:15.7g}\r\n"), v[0], v[1], v[2], v[3]);
    });
}

void write_records(benchmark::State &state, void (*writer)(Target), Target target) {
    for (auto _ : state)
        writer(target);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(value_count));
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(value_count / fields_per_record * record_bytes));
}

BENCHMARK_CAPTURE(write_records, F15_6_unitio_to_null, unitio_f, to_null)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_records, F15_6_fmt_to_null, fmt_f, to_null)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_records, F15_6_unitio_to_file, unitio_f, to_file)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_records, F15_6_fmt_to_file, fmt_f, to_file)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_records, 1PE15_6_unitio_to_null, unitio_e, to_null)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_records, 1PE15_6_fmt_to_null, fmt_e, to_null)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_records, 1PE15_6_unitio_to_file, unitio_e, to_file)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_records, 1PE15_6_fmt_to_file, fmt_e, to_file)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_records, G15_7_unitio_to_null, unitio_g, to_null)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_records, G15_7_fmt_to_null, fmt_g, to_null)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_records, G15_7_unitio_to_file, unitio_g, to_file)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_records, G15_7_fmt_to_file, fmt_g, to_file)->Unit(benchmark::kMillisecond);

/* READ: the library and fast_float. -------------------------------------- */

std::string read_bytes;  // the file's contents

// Record after record of four fields: F15.6 for magnitudes from 1 to
// 10^7, E15.6 elsewhere.
void make_read_file() {
    std::vector<real4> values = spread_values<real4>(26, -6.0, 8.0, 1e8f);
    char field[field_width];
    for (size_t i = 0; i < values.size(); ++i) {
        float magnitude = std::fabs(values[i]);
        RealEdit edit{magnitude >= 1.0f && magnitude < 1e7f ? op_f : op_e, int32_t(field_width), 6, 0, 0, false};
        edit_real_field(edit, std::bit_cast<uint64_t>(double(values[i])), field);
        read_bytes.append(field, field_width);
        if (i % fields_per_record == fields_per_record - 1)
            read_bytes += "\r\n";
    }
    FILE *f = fopen(read_file.c_str(), "wb");
    if (!f || fwrite(read_bytes.data(), 1, read_bytes.size(), f) != read_bytes.size() || fclose(f) != 0)
        bench::stop_on_system_error("writing the file to read");
    io_open(read_unit, read_file.data(), static_cast<int4>(read_file.size()));
}

constexpr std::string_view read_format = "(4F15.0)";

void unitio_read(float *out) {
    io_rewind(read_unit);
    for (size_t i = 0; i < value_count; i += fields_per_record) {
        io_begin_read_formatted(read_unit, read_format.data(), static_cast<int4>(read_format.size()));
        io_get_real4(&out[i]);
        io_get_real4(&out[i + 1]);
        io_get_real4(&out[i + 2]);
        io_get_real4(&out[i + 3]);
        io_end_read();
    }
}

// The field of `width` columns at `column` of a record of `length`
// bytes: its blanks passed over, the rest (blanks too past the record's
// end) converted by fast_float; an empty field is zero.
float fast_float_field(const char *record, size_t length, size_t column) {
    const char *p = record + (column < length ? column : length);
    const char *end = record + (column + field_width < length ? column + field_width : length);
    while (p < end && *p == ' ')
        ++p;
    float v = 0.0f;
    if (p < end)
        fast_float::from_chars(p, end, v);
    return v;
}

// What a reader does with the same file taken in the same 1024-byte
// reads: records split at LF (a CR before it not part of the record),
// the part of a record that a read cut off moved to the front of the
// buffer and the next read appended behind it.
void fast_float_read(float *out) {
    int fd = open(read_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        bench::stop_on_system_error("open");
    constexpr size_t chunk = 1024, carried_max = 256;
    char buffer[carried_max + chunk];
    char *p = buffer, *end = buffer;
    size_t n = 0;
    for (;;) {
        char *lf = static_cast<char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
        if (lf) {
            size_t length = static_cast<size_t>(lf - p) - (lf > p && lf[-1] == '\r');
            for (size_t k = 0; k < fields_per_record && n < value_count; ++k)
                out[n++] = fast_float_field(p, length, k * field_width);
            p = lf + 1;
            continue;
        }
        size_t kept = static_cast<size_t>(end - p);
        if (kept > carried_max)
            break;  // a record longer than this reader takes: the check says so
        memmove(buffer, p, kept);
        ssize_t got = read(fd, buffer + kept, chunk);
        if (got < 0)
            bench::stop_on_system_error("read");
        p = buffer;
        end = buffer + kept + got;
        if (got == 0)
            break;  // every record of these files ends with a line end
    }
    close(fd);
}

void read_fields(benchmark::State &state, void (*reader)(float *)) {
    std::vector<float> out(value_count);
    for (auto _ : state) {
        reader(out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(value_count));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(read_bytes.size()));
}

BENCHMARK_CAPTURE(read_fields, 4F15_0_unitio, unitio_read)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_fields, 4F15_0_fast_float, fast_float_read)->Unit(benchmark::kMillisecond);

/* A two-item statement: formatted and list-directed. --------------------- */

constexpr std::string_view pair_format = "(1X,F10.4,I6)";

void unitio_formatted_pairs(Target target) {
    int4 unit = targets.unit_for(target);
    for (size_t i = 0; i < value_count; ++i) {
        io_begin_write_formatted(unit, pair_format.data(), static_cast<int4>(pair_format.size()));
        io_put_real4(pair_reals[i]);
        io_put_int4(pair_ints[i]);
        io_end_write();
    }
}

void unitio_list_directed_pairs(Target target) {
    int4 unit = targets.unit_for(target);
    for (size_t i = 0; i < value_count; ++i) {
        io_begin_write(unit);
        io_put_real4(pair_reals[i]);
        io_put_int4(pair_ints[i]);
        io_end_write();
    }
}

void write_pairs(benchmark::State &state, void (*writer)(Target), Target target) {
    for (auto _ : state)
        writer(target);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(value_count));
}

BENCHMARK_CAPTURE(write_pairs, formatted_to_null, unitio_formatted_pairs, to_null)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_pairs, list_directed_to_null, unitio_list_directed_pairs, to_null)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_pairs, formatted_to_file, unitio_formatted_pairs, to_file)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_pairs, list_directed_to_file, unitio_list_directed_pairs, to_file)
    ->Unit(benchmark::kMillisecond);

/* Before timing: the library and its peers agree. ------------------------ */

struct Tally {
    size_t ties = 0;        // fields apart by an exact half only
    size_t coinciding = 0;  // G fields of one layout in both
};

// One F or E field: {fmt}'s bytes with "E" for its "e", unless the value
// is an exact tie at the place of {fmt}'s last digit.
bool real_field_agrees(double v, std::string_view ours, std::string_view theirs, Tally *tally) {
    return bench::same_but_for_letter_or_tie(v, ours, theirs, &tally->ties);
}

// One G15.7 field.  The layouts coincide when both are in fixed form and
// {fmt} shows all seven significant digits and the point (it drops
// trailing zeros, and a point that no digit follows): then the library's
// field is {fmt}'s text right-justified in 11 columns, and 4 blanks.
// Otherwise the two show the same value rounded to 7 significant digits.
bool g_field_agrees(double v, std::string_view ours, std::string_view theirs, Tally *tally) {
    bench::Decimal a, b;
    int last;
    if (!bench::parse_decimal(ours, &a) || !bench::parse_decimal(theirs, &b, &last))
        return false;
    int place = b.exponent - 7;  // of the seventh significant digit
    bool fixed_ours = ours.find('E') == std::string_view::npos && ours.substr(11) == "    ";
    bool fixed_theirs = theirs.find('e') == std::string_view::npos && theirs.find('.') != std::string_view::npos;
    if (fixed_ours && fixed_theirs && bench::digits_written(b, last) == 7) {
        std::string_view text = theirs.substr(theirs.find_first_not_of(' '));
        std::string expected = std::string(11 - std::min<size_t>(text.size(), 11), ' ') + std::string(text) + "    ";
        if (ours == expected) {
            ++tally->coinciding;
            return true;
        }
    } else if (a == b) {
        return true;
    }
    if (bench::apart_by_tie(v, place, a, b)) {
        ++tally->ties;
        return true;
    }
    return false;
}

// The two files of records of four fields agree field by field.
template <typename Real, typename Agrees>
bool records_agree(const char *what, const std::string &ours, const std::string &theirs,
                   const std::vector<Real> &values, Agrees agrees, Tally *tally) {
    size_t expected = values.size() / fields_per_record * record_bytes;
    if (ours.size() != expected || theirs.size() != expected)
        return bench::check_failed("%s: the library wrote %zu bytes and {fmt} %zu, not %zu", what, ours.size(),
                                   theirs.size(), expected);
    for (size_t i = 0; i < values.size(); ++i) {
        size_t at = i / fields_per_record * record_bytes + i % fields_per_record * field_width;
        std::string_view a(ours.data() + at, field_width), b(theirs.data() + at, field_width);
        if (!agrees(double(values[i]), a, b, tally))
            return bench::check_failed("%s: value %zu (%a): the library wrote \"%.*s\", {fmt} \"%.*s\"", what, i,
                                       double(values[i]), int(a.size()), a.data(), int(b.size()), b.data());
        if (i % fields_per_record == fields_per_record - 1 && ours.compare(at + field_width, 2, "\r\n") != 0)
            return bench::check_failed("%s: record %zu does not end with CR LF", what, i / fields_per_record);
    }
    return true;
}

bool writes_agree() {
    Tally f, e, g;
    if (!records_agree("(4F15.6)", targets.unit_output(unitio_f), targets.peer_output(fmt_f), f_values, real_field_agrees, &f) ||
        !records_agree("(1P4E15.6)", targets.unit_output(unitio_e), targets.peer_output(fmt_e), e_values, real_field_agrees, &e) ||
        !records_agree("(4G15.7)", targets.unit_output(unitio_g), targets.peer_output(fmt_g), g_values, g_field_agrees, &g))
        return false;
    fprintf(stderr,
            "%s: %zu values each; exact ties rounded apart from {fmt}: %zu in F15.6, %zu in 1PE15.6, %zu in G15.7; "
            "G15.7 fields of one layout in both: %zu\n",
            bench::program_name, value_count, f.ties, e.ties, g.ties, g.coinciding);
    return true;
}

// The library reads what fast_float reads, bit for bit, and again after
// the unit is rewound.
bool reads_agree() {
    std::vector<float> ours(value_count, 0.0f), again(value_count, 0.0f), theirs(value_count, 0.0f);
    fast_float_read(theirs.data());
    unitio_read(ours.data());
    unitio_read(again.data());
    for (size_t i = 0; i < value_count; ++i) {
        const char *field = read_bytes.data() + i / fields_per_record * record_bytes + i % fields_per_record * field_width;
        if (std::bit_cast<uint32_t>(ours[i]) != std::bit_cast<uint32_t>(theirs[i]) ||
            std::bit_cast<uint32_t>(again[i]) != std::bit_cast<uint32_t>(theirs[i]))
            return bench::check_failed("(4F15.0): field %zu \"%.*s\": the library read %a (%a when rewound), "
                                       "fast_float %a",
                                       i, int(field_width), field, double(ours[i]), double(again[i]), double(theirs[i]));
    }
    return true;
}

// The formatted records are " ", {fmt}'s "{:10.4f}{:6d}" (ties apart),
// CR LF.
bool formatted_pairs_agree() {
    std::string ours = targets.unit_output(unitio_formatted_pairs);
    constexpr size_t pair_bytes = 1 + 10 + 6 + 2;
    if (ours.size() != value_count * pair_bytes)
        return bench::check_failed("(1X,F10.4,I6): the library wrote %zu bytes, not %zu", ours.size(),
                                   value_count * pair_bytes);
    Tally tally;
    for (size_t i = 0; i < value_count; ++i) {
        std::string_view a(ours.data() + i * pair_bytes, pair_bytes);
        char theirs[64];
        char *end = fmt::format_to(theirs, FMT_COMPILE(" {:10.4f}{:6d}\r\n"), pair_reals[i], pair_ints[i]);
        std::string_view b(theirs, size_t(end - theirs));
        if (a == b)
            continue;
        if (b.size() == pair_bytes && a.substr(0, 1) == b.substr(0, 1) && a.substr(11) == b.substr(11) &&
            real_field_agrees(double(pair_reals[i]), a.substr(1, 10), b.substr(1, 10), &tally))
            continue;
        return bench::check_failed("(1X,F10.4,I6): statement %zu: the library wrote \"%.*s\", {fmt} \"%.*s\"", i,
                                   int(a.size()) - 2, a.data(), int(b.size()) - 2, b.data());
    }
    fprintf(stderr, "%s: (1X,F10.4,I6): %zu exact ties rounded apart from {fmt}\n", bench::program_name,
            tally.ties);
    return true;
}

// The list-directed records are " ", real4_text right-justified in 15
// columns, the blank between two numbers, int4_text in 11 columns, CR LF.
bool list_directed_pairs_agree() {
    std::string ours = targets.unit_output(unitio_list_directed_pairs), expected;
    for (size_t i = 0; i < value_count; ++i) {
        char record[32];
        memset(record, ' ', sizeof record);
        real4_text_ending_at(pair_reals[i], record + 16);
        int4_text_ending_at(pair_ints[i], record + 28);
        memcpy(record + 28, "\r\n", 2);
        expected.append(record, 30);
    }
    if (ours != expected)
        return bench::check_failed("the list-directed statements of two items wrote other records than "
                                   "real4_text and int4_text laid out by hand");
    return true;
}

bool before_timing() {
    targets.make_files();
    read_file = bench::temp_file("read.dat");
    io_open(null_unit, "/dev/null", 9);
    make_values();
    make_read_file();
    return writes_agree() && reads_agree() && formatted_pairs_agree() && list_directed_pairs_agree();
}

}  // namespace

int main(int argc, char **argv) { bench::run_benchmarks(argc, argv, "bench_formatted", before_timing); }
