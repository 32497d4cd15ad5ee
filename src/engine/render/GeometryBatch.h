#pragma once
// Textured quads gathered into one SDL_RenderGeometry call per run of draws that share a texture
// and a blend mode, for the accelerated renderers. Each quad is cut down to the part of its texture
// that holds any alpha (with a texel of margin for the bilinear filter), so the transparent border
// of a sprite costs the GPU no fragments; the pixels that remain are mapped exactly as before.
//
// Draw order is the caller's: a quad with another texture or blend mode flushes what is queued
// first, and whoever draws by other means in between (fills, triangles, clip changes, read-backs,
// presenting) flushes before.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace eng {

struct BatchQuad {
    SDL_Rect src{};            // texture pixels
    SDL_FRect dst{};           // output pixels, before rotation
    float angle = 0;           // degrees, clockwise on screen, about `center`
    SDL_FPoint center{};       // from dst's top-left
    bool flipX = false, flipY = false;
    SDL_Color color{255, 255, 255, 255};  // colour and alpha modulation
    // The texels with any alpha lie within [x0, x1) x [y0, y1); trim says the quad may be cut to them.
    bool trim = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class GeometryBatch {
public:
    explicit GeometryBatch(SDL_Renderer* renderer) : renderer_(renderer) {}
    GeometryBatch(const GeometryBatch&) = delete;
    GeometryBatch& operator=(const GeometryBatch&) = delete;

    // Queues one quad of `texture` (texW x texH pixels) drawn with `blend`. Its source rectangle
    // lies within the texture (SDL refuses texture coordinates outside it).
    void Add(SDL_Texture* texture, int texW, int texH, SDL_BlendMode blend, const BatchQuad& quad);
    // Draws what is queued.
    void Flush();
    // Flushes when `texture` is queued (before it is destroyed).
    void Forget(SDL_Texture* texture) {
        if (texture && texture == texture_) Flush();
    }
    bool Empty() const { return indices_.empty(); }

    // Since construction: quads queued, and SDL_RenderGeometry calls made for them.
    uint64_t Quads() const { return quads_; }
    uint64_t Calls() const { return calls_; }

    // The quad as it is queued: cut to its texture's alpha when allowed (false when nothing of it
    // can show), with the four corners' positions and texture coordinates (top-left, top-right,
    // bottom-right, bottom-left of the source).
    static bool Corners(const BatchQuad& quad, int texW, int texH, SDL_Vertex out[4]);

private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    uint64_t quads_ = 0, calls_ = 0;
    bool failed_ = false;  // reported once
};

} // namespace eng
