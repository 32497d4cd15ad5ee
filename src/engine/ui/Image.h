#pragma once
// A UI image: a sprite (or a plain colour without one) drawn into its rectangle, stretched,
// 9-sliced along the sprite's border, or partly filled horizontally, vertically or radially.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace eng {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    // Animation channels: the colour ("color.r" ... "alpha"), "fill" and "sprite".
    bool SetAnimatedFloat(std::string_view property, float value) override {
        if (property == "fill") {
            fillAmount = value;
            return true;
        }
        return Graphic::SetAnimatedFloat(property, value);
    }
    bool SetAnimatedSprite(std::string_view property, const std::string& path) override {
        if (property != "sprite") return false;
        SetSprite(path);
        return true;
    }
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s);
    void SetSprite(std::string_view resourcePath);

    void Draw(Renderer& r, const Rect& dst, float scale) override;
    void Fields(FieldVisitor& v) override;

    // The filled part's outline for a radial fill of `amount` over `dst` (output pixels, y down):
    // the centre followed by points along the border in fill order.
    static void RadialOutline(const Rect& dst, float amount, int origin, bool clockwise, std::vector<Vec2>& out);

private:
    void DrawSliced(Renderer& r, Texture& t, const Rect& src, const Rect& dst, float scale, Color c, BlendMode b);
    void DrawFilled(Renderer& r, Texture* t, const Rect& src, const Rect& dst, Color c, BlendMode b);

    std::shared_ptr<Sprite> sprite_;
    std::string spritePath_;
    // A sliced image drawn the same for a few frames is composed whole (Renderer::ComposeSliced)
    // and drawn as one texture; its pieces, while its size keeps changing.
    struct SlicedKey {
        const Texture* texture = nullptr;
        uint32_t generation = 0;
        std::vector<SlicePiece> pieces;
        int w = 0, h = 0;
        bool operator==(const SlicedKey& o) const;
    };
    SlicedKey slicedKey_;
    std::shared_ptr<Texture> sliced_;
    int slicedDraws_ = 0;
    static constexpr int kSlicedStableDraws = 4;
};

} // namespace eng
