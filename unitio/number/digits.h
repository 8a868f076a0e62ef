// Decimal digits of integers, written from the right two at a time, and
// the count of digits of an integer: the small steps of every number text,
// inline so that a field made in one pass calls nothing.
#ifndef UNITIO_DIGITS_H
#define UNITIO_DIGITS_H

#include <stdint.h>
#include <string.h>

#include <bit>

namespace unitio::detail {

inline constexpr uint64_t powers_of_ten_64[20] = {1ull,
                                                  10ull,
                                                  100ull,
                                                  1000ull,
                                                  10000ull,
                                                  100000ull,
                                                  1000000ull,
                                                  10000000ull,
                                                  100000000ull,
                                                  1000000000ull,
                                                  10000000000ull,
                                                  100000000000ull,
                                                  1000000000000ull,
                                                  10000000000000ull,
                                                  100000000000000ull,
                                                  1000000000000000ull,
                                                  10000000000000000ull,
                                                  100000000000000000ull,
                                                  1000000000000000000ull,
                                                  10000000000000000000ull};

// "00" "01" ... "99".
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = char('0' + i / 10);
            text[2 * i + 1] = char('0' + i % 10);
        }
    }
};
inline constexpr DigitPairs digit_pairs;

// "  " " 1" ... " 9" "10" ... "99": the first two of ten columns of a
// number, blanks where it has no digit.
struct BlankLedPairs {
    char text[200];
    constexpr BlankLedPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = i < 10 ? ' ' : char('0' + i / 10);
            text[2 * i + 1] = i == 0 ? ' ' : char('0' + i % 10);
        }
    }
};
inline constexpr BlankLedPairs blank_led_pairs;

// The number of decimal digits of `value` (1 for 0): floor(log10 2^bits)
// by 1233 / 4096, then one more when the value reaches the next power.
inline int decimal_length(uint64_t value) {
    int guess = (std::bit_width(value | 1) * 1233) >> 12;
    return guess + ((value | 1) >= powers_of_ten_64[guess]);
}

// Writes the `count` decimal digits of `value` (which has at most that
// many) ending just before `end`, with leading zeros.  Values that fit 32
// bits are divided in 32 bits, which is quicker.
inline void put_digits_ending_at(uint64_t value, int count, char *end) {
    char *p = end;
    while (value > 0xFFFFFFFFu && count >= 2) {
        p -= 2;
        memcpy(p, &digit_pairs.text[2 * (value % 100)], 2);
        value /= 100;
        count -= 2;
    }
    uint32_t small = uint32_t(value);
    while (count >= 2) {
        p -= 2;
        memcpy(p, &digit_pairs.text[2 * (small % 100)], 2);
        small /= 100;
        count -= 2;
    }
    if (count)
        p[-1] = char('0' + small % 10);
}

// The eight decimal digits of `value` (below 10^8), leading zeros
// included, as the bytes of a little-endian word, the first digit in the
// lowest byte: the halves, their pairs and the pairs' digits split in
// lanes of one word, with multiplications by scaled reciprocals that are
// exact for the lanes' ranges (x / 100 = x * 10486 >> 20 for x < 10^4,
// x / 10 = x * 103 >> 10 for x < 100).  No loop, no table.
[[gnu::always_inline]] inline uint64_t eight_digits_word(uint32_t value) {
    uint64_t high = value / 10000, low = value % 10000;
    uint64_t v = high | low << 32;                               // 2 lanes of 32 bits
    uint64_t hundreds = (v * 10486 >> 20) & 0x0000007F0000007Full;
    v = hundreds | (v - hundreds * 100) << 16;                   // 4 lanes of 16 bits
    uint64_t tens = (v * 103 >> 10) & 0x000F000F000F000Full;
    v = tens | (v - tens * 10) << 8;                             // 8 lanes of 8 bits
    return v | 0x3030303030303030ull;
}

// Stores the eight digits of `value` (below 10^8), leading zeros
// included, in the eight bytes ending at `end`.
inline void put_eight_digits(uint32_t value, char *end) {
    uint64_t word = eight_digits_word(value);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    memcpy(end - 8, &word, 8);
}

// Stores the eight digits of `value` (below 10^8) in the eight bytes
// ending at `end`, the first 8 - `shown` of them (0 <= 8 - shown < 8) as
// blanks in place of their leading zeros.
inline void put_eight_digits_blank_led(uint32_t value, int shown, char *end) {
    uint64_t word = eight_digits_word(value);
    uint64_t leading = (~uint64_t(0) >> 1) >> (8 * shown - 1);  // the low 8 - shown bytes
    word -= 0x1010101010101010ull & leading;                    // '0' - 0x10 is ' '
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    memcpy(end - 8, &word, 8);
}

// Writes the last `count` decimal digits of `value` ending just before
// `end` and returns what is left of it, value / 10^count: the digits of a
// fraction, and with them its integer part, in one pass.
inline uint64_t put_low_digits(uint64_t value, int count, char *end) {
    char *p = end;
    while (count >= 2) {
        p -= 2;
        memcpy(p, &digit_pairs.text[2 * (value % 100)], 2);
        value /= 100;
        count -= 2;
    }
    if (count) {
        p[-1] = char('0' + value % 10);
        value /= 10;
    }
    return value;
}

}  // namespace unitio::detail

#endif
