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

#include "unitio/digits.h"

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

// The usual case of round_to_fraction_integer, inline: 0 <= q <= 27, where
// m x 5^q is an exact 128-bit product (|x| = m x 2^e2, m < 2^53).
inline bool round_to_fraction_small(uint64_t bits, int q, uint64_t *r) {
    using u128 = unsigned __int128;
    static constexpr uint64_t fives[28] = {1ull, 5ull, 25ull, 125ull, 625ull, 3125ull, 15625ull, 78125ull,
                                    390625ull, 1953125ull, 9765625ull, 48828125ull, 244140625ull,
                                    1220703125ull, 6103515625ull, 30517578125ull, 152587890625ull,
                                    762939453125ull, 3814697265625ull, 19073486328125ull,
                                    95367431640625ull, 476837158203125ull, 2384185791015625ull,
                                    11920928955078125ull, 59604644775390625ull, 298023223876953125ull,
                                    1490116119384765625ull, 7450580596923828125ull};
    if (q < 0 || q > 27)
        return round_to_fraction_integer(bits, q, r);
    uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    int biased = int((bits >> 52) & 0x7ff);
    uint64_t m = biased ? fraction | (uint64_t(1) << 52) : fraction;
    int shift = (biased ? biased - 1075 : -1074) + q;
    u128 product = u128(m) * fives[q];  // < 2^116
    if (shift >= 0 || shift < -127)
        return round_to_fraction_integer(bits, q, r);
    u128 kept = product >> -shift;
    bool up = (product >> (-shift - 1)) & 1;
    if (kept >> 64 || (up && uint64_t(kept) == ~uint64_t(0)))
        return false;
    *r = uint64_t(kept) + up;
    return true;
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
