/*
 * Output editing: the field that a data edit descriptor makes of one item.
 *
 *   1. Where the field goes: in one piece into the record (or a caller's
 *      buffer), or piece by piece for a field too wide for that.
 *   2. Integers: I, B, O, Z.
 *   3. Reals: F, E, D, ES, EN, G, from the exact value's digits rounded
 *      half away from zero (decimal.h); infinities and NaNs.
 *   4. Logical and text items: L, A; G of any item; the items' types.
 *
 * Every numeric field is right-justified; a text that needs more than
 * the field's width makes the field asterisks.  Lengths are counted in
 * 64 bits: widths, digit counts and the scale factor are each up to
 * 2^31 - 1, and a field never needs memory of its width.
 */
#include <string.h>

#include <bit>
#include <initializer_list>

#include "unitio/number/decimal.h"
#include "unitio/edit/edit.h"
#include "unitio/edit/edit_short.h"
#include "unitio/statement/statement.h"
#include "unitio/frame/frame.h"

namespace unitio::detail {

namespace {

/* 1. Where the field goes. ----------------------------------------------- */

constexpr int64_t one_piece_max = 4096;  // widest field made in one piece

struct FieldOut {
    char *at;              // the next character, when made in one piece
    OutputRecord *record;  // otherwise the record, and
    int64_t position;      // where the next characters go

