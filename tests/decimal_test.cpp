// The digit engine's table of powers of ten, every entry recomputed with
// big integers of the test's own: for q >= 0 the 128 leading bits of 5^q
// (exact while 5^q has at most 128 bits), for q < 0 those of 2^L / 5^-q,
// each truncated, with the power of two that makes them 10^q.
#include <stdint.h>

#include <vector>

#include <gtest/gtest.h>

#include "unitio/number/decimal.h"

namespace {

// A big unsigned integer in 32-bit limbs, least significant first.
using Big = std::vector<uint32_t>;

void multiply(Big &a, uint32_t m) {
    uint64_t carry = 0;
    for (uint32_t &limb : a) {
        uint64_t t = uint64_t(limb) * m + carry;
        limb = uint32_t(t);
        carry = t >> 32;
    }
    if (carry)
        a.push_back(uint32_t(carry));
}

int bit_length(const Big &a) {
    for (size_t i = a.size(); i-- > 0;)
        if (a[i])
            return int(32 * i) + 32 - __builtin_clz(a[i]);
    return 0;
}

bool bit(const Big &a, int i) { return i >= 0 && size_t(i / 32) < a.size() && (a[i / 32] >> (i % 32)) & 1; }

// floor(a / 2^shift) truncated to its low 128 bits, as two words.
void top_bits(const Big &a, int shift, uint64_t *high, uint64_t *low) {
    *high = *low = 0;
    for (int i = 127; i >= 0; --i) {
        bool one = bit(a, shift + i);
        if (i >= 64)
            *high |= uint64_t(one) << (i - 64);
        else
            *low |= uint64_t(one) << i;
    }
}

// floor(2^exponent / d) as 128 bits, d > 2^(exponent - 128): long division.
void reciprocal(const Big &d, int exponent, uint64_t *high, uint64_t *low) {
    Big rest{0};
    *high = *low = 0;
    auto at_least = [](const Big &a, const Big &b) {
        size_t n = std::max(a.size(), b.size());
        for (size_t i = n; i-- > 0;) {
            uint32_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
            if (x != y)
                return x > y;
        }
        return true;
    };
    for (int i = exponent; i >= 0; --i) {
        // rest = 2 rest + (bit i of 2^exponent)
        uint32_t carry = i == exponent;
        for (uint32_t &limb : rest) {
            uint32_t next = limb >> 31;
            limb = limb << 1 | carry;
            carry = next;
        }
        if (carry)
            rest.push_back(carry);
        bool one = at_least(rest, d);
        if (one) {
            int64_t borrow = 0;
            for (size_t k = 0; k < rest.size(); ++k) {
                int64_t t = int64_t(rest[k]) - (k < d.size() ? d[k] : 0) - borrow;
                borrow = t < 0;
                rest[k] = uint32_t(t + (borrow ? (int64_t(1) << 32) : 0));
            }
        }
        if (i < 128 && one) {
            if (i >= 64)
                *high |= uint64_t(1) << (i - 64);
            else
                *low |= uint64_t(1) << i;
        }
    }
}

TEST(PowersOfTen, EveryEntryIsTheTruncatedPowerScaledToItsTopBit) {
    Big five{1};
    for (int q = 0; q <= 345; ++q) {
        int length = bit_length(five);
        uint64_t high, low;
        int power;
        // 10^q = 5^q x 2^q: the leading 128 bits of 5^q.
        ASSERT_TRUE(unitio::detail::power_of_ten_entry(q, &high, &low, &power));
        uint64_t want_high, want_low;
        if (length <= 128) {
            Big shifted = five;
            for (int i = 0; i < 128 - length; ++i)
                multiply(shifted, 2);
            top_bits(shifted, 0, &want_high, &want_low);
        } else {
            top_bits(five, length - 128, &want_high, &want_low);
        }
        EXPECT_EQ(high, want_high) << "10^" << q;
        EXPECT_EQ(low, want_low) << "10^" << q;
        EXPECT_EQ(power, length - 128 + q) << "10^" << q;
        // 10^-q = 2^-q / 5^q: floor(2^(length + 127) / 5^q) has 128 bits.
        if (q > 0) {
            ASSERT_TRUE(unitio::detail::power_of_ten_entry(-q, &high, &low, &power));
            reciprocal(five, length + 127, &want_high, &want_low);
            EXPECT_EQ(high, want_high) << "10^-" << q;
            EXPECT_EQ(low, want_low) << "10^-" << q;
            EXPECT_EQ(power, -q - (length + 127)) << "10^-" << q;
        }
        EXPECT_NE(high >> 63, 0u) << "the top bit of 10^" << q;
        multiply(five, 5);
    }
    uint64_t h, l;
    int p;
    EXPECT_FALSE(unitio::detail::power_of_ten_entry(346, &h, &l, &p));
    EXPECT_FALSE(unitio::detail::power_of_ten_entry(-346, &h, &l, &p));
}

}  // namespace
