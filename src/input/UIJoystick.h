#pragma once
// The battle screen's control panel: it owns the input actions the controlled hero is steered by
// (enabled exactly while the panel is shown), shows the controlled hero's skill icons on the
// attack, skill and ultimate buttons, points the cooldown and energy displays at the skills, and
// shows the auto-attack marker while the attack is locked on.
//
// The buttons themselves are OnScreenButton components (engine/input/OnScreenControls.h) on the
// panel's template; the stick is an OnScreenStickArea. Neither needs the panel: they write the key
// states and the gamepad left stick that the unit controller reads.
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/PlayerControls.h"

namespace eng {
class GameObject;
}

namespace wg {

class Role;
class RoleSkill;

class UIJoystick : public eng::Component {
public:
    eng::Ref<eng::GameObject> imgAtk, imgAutoAtk, imgSkill1, imgSkill2, imgUlt;  // objects with an Image
    eng::Ref<eng::GameObject> knobRect1, knobRect2;                               // the stick's graphics
    eng::Ref<eng::GameObject> cdSkill1, cdSkill2, cdUlt;                          // cooldown / energy displays

    // The cooldown and energy displays belong to the battle HUD; it installs how a display is
    // pointed at a skill (cdSkill1, cdSkill2) or at the unit (cdUlt). Unset: nothing is linked.
    static inline std::function<void(eng::GameObject& display, std::shared_ptr<RoleSkill> skill)> followSkill;
    static inline std::function<void(eng::GameObject& display, Role* unit)> followUnit;

    // The panel shown last and still shown (the unit controller reads its controls), or nullptr.
    static UIJoystick* Current();

    // nullptr before the component woke.
    eng::PlayerControls* controls() const { return controls_.get(); }

    // The battle master calls this when a battle starts or the controlled hero changes: each
    // skill's icon comes from its record in the skill table (by the hero's id and the skill's
    // index), placed by the skill's name. A skill without a record or icon leaves its button as it is.
    void Init(Role* player);
    // The auto-attack marker, shown exactly while the attack is locked on.
    void ShowAutoAttack(bool locked);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    std::unique_ptr<eng::PlayerControls> controls_;
};

// Registers UIJoystick and installs the hooks below.
void RegisterPlayerInputComponents();
// The unit controller steers the player's unit by the shown panel's controls and shows the lock
// on its auto-attack marker.
void InstallJoystickHooks();

} // namespace wg
