#include "engine/render/SoftBlit.h"
#include "engine/render/SoftPixel.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::soft {

namespace {

// RGBA bytes (R lowest) to an 0xAARRGGBB word.
inline uint32_t ToArgb(uint32_t rgba) { return (rgba & 0xff00ff00u) | (rgba & 0xff) << 16 | (rgba >> 16 & 0xff); }

// SDL's linear stretch of one destination pixel from the four source pixels around it (RGBA
// words), with 7-bit weights across (fw) and down (fh): down first in 16 bits, then across in 32,
// truncated. Its exact arithmetic, so both give the same bytes.
inline uint32_t Stretch(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, int fw, int fh) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(p01), static_cast<int>(p00)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(p11), static_cast<int>(p10)), zero);
    const __m128i v = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(128 - fh))),
                                    _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(fh))));
    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
    __m128i sum = _mm_madd_epi16(pairs, _mm_set1_epi32(fw << 16 | (128 - fw)));
    sum = _mm_srli_epi32(sum, 14);
    sum = _mm_packs_epi32(sum, sum);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
#else
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
        const uint32_t left = (p00 >> k & 0xff) * (128 - fh) + (p10 >> k & 0xff) * fh;
        const uint32_t right = (p01 >> k & 0xff) * (128 - fh) + (p11 >> k & 0xff) * fh;
        out |= ((left * (128 - fw) + right * fw) >> 14) << k;
    }
    return out;
#endif
}

// How a copy's pixels land, as SDL's blitters do it: a plain blend (no modulation) through SDL's
// per-pixel alpha blitter, anything modulated or added through its generic one.
enum class Mode { Copy, CopyModulated, Blend, BlendModulated, Add };

// One sampled pixel (RGBA word) onto the target pixel.
template <Mode M>
inline void Land(uint32_t& dst, uint32_t rgba, const Copy& c) {
    uint32_t r = rgba & 0xff, g = rgba >> 8 & 0xff, b = rgba >> 16 & 0xff, a = rgba >> 24;
    if constexpr (M == Mode::Copy) {
        dst = ToArgb(rgba);
    } else if constexpr (M == Mode::Blend) {
        if (a == 0) return;
        if (a == 255) {
            dst = ToArgb(rgba);
            return;
        }
        // SDL's per-pixel alpha blitter moves each channel towards the source by a * (s - d) / 256,
        // rounded down, and the alpha by d * (255 - a) / 256.
        const int sa = static_cast<int>(a);
        auto mix = [sa](uint32_t s, uint32_t d) {
            return static_cast<uint32_t>(static_cast<int>(d) + ((static_cast<int>(s) - static_cast<int>(d)) * sa >> 8));
        };
        const uint32_t outR = mix(r, dst >> 16 & 0xff), outG = mix(g, dst >> 8 & 0xff), outB = mix(b, dst & 0xff);
        const uint32_t outA = a + ((dst >> 24) * (255 - a) >> 8);
        dst = outA << 24 | outR << 16 | outG << 8 | outB;
    } else {
        constexpr pixel::Landing kLanding = M == Mode::CopyModulated ? pixel::Landing::Write
                                            : M == Mode::Add         ? pixel::Landing::Add
                                                                     : pixel::Landing::Blend;
        pixel::LandModulated<kLanding>(dst, r, g, b, a, c.r, c.g, c.b, c.a);
    }
}

// Byte offsets of a tap's two source pixels within a row (columns) or of its two rows.
struct Tap {
    size_t first, second;
    int weight;
};

