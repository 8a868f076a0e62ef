// Namelist output: a WRITE of the records " &GROUP", then for each
// variable " NAME = values," (each value its list-directed text without
// blanks, separated by commas; texts in apostrophes, an apostrophe inside
// doubled), and " /".  The values of a long array go on in further
// records that begin with a blank; a value is never split, and a record
// holds at most 80 characters unless one value alone is longer.  The
// records are those of a formatted WRITE with the format "(A)", so that
// units, traps, statuses and the records' line ends are those of every
// formatted statement; on an internal file, those of a formatted WRITE
// to it.
#include <string.h>

#include "unitio/namelist/namelist.h"
#include "unitio/number/number_text.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

namespace {

enum { record_max = 80 };

// The record being made, grown as needed.
struct Line {
    char *chars = nullptr;
    size_t length = 0;
    size_t capacity = 0;
    Line() = default;
    Line(const Line &) = delete;
    Line &operator=(const Line &) = delete;
    ~Line() { plat_release(chars); }
    void append(const char *p, size_t n) {
        if (capacity - length < n) {
            size_t grown = capacity ? capacity : 128;
            while (grown - length < n)
                grown *= 2;
            chars = static_cast<char *>(grow_storage(chars, length, grown));
            capacity = grown;
        }
        memcpy(chars + length, p, n);
        length += n;
    }
    void append(const char *p) { append(p, strlen(p)); }
};

// An element's value, from wherever the program's array puts it.
template <class T> T load(const char *at) {
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

// The text of element `i` of `v`, without blanks around it.
void element_text(const NamelistVariable &v, int4 i, Line *value) {
    const char *at = static_cast<const char *>(v.variable) + size_t(i) * namelist_element_size(v);
    char text[complex16_text_max];
    int n = 0;
    switch (v.kind) {
    case io_kind_int2: n = int4_text(load<int16_t>(at), text); break;
    case io_kind_int4: n = int4_text(load<int32_t>(at), text); break;
    case io_kind_int8: n = int8_text(load<int64_t>(at), text); break;
    case io_kind_real4: n = real4_text(load<float>(at), text); break;
    case io_kind_real8: n = real8_text(load<double>(at), text); break;
    case io_kind_logical: text[n++] = load<int32_t>(at) ? 'T' : 'F'; break;
    case io_kind_complex8: n = complex_text(load<float>(at), load<float>(at + 4), text); break;
    case io_kind_complex16: n = complex_text(load<double>(at), load<double>(at + 8), text); break;
    default: {
        value->append("'");
        for (int4 k = 0; k < v.text_length; ++k) {
            value->append(at + k, 1);
            if (at[k] == '\'')
                value->append("'");
        }
        value->append("'");
        return;
    }
    }
    value->append(text, size_t(n));
}

int4 put_record(const Line &line) { return io_put_text(line.chars, int4(line.length)); }

// The records of the group, each handed to `put`, which keeps the first
// status and puts nothing after it.
template <class Put> void put_records(const io_namelist *g, Put &put, const int4 *status) {
    {
        Line head;
        head.append(" &");
        head.append(g ? g->group : "");
        put(head);
    }
    for (int4 i = 0; g && i < g->count && *status == 0; ++i) {
        const NamelistVariable &v = g->variables[i];
        Line line;
        line.append(" ");
        line.append(v.name);
        line.append(" =");
        bool first = true;
        for (int4 e = 0; e < v.count && *status == 0; ++e) {
            Line value;
            value.append(" ");
            element_text(v, e, &value);
            value.append(",");
            if (!first && line.length + value.length > record_max) {
                put(line);
                line.length = 0;
                line.append(" ");
            }
            line.append(value.chars, value.length);
            first = false;
        }
        put(line);
    }
    Line tail;
    tail.append(" /");
    put(tail);
}

// The WRITE that `begin` begins (a formatted one with the format "(A)",
// on a unit or an internal file), its records those of the group.
template <class Begin> int4 write_group(Begin begin, const io_namelist *g) {
    if (int4 status = begin())
        return status;
    int4 status = 0;
    auto put = [&](const Line &line) {
        if (status == 0)
            status = put_record(line);
    };
    // Memory for the records may run out (F6700): a trapped condition
    // then ends the statement here, with its status.
    run_call_body([&] { put_records(g, put, &status); });
    if (status == 0)
        status = statement.status;
    int4 ended = io_end_write();
    return status ? status : ended;
}

}  // namespace

extern "C" UNITIO_API int4 io_write_namelist(int4 unit, const io_namelist *g) {
    return write_group([&] { return io_begin_write_formatted(unit, "(A)", 3); }, g);
}

// The records are laid out as on a unit, and each is stored in the next
// internal record as a formatted WRITE stores it: a record longer than
// the internal records, or one more than there are, is F6909.
extern "C" UNITIO_API int4 io_write_namelist_internal(char *records, int4 record_len,
                                                     int4 record_count, const io_namelist *g) {
    return write_group(
        [&] { return io_begin_write_internal(records, record_len, record_count, "(A)", 3); }, g);
}

}  // namespace unitio::detail
