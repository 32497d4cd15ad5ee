#pragma once
// A rich-text label over the TrueType renderer. The text is laid out at the screen's pixel size
// and composed into one texture, kept until the text, size, colour or rectangle changes; alpha
// changes alone (fades) reuse it.
#include <memory>
#include <string>
#include <string_view>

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

    // Folder of the sprites <sprite name="X"> names ("X" is "<folder>/X").
    static void SetSpriteSheet(std::string folder);
    static const std::string& SpriteSheet();

    // Size of the laid-out text in screen pixels, as last drawn.
    Vec2 RenderedSize() const { return renderedSize_; }
    int RenderCount() const { return renders_; }  // how often the texture was composed

    void Draw(Renderer& r, const Rect& dst, float scale) override;
    void Fields(FieldVisitor& v) override;

private:
    struct Key {
        std::string text;
        int pixelSize = 0;
        uint8_t rgb[3] = {};
        int width = 0;
        int alignment = 0;
        bool bold = false, rich = true, wrap = true;
        float lineSpacing = 1;
        uint32_t generation = 0;
        bool operator==(const Key&) const = default;
    };
    void Compose(Renderer& r, int pixelSize, float scale, int width);

    std::string text_;
    Key key_;
    std::shared_ptr<Texture> texture_;
    Vec2 renderedSize_{};
    int renders_ = 0;
};

} // namespace eng
