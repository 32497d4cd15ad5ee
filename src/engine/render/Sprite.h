#pragma once
// A sprite is a rectangle of an image with a pivot and a pixels-per-unit density. Sprites are
// loaded by resource path ("UI/LoadingScreen/Emblem" names Emblem.png or Emblem.svg); an optional
// "<path>.sprite" JSON file beside the image sets
//   { "image": "other/path", "rect": [x, y, w, h], "pivot": [0.5, 0], "pixelsPerUnit": 100,
//     "border": [left, bottom, right, top] }
// Vector art is rasterised at the density it is drawn at, in steps, so one SVG serves every size.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace eng {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;  // source pixels, for 9-slicing
    bool Any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

class Sprite {
public:
    // A cached sprite by resource path; a missing one logs one line (once) and yields nullptr.
    static std::shared_ptr<Sprite> Load(std::string_view path);
    // A sprite over an image file, for code and tests.
    static std::shared_ptr<Sprite> FromFile(std::string file, std::string name = {});
    static void ClearCache();

    const std::string& Name() const { return name_; }
    const std::string& File() const { return file_; }
    // Rectangle in source pixels from the image's top-left; the whole image unless set.
    Rect SourceRect();
    void SetRect(Rect r) { rect_ = r; }
    Vec2 Size() { Rect r = SourceRect(); return {r.w, r.h}; }
    Vec2 pivot{0.5f, 0.5f};     // 0..1 from the bottom-left
    float pixelsPerUnit = 100;  // source pixels per world unit
    SpriteBorder border;

    // The texture to draw with when each source pixel covers `outputPixelsPerSource` pixels, and
    // the sprite's rectangle in that texture's raster pixels.
    Texture* TextureFor(float outputPixelsPerSource);
    Rect RasterRect(const Texture& t);
    // Picks the raster scale for vector art drawn at a density (a few fixed steps).
    static float RasterScaleFor(float outputPixelsPerSource);

private:
    std::string name_;
    std::string file_;
    Rect rect_{};
    bool isVector_ = false;
    std::shared_ptr<Texture> texture_;
    float textureScale_ = 0;
    uint32_t generation_ = 0;
    // The rasters of the other steps this sprite was drawn at, while the renderer keeps them: a
    // sprite whose drawn size moves between steps (a bar's fill) finds them again without a lookup.
    std::array<std::weak_ptr<Texture>, 12> steps_;
    // The raster drawn before the current one, held: a size going back and forth across the line
    // between two steps (a camera easing its zoom) does not rasterize a large layer again and again.
    std::shared_ptr<Texture> previous_;
};

} // namespace eng