// A row of sampled pixels (RGBA words) onto the target row.
template <Mode M>
inline void LandRow(uint32_t* out, const uint32_t* line, int n, const Copy& c) {
    int i = 0;
#if defined(__SSE2__)
    if constexpr (M == Mode::Blend || M == Mode::Copy) {
        // Four pixels at a time: RGBA to ARGB, and for a blend SDL's d + a (s - d) / 256, rounded
        // down (the same as (d (256 - a) + s a) / 256, which stays within 16 bits), its alpha
        // a + d (255 - a) / 256, clear pixels keeping the target and opaque ones replacing it.
        const __m128i lowByte = _mm_set1_epi32(0xff), greenAlpha = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(static_cast<int>(0xff000000u));
        for (; i + 4 <= n; i += 4) {
            __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
            src = _mm_or_si128(_mm_and_si128(src, greenAlpha),
                               _mm_or_si128(_mm_slli_epi32(_mm_and_si128(src, lowByte), 16),
                                            _mm_and_si128(_mm_srli_epi32(src, 16), lowByte)));
            if constexpr (M == Mode::Copy) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), src);
                continue;
            }
            const __m128i alpha = _mm_and_si128(src, full);
            const __m128i clear = _mm_cmpeq_epi32(alpha, zero), opaque = _mm_cmpeq_epi32(alpha, full);
            if (_mm_movemask_epi8(clear) == 0xffff) continue;
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            __m128i result = src;
            if (_mm_movemask_epi8(opaque) != 0xffff) {
                // The alpha of each pixel in all four 16-bit lanes of its half.
                __m128i a = _mm_srli_epi32(src, 24);
                a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
                const __m128i aLo = _mm_unpacklo_epi32(a, a), aHi = _mm_unpackhi_epi32(a, a);
                const __m128i k256 = _mm_set1_epi16(256);
                auto mix = [&](__m128i s8, __m128i d8, __m128i a16) {
                    const __m128i sw = _mm_mullo_epi16(s8, a16), dw = _mm_mullo_epi16(d8, _mm_sub_epi16(k256, a16));
                    return _mm_srli_epi16(_mm_add_epi16(sw, dw), 8);
                };
                __m128i lo = mix(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero), aLo);
                __m128i hi = mix(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero), aHi);
                __m128i blended = _mm_packus_epi16(lo, hi);
                // Alpha: a + dA (255 - a) / 256.
                const __m128i da = _mm_srli_epi32(dst, 24), sa = _mm_srli_epi32(src, 24);
                const __m128i keep = _mm_sub_epi32(_mm_set1_epi32(255), sa);
                const __m128i prod = _mm_srli_epi32(_mm_madd_epi16(da, keep), 8);
                const __m128i outA = _mm_slli_epi32(_mm_add_epi32(sa, prod), 24);
                blended = _mm_or_si128(_mm_andnot_si128(full, blended), outA);
                result = _mm_or_si128(_mm_and_si128(opaque, src), _mm_andnot_si128(opaque, blended));
            }
            result = _mm_or_si128(_mm_and_si128(clear, dst), _mm_andnot_si128(clear, result));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
        }
    }
    if constexpr (M == Mode::BlendModulated || M == Mode::Add || M == Mode::CopyModulated) {
        // Four pixels at a time through the generic blitter's arithmetic, every division by 255
        // exact ((x * 0x8081) >> 23 for any 16-bit x): modulated, then for a blend or an addition
        // premultiplied by the alpha, then laid over (or added to) the target.
        const __m128i lowByte = _mm_set1_epi32(0xff), greenAlpha = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
        const __m128i zero = _mm_setzero_si128();
        const __m128i mod = _mm_set_epi16(c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b);
        const __m128i magic = _mm_set1_epi16(static_cast<short>(0x8081)), k255 = _mm_set1_epi16(255);
        const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        auto div255 = [&](__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, magic), 7); };
        for (; i + 4 <= n; i += 4) {
            __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
            if (M != Mode::CopyModulated && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(src, 24), zero)) == 0xffff)
                continue;
            src = _mm_or_si128(_mm_and_si128(src, greenAlpha),
                               _mm_or_si128(_mm_slli_epi32(_mm_and_si128(src, lowByte), 16),
                                            _mm_and_si128(_mm_srli_epi32(src, 16), lowByte)));
            __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(src, zero), mod));
            __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(src, zero), mod));
            if constexpr (M == Mode::CopyModulated) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
                continue;
            }
            const __m128i aLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xff), 0xff);
            const __m128i aHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xff), 0xff);
            // Premultiplied colour; the alpha lane keeps the alpha itself.
            lo = _mm_or_si128(_mm_andnot_si128(alphaLanes, div255(_mm_mullo_epi16(lo, aLo))), _mm_and_si128(alphaLanes, lo));
            hi = _mm_or_si128(_mm_andnot_si128(alphaLanes, div255(_mm_mullo_epi16(hi, aHi))), _mm_and_si128(alphaLanes, hi));
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            if constexpr (M == Mode::Add) {
                const __m128i added = _mm_andnot_si128(_mm_set1_epi32(static_cast<int>(0xff000000u)), _mm_packus_epi16(lo, hi));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epu8(dst, added));
            } else {
                lo = _mm_add_epi16(lo, div255(_mm_mullo_epi16(_mm_sub_epi16(k255, aLo), _mm_unpacklo_epi8(dst, zero))));
                hi = _mm_add_epi16(hi, div255(_mm_mullo_epi16(_mm_sub_epi16(k255, aHi), _mm_unpackhi_epi8(dst, zero))));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
            }
        }
    }
