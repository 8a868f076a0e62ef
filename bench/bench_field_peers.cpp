// Formatted WRITE statements against the tightest peers that make the
// same fields, each timed on 2^20 values that do not repeat, one
// statement per record of four, the peers' records made in the same
// 1024-byte writes:
//
//   - (4F15.6) of real4 values against a loop written by hand with the
//     library's own method: the exact value times 10^6 in integer
//     arithmetic, a half rounding away from zero, the digits written from
//     the right (the values are below 10^7, so that no field is
//     asterisks and the integer stays within 64 bits);
//   - (4I12) of int4 values against std::to_chars, each text padded on
//     the left to its 12 columns;
//   - (1P4E15.6) of real4 values against std::to_chars(scientific, 6) and
//     (4ES25.16) of real8 values against std::to_chars(scientific, 16),
//     each text right-justified in its field.
//
// Every peer blanks its record at once and writes each text in place at
// the right of its field (only a record that would straddle two writes
// is made aside and copied), as the tight peer of list-directed WRITE
// does.  The writes go to /dev/null and to a file in a fresh temporary
// directory: the unit is connected to the other of two files per
// iteration (an output statement on an existing file first cuts it), the
// peer opens its file with truncation.
//
// What is drawn: the F15.6 and 1PE15.6 values are those of
// bench_formatted (magnitudes 10^u, u uniform in [-6, 7) below 10^7 and in
// [-6, 8), either sign, the same seeds); the ES25.16 values are real8 of
// 10^[-6,8), so that every exponent has two digits in both texts; the
// I12 values are 10^u rounded down, u uniform in [0, 9.3), either sign,
// none twice (so that few are small: there are only 2,000 integers below
// 1,000).
//
// Before timing the program checks each peer against the library: the
// F15.6 and I12 files byte for byte (the hand loop rounds as the library
// does, to_chars writes the integers as the library does); the E and ES
// fields byte for byte but for the exponent letter (to_chars writes "e",
// the library "E") and for exact ties, which to_chars rounds to even and
// the library away from zero, each proved exact (decimal_check.h) and
// counted; and the records' CR LF.  Any other difference ends the program
// with exit code 1 before anything is timed.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "block_file.h"
#include "decimal_check.h"
#include "spread_values.h"
#include "unitio/unitio.h"
#include "write_targets.h"

