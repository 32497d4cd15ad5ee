// SDL2 backend of the renderer: textures from PNG and SVG files with cached shader variants,
// quads and triangles through SDL_Renderer, and text composed from SDL2_ttf glyph runs.
#include "engine/render/sdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/core/FileIO.h"
#include "engine/render/GeometryBatch.h"
#include "engine/render/SoftBands.h"
#include "engine/render/SoftBlit.h"
#include "engine/render/SoftQuad.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/TextAtlas.h"

namespace eng {

namespace {

// The backend whose SDL textures are still alive; a texture outliving it leaves its SDL texture to
// SDL_DestroyRenderer.
uint32_t g_liveBackend = 0;

RenderCounts g_counts;
bool g_ownQuads = true;
uint64_t g_serials = 0;
bool g_textPages = true;
bool g_batching = true;
// The live backend's batch of textured quads (accelerated renderers only); a texture about to be
// destroyed has what is queued of it drawn first.
GeometryBatch* g_batch = nullptr;
// The live backend's atlas of small rasters (accelerated renderers only).
SpriteAtlas* g_atlas = nullptr;
// The live backend's queue of draws into its surface (software renderer with a surface only); a
// texture destroyed while draws of it are queued leaves its pixels to be freed after they land.
soft::BandQueue* g_bands = nullptr;
int g_drawThreads = 0;  // 0: as many as the processor has, up to kMaxDrawThreads
constexpr int kMaxDrawThreads = 8;

int DrawThreads() {
    if (g_drawThreads > 0) return g_drawThreads;
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxDrawThreads);
}
void ForgetTexture(SDL_Texture* t) {
    if (g_batch) g_batch->Forget(t);
}

SDL_Texture* NewTexture(SDL_Renderer* r, SDL_Surface* s) {
    ++g_counts.textures;
    return SDL_CreateTextureFromSurface(r, s);
}

SDL_Surface* ToRgba(SDL_Surface* s) {
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return c;
}

// Straight-alpha "over" of an RGBA32 surface onto an RGBA buffer, with an extra alpha factor.
void CompositeOver(std::vector<uint8_t>& dst, int dw, int dh, SDL_Surface* src, int ox, int oy, float alpha) {
    SDL_LockSurface(src);
    for (int y = 0; y < src->h; ++y) {
        int ty = oy + y;
        if (ty < 0 || ty >= dh) continue;
        const uint8_t* row = static_cast<const uint8_t*>(src->pixels) + y * src->pitch;
        for (int x = 0; x < src->w; ++x) {
            int tx = ox + x;
            if (tx < 0 || tx >= dw) continue;
            const uint8_t* s = row + x * 4;
            float sa = s[3] / 255.f * alpha;
            if (sa <= 0) continue;
            uint8_t* d = &dst[(static_cast<size_t>(ty) * dw + tx) * 4];
            float da = d[3] / 255.f;
            float oa = sa + da * (1 - sa);
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>((s[k] * sa + d[k] * da * (1 - sa)) / oa + 0.5f);
            d[3] = static_cast<uint8_t>(oa * 255.f + 0.5f);
        }
    }
    SDL_UnlockSurface(src);
}

// Mirrors a 32-bit surface in place, left to right and/or top to bottom.
void MirrorPixels(SDL_Surface* surface, int flip) {
    if (!flip) return;
    SDL_LockSurface(surface);
    auto row = [surface](int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
    };
    const int w = surface->w, h = surface->h;
    if (flip & SDL_FLIP_HORIZONTAL)
        for (int y = 0; y < h; ++y) std::reverse(row(y), row(y) + w);
    if (flip & SDL_FLIP_VERTICAL)
        for (int y = 0; y < h / 2; ++y) std::swap_ranges(row(y), row(y) + w, row(h - 1 - y));
    SDL_UnlockSurface(surface);
}

// Whether every pixel of a 32-bit surface is fully opaque, and the rectangle holding the pixels
// with any alpha at all (x0, y0, x1, y1; empty when none has).
struct AlphaExtent {
    bool opaque = true;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
AlphaExtent MeasureAlpha(SDL_Surface* s) {
    if (!s->format->Amask) return {true, 0, 0, s->w, s->h};
    const uint32_t mask = s->format->Amask;
    SDL_LockSurface(s);
    AlphaExtent e{true, s->w, s->h, 0, 0};
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const uint32_t a = row[x] & mask;
            if (a != mask) e.opaque = false;
            if (a) {
                e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x + 1);
                e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y + 1);
            }
        }
    }
    SDL_UnlockSurface(s);
    if (e.x1 <= e.x0) e.x0 = e.y0 = e.x1 = e.y1 = 0;
    return e;
}

// A composed text's hold on its slot in the shared text pages; the slot is let go with the last
// texture drawing from it.
struct AtlasLease {
    std::shared_ptr<TextAtlas> atlas;
    int slot = -1;
    AtlasLease(std::shared_ptr<TextAtlas> a, int s) : atlas(std::move(a)), slot(s) { atlas->Acquire(slot); }
    ~AtlasLease() { atlas->Release(slot); }
    AtlasLease(const AtlasLease&) = delete;
    AtlasLease& operator=(const AtlasLease&) = delete;
};

class SdlTexture final : public Texture {
public:
    // A composed text drawn from its slot at (x, y) in a shared page; `rgba` is its own copy of
    // the pixels (for shader variants, mirrored copies and the engine's rasterizer).
    SdlTexture(SDL_Renderer* r, SDL_Surface* rgba, SDL_Texture* page, int x, int y, std::shared_ptr<AtlasLease> lease,
               uint32_t backend)
        : renderer_(r), texture_(page), surface_(rgba), backend_(backend), lease_(std::move(lease)), originX_(x),
          originY_(y) {
        width_ = rgba->w;
        height_ = rgba->h;
        path_ = "(text)";
        alpha_ = MeasureAlpha(rgba);
    }
    SdlTexture(SDL_Renderer* r, SDL_Surface* rgba, std::string path, float scale, uint32_t backend)
        : renderer_(r), surface_(rgba), backend_(backend) {
        width_ = rgba->w;
        height_ = rgba->h;
        scale_ = scale;
        path_ = std::move(path);
        alpha_ = MeasureAlpha(rgba);
        texture_ = NewTexture(r, rgba);
        // Composed text changes too often to take room in the atlas.
        if (g_atlas && backend_ == g_liveBackend && path_ != "(text)") slot_ = g_atlas->Place(rgba);
        if (texture_) {
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        } else {
            Console::Error("Cannot create a texture for " + path_ + ": " + SDL_GetError());
        }
    }
    ~SdlTexture() override {
        if (backend_ == g_liveBackend) {
            if (slot_ && g_atlas) g_atlas->Release(slot_);
            ForgetTexture(texture_);
            if (texture_ && !lease_) SDL_DestroyTexture(texture_);
            for (SDL_Texture* m : mirrors_)
                if (m) SDL_DestroyTexture(m);
            for (Resample& r : resampled_)
                if (r.texture) SDL_DestroyTexture(r.texture);
        }
        // Draws still queued may read the pixels: they are freed once those have landed.
        if (g_bands && !g_bands->Idle())
            g_bands->AfterDrain([](void* s) { SDL_FreeSurface(static_cast<SDL_Surface*>(s)); }, surface_);
        else
            SDL_FreeSurface(surface_);
    }
    SDL_Texture* Native() const { return texture_; }
    // Unique for the program's run: tells textures apart where an address may be reused.
    uint64_t Serial() const { return serial_; }
    // Drawn from a slot of a shared page: source rectangles are offset by the slot's origin.
    bool InPage() const { return lease_ != nullptr; }
    int OriginX() const { return originX_; }
    int OriginY() const { return originY_; }
    // Where a copy of the raster lies in the atlas, when it has one.
    const AtlasSlot& Slot() const { return slot_; }

    // The whole texture resampled to w x h, for large textures that the software renderer would
    // otherwise resample on every frame (a background layer under a zoomed camera). The copy is made
    // once the same size has been asked for on several draws, so a size that changes from frame to
    // frame (a zoom easing in) costs nothing extra. A few sizes and mirror states are kept at once:
    // the tiles of a layer drawn mirrored side by side each keep their own copy.
    SDL_Texture* Resampled(int w, int h, int flip) {
        if (InPage()) return nullptr;
        Resample& slot = Track(w, h, flip);
        if (!slot.texture && surface_ && slot.draws >= kStableDraws) {
            SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, surface_->format->format);
            if (copy && SDL_SoftStretchLinear(surface_, nullptr, copy, nullptr) == 0) {
                MirrorPixels(copy, flip);
                slot.texture = NewTexture(renderer_, copy);
                if (slot.texture) SDL_SetTextureBlendMode(slot.texture, SDL_BLENDMODE_BLEND);
            }
            SDL_FreeSurface(copy);
        }
        return slot.texture;
    }

    // Whether a draw of the whole texture at w x h (mirrored by `flip`) is one that Resampled()
    // answers with a resampled copy, for a renderer that stretches at every draw anyway and wants
    // the same pixels: the same sizes settle after the same draws.
    bool ResampleSettled(int w, int h, int flip) { return Track(w, h, flip).draws >= kStableDraws; }

