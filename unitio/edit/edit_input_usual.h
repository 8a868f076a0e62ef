// The field of an input item, and the usual real field read from it
// directly, inline: for the general editing of input (edit_input.cpp),
// which starts with it, and for the path of real items of a formatted
// input statement (formatted_read.cpp).
#ifndef UNITIO_EDIT_INPUT_USUAL_H
#define UNITIO_EDIT_INPUT_USUAL_H

#include <stdint.h>
#include <string.h>

#include <bit>

#include "unitio/number/decode.h"
#include "unitio/edit/edit.h"
#include "unitio/format/format.h"
#include "unitio/statement/statement.h"
#include "unitio/frame/frame.h"

namespace unitio::detail {

// The next w characters of the record from `position`, blanks past its
// end.
struct InputField {
    const char *chars;  // the part of the field inside the record
    int64_t inside;     // its length
    int64_t beyond;     // positions of the field past the record's end: blanks
};

inline InputField field_of(const char *record, int64_t length, int64_t position, int64_t w) {
    InputField f{record, 0, w};
    if (position < length) {
        f.chars = record + position;
        f.inside = length - position < w ? length - position : w;
        f.beyond = w - f.inside;
    }
    return f;
}

// The first nonblank of [p, end), or end: eight bytes at a time, since a
// usual field starts with a run of blanks.
inline const char *skip_blanks(const char *p, const char *end) {
    while (end - p >= 8) {
        uint64_t chunk;
        memcpy(&chunk, p, 8);
        chunk ^= 0x2020202020202020u;  // blanks become zero bytes
        if (chunk)
            return p + std::countr_zero(chunk) / 8;
        p += 8;
    }
    while (p < end && *p == ' ')
        ++p;
    return p;
}

// The usual real field: a number between blanks, with a point (or no
// fraction digits implied) and no scale factor to apply.  It is then
// exactly a list-directed value, converted as one; false when the field
// needs the general rules.
inline bool read_usual_real(const InputField &f, const FormatItem &d, const FormatState &s,
                            ItemType type, void *variable) {
    if (s.scale != 0)
        return false;
    const char *end = f.chars + f.inside;
    const char *p = skip_blanks(f.chars, end);
    const char *last = end;
    while (last > p && last[-1] == ' ')
        --last;
    size_t n = size_t(last - p);
    if (n == 0 || (s.blank_zero && (last != end || f.beyond != 0)))
        return false;  // a blank field, or blanks that BZ makes zeros
    if (d.d != 0 && !memchr(p, '.', n))
        return false;
    int error;
    if (type == type_real4) {
        float value;
        error = decode_real4(p, n, &value);
        if (!error)
            *static_cast<float *>(variable) = value;
    } else {
        double value;
        error = decode_real8(p, n, &value);
        if (!error)
            *static_cast<double *>(variable) = value;
    }
    if (!error)
        return true;
    // Blanks inside the number: the general rules leave them out (BN) or
    // make them zeros (BZ).
    if (memchr(p, ' ', n))
        return false;
    rt_io_error(error, statement.kind);
}

}  // namespace unitio::detail

#endif