#endif
    for (; i < n; ++i) {
        const uint32_t p = line[i];
        if (M != Mode::Copy && M != Mode::CopyModulated && (p >> 24) == 0) continue;
        Land<M>(out[i], p, c);
    }
}

// The stretch's arithmetic has no rounding until its last shift, so blending across first and down
// afterwards gives the same bytes as down first: ((a (128 - h) + b h) (128 - w) + ...) >> 14 is
// ((a (128 - w) + a' w) (128 - h) + ...) >> 14. Stretched taller than its source, a copy reads each
// source row for several target rows: blended across once (16 bits a channel, at most 255 * 128),
// the row serves all of them, and each target row blends two such rows down.
// `weights` holds, for every target column, the weight of its second source pixel in each of the
// four channels' lanes.
void AcrossRow(uint16_t* out, const uint8_t* row, const std::vector<Tap>& cols, const uint16_t* weights) {
    const size_t n = cols.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto pair = [&](size_t a, size_t b) {
        uint32_t pa, pb;
        std::memcpy(&pa, row + a, 4);
        std::memcpy(&pb, row + b, 4);
        return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(pa)), _mm_cvtsi32_si128(static_cast<int>(pb))),
                                 zero);
    };
    for (; i + 2 <= n; i += 2) {
        const Tap& c0 = cols[i];
        const Tap& c1 = cols[i + 1];
        const __m128i first = pair(c0.first, c1.first), second = pair(c0.second, c1.second);
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i * 4));
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(first, _mm_sub_epi16(_mm_set1_epi16(128), w)), _mm_mullo_epi16(second, w));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), v);
    }
#endif
    for (; i < n; ++i) {
        const Tap& c = cols[i];
        for (size_t ch = 0; ch < 4; ++ch)
            out[i * 4 + ch] = static_cast<uint16_t>(row[c.first + ch] * (128 - c.weight) + row[c.second + ch] * c.weight);
    }
}

// Two rows blended across, blended down with weight fh (0..128) into RGBA words.
void DownRows(uint32_t* line, const uint16_t* top, const uint16_t* bottom, int n, int fh) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi32(fh << 16 | (128 - fh));
    auto two = [&](int at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + at * 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + at * 4));
        const __m128i lo = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), w), 14);
        const __m128i hi = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), w), 14);
        return _mm_packs_epi32(lo, hi);
    };
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), _mm_packus_epi16(two(i), two(i + 2)));
#endif
    for (; i < n; ++i) {
        uint32_t px = 0;
        for (int ch = 0; ch < 4; ++ch)
            px |= ((static_cast<uint32_t>(top[i * 4 + ch]) * static_cast<uint32_t>(128 - fh) +
                    static_cast<uint32_t>(bottom[i * 4 + ch]) * static_cast<uint32_t>(fh)) >> 14)
                  << (8 * ch);
        line[i] = px;
    }
}

