#include "engine/render/SoftQuad.h"
#include "engine/render/SoftPixel.h"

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

// Writes one sampled colour (straight alpha) over the target pixel with the quad's modulation.
template <Blend kBlend>
inline void Put(uint32_t& dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const Quad& q) {
    constexpr pixel::Landing kLanding = kBlend == Blend::None  ? pixel::Landing::Write
                                        : kBlend == Blend::Add ? pixel::Landing::Add
                                                               : pixel::Landing::Blend;
    pixel::LandModulated<kLanding>(dst, r, g, b, a, q.r, q.g, q.b, q.a);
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
    // Whether source points, steps and texel offsets fit the 32-bit lanes of Run4 and Run8.
    bool lanes;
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

#if defined(__SSE2__)
// x / 255 for every 16-bit lane up to 65535, exactly.
inline __m128i Div255x8(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7); }

// Two sampled colours (words R, G, B, A each, from Bilinear's arithmetic) put over two target
// pixels (words B, G, R, A each), as Put does.
template <Blend kBlend, bool kPlain>
inline __m128i Put2(__m128i src, __m128i dst, __m128i mod) {
    __m128i s = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
    if constexpr (!kPlain) s = Div255x8(_mm_mullo_epi16(s, mod));
    if constexpr (kBlend == Blend::None) return s;
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    if constexpr (kBlend == Blend::Add) {
        // Premultiplied colour added, the target's alpha kept; the pack saturates at 255.
        const __m128i c = _mm_andnot_si128(alphaLane, Div255x8(_mm_mullo_epi16(s, a)));
        return _mm_add_epi16(dst, c);
    } else {
        // Colour premultiplied by alpha (alpha itself times 255 / 255), the target by what is left.
        const __m128i byAlpha = _mm_or_si128(_mm_andnot_si128(alphaLane, a), _mm_and_si128(alphaLane, _mm_set1_epi16(255)));
        const __m128i c = Div255x8(_mm_mullo_epi16(s, byAlpha));
        const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
        return _mm_add_epi16(c, Div255x8(_mm_mullo_epi16(keep, dst)));
    }
}

// One pixel's bilinear mix as Bilinear computes it, left as four 32-bit channel sums.
inline __m128i Mix(__m128i top, __m128i bottom, __m128i wTop, __m128i wBottom, __m128i across) {
    const __m128i zero = _mm_setzero_si128();
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), wTop),
                              _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), wBottom));
    v = _mm_srli_epi16(v, 1);
    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, across), _mm_set1_epi32(1 << 14)), 15);
}

