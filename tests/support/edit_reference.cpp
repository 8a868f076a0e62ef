// The real edit descriptors and the real8 list-directed text, modelled on
// the exact decimal value.  Divisions:
//   1. the exact expansion of a binary64: abs(x) = m * 2^e2 is the integer
//      m * 2^e2 when e2 >= 0, and the integer m * 5^-e2 divided by 10^-e2
//      otherwise; the powers of 2 and 5 are tables built once, in base
//      10^9 limbs, so each value costs one multiplication by m;
//   2. rounding that digit string to a number of significant digits;
//   3. the pieces every field is made of: sign, optional zero, exponent;
//   4. one function per descriptor, each following its rule step by step;
//   5. the real8 list-directed text.
#include "support/edit_reference.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <stdexcept>
#include <vector>

namespace reference {
namespace {

/* 1. The exact expansion ------------------------------------------------- */

// A nonnegative integer in base 10^9, least significant limb first.
using Limbs = std::vector<uint32_t>;
constexpr uint64_t limb_base = 1000000000;

// number * factor for a factor below 10^9: each step's product and carry
// stay below 10^18 + 10^9, well inside 64 bits, and the carry out of the
// last limb is a single limb.
Limbs times(const Limbs &number, uint64_t factor)
{
    Limbs result;
    result.reserve(number.size() + 1);
    uint64_t carry = 0;
    for (uint32_t limb : number) {
        uint64_t x = limb * factor + carry;
        result.push_back(static_cast<uint32_t>(x % limb_base));
        carry = x / limb_base;
    }
    if (carry != 0)
        result.push_back(static_cast<uint32_t>(carry));
    return result;
}

// number * m for an m below 10^18 (a binary64 significand is below 2^53),
// in one pass: m = high x 10^9 + low, so limb i of the product gathers
// limb i times low and limb i-1 times high.  Each product is below 10^18
// and the carry below 3 x 10^9, so a step stays below 2^63.
Limbs times_significand(const Limbs &number, uint64_t m)
{
    uint64_t low = m % limb_base, high = m / limb_base;
    size_t n = number.size();
    Limbs product(n + 2);
    uint64_t carry = 0;
    for (size_t i = 0; i < n + 2; ++i) {
        uint64_t x = carry;
        if (i < n)
            x += number[i] * low;
        if (i >= 1 && i - 1 < n)
            x += number[i - 1] * high;
        product[i] = static_cast<uint32_t>(x % limb_base);
        carry = x / limb_base;
    }
    return product;
}

// powers[k] = base^k for k = 0..count-1.
std::vector<Limbs> powers_of(uint64_t base, int count)
{
    std::vector<Limbs> powers{Limbs{1}};
    while (static_cast<int>(powers.size()) < count)
        powers.push_back(times(powers.back(), base));
    return powers;
}

// A binary64 is m * 2^e2 with -1074 <= e2 <= 971.
const std::vector<Limbs> &powers_of_two()
{
    static const std::vector<Limbs> table = powers_of(2, 972);    // 2^0 .. 2^971
    return table;
}

const std::vector<Limbs> &powers_of_five()
{
    static const std::vector<Limbs> table = powers_of(5, 1075);   // 5^0 .. 5^1074
    return table;
}

// Most significant digit first, as characters, leading zeros removed.
std::string to_text(const Limbs &number)
{
    size_t top = number.size();
    while (top > 0 && number[top - 1] == 0)
        --top;
    std::string text;
    text.reserve(top * 9);
    for (size_t i = top; i-- > 0;) {
        char nine[9];
        uint32_t limb = number[i];
        for (int j = 8; j >= 0; --j) {
            nine[j] = static_cast<char>('0' + limb % 10);
            limb /= 10;
        }
        int skip = 0;   // the leading zeros of the top limb
        while (i == top - 1 && skip < 8 && nine[skip] == '0')
            ++skip;
        text.append(nine + skip, 9 - skip);
    }
    return text;
}

void drop_trailing_zeros(std::string &digits)
{
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
}

/* 2. Rounding ------------------------------------------------------------- */

// Zero is a Decimal with no digits (and exponent 0).
const Decimal zero{"", 0};

bool is_zero(const Decimal &n) { return n.digits.empty(); }

// n rounded to `count` significant digits, a remainder of one half or more
// adding one unit in the last kept place (the digits are exact and have no
// trailing zeros, so a first dropped digit of 5 or more is exactly that).
// A count of 0 or less puts the place of rounding left of the first digit:
// the result is zero, or for a count of 0 and a first digit of 5 or more
// one unit in that place.
Decimal rounded(const Decimal &n, int count)
{
    if (is_zero(n) || count >= static_cast<int>(n.digits.size()))
        return n;
    if (count < 0)
        return zero;
    Decimal r{n.digits.substr(0, count), n.exponent};
    if (n.digits[count] >= '5') {
        int i = count;
        while (i > 0 && r.digits[i - 1] == '9') {
            r.digits[i - 1] = '0';
            --i;
        }
        if (i == 0) {   // all nines (or none kept): 0.99..9 becomes 0.1 x 10^1
            r.digits.insert(r.digits.begin(), '1');
            ++r.exponent;
        } else {
            ++r.digits[i - 1];
        }
    }
    drop_trailing_zeros(r.digits);
    return is_zero(r) ? zero : r;
}

// Digit i (1 for the first) of 0.digits x 10^exponent; positions before the
// first digit and after the last are "0".
char digit(const Decimal &n, int i)
{
    return i >= 1 && i <= static_cast<int>(n.digits.size()) ? n.digits[i - 1] : '0';
}

// Digits first..last (both included), empty when last < first.
std::string digits(const Decimal &n, int first, int last)
{
    std::string text;
    for (int i = first; i <= last; ++i)
        text += digit(n, i);
    return text;
}

/* 3. Pieces of a field ---------------------------------------------------- */

std::string asterisks(int w) { return std::string(w, '*'); }

// Right-justified in w columns; a text longer than w is w asterisks.
std::string justified(const std::string &text, int w)
{
    if (static_cast<int>(text.size()) > w)
        return asterisks(w);
    return std::string(w - text.size(), ' ') + text;
}

// The field of sign, number and exponent part.  Where the form allows it
// (`zero_is_optional`: F, E, D and G), a number that begins "0." (an
// integer part of zero) loses that "0" when the text is exactly one
// character too long with it, provided a digit follows the point: a lone
// "." would show no digit at all.
std::string field(const std::string &sign, const std::string &number,
                  const std::string &exponent, int w, bool zero_is_optional)
{
    std::string text = sign + number + exponent;
    bool droppable = zero_is_optional && number.size() > 2 && number.compare(0, 2, "0.") == 0;
    if (droppable && static_cast<int>(text.size()) == w + 1)
        text = sign + number.substr(1) + exponent;
    return justified(text, w);
}

// The decimal digits of magnitude, with leading zeros up to `count`.
std::string padded(int magnitude, size_t count)
{
    std::string text = std::to_string(magnitude);
    if (text.size() < count)
        text.insert(0, count - text.size(), '0');
    return text;
}

// The exponent part for the shown exponent x: with Ee (e > 0) the letter,
// the sign and exactly e digits; without it the letter, the sign and two
// digits up to 99, the sign and three digits up to 999.  Empty when x does
// not fit, which makes the field asterisks.
std::string exponent_part(int x, char letter, int e)
{
    int magnitude = x < 0 ? -x : x;
    std::string sign = x < 0 ? "-" : "+";
    std::string text = padded(magnitude, 0);
    if (e > 0) {
        if (static_cast<int>(text.size()) > e)
            return "";
        return letter + sign + padded(magnitude, e);
    }
    if (magnitude <= 99)
        return letter + sign + padded(magnitude, 2);
    if (magnitude <= 999)
        return sign + text;
    return "";
}

std::string zeros(int count) { return std::string(count, '0'); }

/* 4. The descriptors ------------------------------------------------------- */

// F w.d: N x 10^k rounded to d fraction digits.
std::string edit_f(const std::string &sign, const Decimal &n, int w, int d, int k)
{
    // N x 10^k has the digits of N, and its place 10^-d is digit
    // exponent + k + d.
    Decimal v = rounded(n, n.exponent + k + d);
    if (!is_zero(v))
        v.exponent += k;

    int integer_digits = is_zero(v) ? 0 : std::max(v.exponent, 0);
    std::string integer = integer_digits == 0 ? "0" : digits(v, 1, integer_digits);
    std::string fraction = digits(v, v.exponent + 1, v.exponent + d);
    return field(sign, integer + "." + fraction, "", w, true);
}

// The number (the digits and the point) and the shown exponent of an
// exponent form, before its field is made.
struct ExponentForm {
    std::string number;
    int exponent;
};

// Zero in every exponent form but E with k > 0: "0.", d zeros, exponent 0.
ExponentForm zero_form(int d) { return {"0." + zeros(d), 0}; }

// The field of an exponent form: asterisks when the exponent does not fit.
std::string exponent_field(const std::string &sign, const ExponentForm &form, char letter,
                           const RealField &f, bool zero_is_optional)
{
    std::string exponent = exponent_part(form.exponent, letter, f.e);
    if (exponent.empty())
        return asterisks(f.w);
    return field(sign, form.number, exponent, f.w, zero_is_optional);
}

// E w.d[Ee] and D w.d for a scale factor k with -d < k < d + 2.
ExponentForm e_form(const Decimal &n, int d, int k)
{
    if (is_zero(n))
        return k <= 0 ? zero_form(d) : ExponentForm{"0." + zeros(d - k + 1), 0};
    int s = k <= 0 ? d + k : d + 1;   // significant digits shown
    Decimal r = rounded(n, s);
    if (k <= 0)
        return {"0." + zeros(-k) + digits(r, 1, s), r.exponent - k};
    return {digits(r, 1, k) + "." + digits(r, k + 1, s), r.exponent - k};
}

std::string edit_e(const std::string &sign, const Decimal &n, const RealField &f, char letter)
{
    if (f.k <= -f.d || f.k >= f.d + 2)
        return "F6904";
    return exponent_field(sign, e_form(n, f.d, f.k), letter, f, true);
}

// ES w.d[Ee]: one nonzero digit before the point; the scale factor has no
// effect.
ExponentForm es_form(const Decimal &n, int d)
{
    if (is_zero(n))
        return zero_form(d);
    Decimal r = rounded(n, d + 1);
    return {digits(r, 1, 1) + "." + digits(r, 2, d + 1), r.exponent - 1};
}

// The integer digits of the engineering form of 0.digits x 10^exponent:
// 1, 2 or 3, so that exponent minus them is a multiple of 3.
int engineering_integer_digits(int exponent)
{
    return ((exponent - 1) % 3 + 3) % 3 + 1;
}

// EN w.d[Ee]: 1 to 3 integer digits and an exponent that is a multiple of
// 3; the scale factor has no effect.
ExponentForm en_form(const Decimal &n, int d)
{
    if (is_zero(n))
        return zero_form(d);
    int i = engineering_integer_digits(n.exponent);
    Decimal r = rounded(n, i + d);
    if (r.exponent != n.exponent)   // carried to a power of ten: 1 and zeros
        i = engineering_integer_digits(r.exponent);
    return {digits(r, 1, i) + "." + digits(r, i + 1, i + d), r.exponent - i};
}

// The F form of G: F(w-n).d of the value with no scale factor, then n
// blanks.
std::string g_as_f(const std::string &sign, const Decimal &n, int w, int d, int blanks)
{
    if (w - blanks < 1)
        return asterisks(w);
    return edit_f(sign, n, w - blanks, d, 0) + std::string(blanks, ' ');
}

// G w.d[Ee]: the F form for zero and for values whose rounding to d
// significant digits lies in [0.1, 10^d); the E form with the scale
// factor otherwise.
std::string edit_g(const std::string &sign, const Decimal &n, const RealField &f)
{
    int blanks = f.e > 0 ? f.e + 2 : 4;
    if (is_zero(n))
        return g_as_f(sign, n, f.w, std::max(f.d - 1, 0), blanks);
    if (f.d >= 1) {
        Decimal r = rounded(n, f.d);
        if (r.exponent >= 0 && r.exponent <= f.d)
            return g_as_f(sign, n, f.w, f.d - r.exponent, blanks);
    }
    return edit_e(sign, n, f, 'E');
}

constexpr uint64_t sign_bit = uint64_t{1} << 63;
constexpr uint64_t fraction_bits = (uint64_t{1} << 52) - 1;

} // namespace

Decimal exact_decimal64(uint64_t bits)
{
    uint64_t biased = (bits >> 52) & 0x7ff;
    uint64_t fraction = bits & fraction_bits;
    if (biased == 0x7ff || (biased == 0 && fraction == 0))
        throw std::invalid_argument("exact_decimal64: not a finite nonzero value");
    uint64_t m = biased == 0 ? fraction : (fraction | (uint64_t{1} << 52));
    int e2 = biased == 0 ? -1074 : static_cast<int>(biased) - 1075;

    Decimal d;
    if (e2 >= 0) {
        d.digits = to_text(times_significand(powers_of_two()[e2], m));
        d.exponent = static_cast<int>(d.digits.size());
    } else {
        d.digits = to_text(times_significand(powers_of_five()[-e2], m));
        d.exponent = static_cast<int>(d.digits.size()) + e2;   // point -e2 places from the right
    }
    drop_trailing_zeros(d.digits);
    return d;
}

std::string edit_real(double value, const RealField &field)
{
    uint64_t bits = std::bit_cast<uint64_t>(value);
    if (((bits >> 52) & 0x7ff) == 0x7ff)
        throw std::invalid_argument("edit_real: not a finite value");
    std::string sign = (bits & sign_bit) != 0 ? "-" : field.plus ? "+" : "";
    Decimal n = (bits & ~sign_bit) == 0 ? zero : exact_decimal64(bits);

    if (field.code == "F")
        return edit_f(sign, n, field.w, field.d, field.k);
    if (field.code == "E")
        return edit_e(sign, n, field, 'E');
    if (field.code == "D")
        return edit_e(sign, n, field, 'D');
    // ES and EN of zero show their "0" as the one digit of the form.
    if (field.code == "ES")
        return exponent_field(sign, es_form(n, field.d), 'E', field, false);
    if (field.code == "EN")
        return exponent_field(sign, en_form(n, field.d), 'E', field, false);
    if (field.code == "G")
        return edit_g(sign, n, field);
    throw std::invalid_argument("edit_real: no real edit descriptor " + field.code);
}

// As the real4 text, with 17 digits in place of 7: the form is chosen
// after the rounding to 17 digits; the digits shown are the exact value
// rounded to 16 and a 0 when that decimal reads back as the same binary64
// (std::from_chars decides), otherwise the 17-digit rounding.  A rounding
// to 16 that carries adds an integer digit (fixed form) or raises the
// exponent (exponent form).
std::string real8_text(uint64_t bits)
{
    bool negative = (bits & sign_bit) != 0;
    uint64_t biased = (bits >> 52) & 0x7ff;
    uint64_t fraction = bits & fraction_bits;

    if (biased == 0x7ff) {
        std::string text;
        if (fraction == 0)
            text = "1#INF";
        else if (negative && fraction == uint64_t{1} << 51)
            text = "1#IND";
        else
            text = "1#QNAN";
        text.resize(23, '.');
        return text;
    }
    if ((bits & ~sign_bit) == 0)
        return "0.0000000000000000E+000";

    Decimal exact = exact_decimal64(bits);
    Decimal d = rounded(exact, 17);
    bool fixed = d.exponent >= 1 && d.exponent <= 7;
    Decimal sixteen = rounded(exact, 16);
    std::string text16 = "0." + digits(sixteen, 1, 16) + "E" + std::to_string(sixteen.exponent);
    double back = 0;
    std::from_chars_result r = std::from_chars(text16.data(), text16.data() + text16.size(), back);
    if (r.ec == std::errc() && std::bit_cast<uint64_t>(back) == (bits & ~sign_bit))
        d = sixteen;

    std::string text = negative ? "-" : "";
    if (fixed)
        return text + digits(d, 1, d.exponent) + "." + digits(d, d.exponent + 1, 17);
    int exponent = d.exponent - 1;
    return text + digits(d, 1, 1) + "." + digits(d, 2, 17) + "E" + (exponent < 0 ? "-" : "+") +
           padded(exponent < 0 ? -exponent : exponent, 3);
}

} // namespace reference
