#pragma once
// Axis-aligned textured copies drawn straight into a 32-bit ARGB pixel buffer: a source rectangle
// of an RGBA image stretched onto a rectangle of whole target pixels, mirrored, colour- and
// alpha-modulated, and blended or added. It gives the pixels SDL's software renderer gives for the
// same copy (its linear stretch, then its blitters' blend arithmetic) without the temporary
// surfaces and the generic per-pixel blitter SDL goes through when a copy is scaled or blended.
#include <cstdint>

#include "engine/render/SoftQuad.h"

namespace eng::soft {

struct Copy {
    // Source rectangle in pixels of the image as mirrored by flipX / flipY (a mirrored copy reads
    // the image right to left, bottom to top); it must lie within the image.
    int sx = 0, sy = 0, sw = 0, sh = 0;
    bool flipX = false, flipY = false;
    // Mirroring applies to the stretched picture instead (a copy stretched first and mirrored
    // afterwards, which samples a little differently); the source rectangle is then in the
    // image's own pixels.
    bool mirrorStretched = false;
    // Destination rectangle in whole target pixels; the source is stretched onto it when the sizes
    // differ. Only the part within the clip is drawn.
    int dx = 0, dy = 0, dw = 0, dh = 0;
    // Colour and alpha modulation, 0..255.
    uint8_t r = 255, g = 255, b = 255, a = 255;
    Blend blend = Blend::Alpha;
};

// Draws the copy's pixels within the clip; returns how many pixels it visited.
long DrawCopy(const Target& target, const Clip& clip, const Image& image, const Copy& copy);

// Where SDL's linear stretch of `src` pixels onto `dst` pixels samples destination pixel i: the
// pair of source pixels (first, second; equal at the ends) and the weight of the second, 0..128.
// Maps every pixel of `area` channel by channel through four tables of 256 (for the bytes of an
// 0xAARRGGBB word from the lowest: blue, green, red, alpha), as a blended fill does. When every
// table is k + v * keep / 255 (v the channel's value, k the table's first entry), four pixels at a
// time take that arithmetic instead; the bytes are the tables' either way.
void MapChannels(const Target& target, const Clip& area, const uint8_t* tables, int keep);

struct StretchTap {
    int first = 0, second = 0, weight = 0;
};
StretchTap StretchSample(int src, int dst, int i);

} // namespace eng::soft
