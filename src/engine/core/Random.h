#pragma once
// The engine's random numbers (drops, spawn points, mirrors): seeded once per run so that a
// headless run is a pure function of its inputs and seed. Separate from the game's own combat
// generator.
#include <cstdint>

namespace eng {

class Random {
public:
    static void InitState(uint64_t seed);
    static float Value();                  // uniform in [0, 1], both ends included
    static int Range(int minInclusive, int maxExclusive);  // min when the range is empty
    static float Range(float minInclusive, float maxInclusive);

private:
    static uint64_t Next();
    static uint64_t state_;
};

} // namespace eng