private:
    struct Resample;
    // Counts a draw at w x h (mirrored by `flip`) in its slot.
    Resample& Track(int w, int h, int flip) {
        ++resampleClock_;
        Resample* slot = nullptr;
        for (Resample& r : resampled_)
            if (r.w == w && r.h == h && r.flip == flip) slot = &r;
        if (!slot) {
            // The slot used longest ago makes room for the new size.
            slot = &resampled_[0];
            for (Resample& r : resampled_)
                if (r.used < slot->used) slot = &r;
            if (slot->texture && backend_ == g_liveBackend) SDL_DestroyTexture(slot->texture);
            *slot = Resample{w, h, flip, 0, nullptr, 0};
        }
        slot->used = resampleClock_;
        // A copy larger than a few screens (a background under a close zoom) would cost more
        // memory than the resampling saves: such sizes are resampled at every draw.
        const bool affordable = static_cast<int64_t>(w) * h <= kMaxScaledPixels;
        if (affordable && slot->draws < kStableDraws) ++slot->draws;
        return *slot;
    }

public:
    // A copy of the texture mirrored by `flip` (SDL_FLIP_HORIZONTAL, SDL_FLIP_VERTICAL or both),
    // made on first use. The software renderer builds a temporary surface for every mirrored copy
    // it draws; a mirrored texture drawn as a plain copy avoids that.
    SDL_Texture* Mirrored(int flip) {
        SDL_Texture*& slot = mirrors_[static_cast<size_t>(flip - 1)];
        if (slot || !surface_) return slot;
        SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface_, surface_->format->format, 0);
        if (!copy) return nullptr;
        MirrorPixels(copy, flip);
        slot = NewTexture(renderer_, copy);
        SDL_FreeSurface(copy);
        if (slot) SDL_SetTextureScaleMode(slot, SDL_ScaleModeLinear);
        return slot;
    }
    SDL_Surface* Pixels() const { return surface_; }
    // Every pixel fully opaque: drawn at full alpha, blending would give the texture's own pixels.
    bool Opaque() const { return alpha_.opaque; }
    const AlphaExtent& Alpha() const { return alpha_; }

    Texture& Variant(ShaderKind kind) override {
        if (kind == ShaderKind::Default || kind == ShaderKind::Additive) return *this;
        auto& slot = variants_[static_cast<int>(kind)];
        if (!slot) slot = MakeVariant(kind);
        return slot ? *slot : *this;
    }

private:
    std::unique_ptr<SdlTexture> MakeVariant(ShaderKind kind) {
        SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
        if (!copy) return nullptr;
        SDL_LockSurface(copy);
        for (int y = 0; y < copy->h; ++y) {
            uint8_t* row = static_cast<uint8_t*>(copy->pixels) + y * copy->pitch;
            for (int x = 0; x < copy->w; ++x) {
                uint8_t* p = row + x * 4;
                float lum = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.f;
                if (kind == ShaderKind::Grayscale) {
                    p[0] = p[1] = p[2] = ColorByte(lum);
                } else {
                    // Stone: a flattened, slightly warm grey with the light and dark parts kept.
                    float v = 0.25f + 0.7f * lum;
                    p[0] = ColorByte(v * 0.93f);
                    p[1] = ColorByte(v * 0.90f);
                    p[2] = ColorByte(v * 0.84f);
                }
            }
        }
        SDL_UnlockSurface(copy);
        return std::make_unique<SdlTexture>(renderer_, copy, path_, scale_, backend_);
    }

    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* surface_;
    uint32_t backend_;
    std::array<std::unique_ptr<SdlTexture>, 4> variants_;
    std::array<SDL_Texture*, 3> mirrors_{};
    struct Resample {
        int w = -1, h = -1, flip = 0;
        int draws = 0;
        SDL_Texture* texture = nullptr;
        uint64_t used = 0;
    };
    std::array<Resample, 4> resampled_{};
    uint64_t resampleClock_ = 0;
    uint64_t serial_ = ++g_serials;
    AlphaExtent alpha_;
    std::shared_ptr<AtlasLease> lease_;
    int originX_ = 0, originY_ = 0;
    AtlasSlot slot_;
    static constexpr int kStableDraws = 8;
    static constexpr int64_t kMaxScaledPixels = 4'000'000;  // 16 MB at 32 bits a pixel
};

std::string FindFontFile(bool bold) {
    if (auto f = Resources::FindFile(bold ? "Fonts/Default-Bold" : "Fonts/Default", {".ttf", ".otf"})) return *f;
    const char* system = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                              : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::error_code ec;
    if (std::filesystem::is_regular_file(system, ec)) return system;
    if (bold) return FindFontFile(false);
    return {};
}

// Drawn areas (in pixels) from which a whole-texture draw is resampled once and then copied.
constexpr float kResampleMinArea = 512.f * 512.f;

// A raster in the renderer's cache: its users hold it; the cache may keep it as well.
struct CacheEntry {
    std::weak_ptr<Texture> texture;
    std::shared_ptr<Texture> kept;  // set while the cache itself keeps the raster
    uint64_t used = 0;
};

class SdlRenderer final : public Renderer {
public:
    SdlRenderer(SDL_Renderer* r, int w, int h, SDL_Texture* target, SDL_Surface* surface)
        : renderer_(r), target_(target), surface_(surface), width_(w), height_(h), backend_(Generation()) {
        g_liveBackend = backend_;
        if (target_) SDL_SetRenderTarget(renderer_, target_);
        SDL_RendererInfo info;
        software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        if (!software_) {
            batch_ = std::make_unique<GeometryBatch>(renderer_);
            g_batch = batch_.get();
            spriteAtlas_ = std::make_unique<SpriteAtlas>(renderer_, kAtlasPage, kAtlasPages, [](SDL_Texture* t) { ForgetTexture(t); });
            g_atlas = spriteAtlas_.get();
        }
        if (software_ && surface_) {
            bands_ = std::make_unique<soft::BandQueue>(DrawThreads());
            g_bands = bands_.get();
        }
    }
    ~SdlRenderer() override {
        Flush();
        DropTextureCache();
        for (SDL_Texture* page : pages_)
            if (page) SDL_DestroyTexture(page);
        if (g_batch == batch_.get()) g_batch = nullptr;
        if (spriteAtlas_) g_counts.textures += spriteAtlas_->PagesMade();
        if (g_atlas == spriteAtlas_.get()) g_atlas = nullptr;
        if (g_bands == bands_.get()) g_bands = nullptr;
        for (auto& [key, font] : fonts_) TTF_CloseFont(font);
        if (ttfStarted_) TTF_Quit();
        if (g_liveBackend == backend_) g_liveBackend = 0;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    void Flush() override {
        FlushBatch();
        Land();
    }

    // The software renderer's queued draws are drawn on the drawing threads while the next frame
    // is made; whatever reads or draws the surface first waits for them.
    void Submit() override {
        FlushBatch();
        SDL_RenderFlush(renderer_);
        if (bands_) bands_->Submit();
    }

    // Hands the queued quads of an accelerated renderer to SDL (before a draw of another kind).
    void FlushBatch() {
        if (batch_) batch_->Flush();
    }

    // Draws what the engine's rasterizers have queued for the surface: before SDL draws into it,
    // reads it, or frees what a queued draw reads.
    void Land() {
        if (bands_) bands_->Drain();
    }

    void Clear(Color c) override {
        ++frames_;
        EndBackdrop();
        FlushBatch();
        const uint8_t r = ColorByte(c.r), g = ColorByte(c.g), b = ColorByte(c.b), a = ColorByte(c.a);
        if (OwnSurface()) {
            // SDL clears a surface to the colour's pixel value, whatever the clip.
            SDL_RenderFlush(renderer_);
            bands_->Fill(TargetPixels(), {0, 0, surface_->w, surface_->h}, SDL_MapRGBA(surface_->format, r, g, b, a));
        } else {
            Land();
            SDL_SetRenderDrawColor(renderer_, r, g, b, a);
            SDL_RenderClear(renderer_);
        }
        BeginBackdrop(c);
    }

    // Whether the engine's rasterizers draw straight into the software renderer's surface.
    bool OwnSurface() const {
        return g_ownQuads && bands_ && surface_->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface_);
    }

