#pragma once
// Textured quads drawn straight into a 32-bit ARGB pixel buffer: a source rectangle of an RGBA
// image through a rotation, scale and mirroring, sampled bilinearly at texel centres (edge texels
// clamped, as a GPU samples) and blended the way SDL blends. The software renderer rotates each
// copy into a temporary surface and blits it; this draws the visible pixels of the quad once.
#include <cstdint>

namespace eng::soft {

// 0xAARRGGBB words, `pitch` bytes a row.
struct Target {
    uint8_t* pixels = nullptr;
    int w = 0, h = 0, pitch = 0;
};

// Bytes R, G, B, A per pixel, `pitch` bytes a row. The pixels with any alpha lie within
// [x0, x1) x [y0, y1) (the whole image unless known better): a blended quad visits only the part
// of itself where they can show.
struct Image {
    const uint8_t* pixels = nullptr;
    int w = 0, h = 0, pitch = 0;
    int x0 = 0, y0 = 0, x1 = 1 << 30, y1 = 1 << 30;
};

enum class Blend { None, Alpha, Add };

struct Quad {
    // Source rectangle in image pixels (clamped to the image).
    int sx = 0, sy = 0, sw = 0, sh = 0;
    // Destination rectangle in target pixels before rotation, the rotation in degrees (clockwise on
    // screen) about (cx, cy) relative to its top-left, and mirroring within it.
    float dx = 0, dy = 0, dw = 0, dh = 0;
    float angle = 0, cx = 0, cy = 0;
    bool flipX = false, flipY = false;
    // Colour and alpha modulation, 0..255.
    uint8_t r = 255, g = 255, b = 255, a = 255;
    Blend blend = Blend::Alpha;
};

// Clip rectangle in target pixels (x0, y0 inclusive; x1, y1 exclusive).
struct Clip {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The quad's bounding box on screen, in target pixels, before any clip.
struct Bounds {
    double x0, y0, x1, y1;
};
Bounds QuadBounds(const Quad& quad);

// Draws the pixels whose centres lie inside the quad; returns how many were written.
long DrawQuad(const Target& target, const Clip& clip, const Image& image, const Quad& quad);

// Whether the rasterizer may use 256-bit lanes where the processor has them (it does unless told
// not to); off, it keeps to 128-bit ones. Both give the same bytes.
void UseWideLanes(bool on);

} // namespace eng::soft
