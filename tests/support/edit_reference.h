// A second, deliberately plain way to produce the fields of the real edit
// descriptors (F, E, D, ES, EN, G) and the list-directed text of a real8:
// the exact decimal expansion of the binary64 value as a digit string,
// every rounding done on that string.  Nothing here shares code with the
// library; the tests compare the library's editing against it.
#ifndef TESTS_SUPPORT_EDIT_REFERENCE_H
#define TESTS_SUPPORT_EDIT_REFERENCE_H

#include <stdint.h>

#include <string>

#include "support/decimal_reference.h"

namespace reference {

// The exact decimal value of abs(x) for the finite nonzero binary64 whose
// bit pattern is `bits`, as 0.digits x 10^exponent with every significant
// digit and no trailing zeros.
Decimal exact_decimal64(uint64_t bits);

// One real edit descriptor with the state that applies to it.
struct RealField {
    std::string code;   // "F", "E", "ES", "EN", "D" or "G"
    int w;              // field width, at least 1
    int d;              // digits after the point (significant digits for G), at least 0
    int e;              // exponent digits of the Ee form; 0 when absent
    int k;              // the scale factor in effect (kP)
    bool plus;          // SP in effect: a plus sign on non-negative values
};

// The field of exactly w characters that the descriptor makes of the
// finite binary64 `value` (a real4 item is widened exactly first), or the
// error code "F6904" when the scale factor makes E or D editing impossible.
std::string edit_real(double value, const RealField &field);

// The list-directed text of the real8 whose bit pattern is `bits`, with no
// padding.
std::string real8_text(uint64_t bits);

} // namespace reference

#endif
