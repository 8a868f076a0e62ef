// The streaming decoder of a real value for a real4 item.
//
// Feeding checks the text against
//   [+|-] (digits [. [digits]] | . digits) [(E|e|D|d) [+|-] digits | (+|-) digits]
// and keeps what the value needs: the significant digits (leading zeros
// dropped), the position of the decimal point relative to the first of
// them, and the exponent, which counts as 5201 once it exceeds 5200.
// Finishing forms the value:
//   1. the range of the decimal: overflow (F6102) or zero far outside the
//      real4 range, the real4 bound (F6104) where the decimal is clearly
//      above it;
//   2. otherwise the correctly rounded binary64, F6102 if it overflows
//      and F6104 above the real4 bound;
//   3. the binary64 rounded to real4, subnormals and signed zero included.
//
// The caps on the decimal exponent need no test of their own.  With K
// the first (at most 24) significant digits as an integer and x its
// decimal exponent, x > 5200 puts the first digit at 10^5200 or above,
// and x < -5200 puts it below 10^-5177: the range tests of step 1 give
// F6102 and zero there already.  What the caps change is the exponent
// read: «0.<5170 zeros>1E5300» is 1E30, not 1E129.
#include <bit>

#include "unitio/decode.h"

namespace {

// The decimal point's position saturates here: a text with a billion
// significant integer digits, or a billion zeros after the point before
// the first significant digit, is beyond every cap already.
constexpr int64_t point_limit = 1000000000;

constexpr int32_t exponent_cap = 5200;

// The bit pattern of the binary64 just above the largest real4; larger
// magnitudes are out of the real4 range.
constexpr uint64_t real4_bound_bits = 0x47EFFFFFE0000001u;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }
bool is_sign(char c) { return c == '+' || c == '-'; }

// The fields of RealDecoder that change per character, held in locals
// while a piece is scanned: stores into the digit buffer could otherwise
// alias them and force a reload after every character.
struct Cursor {
    RealGrammarPosition position;
    bool dropped_nonzero;
    int kept;
    int64_t point;
    int32_t exponent;
};

void keep_digit(Cursor &c, char *digits, char digit) {
    if (c.kept < real_kept_digits_max)
        digits[c.kept++] = digit;
    else if (digit != '0')
        c.dropped_nonzero = true;
}

void take_integer_digit(Cursor &c, char *digits, char digit) {
    if (c.kept == 0 && digit == '0')
        return; // leading zero
    keep_digit(c, digits, digit);
    if (c.point < point_limit)
        ++c.point;
}

void take_fraction_digit(Cursor &c, char *digits, char digit) {
    if (c.kept == 0 && digit == '0') {
        if (c.point > -point_limit)
            --c.point; // a zero between the point and the first significant digit
        return;
    }
    keep_digit(c, digits, digit);
}

void take_exponent_digit(Cursor &c, char digit) {
    if (c.exponent <= exponent_cap) {
        c.exponent = c.exponent * 10 + (digit - '0');
        if (c.exponent > exponent_cap)
            c.exponent = exponent_cap + 1;
    }
}

void store(float *out, uint32_t bits) { *out = std::bit_cast<float>(bits); }

} // namespace

void real_decoder_start(RealDecoder *d) {
    d->position = real_at_start;
    d->negative = false;
    d->exponent_negative = false;
    d->dropped_nonzero = false;
    d->kept = 0;
    d->exponent = 0;
    d->point = 0;
}

void real_decoder_feed(RealDecoder *d, const char *text, size_t len) {
    Cursor c{d->position, d->dropped_nonzero, d->kept, d->point, d->exponent};
    const char *p = text;
    const char *end = text + len;
    while (p < end && c.position != real_rejected) {
        char ch = *p;
        switch (c.position) {
        case real_at_start:
            if (is_sign(ch)) {
                d->negative = ch == '-';
                c.position = real_after_sign;
                ++p;
                break;
            }
            [[fallthrough]];
        case real_after_sign:
            if (is_digit(ch))
                c.position = real_in_integer;
            else if (ch == '.') {
                c.position = real_after_bare_point;
                ++p;
            } else
                c.position = real_rejected;
            break;
        case real_in_integer:
            while (p < end && is_digit(*p))
                take_integer_digit(c, d->digits, *p++);
            if (p == end)
                break;
            ch = *p++;
            if (ch == '.')
                c.position = real_in_fraction;
            else if (is_exponent_letter(ch))
                c.position = real_after_letter;
            else if (is_sign(ch)) {
                d->exponent_negative = ch == '-';
                c.position = real_after_exp_sign;
            } else
                c.position = real_rejected;
            break;
        case real_after_bare_point:
            if (is_digit(ch))
                c.position = real_in_fraction;
            else
                c.position = real_rejected;
            break;
        case real_in_fraction:
            while (p < end && is_digit(*p))
                take_fraction_digit(c, d->digits, *p++);
            if (p == end)
                break;
            ch = *p++;
            if (is_exponent_letter(ch))
                c.position = real_after_letter;
            else if (is_sign(ch)) {
                d->exponent_negative = ch == '-';
                c.position = real_after_exp_sign;
            } else
                c.position = real_rejected;
            break;
        case real_after_letter:
            if (is_sign(ch)) {
                d->exponent_negative = ch == '-';
                c.position = real_after_exp_sign;
                ++p;
                break;
            }
            [[fallthrough]];
        case real_after_exp_sign:
            c.position = is_digit(ch) ? real_in_exponent : real_rejected;
            break;
        case real_in_exponent:
            while (p < end && is_digit(*p))
                take_exponent_digit(c, *p++);
            if (p < end)
                c.position = real_rejected;
            break;
        case real_rejected:
            break;
        }
    }
    d->position = c.position;
    d->dropped_nonzero = c.dropped_nonzero;
    d->kept = uint16_t(c.kept);
    d->point = c.point;
    d->exponent = c.exponent;
}

int real_decoder_finish(const RealDecoder *d, float *out) {
    if (d->position != real_in_integer && d->position != real_in_fraction &&
        d->position != real_in_exponent)
        return err_real_syntax;
    uint32_t sign = d->negative ? uint32_t(1) << 31 : 0;
    if (d->kept == 0) {
        store(out, sign); // every digit is zero, whatever the exponent
        return 0;
    }
    int64_t exponent = d->exponent_negative ? -d->exponent : d->exponent;

    // Step 1, on the power of ten of the first digit: from 10^309 on the
    // binary64 is infinite; in [10^39, 10^308) it is finite and above the
    // bound; below 10^-46 it is under half the smallest real4 subnormal
    // whatever its rounding.
    int64_t power = d->point - 1 + exponent;
    if (power > 308)
        return err_real_overflow;
    if (power >= 39 && power < 308)
        return err_real_range;
    if (power < -46) {
        store(out, sign);
        return 0;
    }

    // Step 2.
    uint64_t binary64;
    if (!decimal_to_binary64_bits(d->digits, d->kept, d->dropped_nonzero, int(power), &binary64))
        return err_real_overflow;
    if (binary64 > real4_bound_bits)
        return err_real_range;

    // Step 3.
    store(out, sign | binary64_to_real4_bits(binary64));
    return 0;
}
