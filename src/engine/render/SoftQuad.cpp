#include "engine/render/SoftQuad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::soft {

namespace {

constexpr int kShift = 16;
constexpr int64_t kOne = int64_t{1} << kShift;

inline uint32_t Div255(uint32_t v) { return v / 255; }

// Writes one sampled colour (straight alpha) over the target pixel with the quad's modulation.
inline void Put(uint32_t& dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const Quad& q) {
    if (q.r != 255) r = Div255(r * q.r);
    if (q.g != 255) g = Div255(g * q.g);
    if (q.b != 255) b = Div255(b * q.b);
    if (q.a != 255) a = Div255(a * q.a);
    if (q.blend == Blend::None) {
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
    if (q.blend == Blend::Add) {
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

// The four texels around a point mixed by its fractions (0..255 of a texel) across and down;
// bytes R, G, B, A from the lowest.
inline uint32_t Bilinear(const uint8_t* p00, const uint8_t* p01, const uint8_t* p10, const uint8_t* p11, uint32_t fx,
                         uint32_t fy) {
#if defined(__SSE2__)
    uint32_t t[4];
    std::memcpy(&t[0], p00, 4), std::memcpy(&t[1], p01, 4), std::memcpy(&t[2], p10, 4), std::memcpy(&t[3], p11, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(t[1]), static_cast<int>(t[0])), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(t[3]), static_cast<int>(t[2])), zero);
    // Down first: both columns at once, within 16 bits (at most 255 * 256), halved for the signed
    // multiply-add across.
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - fy))),
                              _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(fy))));
    v = _mm_srli_epi16(v, 1);
    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
    const __m128i across = _mm_set1_epi32(static_cast<int>(fx << 16 | (256 - fx)));
    __m128i sum = _mm_add_epi32(_mm_madd_epi16(pairs, across), _mm_set1_epi32(1 << 14));
    sum = _mm_srli_epi32(sum, 15);
    sum = _mm_packs_epi32(sum, sum);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
#else
    const uint32_t w00 = (256 - fx) * (256 - fy), w01 = fx * (256 - fy), w10 = (256 - fx) * fy, w11 = fx * fy;
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k)
        out |= ((p00[k] * w00 + p01[k] * w01 + p10[k] * w10 + p11[k] * w11 + 32768) >> 16) << (8 * k);
    return out;
#endif
}

} // namespace

