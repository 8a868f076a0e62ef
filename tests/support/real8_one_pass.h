// Random list-directed real texts for the differential tests of the
// one-pass real8 conversion of a run in a record
// (decode_real8_delimited) against the general conversion
// (decode_real8), and the check of one text.  Shared by the default test
// and the exhaustive sweep.
#ifndef TESTS_SUPPORT_REAL8_ONE_PASS_H
#define TESTS_SUPPORT_REAL8_ONE_PASS_H

#include <stdint.h>

#include <random>
#include <string>

namespace test {

// A text of one of the forms that matter to the one-pass path: random
// digits (1 to 40, leading zeros, the point anywhere or nowhere),
// exponents of every form (E, e, D, d, a sign alone, 1 to 5 digits,
// zeros before them) across the binary64 range and far beyond it,
// printed binary64 values (the library's own real8 layout among them),
// texts next to the midpoint of two binary64 values, subnormals, the
// overflow and underflow boundaries, and now and then a text spoilt by a
// character put in, changed or left out.
void random_real8_text(std::mt19937_64 &rng, std::string &text);

// Checks one text as the run of a record, ended by a random byte that
// ends a run and followed by random bytes: the run form must take the
// run up to that byte (nothing when the text starts with one, or when
// the run is 32 bytes or longer) and give decode_real8's error and bits
// for it.  On a mismatch
// returns false with what differed in `why`.  `rng` draws the byte that
// ends the run and the bytes after it.
bool one_pass_agrees(const std::string &text, std::mt19937_64 &rng, std::string *why);

}  // namespace test

#endif
