// The list-directed text of a real8 item, made as the real4 text is with
// the numbers of binary64 in place of binary32's:
//   1. non-finite values and zero have fixed texts;
//   2. the exact value is rounded to 17 significant digits (a half
//      rounding up), which fixes the decimal exponent E and with it the
//      form: fixed when 1 <= E <= 7, the field of 24 columns leaving room
//      for 7 integer digits beside the 15 fraction digits;
//   3. the 17 digits are rounded to the 16 shown by the 17th alone;
//   4. the text: fixed form E integer digits, ".", 15 fraction digits;
//      exponent form one digit, ".", 15 digits, "E", the sign and at least
//      three exponent digits.
#include <string.h>

#include <bit>

#include "unitio/number/decimal.h"
#include "unitio/number/number_text.h"

namespace unitio::detail {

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
            return fixed_text("1#INF.................");
        if (bits == 0xfff8000000000000u)  // the default NaN: negative, quiet, no payload
            return fixed_text("1#IND.................");
        return fixed_text("1#QNAN................");
    }
    if (magnitude == 0)
        return fixed_text("0.000000000000000E+000");

    // Step 2.
    uint64_t seventeen;
    int e;
    if (!round_to_significant_integer(bits, 17, &seventeen, &e)) {
        DecimalDigits d;
        round_to_significant(bits, 17, &d);
        seventeen = 0;
        for (int i = 0; i < 17; ++i)
            seventeen = seventeen * 10 + uint64_t(i < d.count ? d.digit[i] - '0' : 0);
        e = int(d.exponent);
    }
    bool fixed = e >= 1 && e <= 7;

    // Step 3.
    uint64_t sixteen = seventeen / 10 + (seventeen % 10 >= 5);
    if (sixteen == 10000000000000000u) {  // all nines rounded up: one digit more
        sixteen = 1000000000000000u;
        ++e;
    }
    char shown[32];
    put_digits_ending_at(sixteen, 16, shown + 16);
    memset(shown + 16, '0', sizeof shown - 16);

    // Step 4.
    int length = negative + (fixed ? e + 16 : 22);
    char *p = end - length;
    if (negative)
        *p++ = '-';
    if (fixed) {
        memcpy(p, shown, size_t(e));
        p += e;
        *p++ = '.';
        memcpy(p, shown + e, 15);
    } else {
        int exponent = e - 1;
        p[0] = shown[0];
        p[1] = '.';
        memcpy(p + 2, shown + 1, 15);
        p[17] = 'E';
        p[18] = exponent < 0 ? '-' : '+';
        int a = exponent < 0 ? -exponent : exponent;
        put_digits_ending_at(uint64_t(a), 3, p + 22);
    }
    return length;
}

}  // namespace unitio::detail
