// The one-pass making of the usual fields, inline: the pieces that the
// integer and fixed-form fields are made of, which the formatted output
// statement calls for its usual items without a call of their own, and
// which the other one-pass fields (edit_short_fields.cpp) build on.
//
// A field of up to 64 columns is made from the right straight into its
// place, once its length is known, with stores that stay inside it.
#ifndef UNITIO_EDIT_SHORT_H
#define UNITIO_EDIT_SHORT_H

#include <string.h>

#include "unitio/number/decimal.h"
#include "unitio/format/format.h"

namespace unitio::detail::short_fields {

/* 1. Runs of one character. ---------------------------------------------- */

inline constexpr int short_max = 64;

struct Runs {
    char blanks[short_max], stars[short_max], zeros[short_max];
    constexpr Runs() : blanks(), stars(), zeros() {
        for (int i = 0; i < short_max; ++i) {
            blanks[i] = ' ';
            stars[i] = '*';
            zeros[i] = '0';
        }
    }
};
inline constexpr Runs runs;

template <size_t N> inline void copy_fixed(char *to, const char *from) { memcpy(to, from, N); }

// Copies n (0..64) bytes with two overlapping stores of a fixed size, so
// that no byte outside [to, to + n) is written.
inline void copy_small(char *to, const char *from, long n) {
    if (n >= 16) {
        if (n >= 32) {
            copy_fixed<32>(to, from);
            copy_fixed<32>(to + n - 32, from + n - 32);
        } else {
            copy_fixed<16>(to, from);
            copy_fixed<16>(to + n - 16, from + n - 16);
        }
    } else if (n >= 4) {
        if (n >= 8) {
            copy_fixed<8>(to, from);
            copy_fixed<8>(to + n - 8, from + n - 8);
        } else {
            copy_fixed<4>(to, from);
            copy_fixed<4>(to + n - 4, from + n - 4);
        }
    } else {
        for (long i = 0; i < n; ++i)
            to[i] = from[i];
    }
}

inline bool asterisks(char *at, int w) {
    copy_small(at, runs.stars, w);
    return true;
}

inline char sign_char(bool negative, bool plus) { return negative ? '-' : plus ? '+' : 0; }

// Ends a field written from the right: the sign before `p`, blanks from
// the field's start to there.
inline bool lead_with(char *at, char *p, char sign) {
    if (sign)
        *--p = sign;
    copy_small(at, runs.blanks, p - at);
    return true;
}

// Fixed form of r / 10^fraction (fraction <= 18): the integer digits
// without leading zeros ("0" for none, left out when the field is one
// short and a fraction digit follows), ".", the fraction digits.
inline bool put_fixed(char *at, int w, char sign, uint64_t r, int fraction) {
    int digits = decimal_length(r);
    bool zero_integer = digits <= fraction;  // r < 10^fraction
    int integer_digits = zero_integer ? 1 : digits - fraction;
    int length = (sign != 0) + integer_digits + 1 + fraction;
    if (length > w) {
        if (!(zero_integer && fraction > 0 && length - 1 == w))
            return asterisks(at, w);
        integer_digits = 0;  // the optional zero goes
    }
    char *p = at + w;
    uint64_t integer = put_low_digits(r, fraction, p);
    p -= fraction;
    *--p = '.';
    if (integer_digits) {
        put_digits_ending_at(integer, integer_digits, p);
        p -= integer_digits;
    }
    return lead_with(at, p, sign);
}

// Fw.d of a finite nonzero value with the scale factor k, d <= 18.
inline bool edit_fixed(const FormatItem &f, int32_t scale, bool plus, uint64_t bits, char *at) {
    char sign = sign_char(bits >> 63, plus);
    int w = f.w, d = f.d;
    if ((sign != 0) + 1 + d > w)  // no value fits
        return asterisks(at, w);
    uint64_t r;
    if (!round_to_fraction_small(bits, int64_t(d) + scale, &r))
        return false;
    return put_fixed(at, w, sign, r, d);
}

inline bool is_finite_nonzero(uint64_t bits) {
    uint64_t magnitude = bits << 1;
    return magnitude != 0 && (magnitude >> 53) != 0x7ff;
}

// Iw and Iw.m.
inline bool edit_integer(const FormatItem &d, int32_t value, bool plus, char *at) {
    int w = d.w;
    if (d.op != op_i || w > short_max || (d.has_minimum && d.d == 0 && value == 0))
        return false;
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    char sign = sign_char(value < 0, plus);
    int n = decimal_length(magnitude);
    // m may be up to 2^31 - 1: compared with the room the sign leaves, so
    // that nothing overflows.
    int shown = d.has_minimum && d.d > n ? d.d : n;
    if (shown > w - (sign != 0))
        return asterisks(at, w);
    char *p = at + w;
    put_digits_ending_at(magnitude, n, p);
    p -= n;
    copy_small(p - (shown - n), runs.zeros, shown - n);
    return lead_with(at, p - (shown - n), sign);
}

}  // namespace unitio::detail::short_fields

#endif
