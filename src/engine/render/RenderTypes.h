#pragma once
// Plain value types shared by the renderer, the world pass and the UI.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace eng {

// An axis-aligned rectangle. Which way y points depends on who holds it: the renderer's
// rectangles are output pixels from the top-left (y down); UI and screen points are pixels from
// the bottom-left (y up), as the game's code reads them.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMax() const { return x + w; }
    constexpr float yMax() const { return y + h; }
    constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

enum class BlendMode { Alpha, Additive };

// How a material draws its texture. The SDL renderer has no custom shaders, so grayscale and stone
// are precomputed texture variants; additive is a blend mode.
enum class ShaderKind { Default, Grayscale, Stone, Additive };

struct Vertex {
    Vec2 position;  // output pixels, y down
    Color color;
    Vec2 uv;        // 0..1 over the texture
};

// Colour components saturate only when drawn.
inline Color Saturate(Color c) {
    return {Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), Mathf::Clamp01(c.a)};
}
inline Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
inline uint8_t ColorByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.f + 0.5f); }

} // namespace eng
