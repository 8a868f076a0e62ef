// Conversion of a real value for a real4 item, streaming and in one
// piece.  The one-piece decode_real4 runs the same scan and the same
// finish as the streaming decoder, on one piece.
//
// Divisions:
//   - the scan: checks the text against
//       [+|-] (digits [. [digits]] | . digits) [(E|e|D|d) [+|-] digits | (+|-) digits]
//     and keeps what the value needs: the significant digits (leading
//     zeros dropped), the position of the decimal point relative to the
//     first of them, and the exponent, both exact up to limits no text
//     reaches (decode_state.h);
//   - binary64 to real4: rounding on the bit patterns;
//   - the finish, which forms the value:
//       1. the range of the decimal: overflow (F6102) or zero far outside
//          the real4 range, the real4 bound (F6104) where the decimal is
//          clearly above it;
//       2. the correctly rounded binary64 (exact operands here, the rest
//          in decode_binary64.cpp), F6102 if it overflows and F6104
//          above the real4 bound;
//       3. the binary64 rounded to real4, subnormals and signed zero
//          included;
//   - the short path: a text of a few dozen characters with at most 19
//     significant digits, read in one pass (eight digits at a time) and
//     taken through the same finish, its binary64 formed by one exact
//     operation or the product with a power of five (the reading is
//     also the real8 conversion's, through read_short_decimal);
//   - sixteen characters at once: a text of 8 to 16 characters
//     classified in one 16-byte vector, then taken through the finish of
//     the short path;
//   - the entry points: decode_real4 tries the sixteen-character path,
//     then the short path, then the scan.
//
// The value's place is the point's position and the written exponent
// together: «1<5300 zeros>E-5300» is 1, «0.<5170 zeros>1E5300» 1E129.
// An exponent of any size (1E<3000 nines>) is beyond every range at
// once, and the range tests of step 1 decide it.
//
// The scan, the finish and the rounding are inlined into the entry
// points: a value of a few digits costs a few dozen instructions, and
// calls would be a good part of them.
#include <bit>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "unitio/number/decode.h"
#include "unitio/number/digit_vectors.h"

