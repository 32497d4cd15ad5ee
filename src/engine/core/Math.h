/*
 * Supplies float vectors, a colour and scalar helpers that work on plain values and keep no state.
 * Vec2 converts to Vec3 without a cast and xy() goes back, so flat and spatial code can be mixed.
 * All but SmoothDamp is defined inline here.
 */
#pragma once
// Small value types and the conventional helpers the game's movement and camera code rely on.
#include <algorithm>
#include <cmath>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    // Compares components exactly, with no tolerance, so two results that differ only by rounding
    // are unequal.
    constexpr bool operator==(const Vec2&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing lengths; compare it with a squared limit, such as
    // 25 for a distance of 5.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    Vec2 Normalized() const {
        float m = Magnitude();
        // Vectors of length 1e-5 or less give zero instead of dividing by almost nothing. (3, 4)
        // has length 5 and gives (0.6, 0.8).
        return m > 1e-5f ? Vec2{x / m, y / m} : Vec2{};
    }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Magnitude(); }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Deliberately not explicit, so a Vec2 can be passed where a Vec3 is expected; z becomes 0.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }
};

// Float RGBA. Components above 1 are kept as assigned and saturate only when drawn.
struct Color {
    // A default colour is opaque white, not transparent black.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // Divides by 255 without clamping: 51 gives 0.2, and 510 gives 2.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
};

namespace Mathf {
inline constexpr float Pi = 3.14159265358979f;
inline constexpr float Deg2Rad = Pi / 180.f;
inline constexpr float Rad2Deg = 180.f / Pi;
// The upper bound is applied last, so hi wins if lo is greater than hi.
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
// Clamping t prevents extrapolation: Lerp(10, 20, 1.5) is 20, not 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Sign of zero is +1, as the camera code expects.
inline float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }
inline float MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on the target stops the last step from overshooting. From 0 to 1 in steps of
    // 0.3, the values are 0.3, 0.6, 0.9, then 1.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
// Critically damped smoothing towards a target; a smoothing time of 0 lands on the target at once.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
} // namespace Mathf

} // namespace eng
