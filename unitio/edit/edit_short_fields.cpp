/*
 * Fields of up to 64 columns for the usual values, made in one pass: the
 * value rounded to an integer of at most 19 digits (decimal.h), the
 * field's length worked out, and its text written from the right straight
 * into its place, with stores that stay inside the field.  They make
 * exactly the fields of the general editing in edit_output.cpp, which
 * takes every case declined here (a rounding the fast ways cannot decide,
 * more digits than an integer holds, infinities and NaNs).
 *
 * The integer and fixed-form fields, and the pieces every one-pass field
 * is made of, are inline in edit_short.h; here are E, D, ES and the two
 * forms of G, from their digits.
 */
#include <string.h>

#include "unitio/number/decimal.h"
#include "unitio/edit/edit.h"
#include "unitio/edit/edit_short.h"

namespace unitio::detail {

namespace {

using namespace short_fields;

// The longest exponent part the one-pass fields make: Ee with e up to
// the field's width, its letter and its sign.  A wider one cannot fit.
constexpr int exponent_part_max = short_max + 2;

// The exponent part, ending at `end` of a buffer of at least
// exponent_part_max bytes: its length, or -1 when it cannot be shown
// (asterisks).
int put_exponent(char *end, int x, int e, char letter) {
    unsigned magnitude = unsigned(x < 0 ? -x : x);
    char sign = x < 0 ? '-' : '+';
    if (e > 0) {
        int n = decimal_length(magnitude);
        if (n > e || e > short_max)
            return -1;
        memset(end - e, '0', size_t(e));
        put_digits_ending_at(magnitude, n, end);
        end[-e - 1] = sign;
        end[-e - 2] = letter;
        return e + 2;
    }
    if (magnitude > 999)
        return -1;
    if (magnitude > 99) {
        put_digits_ending_at(magnitude, 3, end);
        end[-4] = sign;
        return 4;
    }
    put_digits_ending_at(magnitude, 2, end);
    end[-3] = sign;
    end[-4] = letter;
    return 4;
}

// r (n digits) with `integer_digits` of them before the point (0: "0.",
// whose 0 may be left out when the field is one short), `zeros` zeros
// after the point, then the rest of r, then the exponent part of x.
bool put_scientific(char *at, int w, char sign, uint64_t r, int n, int integer_digits, int zeros,
                    int x, int e, char letter) {
    char exponent[exponent_part_max];
    int exponent_length = put_exponent(exponent + sizeof exponent, x, e, letter);
    if (exponent_length < 0)
        return asterisks(at, w);
    int fraction = n - integer_digits;
    int length = (sign != 0) + (integer_digits ? integer_digits : 1) + 1 + zeros + fraction +
                 exponent_length;
    bool zero_shown = true;
    if (length > w) {
        if (!(integer_digits == 0 && zeros + fraction > 0 && length - 1 == w))
            return asterisks(at, w);
        zero_shown = false;
    }
    char *p = at + w - exponent_length;
    copy_small(p, exponent + sizeof exponent - exponent_length, exponent_length);
    uint64_t integer = put_low_digits(r, fraction, p);
    p -= fraction;
    copy_small(p - zeros, runs.zeros, zeros);
    p -= zeros;
    *--p = '.';
    if (integer_digits) {
        put_digits_ending_at(integer, integer_digits, p);
        p -= integer_digits;
    } else if (zero_shown) {
        *--p = '0';
    }
    return lead_with(at, p, sign);
}

}  // namespace

/* The real fields. ------------------------------------------------------ */

bool edit_short_real(const FormatItem &f, int32_t scale, bool plus, uint64_t bits, char *at) {
    int w = f.w;
    if (!is_finite_nonzero(bits))
        return false;
    char sign = sign_char(bits >> 63, plus);
    int d = f.d;
    switch (f.op) {
    case op_f:  // (the formatted statement's Fw.d is edit_fixed, inline there)
        return edit_fixed_rounded(f, scale, plus, bits, at);
    case op_e:
    case op_d: {
        int k = scale;
        if (k <= -d || k >= d + 2)
            return false;  // the general path reports it
        int n = k <= 0 ? d + k : d + 1;
        uint64_t r;
        int x;
        if (!round_to_significant_integer(bits, n, &r, &x))
            return false;
        return put_scientific(at, w, sign, r, n, k > 0 ? k : 0, k < 0 ? -k : 0, x - k, f.e,
                              f.op == op_d ? 'D' : 'E');
    }
    case op_es: {
        uint64_t r;
        int x;
        if (!round_to_significant_integer(bits, d + 1, &r, &x))
            return false;
        return put_scientific(at, w, sign, r, d + 1, 1, 0, x - 1, f.e, 'E');
    }
    case op_g: {
        if (d == 0)
            return false;
        uint64_t r;
        int x;
        if (!round_to_significant_integer(bits, d, &r, &x))
            return false;
        int n = f.e ? f.e + 2 : 4;
        if (x >= 0 && x <= d) {
            // Fixed form in w - n columns, n blanks after it.
            if (w - n < 1)
                return asterisks(at, w);
            put_fixed(at, w - n, sign, r, d - x);
            copy_small(at + w - n, runs.blanks, n);
            return true;
        }
        int k = scale;
        if (k <= -d || k >= d + 2)
            return false;
        int s = k <= 0 ? d + k : d + 1;
        if (s != d && !round_to_significant_integer(bits, s, &r, &x))
            return false;
        return put_scientific(at, w, sign, r, s, k > 0 ? k : 0, k < 0 ? -k : 0, x - k, f.e, 'E');
    }
    default:
        return false;
    }
}

}  // namespace unitio::detail
