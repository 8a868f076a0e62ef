/*
 * Decimal digits of binary64 values, rounded half away from zero.
 *
 * A magnitude is m x 2^e2 (m < 2^53).  Rounding it to n digits is finding
 * R = the integer nearest to m x 2^e2 x 10^q for the right q, a half
 * rounding up.  Three ways, tried in order:
 *   1. Small powers of ten, exactly: for 0 <= q <= 27, m x 5^q is an
 *      exact 128-bit product, shifted by e2 + q; for -27 <= q < 0 the
 *      value is m x 2^(e2+q) / 5^-q, an exact 128-bit division.
 *   2. Any other power: the 128 leading bits of 10^q (a table), truncated,
 *      times m.  The product lies below the true value by less than m
 *      units of its last place, so the rounding is known unless the bits
 *      below the half-way bit are within m of carrying into it; powers
 *      that the table holds exactly (10^0 to 10^55) are always decided.
 *   3. When neither decides, or R needs more than 64 bits: the exact
 *      decimal expansion of the value (at most 767 significant digits),
 *      made with base-10^9 integers, rounded as digits.
 */
#include "unitio/number/decimal.h"

#include <string.h>

#include <bit>

namespace unitio::detail {

namespace {

using u128 = unsigned __int128;

bool is_zero(uint64_t bits) { return (bits & ~(uint64_t(1) << 63)) == 0; }

/* Way 1: small powers, exactly (q >= 0 is round_small_power). -------- */

// For -27 <= q < 0 with e2 + q <= 74, so that the dividend fits.
bool round_small_negative(const Binary64Parts &b, int q, uint64_t *out) {
    uint64_t five = powers_of_five_64.of[-q];
    int shift = b.e2 + q;
    u128 dividend, divisor;
    if (shift >= 0) {
        dividend = u128(b.m) << shift;
        divisor = five;
    } else if (-shift <= 64) {
        dividend = b.m;
        divisor = u128(five) << -shift;
    } else {  // the divisor exceeds 2^64 > 2m: below one half
        *out = 0;
        return true;
    }
    u128 quotient = dividend / divisor;
    u128 remainder = dividend % divisor;
    bool up = remainder >= divisor - remainder;  // 2 x remainder >= divisor
    if (quotient >> 64 || (up && uint64_t(quotient) == ~uint64_t(0)))
        return false;
    *out = uint64_t(quotient) + up;
    return true;
}

/* Way 2: the table of powers of ten. ------------------------------------ */

// 10^q ~ (high:low) x 2^power with the 128 bits normalised (top bit set)
// and truncated: (high:low) <= 10^q / 2^power < (high:low) + 1.
struct PowerOfTen {
    uint64_t high, low;
    int power;
};

// With a magnitude between 2^-1074 and 2^1024, q outside these bounds
// makes m x 2^e2 x 10^q either below one half or above 2^64.
constexpr int table_min = -345;
constexpr int table_max = 345;
constexpr int table_exact_max = 55;  // 5^55 < 2^128: 10^0 .. 10^55 are exact

constexpr PowerOfTen powers_of_ten[table_max - table_min + 1] = {
#include "unitio/number/powers_of_ten.inc"
};
static_assert(powers_of_ten[1 - table_min].high == 0xA000000000000000u &&
              powers_of_ten[1 - table_min].power == -124);

// A 192-bit product, least significant word first.
struct Wide {
    uint64_t w[3];
    bool bit(int i) const { return i < 192 && ((w[i / 64] >> (i % 64)) & 1); }
    // The 64 bits from bit i on (0 <= i < 192), zeros above the top.
    uint64_t bits_from(int i) const {
        int j = i / 64, s = i % 64;
        uint64_t low = w[j] >> s;
        if (s && j + 1 < 3)
            low |= w[j + 1] << (64 - s);
        return low;
    }
    bool any_from(int i) const {
        if (i >= 192)
            return false;
        int j = i / 64, s = i % 64;
        if (w[j] >> s)
            return true;
        for (int k = j + 1; k < 3; ++k)
            if (w[k])
                return true;
        return false;
    }
};

bool round_by_table(const Binary64Parts &b, int q, uint64_t *out) {
    const PowerOfTen &p = powers_of_ten[q - table_min];
    u128 by_low = u128(b.m) * p.low;
    u128 by_high = u128(b.m) * p.high;
    u128 middle = u128(uint64_t(by_high)) + (by_low >> 64);
    Wide product{{uint64_t(by_low), uint64_t(middle), uint64_t(by_high >> 64) + uint64_t(middle >> 64)}};
    // The value times 10^q is product x 2^-fraction_bits, or a little more.
    int fraction_bits = -(b.e2 + p.power);
    if (fraction_bits >= 192) {  // product < 2^181: far below one half
        *out = 0;
        return true;
    }
    if (fraction_bits < 64 || product.any_from(fraction_bits + 64))
        return false;  // more than 64 bits
    uint64_t kept = product.bits_from(fraction_bits);
    int half = fraction_bits - 1;
    bool up = product.bit(half);
    if (!up && !(q >= 0 && q <= table_exact_max)) {
        // The true value is below product + m: if adding m reaches the
        // half-way bit, the table's truncation hides which way it rounds.
        Wide sum = product;
        u128 low = u128(sum.w[0]) + b.m;
        sum.w[0] = uint64_t(low);
        u128 next = u128(sum.w[1]) + uint64_t(low >> 64);
        sum.w[1] = uint64_t(next);
        sum.w[2] += uint64_t(next >> 64);
        if (sum.bit(half))
            return false;
    }
    if (up && kept == ~uint64_t(0))
        return false;
    *out = kept + up;
    return true;
}

// The integer nearest to |x| x 10^q, a half rounding up, when one of the
// first two ways decides it and it fits in 64 bits; false otherwise.
bool round_scaled(const Binary64Parts &b, int64_t q, uint64_t *out) {
    if (q >= 0 && q <= exact_power_max)
        return round_small_power(b, int(q), out);
    if (q < 0 && q >= -exact_power_max && b.e2 + q <= 74)
        return round_small_negative(b, int(q), out);
    if (q < table_min) {  // below 10^309 x 10^-346: under one half
        *out = 0;
        return true;
    }
    if (q > table_max)  // at least 2^-1074 x 10^346 > 2^64
        return false;
    return round_by_table(b, int(q), out);
}

/* Way 3: the exact expansion. ------------------------------------------- */

constexpr uint32_t limb_base = 1000000000;  // 10^9
constexpr int limb_count = 90;              // 767 digits need 86

struct Decimal9 {
    uint32_t limb[limb_count];  // least significant first, each < 10^9
    int used;

