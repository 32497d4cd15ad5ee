#pragma once
// Game time as the components see it. Inside the physics phase "now" is the fixed-step time and the
// frame time is the step length.
#include <cstdint>

namespace eng {

class Time {
public:
    static float time();                // scaled game time, seconds
    static float deltaTime();           // scaled duration of this frame (the step inside physics)
    static float unscaledTime();        // real seconds since start, unaffected by the time scale
    static float unscaledDeltaTime();   // real duration of this frame
    static float fixedDeltaTime();      // physics step length in game seconds (0.02)
    static float timeScale();
    // The game sets it only through GameSpeed (freeze requests and the base scale).
    static void SetTimeScale(float scale);
    static float realtimeSinceStartup();
    static uint64_t frameCount();
    static bool inFixedTimeStep();
    // The same clocks at full precision, for schedulers that accumulate over long runs.
    static double timeExact() { return inFixed_ ? fixedTime_ : time_; }
    static double unscaledTimeExact() { return unscaledTime_; }

private:
    friend class Engine;
    static double time_;
    static double fixedTime_;
    static double unscaledTime_;
    static float deltaTime_;
    static float unscaledDeltaTime_;
    static float timeScale_;
    static uint64_t frameCount_;
    static bool inFixed_;
};

inline constexpr float kFixedStep = 0.02f;

} // namespace eng