long DrawQuad(const Target& t, const Clip& clipIn, const Image& img, const Quad& q) {
    // The source rectangle within the image.
    const int sx0 = std::max(0, q.sx), sy0 = std::max(0, q.sy);
    const int sx1 = std::min(img.w, q.sx + q.sw), sy1 = std::min(img.h, q.sy + q.sh);
    if (sx1 <= sx0 || sy1 <= sy0 || q.dw <= 0 || q.dh <= 0 || !t.pixels || !img.pixels) return 0;
    if (q.blend != Blend::None && q.a == 0) return 0;
    const Clip clip{std::max(0, clipIn.x0), std::max(0, clipIn.y0), std::min(t.w, clipIn.x1), std::min(t.h, clipIn.y1)};
    if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0) return 0;

    // Screen point P maps back into the rectangle's own frame L = c + R(-angle) (P - C), C being
    // the centre of rotation on screen; L maps to source pixels by the scale, mirrored as asked.
    const double rad = static_cast<double>(q.angle) * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(rad), sn = std::sin(rad);
    const double Cx = static_cast<double>(q.dx) + q.cx, Cy = static_cast<double>(q.dy) + q.cy;
    const double kx = static_cast<double>(q.sw) / q.dw, ky = static_cast<double>(q.sh) / q.dh;
    // u = u0 + ux * px + uy * py (source x), v likewise, for a screen point (px, py).
    double ux = cs * kx, uy = sn * kx, vx = -sn * ky, vy = cs * ky;
    double u0 = (q.cx - Cx * cs - Cy * sn) * kx, v0 = (q.cy + Cx * sn - Cy * cs) * ky;
    if (q.flipX) ux = -ux, uy = -uy, u0 = q.sw - u0;
    if (q.flipY) vx = -vx, vy = -vy, v0 = q.sh - v0;
    u0 += q.sx;
    v0 += q.sy;

    // The quad's bounding box on screen, within the clip.
    double bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
    for (const auto& [lx, ly] : {std::pair{0.0, 0.0}, {double(q.dw), 0.0}, {0.0, double(q.dh)}, {double(q.dw), double(q.dh)}}) {
        const double ox = lx - q.cx, oy = ly - q.cy;
        const double px = Cx + ox * cs - oy * sn, py = Cy + ox * sn + oy * cs;
        bx0 = std::min(bx0, px), bx1 = std::max(bx1, px), by0 = std::min(by0, py), by1 = std::max(by1, py);
    }
    const int x0 = std::max(clip.x0, static_cast<int>(std::floor(bx0))), x1 = std::min(clip.x1, static_cast<int>(std::ceil(bx1)) + 1);
    const int y0 = std::max(clip.y0, static_cast<int>(std::floor(by0))), y1 = std::min(clip.y1, static_cast<int>(std::ceil(by1)) + 1);
    if (x1 <= x0 || y1 <= y0) return 0;

    // Inside the quad: the source point lies in the source rectangle (half-open), so quads that
    // share an edge share no pixel. Blended, a point whose four texels all lie outside the image's
    // pixels with alpha adds nothing: the points visited stop half a texel beyond those.
    int64_t inU0 = int64_t{q.sx} * kOne, inU1 = int64_t{q.sx + q.sw} * kOne;
    int64_t inV0 = int64_t{q.sy} * kOne, inV1 = int64_t{q.sy + q.sh} * kOne;
    if (q.blend != Blend::None) {
        if (img.x1 <= img.x0 || img.y1 <= img.y0) return 0;
        inU0 = std::max(inU0, int64_t{img.x0} * kOne - kOne / 2);
        inU1 = std::min(inU1, int64_t{img.x1} * kOne + kOne / 2);
        inV0 = std::max(inV0, int64_t{img.y0} * kOne - kOne / 2);
        inV1 = std::min(inV1, int64_t{img.y1} * kOne + kOne / 2);
        if (inU1 <= inU0 || inV1 <= inV0) return 0;
    }
    const int64_t dux = std::llround(ux * kOne), dvx = std::llround(vx * kOne);
    // Unmodulated and not added, an opaque sample is the pixel itself.
    const bool plainOpaque = q.r == 255 && q.g == 255 && q.b == 255 && q.a == 255 && q.blend != Blend::Add;
    long written = 0;
    for (int y = y0; y < y1; ++y) {
        const double py = y + 0.5;
        // The row's span from the four edge conditions, a pixel wider each side; the exact test
        // per pixel below decides.
        double lo = x0, hi = x1;
        auto cut = [&](double base, double step, double min, double max) {
            if (std::fabs(step) < 1e-12) {
                if (base < min || base >= max) lo = hi;
                return;
            }
            double a = (min - base) / step, b = (max - base) / step;
            if (a > b) std::swap(a, b);
            lo = std::max(lo, a - 1.5), hi = std::min(hi, b + 0.5);
        };
        cut(u0 + uy * py, ux, static_cast<double>(inU0) / kOne, static_cast<double>(inU1) / kOne);
        cut(v0 + vy * py, vx, static_cast<double>(inV0) / kOne, static_cast<double>(inV1) / kOne);
        const int xs = std::max(x0, static_cast<int>(std::floor(lo))), xe = std::min(x1, static_cast<int>(std::ceil(hi)));
        if (xe <= xs) continue;
        const double pxs = xs + 0.5;
        int64_t u = std::llround((u0 + ux * pxs + uy * py) * kOne);
        int64_t v = std::llround((v0 + vx * pxs + vy * py) * kOne);
        uint32_t* row = reinterpret_cast<uint32_t*>(t.pixels + static_cast<size_t>(y) * t.pitch);
        for (int x = xs; x < xe; ++x, u += dux, v += dvx) {
            if (u < inU0 || u >= inU1 || v < inV0 || v >= inV1) continue;
            // Bilinear between the four texel centres around the point.
            const int64_t su = u - kOne / 2, sv = v - kOne / 2;
            int tx0 = static_cast<int>(su >> kShift), ty0 = static_cast<int>(sv >> kShift);
            const uint32_t fx = static_cast<uint32_t>(su >> 8) & 0xff, fy = static_cast<uint32_t>(sv >> 8) & 0xff;
            int tx1 = std::min(tx0 + 1, sx1 - 1), ty1 = std::min(ty0 + 1, sy1 - 1);
            tx0 = std::max(tx0, sx0), ty0 = std::max(ty0, sy0);
            tx1 = std::max(tx1, sx0), ty1 = std::max(ty1, sy0);
            tx0 = std::min(tx0, sx1 - 1), ty0 = std::min(ty0, sy1 - 1);
            const uint8_t* r0 = img.pixels + static_cast<size_t>(ty0) * img.pitch;
            const uint8_t* r1 = img.pixels + static_cast<size_t>(ty1) * img.pitch;
            const uint8_t *p00 = r0 + tx0 * 4, *p01 = r0 + tx1 * 4, *p10 = r1 + tx0 * 4, *p11 = r1 + tx1 * 4;
            const uint32_t a00 = p00[3], a01 = p01[3], a10 = p10[3], a11 = p11[3];
            if ((a00 | a01 | a10 | a11) == 0 && q.blend != Blend::None) continue;
            const uint32_t rgba = Bilinear(p00, p01, p10, p11, fx, fy);
            const uint32_t a = rgba >> 24;
            if (a == 255 && plainOpaque) {
                row[x] = (rgba & 0xff00ff00u) | (rgba & 0xff) << 16 | (rgba >> 16 & 0xff);
            } else {
                Put(row[x], rgba & 0xff, rgba >> 8 & 0xff, rgba >> 16 & 0xff, a, q);
            }
            ++written;
        }
    }
    return written;
}

} // namespace eng::soft
