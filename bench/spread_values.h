// The values of the formatted benchmarks and of the real8 file read:
// magnitudes 10^u with u uniform over several decades and either sign,
// so that the digits spread as measured data does, none of them twice.  The programs that time the
// same descriptor draw its values with the same seed, so that they time
// the same values.
#ifndef UNITIO_BENCH_SPREAD_VALUES_H
#define UNITIO_BENCH_SPREAD_VALUES_H

#include <stdint.h>

#include <bit>
#include <cmath>
#include <random>
#include <type_traits>
#include <vector>

#include "bench_support.h"

namespace bench {

// `set_size` distinct values of magnitude 10^u, u uniform in [low,
// high), below `below`, either sign.
template <typename Real> std::vector<Real> spread_values(uint64_t seed, double low, double high, Real below) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> exponent(low, high);
    auto draw = [&] {
        Real magnitude;
        do
            magnitude = static_cast<Real>(std::pow(10.0, exponent(rng)));
        while (magnitude >= below);
        return rng() & 1 ? -magnitude : magnitude;
    };
    using Bits = std::conditional_t<sizeof(Real) == 4, uint32_t, uint64_t>;
    return distinct_values(set_size, draw, [](Real v) { return std::bit_cast<Bits>(v); });
}

// The seeds of the sets that more than one program times.
inline constexpr uint64_t f15_6_seed = 21;   // real4, 10^[-6,7): (4F15.6)
inline constexpr uint64_t e15_6_seed = 22;   // real4, 10^[-6,8): (1P4E15.6)

}  // namespace bench

#endif
