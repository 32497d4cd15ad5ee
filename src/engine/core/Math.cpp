/*
 * Moves a value towards a target like a damped spring, carrying the speed between calls in the
 * caller's velocity.
 */
#include "engine/core/Math.h"

namespace eng::Mathf {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // Keeps the division below finite when the time is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    // Approximates e^-x without calling exp: x = 1 gives 1 / 2.715, about 0.368.
    float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Passing the target would cause a wobble, so the result is pinned to it.
    if ((originalTo - current > 0.f) == (output > originalTo)) {
        output = originalTo;
        velocity = deltaTime > 0.f ? (output - originalTo) / deltaTime : 0.f;
    }
    return output;
}

} // namespace eng::Mathf