// Four pixels at a time of a run inside the source rectangle; returns how many pixels it covered
// (a multiple of four) and adds the ones written to `written`.
template <Blend kBlend, bool kPlain>
int Run4(const Span& s, int64_t u, int64_t v, int64_t du, int64_t dv, uint32_t* out, int n, long& written) {
    const uint8_t* base = s.img->pixels;
    const int pitch = s.img->pitch;
    const int groups = n / 4;
    const int32_t u32 = static_cast<int32_t>(u - kOne / 2), v32 = static_cast<int32_t>(v - kOne / 2);
    const int32_t du32 = static_cast<int32_t>(du), dv32 = static_cast<int32_t>(dv);
    __m128i U = _mm_set_epi32(u32 + 3 * du32, u32 + 2 * du32, u32 + du32, u32);
    __m128i V = _mm_set_epi32(v32 + 3 * dv32, v32 + 2 * dv32, v32 + dv32, v32);
    const __m128i stepU = _mm_set1_epi32(4 * du32), stepV = _mm_set1_epi32(4 * dv32);
    const __m128i low = _mm_set1_epi32(0xffff), byte = _mm_set1_epi32(0xff), w256 = _mm_set1_epi32(256);
    const __m128i rowAndTexel = _mm_set1_epi32(4 << 16 | pitch);
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod = _mm_set_epi16(s.q->a, s.q->r, s.q->g, s.q->b, s.q->a, s.q->r, s.q->g, s.q->b);
    for (int g = 0; g < groups; ++g, U = _mm_add_epi32(U, stepU), V = _mm_add_epi32(V, stepV)) {
        // Texel offsets: row times pitch plus column times four, in one multiply-add.
        const __m128i tx = _mm_srai_epi32(U, kShift), ty = _mm_srai_epi32(V, kShift);
        const __m128i offs = _mm_madd_epi16(_mm_or_si128(_mm_and_si128(ty, low), _mm_slli_epi32(tx, 16)), rowAndTexel);
        const uint8_t* p0 = base + _mm_cvtsi128_si32(offs);
        const uint8_t* p1 = base + _mm_cvtsi128_si32(_mm_shuffle_epi32(offs, 0x55));
        const uint8_t* p2 = base + _mm_cvtsi128_si32(_mm_shuffle_epi32(offs, 0xaa));
        const uint8_t* p3 = base + _mm_cvtsi128_si32(_mm_shuffle_epi32(offs, 0xff));
        const __m128i t0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0));
        const __m128i t1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1));
        const __m128i t2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p2));
        const __m128i t3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p3));
        const __m128i b0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0 + pitch));
        const __m128i b1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1 + pitch));
        const __m128i b2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p2 + pitch));
        const __m128i b3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p3 + pitch));
        if constexpr (kBlend == Blend::None) {
            written += 4;
        } else {
            // A pixel whose four texels have no alpha at all leaves the target as it is (the blend
            // below gives the target back for it): only counted as not written.
            const __m128i a01 = _mm_and_si128(_mm_or_si128(_mm_unpacklo_epi64(t0, t1), _mm_unpacklo_epi64(b0, b1)), alphas);
            const __m128i a23 = _mm_and_si128(_mm_or_si128(_mm_unpacklo_epi64(t2, t3), _mm_unpacklo_epi64(b2, b3)), alphas);
            const int z01 = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a01, zero)));
            const int z23 = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a23, zero)));
            const int none = ((z01 & 3) == 3) + ((z01 >> 2) == 3) + ((z23 & 3) == 3) + ((z23 >> 2) == 3);
            if (none == 4) continue;
            written += 4 - none;
        }
        // The weights of each pixel, both 16-bit halves of its lane alike.
        const __m128i fy = _mm_and_si128(_mm_srli_epi32(V, 8), byte), fx = _mm_and_si128(_mm_srli_epi32(U, 8), byte);
        const __m128i wb = _mm_or_si128(fy, _mm_slli_epi32(fy, 16));
        const __m128i fyt = _mm_sub_epi32(w256, fy);
        const __m128i wt = _mm_or_si128(fyt, _mm_slli_epi32(fyt, 16));
        const __m128i ax = _mm_or_si128(_mm_sub_epi32(w256, fx), _mm_slli_epi32(fx, 16));
        const __m128i m0 = Mix(t0, b0, _mm_shuffle_epi32(wt, 0x00), _mm_shuffle_epi32(wb, 0x00), _mm_shuffle_epi32(ax, 0x00));
        const __m128i m1 = Mix(t1, b1, _mm_shuffle_epi32(wt, 0x55), _mm_shuffle_epi32(wb, 0x55), _mm_shuffle_epi32(ax, 0x55));
        const __m128i m2 = Mix(t2, b2, _mm_shuffle_epi32(wt, 0xaa), _mm_shuffle_epi32(wb, 0xaa), _mm_shuffle_epi32(ax, 0xaa));
        const __m128i m3 = Mix(t3, b3, _mm_shuffle_epi32(wt, 0xff), _mm_shuffle_epi32(wb, 0xff), _mm_shuffle_epi32(ax, 0xff));
        __m128i* o = reinterpret_cast<__m128i*>(out + 4 * g);
        __m128i d01 = zero, d23 = zero;
        if constexpr (kBlend != Blend::None) {
            const __m128i d = _mm_loadu_si128(o);
            d01 = _mm_unpacklo_epi8(d, zero), d23 = _mm_unpackhi_epi8(d, zero);
        }
        const __m128i r01 = Put2<kBlend, kPlain>(_mm_packs_epi32(m0, m1), d01, mod);
        const __m128i r23 = Put2<kBlend, kPlain>(_mm_packs_epi32(m2, m3), d23, mod);
        _mm_storeu_si128(o, _mm_packus_epi16(r01, r23));
    }
    return groups * 4;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define WG_QUAD_AVX2 1
#include <immintrin.h>

bool g_wide = __builtin_cpu_supports("avx2");

__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Put2 on two pairs of pixels, one pair in each 128-bit half.
template <Blend kBlend, bool kPlain>
__attribute__((target("avx2"))) inline __m256i Put4(__m256i src, __m256i dst, __m256i mod) {
    __m256i s = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(src, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
    if constexpr (!kPlain) s = Div255x16(_mm256_mullo_epi16(s, mod));
    if constexpr (kBlend == Blend::None) return s;
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i alphaLane = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    if constexpr (kBlend == Blend::Add) {
        const __m256i c = _mm256_andnot_si256(alphaLane, Div255x16(_mm256_mullo_epi16(s, a)));
        return _mm256_add_epi16(dst, c);
    } else {
        const __m256i byAlpha =
            _mm256_or_si256(_mm256_andnot_si256(alphaLane, a), _mm256_and_si256(alphaLane, _mm256_set1_epi16(255)));
        const __m256i c = Div255x16(_mm256_mullo_epi16(s, byAlpha));
        const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
        return _mm256_add_epi16(c, Div255x16(_mm256_mullo_epi16(keep, dst)));
    }
}

// Mix for two pixels, one in each 128-bit half.
__attribute__((target("avx2"))) inline __m256i Mix2(__m256i top, __m256i bottom, __m256i wTop, __m256i wBottom,
                                                    __m256i across) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(top, zero), wTop),
                                 _mm256_mullo_epi16(_mm256_unpacklo_epi8(bottom, zero), wBottom));
    v = _mm256_srli_epi16(v, 1);
    const __m256i pairs = _mm256_unpacklo_epi16(v, _mm256_srli_si256(v, 8));
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, across), _mm256_set1_epi32(1 << 14)), 15);
}

