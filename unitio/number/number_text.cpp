// Texts of the numeric items of list-directed output.
//
// real4_text works on the bits of the value with integer arithmetic
// alone, so it is exact and cannot raise a floating-point exception
// even when the program runs with traps enabled.  Its steps:
//   1. non-finite values and zero have fixed texts;
//   2. split the value into m * 2^e2 and estimate its decimal exponent;
//   3. take the exact value scaled to 18 or 19 integer digits;
//   4. round that to 17 significant digits (a half rounds up), which
//      fixes E and with it the form;
//   5. round to the 7 digits shown by the 8th digit alone;
//   6. assemble the text.
#include "unitio/number/number_text.h"

#include <bit>
#include <string.h>

namespace unitio::detail {

namespace {

using u128 = unsigned __int128;

// "00" "01" ... "99": two digits per lookup.
struct TwoDigits {
    char text[200];
};

constexpr TwoDigits make_two_digits()
{
    TwoDigits table{};
    for (int i = 0; i < 100; ++i) {
        table.text[2 * i] = static_cast<char>('0' + i / 10);
        table.text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return table;
}

constexpr TwoDigits two_digits = make_two_digits();

void put_two(char *out, uint32_t value)
{
    memcpy(out, &two_digits.text[2 * value], 2);
}

// 5^k as three 64-bit words, least significant first, for k = 0..62:
// 5^62 * 2^-149 is about 10^17 times the smallest subnormal, the most
// that step 3 ever scales a value by.
struct Pow5 {
    uint64_t word[3];
};

constexpr int max_pow5 = 62;

struct Pow5Table {
    Pow5 entry[max_pow5 + 1];
};

constexpr Pow5Table make_pow5_table()
{
    Pow5Table table{};
    uint64_t w[3] = {1, 0, 0};
    for (int k = 0; k <= max_pow5; ++k) {
        table.entry[k] = Pow5{{w[0], w[1], w[2]}};
        u128 carry = 0;
        for (uint64_t &word : w) {
            u128 product = static_cast<u128>(word) * 5 + carry;
            word = static_cast<uint64_t>(product);
            carry = product >> 64;
        }
    }
    return table;
}

constexpr Pow5Table pow5 = make_pow5_table();

constexpr uint64_t pow10(int k)
{
    uint64_t value = 1;
    while (k-- > 0)
        value *= 10;
    return value;
}

// Only values above 10^18 (e2 >= 36) are scaled down, and then e2 >= -s:
// m * 2^e2 / 10^-s = (m * 2^(e2 + s)) / 5^-s, exact up to 2^128.  Apart,
// so that the usual scaling is inlined without the division's code.
[[gnu::noinline]] uint64_t scaled_down(uint32_t m, int e2, int s)
{
    u128 numerator = static_cast<u128>(m) << (e2 + s);
    return static_cast<uint64_t>(numerator / pow5.entry[-s].word[0]);
}

// floor(m * 2^e2 * 10^s): the value scaled by a power of ten chosen so
// that the result has 18 or 19 digits, hence fits in 64 bits.
[[gnu::always_inline]] inline uint64_t scaled_value(uint32_t m, int e2, int s)
{
    if (s < 0) [[unlikely]]
        return scaled_down(m, e2, s);
    // m * 10^s * 2^e2 = (m * 5^s) * 2^(e2 + s).
    int shift = e2 + s;
    const Pow5 &p = pow5.entry[s];
    if (shift >= 0)   // a result below 2^64 means 5^s fits in one word
        return (static_cast<uint64_t>(m) * p.word[0]) << shift;
    int r = -shift;   // bits of the exact product that fall below the point
    if (s <= 27) {    // 5^s < 2^63: the product fits in 128 bits
        return static_cast<uint64_t>((static_cast<u128>(m) * p.word[0]) >> r);
    }
    // Three-word product; the result lies in bits [r, r + 64).
    u128 p0 = static_cast<u128>(m) * p.word[0];
    u128 p1 = static_cast<u128>(m) * p.word[1] + (p0 >> 64);
    uint64_t w0 = static_cast<uint64_t>(p0);
    uint64_t w1 = static_cast<uint64_t>(p1);
    uint64_t w2 = static_cast<uint64_t>(m * p.word[2] + (p1 >> 64));
    if (r < 64)
        return static_cast<uint64_t>(((static_cast<u128>(w1) << 64) | w0) >> r);
    return static_cast<uint64_t>(((static_cast<u128>(w2) << 64) | w1) >> (r - 64));
}

// Seven digits of 10^6 <= value < 10^7.
void put_seven(char *out, uint32_t value)
{
    uint32_t high = value / 10000;   // 100..999
    uint32_t low = value % 10000;
    out[0] = static_cast<char>('0' + high / 100);
    put_two(out + 1, high % 100);
    put_two(out + 3, low / 100);
    put_two(out + 5, low % 100);
}

int special_text(const char *text, char *out)
{
    memcpy(out, text, 13);
    return 13;
}

} // namespace

namespace {

// The texts are written at `at`, or, when `ending` is set, so that they
// end just before `at`; their length is known before the first byte.
[[gnu::always_inline]] inline int int4_text_at(int32_t value, char *at, bool ending)
{
    uint32_t magnitude = static_cast<uint32_t>(value);
    int sign = 0;
    if (value < 0) {
        sign = 1;
        magnitude = 0u - magnitude;   // also right for -2147483648
    }
    // Count the digits first so they can be written in place, from the
    // right, two at a time.
    int count = 1;
    for (uint32_t bound = 10; count < 10 && magnitude >= bound; bound *= 10)
        ++count;
    char *out = ending ? at - sign - count : at;
    if (sign)
        *out = '-';
    char *p = out + sign + count;
    while (magnitude >= 100) {
        p -= 2;
        put_two(p, magnitude % 100);
        magnitude /= 100;
    }
    if (magnitude >= 10)
        put_two(p - 2, magnitude);
    else
        p[-1] = static_cast<char>('0' + magnitude);
    return sign + count;
}

inline int real4_text_at(float value, char *at, bool ending)
{
    uint32_t bits = std::bit_cast<uint32_t>(value);
    bool negative = (bits >> 31) != 0;
    uint32_t biased = (bits >> 23) & 0xff;
    uint32_t fraction = bits & 0x7fffff;

    // Step 1: non-finite values and zero.
    if (biased == 0xff) {
        if (fraction == 0)
            return special_text("1#INF........", ending ? at - 13 : at);
        if (bits == 0xffc00000)   // the default NaN: negative, quiet, no payload
            return special_text("1#IND........", ending ? at - 13 : at);
        return special_text("1#QNAN.......", ending ? at - 13 : at);
    }
    if (biased == 0 && fraction == 0) {
        memcpy(ending ? at - 12 : at, "0.000000E+00", 12);
        return 12;
    }

    // Step 2: abs(x) = m * 2^e2 with m < 2^24.  Its binary exponent b
    // gives k0 = floor(b * log10 2) (78913 / 2^18 is exact enough over
    // the whole float range), and the decimal exponent floor(log10 x)
    // is k0 or k0 + 1.
    uint32_t m = biased == 0 ? fraction : fraction | 0x800000;
    int e2 = biased == 0 ? -149 : static_cast<int>(biased) - 150;
    int b = e2 + std::bit_width(m) - 1;
    int k0 = (b * 78913) >> 18;   // arithmetic shift: the floor for b < 0 too

    // Step 3: G = floor(x * 10^(17 - k0)), so 10^17 <= G < 10^19.
    uint64_t g = scaled_value(m, e2, 17 - k0);

    // Steps 4 and 5 at once.  With G of 19 digits, the 17 digits are
    // floor(G / 100) plus one when G mod 100 >= 50, and their first 8
    // digits are floor((G + 50) / 10^11): the carry of that rounding
    // reaches the 8th digit only through digits that are all 9.  The
    // 8th digit then rounds the 7 by a half up, so the 7 digits are
    // floor((G + 50 + 5 * 10^11) / 10^12).  With G of 18 digits the same
    // holds with 5 and 10^10.  E counts the integer digits of the 17
    // digits: one more when they round up to a new digit, which they do
    // exactly when G is within the half of the last 17-digit step below
    // 10^19 (or 10^18).
    constexpr uint64_t ten10 = pow10(10);
    constexpr uint64_t ten11 = pow10(11);
    constexpr uint64_t ten18 = pow10(18);
    constexpr uint64_t ten19 = ten18 * 10;
    // Both cases are worked out and one is chosen: which one applies is
    // as random as the values.
    bool nineteen = g >= ten18;
    auto seven_of_nineteen = static_cast<uint32_t>((g + 50 + 5 * ten11) / (10 * ten11));
    auto seven_of_eighteen = static_cast<uint32_t>((g + 5 + 5 * ten10) / (10 * ten10));
    uint32_t seven = nineteen ? seven_of_nineteen : seven_of_eighteen;
    bool new_digit = g >= (nineteen ? ten19 - 50 : ten18 - 5);
    int e = k0 + 1 + nineteen + new_digit;
    bool fixed = e >= 1 && e <= 7;
    if (seven == 10000000) {
        // 9999999 rounded up: one digit more, unless that digit came
        // with the 17 already (whose 8th digit is then 0).
        seven = 1000000;
        e += !new_digit;   // fixed form gains an integer digit, exponent form a power
    }

    // Step 6: the text.  Digit positions beyond the seven shown are "0".
    int length = negative + (fixed ? e + 7 : 12);
    char *p = ending ? at - length : at;
    if (negative)
        *p++ = '-';
    char shown[16];
    put_seven(shown, seven);
    memset(shown + 7, '0', 9);
    if (fixed) {
        // e is 1..8 here, so integer and fraction digits stay within shown[],
        // and the text has at least 8 bytes: the first eight digits are
        // copied whole (a copy of fixed size), the point and the fraction
        // then written over those past the integer digits.
        memcpy(p, shown, 8);
        p += e;
        *p++ = '.';
        memcpy(p, shown + e, 6);
    } else {
        int exponent = e - 1;
        p[0] = shown[0];
        p[1] = '.';
        memcpy(p + 2, shown + 1, 6);
        p[8] = 'E';
        p[9] = exponent < 0 ? '-' : '+';
        put_two(p + 10, static_cast<uint32_t>(exponent < 0 ? -exponent : exponent));
    }
    return length;
}

} // namespace

int int4_text(int32_t value, char *out) { return int4_text_at(value, out, false); }
int int4_text_ending_at(int32_t value, char *end) { return int4_text_at(value, end, true); }
int real4_text(float value, char *out) { return real4_text_at(value, out, false); }
int real4_text_ending_at(float value, char *end) { return real4_text_at(value, end, true); }

int int8_text_ending_at(int64_t value, char *end) {
    uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    char *p = end;
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    return int(end - p);
}

int int8_text(int64_t value, char *out) {
    char text[int8_text_max];
    int n = int8_text_ending_at(value, text + sizeof text);
    memcpy(out, text + sizeof text - n, size_t(n));
    return n;
}

template <class Part> static int complex_text_of(Part re, Part im, char *out) {
    auto part = [](Part v, char *at) {
        if constexpr (sizeof(Part) == 4)
            return real4_text(v, at);
        else
            return real8_text(v, at);
    };
    int n = 0;
    out[n++] = '(';
    n += part(re, out + n);
    out[n++] = ',';
    n += part(im, out + n);
    out[n++] = ')';
    return n;
}
int complex_text(float re, float im, char *out) { return complex_text_of(re, im, out); }
int complex_text(double re, double im, char *out) { return complex_text_of(re, im, out); }

}  // namespace unitio::detail