template <Mode M>
long Run(const Target& t, const Image& img, const Copy& c, const std::vector<Tap>& cols, const std::vector<Tap>& rows,
         int x0, int y0, bool scaled) {
    const int n = static_cast<int>(cols.size());
    thread_local std::vector<uint32_t> line;
    thread_local std::vector<uint64_t> down;  // a row blended down, 16 bits a channel, by source column
    line.resize(static_cast<size_t>(n));
    uint32_t* const lp = line.data();
    // A copy at its own size that reads its row left to right reads it in one piece.
    const bool contiguous = n > 0 && cols.back().first == cols.front().first + 4 * static_cast<size_t>(n - 1) &&
                            cols.back().first >= cols.front().first;
    // The source columns the row reads. When they are few beside the pixels drawn, each is
    // blended down once per row and the pixels blend only across.
    size_t lo = SIZE_MAX, hi = 0;
    for (const Tap& x : cols) lo = std::min({lo, x.first, x.second}), hi = std::max({hi, x.first, x.second});
    lo /= 4, hi /= 4;
    // Stretched taller than its source (each source row serving more than one target row on
    // average), rows are blended across once each and kept while the target rows use them.
    const bool taller = scaled && c.sh < c.dh;
    const bool twoPass = scaled && !taller && hi - lo + 1 <= static_cast<size_t>(2 * n);
    // For the two-pass stretch: each target column's two entries in `down` and its pair of
    // weights (first's in the low half, second's in the high).
    thread_local std::vector<uint32_t> pick;
    thread_local std::vector<int> pairWeight;
    if (twoPass) {
        down.resize(hi - lo + 2);
        pick.resize(static_cast<size_t>(n) * 2);
        pairWeight.resize(static_cast<size_t>(n));
        for (size_t i = 0; i < cols.size(); ++i) {
            pick[i * 2] = static_cast<uint32_t>(cols[i].first / 4 - lo);
            pick[i * 2 + 1] = static_cast<uint32_t>(cols[i].second / 4 - lo);
            pairWeight[i] = cols[i].weight << 16 | (128 - cols[i].weight);
        }
    }
    thread_local std::vector<uint16_t> across[2];
    size_t acrossRow[2] = {SIZE_MAX, SIZE_MAX};
    thread_local std::vector<uint16_t> weights;
    if (taller) {
        for (auto& a : across) a.resize(static_cast<size_t>(n) * 4);
        weights.resize(static_cast<size_t>(n) * 4);
        for (size_t i = 0; i < cols.size(); ++i)
            for (size_t ch = 0; ch < 4; ++ch) weights[i * 4 + ch] = static_cast<uint16_t>(cols[i].weight);
    }
    // The kept row blended across for the source row at byte offset `at`, made when missing in
    // the slot that `other` (the row it is paired with) does not use.
    auto acrossOf = [&](size_t at, size_t other) -> const uint16_t* {
        for (int k = 0; k < 2; ++k)
            if (acrossRow[k] == at) return across[k].data();
        const int k = acrossRow[0] == other ? 1 : 0;
        AcrossRow(across[k].data(), img.pixels + at, cols, weights.data());
        acrossRow[k] = at;
        return across[k].data();
    };
    for (size_t j = 0; j < rows.size(); ++j) {
        const Tap& ry = rows[j];
        const uint8_t* r0 = img.pixels + ry.first;
        const uint8_t* r1 = img.pixels + ry.second;
        uint32_t* out = reinterpret_cast<uint32_t*>(t.pixels + static_cast<size_t>(y0 + static_cast<int>(j)) * t.pitch) + x0;
        if (taller) {
            const uint16_t* top = acrossOf(ry.first, ry.second);
            const uint16_t* bottom = acrossOf(ry.second, ry.first);
            DownRows(lp, top, bottom, n, ry.weight);
        } else if (!scaled && contiguous) {
            // Read straight from the image (its rows are whole 32-bit pixels, as the target's are).
            LandRow<M>(out, reinterpret_cast<const uint32_t*>(r0 + cols[0].first), n, c);
            continue;
        } else if (!scaled) {
            for (int i = 0; i < n; ++i) std::memcpy(lp + i, r0 + cols[static_cast<size_t>(i)].first, 4);
        } else if (twoPass) {
            const int fh = ry.weight;
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            const __m128i w0 = _mm_set1_epi16(static_cast<short>(128 - fh)), w1 = _mm_set1_epi16(static_cast<short>(fh));
            size_t k = lo;
            for (; k + 2 <= hi + 1; k += 2) {
                const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + k * 4)), zero);
                const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + k * 4)), zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&down[k - lo]),
                                 _mm_add_epi16(_mm_mullo_epi16(a, w0), _mm_mullo_epi16(b, w1)));
            }
            for (; k <= hi; ++k) {
                uint32_t pa, pb;
                std::memcpy(&pa, r0 + k * 4, 4);
                std::memcpy(&pb, r1 + k * 4, 4);
                const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pa)), zero);
                const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pb)), zero);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(&down[k - lo]), _mm_add_epi16(_mm_mullo_epi16(a, w0), _mm_mullo_epi16(b, w1)));
            }
            // Four pixels across at a time, each from its two columns blended down.
            const uint64_t* dp = down.data();
            auto blendAcross = [&](int at) {
                const __m128i v = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dp + pick[at * 2])),
                                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dp + pick[at * 2 + 1])));
                return _mm_srli_epi32(_mm_madd_epi16(v, _mm_set1_epi32(pairWeight[at])), 14);
            };
            int i = 0;
            for (; i + 4 <= n; i += 4) {
                const __m128i a = _mm_packs_epi32(blendAcross(i), blendAcross(i + 1));
                const __m128i b = _mm_packs_epi32(blendAcross(i + 2), blendAcross(i + 3));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(lp + i), _mm_packus_epi16(a, b));
            }
            for (; i < n; ++i) {
                __m128i sum = blendAcross(i);
                sum = _mm_packs_epi32(sum, sum);
                lp[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
            }
#else
            for (size_t k = lo; k <= hi; ++k) {
                uint64_t v = 0;
                for (int ch = 0; ch < 4; ++ch)
                    v |= static_cast<uint64_t>(r0[k * 4 + ch] * (128 - fh) + r1[k * 4 + ch] * fh) << (16 * ch);
                down[k - lo] = v;
            }
            for (int i = 0; i < n; ++i) {
                const Tap& cx = cols[static_cast<size_t>(i)];
                const uint64_t a = down[cx.first / 4 - lo], b = down[cx.second / 4 - lo];
                uint32_t px = 0;
                for (int ch = 0; ch < 4; ++ch)
                    px |= static_cast<uint32_t>(((a >> (16 * ch) & 0xffff) * (128 - cx.weight) + (b >> (16 * ch) & 0xffff) * cx.weight) >> 14)
                          << (8 * ch);
                line[static_cast<size_t>(i)] = px;
            }
#endif
        } else {
            for (int i = 0; i < n; ++i) {
                const Tap& cx = cols[static_cast<size_t>(i)];
                uint32_t p00, p01, p10, p11;
                std::memcpy(&p00, r0 + cx.first, 4);
                std::memcpy(&p01, r0 + cx.second, 4);
                std::memcpy(&p10, r1 + cx.first, 4);
                std::memcpy(&p11, r1 + cx.second, 4);
                // Blended, four clear pixels land nothing: their mix is not worked out.
                const bool clear = M != Mode::Copy && M != Mode::CopyModulated && ((p00 | p01 | p10 | p11) >> 24) == 0;
                lp[i] = clear ? 0 : Stretch(p00, p01, p10, p11, cx.weight, ry.weight);
            }
        }
        LandRow<M>(out, lp, n, c);
    }
    return static_cast<long>(n) * static_cast<long>(rows.size());
}

} // namespace

