// Namelist output: a WRITE of the records " &GROUP", then for each
// variable " NAME = values," (each value its list-directed text without
// blanks, separated by commas; texts in apostrophes, an apostrophe inside
// doubled), and " /".  The values of a long array go on in further
// records that begin with a blank; a value is never split, and a record
// holds at most 80 characters unless one value alone is longer.  The
// records are those of a formatted WRITE with the format "(A)", so that
// units, traps, statuses and the records' line ends are those of every
// formatted statement.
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

int int8_text(int64_t value, char *out) {
    char digits[20];
    uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    int n = 0;
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int length = 0;
    if (value < 0)
        out[length++] = '-';
    while (n > 0)
        out[length++] = digits[--n];
    return length;
}

int real8_text(double value, char *out) {
    char text[real8_text_max];
    int n = real8_text_ending_at(value, text + sizeof text);
    memcpy(out, text + sizeof text - n, size_t(n));
    return n;
}

// The text of element `i` of `v`, without blanks around it.
void element_text(const NamelistVariable &v, int4 i, Line *value) {
    const char *at = static_cast<const char *>(v.variable) + size_t(i) * namelist_element_size(v);
    char text[2 * real8_text_max + 4];
    int n = 0;
    switch (v.kind) {
    case io_kind_int2: {
        int16_t x;
        memcpy(&x, at, sizeof x);
        n = int4_text(x, text);
        break;
    }
    case io_kind_int4: {
        int32_t x;
        memcpy(&x, at, sizeof x);
        n = int4_text(x, text);
        break;
    }
    case io_kind_int8: {
        int64_t x;
        memcpy(&x, at, sizeof x);
        n = int8_text(x, text);
        break;
    }
    case io_kind_real4: {
        float x;
        memcpy(&x, at, sizeof x);
        n = real4_text(x, text);
        break;
    }
    case io_kind_real8: {
        double x;
        memcpy(&x, at, sizeof x);
        n = real8_text(x, text);
        break;
    }
    case io_kind_logical: {
        int32_t x;
        memcpy(&x, at, sizeof x);
        text[n++] = x ? 'T' : 'F';
        break;
    }
    case io_kind_complex8: {
        float x[2];
        memcpy(x, at, sizeof x);
        text[n++] = '(';
        n += real4_text(x[0], text + n);
        text[n++] = ',';
        n += real4_text(x[1], text + n);
        text[n++] = ')';
        break;
    }
    case io_kind_complex16: {
        double x[2];
        memcpy(x, at, sizeof x);
        text[n++] = '(';
        n += real8_text(x[0], text + n);
        text[n++] = ',';
        n += real8_text(x[1], text + n);
        text[n++] = ')';
        break;
    }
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

}  // namespace

extern "C" UNITIO_API int4 io_write_namelist(int4 unit, const io_namelist *g) {
    if (int4 status = io_begin_write_formatted(unit, "(A)", 3))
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

}  // namespace unitio::detail
