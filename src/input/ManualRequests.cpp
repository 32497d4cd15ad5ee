/*
 * Turns key states and the movement action into a direction and at most one skill request per
 * call. Read keeps the attack key's press time and lock between calls, so it has to run every
 * frame to catch presses.
 */
#include "input/ManualRequests.h"

#include "engine/input/Input.h"
#include "engine/input/PlayerControls.h"

namespace wg {

std::string_view SkillNameOf(SkillRequest request) {
    switch (request) {
        case SkillRequest::Attack: return "Attack";
        case SkillRequest::Skill1: return "Skill1";
        case SkillRequest::Skill2: return "Skill2";
        case SkillRequest::Ult: return "Ult";
        case SkillRequest::None: break;
    }
    return {};
}

bool RequestMatches(SkillRequest request, std::string_view skillName) {
    // None has an empty name, so without the first test it would match a skill whose name is
    // empty.
    return request != SkillRequest::None && SkillNameOf(request) == skillName;
}

eng::Vec2 ReadMovement(const eng::PlayerControls* controls) {
    if (!controls) return {};
    const eng::InputAction* movement = controls->FindAction("Player/Movement");
    if (!movement || !movement->enabled()) return {};
    eng::Vec2 v = movement->ReadValue<eng::Vec2>();
    float m = v.Magnitude();
    // A half-tilted stick at (0.3, 0.4) has length 0.5 and gives (0.6, 0.8), so tilt does not
    // affect the length.
    return m < 1e-5f ? eng::Vec2{} : v / m;
}

SkillRequest ManualRequests::Read(float now, const std::function<bool()>& attackCanStrike) {
    using eng::Input;
    using eng::Key;
    if (!Input::HasKeyboard()) return SkillRequest::None;
    bool attack = false;
    if (Input::GetKeyDown(Key::V)) {
        startPress_ = now;
        locked_ = false;
    }
    if (Input::GetKey(Key::V)) {
        attack = true;
        // Pressed at 10, the key locks once `now` passes 13.
        if (now - startPress_ > kLockHold) locked_ = true;
    }
    // Runs before the skill keys are looked at, so attackCanStrike may be called even in a frame
    // that returns a skill.
    if (locked_ && !attack && attackCanStrike) attack = attackCanStrike();

    if (Input::GetKeyDown(Key::Z)) return SkillRequest::Ult;
    if (Input::GetKeyDown(Key::X)) return SkillRequest::Skill2;
    if (Input::GetKeyDown(Key::C)) return SkillRequest::Skill1;
    return attack ? SkillRequest::Attack : SkillRequest::None;
}

} // namespace wg