    void put(const char *p, int64_t n) {
        if (n <= 0)
            return;
        if (at) {
            memcpy(at, p, size_t(n));
            at += n;
        } else {
            record_put(record, position, p, n);
            position += n;
        }
    }
    void fill(char c, int64_t n) {
        if (n <= 0)
            return;
        if (at) {
            memset(at, c, size_t(n));
            at += n;
        } else {
            record_fill(record, position, c, n);
            position += n;
        }
    }
    void put(char c) { put(&c, 1); }
};

int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }

struct Sign {
    char c;
    int length;
};

Sign sign_of(bool negative, bool plus) {
    if (negative)
        return {'-', 1};
    if (plus)
        return {'+', 1};
    return {0, 0};
}

void put_sign(FieldOut &out, Sign s) {
    if (s.length)
        out.put(s.c);
}

/* 2. Integers. ----------------------------------------------------------- */

// An integer of `bits` bits (16, 32 or 64): I shows its sign and decimal
// digits, B, O and Z the digits of its two's-complement pattern of that
// size.  `one_pass`: an I field of up to 64 columns made in one piece
// goes the way of the usual int4 field (edit_short.h); the tests turn it
// off to hold that way against this one.
void edit_integer(FieldOut &out, const FormatItem &d, int64_t value, int bits, bool plus,
                  bool one_pass = true) {
    int64_t w = d.w;
    uint64_t magnitude = uint64_t(value);
    if (bits < 64)
        magnitude &= (uint64_t(1) << bits) - 1;
    Sign sign{0, 0};
    unsigned base = 10;
    switch (d.op) {
    case op_b: base = 2; break;
    case op_o: base = 8; break;
    case op_z: base = 16; break;
    default:
        magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
        sign = sign_of(value < 0, plus);
        break;
    }
    if (one_pass && base == 10 && out.at && w <= short_fields::short_max) {
        short_fields::put_integer(out.at, int(w), d, magnitude, sign.length ? sign.c : 0);
        out.at += w;
        return;
    }
    if (d.has_minimum && d.d == 0 && magnitude == 0) {
        out.fill(' ', w);  // Iw.0 of zero: no digit at all
        return;
    }
    char digits[64];
    int n = 0;
    static const char symbols[] = "0123456789ABCDEF";
    do {
        digits[63 - n++] = symbols[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    int64_t shown = d.has_minimum && d.d > n ? d.d : n;
    int64_t length = sign.length + shown;
    if (length > w) {
        out.fill('*', w);
        return;
    }
    out.fill(' ', w - length);
    put_sign(out, sign);
    out.fill('0', shown - n);
    out.put(digits + 64 - n, n);
}

/* 3. Reals. -------------------------------------------------------------- */

bool negative_bits(uint64_t bits) { return bits >> 63; }

// The digits of `r` from index `from`, `n` of them: zeros beyond those held.
void put_rounded_digits(FieldOut &out, const DecimalDigits &r, int64_t from, int64_t n) {
    int64_t held = from < r.count ? min64(r.count - from, n) : 0;
    if (held > 0)
        out.put(r.digit + from, held);
    out.fill('0', n - (held > 0 ? held : 0));
}

// The start of a number's text of `length` characters in `w` columns:
// blanks, the sign, the integer digits of `r` (or "0" when there are
// none) and the point.  The "0" goes when the field is one short of it
// and `zero_optional`; asterisks fill a field the text cannot fit (false).
bool put_up_to_point(FieldOut &out, int64_t w, int64_t length, Sign sign, const DecimalDigits &r,
                     int64_t integer_digits, bool zero_optional) {
    bool zero_shown = true;
    if (length > w) {
        if (integer_digits != 0 || !zero_optional || length - 1 != w) {
            out.fill('*', w);
            return false;
        }
        zero_shown = false;
        --length;
    }
    out.fill(' ', w - length);
    put_sign(out, sign);
    if (integer_digits)
        put_rounded_digits(out, r, 0, integer_digits);
    else if (zero_shown)
        out.put('0');
    out.put('.');
    return true;
}

// Fixed form: `r` rounded to `d` fraction digits, in `w` columns.  An
// integer part of 0 is shown as "0", left out only when the field is one
// short of it and some fraction digit follows.
void put_fixed(FieldOut &out, int64_t w, Sign sign, const DecimalDigits &r, int64_t d) {
    int64_t x = r.count ? r.exponent : 0;  // integer digits when positive
    int64_t integer_digits = x > 0 ? x : 0;
    int64_t length = sign.length + (integer_digits ? integer_digits : 1) + 1 + d;
    if (!put_up_to_point(out, w, length, sign, r, integer_digits, d > 0))
        return;
    int64_t leading = x < 0 ? min64(-x, d) : 0;
    out.fill('0', leading);
    put_rounded_digits(out, r, integer_digits, d - leading);
}

// The exponent part of E, D, ES and EN editing.
struct Exponent {
    char head[2];       // the letter and the sign, or the sign alone
    int head_length;
    int64_t zeros;      // leading zeros of the digits
    char digits[20];
    int digit_count;
    int64_t length;     // of the whole part; -1 when it cannot be shown
};

Exponent exponent_part(int64_t x, int32_t e, char letter) {
    Exponent p{};
    uint64_t magnitude = uint64_t(x < 0 ? -x : x);
    char digits[24];
    int n = decimal_length(magnitude);
    put_digits_ending_at(magnitude, n, digits + n);
    memcpy(p.digits, digits, sizeof p.digits);
    p.digit_count = n;
    char sign = x < 0 ? '-' : '+';
    if (e > 0) {
        if (n > e) {
            p.length = -1;
            return p;
        }
        p.head[0] = letter;
        p.head[1] = sign;
        p.head_length = 2;
        p.zeros = e - n;
        p.length = 2 + int64_t(e);
        return p;
    }
    if (magnitude > 999) {
        p.length = -1;
        return p;
    }
    if (magnitude > 99) {  // three digits, in the letter's place
        p.head[0] = sign;
        p.head_length = 1;
        p.zeros = 0;
        p.length = 4;
        return p;
    }
    p.head[0] = letter;
    p.head[1] = sign;
    p.head_length = 2;
    p.zeros = 2 - n;
    p.length = 4;
    return p;
}

// d1 ... d(integer_digits) "." zeros d... in the scientific forms, with
// "0." in place of the integer digits when there are none.
struct Mantissa {
    int64_t integer_digits;  // digits of r before the point; 0: "0."
    int64_t zeros;           // zeros right after the point
    int64_t fraction;        // digits of r after them
    bool optional_zero;      // the "0" of "0." may be left out when one short
};

void put_scientific(FieldOut &out, int64_t w, Sign sign, const DecimalDigits &r, const Mantissa &m,
                    const Exponent &x) {
    if (x.length < 0) {
        out.fill('*', w);
        return;
    }
    int64_t length = sign.length + (m.integer_digits ? m.integer_digits : 1) + 1 + m.zeros +
                     m.fraction + x.length;
    if (!put_up_to_point(out, w, length, sign, r, m.integer_digits,
                         m.optional_zero && m.zeros + m.fraction > 0))
        return;
    out.fill('0', m.zeros);
    put_rounded_digits(out, r, m.integer_digits, m.fraction);
    out.put(x.head, x.head_length);
    out.fill('0', x.zeros);
    out.put(x.digits, x.digit_count);
}

// The least text the descriptor can make, before any digit is known: more
// than w means asterisks whatever the value.
bool fits_at_all(int64_t w, int64_t least) { return least <= w; }

// Whether E and D editing can show the scale factor k with d digits:
// -d < k < d + 2.
bool scale_fits_exponential(const RealEdit &f) {
    int64_t d = f.d, k = f.k;
    return k > -d && k < d + 2;
}

// Ew.d[Ee] and Dw.d with the scale factor k.
int put_exponential(FieldOut &out, const RealEdit &f, uint64_t bits, Sign sign, char letter) {
    int64_t d = f.d, k = f.k;
    if (!scale_fits_exponential(f))
        return 6904;
    bool zero = (bits << 1) == 0;
    Mantissa m;
    if (k <= 0 || zero) {
        m = {0, k <= 0 ? -k : 0, k <= 0 ? d + k : d - k + 1, true};
    } else {
        m = {k, 0, d - k + 1, false};
    }
    int64_t least = sign.length + 1 + m.zeros + m.fraction + (f.e ? 2 + int64_t(f.e) : 4) +
                    (m.integer_digits > 1 ? m.integer_digits - 1 : 0);
    if (!fits_at_all(f.w, least)) {
        out.fill('*', f.w);
        return 0;
    }
    DecimalDigits r;
    int64_t x = 0;
    if (zero) {
        r.count = 0;
        r.exponent = 0;
    } else {
        round_to_significant(bits, k <= 0 ? d + k : d + 1, &r);
        x = r.exponent - k;
    }
    put_scientific(out, f.w, sign, r, m, exponent_part(x, f.e, letter));
    return 0;
}

// ESw.d[Ee]: one nonzero digit before the point.
void put_scientific_form(FieldOut &out, const RealEdit &f, uint64_t bits, Sign sign) {
    int64_t d = f.d;
    Mantissa m{1, 0, d, false};
    if (!fits_at_all(f.w, sign.length + 2 + d + (f.e ? 2 + int64_t(f.e) : 4))) {
        out.fill('*', f.w);
        return;
    }
    DecimalDigits r;
    int64_t x = 0;
    if ((bits << 1) == 0) {
        r.count = 0;
    } else {
        round_to_significant(bits, d + 1, &r);
        x = r.exponent - 1;
    }
    put_scientific(out, f.w, sign, r, m, exponent_part(x, f.e, 'E'));
}

// ENw.d[Ee]: one to three integer digits, the exponent a multiple of 3.
void put_engineering_form(FieldOut &out, const RealEdit &f, uint64_t bits, Sign sign) {
    int64_t d = f.d;
    if (!fits_at_all(f.w, sign.length + 2 + d + (f.e ? 2 + int64_t(f.e) : 4))) {
        out.fill('*', f.w);
        return;
    }
    DecimalDigits r;
    Mantissa m{1, 0, d, false};
    int64_t x = 0;
    if ((bits << 1) == 0) {
        r.count = 0;
    } else {
        auto integer_digits = [](int64_t exponent) { return ((exponent - 1) % 3 + 3) % 3 + 1; };
        int64_t exponent = decimal_exponent(bits);
        round_to_significant(bits, integer_digits(exponent) + d, &r);
        m.integer_digits = integer_digits(r.exponent);  // a carry may begin the next group
        x = r.exponent - m.integer_digits;
    }
    put_scientific(out, f.w, sign, r, m, exponent_part(x, f.e, 'E'));
}

// Gw.d[Ee]: fixed form in w - n columns and n blanks for magnitudes that
// round to [0.1, 10^d), otherwise E editing.
int put_general(FieldOut &out, const RealEdit &f, uint64_t bits, Sign sign) {
    int64_t n = f.e ? int64_t(f.e) + 2 : 4;
    int64_t fixed_width = int64_t(f.w) - n;
    bool zero = (bits << 1) == 0;
    DecimalDigits r;
    int64_t fraction;
    if (zero) {
        r.count = 0;
        r.exponent = 0;
        fraction = f.d > 0 ? f.d - 1 : 0;
    } else {
        if (f.d == 0)
            return put_exponential(out, f, bits, sign, 'E');
        round_to_significant(bits, f.d, &r);
        if (r.exponent < 0 || r.exponent > f.d)
            return put_exponential(out, f, bits, sign, 'E');
        fraction = f.d - r.exponent;  // the digits r holds, every one after the point's place
    }
    if (fixed_width < 1) {
        out.fill('*', f.w);
        return 0;
    }
    put_fixed(out, fixed_width, sign, r, fraction);
    out.fill(' ', n);
    return 0;
}

// Infinities and NaNs: "Infinity" or "Inf" with its sign, or "NaN".
bool put_non_finite(FieldOut &out, int64_t w, uint64_t bits, bool plus) {
    if (((bits >> 52) & 0x7ff) != 0x7ff)
        return false;
    if (bits << 12) {  // a NaN has no sign
        if (w < 3) {
            out.fill('*', w);
        } else {
            out.fill(' ', w - 3);
            out.put("NaN", 3);
        }
        return true;
    }
    Sign sign = sign_of(negative_bits(bits), plus);
    const char *word = w >= 8 + sign.length ? "Infinity" : "Inf";
    int64_t length = sign.length + int64_t(strlen(word));
    if (length > w) {
        out.fill('*', w);
        return true;
    }
    out.fill(' ', w - length);
    put_sign(out, sign);
    out.put(word, int64_t(strlen(word)));
    return true;
}

int edit_real(FieldOut &out, const RealEdit &f, uint64_t bits) {
    // E and D refuse a scale factor they cannot show whatever the value,
    // an infinity or a NaN too.
    if ((f.op == op_e || f.op == op_d) && !scale_fits_exponential(f))
        return 6904;
    if (put_non_finite(out, f.w, bits, f.plus))
        return 0;
    Sign sign = sign_of(negative_bits(bits), f.plus);
    switch (f.op) {
    case op_f: {
        if (!fits_at_all(f.w, sign.length + 1 + int64_t(f.d))) {
            out.fill('*', f.w);
            return 0;
        }
        DecimalDigits r;
        round_to_fraction(bits, f.k, f.d, &r);
        put_fixed(out, f.w, sign, r, f.d);
        return 0;
    }
    case op_e: return put_exponential(out, f, bits, sign, 'E');
    case op_d: return put_exponential(out, f, bits, sign, 'D');
    case op_es: put_scientific_form(out, f, bits, sign); return 0;
    case op_en: put_engineering_form(out, f, bits, sign); return 0;
    default: return put_general(out, f, bits, sign);
    }
}

/* 4. Logical and text items; the items' types. --------------------------- */

void edit_logical(FieldOut &out, int64_t w, int32_t value) {
    out.fill(' ', w - 1);
    out.put(value ? 'T' : 'F');
}


}  // namespace

static const char *descriptor_name(FormatOp op) {
    static const char *const names[] = {"I", "B", "O", "Z", "F", "E", "ES", "EN", "D", "G", "L", "A"};
    return names[size_t(op)];
}

[[noreturn]] static void item_does_not_fit(FormatOp op, ItemType type) {
    static const char *const items[] = {"an integer item",  "a real item",
                                        "a double precision item", "a logical item",
                                        "a character item", "an integer*2 item",
                                        "an integer*8 item"};
    char text[96];
    size_t n = 0;
    for (const char *part : {"format: ", descriptor_name(op), " edit descriptor for ", items[type]}) {
        size_t len = strlen(part);
        memcpy(text + n, part, len);
        n += len;
    }
    rt_io_error_text(6902, statement.kind, text, n);
}

void check_item_fits(FormatOp op, ItemType type) {
    bool real = type == type_real4 || type == type_real8;
    bool fits;
    switch (op) {
    case op_i: case op_b: case op_o: case op_z: fits = is_integer_type(type); break;
    case op_f: case op_e: case op_es: case op_en: case op_d: fits = real; break;
    case op_l: fits = type == type_logical; break;
    case op_a: fits = type == type_text || numeric_item_size(type) != 0; break;
    default: fits = true; break;  // G takes every item
    }
    if (!fits)
        item_does_not_fit(op, type);
}

int edit_real_field_general(const RealEdit &edit, uint64_t bits, char *out) {
    FieldOut field{out, nullptr, 0};
    return edit_real(field, edit, bits);
}

void edit_integer_field(const FormatItem &d, int64_t value, int bits, bool plus, char *out,
                        bool one_pass) {
    FieldOut field{out, nullptr, 0};
    edit_integer(field, d, value, bits, plus, one_pass);
}

int edit_real_field(const RealEdit &edit, uint64_t bits, char *out) {
    FormatItem d{};
    d.op = edit.op;
    d.w = edit.w;
    d.d = edit.d;
    d.e = edit.e;
    if (edit.w <= 64 && edit.op != op_en && edit.d <= 18 &&
        edit_short_real(d, edit.k, edit.plus, bits, out))
        return 0;
    FieldOut field{out, nullptr, 0};
    return edit_real(field, edit, bits);
}

// A or Aw of a numeric item: the characters of its bytes in memory, as
// a text of that many characters.
static int64_t edit_numeric_as_text(const FormatItem &d, const OutputValue &v, OutputRecord *record,
                                    int64_t position) {
    unsigned char bytes[8];
    int size = numeric_item_size(v.type);
    if (v.type == type_real4) {
        uint32_t bits = narrowed_real4_bits(v.real_bits);
        memcpy(bytes, &bits, 4);
    } else if (v.type == type_real8 || v.type == type_int8) {
        memcpy(bytes, &v.real_bits, 8);
    } else if (v.type == type_int2) {
        int16_t value = int16_t(v.integer);
        memcpy(bytes, &value, 2);
    } else {
        memcpy(bytes, &v.integer, 4);
    }
    OutputValue as_text{type_text, 0, 0, reinterpret_cast<const char *>(bytes), size};
    return edit_output(d, as_text, FormatState{}, record, position);
}

// Every field, the one-pass paths' cases too.
int64_t edit_output(const FormatItem &d, const OutputValue &v, const FormatState &state,
                    OutputRecord *record, int64_t position) {
    FormatOp op = d.op;
    check_item_fits(op, v.type);
    if (op == op_a && v.type != type_text)
        return edit_numeric_as_text(d, v, record, position);
    int64_t w = op == op_a && !d.has_width ? v.length : d.w;
    if (w <= 0)
        return position;  // A of an empty text
    if (position > record_length_max - w)
        rt_io_error(6906, statement.kind);
    FieldOut out{nullptr, record, position};
    if (w <= one_piece_max)
        out.at = record_room(record, position, w);
    switch (v.type) {
    case type_int4:
    case type_int2:
    case type_int8: {
        int bits = v.type == type_int2 ? 16 : v.type == type_int8 ? 64 : 32;
        int64_t value = v.type == type_int8 ? int64_t(v.real_bits) : v.integer;
        if (op == op_g) {
            FormatItem as_i = d;
            as_i.op = op_i;
            as_i.has_minimum = false;
            edit_integer(out, as_i, value, bits, state.sign_plus);
        } else {
            edit_integer(out, d, value, bits, state.sign_plus);
        }
        break;
    }
    case type_logical:
        edit_logical(out, w, v.integer);
        break;
    case type_text:
        if (v.length >= w) {
            out.put(v.text, w);
        } else {
            out.fill(' ', w - v.length);
            out.put(v.text, v.length);
        }
        break;
    default: {
        RealEdit f{op, d.w, d.d, d.e, state.scale, state.sign_plus};
        // An E or D field that cannot be made: the error comes first.
        if (edit_real(out, f, v.real_bits) != 0)
            rt_io_error(6904, statement.kind);
        break;
    }
    }
    return position + w;
}

}  // namespace unitio::detail
