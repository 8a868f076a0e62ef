// The exact expansion works on decimal digit strings: abs(x) = m * 2^e2
// is the integer m * 2^e2 when e2 >= 0, and the integer m * 5^-e2
// divided by 10^-e2 otherwise, for a real4 and a binary64 alike.  The
// powers of 2 and 5 are built once by repeated doubling and
// quintupling; each value then costs one multiplication of such a digit
// string by m (two, and a sum, when m needs more than 32 bits).
#include "support/decimal_reference.h"

#include <algorithm>
#include <vector>

namespace reference {
namespace {

// Decimal digits, least significant first, values 0..9.
using Digits = std::vector<uint8_t>;

// number * factor for a factor below 2^32, so that no step overflows and
// the product gains at most 10 digits.  Plain index loops over the raw
// digits keep this quick in unoptimised builds too, where the sweep test
// calls it a million times.
Digits times(const Digits &number, uint64_t factor)
{
    size_t n = number.size();
    Digits result(n + 10);
    const uint8_t *in = number.data();
    uint8_t *out = result.data();
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
        uint64_t x = in[i] * factor + carry;
        out[i] = static_cast<uint8_t>(x % 10);
        carry = x / 10;
    }
    while (carry != 0) {
        out[n++] = static_cast<uint8_t>(carry % 10);
        carry /= 10;
    }
    result.resize(n);
    return result;
}

// powers[k] = base^k for k = 0..count-1.
std::vector<Digits> powers_of(uint64_t base, int count)
{
    std::vector<Digits> powers{Digits{1}};
    while (static_cast<int>(powers.size()) < count)
        powers.push_back(times(powers.back(), base));
    return powers;
}

const std::vector<Digits> &powers_of_two()
{
    static const std::vector<Digits> table = powers_of(2, 1001);   // 2^0 .. 2^1000
    return table;
}

const std::vector<Digits> &powers_of_five()
{
    static const std::vector<Digits> table = powers_of(5, 1101);   // 5^0 .. 5^1100
    return table;
}

Digits sum(const Digits &a, const Digits &b)
{
    const Digits &longer = a.size() >= b.size() ? a : b;
    const Digits &shorter = a.size() >= b.size() ? b : a;
    Digits result(longer.size() + 1);
    int carry = 0;
    for (size_t i = 0; i < longer.size(); ++i) {
        int x = longer[i] + (i < shorter.size() ? shorter[i] : 0) + carry;
        result[i] = static_cast<uint8_t>(x % 10);
        carry = x / 10;
    }
    result[longer.size()] = static_cast<uint8_t>(carry);
    return result;
}

// number * factor for any 64-bit factor, as its two halves of 32 bits.
Digits times_wide(const Digits &number, uint64_t factor)
{
    Digits low = times(number, factor & 0xffffffffu);
    uint64_t high = factor >> 32;
    if (high == 0)
        return low;
    return sum(low, times(times(times(number, high), 1u << 16), 1u << 16));
}

// Most significant digit first, as characters, leading zeros removed.
std::string to_text(const Digits &number)
{
    size_t n = number.size();
    const uint8_t *in = number.data();
    while (n > 0 && in[n - 1] == 0)
        --n;
    std::string text(n, '0');
    char *out = text.data();
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>('0' + in[n - 1 - i]);
    return text;
}

void drop_trailing_zeros(std::string &digits)
{
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
}

// Keeps the first `count` digits of 0.digits x 10^exponent and adds one
// unit in the last kept place when the first dropped digit is 5 or more.
void round_to(Decimal &d, size_t count)
{
    if (d.digits.size() <= count)
        return;
    bool up = d.digits[count] >= '5';
    d.digits.resize(count);
    if (up) {
        size_t i = count;
        while (i > 0 && d.digits[i - 1] == '9') {
            d.digits[i - 1] = '0';
            --i;
        }
        if (i == 0) {   // all nines: 0.99..9 becomes 0.1 x 10^1
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[i - 1];
        }
    }
    drop_trailing_zeros(d.digits);
}

} // namespace

Decimal exact_decimal(uint64_t m, int e2)
{
    Decimal d;
    if (e2 >= 0) {
        d.digits = to_text(times_wide(powers_of_two()[e2], m));
        d.exponent = static_cast<int>(d.digits.size());
    } else {
        d.digits = to_text(times_wide(powers_of_five()[-e2], m));
        d.exponent = static_cast<int>(d.digits.size()) + e2;   // point -e2 places from the right
    }
    drop_trailing_zeros(d.digits);
    return d;
}

Decimal exact_decimal(uint32_t bits)
{
    uint32_t biased = (bits >> 23) & 0xff;
    uint32_t fraction = bits & 0x7fffff;
    uint64_t m = biased == 0 ? fraction : (fraction | 0x800000);
    int e2 = biased == 0 ? -149 : static_cast<int>(biased) - 150;
    return exact_decimal(m, e2);
}

std::string real4_text(uint32_t bits)
{
    bool negative = (bits & 0x80000000u) != 0;
    uint32_t biased = (bits >> 23) & 0xff;
    uint32_t fraction = bits & 0x7fffff;

    if (biased == 0xff) {
        std::string text;
        if (fraction == 0)
            text = "1#INF";
        else if (negative && fraction == 0x400000)
            text = "1#IND";
        else
            text = "1#QNAN";
        text.resize(13, '.');
        return text;
    }
    if (biased == 0 && fraction == 0)
        return "0.000000E+00";

    Decimal d = exact_decimal(bits);
    round_to(d, 17);
    bool fixed = d.exponent >= 1 && d.exponent <= 7;
    round_to(d, 7);

    // Digit position i of the shown digits; positions past D are "0".
    auto digit = [&](int i) {
        return i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
    };
    std::string text = negative ? "-" : "";
    if (fixed) {
        for (int i = 0; i < d.exponent; ++i)
            text += digit(i);
        text += '.';
        for (int i = d.exponent; i < d.exponent + 6; ++i)
            text += digit(i);
    } else {
        text += digit(0);
        text += '.';
        for (int i = 1; i < 7; ++i)
            text += digit(i);
        int exponent = d.exponent - 1;
        text += 'E';
        text += exponent < 0 ? '-' : '+';
        std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
        if (power.size() < 2)
            power.insert(power.begin(), '0');
        text += power;
    }
    return text;
}

} // namespace reference
