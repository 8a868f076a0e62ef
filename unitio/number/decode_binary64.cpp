// Correctly rounded conversion of a decimal significand and a power of
// ten to binary64, for any value (the real4 conversion first tries the
// exact-operand case itself).
//
// Two tiers, tried in order, for the value w x 10^q where w holds the
// first (up to 19) significant digits:
//   1. Exact product (round_product_to_binary64, in decode_state.h: the
//      real4 and real8 conversions of a short text call it directly),
//      with the table of powers of five made here.  Where it
//      cannot decide, an exact binary64 value such as 2.75 is rounded as
//      the integer w / 5^-q.  When digits after w are not all zero, the
//      value lies between w and w + 1 units, and the rounding is known
//      when both give the same binary64.
//   2. std::from_chars on a text "d.ddd...e<power>" built from the kept
//      digits (correctly rounded; it raises no floating-point flag).  A
//      "1" appended after the kept digits stands for the dropped
//      non-zero digits: no binary64 value nor midpoint of two needs more
//      than 768 significant digits, so it rounds as they would.
// The first tier serves every value of up to 19 digits that is a normal
// binary64 or overflows; the second the rest: subnormal results, the
// values the product leaves open, and long texts whose digits after the
// first 19 move the rounding.
#include <array>
#include <bit>
#include <charconv>
#include <system_error>

#include "unitio/number/decode.h"

namespace unitio::detail {

namespace {

using uint128 = unsigned __int128;

// A natural number of up to 960 bits, in limbs of 64 bits, the lowest
// first: enough for 5^308 < 2^716, and for 2^959 / 5^342, whose top 128
// bits are those of 1 / 5^342 (5^342 < 2^795).
struct WideNatural {
    static constexpr int limbs = 15;
    uint64_t limb[limbs] = {};

    constexpr void multiply_by_five() {
        uint64_t carry = 0;
        for (uint64_t &l : limb) {
            uint128 t = uint128(l) * 5 + carry;
            l = uint64_t(t);
            carry = uint64_t(t >> 64);
        }
    }
    // Rounds down: floor(floor(x / 5^k) / 5) is floor(x / 5^(k + 1)).
    constexpr void divide_by_five() {
        uint64_t remainder = 0;
        for (int i = limbs - 1; i >= 0; --i) {
            uint128 t = uint128(remainder) << 64 | limb[i];
            limb[i] = uint64_t(t / 5);
            remainder = uint64_t(t % 5);
        }
    }
    constexpr int bit_length() const {
        for (int i = limbs - 1; i >= 0; --i)
            if (limb[i] != 0)
                return 64 * i + 64 - std::countl_zero(limb[i]);
        return 0;
    }
    // The 64 bits from bit n on.
    constexpr uint64_t bits_from(int n) const {
        int i = n / 64, offset = n % 64;
        uint64_t low = limb[i] >> offset;
        uint64_t high = offset != 0 && i + 1 < limbs ? limb[i + 1] << (64 - offset) : 0;
        return low | high;
    }
    // For this number standing for p x 2^scale: floor(p x 2^shift), with
    // its top bit at bit 127.
    constexpr ScaledPowerOfFive top_bits(int scale) const {
        int length = bit_length();
        uint128 top;
        int shift = 128 - length;
        if (length <= 128)
            top = (uint128(limb[1]) << 64 | limb[0]) << shift;
        else
            top = uint128(bits_from(length - 64)) << 64 | bits_from(length - 128);
        return {uint64_t(top >> 64), uint64_t(top), shift + scale};
    }
};

constexpr int power_min = product_power_min;
constexpr int power_max = product_power_max;

// Each power of five from the one before it, outward from 5^0: the
// positive powers exactly, and 1 / 5^k as floor(2^959 / 5^k), whose top
// 128 bits are those of floor(2^shift / 5^k).
constexpr std::array<ScaledPowerOfFive, power_max - power_min + 1> make_powers() {
    std::array<ScaledPowerOfFive, power_max - power_min + 1> table{};
    WideNatural power;
    power.limb[0] = 1;
    for (int q = 0; q <= power_max; ++q, power.multiply_by_five())
        table[size_t(q - power_min)] = power.top_bits(0);
    constexpr int scale = 64 * WideNatural::limbs - 1;
    WideNatural reciprocal;
    reciprocal.limb[WideNatural::limbs - 1] = uint64_t(1) << 63;
    for (int q = -1; q >= power_min; --q) {
        reciprocal.divide_by_five();
        table[size_t(q - power_min)] = reciprocal.top_bits(scale);
    }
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
// 5^55 is the last power that fits 128 bits; 5^56 has 131 and loses
// the lowest three.
static_assert(scaled_powers_of_five[product_exact_power_max - power_min].shift == 0);
static_assert(scaled_powers_of_five[product_exact_power_max + 1 - power_min].shift == -3);
// The ends of the table: 5^308 < 2^716, 5^342 < 2^795.
static_assert(scaled_powers_of_five[power_max - power_min].high == 0x8E679C2F5E44FF8Fu);
static_assert(scaled_powers_of_five[power_max - power_min].low == 0x570F09EAA7EA7648u);
static_assert(scaled_powers_of_five[power_max - power_min].shift == 128 - 716);
static_assert(scaled_powers_of_five[0].high == 0xEEF453D6923BD65Au);
static_assert(scaled_powers_of_five[0].low == 0x113FAA2906A13B3Fu);
static_assert(scaled_powers_of_five[0].shift == 795 + 127);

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
                return *bits < binary64_infinity_bits;
        } else {
            uint64_t lower, upper;
            if (round_integer(w, q, &lower) && round_integer(w + 1, q, &upper) &&
                lower == upper) {
                *bits = lower;
                return *bits < binary64_infinity_bits;
            }
        }
    }
    return round_with_from_chars(*s, power, bits);
}

}  // namespace unitio::detail
