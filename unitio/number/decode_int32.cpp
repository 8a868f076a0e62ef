// The streaming decoder of a repeat count.
//
// The text is [+|-] followed by decimal digits, or by [base] "#" and
// digits of the base (2 to 36; no base means 16; letters in either case
// are the digits 10 to 35).  Errors are found left to right and the
// first one wins: a character that is not a digit (F6101), a second "#"
// (F6302), a base outside 2..36 at its "#" (F6303).  The magnitude
// check (F6100) comes at the end: a decimal count beyond 2147483647
// (2147483648 with "-"), a radix count beyond 32 bits; a radix count of
// 2^31 or more wraps to a negative int32 before the sign applies.
#include "unitio/number/decode.h"

namespace unitio::detail {

namespace {

constexpr uint64_t decimal_max = 2147483647;
constexpr uint64_t radix_max = 0xFFFFFFFF;

// The value of `c` as a digit of base 36, or 36 for any other character.
unsigned digit_value(char c) {
    if (c >= '0' && c <= '9')
        return unsigned(c - '0');
    if (c >= 'A' && c <= 'Z')
        return unsigned(c - 'A') + 10;
    if (c >= 'a' && c <= 'z')
        return unsigned(c - 'a') + 10;
    return 36;
}

// The accumulation stops growing at 2^64 - 1, so that any number of
// digits fits: any magnitude beyond 64 bits is too large for every kind.
void accumulate(Int32Decoder *d, unsigned digit) {
    uint64_t m;
    if (__builtin_mul_overflow(d->magnitude, uint64_t(d->base), &m) ||
        __builtin_add_overflow(m, uint64_t(digit), &m)) {
        m = ~uint64_t(0);
        d->beyond_64_bits = true;
    }
    d->magnitude = m;
    d->digits_seen = true;
}

void fail(Int32Decoder *d, int error) {
    d->error = error;
    d->position = int32_failed;
}

// The "#" ends the base: no digits before it means 16.
void start_radix_digits(Int32Decoder *d) {
    if (d->digits_seen && (d->magnitude < 2 || d->magnitude > 36)) {
        fail(d, err_radix_base);
        return;
    }
    d->base = d->digits_seen ? uint8_t(d->magnitude) : 16;
    d->magnitude = 0;
    d->beyond_64_bits = false;
    d->digits_seen = false;
    d->position = int32_in_radix;
}

} // namespace

void int32_decoder_start(Int32Decoder *d) {
    d->position = int32_at_start;
    d->negative = false;
    d->base = 10;
    d->digits_seen = false;
    d->error = 0;
    d->magnitude = 0;
    d->beyond_64_bits = false;
}

void int32_decoder_feed(Int32Decoder *d, const char *text, size_t len) {
    for (size_t i = 0; i < len && d->position != int32_failed; ++i) {
        char c = text[i];
        switch (d->position) {
        case int32_at_start:
            d->position = int32_in_decimal;
            if (c == '+' || c == '-') {
                d->negative = c == '-';
                break;
            }
            [[fallthrough]];
        case int32_in_decimal:
            if (c >= '0' && c <= '9')
                accumulate(d, unsigned(c - '0'));
            else if (c == '#')
                start_radix_digits(d);
            else
                fail(d, err_repeat_not_digit);
            break;
        case int32_in_radix: {
            unsigned v = digit_value(c);
            if (v < d->base)
                accumulate(d, v);
            else
                fail(d, c == '#' ? err_radix_second_hash : err_repeat_not_digit);
            break;
        }
        case int32_failed:
            break;
        }
    }
}

int int32_decoder_finish(const Int32Decoder *d, int32_t *out) {
    if (d->error != 0)
        return d->error;
    uint64_t limit = d->position == int32_in_radix ? radix_max : decimal_max + d->negative;
    if (d->magnitude > limit)
        return err_repeat_too_large;
    // Two's complement: 2^31 with "-" is the most negative int32, a radix
    // magnitude of 2^31 or more is already negative and the sign negates it.
    uint32_t bits = uint32_t(d->magnitude);
    if (d->negative)
        bits = 0u - bits;
    *out = int32_t(bits);
    return 0;
}

int decode_int32(const char *text, size_t len, int32_t *out) {
    Int32Decoder d;
    int32_decoder_start(&d);
    int32_decoder_feed(&d, text, len);
    return int32_decoder_finish(&d, out);
}

int int4_decoder_finish(const Int32Decoder *d, int32_t *out) {
    // A sign or a base with no digits after it is no number.
    if (d->error == 0 && !d->digits_seen)
        return err_repeat_not_digit;
    return int32_decoder_finish(d, out);
}

int decode_int4(const char *text, size_t len, int32_t *out) {
    Int32Decoder d;
    int32_decoder_start(&d);
    int32_decoder_feed(&d, text, len);
    return int4_decoder_finish(&d, out);
}
int integer_decoder_finish(const Int32Decoder *d, int bits, int64_t *out) {
    if (d->error != 0)
        return d->error;
    if (!d->digits_seen)
        return err_repeat_not_digit;
    bool radix = d->position == int32_in_radix;
    uint64_t decimal_limit = (uint64_t(1) << (bits - 1)) - 1 + d->negative;
    uint64_t radix_limit = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
    if (d->beyond_64_bits || d->magnitude > (radix ? radix_limit : decimal_limit))
        return err_repeat_too_large;
    // A radix pattern whose top bit is set is negative, before the sign
    // applies, as for int4.
    uint64_t pattern = d->magnitude;
    if (radix && bits < 64 && (pattern >> (bits - 1) & 1))
        pattern |= ~uint64_t(0) << bits;
    if (d->negative)
        pattern = 0 - pattern;
    *out = int64_t(pattern);
    return 0;
}

int decode_integer(const char *text, size_t len, int bits, int64_t *out) {
    Int32Decoder d;
    int32_decoder_start(&d);
    int32_decoder_feed(&d, text, len);
    return integer_decoder_finish(&d, bits, out);
}

}  // namespace unitio::detail
