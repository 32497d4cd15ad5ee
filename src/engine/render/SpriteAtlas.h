#pragma once
// Small rasters (unit parts, icons, bar pieces) packed side by side into a few large textures, for
// the accelerated renderers: the parts of a unit drawn one after another then share a texture, and
// the quad batch (GeometryBatch.h) draws them in one call. Each raster keeps a border of its own
// edge texels repeated once around it, so a bilinear sample at its edge reads what it reads from a
// texture of its own (clamped to the edge): the pixels drawn stay the same.
//
// A page is filled row by row (shelves, each as high as the first raster placed in it); rasters
// that go away leave their space until every raster of their page is gone, and the page is filled
// again from the top.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

// Rectangles packed into a square of `size` pixels in shelves.
class ShelfPacker {
public:
    explicit ShelfPacker(int size) : size_(size) {}
    // The top-left of a free w x h rectangle; false when none is left.
    bool Allocate(int w, int h, int& x, int& y);
    void Reset() { shelves_.clear(); }
    int Size() const { return size_; }

private:
    struct Shelf {
        int y, h, x;  // its top, its height, where its free part begins
    };
    int size_;
    std::vector<Shelf> shelves_;
};

// Where a raster lies in the atlas: its page, and the top-left of its own pixels there.
struct AtlasSlot {
    int page = -1;
    int x = 0, y = 0;
    explicit operator bool() const { return page >= 0; }
};

class SpriteAtlas {
public:
    // `beforeUpdate` runs before a page's pixels change (to draw what is queued of it first).
    SpriteAtlas(SDL_Renderer* renderer, int pageSize, int maxPages, std::function<void(SDL_Texture*)> beforeUpdate);
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    // Rasters up to this size on either side are placed.
    static constexpr int kMaxSide = 256;

    // Copies an RGBA32 surface into a page; an empty slot when it is too large or no page has room.
    AtlasSlot Place(SDL_Surface* rgba);
    // The raster of `slot` is no longer drawn.
    void Release(const AtlasSlot& slot);

    SDL_Texture* Page(int page) const { return pages_[static_cast<size_t>(page)].texture; }
    int PageSize() const { return pageSize_; }
    // Page textures made so far.
    uint64_t PagesMade() const { return pagesMade_; }

private:
    struct PageData {
        SDL_Texture* texture = nullptr;
        ShelfPacker packer;
        int live = 0;
    };
    SDL_Renderer* renderer_;
    int pageSize_, maxPages_;
    std::function<void(SDL_Texture*)> beforeUpdate_;
    std::vector<PageData> pages_;
    std::vector<uint32_t> scratch_;
    uint64_t pagesMade_ = 0;
};

} // namespace eng
