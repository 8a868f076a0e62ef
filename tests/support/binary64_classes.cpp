#include "support/binary64_classes.h"

#include "unitio/edit/edit.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace test {

uint64_t any_finite_bits(std::mt19937_64 &rng, bool real4) {
    if (real4) {
        uint32_t b;
        do
            b = uint32_t(rng());
        while (((b >> 23) & 0xff) == 0xff);
        return unitio::detail::widened_real4_bits(b);
    }
    uint64_t b;
    do
        b = rng();
    while (((b >> 52) & 0x7ff) == 0x7ff);
    return b;
}

namespace {

constexpr uint64_t sign_bit = uint64_t(1) << 63;
constexpr uint64_t fraction_mask = (uint64_t(1) << 52) - 1;

uint64_t with_exponent(uint64_t fraction, uint64_t biased) {
    return (biased << 52) | (fraction & fraction_mask);
}

// The binary64 nearest a decimal of `digits` significant digits and the
// power of ten `power`, read by the C++ library.
uint64_t from_decimal(std::mt19937_64 &rng, int digits, int power) {
    std::string text = std::to_string(1 + rng() % 9);
    for (int i = 1; i < digits; ++i)
        text += char('0' + rng() % 10);
    text += 'e';
    text += std::to_string(power - (digits - 1));
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return std::bit_cast<uint64_t>(value);  // 0 or infinity outside the range: redrawn
}

uint64_t draw_magnitude(std::mt19937_64 &rng, int which) {
    switch (which) {
    case 0:  // any finite pattern
        return with_exponent(rng(), rng() % 0x7ff);
    case 1: {  // subnormal, with few or many significant bits
        uint64_t fraction = rng() & fraction_mask;
        return rng() % 2 ? fraction >> (rng() % 52) : fraction;
    }
    case 2: {  // the ends of the normal range
        static const uint64_t ends[] = {1, 2, 3, 0x7fc, 0x7fd, 0x7fe};
        uint64_t fraction = rng() % 2 ? rng() : rng() % 2 ? fraction_mask - rng() % 16 : rng() % 16;
        return with_exponent(fraction, ends[rng() % 6]);
    }
    case 3: {  // next to a power of ten
        int power = int(rng() % 632) - 323;
        double nearest = 0;
        std::string text = "1e";
        text += std::to_string(power);
        std::from_chars(text.data(), text.data() + text.size(), nearest);
        return std::bit_cast<uint64_t>(nearest) + (rng() % 9) - 4;
    }
    case 4: {  // next to a power of two
        uint64_t power = with_exponent(0, 1 + rng() % 0x7fe);
        return power + (rng() % 5) - 2;
    }
    case 5:  // read from a decimal of 15 to 18 digits
        return from_decimal(rng, 15 + int(rng() % 4), int(rng() % 617) - 308);
    case 6:  // read from a decimal of 16 digits in the fixed form's range
        return from_decimal(rng, 16, int(rng() % 9) - 1);
    case 7: {  // an integer, below 2^53 or above it
        double v = double(rng() >> (rng() % 64));
        return std::bit_cast<uint64_t>(v);
    }
    default: {  // a 16-digit decimal and a half: next to a rounding boundary
        std::string text = std::to_string(1 + rng() % 9);
        for (int i = 1; i < 16; ++i)
            text += char('0' + rng() % 10);
        text += "5e";
        text += std::to_string(int(rng() % 600) - 300);
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return std::bit_cast<uint64_t>(value) + (rng() % 3) - 1;
    }
    }
}

}  // namespace

uint64_t draw_binary64(std::mt19937_64 &rng, int which) {
    uint64_t magnitude;
    do
        magnitude = draw_magnitude(rng, which) & ~sign_bit;
    while (magnitude >= 0x7ff0000000000000u);
    return magnitude | (rng() % 2 ? sign_bit : 0);
}

std::vector<uint64_t> binary64_landmarks() {
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    using limits = std::numeric_limits<double>;
    std::vector<uint64_t> values = {
        bits(limits::max()), bits(-limits::max()), bits(limits::max()) - 1,
        bits(limits::min()), bits(limits::min()) - 1, bits(limits::denorm_min()),
        bits(limits::denorm_min()) + 1, bits(-limits::denorm_min()), bits(0.1), bits(0.1 + 0.2),
        bits(1.0), bits(1.0) - 1, bits(1.0) + 1, bits(1e7), bits(1e7) - 1, bits(1e7) + 1,
        bits(9999999.999999998), bits(1e23), bits(1e22), bits(5e-324), bits(2.2250738585072009e-308),
        bits(9007199254740993.0), bits(123456789012345678.0), bits(1.0 / 3), bits(2.0 / 3),
        bits(std::ldexp(1.0, 1023)), bits(std::ldexp(1.0, -1022)), bits(std::ldexp(1.0, -1074)),
    };
    return values;
}

}  // namespace test
