/*
 * Collects textured quads as vertices and indices and draws them together. Add has Corners trim,
 * flip and rotate a quad, then appends the result; a change of texture or blend mode, or a full
 * queue, makes it call Flush first. Flush submits the arrays and empties them, so draw order
 * follows the order of the Add calls.
 */
#include "engine/render/GeometryBatch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Console.h"

namespace eng {

namespace {
// A batch flushes by itself beyond this many quads, keeping its buffers small.
constexpr size_t kMaxQuads = 8192;
} // namespace

bool GeometryBatch::Corners(const BatchQuad& q, int texW, int texH, SDL_Vertex out[4]) {
    if (q.src.w <= 0 || q.src.h <= 0 || texW <= 0 || texH <= 0) return false;
    int sx0 = q.src.x, sy0 = q.src.y, sx1 = q.src.x + q.src.w, sy1 = q.src.y + q.src.h;
    SDL_FRect d = q.dst;
    if (q.trim) {
        // An empty alpha area means the quad has nothing to show.
        if (q.x1 <= q.x0 || q.y1 <= q.y0) return false;
        // A pixel whose sample point lies a texel or more outside the alpha reads none of it.
        const int tx0 = std::max(sx0, q.x0 - 1), tx1 = std::min(sx1, q.x1 + 1);
        const int ty0 = std::max(sy0, q.y0 - 1), ty1 = std::min(sy1, q.y1 + 1);
        if (tx1 <= tx0 || ty1 <= ty0) return false;
        // Output pixels per texel. With a source 100 wide from x 0, alpha in [20, 60) and an
        // output width of 200, the cut is [19, 61), kx is 2, and the quad starts 38 pixels in and
        // is 84 wide. Flipped, it starts (100 - 61) * 2 = 78 pixels in.
        const float kx = q.dst.w / static_cast<float>(q.src.w), ky = q.dst.h / static_cast<float>(q.src.h);
        if (tx0 != sx0 || tx1 != sx1) {
            // Mirrored, the source's left edge lands on the right of the quad.
            const int before = q.flipX ? sx1 - tx1 : tx0 - sx0;
            d.x = q.dst.x + static_cast<float>(before) * kx;
            d.w = static_cast<float>(tx1 - tx0) * kx;
        }
        if (ty0 != sy0 || ty1 != sy1) {
            const int before = q.flipY ? sy1 - ty1 : ty0 - sy0;
            d.y = q.dst.y + static_cast<float>(before) * ky;
            d.h = static_cast<float>(ty1 - ty0) * ky;
        }
        sx0 = tx0, sx1 = tx1, sy0 = ty0, sy1 = ty1;
    }
    float u0 = static_cast<float>(sx0) / static_cast<float>(texW), u1 = static_cast<float>(sx1) / static_cast<float>(texW);
    float v0 = static_cast<float>(sy0) / static_cast<float>(texH), v1 = static_cast<float>(sy1) / static_cast<float>(texH);
    // Flipping swaps only the texture coordinates; the positions already allow for it through the
    // mirrored offset above.
    if (q.flipX) std::swap(u0, u1);
    if (q.flipY) std::swap(v0, v1);
    const float x0 = d.x, y0 = d.y, x1 = d.x + d.w, y1 = d.y + d.h;
    const float pos[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    // The pivot stays where the untrimmed quad had it.
    const float px = q.dst.x + q.center.x, py = q.dst.y + q.center.y;
    const bool turned = q.angle != 0;
    const float rad = static_cast<float>(M_PI * static_cast<double>(q.angle) / 180.0);
    const float sn = turned ? std::sin(rad) : 0.f, cs = turned ? std::cos(rad) : 1.f;
    for (int i = 0; i < 4; ++i) {
        float x = pos[i][0], y = pos[i][1];
        if (turned) {
            const float rx = x - px, ry = y - py;
            // With y pointing down, this rotation turns clockwise for a positive angle.
            x = (cs * rx - sn * ry) + px;
            y = (sn * rx + cs * ry) + py;
        }
        out[i] = SDL_Vertex{{x, y}, q.color, {uv[i][0], uv[i][1]}};
    }
    return true;
}

void GeometryBatch::Add(SDL_Texture* texture, int texW, int texH, SDL_BlendMode blend, const BatchQuad& quad) {
    // A fully transparent quad changes nothing when blended, but without blending it still
    // overwrites the target, so it is kept.
    if (!texture || (quad.color.a == 0 && blend != SDL_BLENDMODE_NONE)) return;
    SDL_Vertex corners[4];
    if (!Corners(quad, texW, texH, corners)) return;
    // This must come before texture_ and blend_ are replaced, since Flush draws the queued quads
    // with them. Each quad takes 6 indices.
    if (texture != texture_ || blend != blend_ || indices_.size() >= kMaxQuads * 6) Flush();
    texture_ = texture;
    blend_ = blend;
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), corners, corners + 4);
    // Two triangles share the corners 0 and 2; base shifts the indices past the vertices already
    // queued.
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    ++quads_;
}

void GeometryBatch::Flush() {
    if (indices_.empty()) {
        texture_ = nullptr;
        return;
    }
    // The colour travels in the vertices; the texture's own modulation stays neutral.
    SDL_SetTextureColorMod(texture_, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture_, 255);
    SDL_SetTextureBlendMode(texture_, blend_);
    if (SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size())) != 0 &&
        !failed_) {
        // Later failures stay silent, so a lasting error does not fill the log every frame. The
        // queue is emptied and the call counted either way.
        failed_ = true;
        Console::Error(std::string("Batched textured quads could not be drawn: ") + SDL_GetError());
    }
    ++calls_;
    vertices_.clear();
    indices_.clear();
    // With the pointer dropped, Forget has nothing to flush for this texture until it is queued
    // again.
    texture_ = nullptr;
}

} // namespace eng
