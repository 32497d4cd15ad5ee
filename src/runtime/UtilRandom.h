#pragma once
// The combat generator for dodge and critical rolls: multiplicative congruential, multiplier 5^5,
// modulus 2^35 - 31, seed 1 at start-up. Every product stays below 2^53, so 64-bit integer
// arithmetic gives exactly the sequence of the float64 formulation.
#include <cstdint>

#include "engine/core/Math.h"

namespace wg::Util {

class Random {
public:
    static constexpr double multiplier = 3125;
    static constexpr double moder = 34359738337.0;
    static void Srand(int64_t seed);
    static double Rand();  // in (0, 1)
    static double Seed();

private:
    static inline int64_t random_seed = 1;
};

} // namespace wg::Util

namespace wg::Utils {
// The depth coordinate equals the vertical one, so lower objects draw in front.
inline eng::Vec3 TransformTo3D(float x, float y) { return {x, y, y}; }
} // namespace wg::Utils
