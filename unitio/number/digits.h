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