namespace unitio::detail {

#define UNITIO_INLINE [[gnu::always_inline]] inline

namespace {

// ---------------------------------------------------------------- the scan

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }
bool is_sign(char c) { return c == '+' || c == '-'; }

// The fields of RealDecoder that change while a piece is scanned, held
// in locals: stores into the digit text could otherwise alias them and
// force a reload after every character.
struct Cursor {
    uint64_t leading;
    int leading_count;
    int rest_count;
    bool dropped_nonzero;
    int64_t point;
    int64_t exponent;
};

int64_t saturated_point(int64_t point) {
    return point > real_point_limit    ? real_point_limit
           : point < -real_point_limit ? -real_point_limit
                                       : point;
}

// The point moved by `by` places: the sum of two values within the limit
// cannot overflow.
int64_t moved_point(int64_t point, int64_t by) {
    return saturated_point(point + saturated_point(by));
}

// Takes the digits from `p` on, up to a non-digit or the end of the
// piece, as significant digits, and returns where it stopped; `count`
// receives how many it took.
UNITIO_INLINE const char *take_significant_digits(Cursor &c, char *rest, const char *p,
                                                  const char *end, int64_t *count) {
    const char *first = p;
    const char *leading_end = end - p < significand_leading_max - c.leading_count
                                  ? end
                                  : p + (significand_leading_max - c.leading_count);
    for (; p < leading_end && is_digit(*p); ++p)
        c.leading = c.leading * 10 + unsigned(*p - '0');
    c.leading_count += int(p - first);
    if (p < end && is_digit(*p)) {
        const char *more = p;
        while (p < end && is_digit(*p))
            ++p;
        size_t room = size_t(significand_rest_max - c.rest_count);
        size_t n = size_t(p - more);
        size_t taken = n < room ? n : room;
        memcpy(rest + c.rest_count, more, taken);
        c.rest_count += int(taken);
        for (const char *q = more + taken; q < p && !c.dropped_nonzero; ++q)
            c.dropped_nonzero = *q != '0';
    }
    *count = p - first;
    return p;
}

const char *skip_zeros(const char *p, const char *end) {
    while (p < end && *p == '0')
        ++p;
    return p;
}

void take_exponent_digit(Cursor &c, char digit) {
    if (c.exponent <= real_exponent_limit) {
        c.exponent = c.exponent * 10 + (digit - '0');
        if (c.exponent > real_exponent_limit)
            c.exponent = real_exponent_limit + 1;
    }
}

UNITIO_INLINE void start(RealDecoder *d) {
    d->position = real_at_start;
    d->negative = false;
    d->exponent_negative = false;
    d->exponent = 0;
    d->point = 0;
    d->significand.leading = 0;
    d->significand.leading_count = 0;
    d->significand.rest_count = 0;
    d->significand.dropped_nonzero = false;
}

// The scan resumes where the previous piece stopped and then runs
// through the parts of the grammar in their order; a label per grammar
// position, and the end of the piece saves the position it was reached
// in.
UNITIO_INLINE void scan(RealDecoder *d, const char *text, size_t len) {
    DecimalSignificand &sig = d->significand;
    Cursor c{sig.leading, sig.leading_count, sig.rest_count, sig.dropped_nonzero, d->point,
             d->exponent};
    const char *p = text;
    const char *end = text + len;
    RealGrammarPosition position = d->position;
    int64_t taken;

    switch (position) {
    case real_at_start: goto at_start;
    case real_after_sign: goto after_sign;
    case real_in_integer: goto in_integer;
    case real_after_bare_point: goto after_bare_point;
    case real_in_fraction: goto in_fraction;
    case real_after_letter: goto after_letter;
    case real_after_exp_sign: goto after_exp_sign;
    case real_in_exponent: goto in_exponent;
    case real_rejected: return;
    }

at_start:
    if (p == end) {
        position = real_at_start;
        goto save;
    }
    if (is_sign(*p))
        d->negative = *p++ == '-';
after_sign:
    if (p == end) {
        position = real_after_sign;
        goto save;
    }
    if (*p == '.') {
        ++p;
        goto after_bare_point;
    }
    if (!is_digit(*p))
        goto rejected;
in_integer: // each significant digit moves the point right
    if (c.leading_count == 0)
        p = skip_zeros(p, end);
    p = take_significant_digits(c, sig.rest, p, end, &taken);
    c.point = saturated_point(c.point + taken);
    if (p == end) {
        position = real_in_integer;
        goto save;
    }
    if (*p == '.') {
        ++p;
        goto in_fraction;
    }
    goto exponent_mark;
after_bare_point:
    if (p == end) {
        position = real_after_bare_point;
        goto save;
    }
    if (!is_digit(*p))
        goto rejected;
in_fraction: // zeros before the first significant digit move it left
    if (c.leading_count == 0) {
        const char *zeros = p;
        p = skip_zeros(p, end);
        c.point = saturated_point(c.point - (p - zeros));
    }
    p = take_significant_digits(c, sig.rest, p, end, &taken);
    if (p == end) {
        position = real_in_fraction;
        goto save;
    }
exponent_mark: // after the mantissa: a letter, or the sign alone
    if (is_exponent_letter(*p)) {
        ++p;
        goto after_letter;
    }
    if (!is_sign(*p))
        goto rejected;
    d->exponent_negative = *p++ == '-';
    goto after_exp_sign;
after_letter:
    if (p == end) {
        position = real_after_letter;
        goto save;
    }
    if (is_sign(*p))
        d->exponent_negative = *p++ == '-';
after_exp_sign:
    if (p == end) {
        position = real_after_exp_sign;
        goto save;
    }
    if (!is_digit(*p))
        goto rejected;
in_exponent:
    while (p < end && is_digit(*p))
        take_exponent_digit(c, *p++);
    if (p != end)
        goto rejected;
    position = real_in_exponent;
    goto save;
rejected:
    position = real_rejected;
save:
    d->position = position;
    sig.leading = c.leading;
    sig.leading_count = c.leading_count;
    sig.rest_count = c.rest_count;
    sig.dropped_nonzero = c.dropped_nonzero;
    d->point = c.point;
    d->exponent = c.exponent;
}

// ---------------------------------------------------------------- binary64 to real4

// Biased binary64 exponent of 2^-126, the smallest normal real4.
constexpr int binary64_exponent_of_real4_min = 1023 - 126;
// A binary64 with biased exponent e has its lowest significand bit at
// 2^(e - 1075); the smallest real4 subnormal is 2^-149.
constexpr int subnormal_shift_base = 1075 - 149;

// The 53-bit significand loses 29 bits for a normal real4, more for a
// subnormal one, rounding to nearest with ties to even; on the bit
// patterns, so that no conversion instruction runs and none can trap
// whatever the binary64 is.  (Where the result is known to be a normal
// real4, exact_operands_to_real4 lets the instruction round.)
UNITIO_INLINE uint32_t round_to_real4(uint64_t binary64) {
    uint32_t sign = uint32_t(binary64 >> 63) << 31;
    int exponent = int((binary64 >> 52) & 0x7FF);
    if (exponent == 0)
        return sign; // zero or binary64 subnormal: far below half of 2^-149
    uint64_t significand = (binary64 & ((uint64_t(1) << 52) - 1)) | uint64_t(1) << 52;

    bool normal = exponent >= binary64_exponent_of_real4_min;
    int shift = normal ? 52 - 23 : subnormal_shift_base - exponent;
    if (shift > 54)
        return sign; // under a quarter of the smallest subnormal

    // Adding half a unit less one, plus one more when the kept part is
    // odd, carries into the kept part exactly when the dropped bits are
    // above half, or at half with an odd kept part.  Without branches:
    // which way a value rounds is random, and a branch on it would wait
    // for the binary64 to be formed before it could be predicted right.
    uint64_t half = uint64_t(1) << (shift - 1);
    uint64_t odd = (significand >> shift) & 1;
    uint64_t kept = (significand + (half - 1) + odd) >> shift;

    // A normal real4 is (biased exponent - 1) x 2^23 plus the significand
    // with its leading bit, so that a significand that rounds up to 2^24
    // carries into the exponent; a subnormal that rounds up to 2^23
    // becomes the smallest normal in the same way.
    uint32_t magnitude = uint32_t(kept);
    if (normal)
        magnitude += uint32_t(exponent - binary64_exponent_of_real4_min) << 23;
    return sign | magnitude;
}

// ---------------------------------------------------------------- the finish

// The bit pattern of the binary64 just above the largest real4; larger
// magnitudes are out of the real4 range.
constexpr uint64_t real4_bound_bits = 0x47EFFFFFE0000001u;

// Integers and powers of ten that binary64 holds exactly: with both
// operands exact, one multiplication or division rounds correctly.  It
// may raise inexact, never overflow or underflow.
constexpr uint64_t exact_integer_max = uint64_t(1) << 53;
constexpr int exact_ten_max = 22;

// 10^q for q in [-22, 22]: from 10^0 on exact, below it rounded to
// nearest (for the product of the sixteen-character path).
constexpr double powers_of_ten_around_one[2 * exact_ten_max + 1] = {
    1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
    1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
    1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
    1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};
constexpr const double *exact_powers_of_ten = powers_of_ten_around_one + exact_ten_max;

// w x 10^q as binary64 bits, w <= 2^53 and q in [-22, 22]: one correctly
// rounded operation on exact operands.
UNITIO_INLINE uint64_t exact_operation_bits(uint64_t w, int q) {
    double value = double(int64_t(w));
    value = q < 0 ? value / exact_powers_of_ten[-q] : value * exact_powers_of_ten[q];
    return std::bit_cast<uint64_t>(value);
}

// d1.d2d3... x 10^power rounded to binary64, power in [-46, 38] or 308.
UNITIO_INLINE bool round_to_binary64(const DecimalSignificand *s, int power, uint64_t *bits) {
    uint64_t w = s->leading;
    int q = power - (s->leading_count - 1); // the value is w x 10^q
    if (s->rest_count == 0 && !s->dropped_nonzero && w <= exact_integer_max &&
        q >= -exact_ten_max && q <= exact_ten_max) {
        *bits = exact_operation_bits(w, q);
        return true;
    }
    return decimal_to_binary64_bits(s, power, bits);
}

void store(float *out, uint32_t bits) { *out = std::bit_cast<float>(bits); }

enum class DecimalRange : uint8_t {
    overflow,     // the binary64 is infinite
    beyond_real4, // the binary64 is finite and above the real4 bound
    zero,         // under half the smallest real4 subnormal
    rounded       // the binary64 must be formed
};

// Step 1, on the power of ten of the first digit: from 10^309 on the
// binary64 is infinite; in [10^39, 10^308) it is finite and above the
// bound; below 10^-46 it is under half the smallest real4 subnormal
// whatever its rounding.
constexpr int real4_power_max = 38;
constexpr int real4_power_min = -46;

UNITIO_INLINE DecimalRange range_of(int64_t power) {
    if (power > 308)
        return DecimalRange::overflow;
    if (power > real4_power_max && power < 308)
        return DecimalRange::beyond_real4;
    if (power < real4_power_min)
        return DecimalRange::zero;
    return DecimalRange::rounded;
}

UNITIO_INLINE int finish(const RealDecoder *d, float *out) {
    if (!real_decoder_accepts(d))
        return err_real_syntax;
    uint32_t sign = d->negative ? uint32_t(1) << 31 : 0;
    if (d->significand.leading_count == 0) {
        store(out, sign); // every digit is zero, whatever the exponent
        return 0;
    }

    // Step 1.
    if (!power_is_known(d))
        return err_real_overflow;
    int64_t power = leading_digit_power(d);
    switch (range_of(power)) {
    case DecimalRange::overflow: return err_real_overflow;
    case DecimalRange::beyond_real4: return err_real_range;
    case DecimalRange::zero: store(out, sign); return 0;
    case DecimalRange::rounded: break;
    }

    // Step 2.
    uint64_t binary64;
    if (!round_to_binary64(&d->significand, int(power), &binary64))
        return err_real_overflow;
    if (binary64 > real4_bound_bits)
        return err_real_range;

    // Step 3.
    store(out, sign | round_to_real4(binary64));
    return 0;
}

// ---------------------------------------------------------------- the short path

// Texts of up to this many characters with at most 19 significant
// digits, the values programs print, are read in one pass that forms
// the integer of the digits directly; any other text, and any text
// outside the grammar, goes to the scan.  The result is the same either
// way: both take the value w x 10^q with the same steps of the finish.
constexpr size_t short_text_max = 40;

constexpr uint64_t each_byte(uint8_t b) { return 0x0101010101010101u * b; }

constexpr uint64_t powers_of_ten_to_8[9] = {1,      10,      100,      1000,     10000,
                                            100000, 1000000, 10000000, 100000000};

// Eight characters, the first in the low byte.
UNITIO_INLINE uint64_t load_eight(const char *p) {
    uint64_t chunk;
    memcpy(&chunk, p, sizeof chunk);
    if constexpr (std::endian::native == std::endian::big)
        chunk = __builtin_bswap64(chunk);
    return chunk;
}

// How many of the characters of `chunk` are digits before the first that
// is not.  A byte is a digit when its high nibble is 3 and stays 3 once
// 6 is added; carries run only from a byte that is not a digit to the
// bytes after it, which do not count.
UNITIO_INLINE int leading_digit_count(uint64_t chunk) {
    uint64_t not_digit = ((chunk & each_byte(0xF0)) ^ each_byte(0x30)) |
                         (((chunk + each_byte(0x06)) & each_byte(0xF0)) ^ each_byte(0x30));
    return not_digit == 0 ? 8 : std::countr_zero(not_digit) / 8;
}

// The value of eight digit values (0 to 9), one to a byte, the first and
// most significant in the low byte: pairs, then quadruples, then the two
// halves are combined in place.
UNITIO_INLINE uint64_t eight_digits_value(uint64_t v) {
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
}

// The value of the first n (1 to 8) characters of `chunk`, all digits:
// moved to the top bytes, they have zeros before them.
UNITIO_INLINE uint64_t leading_digits_value(uint64_t chunk, int n) {
    return eight_digits_value((chunk - each_byte('0')) << (8 * (8 - n)));
}

// Appends the digits from `p` on to `w`, eight at a time while eight
// characters remain, and returns how many there were.  `w` wraps when
// there are more than 19, which the caller rejects.  Fewer than eight
// characters at the end of a text of eight or more are read as the last
// eight characters of the text, moved down so that those not yet read
// come first; the zero bytes shifted in after them are not digits.
UNITIO_INLINE int take_digits(const char *&p, const char *text, const char *end, uint64_t &w) {
    const char *first = p;
    while (end - p >= 8) {
        uint64_t chunk = load_eight(p);
        int n = leading_digit_count(chunk);
        if (n == 0)
            return int(p - first);
        w = w * powers_of_ten_to_8[n] + leading_digits_value(chunk, n);
        p += n;
        if (n < 8)
            return int(p - first);
    }
    int left = int(end - p);
    if (left > 0 && end - text >= 8) {
        uint64_t chunk = load_eight(end - 8) >> (8 * (8 - left));
        int n = leading_digit_count(chunk);
        if (n > 0) {
            w = w * powers_of_ten_to_8[n] + leading_digits_value(chunk, n);
            p += n;
        }
        return int(p - first);
    }
    for (; p < end && is_digit(*p); ++p)
        w = w * 10 + unsigned(*p - '0');
    return int(p - first);
}

// w x 10^q rounded to binary64, w non-zero with at most 19 digits, q in
// [product_power_min, product_power_max]: one exact operation when both
// operands are exact, else the product with the power of five.  Returns
// false in the rare cases the product leaves undecided.
UNITIO_INLINE bool short_to_binary64(uint64_t w, int q, uint64_t *bits) {
    if (w <= exact_integer_max && q >= -exact_ten_max && q <= exact_ten_max) {
        *bits = exact_operation_bits(w, q);
        return true;
    }
    return round_product_to_binary64(w, q, bits);
}

// The finish of both short paths, as for a scanned text: w holds the
// `digits` significant digits (none when w is 0), and the first of them
// stands for 10^power.  Returns false, having stored nothing, where the
// general rounding must decide.
UNITIO_INLINE bool finish_short(bool negative, uint64_t w, int digits, int power, float *out,
                                int *error) {
    uint32_t sign = negative ? uint32_t(1) << 31 : 0;
    *error = 0;
    if (w == 0) {
        store(out, sign);
        return true;
    }
    switch (range_of(power)) {
    case DecimalRange::overflow: *error = err_real_overflow; return true;
    case DecimalRange::beyond_real4: *error = err_real_range; return true;
    case DecimalRange::zero: store(out, sign); return true;
    case DecimalRange::rounded: break;
    }
    // A value at 10^308 may or may not overflow binary64: the general
    // rounding decides.
    uint64_t binary64;
    if (power > real4_power_max || !short_to_binary64(w, power - (digits - 1), &binary64))
        return false;
    if (binary64 > real4_bound_bits) {
        *error = err_real_range;
        return true;
    }
    store(out, sign | round_to_real4(binary64));
    return true;
}

// Reads a short text completely into `s` and returns true, or returns
// false for a text it leaves to the scan.
UNITIO_INLINE bool read_short(const char *text, size_t len, ShortDecimal *s) {
    if (len == 0 || len > short_text_max)
        return false;
    const char *p = text;
    const char *end = text + len;
    bool negative = *p == '-';
    p += negative || *p == '+';

    // The mantissa: w holds the significant digits, and the value is
    // 0.d1d2d3... x 10^point.
    const char *mantissa = p;
    p = skip_zeros(p, end);
    uint64_t w = 0;
    int digits = take_digits(p, text, end, w);
    int point = digits;
    bool any_digit = p != mantissa;
    if (p < end && *p == '.') {
        ++p;
        const char *fraction = p;
        if (digits == 0) {
            p = skip_zeros(p, end);
            point = -int(p - fraction);
        }
        digits += take_digits(p, text, end, w);
        any_digit = any_digit || p != fraction;
    }
    if (!any_digit || digits > significand_leading_max)
        return false;

    // The first digit lies within 40 places of the point: an exponent
    // beyond 10^5 either way decides as 10^5 does, and is counted as
    // 100001.
    constexpr int32_t short_exponent_cap = 100000;
    int32_t exponent = 0;
    if (p < end) {
        bool exponent_negative = false;
        if (is_exponent_letter(*p)) {
            ++p;
            if (p < end && is_sign(*p))
                exponent_negative = *p++ == '-';
        } else if (is_sign(*p)) {
            exponent_negative = *p++ == '-';
        } else {
            return false;
        }
        if (p == end || !is_digit(*p))
            return false;
        if (end - p == 2 && is_digit(p[1])) {
            exponent = (p[0] - '0') * 10 + (p[1] - '0'); // the usual two digits
        } else {
            for (; p < end && is_digit(*p); ++p) {
                if (exponent <= short_exponent_cap) {
                    exponent = exponent * 10 + (*p - '0');
                    if (exponent > short_exponent_cap)
                        exponent = short_exponent_cap + 1;
                }
            }
            if (p != end)
                return false;
        }
        if (exponent_negative)
            exponent = -exponent;
    }

    *s = {negative, w, digits, point - 1 + exponent};
    return true;
}

// Reads a short text completely, stores the result and its error number
// in `error`, and returns true; or returns false, having stored nothing,
// for a text it leaves to the scan.
UNITIO_INLINE bool decode_short(const char *text, size_t len, float *out, int *error) {
    ShortDecimal s;
    return read_short(text, len, &s) &&
           finish_short(s.negative, s.digits_value, s.digits, s.power, out, error);
}

// ---------------------------------------------------------------- sixteen characters at once

// Most values a program reads are texts of 8 to 16 characters.  Where
// the processor has 16-byte vectors (every x86-64 has SSE2), such a text
// is held whole in one vector and classified without a loop: where
// the mantissa ends, where its point is, which digits are significant.
// The point is then squeezed out, and the digits are converted sixteen at
// once.  Only an exponent is read character by character.  A text this
// path does not take whole (an exponent of more than four digits,
// anything outside the grammar) goes to the short path, which reads it
// again and decides; elsewhere the short path takes every text.  Shorter
// texts given whole go there too: for a few characters its loop costs
// less than loading and classifying sixteen.  A run found by
// decode_real4_delimited is in a vector already and is classified there
// at any length.

#if defined(__SSE2__)

// The text (8 to 16 characters), the first character in byte 0 and zero
// bytes after the last.  Two loads that may overlap take it without
// touching a byte outside it; the second gives the characters from the
// ninth on.
UNITIO_INLINE __m128i load_text(const char *text, size_t len) {
    // With 8 characters there is none: the mask clears the whole load.
    uint64_t tail = load_eight(text + len - 8);
    uint64_t high = (tail >> (8 * (16 - len) & 63)) & -uint64_t(len > 8);
    return _mm_unpacklo_epi64(_mm_cvtsi64_si128(int64_t(load_eight(text))),
                              _mm_cvtsi64_si128(int64_t(high)));
}

// w x 10^q rounded to binary64 and then to real4 (the bits without the
// sign), for w <= 2^53 and q in [-22, 22], where the value, unless zero,
// is a normal real4.  For q >= 0 one exact multiplication forms the
// binary64.  For q < 0 the product with the rounded 10^q is within three
// units of the last place of the correctly rounded quotient (each
// rounding adds at most half a unit relative, and ten units as bit
// patterns allows for a power of two between them); real4 rounding, a
// monotonic step of the bit pattern, changes only where the 29 dropped
// bits are exactly half.  So the product decides unless it lies within
// ten units of such a midpoint: then the division forms the binary64.
// A multiplication instead of a division: the division's latency is a
// good part of the whole conversion.  The binary64 that the product
// decides is rounded to real4 by the conversion instruction: the result
// is a normal real4, so the conversion can raise nothing but inexact,
// which passes silently, and it rounds to nearest with ties to even as
// round_to_real4 does, in fewer steps.
UNITIO_INLINE uint32_t exact_operands_to_real4(uint64_t w, int q) {
    double product = double(int64_t(w)) * powers_of_ten_around_one[q + exact_ten_max];
    auto bits = std::bit_cast<uint64_t>(product);
    constexpr uint64_t dropped = (uint64_t(1) << 29) - 1;
    constexpr uint64_t half = uint64_t(1) << 28;
    constexpr uint64_t near = 10;
    // Both conditions at once: whether q is negative is as random as the
    // texts, and a branch on it alone would often be mispredicted.
    if ((q < 0) & ((bits & dropped) - (half - near) <= 2 * near)) [[unlikely]]
        return round_to_real4(exact_operation_bits(w, q));
    return std::bit_cast<uint32_t>(static_cast<float>(product));
}

// Sixteen bytes of 0xFF and sixteen of zero: the sixteen bytes from
// offset 16 - n are n bytes of 0xFF, then zeros.
alignas(32) constexpr uint8_t ones_then_zeros[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Bytes of 0xFF below byte n (0 to 16), zeros from there on.
UNITIO_INLINE __m128i bytes_below(int n) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(ones_then_zeros + 16 - n));
}

