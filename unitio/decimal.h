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

// The decimal exponent X of the exact magnitude of the finite nonzero
// binary64 `bits`: 10^(X-1) <= |x| < 10^X.
int decimal_exponent(uint64_t bits);

// Writes the `count` decimal digits of `value` (which has at most that
// many) ending just before `end`, with leading zeros.
void put_digits_ending_at(uint64_t value, int count, char *end);

// The number of decimal digits of `value` (1 for 0).
int decimal_length(uint64_t value);

}  // namespace unitio::detail

#endif
