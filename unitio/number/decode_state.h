// State of the streaming decoders of list-directed input values, and
// the numeric steps of the real conversions (shared by the files of the
// real4 and real8 decoders; the two roundings are also tested on their
// own).
//
// The decoders keep bounded state whatever the length of the text: a
// real value keeps its first 800 significant digits and a flag for any
// non-zero digit after them, which is enough to round to binary64
// correctly (a binary64 value never needs more than 767 significant
// digits, the midpoint of two of them 768).  Every counter saturates.
#ifndef UNITIO_DECODE_STATE_H
#define UNITIO_DECODE_STATE_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <bit>

namespace unitio::detail {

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

// The decimal point's position saturates at 10^16 places either way, far
// beyond any text or field (a text of 10^16 digits, or fields and scale
// factors of up to 2^31 each, moved a few times); the exponent digits'
// value at ten times that, so that an exponent beyond it puts the value
// far outside every range whatever the point.  Up to these limits both
// are exact, and so is the value they give.
constexpr int64_t real_point_limit = 10000000000000000;     // 10^16
constexpr int64_t real_exponent_limit = 100000000000000000; // 10^17

struct RealDecoder {
    RealGrammarPosition position;   // grammar state
    bool negative;                  // the mantissa sign was "-"
    bool exponent_negative;         // the exponent sign was "-"
    int64_t exponent;               // exponent digits' value, real_exponent_limit + 1
                                    // once above that limit
    int64_t point;                  // the value is 0.d1d2d3... times 10^point
                                    // (before the exponent); saturates at
                                    // +-real_point_limit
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
    uint64_t magnitude;            // digits' value, while it fits in 64 bits
    bool beyond_64_bits;           // the digits' value does not: magnitude is
                                   // then 2^64 - 1, too large for every kind
};

// Rounds a binary64 (given by its bit pattern) to the nearest real4,
// ties to even, subnormals included, and returns the real4 bit pattern.
// The magnitude must not exceed the real4 bound (bits 0x47EFFFFFE0000001)
// nor be a NaN.  Integer arithmetic only.
uint32_t binary64_to_real4_bits(uint64_t binary64);

// Whether the text fed so far is a whole number of the grammar: it ends
// in the digits of the mantissa or of the exponent.
inline bool real_decoder_accepts(const RealDecoder *d) {
    return d->position == real_in_integer || d->position == real_in_fraction ||
           d->position == real_in_exponent;
}

// The power of ten of the first significant digit of an accepted text
// with a non-zero digit: the value is d1.d2d3... x 10^power.  It is
// exact while neither the point nor the exponent saturated.  A
// saturated exponent exceeds every point by far, and a saturated point
// any exponent that does not cancel it: the power's sign and its
// distance from the ranges are then right, and so is what the finish
// makes of it.  Only a saturated point against an exponent of the other
// sign of half its limit or more leaves the value unknown
// (power_is_known is false).
inline int64_t leading_digit_power(const RealDecoder *d) {
    int64_t exponent = d->exponent_negative ? -d->exponent : d->exponent;
    return d->point - 1 + exponent;
}

inline bool power_is_known(const RealDecoder *d) {
    bool point_saturated = d->point == real_point_limit || d->point == -real_point_limit;
    bool cancels = (d->point > 0) == d->exponent_negative && d->exponent >= real_point_limit / 2;
    return !(point_saturated && cancels);
}

// A text read whole by the short path of the conversions.
struct ShortDecimal {
    bool negative;         // the mantissa sign was "-"
    uint64_t digits_value; // the significant digits as an integer (0 when all are zero)
    int digits;            // how many there are, trailing zeros included (at most 19)
    int power;             // the power of ten of the first of them, within
                           // 10^5 + 40 of zero (a power beyond decides as
                           // 10^5 does)
};

// For a text of up to 40 characters with at most 19 significant digits:
// when it is a number of the grammar, stores it in `s` and returns true;
// any other text returns false, and the scan decides it.
bool read_short_decimal(const char *text, size_t len, ShortDecimal *s);

// Rounds the decimal d1.d2d3... x 10^power to binary64 correctly (to
// nearest, ties to even), where d1 d2 d3 ... are the digits of `s` (at
// least one; d1 non-zero) and `power` lies in [-100000, 100000].
// Stores the bit pattern of the magnitude (a subnormal, or zero when it
// underflows) and returns true, or returns false when it overflows.
// Integer arithmetic and std::from_chars only: raises no floating-point
// exception.
bool decimal_to_binary64_bits(const DecimalSignificand *s, int power, uint64_t *bits);

// The bit pattern of the binary64 infinity: a pattern from it on (as an
// unsigned integer) stands for a magnitude that overflows.
constexpr uint64_t binary64_infinity_bits = 0x7FF0000000000000u;

// floor(5^q x 2^shift), with `shift` chosen to set the top bit of the
// 128 bits.
struct ScaledPowerOfFive {
    uint64_t high; // bits 64..127
    uint64_t low;  // bits 0..63
    int shift;     // the power of two the power of five was scaled by
                   // (negative where 5^q needs more than 128 bits)
};

// Exponents of ten that the product covers: every w x 10^q of 1 to 19
// digits whose first digit has a power of ten in [-324, 308], the range
// of binary64 (below 10^-324 a value is under half the smallest
// subnormal, from 10^309 on it overflows), so q lies in [-324 - 18,
// 308].  5^55 < 2^128 < 5^56, so the powers from 5^0 to 5^55 are exact;
// the others are truncated.
constexpr int product_power_min = -342;
constexpr int product_power_max = 308;
constexpr int product_exact_power_max = 55;

extern const std::array<ScaledPowerOfFive, product_power_max - product_power_min + 1>
    scaled_powers_of_five; // entry q - product_power_min is 5^q

// Unbiased exponent of the smallest normal binary64, 2^-1022.
constexpr int binary64_normal_exponent_min = -1022;

// w x 10^q (w non-zero, q in [product_power_min, product_power_max])
// rounded to binary64, from the 192-bit product of w and the power of
// five.  The exact powers give the exact product; the others are
// truncated by less than one unit, which moves the product by less than
// 2^64 units, so the rounding is known unless the bits between bit 64
// and the rounding bit are all ones.  It is then unknown (returns
// false): the true value may lie on either side of a rounding boundary,
// or on it (an exact binary64 value such as 2.75 always lands there,
// its truncated product falling just short of the boundary).  A value
// below the normal range also returns false: a subnormal keeps fewer
// than 53 bits, and the general rounding forms it.  A value that
// overflows stores a pattern from binary64_infinity_bits on.
inline bool round_product_to_binary64(uint64_t w, int q, uint64_t *bits) {
    using uint128 = unsigned __int128;
    const ScaledPowerOfFive &p = scaled_powers_of_five[size_t(q - product_power_min)];
    int lead_zeros = std::countl_zero(w);
    uint64_t wn = w << lead_zeros;

    // The 192-bit product c2:c1:c0 of wn and p lies in [2^190, 2^192).
    uint128 by_low = uint128(wn) * p.low;
    uint128 by_high = uint128(wn) * p.high;
    uint64_t c0 = uint64_t(by_low);
    uint64_t c1 = uint64_t(by_high) + uint64_t(by_low >> 64);
    uint64_t c2 = uint64_t(by_high >> 64) + (c1 < uint64_t(by_low >> 64));

    // The 53 kept bits end at bit 10 of c2 when the top bit is 190, at
    // bit 11 when it is 191; the rounding bit is just below them.
    int top_set = int(c2 >> 63);
    int below_bits = 9 + top_set;
    uint64_t below_mask = (uint64_t(1) << below_bits) - 1;
    bool exact = q >= 0 && q <= product_exact_power_max;
    if (!exact && c1 == ~uint64_t(0) && (c2 & below_mask) == below_mask)
        return false;

    // value = product x 2^(q - shift - lead_zeros); its leading bit has
    // the power of two `exponent`.
    int exponent = 190 + top_set + q - p.shift - lead_zeros;
    if (exponent < binary64_normal_exponent_min)
        return false;

    uint64_t mantissa = c2 >> (below_bits + 1);
    bool half = (c2 >> below_bits) & 1;
    bool sticky = !exact || c0 != 0 || c1 != 0 || (c2 & below_mask) != 0;
    mantissa += half && (sticky || (mantissa & 1)); // may reach 2^53: the
                                                     // addition below carries it on
    // The exponent field is at most 1087 + 1023 here (w < 2^64, q <= 308),
    // which the twelve bits above the fraction hold.
    *bits = (uint64_t(exponent + 1023 - 1) << 52) + mantissa;
    return true;
}

}  // namespace unitio::detail

#endif
