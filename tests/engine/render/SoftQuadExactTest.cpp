// The quad rasterizer splits each row into runs and reads texels in pairs; whatever the split,
// every byte it writes, and the count of pixels written, must be those of the plain loop below,
// which tests each pixel against the quad and clamps every texel read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/render/SoftQuad.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using namespace eng::soft;

namespace detail {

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

} // namespace detail

using namespace detail;

long DrawQuadReference(const Target& t, const Clip& clipIn, const Image& img, const Quad& q) {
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


// An RGBA picture with a fully transparent margin, an opaque blob, a translucent ring round it
// and faint specks, `pad` unused bytes at the end of each row; its alpha box is measured.
struct Picture {
    std::vector<uint8_t> bytes;
    Image image;
};

Picture MakePicture(int w, int h, int pad, bool opaque, uint32_t seed) {
    std::mt19937 rng(seed);
    Picture p;
    const int pitch = w * 4 + pad;
    p.bytes.assign(static_cast<size_t>(pitch) * h, 0xcd);
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p.bytes[static_cast<size_t>(y) * pitch + x * 4];
            const float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f, r = std::sqrt(dx * dx + dy * dy);
            uint8_t a = 255;
            if (!opaque) a = r < 0.3f ? 255 : r < 0.4f ? static_cast<uint8_t>(rng() % 254 + 1) : rng() % 23 == 0 ? 1 : 0;
            px[0] = static_cast<uint8_t>(rng()), px[1] = static_cast<uint8_t>(rng()), px[2] = static_cast<uint8_t>(rng());
            px[3] = a;
            if (a) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        }
    if (x1 <= x0) x0 = y0 = x1 = y1 = 0;
    p.image = Image{p.bytes.data(), w, h, pitch, x0, y0, x1, y1};
    return p;
}

constexpr int kW = 96, kH = 80;

std::vector<uint32_t> Backdrop() {
    std::mt19937 rng(7);
    std::vector<uint32_t> px(kW * kH);
    for (uint32_t& p : px) p = static_cast<uint32_t>(rng());
    return px;
}

struct Case {
    std::string name;
    const Picture* picture;
    Quad quad;
    Clip clip{0, 0, kW, kH};
};

// Drawn with the widest lanes the processor has and with 128-bit ones, against the plain loop.
void ExpectSame(const Case& c, long& drawn, int& changed) {
    static const std::vector<uint32_t> backdrop = Backdrop();
    std::vector<uint32_t> want = backdrop;
    const Target a{reinterpret_cast<uint8_t*>(want.data()), kW, kH, kW * 4};
    const long wantN = DrawQuadReference(a, c.clip, c.picture->image, c.quad);
    for (bool wide : {true, false}) {
        std::vector<uint32_t> got = backdrop;
        const Target b{reinterpret_cast<uint8_t*>(got.data()), kW, kH, kW * 4};
        UseWideLanes(wide);
        const long gotN = DrawQuad(b, c.clip, c.picture->image, c.quad);
        UseWideLanes(true);
        EXPECT_EQ(gotN, wantN) << c.name << (wide ? "" : ", narrow lanes");
        int differ = 0, firstX = -1, firstY = -1;
        for (int i = 0; i < kW * kH; ++i)
            if (want[i] != got[i] && differ++ == 0) firstX = i % kW, firstY = i / kW;
        EXPECT_EQ(differ, 0) << c.name << (wide ? "" : ", narrow lanes") << ": first at " << firstX << "," << firstY;
    }
    drawn += wantN;
    changed += want != backdrop;
}

