/*
 * Packs small surfaces into shared page textures and counts the live rasters of each page. Place
 * tries the existing pages in order, adds one while maxPages_ allows, then uploads the raster with
 * its border through scratch_. Release only lowers the count; the space is reclaimed by the next
 * Place that reaches a page whose count is zero. Each successful Place therefore needs exactly one
 * Release.
 */
#include "engine/render/SpriteAtlas.h"

#include <algorithm>
#include <cstring>

namespace eng {

bool ShelfPacker::Allocate(int w, int h, int& x, int& y) {
    if (w <= 0 || h <= 0 || w > size_ || h > size_) return false;
    // The lowest shelf that takes it without wasting more than a quarter of its height.
    Shelf* best = nullptr;
    // A raster 30 high accepts shelves from 30 to 42; the added 8 lets one 4 high use a shelf of
    // up to 8.
    for (Shelf& s : shelves_)
        if (s.h >= h && s.h * 3 <= h * 4 + 8 && s.x + w <= size_ && (!best || s.h < best->h)) best = &s;
    if (!best) {
        // Shelves are appended top to bottom, so the last one marks where the free part of the
        // page begins.
        const int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().h;
        if (top + h > size_) return false;
        shelves_.push_back(Shelf{top, h, 0});
        best = &shelves_.back();
    }
    x = best->x;
    y = best->y;
    best->x += w;
    return true;
}

SpriteAtlas::SpriteAtlas(SDL_Renderer* renderer, int pageSize, int maxPages,
                         std::function<void(SDL_Texture*)> beforeUpdate)
    : renderer_(renderer), pageSize_(pageSize), maxPages_(maxPages), beforeUpdate_(std::move(beforeUpdate)) {}

// SDL_DestroyRenderer frees its renderer's textures as well, so the atlas has to go before the
// renderer does.
SpriteAtlas::~SpriteAtlas() {
    for (PageData& p : pages_)
        if (p.texture) SDL_DestroyTexture(p.texture);
}

AtlasSlot SpriteAtlas::Place(SDL_Surface* s) {
    // Surfaces that need locking are refused because the rows below are read straight from pixels.
    if (!s || s->format->format != SDL_PIXELFORMAT_RGBA32 || s->w > kMaxSide || s->h > kMaxSide || s->w <= 0 ||
        s->h <= 0 || SDL_MUSTLOCK(s))
        return {};
    // With a texel of border on every side.
    const int w = s->w + 2, h = s->h + 2;
    int page = -1, x = 0, y = 0;
    for (size_t i = 0; i < pages_.size() && page < 0; ++i) {
        if (pages_[i].live == 0) pages_[i].packer.Reset();
        if (pages_[i].packer.Allocate(w, h, x, y)) page = static_cast<int>(i);
    }
    if (page < 0) {
        if (static_cast<int>(pages_.size()) >= maxPages_) return {};
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, pageSize_, pageSize_);
        if (!t) return {};
        ++pagesMade_;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        // Nothing reads between the rasters, but the page starts transparent all the same.
        std::vector<uint32_t> clear(static_cast<size_t>(pageSize_) * pageSize_, 0);
        SDL_UpdateTexture(t, nullptr, clear.data(), pageSize_ * 4);
        pages_.push_back(PageData{t, ShelfPacker(pageSize_), 0});
        page = static_cast<int>(pages_.size()) - 1;
        if (!pages_.back().packer.Allocate(w, h, x, y)) return {};
    }
    // The raster with its edge texels repeated once around it.
    scratch_.resize(static_cast<size_t>(w) * h);
    for (int row = 0; row < h; ++row) {
        // Clamping makes the first two rows copy source row 0 and the last two copy the final one;
        // a 64 x 32 raster fills 66 x 34.
        const int sy = std::clamp(row - 1, 0, s->h - 1);
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(sy) * s->pitch);
        uint32_t* dst = &scratch_[static_cast<size_t>(row) * w];
        dst[0] = src[0];
        std::memcpy(dst + 1, src, static_cast<size_t>(s->w) * 4);
        dst[w - 1] = src[s->w - 1];
    }
    PageData& p = pages_[static_cast<size_t>(page)];
    // Has to run before the upload, as the area may be reused space that queued quads still sample
    // with its old pixels.
    if (beforeUpdate_) beforeUpdate_(p.texture);
    const SDL_Rect area{x, y, w, h};
    if (SDL_UpdateTexture(p.texture, &area, scratch_.data(), w * 4) != 0) return {};
    // Counted only once the upload has succeeded, since a failed one hands out no slot to release.
    ++p.live;
    // Steps past the border: an area at (40, 0) gives a slot at (41, 1).
    return AtlasSlot{page, x + 1, y + 1};
}

void SpriteAtlas::Release(const AtlasSlot& slot) {
    if (!slot || slot.page >= static_cast<int>(pages_.size())) return;
    PageData& p = pages_[static_cast<size_t>(slot.page)];
    if (p.live > 0) --p.live;
}

} // namespace eng
