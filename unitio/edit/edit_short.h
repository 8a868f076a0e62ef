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

#include <bit>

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

// The integer part and the fraction digits of a magnitude m x 2^e2 (m
// odd) rounded to d <= 18 fraction digits.
struct FixedParts {
    uint64_t integer;
    uint64_t fraction;  // below 10^d
};

// The split at the binary point: the integer part m >> s and the fraction
// f / 2^s, whose d digits are f x 10^d / 2^s = f x 5^d / 2^(s - d) rounded
// by the bits shifted out, exactly, with no division by 10^d and no
// 128-bit product.  False when the integer part or f x 5^d needs more
// than 64 bits (for a real4, f < 2^24: never below 2^64 with d <= 17).
inline bool split_fixed(uint64_t m, int e2, int d, FixedParts *out) {
    if (e2 >= 0) {
        if (std::bit_width(m) + e2 > 64)
            return false;
        *out = {m << e2, 0};
        return true;
    }
    int s = -e2;
    uint64_t integer = s < 64 ? m >> s : 0;
    uint64_t f = s < 64 ? m & ((uint64_t(1) << s) - 1) : m;
    uint64_t p;
    if (__builtin_mul_overflow(f, powers_of_five_64.of[d], &p))
        return false;
    int t = s - d;  // the bits below the last digit shown
    uint64_t fraction;
    if (t <= 0)
        fraction = p << -t;  // below 10^d: f < 2^s
    else if (t <= 64)
        fraction = ((p >> (t - 1)) + 1) >> 1;  // below 2 x 10^18 before the last shift
    else
        fraction = 0;  // p < 2^64 <= 2^(t - 1): below one half
    if (fraction == powers_of_ten_64[d]) {  // the rounding carried into the integer part
        ++integer;
        fraction = 0;
    }
    *out = {integer, fraction};
    return true;
}

// Fw.d of a finite nonzero value with no scale factor, d <= 18, when the
// split at the binary point applies: the field blanked first (its width
// is the descriptor's, so that the stores do not depend on the value),
// then the digits from the right.  False, with nothing written, otherwise.
[[gnu::always_inline]] inline bool put_fixed_split(char *at, int w, int d, char sign, uint64_t bits) {
    Binary64Parts b = split_binary64(bits);
    int zeros = std::countr_zero(b.m);  // a real4 widened has 29 at least
    FixedParts v;
    if (!split_fixed(b.m >> zeros, b.e2 + zeros, d, &v))
        return false;
    int integer_digits = decimal_length(v.integer);  // 1 for "0"
    int length = (sign != 0) + integer_digits + 1 + d;
    bool zero_shown = true;
    if (length > w) {
        if (!(v.integer == 0 && d > 0 && length - 1 == w))
            return asterisks(at, w);
        zero_shown = false;  // the optional zero goes
    }
    copy_small(at, runs.blanks, w);
    char *end = at + w;
    char *p = end - d - 1;  // the point
    if (d <= 8 && integer_digits <= 8 && p - at >= 8) {
        // A word of eight digits each side of the point: the point and
        // the integer part's word (whose own leading zeros are blanks)
        // overwrite the fraction's leading zeros.  (The optional zero
        // goes only in a field with no room before the point.)
        put_eight_digits(uint32_t(v.fraction), end);
        *p = '.';
        put_eight_digits_blank_led(uint32_t(v.integer), integer_digits, p);
    } else {
        put_digits_ending_at(v.fraction, d, end);
        *p = '.';
        if (zero_shown)
            put_digits_ending_at(v.integer, integer_digits, p);
    }
    if (zero_shown)
        p -= integer_digits;
    // The sign or the blank there anyway: a store that does not depend on
    // the sign, which is as often one as the other.
    if (p > at)
        p[-1] = sign ? sign : ' ';
    return true;
}

// Fw.d of a finite nonzero value with the scale factor k, d <= 18, from
// the value times 10^(d + k) rounded to an integer.
inline bool edit_fixed_rounded(const FormatItem &f, int32_t scale, bool plus, uint64_t bits, char *at) {
    char sign = sign_char(bits >> 63, plus);
    int w = f.w, d = f.d;
    if ((sign != 0) + 1 + d > w)  // no value fits
        return asterisks(at, w);
    uint64_t r;
    if (!round_to_fraction_small(bits, int64_t(d) + scale, &r))
        return false;
    return put_fixed(at, w, sign, r, d);
}