namespace {

constexpr size_t value_count = bench::set_size;
constexpr size_t fields_per_record = 4;
constexpr size_t record_of(size_t width) { return fields_per_record * width + 2; }  // CR LF
constexpr int null_unit = 30;  // connected to /dev/null once, for the whole run
constexpr int file_unit = 31;  // reconnected to a fresh file per iteration

/* The values. ------------------------------------------------------------ */

std::vector<real4> f_values, e_values;
std::vector<double> es_values;
std::vector<int4> i_values;

void make_values() {
    f_values = bench::spread_values<real4>(bench::f15_6_seed, -6.0, 7.0, 1e7f);
    e_values = bench::spread_values<real4>(bench::e15_6_seed, -6.0, 8.0, 1e8f);
    es_values = bench::spread_values<double>(27, -6.0, 8.0, 1e8);
    std::mt19937_64 rng(28);
    std::uniform_real_distribution<double> digits(0.0, 9.3);
    auto draw = [&] {
        int4 magnitude = static_cast<int4>(std::pow(10.0, digits(rng)));
        return rng() & 1 ? -magnitude : magnitude;
    };
    i_values = bench::distinct_values(value_count, draw, [](int4 n) { return n; });
}

/* The targets. ----------------------------------------------------------- */

using bench::Target;
using bench::to_file;
using bench::to_null;

bench::WriteTargets<fields_per_record> targets{null_unit, file_unit};

/* The library. ----------------------------------------------------------- */

constexpr std::string_view f_format = "(4F15.6)", i_format = "(4I12)", e_format = "(1P4E15.6)",
                           es_format = "(4ES25.16)";

void unitio_f(Target target) { targets.unitio_records(target, f_format, f_values); }
void unitio_i(Target target) { targets.unitio_records(target, i_format, i_values); }
void unitio_e(Target target) { targets.unitio_records(target, e_format, e_values); }
void unitio_es(Target target) { targets.unitio_records(target, es_format, es_values); }

/* The peers. ------------------------------------------------------------- */

// Records of four fields of `width` columns and CR LF, blanked at once,
// each field's text written by `field(value, end of the field)`.
template <size_t width, typename Value, typename Field>
void peer_records(Target target, const std::vector<Value> &values, Field field) {
    constexpr size_t record_bytes = record_of(width);
    bench::BlockFile out(targets.peer_path(target));
    char aside[record_bytes];
    for (size_t i = 0; i < values.size(); i += fields_per_record) {
        char *in_place = out.room_for(record_bytes);
        char *at = in_place ? in_place : aside;
        memset(at, ' ', fields_per_record * width);
        for (size_t k = 0; k < fields_per_record; ++k)
            field(values[i + k], at + (k + 1) * width);
        memcpy(at + fields_per_record * width, "\r\n", 2);
        if (in_place)
            out.made(record_bytes);
        else
            out.put(aside, record_bytes);
    }
}

// "00" "01" ... "99": two digits at a time.
struct DigitPairs {
    char pair[200];
    constexpr DigitPairs() : pair() {
        for (int i = 0; i < 100; ++i) {
            pair[2 * i] = char('0' + i / 10);
            pair[2 * i + 1] = char('0' + i % 10);
        }
    }
};
constexpr DigitPairs digit_pairs;

inline void put_pair(uint32_t n, char *at) { memcpy(at, &digit_pairs.pair[2 * n], 2); }

// |v| x 10^6 rounded to an integer, a half away from zero, exactly: with
// |v| = m x 2^e (m < 2^24), |v| x 10^6 = m x 5^6 x 2^(e + 6), and m x 5^6
// < 2^38.  For |v| < 10^7 the result is below 10^13.
inline uint64_t millionths(float v) {
    uint32_t bits = std::bit_cast<uint32_t>(v);
    uint32_t biased = bits >> 23 & 0xff;
    uint64_t m = bits & 0x7fffff;
    int e = -149;  // a subnormal's
    if (biased != 0) {
        m |= uint64_t(1) << 23;
        e = int(biased) - 150;
    }
    uint64_t product = m * 15625;
    int shift = e + 6;
    if (shift >= 0)
        return product << shift;
    if (shift < -40)
        return 0;  // product < 2^38 <= 2^(-shift - 1): below one half
    return (product + (uint64_t(1) << (-shift - 1))) >> -shift;
}

// F15.6 of a value below 10^7 in magnitude, ending at `end`: the integer
// digits (at least "0"), ".", six fraction digits, a "-" before a
// negative value.
inline void put_f15_6(float v, char *end) {
    uint64_t r = millionths(v);
    auto integer = uint32_t(r / 1000000);
    auto fraction = uint32_t(r % 1000000);
    put_pair(fraction % 100, end - 2);
    put_pair(fraction / 100 % 100, end - 4);
    put_pair(fraction / 10000, end - 6);
    end[-7] = '.';
    char *p = end - 7;
    while (integer >= 100) {
        p -= 2;
        put_pair(integer % 100, p);
        integer /= 100;
    }
    if (integer >= 10) {
        p -= 2;
        put_pair(integer, p);
    } else {
        *--p = char('0' + integer);
    }
    if (std::signbit(v))
        *--p = '-';
}

// The text of std::to_chars right-justified at `end`.
template <typename... Options> inline void put_to_chars(char *end, Options... options) {
    char text[32];
    auto r = std::to_chars(text, text + sizeof text, options...);
    auto n = static_cast<size_t>(r.ptr - text);
    memcpy(end - n, text, n);
}

void hand_f(Target target) { peer_records<15>(target, f_values, put_f15_6); }
void to_chars_i(Target target) {
    peer_records<12>(target, i_values, [](int4 n, char *end) { put_to_chars(end, n); });
}
void to_chars_e(Target target) {
    peer_records<15>(target, e_values,
                     [](real4 v, char *end) { put_to_chars(end, v, std::chars_format::scientific, 6); });
}
void to_chars_es(Target target) {
    peer_records<25>(target, es_values,
                     [](double v, char *end) { put_to_chars(end, v, std::chars_format::scientific, 16); });
}

/* The benchmarks. -------------------------------------------------------- */

void write_records(benchmark::State &state, void (*writer)(Target), Target target, size_t record_bytes) {
    for (auto _ : state)
        writer(target);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(value_count));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(value_count / fields_per_record * record_bytes));
}