    void DrawTexture(Texture& texture, const Rect& src, const Rect& dst, Color color, BlendMode blend, float angle,
                     Vec2 center, bool flipX, bool flipY) override {
        if (recording_) {
            if (angle == 0 && HoldBackdrop(static_cast<SdlTexture&>(texture), src, dst, color, blend, flipX, flipY)) return;
            if (angle != 0) EndBackdrop();
        }
        DrawNow(texture, src, dst, color, blend, angle, center, flipX, flipY);
    }

    void DrawNow(Texture& texture, const Rect& src, const Rect& dst, Color color, BlendMode blend, float angle,
                 Vec2 center, bool flipX, bool flipY) {
        auto& native = static_cast<SdlTexture&>(texture);
        SDL_Texture* t = native.Native();
        if (!t) return;
        int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                   static_cast<int>(std::lround(src.w)), static_cast<int>(std::lround(src.h))};
        SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
        if (!Visible(d, angle, center)) return;
        if (angle == 0 && DrawOwnCopy(native, s, d, flip, Saturate(color), blend)) return;
        if (software_ && angle == 0 && s.x == 0 && s.y == 0 && s.w == native.Width() && s.h == native.Height() &&
            d.w * d.h >= kResampleMinArea) {
            const int w = static_cast<int>(std::lround(d.w)), h = static_cast<int>(std::lround(d.h));
            if (w != s.w || h != s.h) {
                if (SDL_Texture* r = native.Resampled(w, h, flip)) {
                    t = r;
                    s = SDL_Rect{0, 0, w, h};
                    d.w = static_cast<float>(w);
                    d.h = static_cast<float>(h);
                    flip = 0;
                }
            }
        }
        Color c = Saturate(color);
        // An opaque texture at full alpha covers what is under it: a plain copy gives the same pixels
        // as blending, at a fraction of the software renderer's cost.
        const bool cover = blend == BlendMode::Alpha && native.Opaque() && ColorByte(c.a) == 255;
        // On an accelerated renderer, runs of quads of one texture go to the GPU as one call.
        if (batch_ && g_batching) {
            Batch(native, s, d, angle, center, flip, c,
                  cover ? SDL_BLENDMODE_NONE : blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            return;
        }
        // Rotated copies are drawn in one pass by the engine's rasterizer where it can draw.
        if (angle != 0 && t == native.Native() &&
            DrawOwnQuad(native, s, d, angle, center, flip, c,
                        cover ? soft::Blend::None : blend == BlendMode::Additive ? soft::Blend::Add : soft::Blend::Alpha))
            return;
        if (software_ && angle == 0 && flip != 0) {
            if (SDL_Texture* m = native.Mirrored(flip)) {
                // The same source rectangle, read from the mirrored copy.
                if (flip & SDL_FLIP_HORIZONTAL) s.x = native.Width() - s.x - s.w;
                if (flip & SDL_FLIP_VERTICAL) s.y = native.Height() - s.y - s.h;
                t = m;
                flip = 0;
            }
        }
        SDL_SetTextureColorMod(t, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b));
        SDL_SetTextureAlphaMod(t, ColorByte(c.a));
        SDL_SetTextureBlendMode(t, cover                           ? SDL_BLENDMODE_NONE
                                   : blend == BlendMode::Additive ? SDL_BLENDMODE_ADD
                                                                  : SDL_BLENDMODE_BLEND);
        const bool plain = angle == 0 && flip == 0;
        if (plain && software_ && !ClipScaledCopy(s, d)) return;
        if (t == native.Native() && native.InPage()) s.x += native.OriginX(), s.y += native.OriginY();
        Land();
        const SDL_FPoint p{center.x, center.y};
        if (plain) SDL_RenderCopyF(renderer_, t, &s, &d);
        else SDL_RenderCopyExF(renderer_, t, &s, &d, angle, &p, static_cast<SDL_RendererFlip>(flip));
    }

    // The backdrop of a frame: the clear and the large axis-aligned copies that follow it (the
    // chapter's background layers). While the camera rests they repeat frame after frame; once the
    // same run has been drawn on several frames in a row the pixels it leaves are kept, and a frame
    // that begins with the same run again starts from those pixels instead of drawing it. Nothing
    // changes on screen: the same draws onto the same clear give the same pixels.
    static constexpr int kBackdropRepeats = 10;
    struct BackdropDraw {
        uint64_t texture = 0;  // serial; 0 for the clear
        Rect src, dst;
        Color color;
        int blend = 0, flip = 0;
        SDL_Rect view{};
        bool operator==(const BackdropDraw& o) const {
            return texture == o.texture && src.x == o.src.x && src.y == o.src.y && src.w == o.src.w && src.h == o.src.h &&
                   dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h && color.r == o.color.r &&
                   color.g == o.color.g && color.b == o.color.b && color.a == o.color.a && blend == o.blend &&
                   flip == o.flip && view.x == o.view.x && view.y == o.view.y && view.w == o.view.w && view.h == o.view.h;
        }
    };
    struct HeldDraw {
        SdlTexture* texture;
        Rect src, dst;
        Color color;
        BlendMode blend;
        bool flipX, flipY;
    };

    void BeginBackdrop(Color c) {
        if (!OwnSurface()) return;
        recording_ = true;
        backdropNow_.clear();
        BackdropDraw clear;
        clear.color = c;
        backdropNow_.push_back(clear);
        matching_ = !backdropKept_.empty() && backdropKept_[0] == clear;
    }

    // Holds back a draw of the backdrop while it repeats the kept one; true when it was held (or
    // completed the kept run, whose pixels then replace the frame's).
    bool HoldBackdrop(SdlTexture& t, const Rect& src, const Rect& dst, Color color, BlendMode blend, bool flipX, bool flipY) {
        if (dst.w * dst.h < kResampleMinArea || !OwnTarget(t)) {
            EndBackdrop();
            return false;
        }
        BackdropDraw key{t.Serial(), src, dst, color, static_cast<int>(blend), (flipX ? 1 : 0) | (flipY ? 2 : 0), view_};
        backdropNow_.push_back(key);
        const size_t i = backdropNow_.size() - 1;
        if (matching_ && i < backdropKept_.size() && backdropKept_[i] == key) {
            held_.push_back({&t, src, dst, color, blend, flipX, flipY});
            if (i + 1 == backdropKept_.size()) {
                SDL_RenderFlush(renderer_);
                bands_->Restore(TargetPixels(), backdropPixels_.data());
                held_.clear();
            }
            return true;
        }
        matching_ = false;
        DrawHeld();
        return false;
    }

    void DrawHeld() {
        std::vector<HeldDraw> held;
        held.swap(held_);
        for (const HeldDraw& h : held) DrawNow(*h.texture, h.src, h.dst, h.color, h.blend, 0, {}, h.flipX, h.flipY);
    }

    // The backdrop has ended (a draw of another kind came): a run repeated for a few frames is kept.
    void EndBackdrop() {
        if (!recording_) return;
        recording_ = false;
        matching_ = false;
        DrawHeld();
        backdropRepeats_ = backdropNow_.size() > 1 && backdropNow_ == backdropLast_ ? backdropRepeats_ + 1 : 0;
        // The same draws give the same pixels once the sizes they are drawn at have settled (a
        // large copy is resampled once its size has repeated for a few draws).
        if (backdropRepeats_ >= kBackdropRepeats && backdropKept_ != backdropNow_) {
            Land();
            SDL_RenderFlush(renderer_);
            const size_t bytes = static_cast<size_t>(surface_->pitch) * surface_->h;
            backdropPixels_.resize(bytes);
            std::memcpy(backdropPixels_.data(), surface_->pixels, bytes);
            backdropKept_ = backdropNow_;
        }
        backdropLast_.swap(backdropNow_);
    }

    // Whether copies from `texture` can be drawn by the engine's own rasterizers straight into the
    // software renderer's surface.
    bool OwnTarget(SdlTexture& texture) const {
        SDL_Surface* pixels = texture.Pixels();
        return OwnSurface() && pixels && pixels->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(pixels);
    }

    static soft::Image ImageOf(SdlTexture& texture) {
        SDL_Surface* pixels = texture.Pixels();
        const AlphaExtent& e = texture.Alpha();
        return soft::Image{static_cast<const uint8_t*>(pixels->pixels), pixels->w, pixels->h, pixels->pitch, e.x0, e.y0, e.x1, e.y1};
    }

    soft::Target TargetPixels() const {
        return soft::Target{static_cast<uint8_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch};
    }

    // An axis-aligned copy drawn straight into the software renderer's surface by the engine's
    // blitter (SoftBlit.h), with the rectangles SDL's software renderer would have used: SDL
    // scales through temporary surfaces and blends scaled or modulated copies with its generic
    // per-pixel blitter. False when this renderer has no surface to draw into, and SDL draws it.
    bool DrawOwnCopy(SdlTexture& texture, SDL_Rect s, SDL_FRect d, int flip, Color c, BlendMode mode) {
        if (!OwnTarget(texture)) return false;
        const int W = texture.Width(), H = texture.Height();
        soft::Copy copy;
        copy.r = ColorByte(c.r), copy.g = ColorByte(c.g), copy.b = ColorByte(c.b), copy.a = ColorByte(c.a);
        // An opaque texture at full alpha covers what is under it.
        copy.blend = mode == BlendMode::Additive        ? soft::Blend::Add
                     : texture.Opaque() && copy.a == 255 ? soft::Blend::None
                                                         : soft::Blend::Alpha;
        copy.flipX = (flip & SDL_FLIP_HORIZONTAL) != 0, copy.flipY = (flip & SDL_FLIP_VERTICAL) != 0;
        SDL_RenderFlush(renderer_);
        const soft::Clip clip{view_.x, view_.y, view_.x + view_.w, view_.y + view_.h};
        if (s.x == 0 && s.y == 0 && s.w == W && s.h == H && d.w * d.h >= kResampleMinArea) {
            // A large whole-texture draw at a size that has settled: the whole texture resampled to
            // its rounded size and placed at whole pixels, as the resampled copy drawn 1:1 was.
            const int w = static_cast<int>(std::lround(d.w)), h = static_cast<int>(std::lround(d.h));
            if ((w != W || h != H) && texture.ResampleSettled(w, h, flip)) {
                copy.sx = 0, copy.sy = 0, copy.sw = W, copy.sh = H;
                copy.dx = static_cast<int>(d.x), copy.dy = static_cast<int>(d.y), copy.dw = w, copy.dh = h;
                copy.mirrorStretched = true;
                bands_->Copy(TargetPixels(), clip, ImageOf(texture), copy);
                return true;
            }
        }
        // The source in the pixels of the texture as mirrored, cut to the screen, and then to the
        // texture (in that order, as SDL only cuts it to the texture when it copies).
        if (copy.flipX) s.x = W - s.x - s.w;
        if (copy.flipY) s.y = H - s.y - s.h;
        if (!ClipScaledCopy(s, d)) return true;
        const SDL_Rect bounds{0, 0, W, H};
        if (!SDL_IntersectRect(&s, &bounds, &s)) return true;
        // SDL's software renderer takes the destination in whole pixels, cut towards zero.
        SDL_Rect to{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w), static_cast<int>(d.h)};
        if (to.w <= 0 || to.h <= 0) return true;
        const bool inside = to.x >= 0 && to.y >= 0 && to.x + to.w <= surface_->w && to.y + to.h <= surface_->h;
        if ((to.w != s.w || to.h != s.h) && inside && !CutScaledToClip(s, to, W, H)) return true;
        copy.sx = s.x, copy.sy = s.y, copy.sw = s.w, copy.sh = s.h;
        copy.dx = to.x, copy.dy = to.y, copy.dw = to.w, copy.dh = to.h;
        bands_->Copy(TargetPixels(), clip, ImageOf(texture), copy);
        return true;
    }

    // A scaled copy that lies within the surface but crosses the clip rectangle is cut by SDL in
    // proportion, both rectangles rounded to whole pixels, and the cut source stretched onto the
    // cut destination (which samples a little differently from cropping the whole stretch). The
    // same cut here, so the same pixels land. False when nothing is left.
    bool CutScaledToClip(SDL_Rect& s, SDL_Rect& d, int W, int H) const {
        const SDL_Rect& clip = view_;
        if (d.x >= clip.x && d.y >= clip.y && d.x + d.w <= clip.x + clip.w && d.y + d.h <= clip.y + clip.h) return true;
        const double scaleW = static_cast<double>(d.w) / s.w, scaleH = static_cast<double>(d.h) / s.h;
        double sx0 = s.x, sy0 = s.y, sx1 = s.x + s.w, sy1 = s.y + s.h;
        double dx0 = d.x - clip.x, dy0 = d.y - clip.y, dx1 = d.x + d.w - clip.x, dy1 = d.y + d.h - clip.y;
        if (dx0 < 0) sx0 -= dx0 / scaleW, dx0 = 0;
        if (dx1 > clip.w) sx1 -= (dx1 - clip.w) / scaleW, dx1 = clip.w;
        if (dy0 < 0) sy0 -= dy0 / scaleH, dy0 = 0;
        if (dy1 > clip.h) sy1 -= (dy1 - clip.h) / scaleH, dy1 = clip.h;
        dx0 += clip.x, dx1 += clip.x, dy0 += clip.y, dy1 += clip.y;
        SDL_Rect fs{static_cast<int>(std::round(sx0)), static_cast<int>(std::round(sy0)),
                    static_cast<int>(std::round(sx1 - sx0)), static_cast<int>(std::round(sy1 - sy0))};
        SDL_Rect fd{static_cast<int>(std::round(dx0)), static_cast<int>(std::round(dy0)),
                    static_cast<int>(std::round(dx1 - dx0)), static_cast<int>(std::round(dy1 - dy0))};
        const SDL_Rect bounds{0, 0, W, H};
        SDL_IntersectRect(&bounds, &fs, &fs);
        SDL_IntersectRect(&clip, &fd, &fd);
        if (fd.w <= 0 || fd.h <= 0 || fs.w <= 0 || fs.h <= 0) return false;
        s = fs;
        d = fd;
        return true;
    }

    void Batch(SdlTexture& texture, const SDL_Rect& s, const SDL_FRect& d, float angle, Vec2 center, int flip, Color c,
               SDL_BlendMode mode) {
        // A source reaching past the texture (a sprite's raster rectangle rounded up) is cut to it
        // and still drawn into the whole destination, as an SDL copy does.
        const SDL_Rect bounds{0, 0, texture.Width(), texture.Height()};
        SDL_Rect cut;
        if (!SDL_IntersectRect(&s, &bounds, &cut)) return;
        BatchQuad q;
        q.src = cut, q.dst = d, q.angle = angle, q.center = SDL_FPoint{center.x, center.y};
        q.flipX = (flip & SDL_FLIP_HORIZONTAL) != 0, q.flipY = (flip & SDL_FLIP_VERTICAL) != 0;
        q.color = SDL_Color{ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)};
        const AlphaExtent& e = texture.Alpha();
        q.trim = mode != SDL_BLENDMODE_NONE;
        q.x0 = e.x0, q.y0 = e.y0, q.x1 = e.x1, q.y1 = e.y1;
        if (const AtlasSlot& a = texture.Slot(); a && spriteAtlas_) {
            // The same texels, read from the raster's copy in the atlas.
            q.src.x += a.x, q.src.y += a.y;
            q.x0 += a.x, q.x1 += a.x, q.y0 += a.y, q.y1 += a.y;
            batch_->Add(spriteAtlas_->Page(a.page), spriteAtlas_->PageSize(), spriteAtlas_->PageSize(), mode, q);
            return;
        }
        if (texture.InPage()) {
            // A composed text drawn from its slot in a shared text page.
            q.src.x += texture.OriginX(), q.src.y += texture.OriginY();
            q.x0 += texture.OriginX(), q.x1 += texture.OriginX(), q.y0 += texture.OriginY(), q.y1 += texture.OriginY();
            batch_->Add(texture.Native(), atlas_->PageSize(), atlas_->PageSize(), mode, q);
            return;
        }
        batch_->Add(texture.Native(), texture.Width(), texture.Height(), mode, q);
    }

    // A rotated copy drawn straight into the software renderer's surface: SDL would rotate the whole
    // copy into a temporary surface (after scaling it into another) and blit that. False when this
    // renderer has no surface to draw into, and SDL draws it.
    bool DrawOwnQuad(SdlTexture& texture, const SDL_Rect& s, const SDL_FRect& d, float angle, Vec2 center, int flip,
                     Color c, soft::Blend blend) {
        if (!OwnTarget(texture)) return false;
        // What SDL still holds queued lands first.
        SDL_RenderFlush(renderer_);
        soft::Quad q;
        q.sx = s.x, q.sy = s.y, q.sw = s.w, q.sh = s.h;
        q.dx = d.x, q.dy = d.y, q.dw = d.w, q.dh = d.h;
        q.angle = angle, q.cx = center.x, q.cy = center.y;
        q.flipX = (flip & SDL_FLIP_HORIZONTAL) != 0, q.flipY = (flip & SDL_FLIP_VERTICAL) != 0;
        q.r = ColorByte(c.r), q.g = ColorByte(c.g), q.b = ColorByte(c.b), q.a = ColorByte(c.a);
        q.blend = blend;
        bands_->Quad(TargetPixels(), {view_.x, view_.y, view_.x + view_.w, view_.y + view_.h}, ImageOf(texture), q);
        return true;
    }

    // False when a draw into `d`, rotated clockwise by `angle` degrees about `center` (from d's
    // top-left), lies wholly outside the screen or the clip rectangle: nothing of it would land.
    bool Visible(const SDL_FRect& d, float angle, Vec2 center) const {
        float x0 = std::min(d.x, d.x + d.w), y0 = std::min(d.y, d.y + d.h);
        float x1 = std::max(d.x, d.x + d.w), y1 = std::max(d.y, d.y + d.h);
        if (angle != 0) {
            const float rad = angle * 3.14159265f / 180.f, cs = std::cos(rad), sn = std::sin(rad);
            const float cx = d.x + center.x, cy = d.y + center.y;
            x0 = y0 = INFINITY;
            x1 = y1 = -INFINITY;
            for (const auto& [px, py] : {std::pair{d.x, d.y}, {d.x + d.w, d.y}, {d.x, d.y + d.h}, {d.x + d.w, d.y + d.h}}) {
                const float rx = cx + (px - cx) * cs - (py - cy) * sn, ry = cy + (px - cx) * sn + (py - cy) * cs;
                x0 = std::min(x0, rx), x1 = std::max(x1, rx), y0 = std::min(y0, ry), y1 = std::max(y1, ry);
            }
        }
        // A pixel of slack for the rounding of the renderers.
        const SDL_Rect& v = view_;
        return x1 > static_cast<float>(v.x) - 1 && y1 > static_cast<float>(v.y) - 1 &&
               x0 < static_cast<float>(v.x + v.w) + 1 && y0 < static_cast<float>(v.y + v.h) + 1;
    }

    // Cuts a scaled copy down to the part that lands on the screen. The software renderer scales the
    // whole source into a temporary surface of the whole target size before clipping, so a background
    // twice the screen's width cost twice its visible area. The cut follows whole source pixels and
    // the target is recomputed from them, so the visible pixels land exactly where they would have.
    // False when nothing is visible.
    bool ClipScaledCopy(SDL_Rect& s, SDL_FRect& d) const {
        if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) return false;
        const float sx = d.w / static_cast<float>(s.w), sy = d.h / static_cast<float>(s.h);
        if (sx == 1.f && sy == 1.f) return true;  // a plain blit clips itself cheaply
        const float left = std::max(d.x, 0.f), top = std::max(d.y, 0.f);
        const float right = std::min(d.x + d.w, static_cast<float>(width_));
        const float bottom = std::min(d.y + d.h, static_cast<float>(height_));
        if (right <= left || bottom <= top) return false;
        if (left == d.x && top == d.y && right == d.x + d.w && bottom == d.y + d.h) return true;
        const int x0 = static_cast<int>(std::floor((left - d.x) / sx));
        const int y0 = static_cast<int>(std::floor((top - d.y) / sy));
        const int x1 = std::min(s.w, static_cast<int>(std::ceil((right - d.x) / sx)));
        const int y1 = std::min(s.h, static_cast<int>(std::ceil((bottom - d.y) / sy)));
        if (x1 <= x0 || y1 <= y0) return false;
        d = SDL_FRect{d.x + static_cast<float>(x0) * sx, d.y + static_cast<float>(y0) * sy,
                      static_cast<float>(x1 - x0) * sx, static_cast<float>(y1 - y0) * sy};
        s = SDL_Rect{s.x + x0, s.y + y0, x1 - x0, y1 - y0};
        return true;
    }

    void DrawGeometry(Texture* texture, const Vertex* v, int count, const int* indices, int indexCount,
                      BlendMode blend) override {
        EndBackdrop();
        FlushBatch();
        SDL_Texture* t = texture ? static_cast<SdlTexture*>(texture)->Native() : nullptr;
        scratch_.resize(count);
        for (int i = 0; i < count; ++i) {
            Color c = Saturate(v[i].color);
            scratch_[i] = SDL_Vertex{{v[i].position.x, v[i].position.y},
                                     {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)},
                                     {v[i].uv.x, v[i].uv.y}};
        }
        SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (t) {
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureAlphaMod(t, 255);
            SDL_SetTextureBlendMode(t, mode);
        }
        SDL_SetRenderDrawBlendMode(renderer_, mode);
        Land();
        SDL_RenderGeometry(renderer_, t, scratch_.data(), count, indices, indexCount);
    }

    void FillRect(const Rect& dst, Color color) override {
        EndBackdrop();
        FlushBatch();
        Color c = Saturate(color);
        SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
        if (FillOwn(d, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a))) return;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a));
        Land();
        SDL_RenderFillRectF(renderer_, &d);
    }

    // A fill (the dim behind a window, a bar's back) drawn straight into the software renderer's
    // surface through per-channel tables that SDL's own blended fill wrote: the same pixels,
    // without SDL's per-pixel blend, and queued with the other draws. False when SDL fills it.
    bool FillOwn(const SDL_FRect& d, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        if (!OwnSurface()) return false;
        // The rectangle as SDL's software renderer takes it: cut to whole pixels, then clipped.
        const SDL_Rect whole{static_cast<int>(d.x), static_cast<int>(d.y), std::max(static_cast<int>(d.w), 1),
                             std::max(static_cast<int>(d.h), 1)};
        SDL_Rect area;
        if (!SDL_IntersectRect(&whole, &view_, &area)) return true;
        const std::array<uint8_t, 1024>* table = FillTable(r, g, b, a);
        if (!table) return false;
        SDL_RenderFlush(renderer_);
        bands_->Map(TargetPixels(), {area.x, area.y, area.x + area.w, area.y + area.h}, table->data(), 255 - a);
        return true;
    }

    // What SDL's blended fill of one colour makes of each channel value, as four tables of 256
    // (blue, green, red, alpha): a strip whose pixels hold every value is filled by a software
    // renderer of its own and read back. The last few colours are kept.
    const std::array<uint8_t, 1024>* FillTable(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        const uint32_t key = uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
        for (FillLut& f : fillTables_)
            if (f.used && f.key == key) {
                f.used = ++fillClock_;
                return &f.table;
            }
        SDL_Surface* strip = SDL_CreateRGBSurfaceWithFormat(0, 256, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!strip) return nullptr;
        auto* px = static_cast<uint32_t*>(strip->pixels);
        for (uint32_t i = 0; i < 256; ++i) px[i] = i << 24 | i << 16 | i << 8 | i;
        SDL_Renderer* sr = SDL_CreateSoftwareRenderer(strip);
        bool ok = sr != nullptr;
        if (sr) {
            SDL_SetRenderDrawBlendMode(sr, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(sr, r, g, b, a);
            ok = SDL_RenderFillRect(sr, nullptr) == 0;
            SDL_RenderFlush(sr);
            SDL_DestroyRenderer(sr);
        }
        FillLut* slot = &fillTables_[0];
        for (FillLut& f : fillTables_)
            if (f.used < slot->used) slot = &f;
        if (ok) {
            for (int i = 0; i < 256; ++i) {
                slot->table[i] = static_cast<uint8_t>(px[i]);
                slot->table[256 + i] = static_cast<uint8_t>(px[i] >> 8);
                slot->table[512 + i] = static_cast<uint8_t>(px[i] >> 16);
                slot->table[768 + i] = static_cast<uint8_t>(px[i] >> 24);
            }
            slot->key = key;
            slot->used = ++fillClock_;
        }
        SDL_FreeSurface(strip);
        return ok ? &slot->table : nullptr;
    }

    void SetClipRect(const Rect* clip) override {
        EndBackdrop();
        FlushBatch();
        if (!clip) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            view_ = SDL_Rect{0, 0, width_, height_};
            return;
        }
        const SDL_Rect screen{0, 0, width_, height_};
        int x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
        int x1 = static_cast<int>(std::ceil(clip->xMax())), y1 = static_cast<int>(std::ceil(clip->yMax()));
        // An empty rectangle would switch clipping off in SDL; a clip outside the screen hides everything.
        if (x1 <= x0 || y1 <= y0) x0 = y0 = -2, x1 = y1 = -1;
        SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderSetClipRect(renderer_, &r);
        if (!SDL_IntersectRect(&r, &screen, &view_)) view_ = SDL_Rect{-2, -2, 0, 0};
    }

    static bool IsSvg(const std::string& file) {
        return file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0;
    }
    static bool AtOwnSize(float scale) { return std::fabs(scale - 1) <= 1e-3f; }

    // The cache holds the textures that sprites still use, and keeps the small rasters used last
    // within a budget (a bar's fill moving between raster steps finds each one again); a large
    // raster nobody draws any more (a zoom that has passed) is freed with its last user.
    std::shared_ptr<Texture> Cached(const std::string& key) {
        if (auto it = cache_.find(key); it != cache_.end())
            if (auto live = it->second.texture.lock()) {
                Keep(it->second, live);
                return live;
            }
        return nullptr;
    }

    std::shared_ptr<Texture> LoadTexture(const std::string& file, float scale) override {
        const bool svg = IsSvg(file);
        if (!svg) scale = 1;
        std::string key = file + "@" + std::to_string(scale);
        if (missing_.count(file)) return nullptr;
        if (auto live = Cached(key)) return live;
        SDL_Surface* s = nullptr;
        float actualScale = 1;
        if (svg) {
            // The image's own size: from its raster at its own size, read once per file.
            auto own = svgSizes_.find(file);
            if (own == svgSizes_.end() || AtOwnSize(scale)) {
                s = RasterizeSvg(file, 0, 0);
                ++g_counts.rasters;
                if (s) own = svgSizes_.insert_or_assign(file, std::pair{s->w, s->h}).first;
            }
            if (own != svgSizes_.end()) {
                const auto [ownW, ownH] = own->second;
                const auto [w, h] = BoundedRaster(ownW, ownH, scale);
                if (!AtOwnSize(scale)) {
                    actualScale = static_cast<float>(w) / static_cast<float>(ownW);
                    if (s) SDL_FreeSurface(s);
                    s = RasterizeSvg(file, w, h);
                    ++g_counts.rasters;
                } else if (!s) {
                    // The bounded scale came out at the image's own size.
                    s = RasterizeSvg(file, 0, 0);
                    ++g_counts.rasters;
                }
            }
        } else {
            s = IMG_Load(file.c_str());
            ++g_counts.rasters;
        }
        s = ToRgba(s);
        if (!s) {
            Console::Error("Cannot read image " + file + ": " + IMG_GetError());
            missing_.insert(file);
            return nullptr;
        }
        return Adopt(key, file, s, actualScale);
    }

    // A texture made of a raster just read or rasterized, and kept in the cache under `key`.
    std::shared_ptr<Texture> Adopt(const std::string& key, const std::string& file, SDL_Surface* s, float actualScale) {
        auto t = std::make_shared<SdlTexture>(renderer_, s, file, actualScale, backend_);
        CacheEntry& entry = cache_[key];
        Release(entry);
        entry.texture = t;
        Keep(entry, t);
        if (cache_.size() > 2 * liveAtLastSweep_ + 64) SweepCache();
        return t;
    }

    // Large rasters of vector images are made on a thread of their own while the frames go on,
    // and the sprite draws another raster of its image meanwhile: a background layer takes a
    // tenth of a second or more to rasterize, which a camera easing its zoom would otherwise take
    // out of one frame. The raster comes into use a fixed number of frames after it was asked
    // for (that frame waits for it if it is not ready yet), so the same frames give the same
    // pixels however fast the thread is.
    std::shared_ptr<Texture> LoadTextureSoon(const std::string& file, float scale) override {
        const auto own = svgSizes_.find(file);
        if (!IsSvg(file) || own == svgSizes_.end() || AtOwnSize(scale) || missing_.count(file))
            return LoadTexture(file, scale);
        const std::string key = file + "@" + std::to_string(scale);
        if (auto live = Cached(key)) return live;
        float bounded = scale;
        const auto [w, h] = BoundedRaster(own->second.first, own->second.second, bounded);
        if (static_cast<int64_t>(w) * h < kSoonMinPixels) return LoadTexture(file, scale);
        PendingRaster& job = pending_[key];
        if (!job.result.valid()) {
            job.frame = frames_;
            job.actualScale = static_cast<float>(w) / static_cast<float>(own->second.first);
            job.result = std::async(std::launch::async, [file, w = w, h = h] { return ToRgba(RasterizeSvg(file, w, h)); });
            ++g_counts.rasters;
            return nullptr;
        }
        if (frames_ - job.frame < kSoonFrames) return nullptr;
        SDL_Surface* raster = job.result.get();
        const float actualScale = job.actualScale;
        pending_.erase(key);
        if (!raster) {
            Console::Error("Cannot read image " + file + ": " + IMG_GetError());
            missing_.insert(file);
            return nullptr;
        }
        return Adopt(key, file, raster, actualScale);
    }

    // The size of a raster of a w x h image at `scale`, kept within kMaxRasterPixels however close
    // the camera comes (`scale` is lowered to match).
    static std::pair<int, int> BoundedRaster(int w, int h, float& scale) {
        const double pixels = static_cast<double>(w) * h * scale * scale;
        if (pixels > kMaxRasterPixels) scale *= static_cast<float>(std::sqrt(kMaxRasterPixels / pixels));
        return {std::max(1, static_cast<int>(std::lround(w * scale))), std::max(1, static_cast<int>(std::lround(h * scale)))};
    }

    // A vector image rasterized at w x h, or at its own size when w is 0; safe on any thread.
    static SDL_Surface* RasterizeSvg(const std::string& file, int w, int h) {
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        SDL_Surface* s = !rw ? nullptr : w > 0 ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_LoadSVG_RW(rw);
        if (rw) SDL_RWclose(rw);
        return s;
    }

    void DropPendingRasters() {
        for (auto& [key, job] : pending_)
            if (SDL_Surface* s = job.result.valid() ? job.result.get() : nullptr) SDL_FreeSurface(s);
        pending_.clear();
    }

    void SweepCache() {
        std::erase_if(cache_, [](const auto& entry) { return entry.second.texture.expired(); });
        liveAtLastSweep_ = cache_.size();
    }

    static int64_t PixelsOf(const Texture& t) { return static_cast<int64_t>(t.Width()) * t.Height(); }

    // Marks a cached raster as just used and, when it is small, keeps it alive; the rasters kept
    // longest without use are let go once the kept ones pass the budget.
    void Keep(CacheEntry& entry, const std::shared_ptr<Texture>& t) {
        entry.used = ++useClock_;
        if (entry.kept || PixelsOf(*t) > kKeepMaxPixels) return;
        entry.kept = t;
        keptPixels_ += PixelsOf(*t);
        while (keptPixels_ > kKeptPixelBudget) {
            CacheEntry* oldest = nullptr;
            for (auto& [k, e] : cache_)
                if (e.kept && (!oldest || e.used < oldest->used)) oldest = &e;
            if (!oldest) break;
            Release(*oldest);
        }
    }
    void Release(CacheEntry& entry) {
        if (!entry.kept) return;
        keptPixels_ -= PixelsOf(*entry.kept);
        entry.kept.reset();
    }

    void DropTextureCache() override {
        DropPendingRasters();
        cache_.clear();
        keptPixels_ = 0;
        missing_.clear();
        svgSizes_.clear();
        liveAtLastSweep_ = 0;
    }

    bool HasFont() const override { return !FontFile(false).empty(); }

    FontMetrics Metrics(int px, bool bold) override {
        TTF_Font* f = Font(px, bold);
        if (!f) return {px, -px / 4, px + px / 4};
        return {TTF_FontAscent(f), TTF_FontDescent(f), TTF_FontLineSkip(f)};
    }

    int TextWidth(std::string_view utf8, int px, bool bold) override {
        TTF_Font* f = Font(px, bold);
        if (!f || utf8.empty()) return 0;
        std::string s(utf8);
        int w = 0, h = 0;
        TTF_SizeUTF8(f, s.c_str(), &w, &h);
        return w;
    }

    std::vector<uint32_t> MissingGlyphs(std::string_view utf8, bool bold) override {
        TTF_Font* f = Font(16, bold);
        std::vector<uint32_t> missing;
        size_t i = 0;
        while (i < utf8.size()) {
            // UTF-8 decoding; a stray byte counts as the replacement character.
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
            uint32_t cp = extra < 0 ? 0xFFFD : extra == 0 ? c : c & (0x3F >> extra);
            size_t n = 1;
            for (int k = 0; k < extra; ++k) {
                if (i + n >= utf8.size() || (static_cast<unsigned char>(utf8[i + n]) & 0xC0) != 0x80) {
                    cp = 0xFFFD;
                    break;
                }
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + n]) & 0x3F);
                ++n;
            }
            i += n;
            if (cp < 0x20 || cp == 0x7F) continue;
            if (f && TTF_GlyphIsProvided32(f, cp)) continue;
            if (std::find(missing.begin(), missing.end(), cp) == missing.end()) missing.push_back(cp);
        }
        return missing;
    }

    std::shared_ptr<Texture> ComposeText(const std::vector<TextPiece>& pieces, int w, int h) override {
        w = std::max(1, w);
        h = std::max(1, h);
        // The same text composed again (a number shown before, a label built anew) is found in its
        // slot, still drawn from or let go but not yet given to another text.
        const std::string key = g_textPages ? TextKey(pieces, w, h) : std::string();
        if (const int slot = atlas_->Find(key); slot >= 0)
            if (auto t = SlotTexture(slot)) return t;
        std::vector<uint8_t> buffer(static_cast<size_t>(w) * h * 4, 0);
        for (const TextPiece& p : pieces) {
            int ox = static_cast<int>(std::lround(p.position.x)), oy = static_cast<int>(std::lround(p.position.y));
            if (p.kind == TextPiece::Kind::Text) {
                TTF_Font* f = Font(p.pixelSize, p.bold);
                if (!f || p.text.empty()) continue;
                Color c = Saturate(p.color);
                SDL_Color fg{ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), 255};
                SDL_Surface* glyphs = ToRgba(TTF_RenderUTF8_Blended(f, p.text.c_str(), fg));
                if (!glyphs) continue;
                CompositeOver(buffer, w, h, glyphs, ox, oy, c.a);
                SDL_FreeSurface(glyphs);
            } else if (p.image) {
                SDL_Surface* src = static_cast<SdlTexture*>(p.image)->Pixels();
                int iw = std::max(1, static_cast<int>(std::lround(p.size.x)));
                int ih = std::max(1, static_cast<int>(std::lround(p.size.y)));
                SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, iw, ih, 32, SDL_PIXELFORMAT_RGBA32);
                if (!scaled) continue;
                SDL_Rect sr{static_cast<int>(p.source.x), static_cast<int>(p.source.y), static_cast<int>(p.source.w),
                            static_cast<int>(p.source.h)};
                if (SDL_SoftStretchLinear(src, &sr, scaled, nullptr) != 0) {
                    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
                    SDL_BlitScaled(src, &sr, scaled, nullptr);
                }
                CompositeOver(buffer, w, h, scaled, ox, oy, Mathf::Clamp01(p.color.a));
                SDL_FreeSurface(scaled);
            }
        }
        if (g_textPages)
            if (auto t = PageText(std::move(buffer), w, h, key)) return t;
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(buffer.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* owned = from ? SDL_ConvertSurfaceFormat(from, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(from);
        if (!owned) return nullptr;
        return std::make_shared<SdlTexture>(renderer_, owned, "(text)", 1.f, backend_);
    }

    // What a composition is made of, exactly: equal keys compose equal pixels. Texts with inline
    // images get none (an image is known by its texture, which may be another one later).
    static std::string TextKey(const std::vector<TextPiece>& pieces, int w, int h) {
        std::string key;
        auto raw = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
        raw(w), raw(h);
        for (const TextPiece& p : pieces) {
            if (p.kind != TextPiece::Kind::Text) return {};
            raw(p.pixelSize), raw(p.bold), raw(p.color), raw(p.position);
            raw(p.text.size());
            key += p.text;
        }
        return key;
    }

    // The texture of a slot's composed text: the one still drawn from it, or a new one over the
    // pixels the slot kept. Null when the slot's page is gone.
    std::shared_ptr<Texture> SlotTexture(int slot) {
        if (static_cast<size_t>(slot) < slotTextures_.size())
            if (auto live = slotTextures_[static_cast<size_t>(slot)].lock()) return live;
        const TextAtlas::Place place = atlas_->PlaceOf(slot);
        std::vector<uint8_t>& px = atlas_->Pixels(slot);
        if (place.page < 0 || static_cast<size_t>(place.page) >= pages_.size() || !pages_[static_cast<size_t>(place.page)] ||
            px.empty())
            return nullptr;
        return WrapSlot(slot, px, currentW_[static_cast<size_t>(slot)], currentH_[static_cast<size_t>(slot)]);
    }

    std::shared_ptr<Texture> WrapSlot(int slot, const std::vector<uint8_t>& px, int w, int h) {
        SDL_Surface* own = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!own) return nullptr;
        SDL_LockSurface(own);
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(own->pixels) + static_cast<size_t>(y) * own->pitch, &px[static_cast<size_t>(y) * w * 4],
                        static_cast<size_t>(w) * 4);
        SDL_UnlockSurface(own);
        const TextAtlas::Place place = atlas_->PlaceOf(slot);
        auto t = std::make_shared<SdlTexture>(renderer_, own, pages_[static_cast<size_t>(place.page)], place.x, place.y,
                                              std::make_shared<AtlasLease>(atlas_, slot), backend_);
        if (slotTextures_.size() <= static_cast<size_t>(slot)) slotTextures_.resize(static_cast<size_t>(slot) + 1);
        slotTextures_[static_cast<size_t>(slot)] = t;
        return t;
    }

    // Writes a composed text (RGBA, w x h) into a slot of the text pages, the slot's spare pixels
    // transparent; null when it has no slot (too large, or every slot drawn from), and it gets a
    // texture of its own.
    std::shared_ptr<Texture> PageText(std::vector<uint8_t>&& buffer, int w, int h, const std::string& key) {
        const int slot = atlas_->Allocate(w, h);
        if (slot < 0) return nullptr;
        const TextAtlas::Place place = atlas_->PlaceOf(slot);
        const size_t page = static_cast<size_t>(place.page);
        if (pages_.size() <= page) pages_.resize(page + 1, nullptr);
        if (!pages_[page]) {
            // A page is made as SDL would make a texture of a composed text, in the same format.
            const int n = atlas_->PageSize();
            SDL_Surface* blank = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
            if (blank) {
                pages_[page] = NewTexture(renderer_, blank);
                SDL_FreeSurface(blank);
            }
            if (!pages_[page]) return nullptr;
            SDL_SetTextureBlendMode(pages_[page], SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(pages_[page], SDL_ScaleModeLinear);
            SDL_QueryTexture(pages_[page], &pageFormat_, nullptr, nullptr, nullptr);
        }
        std::vector<uint8_t> area(static_cast<size_t>(place.w) * place.h * 4, 0);
        for (int y = 0; y < h; ++y)
            std::memcpy(&area[static_cast<size_t>(y) * place.w * 4], &buffer[static_cast<size_t>(y) * w * 4], static_cast<size_t>(w) * 4);
        if (pageFormat_ != SDL_PIXELFORMAT_RGBA32 &&
            SDL_ConvertPixels(place.w, place.h, SDL_PIXELFORMAT_RGBA32, area.data(), place.w * 4, pageFormat_, area.data(),
                              place.w * 4) != 0)
            return nullptr;
        const SDL_Rect r{place.x, place.y, place.w, place.h};
        if (SDL_UpdateTexture(pages_[page], &r, area.data(), place.w * 4) != 0) return nullptr;
        if (currentW_.size() <= static_cast<size_t>(slot)) currentW_.resize(slot + 1), currentH_.resize(slot + 1);
        currentW_[static_cast<size_t>(slot)] = w;
        currentH_[static_cast<size_t>(slot)] = h;
        atlas_->SetKey(slot, key);
        auto t = WrapSlot(slot, buffer, w, h);
        if (t && !key.empty()) atlas_->Pixels(slot) = std::move(buffer);
        return t;
    }

    // On the software renderer a scaled copy is stretched into a temporary surface and blended
    // from there at every draw: a panel's stretched middle costs several times a plain copy. The
    // composition stretches each piece once the same way (SDL's linear stretch of the source
    // rectangle to the piece's size; a piece of its source's size is copied), so a 1:1 draw of it
    // blends the same pixels.
    std::shared_ptr<Texture> ComposeSliced(Texture& texture, const std::vector<SlicePiece>& pieces, int w, int h) override {
        SDL_Surface* src = static_cast<SdlTexture&>(texture).Pixels();
        if (!software_ || !src || w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > 4'000'000) return nullptr;
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, src->format->format);
        if (!out) return nullptr;
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        bool ok = true;
        for (const SlicePiece& p : pieces) {
            SDL_Rect s{static_cast<int>(std::lround(p.source.x)), static_cast<int>(std::lround(p.source.y)),
                       static_cast<int>(std::lround(p.source.w)), static_cast<int>(std::lround(p.source.h))};
            SDL_Rect d{p.x, p.y, p.w, p.h};
            if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) continue;
            if (d.x < 0 || d.y < 0 || d.x + d.w > w || d.y + d.h > h || s.x < 0 || s.y < 0 || s.x + s.w > src->w ||
                s.y + s.h > src->h) {
                ok = false;
                break;
            }
            ok = (s.w == d.w && s.h == d.h ? SDL_BlitSurface(src, &s, out, &d) : SDL_SoftStretchLinear(src, &s, out, &d)) == 0;
            if (!ok) break;
        }
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        if (!ok) {
            SDL_FreeSurface(out);
            return nullptr;
        }
        return std::make_shared<SdlTexture>(renderer_, out, texture.Path() + " (sliced)", 1.f, backend_);
    }

    std::vector<uint8_t> ReadPixels() override {
        EndBackdrop();
        std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
        Flush();
        SDL_RenderFlush(renderer_);
        if (surface_) {
            SDL_Surface* c = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
            if (!c) return {};
            SDL_LockSurface(c);
            for (int y = 0; y < std::min(height_, c->h); ++y)
                std::memcpy(&out[static_cast<size_t>(y) * width_ * 4], static_cast<uint8_t*>(c->pixels) + y * c->pitch,
                            static_cast<size_t>(std::min(width_, c->w)) * 4);
            SDL_UnlockSurface(c);
            SDL_FreeSurface(c);
            return out;
        }
        if (target_) SDL_SetRenderTarget(renderer_, target_);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), width_ * 4) != 0) return {};
        return out;
    }

    bool SavePng(const std::string& file) override {
        std::vector<uint8_t> px = ReadPixels();
        if (px.empty()) return false;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), width_, height_, 32, width_ * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
        if (!s) return false;
        // The PNG is made in memory and then written whole (synced, renamed into place), so a
        // full disk gives an error and no half file.
        std::vector<uint8_t> png;
        SDL_RWops* rw = SDL_AllocRW();
        bool ok = rw != nullptr;
        if (rw) {
            rw->hidden.unknown.data1 = &png;
            rw->write = [](SDL_RWops* ctx, const void* ptr, size_t size, size_t num) -> size_t {
                auto* out = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
                const auto* b = static_cast<const uint8_t*>(ptr);
                out->insert(out->end(), b, b + size * num);
                return num;
            };
            rw->size = [](SDL_RWops* ctx) -> Sint64 {
                return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1)->size());
            };
            rw->seek = [](SDL_RWops* ctx, Sint64, int) -> Sint64 {
                return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1)->size());
            };
            rw->close = [](SDL_RWops* ctx) -> int {
                SDL_FreeRW(ctx);
                return 0;
            };
            ok = IMG_SavePNG_RW(s, rw, 1) == 0;
            if (!ok) Console::Error("Cannot write " + file + ": " + IMG_GetError());
        }
        SDL_FreeSurface(s);
        std::string error;
        if (ok && !WriteFileAtomic(file, png.data(), png.size(), &error)) {
            Console::Error(error);
            ok = false;
        }
        return ok;
    }

