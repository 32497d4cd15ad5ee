#pragma once
// A rich-text label over the TrueType renderer. The text is laid out at the screen's pixel size
// and composed into one texture, kept until the text, size, colour or rectangle changes; alpha
// changes alone (fades) reuse it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace eng {

class Texture;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };

class Label : public Graphic {
public:
    Label() { raycastTarget = false; }

    const std::string& text() const { return text_; }
    void SetText(std::string_view t) { if (t != text_) text_ = std::string(t); }
    int fontSize = 36;  // canvas units
    bool bold = false;
    bool richText = true;
    bool wrap = true;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Best fit: a text larger than the rectangle is set smaller, down to minFontSize (canvas
    // units); what still does not fit is clipped.
    bool bestFit = false;
    int minFontSize = 10;
    // Cut the text at the rectangle's edges rather than draw over the neighbours.
    bool clip = true;

    // Folder of the sprites <sprite name="X"> names ("X" is "<folder>/X").
    static void SetSpriteSheet(std::string folder);
    static const std::string& SpriteSheet();

    // Size of the laid-out text in screen pixels, as last drawn.
    Vec2 RenderedSize() const { return renderedSize_; }
    int RenderCount() const { return renders_; }  // how often the texture was composed
    int LayoutCount() const { return layouts_; }  // how often the text was laid out
    int FittedPixelSize() const { return fittedPx_; }  // pixel size of the last composition

    void Draw(Renderer& r, const Rect& dst, float scale) override;
    void Fields(FieldVisitor& v) override;

private:
    struct Key {
        std::string text;
        int pixelSize = 0;
        uint8_t rgb[3] = {};
        int width = 0;
        int fitWidth = 0, fitHeight = 0, minSize = 0;
        int alignment = 0;
        bool bold = false, rich = true, wrap = true;
        float lineSpacing = 1;
        uint32_t generation = 0;
        bool operator==(const Key&) const = default;
    };
    struct Layout {
        std::vector<TextPiece> pieces;
        std::vector<std::shared_ptr<Texture>> rasters;  // the icons' images, alive while composing
        int width = 1, height = 1;  // of the texture
        Vec2 size;                  // of the text
    };
    Layout LayOut(Renderer& r, int pixelSize, float scale, int width) const;
    void Compose(Renderer& r, int pixelSize, float scale, const Rect& dst);

    std::string text_;
    Key key_;
    std::shared_ptr<Texture> texture_;
    Vec2 renderedSize_{};
    int renders_ = 0;
    mutable int layouts_ = 0;
    int fittedPx_ = 0;
    static constexpr int kSteadyDraws = 30;
    int lastPx_ = 0;
    bool resizing_ = false;
    int steadyDraws_ = 0;
};

} // namespace eng
