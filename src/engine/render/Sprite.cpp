/*
 * Turns a resource path into a shared Sprite and, at draw time, picks the raster whose scale suits
 * the drawn size. Loading reads the optional metadata and finds the image file, but needs no
 * renderer. Textures are requested later, by TextureFor and SourceRect, and only while
 * Renderer::Current() yields one. The path cache outlives single calls, while the rasters a sprite
 * holds are valid for one renderer generation.
 */
#include "engine/render/Sprite.h"

#include <unordered_map>

#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Json.h"

namespace eng {

namespace {
std::unordered_map<std::string, std::shared_ptr<Sprite>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Sprite>> cache;
    return cache;
}

bool EndsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Keys that are absent or of the wrong type leave the sprite's defaults, the image path and the
// rectangle as they came in.
void ReadMeta(Sprite& s, const std::string& metaFile, std::string& imagePath, Rect& rect) {
    auto text = ReadWholeFile(metaFile);
    if (!text) return;
    Json j = ParseJson(*text);
    if (!j.is_object()) {
        Console::Error(metaFile + ": not a JSON object; using the image's defaults");
        return;
    }
    // Missing or non-numeric elements read as 0, so a pivot of [0.5] becomes (0.5, 0) and does not
    // keep the default 0.5 for y.
    auto num = [&](const Json& a, size_t i) { return a.size() > i && a[i].is_number() ? a[i].get<float>() : 0.f; };
    if (auto it = j.find("image"); it != j.end() && it->is_string()) imagePath = it->get<std::string>();
    if (auto it = j.find("rect"); it != j.end() && it->is_array()) rect = {num(*it, 0), num(*it, 1), num(*it, 2), num(*it, 3)};
    if (auto it = j.find("pivot"); it != j.end() && it->is_array()) s.pivot = {num(*it, 0), num(*it, 1)};
    if (auto it = j.find("pixelsPerUnit"); it != j.end() && it->is_number()) s.pixelsPerUnit = it->get<float>();
    if (auto it = j.find("border"); it != j.end() && it->is_array())
        s.border = {num(*it, 0), num(*it, 1), num(*it, 2), num(*it, 3)};
}
} // namespace

std::shared_ptr<Sprite> Sprite::Load(std::string_view path) {
    std::string key(path);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto sprite = std::make_shared<Sprite>();
    std::string imagePath = key;
    Rect rect{};
    // The metadata comes first because it may point imagePath at another image; the cache key and
    // the name stay the requested path.
    if (auto meta = Resources::FindFile(path, {".sprite"})) ReadMeta(*sprite, *meta, imagePath, rect);
    auto file = Resources::FindFile(imagePath, {".png", ".svg"});
    if (!file) {
        Console::Error("Sprite \"" + key + "\" not found (no " + imagePath + ".png or .svg in the resources)");
        // The miss is cached too, so later loads return nullptr without searching again until
        // ClearCache.
        Cache()[key] = nullptr;
        return nullptr;
    }
    sprite->name_ = key;
    sprite->file_ = *file;
    sprite->rect_ = rect;
    sprite->isVector_ = EndsWith(*file, ".svg");
    Cache()[key] = sprite;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::FromFile(std::string file, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name_ = name.empty() ? file : std::move(name);
    s->isVector_ = EndsWith(file, ".svg");
    // Moved last, since the name and the extension test above still read it.
    s->file_ = std::move(file);
    return s;
}

// Sprites held elsewhere stay alive, but a later Load of the same path makes a new one.
void Sprite::ClearCache() { Cache().clear(); }

namespace {
constexpr float kRasterSteps[] = {0.125f, 0.25f, 0.5f, 0.75f, 1.f, 1.25f, 1.5f, 2.f, 3.f, 4.f, 6.f, 8.f};

// The first step not below d, with 0.1% of tolerance: 1.3 gives 1.5 (index 6), 1.001 still gives
// 1, and anything beyond the table gets 8. The indices also address steps_, so its size must match
// the table's.
size_t RasterStep(float d) {
    for (size_t i = 0; i < std::size(kRasterSteps); ++i)
        if (d <= kRasterSteps[i] * 1.001f) return i;
    return std::size(kRasterSteps) - 1;
}
} // namespace

float Sprite::RasterScaleFor(float d) { return kRasterSteps[RasterStep(d)]; }

Texture* Sprite::TextureFor(float outputPixelsPerSource) {
    Renderer* r = Renderer::Current();
    if (!r) return nullptr;
    const size_t step = isVector_ ? RasterStep(outputPixelsPerSource) : 4;  // 4: scale 1
    const float scale = kRasterSteps[step];
    // Must precede the scale test, or a raster of the earlier generation with a matching scale
    // would be returned.
    if (generation_ != Renderer::Generation()) {
        texture_.reset();
        previous_.reset();
        steps_ = {};
        generation_ = Renderer::Generation();
    }
    if (!texture_ || textureScale_ != scale) {
        std::shared_ptr<Texture> next = steps_[step].lock();
        // A sprite already drawn goes on with the raster it has while the new one is made.
        if (!next) next = texture_ ? r->LoadTextureSoon(file_, scale) : r->LoadTexture(file_, scale);
        // textureScale_ is left alone here, so the next call asks for the wanted scale again.
        if (!next && texture_) return texture_.get();
        if (texture_) steps_[RasterStep(textureScale_)] = texture_;
        // Moving the outgoing raster here releases the one held before it, which steps_ then finds
        // only if something else keeps it alive.
        previous_ = std::move(texture_);
        texture_ = std::move(next);
        textureScale_ = scale;
    }
    return texture_.get();
}

// A rectangle without positive width and height counts as unset. The size found is stored in
// rect_; without a renderer or a texture, nothing is stored and the next call tries again.
Rect Sprite::SourceRect() {
    if (rect_.w > 0 && rect_.h > 0) return rect_;
    // The whole image: its own size is known once it has been read (at scale 1 for vector art).
    if (Renderer* r = Renderer::Current()) {
        if (auto t = r->LoadTexture(file_, 1.f)) rect_ = {0, 0, t->SourceWidth(), t->SourceHeight()};
    }
    return rect_;
}

Rect Sprite::RasterRect(const Texture& t) {
    Rect r = SourceRect();
    float s = t.Scale();
    return {r.x * s, r.y * s, r.w * s, r.h * s};
}

} // namespace eng
