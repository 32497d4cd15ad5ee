#pragma once
// The tutorial's tip panel, pooled as "UITutoStep" under "UI/Prefabs/": a dark veil with a
// spotlight (`mask`) over the object the tip talks about, the tip's text in a box placed away
// from the spotlight, and OK. While it shows the game stands still (a freeze request of the game
// speed); OK runs the tip's action and then closes the panel, which lets the game go on.
#include <functional>
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class Button;
class Label;
class RectTransform;
} // namespace eng

namespace wg {

class UITutoStep : public eng::Component {
public:
    eng::Ref<eng::Label> text;
    eng::Ref<eng::RectTransform> textPanel;
    eng::Ref<eng::RectTransform> mask;
    eng::Ref<eng::Button> btnOk;

    // The text box's anchors, and the side of them it keeps to (its pivot): the side away from
    // the spotlight.
    struct Anchors {
        eng::Vec2 min, max, pivot;
        bool operator==(const Anchors&) const = default;
    };

    // Takes a panel from the pool and shows `text` with the spotlight on `target` (screen pixels).
    // `onFalse` is not used. nullptr (logged) when there is no panel.
    static UITutoStep* Show(const std::string& text, std::function<void()> onOK, std::function<void()> onFalse, eng::Vec3 target);
    void Init(const std::string& text, std::function<void()> onOK, eng::Vec3 target);
    // The panel on screen, or nullptr.
    static UITutoStep* Showing();

    // Where the text box goes for a spotlight at `anchored` (the mask's anchored position, canvas
    // units from the screen's centre): the upper part by default, the lower part under a high
    // spotlight, the right half beside one at the left, the left half beside one at the right.
    static Anchors TextAnchors(eng::Vec2 anchored);
    // The size of the box inside its anchors (canvas units).
    static constexpr eng::Vec2 kBoxSize{760, 330};

    // Back to the pool; the game goes on.
    void Close();

    void OnEnable() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    eng::GameSpeed::Token freeze_ = 0;
    bool closing_ = false;
};

void RegisterTutoStep();

} // namespace wg