void MapChannels(const Target& t, const Clip& area, const uint8_t* tables, int keep) {
    const int x0 = std::max(area.x0, 0), x1 = std::min(area.x1, t.w), y0 = std::max(area.y0, 0), y1 = std::min(area.y1, t.h);
    if (x1 <= x0 || y1 <= y0 || !t.pixels) return;
    bool linear = keep >= 0 && keep <= 255;
    for (int ch = 0; ch < 4 && linear; ++ch)
        for (int v = 0; v < 256 && linear; ++v)
            linear = tables[ch * 256 + v] == tables[ch * 256] + v * keep / 255;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(t.pixels + static_cast<size_t>(y) * t.pitch);
        int x = x0;
#if defined(__SSE2__)
        if (linear) {
            const __m128i zero = _mm_setzero_si128(), magic = _mm_set1_epi16(static_cast<short>(0x8081));
            const __m128i k = _mm_set_epi16(tables[768], tables[512], tables[256], tables[0], tables[768], tables[512],
                                            tables[256], tables[0]);
            const __m128i m = _mm_set1_epi16(static_cast<short>(keep));
            auto map = [&](__m128i v) { return _mm_add_epi16(k, _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(v, m), magic), 7)); };
            for (; x + 4 <= x1; x += 4) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                const __m128i out = _mm_packus_epi16(map(_mm_unpacklo_epi8(p, zero)), map(_mm_unpackhi_epi8(p, zero)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
            }
        }
