// Number conversion.
//
// This folder owns the conversions between texts and numbers, exact and
// free of floating-point exceptions: decoding input texts to int4, real4
// and real8 (decode.h, with decode_state.h and the binary64 rounding),
// the list-directed texts of real4 and real8 values (number_text.h), and
// the exact decimal digits of binary64 values that formatted output
// rounds (decimal.h, digits.h).  It depends on nothing else of the
// library: every other part may call it.
//
// Conversion of list-directed input values.
//
// The conversions take the characters of one value (not terminated)
// and return 0 with the result stored, or the number of the run-time
// error (F class) that the text raises, leaving the result untouched.
// They are also available as streaming decoders so that a value of any
// length can be converted in bounded memory: feed the characters in
// pieces, then finish.  Feeding a text in one piece or in many gives
// the same result.
#ifndef UNITIO_DECODE_H
#define UNITIO_DECODE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "unitio/number/decode_state.h"

namespace unitio::detail {

// Error numbers (without the class letter).
enum {
    err_repeat_too_large = 6100,   // repeat count beyond 32 bits
    err_repeat_not_digit = 6101,   // repeat count with a non-digit
    err_real_overflow = 6102,      // beyond binary64
    err_real_syntax = 6103,        // not entirely a number
    err_real_range = 6104,         // beyond the real4 range
    err_radix_second_hash = 6302,  // a second '#' in a radix count
    err_radix_base = 6303          // base outside 2..36
};

int decode_real4(const char *text, size_t len, float *out);
// The value of a list-directed text as binary64, correctly rounded (to
// nearest, ties to even): 0 with *out stored, or 6103 (not entirely a
// number of the real4 syntax) or 6102 (beyond the binary64 range: the
// rounded magnitude is infinite), leaving *out untouched.  The place of
// the value is that of its first significant digit and the exponent
// together, exactly, for texts of any length.  Magnitudes below the binary64
// range give a subnormal or a zero of the value's sign.  "-0" stores
// negative zero.  The text is read exactly as decode_real4 reads it, so
// the two accept and reject the same texts (6104 has no counterpart
// here).  Integer arithmetic and std::from_chars only: it raises no
// floating-point exception and does not depend on the rounding mode.
int decode_real8(const char *text, size_t len, double *out);
int decode_int32(const char *text, size_t len, int32_t *out);
// An integer value of an input item: the form of a repeat count, which
// must hold at least one digit (F6101 for "+", "-", "#" or "16#" alone).
int decode_int4(const char *text, size_t len, int32_t *out);
// The same for an integer of `bits` bits (16, 32 or 64), the value sign-
// extended into *out: decimal values in the kind's range, radix values a
// pattern of `bits` bits (one with its top bit set negative), F6100
// beyond either.
int decode_integer(const char *text, size_t len, int bits, int64_t *out);

// For a scanner that has not yet found where a value ends: `text` has at
// least 16 readable bytes.  When the bytes from `text` on are a run of
// 1 to 15 characters followed by one that ends a plain value or changes
// its form (blank, tab, CR, LF, comma, slash, parenthesis, quote or
// asterisk), converts the run as decode_real4 converts it, stores the
// error number (0 when the result was stored) in `error` and returns the
// run's length; else returns 0, having done nothing.  The end of the
// value is found in the same pass over its bytes as its conversion.
size_t decode_real4_delimited(const char *text, float *out, int *error);
// The same for a real8 item, over 32 bytes: `text` has at least 32
// readable bytes, and a run of 1 to 31 characters before a byte that ends
// it is converted as decode_real8 converts it (the error number in
// `error`, 0 when the result was stored); returns its length, or 0,
// having done nothing.
size_t decode_real8_delimited(const char *text, double *out, int *error);

// The parts of a complex value: the `n` characters inside its
// parentheses, a comma between the two parts and blanks around them.
// False when they are no pair (no comma, a second one, an empty part).
bool split_complex_pair(const char *chars, size_t n, const char **re, size_t *re_n,
                        const char **im, size_t *im_n);
// The two parts of a pair converted to Real (float or double): both
// stored at `parts` (two Reals, copied byte for byte, so that they need
// no alignment) and 0, or neither and the error of the first part that
// fails.
template <class Real>
int decode_complex_parts(const char *re, size_t re_n, const char *im, size_t im_n, void *parts) {
    auto decode = [](const char *text, size_t n, Real *out) {
        if constexpr (sizeof(Real) == sizeof(float))
            return decode_real4(text, n, out);
        else
            return decode_real8(text, n, out);
    };
    Real x[2];
    int error = decode(re, re_n, &x[0]);
    if (!error)
        error = decode(im, im_n, &x[1]);
    if (!error)
        memcpy(parts, x, sizeof x);
    return error;
}

// Streaming forms.  The structures are plain data; their fields belong
// to the decoder.
struct RealDecoder;
struct Int32Decoder;

void real_decoder_start(RealDecoder *d);
void real_decoder_feed(RealDecoder *d, const char *text, size_t len);
int real_decoder_finish(const RealDecoder *d, float *out);
// The streaming form of decode_real8: after real_decoder_start and
// real_decoder_feed (the same decoder as for real4), finishes as
// binary64.  Fed in one piece or in many, the result is the same.
int real_decoder_finish8(const RealDecoder *d, double *out);

// For the fields of formatted input: `count` zeros fed at once, in time
// that does not grow with the count; and the decimal point moved by `by`
// places (to the left when negative), as an implied decimal point and a
// scale factor move it.
void real_decoder_feed_zeros(RealDecoder *d, int64_t count);
void real_decoder_shift_point(RealDecoder *d, int64_t by);

void int32_decoder_start(Int32Decoder *d);
void int32_decoder_feed(Int32Decoder *d, const char *text, size_t len);
int int32_decoder_finish(const Int32Decoder *d, int32_t *out);
int int4_decoder_finish(const Int32Decoder *d, int32_t *out);
int integer_decoder_finish(const Int32Decoder *d, int bits, int64_t *out);

}  // namespace unitio::detail

#endif
