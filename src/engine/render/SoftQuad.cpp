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
template <Blend kBlend>
inline void Put(uint32_t& dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const Quad& q) {
    if (q.r != 255) r = Div255(r * q.r);
    if (q.g != 255) g = Div255(g * q.g);
    if (q.b != 255) b = Div255(b * q.b);
    if (q.a != 255) a = Div255(a * q.a);
    if constexpr (kBlend == Blend::None) {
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
    if constexpr (kBlend == Blend::Add) {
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
// `top` and `bottom` hold the left and right texels of the two rows, bytes R, G, B, A from the
// lowest.
inline uint32_t Bilinear(uint64_t top, uint64_t bottom, uint32_t fx, uint32_t fy) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(top)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(bottom)), zero);
    // Down first: both columns at once, within 16 bits (at most 255 * 256), halved for the signed
    // multiply-add across.
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(static_cast<short>(256 - fy))),
                              _mm_mullo_epi16(b, _mm_set1_epi16(static_cast<short>(fy))));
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
    for (int k = 0; k < 4; ++k) {
        const uint32_t c00 = top >> (8 * k) & 0xff, c01 = top >> (32 + 8 * k) & 0xff;
        const uint32_t c10 = bottom >> (8 * k) & 0xff, c11 = bottom >> (32 + 8 * k) & 0xff;
        out |= ((c00 * w00 + c01 * w01 + c10 * w10 + c11 * w11 + 32768) >> 16) << (8 * k);
    }
    return out;
#endif
}

inline uint64_t Pair(const uint8_t* left, const uint8_t* right) {
    uint32_t a, b;
    std::memcpy(&a, left, 4), std::memcpy(&b, right, 4);
    return uint64_t{b} << 32 | a;
}

// floor(a / b) for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The steps k in [lo, hi) where start + k * step lies in [min, max), narrowed in place.
inline void Within(int64_t start, int64_t step, int64_t min, int64_t max, int64_t& lo, int64_t& hi) {
    if (step == 0) {
        if (start < min || start >= max) hi = lo;
        return;
    }
    int64_t first, end;
    if (step > 0) {
        first = -FloorDiv(start - min, step);  // ceil((min - start) / step)
        end = -FloorDiv(start - max, step);    // ceil((max - start) / step)
    } else {
        first = FloorDiv(start - max, -step) + 1;
        end = FloorDiv(start - min, -step) + 1;
    }
    lo = std::max(lo, first), hi = std::min(hi, end);
    if (hi < lo) hi = lo;
}

// What one row needs: the source rectangle, the image and the quad.
struct Span {
    const Image* img;
    const Quad* q;
    int sx0, sy0, sx1, sy1;
};

// One pixel anywhere in the quad: the texels clamped to the source rectangle.
template <Blend kBlend, bool kPlain>
inline bool PixelClamped(const Span& s, int64_t u, int64_t v, uint32_t& dst) {
    const int64_t su = u - kOne / 2, sv = v - kOne / 2;
    int tx0 = static_cast<int>(su >> kShift), ty0 = static_cast<int>(sv >> kShift);
    const uint32_t fx = static_cast<uint32_t>(su >> 8) & 0xff, fy = static_cast<uint32_t>(sv >> 8) & 0xff;
    int tx1 = std::min(tx0 + 1, s.sx1 - 1), ty1 = std::min(ty0 + 1, s.sy1 - 1);
    tx0 = std::max(tx0, s.sx0), ty0 = std::max(ty0, s.sy0);
    tx1 = std::max(tx1, s.sx0), ty1 = std::max(ty1, s.sy0);
    tx0 = std::min(tx0, s.sx1 - 1), ty0 = std::min(ty0, s.sy1 - 1);
    const uint8_t* r0 = s.img->pixels + static_cast<size_t>(ty0) * s.img->pitch;
    const uint8_t* r1 = s.img->pixels + static_cast<size_t>(ty1) * s.img->pitch;
    const uint64_t top = Pair(r0 + tx0 * 4, r0 + tx1 * 4), bottom = Pair(r1 + tx0 * 4, r1 + tx1 * 4);
    if (kBlend != Blend::None && ((top | bottom) & 0xff000000ff000000ull) == 0) return false;
    const uint32_t rgba = Bilinear(top, bottom, fx, fy);
    const uint32_t a = rgba >> 24;
    if (kPlain && a == 255) {
        dst = (rgba & 0xff00ff00u) | (rgba & 0xff) << 16 | (rgba >> 16 & 0xff);
    } else {
        Put<kBlend>(dst, rgba & 0xff, rgba >> 8 & 0xff, rgba >> 16 & 0xff, a, *s.q);
    }
    return true;
}

