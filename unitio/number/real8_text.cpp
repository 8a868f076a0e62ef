// The list-directed text of a real8 item, made as the real4 text is with
// the numbers of binary64 in place of binary32's, and with digits that
// always read back as the value written:
//   1. non-finite values and zero have fixed texts;
//   2. the exact value is rounded to 17 significant digits (a half
//      rounding up), which fixes the decimal exponent E and with it the
//      form: fixed when 1 <= E <= 7;
//   3. the exact value rounded to 16 digits (a half away from zero) and
//      a 0 after them, when that decimal reads back as the same binary64,
//      else the 17 digits of step 2 (which always do: 17 digits tell
//      every two binary64 values apart);
//   4. the text: fixed form E integer digits, ".", 17 - E fraction
//      digits; exponent form one digit, ".", 16 digits, "E", the sign and
//      at least three exponent digits.
#include <string.h>

#include <bit>

#include "unitio/number/decimal.h"
#include "unitio/number/decode_state.h"
#include "unitio/number/number_text.h"

namespace unitio::detail {

namespace {

// Step 2's digits when the integer rounding cannot decide: from the
// exact digits.
uint64_t rounded_from_digits(uint64_t bits, int n, int *exponent) {
    DecimalDigits d;
    round_to_significant(bits, n, &d);
    uint64_t r = 0;
    for (int i = 0; i < n; ++i)
        r = r * 10 + uint64_t(i < d.count ? d.digit[i] - '0' : 0);
    *exponent = int(d.exponent);
    return r;
}

uint64_t rounded_to(uint64_t bits, int n, int *exponent) {
    uint64_t r;
    if (round_to_significant_integer(bits, n, &r, exponent))
        return r;
    return rounded_from_digits(bits, n, exponent);
}

// Whether the decimal 0.d1..d16 x 10^exponent (the 16 digits of
// `sixteen`) rounds to the binary64 magnitude `magnitude`: the product
// with a power of five decides nearly always, the general rounding the
// rest (next to a rounding boundary, subnormal results).
// Whether sixteen x 10^q is exactly the binary64 of `magnitude`, for q
// from -27 to -1 (an exact decimal of 16 digits has no more fraction
// digits): sixteen = m x 5^-q x 2^(e2 - q).
bool is_exactly(uint64_t sixteen, int q, uint64_t magnitude) {
    if (q < -exact_power_max || q >= 0)
        return false;
    Binary64Parts b = split_binary64(magnitude);
    unsigned __int128 product = (unsigned __int128)b.m * powers_of_five_64.of[-q];  // < 2^116
    int shift = b.e2 - q;
    if (shift >= 0)
        return shift < 64 && (product >> 64) == 0 && (product << shift) == sixteen;
    if (shift <= -128)
        return false;
    unsigned __int128 below = ((unsigned __int128)1 << -shift) - 1;
    return (product & below) == 0 && (product >> -shift) == sixteen;
}

// The cases the product leaves: an exact value such as 1234.5 (its
// truncated product falls just short of the rounding boundary it lies
// on), a decimal next to a boundary, a subnormal.
[[gnu::noinline]] bool reads_back_generally(uint64_t sixteen, int exponent, uint64_t magnitude) {
    if (is_exactly(sixteen, exponent - 16, magnitude))
        return true;
    uint64_t bits;
    DecimalSignificand s;  // only the fields the rounding reads are set
    s.leading = sixteen;
    s.leading_count = 16;
    s.rest_count = 0;
    s.dropped_nonzero = false;
    return decimal_to_binary64_bits(&s, exponent - 1, &bits) && bits == magnitude;
}

// The exponent of a finite nonzero binary64 lies in [-323, 309], so the
// power of the integer of 16 digits, exponent - 16, lies in the product's
// table.
static_assert(-323 - 16 >= product_power_min && 309 - 16 <= product_power_max);

inline bool reads_back(uint64_t sixteen, int exponent, uint64_t magnitude) {
    uint64_t bits;
    if (round_product_to_binary64(sixteen, exponent - 16, &bits)) [[likely]]
        return bits == magnitude;
    return reads_back_generally(sixteen, exponent, magnitude);
}

}  // namespace

int real8_text_ending_at(double value, char *end) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    bool negative = bits >> 63;
    uint64_t magnitude = bits & ~(uint64_t(1) << 63);

    // Step 1.
    auto fixed_text = [end](const char *text) {
        size_t n = strlen(text);
        memcpy(end - n, text, n);
        return int(n);
    };
    if (magnitude >= 0x7ff0000000000000u) {
        if (magnitude == 0x7ff0000000000000u)
            return fixed_text("1#INF..................");
        if (bits == 0xfff8000000000000u)  // the default NaN: negative, quiet, no payload
            return fixed_text("1#IND..................");
        return fixed_text("1#QNAN.................");
    }
    if (magnitude == 0)
        return fixed_text("0.0000000000000000E+000");

    // Step 2.
    int e;
    uint64_t seventeen = rounded_to(bits, 17, &e);
    bool fixed = e >= 1 && e <= 7;

    // Step 3.  The 17 digits give the 16 by their last one, except where
    // it is a 5: that 5 may come from a rounding up, and the exact value
    // decides.
    uint64_t sixteen;
    int e16 = e;
    if (seventeen % 10 != 5) {
        sixteen = seventeen / 10 + (seventeen % 10 > 5);
        if (sixteen == 10000000000000000u) {  // all nines rounded up: one digit more
            sixteen = 1000000000000000u;
            ++e16;
        }
    } else {
        sixteen = rounded_to(bits, 16, &e16);
    }
    // Which of the two is as random as the values: chosen without a branch.
    bool sixteen_read_back = reads_back(sixteen, e16, magnitude);
    uint64_t shown = sixteen_read_back ? sixteen * 10 : seventeen;
    e = sixteen_read_back ? e16 : e;
    char digits[17];
    put_digits_ending_at(shown, 17, digits + 17);

    // Step 4.
    int length = negative + (fixed ? 18 : 23);
    char *p = end - length;
    if (negative)
        *p++ = '-';
    if (fixed) {
        memcpy(p, digits, size_t(e));
        p += e;
        *p++ = '.';
        memcpy(p, digits + e, size_t(17 - e));
    } else {
        int exponent = e - 1;
        p[0] = digits[0];
        p[1] = '.';
        memcpy(p + 2, digits + 1, 16);
        p[18] = 'E';
        p[19] = exponent < 0 ? '-' : '+';
        int a = exponent < 0 ? -exponent : exponent;
        put_digits_ending_at(uint64_t(a), 3, p + 23);
    }
    return length;
}

int real8_text(double value, char *out) {
    char text[real8_text_max];
    int n = real8_text_ending_at(value, text + sizeof text);
    memcpy(out, text + sizeof text - n, size_t(n));
    return n;
}

}  // namespace unitio::detail
