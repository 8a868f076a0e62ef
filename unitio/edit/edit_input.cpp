/*
 * Input editing: the value that a data edit descriptor takes from its
 * field of the input record.
 *
 *   1. The field: the next w characters, blanks past the record's end.
 *   2. Numeric fields: blanks ignored (BN) or zeros after the first
 *      nonblank (BZ); integers in base 10, 2, 8 and 16; reals with an
 *      implied decimal point and the scale factor, converted as
 *      list-directed values are.
 *   3. Logical and text fields; the items' types.
 *
 * A variable is stored only when its field is good; the variables of
 * earlier items keep what they received.
 */
#include <string.h>

#include "unitio/edit/edit_input_usual.h"
#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/number/decode.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

namespace {

/* 1. The field (edit_input_usual.h). ------------------------------------ */

[[noreturn]] void bad_field(int number) { rt_io_error(number, statement.kind); }

/* 2. Numeric fields. ----------------------------------------------------- */

// Hands the characters of a numeric field to `take`, in pieces, with the
// blanks dealt with: left out (BN), or zeros once a nonblank has been met
// (BZ).  Returns the count of zeros that the blanks past the record's end
// make (BZ after a nonblank), which it leaves to the caller, and whether
// any character was taken.
template <class Take>
int64_t clean_numeric(const InputField &f, bool blank_zero, bool *any, Take take) {
    char piece[256];
    int n = 0;
    bool nonblank = false;
    for (int64_t i = 0; i < f.inside; ++i) {
        char c = f.chars[i];
        if (c == ' ') {
            if (!blank_zero || !nonblank)
                continue;
            c = '0';
        }
        nonblank = true;
        piece[n++] = c;
        if (n == int(sizeof piece)) {
            take(piece, n);
            n = 0;
        }
    }
    if (n)
        take(piece, n);
    *any = nonblank;
    return blank_zero && nonblank ? f.beyond : 0;
}

// Iw and the integer forms of Bw, Ow, Zw, for an integer of `bits` bits
// (16, 32 or 64): I takes its range, B, O and Z its two's-complement
// pattern.  Stores the value through `store`.
template <class Store>
void read_integer(const InputField &f, FormatOp op, bool blank_zero, int bits, Store store) {
    int base = op == op_b ? 2 : op == op_o ? 8 : op == op_z ? 16 : 10;
    uint64_t magnitude = 0;
    bool negative = false, digit_seen = false, sign_allowed = base == 10, overflow = false;
    int error = 0;
    const uint64_t limit = base == 10  ? uint64_t(1) << (bits - 1)
                           : bits == 64 ? ~uint64_t(0)
                                        : (uint64_t(1) << bits) - 1;
    bool any;
    int64_t zeros = clean_numeric(f, blank_zero, &any, [&](const char *p, int n) {
        for (int i = 0; i < n && !error; ++i) {
            char c = p[i];
            if (sign_allowed && !digit_seen && (c == '+' || c == '-')) {
                negative = c == '-';
                sign_allowed = false;
                continue;
            }
            int v = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : 99;
            if (v >= base) {
                error = 6101;
                break;
            }
            sign_allowed = false;
            digit_seen = true;
            if (overflow || magnitude > (limit - unsigned(v)) / unsigned(base))
                overflow = true;
            else
                magnitude = magnitude * unsigned(base) + unsigned(v);
        }
    });
    if (error)
        bad_field(error);
    if (!any) {
        store(0);
        return;
    }
    if (!digit_seen)
        bad_field(6101);
    // Zeros that blanks past the record's end make (BZ).
    for (int64_t i = 0; i < zeros && magnitude != 0 && !overflow; ++i) {
        if (magnitude > limit / unsigned(base))
            overflow = true;
        else
            magnitude *= unsigned(base);
    }
    if (overflow || (base == 10 && !negative && magnitude > limit - 1))
        bad_field(6100);
    uint64_t pattern = negative ? 0 - magnitude : magnitude;
    if (bits < 64 && base != 10 && (pattern >> (bits - 1) & 1))
        pattern |= ~uint64_t(0) << bits;  // the pattern's top bit is its sign
    store(int64_t(pattern));
}

// F, E, ES, EN, D and G with a real item: the list-directed syntax with
// blanks dealt with, the last d digits a fraction when no point is given,
// and the value divided by 10^k when no exponent is given.
void read_real(const InputField &f, const FormatItem &d, const FormatState &s, ItemType type,
               void *variable) {
    if (read_usual_real(f, d, s, type, variable))
        return;
    RealDecoder decoder;
    real_decoder_start(&decoder);
    bool point = false, exponent = false, mantissa_seen = false;
    bool any;
    int64_t zeros = clean_numeric(f, s.blank_zero, &any, [&](const char *p, int n) {
        for (int i = 0; i < n; ++i) {
            char c = p[i];
            if (c == '.')
                point = point || !exponent;
            if (c == 'E' || c == 'e' || c == 'D' || c == 'd' ||
                ((c == '+' || c == '-') && mantissa_seen))
                exponent = true;
            if ((c >= '0' && c <= '9') || c == '.')
                mantissa_seen = true;
        }
        real_decoder_feed(&decoder, p, size_t(n));
    });
    if (!any) {
        if (type == type_real4)
            *static_cast<float *>(variable) = 0.0f;
        else
            *static_cast<double *>(variable) = 0.0;
        return;
    }
    real_decoder_feed_zeros(&decoder, zeros);
    if (!point)
        real_decoder_shift_point(&decoder, -int64_t(d.d));
    if (!exponent)
        real_decoder_shift_point(&decoder, -int64_t(s.scale));
    int error;
    if (type == type_real4) {
        float value;
        error = real_decoder_finish(&decoder, &value);
        if (!error)
            *static_cast<float *>(variable) = value;
    } else {
        double value;
        error = real_decoder_finish8(&decoder, &value);
        if (!error)
            *static_cast<double *>(variable) = value;
    }
    if (error)
        bad_field(error);
}

/* 3. Logical and text fields. -------------------------------------------- */

void read_logical(const InputField &f, int32_t *variable) {
    int64_t i = 0;
    while (i < f.inside && f.chars[i] == ' ')
        ++i;
    if (i < f.inside && f.chars[i] == '.')
        ++i;
    char c = i < f.inside ? f.chars[i] : ' ';
    if (c != 'T' && c != 't' && c != 'F' && c != 'f')
        bad_field(6908);
    *variable = c == 'T' || c == 't';
}

// Aw into a variable of `length` characters: the rightmost `length`
// characters of a wider field, or the field and blanks after it.
void read_text(const char *record, int64_t record_length, int64_t position, int64_t w, char *variable,
               int64_t length) {
    int64_t from = position, n = w;  // the field's characters that are stored
    if (w > length) {
        from = position + (w - length);
        n = length;
    }
    InputField f = field_of(record, record_length, from, n);
    memcpy(variable, f.chars, size_t(f.inside));
    memset(variable + f.inside, ' ', size_t(length - f.inside));
}

}  // namespace

