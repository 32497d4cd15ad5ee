/*
 * Keeps a list of the shown control panels and connects the latest one to the role controller
 * through two static hooks. Enabling a panel switches its input actions on and puts it last in the
 * list; disabling does the reverse. Init fills the buttons and links the displays for one role and
 * can be called again for another.
 */
#include "input/UIJoystick.h"

#include <vector>

#include "combat/Role.h"
#include "combat/RoleController.h"
#include "combat/RoleSkill.h"
#include "data/DataManager.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Console.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace wg {

namespace {
// Shown panels, the latest last.
std::vector<UIJoystick*>& Shown() {
    // The list holds plain pointers, so a panel must take itself out before it is destroyed.
    static std::vector<UIJoystick*> shown;
    return shown;
}

void SetIcon(const eng::Ref<eng::GameObject>& target, const std::string& icon) {
    eng::GameObject* obj = target.Get();
    eng::Image* image = obj ? obj->GetComponent<eng::Image>() : nullptr;
    // An empty icon name keeps the sprite the button already has.
    if (!image || icon.empty()) return;
    image->SetSprite(icon);
    // SetSprite gives no result here, so a missing image is noticed by the sprite being null
    // afterwards.
    if (!image->sprite()) eng::Console::Warn("UIJoystick: no skill icon \"" + icon + "\"");
}
} // namespace

void RegisterPlayerInputComponents() {
    eng::ComponentRegistry::Register<UIJoystick>("UIJoystick");
    InstallJoystickHooks();
}

void InstallJoystickHooks() {
    // The hooks look up the current panel on every call instead of capturing one, so they follow
    // panels as they are shown and hidden. With none shown the controls are nullptr, which
    // ReadMovement turns into zero movement.
    RoleController::joystickControls = []() -> eng::PlayerControls* {
        UIJoystick* j = UIJoystick::Current();
        return j ? j->controls() : nullptr;
    };
    RoleController::showAutoAttack = [](bool locked) {
        if (UIJoystick* j = UIJoystick::Current()) j->ShowAutoAttack(locked);
    };
}

UIJoystick* UIJoystick::Current() { return Shown().empty() ? nullptr : Shown().back(); }

void UIJoystick::Awake() { controls_ = std::make_unique<eng::PlayerControls>(); }

void UIJoystick::OnEnable() {
    if (controls_) controls_->Enable();
    // Erasing first moves a panel to the end instead of listing it twice. If A and then B are
    // shown, B is current, and hiding B makes A current again.
    std::erase(Shown(), this);
    Shown().push_back(this);
}

void UIJoystick::OnDisable() {
    if (controls_) controls_->Disable();
    std::erase(Shown(), this);
}

void UIJoystick::OnDestroy() {
    // The panel leaves the list before its controls go, so Current() cannot return one whose
    // controls are already destroyed.
    std::erase(Shown(), this);
    controls_.reset();
}

void UIJoystick::Init(Role* player) {
    if (!player) return;
    // When the role has no records at all, each of its skills warns below and the buttons keep
    // their icons.
    const auto* records = DataManager::Instance().RoleSkills().get(player->ID());
    for (const auto& skill : player->skills) {
        if (!skill) continue;
        const SkillData* record = records ? records->get(skill->index) : nullptr;
        if (!record) {
            eng::Console::Warn("UIJoystick: no skill record for role " + std::to_string(player->ID()) + " index " +
                               std::to_string(skill->index));
            continue;
        }
        const std::string& name = skill->skillName;
        if (name == "Attack") {
            SetIcon(imgAtk, record->Icon);
        } else if (name == "Skill1") {
            SetIcon(imgSkill1, record->Icon);
            // Calling an empty std::function throws, so the hook is tested as well as the display.
            if (eng::GameObject* cd = cdSkill1.Get(); cd && followSkill) followSkill(*cd, skill);
        } else if (name == "Skill2") {
            SetIcon(imgSkill2, record->Icon);
            if (eng::GameObject* cd = cdSkill2.Get(); cd && followSkill) followSkill(*cd, skill);
        } else if (name == "Ult") {
            SetIcon(imgUlt, record->Icon);
            // The ultimate's display follows the unit itself, not the skill as the two above do.
            if (eng::GameObject* cd = cdUlt.Get(); cd && followUnit) followUnit(*cd, player);
        }
    }
}

void UIJoystick::ShowAutoAttack(bool locked) {
    // SetActive is called only when the state differs, so repeated calls with the same value do
    // nothing.
    if (eng::GameObject* marker = imgAutoAtk.Get(); marker && marker->ActiveSelf() != locked) marker->SetActive(locked);
}

void UIJoystick::Fields(eng::FieldVisitor& v) {
    v.Field("imgAtk", imgAtk);
    v.Field("imgAutoAtk", imgAutoAtk);
    v.Field("imgSkill1", imgSkill1);
    v.Field("imgSkill2", imgSkill2);
    v.Field("imgUlt", imgUlt);
    v.Field("knobRect1", knobRect1);
    v.Field("knobRect2", knobRect2);
    v.Field("cdSkill1", cdSkill1);
    v.Field("cdSkill2", cdSkill2);
    v.Field("cdUlt", cdUlt);
}

} // namespace wg