constexpr size_t f_record = record_of(15), i_record = record_of(12), e_record = record_of(15),
                 es_record = record_of(25);

#define PAIR(name, ours, theirs, record)                                                                        \
    BENCHMARK_CAPTURE(write_records, name##_unitio_to_null, ours, to_null, record)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(write_records, name##_peer_to_null, theirs, to_null, record)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(write_records, name##_unitio_to_file, ours, to_file, record)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(write_records, name##_peer_to_file, theirs, to_file, record)->Unit(benchmark::kMillisecond)

PAIR(F15_6_hand, unitio_f, hand_f, f_record);
PAIR(I12_to_chars, unitio_i, to_chars_i, i_record);
PAIR(1PE15_6_to_chars, unitio_e, to_chars_e, e_record);
PAIR(ES25_16_to_chars, unitio_es, to_chars_es, es_record);

/* Before timing: the library and its peers agree. ------------------------ */

// The same bytes from both, or the first record where they part.
bool same_bytes(std::string_view format, void (*ours)(Target), void (*theirs)(Target), size_t record_bytes) {
    std::string a = targets.unit_output(ours), b = targets.peer_output(theirs);
    size_t expected = value_count / fields_per_record * record_bytes;
    if (a.size() != expected || b.size() != expected)
        return bench::check_failed("%.*s: the library wrote %zu bytes and its peer %zu, not %zu", int(format.size()),
                                   format.data(), a.size(), b.size(), expected);
    if (a == b)
        return true;
    size_t at = 0;
    while (a[at] == b[at])
        ++at;
    size_t record = at / record_bytes;
    return bench::check_failed("%.*s: record %zu: the library wrote \"%.*s\", its peer \"%.*s\"", int(format.size()),
                               format.data(), record, int(record_bytes - 2), a.data() + record * record_bytes,
                               int(record_bytes - 2), b.data() + record * record_bytes);
}

// Field by field: the same bytes but for the exponent letter and exact
// ties; gives the count of ties in `*ties`.
template <size_t width, typename Real>
bool same_but_for_letter_or_tie(std::string_view format, void (*ours)(Target), void (*theirs)(Target),
                                const std::vector<Real> &values, size_t *ties) {
    constexpr size_t record_bytes = record_of(width);
    std::string a = targets.unit_output(ours), b = targets.peer_output(theirs);
    size_t expected = values.size() / fields_per_record * record_bytes;
    if (a.size() != expected || b.size() != expected)
        return bench::check_failed("%.*s: the library wrote %zu bytes and its peer %zu, not %zu", int(format.size()),
                                   format.data(), a.size(), b.size(), expected);
    for (size_t i = 0; i < values.size(); ++i) {
        size_t at = i / fields_per_record * record_bytes + i % fields_per_record * width;
        std::string_view x(a.data() + at, width), y(b.data() + at, width);
        if (!bench::same_but_for_letter_or_tie(double(values[i]), x, y, ties))
            return bench::check_failed("%.*s: value %zu (%a): the library wrote \"%.*s\", its peer \"%.*s\"",
                                       int(format.size()), format.data(), i, double(values[i]), int(width), x.data(),
                                       int(width), y.data());
        if (i % fields_per_record == fields_per_record - 1 && a.compare(at + width, 2, "\r\n") != 0)
            return bench::check_failed("%.*s: record %zu does not end with CR LF", int(format.size()), format.data(),
                                       i / fields_per_record);
    }
    return true;
}

bool before_timing() {
    targets.make_files();
    io_open(null_unit, "/dev/null", 9);
    make_values();
    size_t e_ties = 0, es_ties = 0;
    if (!same_bytes(f_format, unitio_f, hand_f, f_record) || !same_bytes(i_format, unitio_i, to_chars_i, i_record) ||
        !same_but_for_letter_or_tie<15>(e_format, unitio_e, to_chars_e, e_values, &e_ties) ||
        !same_but_for_letter_or_tie<25>(es_format, unitio_es, to_chars_es, es_values, &es_ties))
        return false;
    fprintf(stderr,
            "%s: %zu values each; (4F15.6) and (4I12) byte for byte; exact ties rounded apart from to_chars: %zu in "
            "1PE15.6, %zu in ES25.16\n",
            bench::program_name, value_count, e_ties, es_ties);
    return true;
}

}  // namespace

int main(int argc, char **argv) { bench::run_benchmarks(argc, argv, "bench_field_peers", before_timing); }