TEST(SoftQuadExact, NamedCasesMatchThePlainLoop) {
    const Picture sprite = MakePicture(37, 29, 0, false, 1), solid = MakePicture(23, 31, 12, true, 2);
    const Picture dot = MakePicture(1, 1, 0, true, 3), pair = MakePicture(2, 1, 4, true, 4);
    const Picture empty = [] {
        Picture p = MakePicture(9, 9, 0, true, 5);
        for (size_t i = 3; i < p.bytes.size(); i += 4) p.bytes[i] = 0;
        p.image.x0 = p.image.y0 = p.image.x1 = p.image.y1 = 0;
        return p;
    }();
    Picture wholeBox = MakePicture(37, 29, 8, false, 6);  // alpha box not known: the whole image
    wholeBox.image.x0 = wholeBox.image.y0 = 0, wholeBox.image.x1 = wholeBox.image.y1 = 1 << 30;
    auto quad = [](const Picture& p, float dx, float dy, float dw, float dh, float angle, Blend blend = Blend::Alpha) {
        Quad q{0, 0, p.image.w, p.image.h, dx, dy, dw, dh, angle, dw / 2, dh / 2};
        q.blend = blend;
        return q;
    };
    std::vector<Case> cases = {
        {"turned a little", &sprite, quad(sprite, 20.3f, 15.7f, 37, 29, 0.5f)},
        {"turned 17", &sprite, quad(sprite, 20, 15, 50, 40, 17)},
        {"quarter turn at whole pixels", &sprite, quad(sprite, 20, 20, 37, 29, 90)},
        {"half turn", &sprite, quad(sprite, 20.5f, 20.25f, 37, 29, 180)},
        {"unturned", &sprite, quad(sprite, 10.1f, 5.9f, 60, 44, 0)},
        {"shrunk", &sprite, quad(sprite, 30, 30, 11, 9, 33)},
        {"stretched across", &sprite, quad(sprite, 5, 30, 80, 14, -62)},
        {"opaque covering", &solid, quad(solid, 25, 10, 40, 50, 135, Blend::None)},
        {"opaque blended", &solid, quad(solid, 25, 10, 40, 50, 135)},
        {"opaque added", &solid, quad(solid, 25, 10, 40, 50, 250, Blend::Add)},
        {"translucent covering", &sprite, quad(sprite, 25, 10, 40, 50, 45, Blend::None)},
        {"translucent added", &sprite, quad(sprite, 25, 10, 40, 50, 45, Blend::Add)},
        {"one texel", &dot, quad(dot, 30, 30, 20, 20, 30)},
        {"two texels", &pair, quad(pair, 30, 30, 30, 12, 71)},
        {"nothing with alpha", &empty, quad(empty, 30, 30, 20, 20, 10)},
        {"nothing with alpha, covering", &empty, quad(empty, 30, 30, 20, 20, 10, Blend::None)},
        {"alpha box unknown", &wholeBox, quad(wholeBox, 22, 18, 45, 35, 200)},
        {"off the left and top", &sprite, quad(sprite, -20, -15, 50, 40, 25)},
        {"off the right and bottom", &sprite, quad(sprite, 70, 60, 50, 40, -25)},
        {"larger than the target", &sprite, quad(sprite, -60, -50, 220, 180, 8)},
        {"wholly off", &sprite, quad(sprite, 200, 10, 50, 40, 25)},
    };
    Case tinted{"tinted and faded", &sprite, quad(sprite, 20, 15, 50, 40, 17)};
    tinted.quad.r = 255, tinted.quad.g = 128, tinted.quad.b = 3, tinted.quad.a = 200;
    cases.push_back(tinted);
    Case faded{"faded opaque", &solid, quad(solid, 20, 15, 40, 40, 60)};
    faded.quad.a = 77;
    cases.push_back(faded);
    Case tintedCover{"tinted covering", &solid, quad(solid, 20, 15, 40, 40, 60, Blend::None)};
    tintedCover.quad.r = 10, tintedCover.quad.b = 140;
    cases.push_back(tintedCover);
    Case mirrored{"mirrored both ways", &sprite, quad(sprite, 20, 15, 50, 40, 17)};
    mirrored.quad.flipX = mirrored.quad.flipY = true;
    cases.push_back(mirrored);
    Case part{"part of the picture", &solid, quad(solid, 20, 15, 40, 40, 38)};
    part.quad.sx = 5, part.quad.sy = 7, part.quad.sw = 11, part.quad.sh = 13;
    cases.push_back(part);
    Case beyond{"source beyond the picture", &sprite, quad(sprite, 20, 15, 40, 40, 38)};
    beyond.quad.sx = -4, beyond.quad.sy = 20, beyond.quad.sw = 30, beyond.quad.sh = 30;
    cases.push_back(beyond);
    Case clipped{"clipped", &sprite, quad(sprite, 20, 15, 50, 40, 17)};
    clipped.clip = {31, 22, 47, 41};
    cases.push_back(clipped);
    Case clipOff{"clip partly off the target", &solid, quad(solid, -5, -5, 70, 70, 17, Blend::None)};
    clipOff.clip = {-30, 10, 500, 60};
    cases.push_back(clipOff);
    long drawn = 0;
    int changed = 0;
    for (const Case& c : cases) ExpectSame(c, drawn, changed);
    // All but the two that land nothing (no alpha to blend, wholly off) change the target.
    EXPECT_EQ(changed, static_cast<int>(cases.size()) - 2);
    EXPECT_GT(drawn, 20000);
}

