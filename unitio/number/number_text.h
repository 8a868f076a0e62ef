// Texts of the numeric items of list-directed output.
#ifndef UNITIO_NUMBER_TEXT_H
#define UNITIO_NUMBER_TEXT_H

#include <stdint.h>

namespace unitio::detail {

// Longest texts: "-2147483648" and "-1234567.000000" (a negative value
// that rounds up to 10^7 in fixed form, e.g. -9999999.5, cannot occur
// for a real4 but the buffer allows for it).
constexpr int int4_text_max = 11;
constexpr int real4_text_max = 16;

// Writes the decimal text of `value` to `out` (no terminator) and
// returns its length.
int int4_text(int32_t value, char *out);

// Writes the list-directed text of `value` to `out` (no terminator) and
// returns its length: fixed form with 6 fraction digits for magnitudes
// that round to [1, 10^7), otherwise d.ddddddE+xx; "1#INF", "1#IND" or
// "1#QNAN" padded with '.' to 13 characters for non-finite values.
// Integer arithmetic only: never raises a floating-point exception.
int real4_text(float value, char *out);

// The same texts, written so that they end just before `end`: a caller
// that right-justifies a number in its field passes the field's end and
// gets the text in place, written once.  They return the length too.
int int4_text_ending_at(int32_t value, char *end);
int real4_text_ending_at(float value, char *end);

// The list-directed text of a real8 item, which reads back as the value
// written: 17 significant digits, in fixed form (E integer digits and
// 17 - E fraction digits) for magnitudes that round to [1, 10^7),
// otherwise d.ddddddddddddddddE+xxx; the digits of the exact value
// rounded to 16 and a 0 where those read back, else those rounded to 17.
// The non-finite texts are those of real4, filled with '.' to 23
// characters.  Ends just before `end`; returns the length (at most 24).
constexpr int real8_text_max = 25;
int real8_text_ending_at(double value, char *end);
int real8_text(double value, char *out);

// The decimal text of an int8: "-9223372036854775808" at the longest.
constexpr int int8_text_max = 20;
int int8_text_ending_at(int64_t value, char *end);
int int8_text(int64_t value, char *out);

// The list-directed text of a complex value, "(re,im)": each part the
// text of its kind without blanks.  Written to `out`; returns the length.
constexpr int complex16_text_max = 2 * real8_text_max + 3;
int complex_text(float re, float im, char *out);
int complex_text(double re, double im, char *out);

}  // namespace unitio::detail

#endif
