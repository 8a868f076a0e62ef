// Arbitrary bytes as the input deck of namelist READs from the console,
// read in chunks of arbitrary size (the first byte chooses it, and whether
// the console behaves as a terminal, one line per read), and from an
// internal file: the same bytes cut into records of 1 to 128 characters
// (the first byte again), the last one padded with blanks.
//
// The group has a variable of every kind, scalars and small arrays, each
// between guard bytes.  The READs are trapped and run one after another
// until the end of the data: no report may appear, each returns 0, the
// end of the data, or an F number the library names, and no byte outside
// the variables may change.  The one READ of the internal file (which
// always starts at its first record) is held to the same.  Afterwards the
// integer, logical and text variables are written as a group of their own
// to an internal file of 16 records of 128 characters, which must succeed,
// and read back by a group of fresh variables, which must then hold the
// same bytes; the same group written to 4 records of the chosen length
// must store a leading part of those records, padded, and fail with F6909
// exactly when they do not fit, touching nothing past its records.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <cstdlib>

#include "fuzz_support.h"

using namespace unitio::detail;

namespace {

using fuzz::console;

enum { guard = 16 };

// The variables, each with guard bytes before and after it.
struct Memory {
    unsigned char bytes[1024];
    size_t used = 0;
    void *take(size_t n) {
        used += guard;
        void *at = bytes + used;
        used += n;
        return at;
    }
};

struct GroupVariable {
    const char *name;
    int4 kind;
    int4 count;
    int4 text_length;
    size_t element;
};
const GroupVariable group_variables[] = {
    {"k", io_kind_int2, 3, 0, 2},       {"n", io_kind_int4, 1, 0, 4},
    {"big", io_kind_int8, 2, 0, 8},     {"x", io_kind_real4, 3, 0, 4},
    {"d", io_kind_real8, 2, 0, 8},      {"flag", io_kind_logical, 2, 0, 4},
    {"c", io_kind_complex8, 2, 0, 8},   {"z", io_kind_complex16, 1, 0, 16},
    {"title", io_kind_text, 2, 5, 5},
};

io_namelist *make_group(Memory *m) {
    memset(m->bytes, 0xA5, sizeof m->bytes);
    io_namelist *g = io_namelist_create("deck", 4);
    for (const GroupVariable &s : group_variables) {
        void *v = m->take(s.element * size_t(s.count));
        memset(v, 0, s.element * size_t(s.count));
        if (s.kind == io_kind_text)
            memset(v, ' ', s.element * size_t(s.count));
        io_namelist_add(g, s.name, int4(strlen(s.name)), s.kind, v, s.count, s.text_length);
    }
    return g;
}

// Every byte outside the variables still holds the guard pattern.
void check_guards(const Memory &m) {
    size_t at = 0;
    for (const GroupVariable &s : group_variables) {
        for (size_t i = 0; i < guard; ++i)
            if (m.bytes[at + i] != 0xA5)
                std::abort();
        at += guard + s.element * size_t(s.count);
    }
    for (size_t i = at; i < sizeof m.bytes; ++i)
        if (m.bytes[i] != 0xA5)
            std::abort();
}

// The variables of `m` whose texts read back as they were written, in a
// group of their own named "exact".
io_namelist *exact_group(Memory *m) {
    io_namelist *g = io_namelist_create("exact", 5);
    size_t at = 0;
    for (const GroupVariable &s : group_variables) {
        at += guard;
        bool exact = s.kind != io_kind_real4 && s.kind != io_kind_real8 && s.kind != io_kind_complex8 &&
                     s.kind != io_kind_complex16;
        if (exact)
            io_namelist_add(g, s.name, int4(strlen(s.name)), s.kind, m->bytes + at, s.count, s.text_length);
        at += s.element * size_t(s.count);
    }
    return g;
}

// Whether the exact variables of `a` and `b` hold the same bytes.
bool same_exact(const Memory &a, const Memory &b) {
    size_t at = 0;
    for (const GroupVariable &s : group_variables) {
        at += guard;
        size_t n = s.element * size_t(s.count);
        bool exact = s.kind != io_kind_real4 && s.kind != io_kind_real8 && s.kind != io_kind_complex8 &&
                     s.kind != io_kind_complex16;
        if (exact && memcmp(a.bytes + at, b.bytes + at, n) != 0)
            return false;
        at += n;
    }
    return true;
}

enum { wide_length = 128, wide_count = 16, narrow_count = 4 };

// The exact variables of `m` written and read back, and written again to
// narrow records of `length` characters.
void write_and_read_back(Memory *m, int4 length) {
    static char wide[wide_length * wide_count];
    memset(wide, '~', sizeof wide);
    io_namelist *g = exact_group(m);
    io_trap(io_trap_error | io_trap_end);
    if (io_write_namelist_internal(wide, wide_length, wide_count, g) != 0 || console.reported)
        std::abort();
    static Memory back;
    back = Memory();
    io_namelist_free(make_group(&back));
    io_namelist *h = exact_group(&back);
    io_trap(io_trap_error | io_trap_end);
    if (io_read_namelist_internal(wide, wide_length, wide_count, h) != 0 || console.reported ||
        !same_exact(*m, back))
        std::abort();
    check_guards(back);
    io_namelist_free(h);

    // The records the wide write used, and whether they fit the narrow ones.
    int used = 0;
    bool fit = true;
    for (; used < wide_count && wide[used * wide_length] != '~'; ++used)
        for (int i = length; i < wide_length; ++i)
            fit = fit && wide[used * wide_length + i] == ' ';
    fit = fit && used <= narrow_count;
    static char narrow[wide_length * narrow_count + guard];
    memset(narrow, '~', sizeof narrow);
    io_trap(io_trap_error | io_trap_end);
    int4 s = io_write_namelist_internal(narrow, length, narrow_count, g);
    if (console.reported || s != (fit ? 0 : io_error_internal_file_full))
        std::abort();
    for (int r = 0; r < narrow_count; ++r) {
        const char *record = narrow + r * length;
        bool stored = record[0] != '~';
        if (stored && (r >= used || memcmp(record, wide + r * wide_length, size_t(length)) != 0))
            std::abort();
        if (fit && r < used && !stored)
            std::abort();
        if (!stored && std::count(record, record + length, '~') != length)
            std::abort();
    }
    for (size_t i = size_t(length) * narrow_count; i < sizeof narrow; ++i)
        if (narrow[i] != '~')
            std::abort();
    io_namelist_free(g);
}

bool known_status(int4 s) {
    switch (s) {
    case 0: case io_status_end: case 6100: case 6101: case 6102: case 6103: case 6104: case 6302:
    case 6303: case 6407: case 6502: case 6503: case 6504: case 6908: case 6960: case 6961:
    case 6962:
        return true;
    default:
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t n) {
    static char name[] = "fuzz_namelist";
    fuzz::start_library_once(name, fuzz::console_read, fuzz::console_write, fuzz::exit_aborts);
    if (n < 1)
        return 0;
    console.terminal = bytes[0] & 0x80;
    console.chunk = 1 + (bytes[0] & 0x7F) * 9;
    fuzz::console_data(bytes + 1, n - 1);
    console.reported = false;
    fuzz::fresh_console_input();

    static Memory memory;
    memory = Memory();
    io_namelist *g = make_group(&memory);
    for (int statement = 0; statement < 64; ++statement) {
        io_trap(io_trap_error | io_trap_end);
        int4 s = io_read_namelist(io_unit_star_in, g);
        if (console.reported || !known_status(s))
            std::abort();
        check_guards(memory);
        if (s == io_status_end || s == 6407)
            break;
    }
    io_namelist_free(g);

    // The same deck as an internal file.
    int4 length = 1 + (bytes[0] & 0x7F);
    size_t deck = n - 1;
    int4 count = int4((deck + size_t(length) - 1) / size_t(length));
    static char records[1 << 20];
    if (size_t(count) * size_t(length) > sizeof records)
        return 0;
    memcpy(records, bytes + 1, deck);
    memset(records + deck, ' ', size_t(count) * size_t(length) - deck);
    memory = Memory();
    g = make_group(&memory);
    io_trap(io_trap_error | io_trap_end);
    int4 s = io_read_namelist_internal(records, length, count, g);
    if (console.reported || !known_status(s) || s == 6407)
        std::abort();
    check_guards(memory);
    io_namelist_free(g);
    write_and_read_back(&memory, length);
    return 0;
}