    void times(uint32_t factor) {
        uint64_t carry = 0;
        for (int i = 0; i < used; ++i) {
            uint64_t t = uint64_t(limb[i]) * factor + carry;
            limb[i] = uint32_t(t % limb_base);
            carry = t / limb_base;
        }
        while (carry) {
            limb[used++] = uint32_t(carry % limb_base);
            carry /= limb_base;
        }
    }
};

// Every significant digit of |x| (nonzero), trailing zeros left out.
void exact_digits(uint64_t bits, DecimalDigits *out) {
    Binary64Parts b = split_binary64(bits);
    Decimal9 n;
    n.limb[0] = uint32_t(b.m % limb_base);
    n.limb[1] = uint32_t(b.m / limb_base % limb_base);
    n.limb[2] = uint32_t(b.m / limb_base / limb_base);
    n.used = n.limb[2] ? 3 : n.limb[1] ? 2 : 1;
    // m x 2^e2 = (m x 2^e2) x 10^0, or (m x 5^-e2) x 10^e2.
    int point_shift = 0;
    if (b.e2 >= 0) {
        for (int left = b.e2; left > 0; left -= 29)
            n.times(uint32_t(1) << (left < 29 ? left : 29));
    } else {
        constexpr uint32_t five13 = 1220703125;  // 5^13
        for (int left = -b.e2; left > 0; left -= 13)
            n.times(left >= 13 ? five13 : uint32_t(powers_of_five_64.of[left]));
        point_shift = b.e2;
    }
    char *p = out->digit;
    uint32_t top = n.limb[n.used - 1];
    int top_length = decimal_length(top);
    put_digits_ending_at(top, top_length, p + top_length);
    p += top_length;
    for (int i = n.used - 2; i >= 0; --i, p += 9)
        put_digits_ending_at(n.limb[i], 9, p + 9);
    int count = int(p - out->digit);
    out->exponent = int64_t(count) + point_shift;
    while (count > 0 && out->digit[count - 1] == '0')
        --count;
    out->count = count;
}

// Rounds the digits to the first `kept` of them.
void round_digits(DecimalDigits *d, int64_t kept) {
    if (kept >= d->count)
        return;
    if (kept < 0) {
        d->count = 0;
        return;
    }
    bool up = d->digit[kept] >= '5';
    int n = int(kept);
    if (up) {
        int i = n - 1;
        while (i >= 0 && d->digit[i] == '9')
            d->digit[i--] = '0';
        if (i < 0) {  // all nines, or nothing kept: one more digit
            d->digit[0] = '1';
            n = 1;
            d->exponent += 1;
        } else {
            d->digit[i] += 1;
        }
    }
    while (n > 0 && d->digit[n - 1] == '0')
        --n;
    d->count = n;
}

void store_integer(uint64_t value, int digits, int64_t exponent, DecimalDigits *out) {
    put_digits_ending_at(value, digits, out->digit + digits);
    out->count = digits;
    out->exponent = exponent;
}

// floor(log10 2^b) for |b| < 1100, within one.
int estimated_power_of_ten(int b) { return (b * 78913) >> 18; }

}  // namespace

/* The entry points. ------------------------------------------------------ */

bool round_to_significant_integer(uint64_t bits, int n, uint64_t *digits, int *exponent) {
    Binary64Parts b = split_binary64(bits);
    int x = estimated_power_of_ten(b.e2 + std::bit_width(b.m) - 1) + 1;
    // The estimate of the exponent may be one off either way.
    for (int tries = 0; tries < 3; ++tries) {
        uint64_t r;
        if (!round_scaled(b, n - x, &r))
            return false;
        if (r < powers_of_ten_64[n - 1]) {
            --x;
            continue;
        }
        if (r > powers_of_ten_64[n]) {
            ++x;
            continue;
        }
        if (r == powers_of_ten_64[n]) {  // rounded up to a new digit
            r = powers_of_ten_64[n - 1];
            ++x;
        }
        *digits = r;
        *exponent = x;
        return true;
    }
    return false;
}

bool round_to_fraction_integer(uint64_t bits, int64_t q, uint64_t *r) {
    return round_scaled(split_binary64(bits), q, r);
}

void round_to_significant(uint64_t bits, int64_t significant, DecimalDigits *out) {
    if (is_zero(bits)) {
        out->count = 0;
        out->exponent = 0;
        return;
    }
    uint64_t r;
    int x;
    if (significant <= 19 && round_to_significant_integer(bits, int(significant), &r, &x)) {
        store_integer(r, int(significant), x, out);
        return;
    }
    exact_digits(bits, out);
    round_digits(out, significant);
}

void round_to_fraction(uint64_t bits, int64_t scale, int64_t fraction, DecimalDigits *out) {
    if (is_zero(bits)) {
        out->count = 0;
        out->exponent = 0;
        return;
    }
    int64_t q = scale + fraction;
    uint64_t r;
    if (round_scaled(split_binary64(bits), q, &r)) {
        if (r == 0) {
            out->count = 0;
            out->exponent = 0;
            return;
        }
        int digits = decimal_length(r);
        store_integer(r, digits, digits - fraction, out);
        return;
    }
    exact_digits(bits, out);
    out->exponent += scale;
    round_digits(out, out->exponent + fraction);
    if (out->count == 0)
        out->exponent = 0;
}

bool power_of_ten_entry(int q, uint64_t *high, uint64_t *low, int *power) {
    if (q < table_min || q > table_max)
        return false;
    const PowerOfTen &p = powers_of_ten[q - table_min];
    *high = p.high;
    *low = p.low;
    *power = p.power;
    return true;
}

int decimal_exponent(uint64_t bits) {
    DecimalDigits d;
    // Nineteen digits never round a binary64 up to the next power of ten:
    // the values just below one are further from it than half a unit of
    // the nineteenth digit.
    round_to_significant(bits, 19, &d);
    return int(d.exponent);
}

}  // namespace unitio::detail
