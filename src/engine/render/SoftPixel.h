#pragma once
// The per-pixel arithmetic the engine's own software blitters share with SDL's generic blitter:
// a sampled colour (straight alpha) modulated by a colour and alpha, then written, blended or
// added onto an 0xAARRGGBB target pixel, with exact divisions by 255, so that both land the same
// bytes SDL would.
#include <algorithm>
#include <cstdint>

namespace eng::soft::pixel {

inline uint32_t Div255(uint32_t v) { return v / 255; }

enum class Landing { Write, Blend, Add };

template <Landing kLanding>
inline void LandModulated(uint32_t& dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t mr, uint32_t mg,
                          uint32_t mb, uint32_t ma) {
    if (mr != 255) r = Div255(r * mr);
    if (mg != 255) g = Div255(g * mg);
    if (mb != 255) b = Div255(b * mb);
    if (ma != 255) a = Div255(a * ma);
    if constexpr (kLanding == Landing::Write) {
        dst = a << 24 | r << 16 | g << 8 | b;
        return;
    }
    if (a == 0) return;
    if (a < 255) {
        r = Div255(r * a);
        g = Div255(g * a);
        b = Div255(b * a);
    }
    uint32_t dr = dst >> 16 & 0xff, dg = dst >> 8 & 0xff, db = dst & 0xff, da = dst >> 24;
    if constexpr (kLanding == Landing::Add) {
        dr = std::min<uint32_t>(255, dr + r);
        dg = std::min<uint32_t>(255, dg + g);
        db = std::min<uint32_t>(255, db + b);
    } else {
        const uint32_t keep = 255 - a;
        dr = r + Div255(keep * dr);
        dg = g + Div255(keep * dg);
        db = b + Div255(keep * db);
        da = a + Div255(keep * da);
    }
    dst = da << 24 | dr << 16 | dg << 8 | db;
}

} // namespace eng::soft::pixel
