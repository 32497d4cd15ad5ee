#pragma once
// The battle screen's small displays:
//
// UISkillButtonCooldown  the dark sweep over a skill button while the skill recharges (fill =
//                        remaining ÷ Cooldown, nothing for a skill without cooldown), `mask1`
//                        shown meanwhile, and the whole seconds left on `timeText` when present.
// UIEnergyToButton       the ultimate's energy ring (MP ÷ 1000 × 0.75 of a full turn); the button
//                        takes presses exactly while the unit's energy is full.
// UIComboText            the combo counter of the hero's basic attack: "Combo" "x1".."x4" with a
//                        "Pop" while the chain builds, "x5" (a fixed text) and a "MegaPop"
//                        when it completes, empty texts when it breaks off early.
// UIBonfire              the menu's bonfire: pressed, the flame goes out and the camera closes in;
//                        released, the flame burns again and the camera goes back to the hero.
//
// InstallHudHooks points the control panel's cooldown displays at skills and its energy display
// at the controlled hero (UIJoystick::followSkill / followUnit).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"

namespace eng {
class Animator;
class GameObject;
class Image;
class Label;
class OnScreenButton;
} // namespace eng

namespace wg {

class Role;
class RoleSkill;

class UISkillButtonCooldown : public eng::Component {
public:
    std::shared_ptr<RoleSkill> skill;
    eng::Ref<eng::Image> image;          // taken from `mask` when the component starts
    eng::Ref<eng::GameObject> mask, mask1;
    eng::Ref<eng::OnScreenButton> button;
    eng::Ref<eng::Label> timeText;       // optional: whole seconds left

    // The part of the button still covered: remaining ÷ cooldown in [0, 1]; 0 when the skill is
    // ready or has no cooldown to divide by.
    static float Fill(float remaining, float cooldown);

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;
};

class UIEnergyToButton : public eng::Component {
public:
    eng::Ref<Role> role;
    eng::Ref<eng::Image> image;  // taken from `mask` when created
    eng::Ref<eng::GameObject> mask;
    eng::Ref<eng::OnScreenButton> button;

    static constexpr float kFullRing = 0.75f;
    static float Fill(float mp) { return mp / 1000.f * kFullRing; }

    void Awake() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;
};

class UIComboText : public eng::Component {
public:
    std::shared_ptr<RoleSkill> skill;
    eng::Ref<eng::Label> comboText, counterText;
    eng::Ref<eng::GameObject> player;
    int lastCombo = 0;
    eng::Ref<eng::Animator> anim;

    void Init(std::shared_ptr<RoleSkill> followed);
    // The skill the counter follows on that unit: its first "Attack" that chains (combo above 0).
    static std::shared_ptr<RoleSkill> ChainOf(const Role& role);

    void Awake() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;
};

class UIBonfire : public eng::Component, public eng::IPointerDownHandler, public eng::IPointerUpHandler {
public:
    eng::Ref<eng::GameObject> flame;

    void OnPointerDown(eng::PointerEventData& e) override;
    void OnPointerUp(eng::PointerEventData& e) override;
    void Fields(eng::FieldVisitor& v) override;
};

// Registers the components above and installs the control panel's display hooks.
void RegisterHudControls();
void InstallHudHooks();

} // namespace wg