void edit_input(const FormatItem &d, const InputTarget &t, const FormatState &s, const char *record,
                int64_t length, int64_t position) {
    FormatOp op = d.op;
    check_item_fits(op, t.type);
    int64_t w = op == op_a && !d.has_width ? t.length : d.w;
    if (op == op_a && t.type != type_text) {
        // The characters of a numeric variable's bytes, as a text of its size.
        int size = numeric_item_size(t.type);
        read_text(record, length, position, d.has_width ? d.w : size,
                  static_cast<char *>(t.variable), size);
        return;
    }
    switch (t.type) {
    case type_int4:
        read_integer(field_of(record, length, position, w), op == op_g ? op_i : op, s.blank_zero, 32,
                     [&](int64_t v) { *static_cast<int32_t *>(t.variable) = int32_t(v); });
        break;
    case type_int2:
        read_integer(field_of(record, length, position, w), op == op_g ? op_i : op, s.blank_zero, 16,
                     [&](int64_t v) { *static_cast<int16_t *>(t.variable) = int16_t(v); });
        break;
    case type_int8:
        read_integer(field_of(record, length, position, w), op == op_g ? op_i : op, s.blank_zero, 64,
                     [&](int64_t v) { *static_cast<int64_t *>(t.variable) = v; });
        break;
    case type_logical:
        read_logical(field_of(record, length, position, w), static_cast<int32_t *>(t.variable));
        break;
    case type_text:
        if (t.length > 0)
            read_text(record, length, position, w, static_cast<char *>(t.variable), t.length);
        break;
    default:
        read_real(field_of(record, length, position, w), d, s, t.type, t.variable);
        break;
    }
}

}  // namespace unitio::detail
