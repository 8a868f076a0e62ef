// Correctly rounded conversion of a decimal significand and a power of
// ten to binary64, for any value (the real4 conversion first tries the
// exact-operand case itself).
//
// Two tiers, tried in order, for the value w x 10^q where w holds the
// first (up to 19) significant digits:
//   1. Exact product (round_product_to_binary64, in decode_state.h: the
//      real4 conversion of a short text calls it directly).  Where it
//      cannot decide, an exact binary64 value such as 2.75 is rounded as
//      the integer w / 5^-q.  When digits after w are not all zero, the
//      value lies between w and w + 1 units, and the rounding is known
//      when both give the same binary64.
//   2. std::from_chars on a text "d.ddd...e<power>" built from the kept
//      digits (correctly rounded; it raises no floating-point flag).  A
//      "1" appended after the kept digits stands for the dropped
//      non-zero digits: no binary64 value nor midpoint of two needs more
//      than 767 significant digits, so it rounds as they would.
// The first tier serves every value of up to 19 digits whose power of
// ten lies in the range of the real4 conversion; the second the rest.
#include <array>
#include <bit>
#include <charconv>
#include <system_error>

#include "unitio/decode.h"

namespace unitio::detail {

namespace {

using uint128 = unsigned __int128;

// 5^q for q >= 0 fits 128 bits; 5^q for q < 0 is found as the binary
// expansion of 1 / 5^-q by long division on three 64-bit limbs (5^64 <
// 2^149), keeping 2^shift = quotient * divisor + remainder.
constexpr ScaledPowerOfFive scaled_power_of_five(int q) {
    if (q >= 0) {
        uint128 p = 1;
        for (int i = 0; i < q; ++i)
            p *= 5;
        int shift = 0;
        while (!(p >> 127)) {
            p <<= 1;
            ++shift;
        }
        return {uint64_t(p >> 64), uint64_t(p), shift};
    }
    uint64_t divisor[3] = {1, 0, 0};
    for (int i = 0; i < -q; ++i) {
        uint64_t carry = 0;
        for (uint64_t &limb : divisor) {
            uint128 t = uint128(limb) * 5 + carry;
            limb = uint64_t(t);
            carry = uint64_t(t >> 64);
        }
    }
    uint64_t rest[3] = {1, 0, 0};
    uint128 quotient = 0;
    int shift = 0;
    while (!(quotient >> 127)) {
        rest[2] = rest[2] << 1 | rest[1] >> 63;
        rest[1] = rest[1] << 1 | rest[0] >> 63;
        rest[0] <<= 1;
        ++shift;
        quotient <<= 1;
        bool fits = true; // rest >= divisor
        for (int i = 2; i >= 0; --i) {
            if (rest[i] != divisor[i]) {
                fits = rest[i] > divisor[i];
                break;
            }
        }
        if (fits) {
            uint64_t borrow = 0;
            for (int i = 0; i < 3; ++i) {
                uint64_t before = rest[i];
                rest[i] = before - divisor[i] - borrow;
                borrow = before < divisor[i] || (before == divisor[i] && borrow);
            }
            quotient |= 1;
        }
    }
    return {uint64_t(quotient >> 64), uint64_t(quotient), shift};
}

constexpr int power_min = product_power_min;
constexpr int power_max = product_power_max;

constexpr std::array<ScaledPowerOfFive, power_max - power_min + 1> make_powers() {
    std::array<ScaledPowerOfFive, power_max - power_min + 1> table{};
    for (int q = power_min; q <= power_max; ++q)
        table[size_t(q - power_min)] = scaled_power_of_five(q);
    return table;
}

} // namespace

extern constexpr std::array<ScaledPowerOfFive, power_max - power_min + 1> scaled_powers_of_five =
    make_powers();

namespace {

static_assert(scaled_powers_of_five[0 - power_min].shift == 127);
static_assert(scaled_powers_of_five[1 - power_min].high == 0xA000000000000000u);
// 1/5 = 0.0011 0011 ...: the first set bit is the third.
static_assert(scaled_powers_of_five[-1 - power_min].shift == 130);
static_assert(scaled_powers_of_five[-1 - power_min].high == 0xCCCCCCCCCCCCCCCCu);

// 5^k for k in [0, 27], the powers that fit 64 bits with room.
constexpr std::array<uint64_t, 28> make_small_powers() {
    std::array<uint64_t, 28> table{};
    table[0] = 1;
    for (size_t k = 1; k < table.size(); ++k)
        table[k] = table[k - 1] * 5;
    return table;
}

constexpr auto small_powers_of_five = make_small_powers();

// Tier 1 for an integer: w x 10^q.  An exact binary64 value with q < 0
// (as 2.75 = 275 x 10^-2) always lands next to a rounding boundary,
// since its truncated product falls just short of it; it is w / 5^-q
// times 2^q, rounded exactly as an integer and then scaled.
bool round_integer(uint64_t w, int q, uint64_t *bits) {
    if (round_product_to_binary64(w, q, bits))
        return true;
    if (q >= 0 || -q >= int(small_powers_of_five.size()) || w % small_powers_of_five[-q] != 0)
        return false;
    if (!round_product_to_binary64(w / small_powers_of_five[-q], 0, bits))
        return false;
    *bits += uint64_t(int64_t(q)) << 52; // the result stays a normal number
    return true;
}

// Tier 2.
bool round_with_from_chars(const DecimalSignificand &s, int power, uint64_t *bits) {
    char leading[significand_leading_max] = {};
    char *leading_end = std::to_chars(leading, leading + sizeof leading, s.leading).ptr;
    char text[significand_leading_max + significand_rest_max + 32];
    char *p = text;
    *p++ = leading[0];
    *p++ = '.';
    for (const char *l = leading + 1; l < leading_end; ++l)
        *p++ = *l;
    for (int i = 0; i < s.rest_count; ++i)
        *p++ = s.rest[i];
    if (s.dropped_nonzero)
        *p++ = '1';
    *p++ = 'e';
    p = std::to_chars(p, text + sizeof text, power).ptr;

    double value = 0;
    std::from_chars_result r = std::from_chars(text, p, value);
    if (r.ec == std::errc::result_out_of_range) {
        *bits = 0; // below the smallest subnormal
        return power < 0;
    }
    *bits = std::bit_cast<uint64_t>(value);
    return true;
}

} // namespace

bool decimal_to_binary64_bits(const DecimalSignificand *s, int power, uint64_t *bits) {
    uint64_t w = s->leading;
    int q = power - (s->leading_count - 1);
    bool truncated = s->dropped_nonzero;
    for (int i = 0; i < s->rest_count && !truncated; ++i)
        truncated = s->rest[i] != '0';

    if (!truncated)
        for (; w % 10 == 0; w /= 10)
            ++q; // "100.0" is 1 x 10^2
    if (q >= power_min && q <= power_max) {
        if (!truncated) {
            if (round_integer(w, q, bits))
                return true;
        } else {
            uint64_t lower, upper;
            if (round_integer(w, q, &lower) && round_integer(w + 1, q, &upper) &&
                lower == upper) {
                *bits = lower;
                return true;
            }
        }
    }
    return round_with_from_chars(*s, power, bits);
}

}  // namespace unitio::detail
