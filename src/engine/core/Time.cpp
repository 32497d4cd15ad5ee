/*
 * Keeps one static set of clocks for the whole program and answers reads from it. While the
 * fixed-step flag is set, scaled time and frame duration switch to the physics values; the
 * unscaled readings and the frame count ignore the flag.
 */
#include "engine/core/Time.h"

namespace eng {

double Time::time_ = 0;
double Time::fixedTime_ = 0;
double Time::unscaledTime_ = 0;
float Time::deltaTime_ = 0;
float Time::unscaledDeltaTime_ = 0;
float Time::timeScale_ = 1;
uint64_t Time::frameCount_ = 0;
bool Time::inFixed_ = false;

float Time::time() { return static_cast<float>(inFixed_ ? fixedTime_ : time_); }
float Time::deltaTime() { return inFixed_ ? kFixedStep : deltaTime_; }
float Time::unscaledTime() { return static_cast<float>(unscaledTime_); }
float Time::unscaledDeltaTime() { return unscaledDeltaTime_; }
float Time::fixedDeltaTime() { return kFixedStep; }
float Time::timeScale() { return timeScale_; }
// Negative scales are stored as 0, so a scale of -2 freezes time instead of reversing it.
void Time::SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
float Time::realtimeSinceStartup() { return static_cast<float>(unscaledTime_); }
uint64_t Time::frameCount() { return frameCount_; }
bool Time::inFixedTimeStep() { return inFixed_; }

} // namespace eng
