// Conversion of a real value for a real8 item, streaming and in one
// piece.  The text is read as for a real4 item, by the same short path
// and the same scan (decode.cpp), and rounded once, to binary64.
//
// Divisions:
//   - the range of the decimal, on the power of ten of its first digit:
//     from 10^309 on the value overflows (F6102: the largest binary64 is
//     below 1.8 x 10^308), below 10^-324 it is under half the smallest
//     subnormal (2^-1074, about 4.94 x 10^-324) and is a zero of its
//     sign; in between the rounding decides;
//   - the finish of a scanned text: the general rounding
//     (decode_binary64.cpp), which takes 800 significant digits and the
//     flag for any non-zero digit after them;
//   - the short path: a text read by read_short_decimal is rounded by
//     the product of its digits with a power of five, which decides
//     every normal binary64 except next to a rounding boundary (exact
//     values such as 2.75 among them); those and subnormal results go
//     to the general rounding;
//   - the entry points.
//
// No floating-point operation takes part: the binary64 is formed as a
// bit pattern and stored as such, so neither the rounding mode nor the
// trapped exceptions can touch it.
#include <bit>

#include "unitio/number/decode.h"

namespace unitio::detail {

#define UNITIO_INLINE [[gnu::always_inline]] inline

namespace {

constexpr int binary64_power_max = 308;
constexpr int binary64_power_min = -324;

void store(double *out, uint64_t bits) { *out = std::bit_cast<double>(bits); }

// The steps that a scanned and a short text share, for a value whose
// first significant digit stands for 10^power: a zero of the value's
// sign when every digit is zero or the value is below the range, F6102
// above it; else round(power, &bits) forms the magnitude, or returns
// false when it overflows.
template <typename Round>
UNITIO_INLINE int finish_value(bool negative, bool all_zero, int64_t power, double *out,
                               Round round) {
    uint64_t sign = uint64_t(negative) << 63;
    if (!all_zero && power >= binary64_power_min) {
        uint64_t bits;
        if (power > binary64_power_max || !round(int(power), &bits))
            return err_real_overflow;
        store(out, sign | bits);
        return 0;
    }
    store(out, sign);
    return 0;
}

int finish(const RealDecoder *d, double *out) {
    if (!real_decoder_accepts(d))
        return err_real_syntax;
    if (d->significand.leading_count != 0 && !power_is_known(d))
        return err_real_overflow;
    return finish_value(d->negative, d->significand.leading_count == 0, leading_digit_power(d), out,
                        [d](int power, uint64_t *bits) {
                            return decimal_to_binary64_bits(&d->significand, power, bits);
                        });
}

// The power of the first digit lies in [-324, 308] and there are at
// most 19 digits, so the power of the integer of the digits lies in the
// product's table.
static_assert(binary64_power_min - (significand_leading_max - 1) >= product_power_min &&
              binary64_power_max <= product_power_max);

// The short texts that the product leaves to the general rounding;
// apart, so that the digits it takes stay off the short path's frame.
[[gnu::noinline]] bool round_short_generally(const ShortDecimal &s, int power, uint64_t *bits) {
    DecimalSignificand digits; // only the fields the rounding reads are set
    digits.leading = s.digits_value;
    digits.leading_count = s.digits;
    digits.rest_count = 0;
    digits.dropped_nonzero = false;
    return decimal_to_binary64_bits(&digits, power, bits);
}

// The magnitude of a short text whose first digit stands for 10^power.
UNITIO_INLINE bool round_short(const ShortDecimal &s, int power, uint64_t *bits) {
    if (round_product_to_binary64(s.digits_value, power - (s.digits - 1), bits)) [[likely]]
        return *bits < binary64_infinity_bits;
    return round_short_generally(s, power, bits);
}

int finish_short(const ShortDecimal &s, double *out) {
    return finish_value(s.negative, s.digits_value == 0, s.power, out,
                        [&s](int power, uint64_t *bits) { return round_short(s, power, bits); });
}

// The texts the short path leaves; apart, so that its frame (the
// decoder holds 800 digits) stays off the short path.
[[gnu::noinline]] int decode_scanned(const char *text, size_t len, double *out) {
    RealDecoder d;
    real_decoder_start(&d);
    real_decoder_feed(&d, text, len);
    return finish(&d, out);
}

} // namespace

// ---------------------------------------------------------------- entry points

int real_decoder_finish8(const RealDecoder *d, double *out) { return finish(d, out); }

int decode_real8(const char *text, size_t len, double *out) {
    ShortDecimal s;
    if (read_short_decimal(text, len, &s))
        return finish_short(s, out);
    return decode_scanned(text, len, out);
}

}  // namespace unitio::detail
