#pragma once
// What the player asks of the hero they steer, read from the game's key states once per frame:
// the movement value and one skill request. Keyboard keys, gamepad buttons and the on-screen
// buttons all reach the same keys (V attack, C skill 1, X skill 2, Z ultimate) through the input
// command table, so every source gives the same requests.
#include <functional>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {
class PlayerControls;
}

namespace wg {

enum class SkillRequest { None, Attack, Skill1, Skill2, Ult };

// The skill name a request starts ("Attack", "Skill1", "Skill2", "Ult"; empty for None).
std::string_view SkillNameOf(SkillRequest request);
// Whether a skill of this name starts on this request. Skills of other names never do.
bool RequestMatches(SkillRequest request, std::string_view skillName);

// The movement action's value, normalised; zero when it is shorter than 0.00001, without the
// controls, or while they are disabled.
eng::Vec2 ReadMovement(const eng::PlayerControls* controls);

// The attack key and its lock. Holding V for more than kLockHold seconds locks the attack on:
// from then on an attack is requested whenever one can strike, until V is pressed again.
class ManualRequests {
public:
    static constexpr float kLockHold = 3;

    // One frame: Z pressed this frame asks for the ultimate, else X for skill 2, else C for
    // skill 1, else an attack when V is held, or when locked and `attackCanStrike` says so (it is
    // called only then). Nothing without a keyboard-like device.
    SkillRequest Read(float now, const std::function<bool()>& attackCanStrike = {});

    bool attackButtonLocked() const { return locked_; }
    float startPressAttackButton() const { return startPress_; }
    void Reset() { locked_ = false, startPress_ = 0; }

private:
    bool locked_ = false;
    float startPress_ = 0;
};

} // namespace wg