// The bits below bit n, n from 0 to 16.
UNITIO_INLINE uint32_t bits_below(int n) { return (uint32_t(1) << n) - 1; }

// decode_sixteen for a text already in a vector: `chars` holds its `len`
// characters, the first in byte 0.  The byte after them is zero or one
// that ends a value run (ends_value_run: never a digit, a point, a sign
// or an exponent letter); the bytes after that may be anything.  That
// byte ends the mantissa by itself, so the bytes are classified as they
// come, and nothing before the exponent waits for the text's length.
UNITIO_INLINE bool decode_sixteen_chars(__m128i chars, const char *text, size_t len, float *out,
                                        int *error) {
    bool negative = text[0] == '-';
    int sign_length = negative || text[0] == '+';

    // Signed comparisons: bytes from 0x80 on are negative, so never digits.
    // Only the bits below the mantissa's end are used, and those of the
    // exponent's digits, all of them inside the text.
    __m128i digit_bytes = _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(chars, _mm_set1_epi8('9' + 1)));
    auto digits = uint32_t(_mm_movemask_epi8(digit_bytes));
    auto points = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8('.'))));

    // The mantissa runs from after the sign to the first byte that is
    // neither a digit nor a point: within the text, or the byte after it
    // (bit 16 for a text of sixteen characters).  It holds at most one
    // point, and at least one digit.
    uint32_t ends = ~(digits | points) & ~bits_below(sign_length);
    int mantissa_end = std::countr_zero(ends | uint32_t(1) << 16);
    uint32_t mantissa_points = points & bits_below(mantissa_end);
    if (mantissa_points & (mantissa_points - 1))
        return false;
    bool has_point = mantissa_points != 0;
    int point = std::countr_zero(mantissa_points | uint32_t(1) << mantissa_end);
    if (mantissa_end - sign_length - has_point == 0)
        return false;
    // The digit values of the mantissa, zero in the place of the sign
    // and the point, which then counts as a leading zero; the point's
    // place is squeezed out.  (Without a point the byte after the
    // mantissa is, and it is zero.)
    __m128i values = _mm_and_si128(_mm_sub_epi8(chars, _mm_set1_epi8('0')),
                                   _mm_and_si128(digit_bytes, bytes_below(mantissa_end)));
    __m128i keep = bytes_below(point);
    values = _mm_or_si128(_mm_and_si128(values, keep),
                          _mm_andnot_si128(keep, _mm_srli_si128(values, 1)));
    int width = mantissa_end - has_point;
    // The sixteen bytes read as digits are w followed by 16 - width zeros.
    int zeros_after = 16 - width;
    uint64_t w = (sixteen_digits_value(values) >> zeros_after) * inverses_of_five.of[zeros_after];

    int32_t exponent = 0;
    if (mantissa_end < int(len)) {
        // The exponent is read from the vector's bytes without a loop or
        // a branch on its sign or its length, both as random as the texts:
        // the sixteen bytes are stored after sixteen zero bytes, so that
        // the four bytes that end even a short text can be read; the byte
        // after the text, which the sign of an exponent letter at its end
        // is looked for in, is never a sign.
        alignas(16) uint8_t bytes[48] = {};
        _mm_store_si128(reinterpret_cast<__m128i *>(bytes + 16), chars);
        const uint8_t *at_text = bytes + 16;
        auto mark = char(at_text[mantissa_end]);
        auto after_mark = char(at_text[mantissa_end + 1]);
        bool letter = is_exponent_letter(mark);
        char sign = letter ? after_mark : mark;
        bool signed_exponent = is_sign(sign);
        if (!letter && !signed_exponent)
            return false;
        // One to four digits, to the end of the text.
        int first = mantissa_end + 1 + int(letter & signed_exponent);
        int n = int(len) - first;
        if (unsigned(n - 1) > 3u || ((digits >> first) & bits_below(n)) != bits_below(n))
            return false;
        // The four bytes that end the text, the last in the high byte;
        // those before the digits are cleared before '0' is taken away,
        // so that no byte borrows from the next.
        uint32_t four;
        memcpy(&four, at_text + len - 4, sizeof four);  // x86: the first byte is the low one
        uint32_t mask = ~uint32_t(0) << (8 * (4 - n));
        uint32_t values = (four & mask) - (0x30303030u & mask);
        // Pairs of digits in bytes 0 and 2, then the two pairs.
        uint32_t pairs = values * 10 + (values >> 8);
        exponent = int32_t((pairs & 0xFF) * 100 + ((pairs >> 16) & 0xFF));
        int32_t negative_exponent = -int32_t(sign == '-');
        exponent = (exponent ^ negative_exponent) - negative_exponent;
    }
    int q = exponent - (has_point ? mantissa_end - point - 1 : 0);

    // The usual case at once: both operands exact, and the value, if not
    // zero, between 10^-22 and 2^53 x 10^22, far inside the real4 range.
    if (w <= exact_integer_max && q >= -exact_ten_max && q <= exact_ten_max) {
        uint32_t sign = negative ? uint32_t(1) << 31 : 0;
        store(out, sign | exact_operands_to_real4(w, q));
        *error = 0;
        return true;
    }
    // The rest needs the count of significant digits.
    auto zeros = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8('0'))));
    int first_significant = std::countr_zero((digits & ~zeros) | uint32_t(1) << mantissa_end);
    int significant =
        mantissa_end - first_significant - (point > first_significant && point < mantissa_end);
    return finish_short(negative, w, significant, q + significant - 1, out, error);
}

