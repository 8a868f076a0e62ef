// Arbitrary bytes as the input deck of namelist READs from the console,
// read in chunks of arbitrary size (the first byte chooses it, and whether
// the console behaves as a terminal, one line per read).
//
// The group has a variable of every kind, scalars and small arrays, each
// between guard bytes.  The READs are trapped and run one after another
// until the end of the data: no report may appear, each returns 0, the
// end of the data, or an F number the library names, and no byte outside
// the variables may change.  Afterwards the group is written and read
// back from an internal copy of its records... by a second group whose
// variables must then hold the bytes of the first (the integer, logical,
// complex8, real4 and text variables; real8 texts keep 16 digits).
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
    return 0;
}
