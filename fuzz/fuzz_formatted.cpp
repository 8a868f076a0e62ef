// A format text and records as arbitrary bytes, run through formatted
// READ and WRITE statements of every item kind, all trapped.
//
// The first byte chooses the number of items (1 to 8) and whether the
// console behaves as a terminal; the next three the kind of each item
// (int4, real4, real8, logical, text).  Then comes the format text, up
// to the first zero byte, and after it the records and the items'
// values.  Each input runs:
//   1. a formatted READ from an internal file holding the records, one
//      per line of the data;
//   2. a formatted READ from the console, whose input is the same data;
//   3. a formatted WRITE of the items, their values taken from the data,
//      to an internal file, and (for formats without large numbers, whose
//      records could be gigabytes long) to the console;
// and after each statement one that must work: a WRITE "(I1)" to an
// internal file, and a READ of the console that either reads or finds the
// end of the data.
//
// No condition may be reported (every statement traps all of them), a
// status once returned stays for the rest of its statement, the item that
// failed and those after it keep their variables, and no floating-point
// trap may be raised (the report of one aborts).  LeakSanitizer checks
// that nothing is held beyond what the library keeps for the next
// statement.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "unitio/input/input.h"

using namespace unitio::detail;

namespace {

using fuzz::console;

enum Kind { kind_int, kind_real4, kind_real8, kind_logical, kind_text };
enum { text_length = 7 };

struct Variables {
    int32_t ints[8];
    uint32_t reals[8];
    uint64_t doubles[8];
    char texts[8][text_length];
};

void fresh(Variables *v) {
    for (int i = 0; i < 8; ++i) {
        v->ints[i] = 0x5A5A5A5A;
        v->reals[i] = 0x7FC01234u;
        v->doubles[i] = 0x7FF8000000001234u;
        memset(v->texts[i], '~', text_length);
    }
}

int32_t get(Kind kind, Variables *v, int i) {
    switch (kind) {
    case kind_int: return io_get_int4(&v->ints[i]);
    case kind_real4: return io_get_real4(reinterpret_cast<float *>(&v->reals[i]));
    case kind_real8: return io_get_real8(reinterpret_cast<double *>(&v->doubles[i]));
    case kind_logical: return io_get_logical(&v->ints[i]);
    default: return io_get_text(v->texts[i], text_length);
    }
}

// Values for output items, from the data's bytes.
struct Values {
    const uint8_t *bytes;
    size_t size, at;
    uint64_t next(int n) {
        uint64_t v = 0;
        for (int k = 0; k < n; ++k)
            v = v << 8 | (at < size ? bytes[at++] : 0x5A);
        return v;
    }
};

int32_t put(Kind kind, Values *values) {
    switch (kind) {
    case kind_int: return io_put_int4(int32_t(values->next(4)));
    case kind_real4: {
        uint32_t bits = uint32_t(values->next(4));
        float f;
        memcpy(&f, &bits, sizeof f);
        return io_put_real4(f);
    }
    case kind_real8: {
        uint64_t bits = values->next(8);
        double d;
        memcpy(&d, &bits, sizeof d);
        return io_put_real8(d);
    }
    case kind_logical: return io_put_logical(int32_t(values->next(1)));
    default: {
        size_t n = std::min<size_t>(values->size - std::min(values->at, values->size), 40);
        const char *text = reinterpret_cast<const char *>(values->bytes + std::min(values->at, values->size));
        values->at += n;
        return io_put_text(text, int32_t(n));
    }
    }
}

// Checks the statuses of one statement: once one is returned, every later
// call returns it.
void check_statuses(const std::vector<int32_t> &statuses) {
    int32_t status = 0;
    for (int32_t s : statuses) {
        if (status != 0 && s != status)
            std::abort();
        status = s;
    }
}

void read_statement(int32_t begin_status, int items, const Kind *kinds) {
    Variables v;
    fresh(&v);
    std::vector<int32_t> statuses{begin_status};
    bool failed = begin_status != 0;
    for (int i = 0; i < items; ++i) {
        Variables before = v;
        int32_t s = get(kinds[i], &v, i);
        statuses.push_back(s);
        failed = failed || s != 0;
        if (failed && memcmp(&before, &v, sizeof v) != 0)
            std::abort();  // a failed item, or one after it, stored a value
    }
    statuses.push_back(io_end_read());
    check_statuses(statuses);
}

// The statement after a trapped condition: it must work.
void next_statement_works() {
    char record[4];
    io_trap(io_trap_error | io_trap_end);
    if (io_begin_write_internal(record, 4, 1, "(I1)", 4) != 0 || io_put_int4(7) != 0 ||
        io_end_write() != 0 || memcmp(record, "7   ", 4) != 0)
        std::abort();
}

// Formats whose numbers stay small write records of bounded length.
bool small_numbers(const char *text, size_t n) {
    uint64_t number = 0;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            number = number * 10 + uint64_t(text[i] - '0');
            if (number > 5000)
                return false;
        } else if (text[i] != ' ') {
            number = 0;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t n) {
    static char name[] = "fuzz_formatted";
    fuzz::start_library_once(name, fuzz::console_read, fuzz::console_write, fuzz::exit_aborts);
    if (n < 4)
        return 0;
    int items = 1 + (bytes[0] & 7);
    console.terminal = bytes[0] & 8;
    uint32_t kind_bits = uint32_t(bytes[1]) | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]) << 16;
    Kind kinds[8];
    for (int i = 0; i < 8; ++i)
        kinds[i] = Kind(((kind_bits >> (3 * i)) & 7) % 5);
    const char *format = reinterpret_cast<const char *>(bytes + 4);
    const uint8_t *zero = static_cast<const uint8_t *>(memchr(bytes + 4, 0, n - 4));
    size_t format_length = zero ? size_t(zero - (bytes + 4)) : n - 4;
    const uint8_t *rest = zero ? zero + 1 : bytes + n;
    size_t rest_size = size_t(bytes + n - rest);
    console.reported = false;

    // 1. READ from an internal file: one record per line of the data.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < rest_size; ++i) {
        if (rest[i] == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(char(rest[i]));
    }
    size_t width = 1;
    for (const std::string &l : lines)
        width = std::max(width, l.size());
    std::string records;
    for (const std::string &l : lines)
        records += l + std::string(width - l.size(), ' ');
    io_trap(io_trap_error | io_trap_end);
    int32_t begin = io_begin_read_internal(records.data(), int32_t(width), int32_t(lines.size()), format,
                                           int32_t(format_length));
    read_statement(begin, items, kinds);
    next_statement_works();

    // 2. READ from the console, the data as its input.
    fuzz::fresh_console_input();
    fuzz::console_data(rest, rest_size);
    stdin_interactive = console.terminal;
    io_trap(io_trap_error | io_trap_end);
    begin = io_begin_read_formatted(io_unit_star_in, format, int32_t(format_length));
    read_statement(begin, items, kinds);
    next_statement_works();
    io_trap(io_trap_error | io_trap_end);
    io_begin_read(io_unit_star_in);
    int32_t s = io_end_read();
    if (s != 0 && s != io_status_end && s != 6405 && s != 6407)
        std::abort();

    // 3. WRITE of the items to an internal file and to the console.
    for (int target = 0; target < 2; ++target) {
        if (target == 1 && !small_numbers(format, format_length))
            break;
        char out[4 * 200];
        Values values{rest, rest_size, 0};
        io_trap(io_trap_error | io_trap_end);
        int32_t first = target == 0 ? io_begin_write_internal(out, 200, 4, format, int32_t(format_length))
                                    : io_begin_write_formatted(io_unit_star_out, format,
                                                               int32_t(format_length));
        std::vector<int32_t> statuses{first};
        for (int i = 0; i < items; ++i)
            statuses.push_back(put(kinds[i], &values));
        statuses.push_back(io_end_write());
        check_statuses(statuses);
        next_statement_works();
    }
    if (console.reported)
        std::abort();  // a trapped condition was reported
    return 0;
}
