// Decimal digits of binary64 values, rounded to a chosen number of
// significant digits or at a chosen place after the point, a remainder of
// exactly one half rounding away from zero.  Used by the edit descriptors
// of formatted output and by the list-directed text of a real8 item.
//
// Every result is exact: it is the rounding of the value's exact binary
// value, never of a nearer decimal.  Integer arithmetic only, so nothing
// here raises a floating-point exception or depends on the rounding mode.
#ifndef UNITIO_DECIMAL_H
#define UNITIO_DECIMAL_H

#include <stddef.h>
#include <stdint.h>

#include "unitio/number/digits.h"

namespace unitio::detail {

// A binary64 has at most 767 significant decimal digits; a rounding that
// asks for more gets the exact digits, the rest being zeros.
constexpr int decimal_digits_max = 800;

// A rounded magnitude: 0.d1 d2 ... d(count) x 10^exponent, with d1 not 0,
// followed by as many zeros as its use needs; count 0 is the value 0.
// Trailing zeros may be held among the digits or left out.
struct DecimalDigits {
    int count;                        // digits held in `digit`
    int64_t exponent;                 // the power of ten of 0.d1d2...
    char digit[decimal_digits_max];   // ASCII '0'..'9'
};

// The magnitude of the finite binary64 `bits` rounded to `significant`
// digits (at least 1).  A nonzero value gives count >= 1.
void round_to_significant(uint64_t bits, int64_t significant, DecimalDigits *out);

// The magnitude of the finite binary64 `bits` times 10^scale, rounded to
// `fraction` digits after the point (fraction >= 0); count 0 when that
// rounds to zero.
void round_to_fraction(uint64_t bits, int64_t scale, int64_t fraction, DecimalDigits *out);

// The same as integers, for the usual cases, without digits to copy:
// |x| (finite, nonzero) rounded to n significant digits (1 <= n <= 19)
// as an integer of exactly n digits and the exponent X of 0.ddd x 10^X;
// and the integer nearest |x| x 10^q, a half rounding up.  Each returns
// false when its fast ways cannot decide or the integer needs more than
// 64 bits; the digit forms above always answer.
bool round_to_significant_integer(uint64_t bits, int n, uint64_t *digits, int *exponent);
bool round_to_fraction_integer(uint64_t bits, int64_t q, uint64_t *r);

// The parts of the magnitude of a binary64: m x 2^e2, m < 2^53.
struct Binary64Parts {
    uint64_t m;
    int e2;
};

inline Binary64Parts split_binary64(uint64_t bits) {
    uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    int biased = int((bits >> 52) & 0x7ff);
    if (biased == 0)
        return {fraction, -1074};
    return {fraction | (uint64_t(1) << 52), biased - 1075};
}

// 5^0 .. 5^27: for q up to this, m x 5^q is an exact 128-bit product.
constexpr int exact_power_max = 27;  // 5^27 < 2^63

struct PowersOfFive {
    uint64_t of[exact_power_max + 1];
    constexpr PowersOfFive() : of() {
        uint64_t p = 1;
        for (int q = 0; q <= exact_power_max; ++q, p *= 5)
            of[q] = p;
    }
};
inline constexpr PowersOfFive powers_of_five_64;

// The nearest integer to `value` / 2^r (r >= 0), a half rounding up:
// false when it needs more than 64 bits.
inline bool round_shifted(unsigned __int128 value, int r, uint64_t *out) {
    if (r >= 128) {  // value < 2^117: far below one half
        *out = 0;
        return true;
    }
    if (r == 0) {
        if (value >> 64)
            return false;
        *out = uint64_t(value);
        return true;
    }
    unsigned __int128 kept = value >> r;
    bool up = (value >> (r - 1)) & 1;
    if (kept >> 64 || (up && uint64_t(kept) == ~uint64_t(0)))
        return false;
    *out = uint64_t(kept) + up;
    return true;
}

// The integer nearest m x 2^e2 x 10^q for 0 <= q <= exact_power_max,
// exactly: m x 5^q shifted by e2 + q.
inline bool round_small_power(Binary64Parts b, int q, uint64_t *out) {
    unsigned __int128 product = (unsigned __int128)b.m * powers_of_five_64.of[q];  // < 2^116
    int shift = b.e2 + q;
    if (shift >= 0) {
        if (product >> 64 || shift > 63 || (product << shift) >> 64)
            return false;
        *out = uint64_t(product << shift);
        return true;
    }
    return round_shifted(product, -shift, out);
}

// round_to_fraction_integer with its usual case inline: a value with a
// fraction part and 0 <= q <= exact_power_max.  (The rest is left out of
// line, where it does not slow the making of the usual field.)
inline bool round_to_fraction_small(uint64_t bits, int64_t q, uint64_t *r) {
    Binary64Parts b = split_binary64(bits);
    if (q < 0 || q > exact_power_max || b.e2 + q >= 0)
        return round_to_fraction_integer(bits, q, r);
    return round_shifted((unsigned __int128)b.m * powers_of_five_64.of[q], -int(b.e2 + q), r);
}

// The entry of the table of powers of ten for 10^q: its 128 leading
// bits, truncated, and the power of two they are scaled by; false for a q
// outside the table (-345 .. 345).  For the tests, which recompute it.
bool power_of_ten_entry(int q, uint64_t *high, uint64_t *low, int *power);

// The decimal exponent X of the exact magnitude of the finite nonzero
// binary64 `bits`: 10^(X-1) <= |x| < 10^X.
int decimal_exponent(uint64_t bits);


}  // namespace unitio::detail

#endif
