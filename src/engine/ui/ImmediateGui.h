#pragma once
// Immediate-mode drawing for overlays such as the frame-rate label: components call these from
// OnGUI every frame; the renderer draws the queued commands on top of everything and clears them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng::Gui {

struct LabelCommand {
    float x = 0, y = 0;  // top-left corner in screen pixels
    std::string text;
    int fontSize = 14;
    Color color = Color::White();
};

void Label(float x, float y, std::string_view text, int fontSize, Color color);
// What was queued this frame (the renderer's side).
const std::vector<LabelCommand>& Commands();
void ClearCommands();

} // namespace eng::Gui
