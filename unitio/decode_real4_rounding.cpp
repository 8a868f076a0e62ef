// The last step of a real4 conversion: a binary64 rounded to real4.
//
// Done on the bit patterns so that no conversion instruction runs (and
// none can trap): the 53-bit significand loses 29 bits for a normal
// real4, more for a subnormal one, rounding to nearest with ties to
// even.
#include "unitio/decode.h"

namespace {

// Biased binary64 exponent of 2^-126, the smallest normal real4.
constexpr int binary64_exponent_of_real4_min = 1023 - 126;
// A binary64 with this biased exponent has its lowest significand bit
// at 2^-1075 + exponent; the smallest real4 subnormal is 2^-149.
constexpr int subnormal_shift_base = 1075 - 149;

} // namespace

uint32_t binary64_to_real4_bits(uint64_t binary64) {
    uint32_t sign = uint32_t(binary64 >> 63) << 31;
    int exponent = int((binary64 >> 52) & 0x7FF);
    if (exponent == 0)
        return sign; // zero or binary64 subnormal: far below half of 2^-149
    uint64_t significand = (binary64 & ((uint64_t(1) << 52) - 1)) | uint64_t(1) << 52;

    bool normal = exponent >= binary64_exponent_of_real4_min;
    int shift = normal ? 52 - 23 : subnormal_shift_base - exponent;
    if (shift > 54)
        return sign; // under a quarter of the smallest subnormal

    uint64_t kept = significand >> shift;
    uint64_t dropped = significand & ((uint64_t(1) << shift) - 1);
    uint64_t half = uint64_t(1) << (shift - 1);
    if (dropped > half || (dropped == half && (kept & 1)))
        ++kept;

    // A normal real4 is (biased exponent - 1) x 2^23 plus the significand
    // with its leading bit, so that a significand that rounds up to 2^24
    // carries into the exponent; a subnormal that rounds up to 2^23
    // becomes the smallest normal in the same way.
    uint32_t magnitude = uint32_t(kept);
    if (normal)
        magnitude += uint32_t(exponent - binary64_exponent_of_real4_min) << 23;
    return sign | magnitude;
}