#endif
        for (; x < x1; ++x) {
            const uint32_t p = row[x];
            row[x] = uint32_t{tables[768 + (p >> 24)]} << 24 | uint32_t{tables[512 + (p >> 16 & 0xff)]} << 16 |
                     uint32_t{tables[256 + (p >> 8 & 0xff)]} << 8 | tables[p & 0xff];
        }
    }
}

StretchTap StretchSample(int src, int dst, int i) {
    // 16.16 fixed point: the step between destination pixels in source pixels, and the first
    // destination pixel's centre in source pixels less half a pixel.
    const int step = static_cast<int>((static_cast<uint32_t>(src) << 16) / static_cast<uint32_t>(dst));
    const int start = static_cast<int>((static_cast<int64_t>(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
    const int at = start + i * step;
    if (at < 0) return {0, 0, 0};
    const int index = at >> 16;
    if (index > src - 2) return {src - 1, src - 1, 0};
    return {index, index + 1, (at >> 9) & 127};
}

long DrawCopy(const Target& t, const Clip& clipIn, const Image& img, const Copy& c) {
    if (!t.pixels || !img.pixels || c.sw <= 0 || c.sh <= 0 || c.dw <= 0 || c.dh <= 0) return 0;
    if (c.sx < 0 || c.sy < 0 || c.sx + c.sw > img.w || c.sy + c.sh > img.h) return 0;
    if (c.sw > 32767 || c.sh > 32767 || c.dw > 32767 || c.dh > 32767) return 0;
    if (c.blend != Blend::None && c.a == 0) return 0;
    const int x0 = std::max({c.dx, clipIn.x0, 0}), x1 = std::min({c.dx + c.dw, clipIn.x1, t.w});
    const int y0 = std::max({c.dy, clipIn.y0, 0}), y1 = std::min({c.dy + c.dh, clipIn.y1, t.h});
    if (x1 <= x0 || y1 <= y0) return 0;
    const bool scaled = c.sw != c.dw || c.sh != c.dh;

    // The source column and row of every destination pixel in view, in the image's own
    // (unmirrored) pixels.
    thread_local std::vector<Tap> cols, rows;
    const bool readMirroredX = c.flipX && !c.mirrorStretched, readMirroredY = c.flipY && !c.mirrorStretched;
    const bool landMirroredX = c.flipX && c.mirrorStretched, landMirroredY = c.flipY && c.mirrorStretched;
    auto column = [&](int k) { return readMirroredX ? img.w - 1 - (c.sx + k) : c.sx + k; };
    auto row = [&](int k) { return readMirroredY ? img.h - 1 - (c.sy + k) : c.sy + k; };
    cols.clear();
    rows.clear();
    for (int x = x0; x < x1; ++x) {
        const int i = landMirroredX ? c.dx + c.dw - 1 - x : x - c.dx;
        const StretchTap s = scaled ? StretchSample(c.sw, c.dw, i) : StretchTap{i, i, 0};
        cols.push_back({static_cast<size_t>(column(s.first)) * 4, static_cast<size_t>(column(s.second)) * 4, s.weight});
    }
    for (int y = y0; y < y1; ++y) {
        const int i = landMirroredY ? c.dy + c.dh - 1 - y : y - c.dy;
        const StretchTap s = scaled ? StretchSample(c.sh, c.dh, i) : StretchTap{i, i, 0};
        rows.push_back({static_cast<size_t>(row(s.first)) * img.pitch, static_cast<size_t>(row(s.second)) * img.pitch,
                        s.weight});
    }
    int cx0 = x0, cy0 = y0;
    if (c.blend != Blend::None) {
        // Blended, a pixel whose source pixels all lie outside the image's pixels with alpha adds
        // nothing: the columns and rows at either end that read only such pixels are left out.
        if (img.x1 <= img.x0 || img.y1 <= img.y0) return 0;
        auto outsideX = [&](const Tap& s) {
            const int a = static_cast<int>(s.first / 4), b = static_cast<int>(s.second / 4);
            return std::max(a, b) < img.x0 || std::min(a, b) >= img.x1;
        };
        auto outsideY = [&](const Tap& s) {
            const int a = static_cast<int>(s.first / static_cast<size_t>(img.pitch));
            const int b = static_cast<int>(s.second / static_cast<size_t>(img.pitch));
            return std::max(a, b) < img.y0 || std::min(a, b) >= img.y1;
        };
        size_t lo = 0, hi = cols.size();
        while (lo < hi && outsideX(cols[lo])) ++lo;
        while (hi > lo && outsideX(cols[hi - 1])) --hi;
        cols.erase(cols.begin() + static_cast<std::ptrdiff_t>(hi), cols.end());
        cols.erase(cols.begin(), cols.begin() + static_cast<std::ptrdiff_t>(lo));
        cx0 += static_cast<int>(lo);
        lo = 0, hi = rows.size();
        while (lo < hi && outsideY(rows[lo])) ++lo;
        while (hi > lo && outsideY(rows[hi - 1])) --hi;
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(hi), rows.end());
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(lo));
        cy0 += static_cast<int>(lo);
        if (cols.empty() || rows.empty()) return 0;
    }
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    switch (c.blend) {
    case Blend::None:
        return plain ? Run<Mode::Copy>(t, img, c, cols, rows, cx0, cy0, scaled)
                     : Run<Mode::CopyModulated>(t, img, c, cols, rows, cx0, cy0, scaled);
    case Blend::Alpha:
        return plain ? Run<Mode::Blend>(t, img, c, cols, rows, cx0, cy0, scaled)
                     : Run<Mode::BlendModulated>(t, img, c, cols, rows, cx0, cy0, scaled);
    case Blend::Add:
        return Run<Mode::Add>(t, img, c, cols, rows, cx0, cy0, scaled);
    }
    return 0;
}

} // namespace eng::soft