__attribute__((target("avx2"))) inline __m256i Texels(const uint8_t* a, const uint8_t* b) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)), 1);
}

// Run4 eight pixels at a time: pixels i and i + 4 of a group share a register, one in each half.
template <Blend kBlend, bool kPlain>
__attribute__((target("avx2"))) int Run8(const Span& s, int64_t u, int64_t v, int64_t du, int64_t dv, uint32_t* out,
                                         int n, long& written) {
    const uint8_t* base = s.img->pixels;
    const int pitch = s.img->pitch;
    const int groups = n / 8;
    const int32_t u32 = static_cast<int32_t>(u - kOne / 2), v32 = static_cast<int32_t>(v - kOne / 2);
    const int32_t du32 = static_cast<int32_t>(du), dv32 = static_cast<int32_t>(dv);
    const __m256i steps = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    __m256i U = _mm256_add_epi32(_mm256_set1_epi32(u32), _mm256_mullo_epi32(steps, _mm256_set1_epi32(du32)));
    __m256i V = _mm256_add_epi32(_mm256_set1_epi32(v32), _mm256_mullo_epi32(steps, _mm256_set1_epi32(dv32)));
    const __m256i stepU = _mm256_set1_epi32(8 * du32), stepV = _mm256_set1_epi32(8 * dv32);
    const __m256i low = _mm256_set1_epi32(0xffff), byte = _mm256_set1_epi32(0xff), w256 = _mm256_set1_epi32(256);
    const __m256i rowAndTexel = _mm256_set1_epi32(4 << 16 | pitch);
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mod = _mm256_set_epi16(s.q->a, s.q->r, s.q->g, s.q->b, s.q->a, s.q->r, s.q->g, s.q->b, s.q->a, s.q->r,
                                         s.q->g, s.q->b, s.q->a, s.q->r, s.q->g, s.q->b);
    alignas(32) int32_t off[8];
    for (int g = 0; g < groups; ++g, U = _mm256_add_epi32(U, stepU), V = _mm256_add_epi32(V, stepV)) {
        const __m256i tx = _mm256_srai_epi32(U, kShift), ty = _mm256_srai_epi32(V, kShift);
        _mm256_store_si256(reinterpret_cast<__m256i*>(off),
                           _mm256_madd_epi16(_mm256_or_si256(_mm256_and_si256(ty, low), _mm256_slli_epi32(tx, 16)), rowAndTexel));
        // Tops and bottoms of pixels (0, 4), (1, 5), (2, 6), (3, 7).
        const __m256i t0 = Texels(base + off[0], base + off[4]), b0 = Texels(base + off[0] + pitch, base + off[4] + pitch);
        const __m256i t1 = Texels(base + off[1], base + off[5]), b1 = Texels(base + off[1] + pitch, base + off[5] + pitch);
        const __m256i t2 = Texels(base + off[2], base + off[6]), b2 = Texels(base + off[2] + pitch, base + off[6] + pitch);
        const __m256i t3 = Texels(base + off[3], base + off[7]), b3 = Texels(base + off[3] + pitch, base + off[7] + pitch);
        if constexpr (kBlend == Blend::None) {
            written += 8;
        } else {
            // Each 64-bit lane is one pixel's two texels of a row; a pixel is blank when its four are.
            const __m256i a01 = _mm256_and_si256(_mm256_or_si256(_mm256_unpacklo_epi64(t0, t1), _mm256_unpacklo_epi64(b0, b1)), alphas);
            const __m256i a23 = _mm256_and_si256(_mm256_or_si256(_mm256_unpacklo_epi64(t2, t3), _mm256_unpacklo_epi64(b2, b3)), alphas);
            const int blank = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(a01, zero))) |
                              _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(a23, zero))) << 4;
            if (blank == 0xff) continue;
            written += 8 - __builtin_popcount(static_cast<unsigned>(blank));
        }
        const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(V, 8), byte), fx = _mm256_and_si256(_mm256_srli_epi32(U, 8), byte);
        const __m256i wb = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
        const __m256i fyt = _mm256_sub_epi32(w256, fy);
        const __m256i wt = _mm256_or_si256(fyt, _mm256_slli_epi32(fyt, 16));
        const __m256i ax = _mm256_or_si256(_mm256_sub_epi32(w256, fx), _mm256_slli_epi32(fx, 16));
        const __m256i m0 = Mix2(t0, b0, _mm256_shuffle_epi32(wt, 0x00), _mm256_shuffle_epi32(wb, 0x00), _mm256_shuffle_epi32(ax, 0x00));
        const __m256i m1 = Mix2(t1, b1, _mm256_shuffle_epi32(wt, 0x55), _mm256_shuffle_epi32(wb, 0x55), _mm256_shuffle_epi32(ax, 0x55));
        const __m256i m2 = Mix2(t2, b2, _mm256_shuffle_epi32(wt, 0xaa), _mm256_shuffle_epi32(wb, 0xaa), _mm256_shuffle_epi32(ax, 0xaa));
        const __m256i m3 = Mix2(t3, b3, _mm256_shuffle_epi32(wt, 0xff), _mm256_shuffle_epi32(wb, 0xff), _mm256_shuffle_epi32(ax, 0xff));
        __m256i* o = reinterpret_cast<__m256i*>(out + 8 * g);
        __m256i d01 = zero, d23 = zero;
        if constexpr (kBlend != Blend::None) {
            const __m256i d = _mm256_loadu_si256(o);
            d01 = _mm256_unpacklo_epi8(d, zero), d23 = _mm256_unpackhi_epi8(d, zero);
        }
        const __m256i r01 = Put4<kBlend, kPlain>(_mm256_packs_epi32(m0, m1), d01, mod);
        const __m256i r23 = Put4<kBlend, kPlain>(_mm256_packs_epi32(m2, m3), d23, mod);
        _mm256_storeu_si256(o, _mm256_packus_epi16(r01, r23));
    }
    return groups * 8;
}
#endif

