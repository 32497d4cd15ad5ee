/*
 * Drives the small battle displays by polling: each frame a display reads the skill or unit it
 * follows and updates its fill, text or animation, and does nothing while it follows none.
 * Cooldown and energy displays get their subject through the two hooks installed at registration,
 * the combo counter through Init. The bonfire is the exception, acting only on pointer events and
 * steering the follow camera.
 */
#include "ui/HudControls.h"

#include <algorithm>
#include <cmath>

#include "camera/Camera2DFollow.h"
#include "combat/Role.h"
#include "combat/RoleSkill.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Engine.h"
#include "engine/input/OnScreenControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/UiText.h"
#include "input/UIJoystick.h"

namespace wg {

namespace {
void Show(const eng::Ref<eng::GameObject>& obj, bool shown) {
    // Switches only on a real change, since the cooldown display calls this every frame.
    if (eng::GameObject* o = obj.Get(); o && o->ActiveSelf() != shown) o->SetActive(shown);
}
eng::Ref<eng::Image> ImageOf(const eng::Ref<eng::GameObject>& obj) {
    eng::GameObject* o = obj.Get();
    // A missing object or image gives an empty reference, which callers test before replacing what
    // they have.
    return eng::Ref<eng::Image>(o ? o->GetComponent<eng::Image>() : nullptr);
}
} // namespace

// ---- skill cooldown ----------------------------------------------------------------------------

float UISkillButtonCooldown::Fill(float remaining, float cooldown) {
    // Written as negations so that a NaN also ends here and gives 0.
    if (!(remaining > 0) || !(cooldown > 0)) return 0;
    // 2 seconds left of 8 gives 0.25. A remaining time longer than the cooldown is held at 1, a
    // fully covered button.
    return std::min(remaining / cooldown, 1.f);
}

void UISkillButtonCooldown::Start() {
    // An image found on the mask wins; otherwise the one set through the fields stays.
    if (eng::Ref<eng::Image> i = ImageOf(mask); i.Get()) image = i;
}

void UISkillButtonCooldown::Update() {
    if (!skill) return;
    // timeToFire is a point in game time, not a duration: 12.5 at time 10 leaves 2.5 seconds,
    // which the label rounds up to 3. Once it has passed, the difference is 0 or less and the
    // skill counts as ready.
    const float remaining = skill->timeToFire - eng::Time::time();
    const bool charging = remaining > 0;
    if (eng::Image* i = image.Get()) i->fillAmount = Fill(remaining, skill->Cooldown);
    Show(mask1, charging);
    if (eng::Label* t = timeText.Get()) {
        t->SetText(charging ? std::to_string(static_cast<int>(std::ceil(remaining))) : std::string());
    }
}

void UISkillButtonCooldown::Fields(eng::FieldVisitor& v) {
    v.Field("image", image);
    v.Field("mask", mask);
    v.Field("mask1", mask1);
    v.Field("button", button);
    v.Field("timeText", timeText);
}

// ---- ultimate energy ---------------------------------------------------------------------------

void UIEnergyToButton::Awake() {
    if (eng::Ref<eng::Image> i = ImageOf(mask); i.Get()) image = i;
    // Falls back to the button on this same object only when the fields named none.
    if (!button.Get()) button = eng::Ref<eng::OnScreenButton>(gameObject().GetComponent<eng::OnScreenButton>());
}

void UIEnergyToButton::Update() {
    const Role* unit = role.Get();
    if (!unit) return;
    // The ring is scaled to a fixed 1000, so 500 MP fills 0.375, while the button below compares
    // with the unit's own maximum.
    if (eng::Image* i = image.Get()) i->fillAmount = Fill(unit->MP());
    if (eng::OnScreenButton* b = button.Get()) b->interactable = unit->MP() == unit->Attributes.MP();
}

void UIEnergyToButton::Fields(eng::FieldVisitor& v) {
    v.Field("image", image);
    v.Field("mask", mask);
    v.Field("button", button);
}

// ---- combo counter -----------------------------------------------------------------------------

void UIComboText::Init(std::shared_ptr<RoleSkill> followed) {
    skill = std::move(followed);
    SetText(comboText, "");
    SetText(counterText, "");
    // Back to 0, so the first step of the newly followed skill counts as a rise and is shown.
    lastCombo = 0;
}

std::shared_ptr<RoleSkill> UIComboText::ChainOf(const Role& role) {
    for (const auto& s : role.skills)
        if (s && s->combo > 0 && s->skillName == "Attack") return s;
    return nullptr;
}

void UIComboText::Awake() {
    if (!anim.Get()) anim = eng::Ref<eng::Animator>(gameObject().GetComponent<eng::Animator>());
}

void UIComboText::Update() {
    if (!skill) return;
    const int c = skill->comboCurrent();
    // Compares with the last value seen, so each step sets the trigger once and an unchanged combo
    // leaves texts and animation alone.
    if (c > lastCombo) {
        lastCombo = c;
        SetText(comboText, Words("KEY.HudCombo"));
        SetText(counterText, "x" + std::to_string(c));
        if (eng::Animator* a = anim.Get()) a->SetTrigger("Pop");
    } else if (c < lastCombo) {
        // The chain ended: completed when its last step was reached, broken off otherwise. The
        // completed chain's text is fixed: the counter's art is drawn for the five-step attack.
        if (skill->combo == lastCombo + 1) {
            SetText(comboText, Words("KEY.HudCombo"));
            SetText(counterText, "x5");
        } else {
            SetText(comboText, "");
            SetText(counterText, "");
        }
        // Updated only after the test above, which needs the old value.
        lastCombo = c;
        if (eng::Animator* a = anim.Get()) a->SetTrigger("MegaPop");
    }
}

void UIComboText::Fields(eng::FieldVisitor& v) {
    v.Field("comboText", comboText);
    v.Field("counterText", counterText);
    v.Field("player", player);
    v.Field("anim", anim);
}

// ---- bonfire -----------------------------------------------------------------------------------

namespace {
Camera2DFollow* CameraFollow() {
    auto all = eng::World::FindObjectsOfType<Camera2DFollow>();
    // Takes the first follow camera found; with none, the bonfire still switches its flame and
    // leaves the camera out.
    return all.empty() ? nullptr : all.front();
}
} // namespace

void UIBonfire::OnPointerDown(eng::PointerEventData&) {
    Show(flame, false);
    if (Camera2DFollow* f = CameraFollow()) {
        f->SetFatalityMode(&gameObject());
        f->SetMenuMode();
    }
}

void UIBonfire::OnPointerUp(eng::PointerEventData&) {
    Show(flame, true);
    if (Camera2DFollow* f = CameraFollow()) {
        // findHero is a hook that may be unset; the target is then emptied and left to the
        // camera's own search, which the reset below starts without delay.
        f->target = eng::Ref<eng::GameObject>(Camera2DFollow::findHero ? Camera2DFollow::findHero() : nullptr);
        f->SetMenuMode();
        f->nextTimeToSearch = 0;  // look for the hero on the next frame
    }
}

void UIBonfire::Fields(eng::FieldVisitor& v) { v.Field("flame", flame); }

// ---- registration ------------------------------------------------------------------------------

void InstallHudHooks() {
    UIJoystick::followSkill = [](eng::GameObject& display, std::shared_ptr<RoleSkill> skill) {
        // A display without this component is passed over, so the panel may offer any object.
        if (auto* cd = display.GetComponent<UISkillButtonCooldown>()) cd->skill = std::move(skill);
    };
    UIJoystick::followUnit = [](eng::GameObject& display, Role* unit) {
        if (auto* e = display.GetComponent<UIEnergyToButton>()) e->role = eng::Ref<Role>(unit);
    };
}

void RegisterHudControls() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<UISkillButtonCooldown>("UISkillButtonCooldown");
    ComponentRegistry::Register<UIEnergyToButton>("UIEnergyToButton");
    ComponentRegistry::Register<UIComboText>("UIComboText");
    ComponentRegistry::Register<UIBonfire>("UIBonfire");
    // Installed together with the types, so registering is enough to connect the control panel.
    InstallHudHooks();
}

} // namespace wg
