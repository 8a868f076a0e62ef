// Exact decimal arithmetic for the checks that the benchmark programs
// make before timing: a number's text read as an exact decimal, and the
// proof that a binary64 value lies exactly half-way between two decimals
// of one place.  Such a value is where unitio (which rounds halves away
// from zero) and a peer that rounds halves to even part ways, and the
// only place where they may.
#ifndef UNITIO_BENCH_DECIMAL_CHECK_H
#define UNITIO_BENCH_DECIMAL_CHECK_H

#include <stddef.h>
#include <stdint.h>

#include <bit>
#include <cmath>
#include <string>
#include <string_view>

namespace bench {

// (-1)^negative x 0.digits x 10^exponent, the digits without leading or
// trailing zeros; zero has no digits and exponent 0.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool operator==(const Decimal &) const = default;
};

// n x 10^place, with the sign given.
inline Decimal decimal_of(bool negative, uint64_t n, int place) {
    Decimal d;
    d.negative = negative;
    if (n == 0)
        return d;
    d.digits = std::to_string(n);
    d.exponent = int(d.digits.size()) + place;
    while (d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// The number in `text`: blanks around it, an optional sign, digits with
// an optional point, then an optional exponent (a letter E, e, D or d and
// an optionally signed integer, or a sign and digits, as in "0.1000+100").
// `last_place` gets the power of ten of the last digit written ("-0.50"
// gives -2), so that a caller knows where the text was rounded.  False
// for any other text: empty, asterisks, "inf".
inline bool parse_decimal(std::string_view text, Decimal *out, int *last_place = nullptr) {
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    while (n > i && text[n - 1] == ' ')
        --n;
    Decimal d;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        d.negative = text[i++] == '-';
    std::string all;
    int fraction_digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            all += c;
            fraction_digits += point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (all.empty())
        return false;
    int exponent = 0;
    if (i < n) {
        if (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')
            ++i;
        bool minus = false;
        if (i < n && (text[i] == '-' || text[i] == '+'))
            minus = text[i++] == '-';
        if (i == n)
            return false;
        for (; i < n; ++i) {
            if (text[i] < '0' || text[i] > '9' || exponent > 100000)
                return false;
            exponent = exponent * 10 + (text[i] - '0');
        }
        if (minus)
            exponent = -exponent;
    }
    int place = exponent - fraction_digits;
    if (last_place)
        *last_place = place;
    size_t first = all.find_first_not_of('0');
    if (first != std::string::npos) {
        d.digits = all.substr(first);
        d.exponent = int(d.digits.size()) + place;
        d.digits.erase(d.digits.find_last_not_of('0') + 1);
    }
    *out = d;
    return true;
}

// The number of significant digits written in a text read as `d`, whose
// last digit has the power of ten `last_place` (trailing zeros count).
inline int digits_written(const Decimal &d, int last_place) { return d.exponent - last_place; }

// True when |v| x 10^-place is exactly k + 1/2 for an integer k below
// 2^63, with that k.  Proof: |v| = m x 2^e with m odd, and 2|v| x 10^-place
// is an odd integer exactly when e - place = -1 (and, for a positive
// place, 5^place divides m).
inline bool exact_half(double v, int place, uint64_t *k) {
    uint64_t bits = std::bit_cast<uint64_t>(v);
    int biased = int(bits >> 52 & 0x7ff);
    uint64_t m = bits & ((uint64_t(1) << 52) - 1);
    if (biased == 0x7ff || (biased == 0 && m == 0))
        return false;
    int e = biased == 0 ? -1074 : biased - 1075;
    if (biased != 0)
        m |= uint64_t(1) << 52;
    while ((m & 1) == 0) {
        m >>= 1;
        ++e;
    }
    int p = -place;  // |v| x 10^p = m x 2^e x 10^p
    if (e + p != -1)
        return false;
    uint64_t twice;  // 2|v| x 10^p, odd
    if (p >= 0) {
        twice = m;
        for (int i = 0; i < p; ++i) {
            if (twice > UINT64_MAX / 5)
                return false;
            twice *= 5;
        }
    } else {
        uint64_t five = 1;
        for (int i = 0; i < -p; ++i) {
            if (five > m / 5)
                return false;
            five *= 5;
        }
        if (m % five != 0)
            return false;
        twice = m / five;
    }
    *k = twice >> 1;
    return true;
}

// Whether `ours` (rounded half away from zero) and `theirs` (rounded half
// to even) part only through a tie at `place`: v lies exactly half-way
// between k and k + 1 units of 10^place, theirs is k (even) and ours k + 1,
// both with v's sign.
inline bool apart_by_tie(double v, int place, const Decimal &ours, const Decimal &theirs) {
    uint64_t k;
    if (!exact_half(v, place, &k) || k % 2 != 0)
        return false;
    bool negative = std::signbit(v);
    return theirs == decimal_of(negative, k, place) && ours == decimal_of(negative, k + 1, place);
}

// A real field of the library (`ours`, rounded half away from zero)
// beside a peer's field of the same value (`theirs`, rounded half to
// even, with a lower-case exponent letter): the same bytes once the
// peer's "e" reads "E", or apart only by an exact tie at the place of the
// peer's last digit, which is counted in `*ties`.
inline bool same_but_for_letter_or_tie(double v, std::string_view ours, std::string_view theirs, size_t *ties) {
    std::string expected(theirs);
    for (char &c : expected)
        if (c == 'e')
            c = 'E';
    if (ours == expected)
        return true;
    Decimal a, b;
    int last;
    if (parse_decimal(ours, &a) && parse_decimal(theirs, &b, &last) && apart_by_tie(v, last, a, b)) {
        ++*ties;
        return true;
    }
    return false;
}

}  // namespace bench

#endif
