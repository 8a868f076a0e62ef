// What both one-pass decoders of delimited values (decode.cpp for real4,
// decode_real8_run.h for real8) take from one place: the bytes that end
// a value's run, the exact division by powers of ten through inverses of
// five, and sixteen digits converted in one 16-byte vector.
#ifndef UNITIO_NUMBER_DIGIT_VECTORS_H
#define UNITIO_NUMBER_DIGIT_VECTORS_H

#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace unitio::detail {

// The bytes that end a plain value or change what it is: the scanner's
// separators and record ends, and the parentheses, quotes and repeat
// mark that make another form of value.
[[gnu::always_inline]] inline bool ends_value_run(char c) {
    switch (c) {
    case ' ': case '\t': case '\r': case '\n': case ',': case '/':
    case '(': case ')': case '\'': case '"': case '*':
        return true;
    default:
        return false;
    }
}

// The inverses of 5^k modulo 2^64 for k from 0 to 32 (5 is odd, so each
// has one): an integer that 10^k divides is divided by it exactly with a
// shift by k and a multiplication by the k-th inverse, both far quicker
// than a division.
struct InversesOfFive {
    uint64_t of[33];
    constexpr InversesOfFive() : of() {
        uint64_t power = 1;
        for (int k = 0; k < 33; ++k) {
            // Newton's iteration doubles the correct low bits each step,
            // from the three that x = power gives (power * power = 1 mod 8).
            uint64_t x = power;
            for (int step = 0; step < 5; ++step)
                x *= 2 - power * x;
            of[k] = x;
            power *= 5;
        }
    }
};
inline constexpr InversesOfFive inverses_of_five;
static_assert(inverses_of_five.of[1] * 5 == 1 && inverses_of_five.of[15] * 30517578125u == 1 &&
              inverses_of_five.of[27] * 7450580596923828125u == 1);

#if defined(__SSE2__)
// The value of sixteen digit values (0 to 9), one to a byte, byte 0 the
// most significant: pairs in 16-bit lanes, then fours and eights in
// 32-bit lanes by multiply-and-add, all sixteen lanes at once.
[[gnu::always_inline]] inline uint64_t sixteen_digits_value(__m128i v) {
    __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)),
                                                  _mm_set1_epi16(10)),
                                  _mm_srli_epi16(v, 8));
    __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));  // x 100, x 1
    __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
    auto halves = uint64_t(_mm_cvtsi128_si64(eights));
    return (halves & 0xFFFFFFFFu) * 100000000u + (halves >> 32);
}
#endif

}  // namespace unitio::detail

#endif