UNITIO_INLINE bool decode_sixteen(const char *text, size_t len, float *out, int *error) {
    return decode_sixteen_chars(load_text(text, len), text, len, out, error);
}

#else

UNITIO_INLINE bool decode_sixteen(const char *, size_t, float *, int *) { return false; }

#endif

// The scan and the finish, for the texts the short path leaves; apart,
// so that the short path's frame stays small.
[[gnu::noinline]] int decode_scanned(const char *text, size_t len, float *out) {
    RealDecoder d;
    start(&d);
    scan(&d, text, len);
    return finish(&d, out);
}

// The texts the sixteen-character path leaves; apart, so that the
// frame of that path stays small too.
[[gnu::noinline]] int decode_beyond_sixteen(const char *text, size_t len, float *out) {
    int error;
    if (decode_short(text, len, out, &error))
        return error;
    return decode_scanned(text, len, out);
}

} // namespace

// ---------------------------------------------------------------- entry points

uint32_t binary64_to_real4_bits(uint64_t binary64) { return round_to_real4(binary64); }

void real_decoder_start(RealDecoder *d) { start(d); }

void real_decoder_feed(RealDecoder *d, const char *text, size_t len) { scan(d, text, len); }

int real_decoder_finish(const RealDecoder *d, float *out) { return finish(d, out); }