private:
    const std::string& FontFile(bool bold) const {
        std::string& f = fontFiles_[bold ? 1 : 0];
        if (!fontLooked_[bold ? 1 : 0]) {
            fontLooked_[bold ? 1 : 0] = true;
            f = FindFontFile(bold);
            if (f.empty() && !bold)
                Console::Error("No font found: install the fonts-dejavu-core package "
                               "(/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf) or add Fonts/Default.ttf to the resources");
        }
        return f;
    }

    TTF_Font* Font(int px, bool bold) {
        px = std::max(1, px);
        int key = px * 2 + (bold ? 1 : 0);
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
        const std::string& file = FontFile(bold);
        TTF_Font* f = nullptr;
        if (!file.empty()) {
            if (!ttfStarted_) ttfStarted_ = TTF_Init() == 0;
            f = TTF_OpenFont(file.c_str(), px);
            if (!f) Console::Error("Cannot open font " + file + ": " + TTF_GetError());
        }
        fonts_[key] = f;
        return f;
    }

    SDL_Renderer* renderer_;
    SDL_Texture* target_;
    SDL_Surface* surface_;
    int width_, height_;
    uint32_t backend_;
    SDL_Rect view_{0, 0, width_, height_};  // the screen, within the clip rectangle when one is set
    bool software_ = false;  // SDL's software renderer, where mirrored copies are drawn from cached textures
    std::unordered_map<std::string, CacheEntry> cache_;
    uint64_t useClock_ = 0;
    int64_t keptPixels_ = 0;
    static constexpr int64_t kKeepMaxPixels = 1024 * 1024;          // kept: rasters up to 4 MB
    static constexpr int64_t kKeptPixelBudget = 24 * 1024 * 1024;  // within 96 MB in all
    std::unordered_set<std::string> missing_;  // files that could not be read (reported once)
    std::unordered_map<std::string, std::pair<int, int>> svgSizes_;  // vector images' own sizes
    struct PendingRaster {
        std::future<SDL_Surface*> result;
        uint64_t frame = 0;  // when it was asked for
        float actualScale = 1;
    };
    std::unordered_map<std::string, PendingRaster> pending_;  // rasters being made off the frame
    uint64_t frames_ = 0;                                       // frames begun (clears)
    static constexpr uint64_t kSoonFrames = 12;                 // a fifth of a second at 60 a second
    static constexpr int64_t kSoonMinPixels = 512 * 512;
    std::size_t liveAtLastSweep_ = 0;
    static constexpr double kMaxRasterPixels = 4'000'000;  // 16 MB at 32 bits a pixel
    std::map<int, TTF_Font*> fonts_;
    mutable std::string fontFiles_[2];
    mutable bool fontLooked_[2] = {};
    bool ttfStarted_ = false;
    std::vector<SDL_Vertex> scratch_;
    // Composed texts live in a few shared pages (TextAtlas.h) rather than in textures of their own.
    std::shared_ptr<TextAtlas> atlas_ = std::make_shared<TextAtlas>();
    std::vector<SDL_Texture*> pages_;
    uint32_t pageFormat_ = SDL_PIXELFORMAT_RGBA32;
    std::vector<std::weak_ptr<Texture>> slotTextures_;
    std::vector<int> currentW_, currentH_;  // each slot's text size
    std::unique_ptr<GeometryBatch> batch_;  // accelerated renderers only
    std::unique_ptr<SpriteAtlas> spriteAtlas_;    // accelerated renderers only
    static constexpr int kAtlasPage = 2048, kAtlasPages = 4;  // 16 MB a page
    struct FillLut {
        uint32_t key = 0;
        uint64_t used = 0;
        std::array<uint8_t, 1024> table{};
    };
    std::array<FillLut, 16> fillTables_{};
    uint64_t fillClock_ = 0;
    bool recording_ = false;  // between a clear and the end of the backdrop that follows it
    bool matching_ = false;   // the backdrop so far repeats the kept one
    int backdropRepeats_ = 0;  // frames in a row that repeated the backdrop before them
    std::vector<BackdropDraw> backdropNow_, backdropLast_, backdropKept_;
    std::vector<HeldDraw> held_;
    std::vector<uint8_t> backdropPixels_;  // the surface as the kept backdrop left it
    std::unique_ptr<soft::BandQueue> bands_;  // software renderer with a surface only
};

} // namespace

RenderCounts SdlRenderCounts() {
    RenderCounts c = g_counts;
    if (g_batch) c.batchedQuads = g_batch->Quads(), c.batchCalls = g_batch->Calls();
    if (g_atlas) c.textures += g_atlas->PagesMade();
    return c;
}

void SdlSetOwnQuads(bool on) { g_ownQuads = on; }

void SdlSetTextPages(bool on) { g_textPages = on; }

void SdlSetDrawThreads(int threads) { g_drawThreads = std::max(threads, 0); }

int SdlDrawThreads() { return DrawThreads(); }

void SdlSetBatching(bool on) {
    if (!on && g_batch) g_batch->Flush();
    g_batching = on;
}

std::string SdlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    return info.name;
}

std::unique_ptr<Renderer> CreateSdlRenderer(SDL_Renderer* renderer, int width, int height, SDL_Texture* target,
                                            SDL_Surface* surface) {
    return std::make_unique<SdlRenderer>(renderer, width, height, target, surface);
}

} // namespace eng