// The same field as the formatted statement makes it, inline: split at
// the binary point where it can be.
inline bool edit_fixed(const FormatItem &f, int32_t scale, bool plus, uint64_t bits, char *at) {
    char sign = sign_char(bits >> 63, plus);
    int w = f.w, d = f.d;
    if ((sign != 0) + 1 + d > w)  // no value fits
        return asterisks(at, w);
    if (scale == 0 && put_fixed_split(at, w, d, sign, bits))
        return true;
    uint64_t r;
    if (!round_to_fraction_small(bits, int64_t(d) + scale, &r))
        return false;
    return put_fixed(at, w, sign, r, d);
}

inline bool is_finite_nonzero(uint64_t bits) {
    uint64_t magnitude = bits << 1;
    return magnitude != 0 && (magnitude >> 53) != 0x7ff;
}

// Iw and Iw.m of an integer of any kind given as its magnitude and sign,
// w <= 64: the field blanked first (the stores depend on w alone), then
// the digits from the right, eight in a word where the field has room
// for it, at least m of them, and the sign.  Iw.0 of zero is w blanks.  (Instantiated for 32 and 64 bits: an
// int4's magnitude is divided in 32 bits and never has more than ten
// digits.)
template <typename Unsigned>
[[gnu::always_inline]] inline void put_integer(char *at, int w, const FormatItem &d, Unsigned magnitude, char sign) {
    if (!d.has_minimum && w >= 10 && magnitude < 10000000000ull) [[likely]] {
        // Iw of up to ten digits: the last eight in a word, the first two
        // from a table, blanks where the number has no digit in either,
        // so that the stores are the same for every digit count.
        int n = decimal_length(magnitude);
        if (n > w - (sign != 0)) {
            asterisks(at, w);
            return;
        }
        copy_small(at, runs.blanks, w);
        char *end = at + w;
        Unsigned high = magnitude / 100000000;
        put_eight_digits_blank_led(uint32_t(magnitude - high * 100000000), n < 8 ? n : 8, end);
        memcpy(end - 10, &blank_led_pairs.text[2 * high], 2);
        if (n < w)
            end[-n - 1] = sign ? sign : ' ';  // the sign or the blank there anyway
        return;
    }
    if (d.has_minimum && d.d == 0 && magnitude == 0) {
        copy_small(at, runs.blanks, w);
        return;
    }
    int n = decimal_length(magnitude);
    // m may be up to 2^31 - 1: compared with the room the sign leaves, so
    // that nothing overflows.
    int shown = d.has_minimum && d.d > n ? d.d : n;
    if (shown > w - (sign != 0)) {
        asterisks(at, w);
        return;
    }
    copy_small(at, runs.blanks, w);
    char *end = at + w;
    if (shown <= 10 && w >= 10 && magnitude < 10000000000ull) {
        // Ten columns at the right: the last eight digits in a word and
        // the first two from the table, the columns before the shown
        // digits blanks in either, so that the stores are the same for
        // every digit count.
        Unsigned high = magnitude / 100000000;
        put_eight_digits_blank_led(uint32_t(magnitude - high * 100000000), shown < 8 ? shown : 8, end);
        char pair[2];
        memcpy(pair, &digit_pairs.text[2 * high], 2);
        pair[0] = shown >= 10 ? pair[0] : ' ';
        pair[1] = shown >= 9 ? pair[1] : ' ';
        memcpy(end - 10, pair, 2);
    } else if (shown <= 8 && w >= 8) {
        put_eight_digits_blank_led(uint32_t(magnitude), shown, end);  // m's zeros among them
    } else if (shown >= 9 && shown <= 10 && magnitude < 10000000000ull) {  // w >= shown
        Unsigned high = magnitude / 100000000;
        put_eight_digits(uint32_t(magnitude - high * 100000000), end);
        if (shown == 10)
            memcpy(end - 10, &digit_pairs.text[2 * high], 2);
        else
            end[-9] = char('0' + high);
    } else {
        put_digits_ending_at(magnitude, n, end);
        copy_small(end - shown, runs.zeros, shown - n);
    }
    // The sign or the blank there anyway (see put_fixed_split).
    if (shown < w)
        end[-shown - 1] = sign ? sign : ' ';
}

// Iw and Iw.m of an int4 under a descriptor marked one_pass_integer (I
// with w <= 64).
inline bool edit_integer(const FormatItem &d, int32_t value, bool plus, char *at) {
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    put_integer(at, d.w, d, magnitude, sign_char(value < 0, plus));
    return true;
}

}  // namespace unitio::detail::short_fields

#endif