TEST(SoftQuadExact, MixedCasesMatchThePlainLoop) {
    // Every blend, modulation, mirror, turn and scale, mixed at random over pictures with and
    // without alpha, a few of them cut to a part of the picture and a clip rectangle.
    const Picture pictures[] = {MakePicture(37, 29, 0, false, 11), MakePicture(16, 48, 20, false, 12),
                                MakePicture(23, 31, 12, true, 13), MakePicture(3, 2, 0, false, 14)};
    const float angles[] = {0.25f, 3, 17, 30, 45, 89.9f, 90, 135, 180, 226.5f, 270, -62, 359.5f};
    const float scales[] = {0.21f, 0.5f, 1, 1.37f, 2.5f, 6};
    const uint8_t mods[] = {255, 255, 254, 200, 128, 1};
    const Blend blends[] = {Blend::None, Blend::Alpha, Blend::Add};
    std::mt19937 rng(2024);
    auto pick = [&](const auto& table) { return table[rng() % std::size(table)]; };
    long drawn = 0;
    int changed = 0;
    constexpr int kCases = 1500;
    for (int i = 0; i < kCases; ++i) {
        const Picture& p = pictures[rng() % std::size(pictures)];
        Quad q;
        q.sx = 0, q.sy = 0, q.sw = p.image.w, q.sh = p.image.h;
        if (rng() % 4 == 0) {
            q.sx = static_cast<int>(rng() % p.image.w), q.sy = static_cast<int>(rng() % p.image.h);
            q.sw = 1 + static_cast<int>(rng() % (p.image.w - q.sx)), q.sh = 1 + static_cast<int>(rng() % (p.image.h - q.sy));
        }
        q.dw = q.sw * pick(scales) * (rng() % 3 == 0 ? 1.3f : 1.f), q.dh = q.sh * pick(scales);
        q.dx = static_cast<float>(static_cast<int>(rng() % 140) - 30) + (rng() % 2 ? 0.5f : 0.f) + (rng() % 64) / 64.f;
        q.dy = static_cast<float>(static_cast<int>(rng() % 120) - 30) + (rng() % 64) / 64.f;
        q.angle = pick(angles) * (rng() % 2 ? 1 : -1);
        q.cx = q.dw * (rng() % 5) / 4, q.cy = q.dh * (rng() % 5) / 4;
        q.flipX = rng() % 2, q.flipY = rng() % 2;
        if (rng() % 2) q.r = pick(mods), q.g = pick(mods), q.b = pick(mods), q.a = pick(mods);
        q.blend = pick(blends);
        Case c{"case " + std::to_string(i), &p, q};
        if (rng() % 5 == 0) {
            const int x0 = static_cast<int>(rng() % kW) - 10, y0 = static_cast<int>(rng() % kH) - 10;
            c.clip = {x0, y0, x0 + static_cast<int>(rng() % 60), y0 + static_cast<int>(rng() % 60)};
        }
        ExpectSame(c, drawn, changed);
        if (HasFailure()) break;  // one case's report is enough to find the fault
    }
    EXPECT_GT(changed, kCases / 3);
    EXPECT_GT(drawn, 200000);
}

} // namespace
