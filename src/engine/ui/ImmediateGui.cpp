/*
 * Collects label draw requests in one shared queue, copying each text and keeping call order until
 * the reader empties it.
 */
#include "engine/ui/ImmediateGui.h"

namespace eng::Gui {

namespace {
std::vector<LabelCommand>& Queue() {
    static std::vector<LabelCommand> q;
    return q;
}
} // namespace

void Label(float x, float y, std::string_view text, int fontSize, Color color) {
    Queue().push_back({x, y, std::string(text), fontSize, color});
}

const std::vector<LabelCommand>& Commands() { return Queue(); }

void ClearCommands() { Queue().clear(); }

} // namespace eng::Gui