void real_decoder_feed_zeros(RealDecoder *d, int64_t count) {
    static constexpr char zeros[] = "00000000000000000000000000000000"
                                    "00000000000000000000000000000000";  // 64
    int64_t first = count < 64 ? count : 64;
    if (first <= 0)
        return;
    scan(d, zeros, size_t(first));
    // After that many, a zero more changes only the scale of an integer
    // part with a significant digit (an exponent is at its cap already).
    if (count > first && d->position == real_in_integer && d->significand.leading_count > 0)
        d->point = moved_point(d->point, count - first);
}

void real_decoder_shift_point(RealDecoder *d, int64_t by) { d->point = moved_point(d->point, by); }

bool read_short_decimal(const char *text, size_t len, ShortDecimal *s) {
    return read_short(text, len, s);
}

size_t decode_real4_delimited(const char *text, float *out, int *error) {
#if defined(__SSE2__)
    // The run's end is found in the same vector that classifies it.
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    // Every byte that ends a run lies below '0', where a number's own
    // bytes are only '+', '-' and '.': the other bytes below '0' (and, in
    // the signed comparison, those from 0x80 on) may end it.  Those are
    // the bytes below '+', a comma and a slash.  Only the first of them
    // matters; when it does end the run, it is where the run ends, and
    // when no byte may, none does.  Otherwise the run's end is sought
    // among the exact set.
    __m128i comma_or_slash = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')));
    auto stop_bits = uint32_t(_mm_movemask_epi8(
        _mm_or_si128(comma_or_slash, _mm_cmplt_epi8(bytes, _mm_set1_epi8('+')))));
    if (stop_bits != 0 && !ends_value_run(text[std::countr_zero(stop_bits)])) [[unlikely]] {
        __m128i stops = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
        for (char c : {'\t', '\r', '\n', ',', '/', '(', ')', '\'', '"', '*'})
            stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
        stop_bits = uint32_t(_mm_movemask_epi8(stops));
    }
    if ((stop_bits & 1) || stop_bits == 0)
        return 0;
    // The run is in the vector already, so a short one is classified
    // there too: no load to pay for, and no branch on its length.
    size_t len = size_t(std::countr_zero(stop_bits));
    if (decode_sixteen_chars(bytes, text, len, out, error))
        return len;
#else
    size_t len = 0;
    while (len < 16 && !ends_value_run(text[len]))
        ++len;
    if (len == 0 || len == 16)
        return 0;
#endif
    *error = decode_beyond_sixteen(text, len, out);
    return len;
}

int decode_real4(const char *text, size_t len, float *out) {
    int error;
    if (len - 8 < 9 && decode_sixteen(text, len, out, &error))
        return error;
    return decode_beyond_sixteen(text, len, out);
}

}  // namespace unitio::detail
