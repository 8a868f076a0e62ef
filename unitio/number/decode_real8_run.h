// The usual real8 value of a list-directed record, found and converted
// in one pass over its bytes: the run of a plain value that ends within
// 32 bytes, with at most 19 significant digits and an exponent of up to
// four digits, the texts a program writes (the library's own real8
// layout of 17 digits in 25 columns among them).
//
// The 32 bytes are classified in two 16-byte vectors at once: where the
// run ends, where the mantissa ends and its point is, which digits are
// significant.  The point is squeezed out, and the digits are converted
// sixteen at a time into a 128-bit integer, which is the significand
// followed by zeros: a shift and a multiplication by an inverse of a
// power of five divide them out exactly.  Nothing branches on the
// layout of the text but what leaves this path.
//
// The value w x 10^q is rounded by the product with a power of five
// (round_product_to_binary64), the step that decode_real8's short path
// takes for the same w and q; every text it does not decide, and every
// text this path does not take whole (an all-zero mantissa, more than 19
// significant digits, a longer exponent, anything outside the grammar),
// goes to decode_real8 itself.  So the result and the error are
// decode_real8's on every run, by construction of the steps; the
// differential tests compare the two over many millions of texts.
//
// Integer arithmetic only, as decode_real8: no floating-point operation
// takes part.
#ifndef UNITIO_DECODE_REAL8_RUN_H
#define UNITIO_DECODE_REAL8_RUN_H

#include <bit>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "unitio/number/decode.h"
#include "unitio/number/digit_vectors.h"

namespace unitio::detail::real8_run {

#define UNITIO_INLINE [[gnu::always_inline]] inline

#if defined(__SSE2__)

UNITIO_INLINE bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }
UNITIO_INLINE bool is_sign(char c) { return c == '+' || c == '-'; }

// Thirty-two bytes of 0xFF and thirty-two of zero: the 32 bytes from
// offset 32 - n are n bytes of 0xFF, then zeros.
struct OnesThenZeros {
    alignas(64) uint8_t bytes[64];
    constexpr OnesThenZeros() : bytes() {
        for (int i = 0; i < 32; ++i)
            bytes[i] = 0xFF;
    }
};
inline constexpr OnesThenZeros ones_then_zeros;

// Bytes of 0xFF below byte n (0 to 32) of 32, zeros from there on, in
// two halves.
UNITIO_INLINE void bytes_below(int n, __m128i *low, __m128i *high) {
    const uint8_t *at = ones_then_zeros.bytes + 32 - n;
    *low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    *high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16));
}

UNITIO_INLINE uint32_t bits_below(int n) { return n >= 32 ? ~uint32_t(0) : (uint32_t(1) << n) - 1; }

UNITIO_INLINE uint32_t mask_of(__m128i low, __m128i high) {
    return uint32_t(_mm_movemask_epi8(low)) | uint32_t(_mm_movemask_epi8(high)) << 16;
}

UNITIO_INLINE __m128i digit_bytes(__m128i v) {
    // Signed comparisons: bytes from 0x80 on are negative, so never digits.
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                         _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
}

// Where the run of a plain value ends in the 32 bytes: the bits of the
// bytes that end it.  Every such byte lies below '0', where a number's
// own bytes are only '+', '-' and '.'; the other bytes below '0' (and,
// in the signed comparison, those from 0x80 on) may end it: those below
// '+', a comma and a slash.  When the first of those does end the run,
// it is where the run ends; otherwise the run's end is sought among the
// exact set.
UNITIO_INLINE uint32_t run_stops(const char *text, __m128i low, __m128i high) {
    auto may_stop = [](__m128i b) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(',')),
                                         _mm_cmpeq_epi8(b, _mm_set1_epi8('/'))),
                            _mm_cmplt_epi8(b, _mm_set1_epi8('+')));
    };
    uint32_t stops = mask_of(may_stop(low), may_stop(high));
    if (stops != 0 && !ends_value_run(text[std::countr_zero(stops)])) [[unlikely]] {
        auto exact = [](__m128i b) {
            __m128i s = _mm_cmpeq_epi8(b, _mm_set1_epi8(' '));
            for (char c : {'\t', '\r', '\n', ',', '/', '(', ')', '\'', '"', '*'})
                s = _mm_or_si128(s, _mm_cmpeq_epi8(b, _mm_set1_epi8(c)));
            return s;
        };
        stops = mask_of(exact(low), exact(high));
    }
    return stops;
}

