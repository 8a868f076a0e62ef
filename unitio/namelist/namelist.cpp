// Building a namelist group: its name and its variables, each checked
// when it is added (a name of letters, digits and underscores beginning
// with a letter, not given twice, compared without regard to case; a
// kind the group knows, one element or more).  Each call is a statement
// of one call for io_trap: a bad name or variable is F6412.
#include <string.h>

#include "unitio/frame/frame.h"
#include "unitio/namelist/namelist.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

namespace {

// F6412 with the name in the message.
[[noreturn]] void bad_name(const char *what, const char *name, int4 length) {
    char text[160];
    size_t n = strlen(what);
    memcpy(text, what, n);
    size_t shown = length > 0 ? size_t(length) : 0;
    if (shown > 80)
        shown = 80;
    memcpy(text + n, name ? name : "", name ? shown : 0);
    n += name ? shown : 0;
    rt_io_error_text(6412, stmt_none, text, n);
}

// Copies a valid name in upper case, or raises F6412.
void take_name(const char *name, int4 length, char *into, const char *what) {
    bool valid = name && length > 0 && length <= namelist_name_max && is_letter(name[0]);
    for (int4 i = 0; valid && i < length; ++i)
        valid = is_name_char(name[i]);
    if (!valid)
        bad_name(what, name, length);
    for (int4 i = 0; i < length; ++i)
        into[i] = upper(name[i]);
    into[length] = '\0';
}

}  // namespace

size_t namelist_element_size(const NamelistVariable &v) {
    switch (v.kind) {
    case io_kind_int2: return 2;
    case io_kind_int4: case io_kind_real4: case io_kind_logical: return 4;
    case io_kind_int8: case io_kind_real8: case io_kind_complex8: return 8;
    case io_kind_complex16: return 16;
    default: return size_t(v.text_length);
    }
}

const NamelistVariable *find_namelist_variable(const io_namelist *g, const char *name, size_t n) {
    for (int4 i = 0; i < g->count; ++i) {
        // The known name is in upper case and ends with a zero, which no
        // character of `name` matches: the comparison stops at the first
        // difference or where either name ends, without measuring them.
        const char *known = g->variables[i].name;
        size_t k = 0;
        while (k < n && upper(name[k]) == known[k])
            ++k;
        if (k == n && known[n] == '\0')
            return &g->variables[i];
    }
    return nullptr;
}

extern "C" UNITIO_API io_namelist *io_namelist_create(const char *group, int4 group_len) {
    io_namelist *made = nullptr;
    one_call_statement(stmt_none, unit_named_already, [&] {
        char name[namelist_name_max + 1];
        take_name(group, group_len, name, "invalid namelist group name: ");
        auto *g = static_cast<io_namelist *>(grow_storage(nullptr, 0, sizeof(io_namelist)));
        memcpy(g->group, name, sizeof name);
        g->variables = nullptr;
        g->count = 0;
        g->capacity = 0;
        made = g;
    });
    return made;
}

extern "C" UNITIO_API int4 io_namelist_add(io_namelist *g, const char *name, int4 name_len, int4 kind,
                                           void *variable, int4 count, int4 text_length) {
    return one_call_statement(stmt_none, unit_named_already, [&] {
        if (!g)
            bad_name("no namelist group for the variable ", name, name_len);
        NamelistVariable v{};
        take_name(name, name_len, v.name, "invalid namelist variable name: ");
        if (find_namelist_variable(g, v.name, size_t(name_len)))
            bad_name("namelist variable named twice: ", name, name_len);
        bool known_kind = kind >= io_kind_int2 && kind <= io_kind_text;
        if (!known_kind || !variable || count < 1 || (kind == io_kind_text && text_length < 1))
            bad_name("invalid kind, count or address of namelist variable ", name, name_len);
        v.kind = kind;
        v.variable = variable;
        v.count = count;
        v.text_length = kind == io_kind_text ? text_length : 0;
        if (g->count == g->capacity) {
            int4 grown = g->capacity ? g->capacity * 2 : 8;
            g->variables = static_cast<NamelistVariable *>(
                grow_storage(g->variables, size_t(g->count) * sizeof(NamelistVariable),
                             size_t(grown) * sizeof(NamelistVariable)));
            g->capacity = grown;
        }
        g->variables[g->count++] = v;
    });
}

extern "C" UNITIO_API void io_namelist_free(io_namelist *g) {
    if (!g)
        return;
    plat_release(g->variables);
    plat_release(g);
}

}  // namespace unitio::detail
