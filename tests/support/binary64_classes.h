// Binary64 values of every class, for the tests of what the list-directed
// real8 text makes of them: random bit patterns over the whole range,
// subnormals, the ends of the normal range, the neighbours of powers of
// ten and of two, values read from decimals of 15 to 18 significant
// digits, integers, and the values whose digits lie next to a rounding
// boundary of 16 digits.  Either sign.
#ifndef TESTS_SUPPORT_BINARY64_CLASSES_H
#define TESTS_SUPPORT_BINARY64_CLASSES_H

#include <stdint.h>

#include <random>
#include <vector>

namespace test {

// How many classes draw_binary64 draws from.
constexpr int binary64_class_count = 9;

// A finite binary64 bit pattern of class `which` (0 .. count - 1).
uint64_t draw_binary64(std::mt19937_64 &rng, int which);

// Any finite bit pattern: of a binary64, or of a real4 widened exactly
// to binary64 (`real4`), as the edit calls take it.
uint64_t any_finite_bits(std::mt19937_64 &rng, bool real4);

// The values every run checks: the largest and smallest of each kind, and
// those the 16-digit texts used to bring back as another value.
std::vector<uint64_t> binary64_landmarks();

}  // namespace test

#endif