// A run of pixels whose texels all lie inside the source rectangle: two adjacent texels of each
// row read at once, nothing to clamp.
template <Blend kBlend, bool kPlain>
long RunInside(const Span& s, int64_t u, int64_t v, int64_t du, int64_t dv, uint32_t* out, int n) {
    const uint8_t* base = s.img->pixels;
    const size_t pitch = static_cast<size_t>(s.img->pitch);
    long written = 0;
    int i = 0;
#if defined(__SSE2__)
#if defined(WG_QUAD_AVX2)
    if (s.lanes && g_wide && n >= 8) {
        i = Run8<kBlend, kPlain>(s, u, v, du, dv, out, n, written);
        u += i * du, v += i * dv;
    }
#endif
    if (s.lanes && n - i >= 4) {
        const int done = Run4<kBlend, kPlain>(s, u, v, du, dv, out + i, n - i, written);
        i += done, u += done * du, v += done * dv;
    }
#endif
    for (; i < n; ++i, u += du, v += dv) {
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

void UseWideLanes(bool on) {
#if defined(WG_QUAD_AVX2)
    g_wide = on && __builtin_cpu_supports("avx2");
#else
    (void)on;
#endif
}

Bounds QuadBounds(const Quad& q) {
    const double rad = static_cast<double>(q.angle) * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(rad), sn = std::sin(rad);
    const double Cx = static_cast<double>(q.dx) + q.cx, Cy = static_cast<double>(q.dy) + q.cy;
    Bounds b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& [lx, ly] : {std::pair{0.0, 0.0}, {double(q.dw), 0.0}, {0.0, double(q.dh)}, {double(q.dw), double(q.dh)}}) {
        const double ox = lx - q.cx, oy = ly - q.cy;
        const double px = Cx + ox * cs - oy * sn, py = Cy + ox * sn + oy * cs;
        b.x0 = std::min(b.x0, px), b.x1 = std::max(b.x1, px), b.y0 = std::min(b.y0, py), b.y1 = std::max(b.y1, py);
    }
    return b;
}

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
    const Bounds b = QuadBounds(q);
    const int x0 = std::max(clip.x0, static_cast<int>(std::floor(b.x0))), x1 = std::min(clip.x1, static_cast<int>(std::ceil(b.x1)) + 1);
    const int y0 = std::max(clip.y0, static_cast<int>(std::floor(b.y0))), y1 = std::min(clip.y1, static_cast<int>(std::ceil(b.y1)) + 1);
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
    // Source points inside the rectangle stay below 2^31 in 16.16 for images under 8192 pixels
    // wide; the texel offset is a signed 16-bit multiply-add.
    const bool lanes = img.pitch <= 32767 && img.w < 8192 && img.h < 8192 && std::llabs(dux) < (int64_t{1} << 28) &&
                       std::llabs(dvx) < (int64_t{1} << 28);
    const Span span{&img, &q, sx0, sy0, sx1, sy1, lanes};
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
