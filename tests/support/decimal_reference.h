// A second, deliberately plain way to produce the list-directed text of a
// real4: the exact decimal expansion of the value as a string of digits
// (big-integer arithmetic one decimal digit at a time), then both
// roundings done on that string.  Slow but easy to check by eye; the
// tests compare the library's integer-only conversion against it.
#ifndef TESTS_SUPPORT_DECIMAL_REFERENCE_H
#define TESTS_SUPPORT_DECIMAL_REFERENCE_H

#include <stdint.h>

#include <string>

namespace reference {

// A finite nonzero value as 0.digits x 10^exponent, with every
// significant digit of the exact value and no trailing zeros.
struct Decimal {
    std::string digits;   // first digit nonzero
    int exponent;
};

// The exact decimal value of abs(x) for the finite nonzero real4 whose
// bit pattern is `bits`.
Decimal exact_decimal(uint32_t bits);

// The exact decimal value of m x 2^e2, for m from 1 to 2^64 - 1 and e2
// from -1100 to 1000: every binary64 value, and every midpoint of two.
Decimal exact_decimal(uint64_t m, int e2);

// The list-directed text of the real4 whose bit pattern is `bits`.
std::string real4_text(uint32_t bits);

} // namespace reference

#endif