// The run of `len` characters (1 to 31) whose bytes are in `low` and
// `high`, converted whole: true with the result stored and the error in
// `error`, or false, having stored nothing, for decode_real8 to decide.
UNITIO_INLINE bool decode_run(__m128i low, __m128i high, const char *text, int len, double *out,
                              int *error) {
    bool negative = text[0] == '-';
    int sign_length = negative || text[0] == '+';

    __m128i digits_low = digit_bytes(low), digits_high = digit_bytes(high);
    uint32_t digits = mask_of(digits_low, digits_high);
    __m128i point_char = _mm_set1_epi8('.');
    uint32_t points = mask_of(_mm_cmpeq_epi8(low, point_char), _mm_cmpeq_epi8(high, point_char));
    __m128i zero_char = _mm_set1_epi8('0');
    uint32_t zeros = mask_of(_mm_cmpeq_epi8(low, zero_char), _mm_cmpeq_epi8(high, zero_char));

    // The mantissa runs from after the sign to the first byte that is
    // neither a digit nor a point, at the latest the byte that ends the
    // run.  It holds at most one point, and at least one digit.
    int mantissa_end = std::countr_zero(~(digits | points) & ~bits_below(sign_length));
    uint32_t mantissa_points = points & bits_below(mantissa_end);
    bool has_point = mantissa_points != 0;
    int point = std::countr_zero(mantissa_points | uint32_t(1) << mantissa_end);
    uint32_t significant_digits = digits & ~zeros & bits_below(mantissa_end);
    int first = std::countr_zero(significant_digits | uint32_t(1) << mantissa_end);
    int significant = mantissa_end - first - (point > first && point < mantissa_end);

    // The exponent: a letter and an optional sign, or a sign alone, then
    // one to four digits to the end of the run, read from the four bytes
    // that end it.  Whether there is one is as random as the texts, so
    // it is read without a branch on that, and on its sign.
    bool has_exponent = mantissa_end < len;
    char mark = text[mantissa_end];
    bool letter = is_exponent_letter(mark);
    char sign = letter ? text[mantissa_end + 1 < 31 ? mantissa_end + 1 : 31] : mark;
    bool signed_exponent = is_sign(sign);
    int from = mantissa_end + 1 + int(letter & signed_exponent);
    int n = len - from;
    bool length_fits = unsigned(n - 1) <= 3u && len >= 4;
    int k = length_fits ? n : 1;
    bool all_digits = ((uint64_t(digits) >> from) & bits_below(k)) == bits_below(k);
    bool exponent_fits = (letter | signed_exponent) & length_fits & all_digits;

    // A mantissa of more than one point, of no digit or zeros only, or of
    // more than 19 significant digits, and an exponent this path does not
    // read, are left: rarely, so one branch for them all.
    if ((mantissa_points & (mantissa_points - 1)) | (significant_digits == 0) |
        (significant > significand_leading_max) | (has_exponent & !exponent_fits))
        return false;

    uint32_t four;
    memcpy(&four, text + (len >= 4 ? len - 4 : 0), sizeof four);  // x86: the first byte is the low one
    uint32_t mask = ~uint32_t(0) << (8 * (4 - k));
    uint32_t values = (four & mask) - (0x30303030u & mask);
    uint32_t pairs = values * 10 + (values >> 8);
    int32_t exponent = int32_t((pairs & 0xFF) * 100 + ((pairs >> 16) & 0xFF));
    int32_t negative_exponent = -int32_t(sign == '-');
    exponent = ((exponent ^ negative_exponent) - negative_exponent) & -int32_t(has_exponent);

    // The digit values of the mantissa, zero in the place of the sign
    // and of leading zeros; the point's place is squeezed out, so that
    // the digits fill the bytes below `width`.
    __m128i mantissa_low, mantissa_high, keep_low, keep_high;
    bytes_below(mantissa_end, &mantissa_low, &mantissa_high);
    bytes_below(point, &keep_low, &keep_high);
    __m128i values_low = _mm_and_si128(_mm_sub_epi8(low, zero_char),
                                       _mm_and_si128(digits_low, mantissa_low));
    __m128i values_high = _mm_and_si128(_mm_sub_epi8(high, zero_char),
                                        _mm_and_si128(digits_high, mantissa_high));
    __m128i next_low = _mm_or_si128(_mm_srli_si128(values_low, 1), _mm_slli_si128(values_high, 15));
    __m128i next_high = _mm_srli_si128(values_high, 1);
    values_low = _mm_or_si128(_mm_and_si128(values_low, keep_low), _mm_andnot_si128(keep_low, next_low));
    values_high =
        _mm_or_si128(_mm_and_si128(values_high, keep_high), _mm_andnot_si128(keep_high, next_high));
    int width = mantissa_end - has_point;

    // The 32 bytes read as digits are w followed by 32 - width zeros:
    // 2^k divides that integer, and then 5^k its quotient, with w < 2^64.
    using uint128 = unsigned __int128;
    uint128 all = uint128(sixteen_digits_value(values_low)) * 10000000000000000u +
                  sixteen_digits_value(values_high);
    int zeros_after = 32 - width;
    uint64_t w = uint64_t(all >> zeros_after) * inverses_of_five.of[zeros_after];

    int q = exponent - ((mantissa_end - point - 1) & -int(has_point));
    int power = q + significant - 1;  // of the first significant digit
    uint64_t sign_bit = uint64_t(negative) << 63;
    *error = 0;
    if (power > 308) {
        *error = err_real_overflow;
        return true;
    }
    if (power < -324) {
        *out = std::bit_cast<double>(sign_bit);
        return true;
    }
    uint64_t bits;
    if (!round_product_to_binary64(w, q, &bits))
        return false;
    if (bits >= binary64_infinity_bits)
        *error = err_real_overflow;
    else
        *out = std::bit_cast<double>(sign_bit | bits);
    return true;
}

#endif


// decode_real8_delimited, inlined where a loop takes many values.
UNITIO_INLINE size_t delimited(const char *text, double *out, int *error) {
#if defined(__SSE2__)
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16));
    uint32_t stops = run_stops(text, low, high);
    if ((stops & 1) || stops == 0)
        return 0;
    int len = std::countr_zero(stops);
    if (!decode_run(low, high, text, len, out, error))
        *error = decode_real8(text, size_t(len), out);
    return size_t(len);
#else
    size_t len = 0;
    while (len < 32 && !ends_value_run(text[len]))
        ++len;
    if (len == 0 || len == 32)
        return 0;
    *error = decode_real8(text, len, out);
    return len;
#endif
}

#undef UNITIO_INLINE

}  // namespace unitio::detail::real8_run

#endif