// A run of pixels whose texels all lie inside the source rectangle: two adjacent texels of each
// row read at once, nothing to clamp.
template <Blend kBlend, bool kPlain>
long RunInside(const Span& s, int64_t u, int64_t v, int64_t du, int64_t dv, uint32_t* out, int n) {
    const uint8_t* base = s.img->pixels;
    const size_t pitch = static_cast<size_t>(s.img->pitch);
    long written = 0;
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        const int64_t su = u - kOne / 2, sv = v - kOne / 2;
        const uint8_t* p = base + static_cast<size_t>(sv >> kShift) * pitch + static_cast<size_t>(su >> kShift) * 4;
        uint64_t top, bottom;
        std::memcpy(&top, p, 8), std::memcpy(&bottom, p + pitch, 8);
        if (kBlend != Blend::None && ((top | bottom) & 0xff000000ff000000ull) == 0) continue;
        const uint32_t rgba = Bilinear(top, bottom, static_cast<uint32_t>(su >> 8) & 0xff, static_cast<uint32_t>(sv >> 8) & 0xff);
        const uint32_t a = rgba >> 24;
        if (kPlain && a == 255) {
            out[i] = (rgba & 0xff00ff00u) | (rgba & 0xff) << 16 | (rgba >> 16 & 0xff);
        } else {
            Put<kBlend>(out[i], rgba & 0xff, rgba >> 8 & 0xff, rgba >> 16 & 0xff, a, *s.q);
        }
        ++written;
    }
    return written;
}

// The pixels [k0, k1) of a row starting at `row` with the source point (u, v), stepping (du, dv);
// those in [m0, m1) sample inside the source rectangle.
template <Blend kBlend, bool kPlain>
long Row(const Span& s, int64_t u, int64_t v, int64_t du, int64_t dv, uint32_t* row, int64_t k0, int64_t k1,
         int64_t m0, int64_t m1) {
    long written = 0;
    int64_t k = k0;
    for (; k < m0; ++k) written += PixelClamped<kBlend, kPlain>(s, u + k * du, v + k * dv, row[k]);
    if (m1 > k) {
        written += RunInside<kBlend, kPlain>(s, u + k * du, v + k * dv, du, dv, row + k, static_cast<int>(m1 - k));
        k = m1;
    }
    for (; k < k1; ++k) written += PixelClamped<kBlend, kPlain>(s, u + k * du, v + k * dv, row[k]);
    return written;
}

using RowFn = long (*)(const Span&, int64_t, int64_t, int64_t, int64_t, uint32_t*, int64_t, int64_t, int64_t, int64_t);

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
    const RowFn rowFn = q.blend == Blend::None ? (plainOpaque ? &Row<Blend::None, true> : &Row<Blend::None, false>)
                        : q.blend == Blend::Add ? &Row<Blend::Add, false>
                        : plainOpaque          ? &Row<Blend::Alpha, true>
                                               : &Row<Blend::Alpha, false>;
    const Span span{&img, &q, sx0, sy0, sx1, sy1};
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
        const int64_t u = std::llround((u0 + ux * pxs + uy * py) * kOne);
        const int64_t v = std::llround((v0 + vx * pxs + vy * py) * kOne);
        // The pixels inside, exactly as a test per pixel would find them, and within those the
        // ones whose four texels need no clamping.
        int64_t k0 = 0, k1 = xe - xs;
        Within(u, dux, inU0, inU1, k0, k1);
        Within(v, dvx, inV0, inV1, k0, k1);
        if (k1 <= k0) continue;
        int64_t m0 = k0, m1 = k1;
        Within(u, dux, int64_t{sx0} * kOne + kOne / 2, int64_t{sx1 - 1} * kOne + kOne / 2, m0, m1);
        Within(v, dvx, int64_t{sy0} * kOne + kOne / 2, int64_t{sy1 - 1} * kOne + kOne / 2, m0, m1);
        if (m1 <= m0) m0 = m1 = k1;
        uint32_t* row = reinterpret_cast<uint32_t*>(t.pixels + static_cast<size_t>(y) * t.pitch) + xs;
        written += rowFn(span, u, v, dux, dvx, row, k0, k1, m0, m1);
    }
    return written;
}

} // namespace eng::soft
