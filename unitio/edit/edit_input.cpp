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

// An integer field holds an integer value, never a repeat count: its
// errors say so, as those of a list-directed integer item do.
[[noreturn]] void bad_integer_field(int number, int bits = 32) {
    MessageFor variant = number == 6100 && bits == 16   ? for_int2_item
                         : number == 6100 && bits == 64 ? for_int8_item
                                                        : for_integer_item;
    rt_io_error_for(number, statement.kind, variant);
}

/* 2. Numeric fields. ----------------------------------------------------- */

// A field whose characters lie in the record held: one piece.
struct WholeField {
    const InputField &f;
    template <class Take>
    int64_t each_piece(Take take) const {
        if (f.inside > 0)
            take(f.chars, f.inside);
        return f.beyond;
    }
};

// A field wider than what a long record keeps of itself: its characters
// come in pieces as the record is read (formatted_read.cpp).
struct StreamedField {
    int64_t position, w;
    template <class Take>
    int64_t each_piece(Take take) const {
        FieldPieces pieces = start_field_pieces(position, w);
        const char *chars;
        int64_t n;
        while (next_field_piece(&pieces, &chars, &n))
            take(chars, n);
        return pieces.beyond;
    }
};

// Hands the characters of a numeric field to `take`, in pieces, with the
// blanks dealt with: left out (BN), or zeros once a nonblank has been met
// (BZ).  Returns the count of zeros that the blanks past the record's end
// make (BZ after a nonblank), which it leaves to the caller, and whether
// any character was taken.
template <class Field, class Take>
int64_t clean_numeric(const Field &f, bool blank_zero, bool *any, Take take) {
    char piece[256];
    int n = 0;
    bool nonblank = false;
    int64_t beyond = f.each_piece([&](const char *chars, int64_t count) {
        for (int64_t i = 0; i < count; ++i) {
            char c = chars[i];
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
    });
    if (n)
        take(piece, n);
    *any = nonblank;
    return blank_zero && nonblank ? beyond : 0;
}

// Iw and the integer forms of Bw, Ow, Zw, for an integer of `bits` bits
// (16, 32 or 64): I takes its range, B, O and Z its two's-complement
// pattern.  Stores the value through `store`.
template <class Field, class Store>
void read_integer(const Field &f, FormatOp op, bool blank_zero, int bits, Store store) {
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
        bad_integer_field(error);
    if (!any) {
        store(0);
        return;
    }
    // Blanks past the record's end that BZ makes zeros are digits, as
    // the same blanks inside the record are: "+" then blanks is zero.
    if (zeros > 0)
        digit_seen = true;
    if (!digit_seen)
        bad_integer_field(6101);
    // Zeros that blanks past the record's end make (BZ).
    for (int64_t i = 0; i < zeros && magnitude != 0 && !overflow; ++i) {
        if (magnitude > limit / unsigned(base))
            overflow = true;
        else
            magnitude *= unsigned(base);
    }
    if (overflow || (base == 10 && !negative && magnitude > limit - 1))
        bad_integer_field(6100, bits);
    uint64_t pattern = negative ? 0 - magnitude : magnitude;
    if (bits < 64 && base != 10 && (pattern >> (bits - 1) & 1))
        pattern |= ~uint64_t(0) << bits;  // the pattern's top bit is its sign
    store(int64_t(pattern));
}

// F, E, ES, EN, D and G with a real item: the list-directed syntax with
// blanks dealt with, the last d digits a fraction when no point is given,
// and the value divided by 10^k when no exponent is given.
template <class Field>
void read_real(const Field &f, const FormatItem &d, const FormatState &s, ItemType type,
               void *variable) {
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

// Optional blanks, an optional ".", then T or F; the rest is not looked at.
template <class Field>
void read_logical(const Field &f, int32_t *variable) {
    char letter = 0;  // the first character after the blanks and the point
    bool point_seen = false;
    f.each_piece([&](const char *chars, int64_t n) {
        for (int64_t i = 0; i < n && !letter; ++i) {
            if (chars[i] == ' ' && !point_seen)
                continue;
            if (chars[i] == '.' && !point_seen) {
                point_seen = true;
                continue;
            }
            letter = chars[i];
        }
    });
    if (letter != 'T' && letter != 't' && letter != 'F' && letter != 'f')
        bad_field(6908);
    *variable = letter == 'T' || letter == 't';
}

// Aw into a variable of `length` characters: the rightmost `length`
// characters of a wider field, or the field and blanks after it.
template <class Field>
void read_text(const Field &f, char *variable, int64_t length) {
    int64_t stored = f.each_piece([&](const char *chars, int64_t n) {
        memcpy(variable, chars, size_t(n));
        variable += n;
    });
    memset(variable, ' ', size_t(stored + (length - f.width())));
}

// The part of the field that a text of `length` characters takes, from
// the record held or in pieces.
struct TextPart {
    int64_t from, n;
};
TextPart text_part(int64_t position, int64_t w, int64_t length) {
    return w > length ? TextPart{position + (w - length), length} : TextPart{position, w};
}

struct WholeText : WholeField {
    int64_t width() const { return f.inside + f.beyond; }
};
struct StreamedText : StreamedField {
    int64_t width() const { return w; }
};

// The value of `t` from its field, whatever holds the field's characters.
template <class Field>
void edit_field(const FormatItem &d, const InputTarget &t, const FormatState &s, const Field &f) {
    FormatOp op = d.op == op_g ? op_i : d.op;
    switch (t.type) {
    case type_int4:
        read_integer(f, op, s.blank_zero, 32,
                     [&](int64_t v) { *static_cast<int32_t *>(t.variable) = int32_t(v); });
        break;
    case type_int2:
        read_integer(f, op, s.blank_zero, 16,
                     [&](int64_t v) { *static_cast<int16_t *>(t.variable) = int16_t(v); });
        break;
    case type_int8:
        read_integer(f, op, s.blank_zero, 64,
                     [&](int64_t v) { *static_cast<int64_t *>(t.variable) = v; });
        break;
    case type_logical:
        read_logical(f, static_cast<int32_t *>(t.variable));
        break;
    default:
        read_real(f, d, s, t.type, t.variable);
        break;
    }
}

}  // namespace

void edit_input(const FormatItem &d, const InputTarget &t, const FormatState &s, const char *record,
                int64_t length, int64_t position) {
    FormatOp op = d.op;
    check_item_fits(op, t.type);
    int64_t w = op == op_a && !d.has_width ? t.length : d.w;
    if (op == op_a && t.type != type_text) {
        // The characters of a numeric variable's bytes, as a text of its size.
        int64_t size = numeric_item_size(t.type);
        TextPart part = text_part(position, d.has_width ? d.w : size, size);
        InputField f = field_of(record, length, part.from, part.n);
        read_text(WholeText{{f}}, static_cast<char *>(t.variable), size);
        return;
    }
    if (t.type == type_text) {
        if (t.length > 0) {
            TextPart part = text_part(position, w, t.length);
            InputField f = field_of(record, length, part.from, part.n);
            read_text(WholeText{{f}}, static_cast<char *>(t.variable), t.length);
        }
        return;
    }
    InputField f = field_of(record, length, position, w);
    if ((t.type == type_real4 || t.type == type_real8) && read_usual_real(f, d, s, t.type, t.variable))
        return;
    edit_field(d, t, s, WholeField{f});
}

void edit_input_streamed(const FormatItem &d, const InputTarget &t, const FormatState &s,
                         int64_t position, int64_t w) {
    check_item_fits(d.op, t.type);
    if (d.op == op_a && t.type != type_text) {
        int64_t size = numeric_item_size(t.type);
        TextPart part = text_part(position, w, size);
        read_text(StreamedText{{part.from, part.n}}, static_cast<char *>(t.variable), size);
        return;
    }
    if (t.type == type_text) {
        if (t.length > 0) {
            TextPart part = text_part(position, w, t.length);
            read_text(StreamedText{{part.from, part.n}}, static_cast<char *>(t.variable), t.length);
        }
        return;
    }
    edit_field(d, t, s, StreamedField{position, w});
}

}  // namespace unitio::detail
