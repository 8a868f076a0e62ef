/*
 * Makes random real texts and checks that decode_real8_delimited, which finds the end of a run
 * itself, agrees with decode_real8, which is given the length. random_real8_text picks a sign and
 * one of three generators, and now and then spoils the result. one_pass_agrees puts a text into a
 * record of random bytes, works out where the run ends, and compares first the length taken, then
 * error and bits. Both draw from the caller's generator, so its state decides the text and its
 * surroundings.
 */
#include "support/real8_one_pass.h"

#include <stdio.h>
#include <string.h>

#include <bit>

#include "support/decimal_reference.h"
#include "unitio/number/decode.h"
#include "unitio/number/number_text.h"

using namespace unitio::detail;

namespace test {

namespace {

// Draws 0 to n - 1 as a remainder, so n must not be 0.
uint64_t below(std::mt19937_64 &rng, uint64_t n) { return rng() % n; }
bool one_in(std::mt19937_64 &rng, uint64_t n) { return below(rng, n) == 0; }
// Both ends can be drawn, and low must not exceed high: -30 to 30 is -30 plus a draw below 61.
int64_t between(std::mt19937_64 &rng, int64_t low, int64_t high) {
    return low + int64_t(below(rng, uint64_t(high - low + 1)));
}

void add_digits(std::mt19937_64 &rng, std::string &text, size_t count) {
    for (size_t i = 0; i < count; ++i)
        text += char('0' + below(rng, 10));
}

// The mantissa's digits with the point put in at `point` (0 to their
// count), or left out when `point` is negative.
void add_mantissa(std::string &text, const std::string &digits, int point) {
    for (int i = 0; i < int(digits.size()); ++i) {
        if (i == point)
            text += '.';
        text += digits[size_t(i)];
    }
    // The loop stops before this position, so a point after the last digit is added here. Digits
    // "123" give ".123" for point 0, "1.23" for 1 and "123." for 3.
    if (point == int(digits.size()))
        text += '.';
}

// Without a letter the sign has to be there, or the exponent would merge with the mantissa: "1.5"
// and 7 must become "1.5+7", not "1.57".
void add_exponent(std::mt19937_64 &rng, std::string &text, int64_t exponent) {
    static const char letters[] = "EeDd";
    bool letter = !one_in(rng, 6);
    if (letter)
        text += letters[below(rng, 4)];
    if (exponent < 0)
        text += '-';
    else if (!letter || one_in(rng, 2))
        text += '+';
    char digits[32];
    int n = snprintf(digits, sizeof digits, "%lld", static_cast<long long>(exponent < 0 ? -exponent : exponent));
    if (one_in(rng, 2))
        text.append(size_t(below(rng, 4)), '0');  // "E-005"
    text.append(digits, size_t(n));
}

// Five draws in eight stay within 30 of zero. The others reach past the binary64 range, or gather
// near its ends, about 1.8E308 and 4.9E-324.
int64_t random_exponent(std::mt19937_64 &rng) {
    switch (below(rng, 8)) {
    case 0: return between(rng, -400, 400);
    case 1: return between(rng, -99999, 99999);
    case 2: return between(rng, 290, 330) * (one_in(rng, 2) ? -1 : 1);
    default: return between(rng, -30, 30);
    }
}

void random_digits(std::mt19937_64 &rng, std::string &text) {
    std::string digits;
    if (one_in(rng, 4))
        digits.append(size_t(below(rng, 6)), '0');
    add_digits(rng, digits, size_t(between(rng, 1, 40)));
    int point = one_in(rng, 4) ? -1 : int(below(rng, digits.size() + 1));
    add_mantissa(text, digits, point);
    if (!one_in(rng, 4))
        add_exponent(rng, text, random_exponent(rng));
}

// Gives the bits of a finite value with the sign bit clear, because random_real8_text has already
// put a sign in the text. Zero is possible.
uint64_t random_binary64(std::mt19937_64 &rng) {
    uint64_t bits = rng() & ~(uint64_t(1) << 63);
    switch (below(rng, 8)) {
    case 0: return bits & 0x000FFFFFFFFFFFFFu;  // a subnormal
    case 1: return 0x7FEFFFFFFFFFFFFFu - below(rng, 4);  // the top of the range
    case 2: return below(rng, 4) + 1;  // the bottom
    // The draw of 0 to 3 less 2 gives the two largest subnormals and the two smallest normals.
    case 3: return 0x0010000000000000u + below(rng, 4) - 2;  // around the smallest normal
    default: break;
    }
    // An exponent field of all ones is an infinity or a NaN, so the bits are drawn again; the
    // shift keeps the sign bit clear.
    while ((bits >> 52) == 0x7FF)
        bits = rng() >> 1;
    return bits;
}

void printed(std::mt19937_64 &rng, std::string &text) {
    double value = std::bit_cast<double>(random_binary64(rng));
    char buffer[64];
    int n;
    switch (below(rng, 3)) {
    case 0: n = real8_text(value, buffer); break;  // the library's layout
    case 1: n = snprintf(buffer, sizeof buffer, "%.*e", int(below(rng, 20)), value); break;
    default: n = snprintf(buffer, sizeof buffer, "%.17g", value); break;
    }
    std::string s(buffer, size_t(n));
    // Leading blanks go, since a blank ends a run and the check would then have nothing to
    // convert.
    size_t first = s.find_first_not_of(' ');
    text += s.substr(first == std::string::npos ? 0 : first);
}

// Next to a midpoint of two binary64 values (or a value): its exact
// digits cut to 15 to 22, the last one moved up or down or not at all.
void near_midpoint(std::mt19937_64 &rng, std::string &text) {
    uint64_t bits = random_binary64(rng);
    if (bits == 0)
        bits = 1;
    uint64_t exponent = bits >> 52;
    uint64_t fraction = bits & 0x000FFFFFFFFFFFFFu;
    // The value is m times 2 to the e2. A normal number has its hidden bit put back; a subnormal
    // has none and shares the lowest exponent, -1074.
    uint64_t m = exponent == 0 ? fraction : fraction | uint64_t(1) << 52;
    int e2 = exponent == 0 ? -1074 : int(exponent) - 1075;
    bool midpoint = !one_in(rng, 4);
    // The midpoint of m and m + 1 is 2m + 1 at half the unit. For 1.0, m is 2^52 and e2 is -52, so
    // the midpoint is (2^53 + 1) * 2^-53, or 1 + 2^-53.
    reference::Decimal d = midpoint ? reference::exact_decimal(2 * m + 1, e2 - 1)
                                    : reference::exact_decimal(m, e2);
    std::string digits = d.digits;
    size_t keep = size_t(between(rng, 15, 22));
    if (digits.size() > keep)
        digits.resize(keep);
    // The last digit moves without a carry or borrow, so a 9 is not raised and a 0 is not lowered.
    switch (below(rng, 3)) {
    case 0:
        if (digits.back() < '9')
            ++digits.back();
        break;
    case 1:
        if (digits.back() > '0' && digits.size() > 1)
            --digits.back();
        break;
    default: break;
    }
    // The decimal's exponent belongs to a point before the first digit; with the point one place
    // further right it is one less. One half is ".5E0" or "5.E-1".
    int point = int(below(rng, 2));
    add_mantissa(text, digits, point);
    add_exponent(rng, text, d.exponent - point);
}

void spoil(std::mt19937_64 &rng, std::string &text) {
    static const char odd[] = "x .+-EedD,/*('\x80\xff\t0";
    // An empty text can still have a character put in at 0; changing and erasing are skipped for
    // it.
    size_t at = text.empty() ? 0 : size_t(below(rng, text.size()));
    char c = odd[below(rng, sizeof odd - 1)];
    switch (below(rng, 3)) {
    case 0: text.insert(text.begin() + long(at), c); break;
    case 1: if (!text.empty()) text[at] = c; break;
    default: if (!text.empty()) text.erase(at, 1); break;
    }
}

}  // namespace

void random_real8_text(std::mt19937_64 &rng, std::string &text) {
    text.clear();
    switch (below(rng, 3)) {
    case 0: break;
    case 1: text += '-'; break;
    default: if (one_in(rng, 4)) text += '+'; break;
    }
    // Of 64 draws, 28 give random digits, 26 a printed value and 10 a text near a midpoint.
    uint64_t kind = below(rng, 64);
    if (kind < 28)
        random_digits(rng, text);
    else if (kind < 54)
        printed(rng, text);
    else
        near_midpoint(rng, text);
    if (one_in(rng, 16))
        spoil(rng, text);
}

namespace {

// What the output variable holds before a conversion. Both conversions start from it, so one that
// stores a value where the other leaves the variable alone shows as a difference in bits.
constexpr uint64_t untouched = 0x123456789ABCDEF0u;

struct Outcome {
    int error;
    uint64_t bits;
};

template <class Decode> Outcome run(Decode decode) {
    double out = std::bit_cast<double>(untouched);
    int error = decode(&out);
    return {error, std::bit_cast<uint64_t>(out)};
}

// strchr also finds the NUL that closes its string, so NUL is ruled out first and counts as part
// of a run.
bool ends_run(char c) { return c != 0 && strchr(" \t\r\n,/()'\"*", c) != nullptr; }

bool differ(const char *what, const std::string &text, Outcome got, Outcome want, std::string *why) {
    // Comparing bits instead of values keeps 0 and -0 apart and lets a NaN equal itself.
    if (got.error == want.error && got.bits == want.bits)
        return false;
    char line[200];
    snprintf(line, sizeof line, "%s: error %d bits %016llx, decode_real8 error %d bits %016llx",
             what, got.error, static_cast<unsigned long long>(got.bits), want.error,
             static_cast<unsigned long long>(want.bits));
    *why = "\"" + text + "\": " + line;
    return true;
}

}  // namespace

bool one_pass_agrees(const std::string &text, std::mt19937_64 &rng, std::string *why) {
    // The text as a run in a record: a byte that ends it, then anything.
    static const char enders[] = " ,/\r\n\t()'\"*";
    char record[96];
    for (char &c : record)
        c = static_cast<char>(rng() % 3 == 0 ? ' ' : '0' + rng() % 75);
    // At most 60 characters are used, which leaves room in the 96 bytes for the ending byte and at
    // least 35 random ones after it.
    size_t n = text.size() < 60 ? text.size() : 60;
    memcpy(record, text.data(), n);
    record[n] = enders[below(rng, sizeof enders - 1)];
    // The run is measured again because a spoilt text may hold an ending byte of its own: "1.5,2"
    // has a run of 3. The byte placed at n stops the loop inside the record.
    size_t stop = 0;
    while (!ends_run(record[stop]))
        ++stop;
    int error = -1;
    double value = std::bit_cast<double>(untouched);
    size_t taken = decode_real8_delimited(record, &value, &error);
    size_t expected = stop == 0 || stop >= 32 ? 0 : stop;
    if (taken != expected) {
        *why = "\"" + text + "\": the run form took " + std::to_string(taken) + " characters, not " +
               std::to_string(expected);
        return false;
    }
    if (taken == 0)
        return true;
    std::string run_text(record, taken);
    Outcome of_run = run([&](double *out) { return decode_real8(record, taken, out); });
    return !differ("the run form", run_text, {error, std::bit_cast<uint64_t>(value)}, of_run, why);
}

}  // namespace test
