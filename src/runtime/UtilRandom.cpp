/*
 * Steps one static seed shared by all callers, so each draw moves the sequence on for everyone.
 */
#include "runtime/UtilRandom.h"

namespace wg::Util {

namespace {
constexpr int64_t kModulus = 34359738337LL;  // 2^35 - 31
constexpr int64_t kMultiplier = 3125;        // 5^5
} // namespace

void Random::Srand(int64_t seed) {
    int64_t s = seed % kModulus;
    if (s < 0) s += kModulus;
    // Zero would multiply to zero forever, so it becomes 1.
    random_seed = s == 0 ? 1 : s;
}

double Random::Rand() {
    random_seed = (random_seed * kMultiplier) % kModulus;
    return static_cast<double>(random_seed) / static_cast<double>(kModulus);
}

double Random::Seed() { return static_cast<double>(random_seed); }

} // namespace wg::Util
