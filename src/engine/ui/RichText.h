#pragma once
// The rich-text markup of labels, parsed into runs:
//   <color=#RRGGBB> <color=#RRGGBBAA> <color=white|yellow|red|...> ... </color>
//   <size=80%> or <size=40> ... </size>     <sub> ... </sub>     <b> ... </b>
//   <align="left"|"center"|"right"> ... </align>  (applies to the lines it covers)
//   <sprite name="X">                       an inline image from the label sprite sheet
// "\r\n", "\n" and "\r" each make one line break. A tag that is not one of these stays as text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

enum class TextAlign { Default, Left, Center, Right };

struct RichStyle {
    std::optional<Color> color;  // none: the label's colour
    float sizeScale = 1;         // relative to the label's size
    float sizeAbsolute = 0;      // canvas units when > 0 (overrides the scale)
    bool sub = false;
    bool bold = false;
    TextAlign align = TextAlign::Default;
    bool operator==(const RichStyle&) const = default;
};

struct RichItem {
    enum class Kind { Text, Sprite, LineBreak } kind = Kind::Text;
    std::string text;  // the characters, or the sprite's name
    RichStyle style;
    bool operator==(const RichItem&) const = default;
};

std::vector<RichItem> ParseRichText(std::string_view markup);
// The markup with every recognised tag removed (sprites drop out, breaks become "\n").
std::string PlainText(std::string_view markup);
// Named colours of the markup ("white", "yellow", "red", ...); nullopt for unknown names.
std::optional<Color> NamedColor(std::string_view name);
// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> HexColor(std::string_view text);

} // namespace eng
