#pragma once
// The star screen: the controlled hero's star row and star growth now and after the next star,
// and the promote button with the rune price against the runes owned. At 70 stars the next
// column reads "Maxed" and the button goes.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Button;
class GameObject;
class Label;
} // namespace eng

namespace wg {

class Role;

class UIStarUpgrade : public eng::Component {
public:
    static constexpr const char* kRuneEffect = "ui_fx_runeSpent1";

    eng::Ref<eng::Label> currentStat, nextStat;
    eng::Ref<eng::Button> promoteButton;
    eng::Ref<eng::Label> promoteButtonText;
    eng::Ref<eng::Button> closeButton;

    // Fills the screen for the controlled hero.
    void Refresh();
    // The button's action: the rune effect at the button, one star more, the screen again.
    void Promote();
    // Back to the pool.
    void Close();

    // The star row of `stars` and the growth lines of `role` at that many stars.
    static std::string StarText(const Role& role, std::int32_t stars);
    static std::string ButtonText(std::int32_t cost, std::int32_t runes);

    void Awake() override;
    void OnEnable() override { Refresh(); }
    void Fields(eng::FieldVisitor& v) override;
};

} // namespace wg
