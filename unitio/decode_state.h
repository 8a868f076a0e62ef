// State of the streaming decoders of list-directed input values, and
// the two numeric steps of the real conversion (shared by the files of
// the real decoder, and tested on their own).
//
// The decoders keep bounded state whatever the length of the text: a
// real value keeps its first 800 significant digits and a flag for any
// non-zero digit after them, which is enough to round to binary64
// correctly (a binary64 value, or the midpoint of two of them, never
// needs more than 767 significant digits).  Every counter saturates.
#ifndef UNITIO_DECODE_STATE_H
#define UNITIO_DECODE_STATE_H

#include <stddef.h>
#include <stdint.h>

// The first significant digits are held as an integer, as many as a
// 64-bit integer always holds; the next ones as text.
constexpr int significand_leading_max = 19;
constexpr int significand_rest_max = 800 - significand_leading_max;

// The significant digits of a decimal number (leading zeros dropped).
struct DecimalSignificand {
    uint64_t leading;     // the first (up to 19) significant digits as an integer
    int leading_count;    // how many: 0 while no non-zero digit was met
    int rest_count;       // digits held in `rest`
    bool dropped_nonzero; // a non-zero digit came after those in `rest`
    char rest[significand_rest_max]; // the digits after the first 19, ASCII
};

// Where the real decoder stands in the grammar
//   [sign] mantissa [(E|e|D|d)[sign]digits | sign digits]
enum RealGrammarPosition : uint8_t {
    real_at_start,         // nothing read
    real_after_sign,       // the mantissa sign
    real_in_integer,       // one or more integer digits
    real_after_bare_point, // "." with no digit before it
    real_in_fraction,      // "." after a digit, or fraction digits
    real_after_letter,     // the exponent letter
    real_after_exp_sign,   // the exponent sign (with or without letter)
    real_in_exponent,      // one or more exponent digits
    real_rejected          // a character outside the grammar was met
};

struct RealDecoder {
    RealGrammarPosition position;   // grammar state
    bool negative;                  // the mantissa sign was "-"
    bool exponent_negative;         // the exponent sign was "-"
    int32_t exponent;               // exponent digits' value, 5201 once above 5200
    int64_t point;                  // the value is 0.d1d2d3... times 10^point
                                    // (before the exponent); saturates
    DecimalSignificand significand; // d1 d2 d3 ...
};

// Where the repeat-count decoder stands.
enum Int32GrammarPosition : uint8_t {
    int32_at_start,   // nothing read: a sign may come
    int32_in_decimal, // after the sign, in the decimal digits (or base)
    int32_in_radix,   // after the "#", in the digits of the base
    int32_failed      // an error was met; later characters are ignored
};

struct Int32Decoder {
    Int32GrammarPosition position; // grammar state
    bool negative;                 // the sign was "-"
    uint8_t base;                  // 10 before the "#", the base after it
    bool digits_seen;              // a digit was read in the current part
    int error;                     // first error met (F number), or 0
    uint64_t magnitude;            // digits' value; stops at 2^33, which is
                                   // too large for either form anyway
};

// Rounds a binary64 (given by its bit pattern) to the nearest real4,
// ties to even, subnormals included, and returns the real4 bit pattern.
// The magnitude must not exceed the real4 bound (bits 0x47EFFFFFE0000001)
// nor be a NaN.  Integer arithmetic only.
uint32_t binary64_to_real4_bits(uint64_t binary64);

// Rounds the decimal d1.d2d3... x 10^power to binary64 correctly (to
// nearest, ties to even), where d1 d2 d3 ... are the digits of `s` (at
// least one; d1 non-zero) and `power` lies in [-100000, 100000].
// Stores the bit pattern of the magnitude (zero when it underflows) and
// returns true, or returns false when it overflows.  Integer arithmetic
// and std::from_chars only: raises no floating-point exception.
bool decimal_to_binary64_bits(const DecimalSignificand *s, int power, uint64_t *bits);

#endif
