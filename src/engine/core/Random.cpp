/*
 * Draws every number from one shared 64-bit state that Next advances, so the same seed and the
 * same order of calls repeat the same results.
 */
#include "engine/core/Random.h"

namespace eng {

uint64_t Random::state_ = 0x853c49e6748fea9bULL;

// Seed 0 gives the same state as never seeding.
void Random::InitState(uint64_t seed) { state_ = seed * 0x9E3779B97F4A7C15ULL + 0x853c49e6748fea9bULL; }

// splitmix64: small, fast and the same on every platform.
uint64_t Random::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps reach both 0 and 1.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the full int range does not fit in an int. Range(3, 7) has span
    // 4, giving 3 to 6.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(Next() % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

} // namespace eng
