#pragma once
// The power wheel, opened by the battle HUD when the power level rises. It freezes the game, spins
// three reels that stop on three different power-ups, and applies the one the player picks to the
// running battle's power meter.
//
// Each reel is a vertical scroll view whose content holds 2 x 7 pooled UIPowerUp items, starting
// with the reel's result: result to last power-up, then every power-up, then the first ones up to
// the result. After half a second of real time every reel is put at its bottom end and driven
// upward at `spinRate` canvas units per second; a reel stops when its top end (the result) is in
// view, and only then its name shows and its button takes a press. Everything runs on unscaled
// time, since the game stands still meanwhile.
//
// Choosing (ChoosePowerUp(1..3), the buttons' calls) applies the power-up once, closes the wheel's
// freeze of the game speed (a pause opened over the wheel keeps the game still; a slow-motion
// finish under it goes on), shows the joystick again, hands the items back to their pool and destroys the wheel.
#include <array>
#include <functional>

#include "data/Enums.h"
#include "engine/core/Component.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Object.h"

namespace eng {
class Button;
class GameObject;
class Label;
class ScrollRect;
} // namespace eng

namespace wg {

class HeroPower;

// What the wheel reaches of the running battle; the battle master fills it when a battle starts.
// Unset (or returning null), a choice applies nothing and the joystick is left alone.
struct PowerWheelHooks {
    // The running battle's power meter.
    static inline std::function<HeroPower*()> heroPower;
    // Shows (true) or hides (false) the battle joystick.
    static inline std::function<void(bool shown)> showJoystick;
    static void Reset();
};

class UIPowerWheel : public eng::Component {
public:
    static constexpr int kReels = 3;
    static constexpr float kSpinDelay = 0.5f;  // seconds of real time before the reels start

    std::array<eng::Ref<eng::Label>, kReels> powerName;
    std::array<eng::Ref<eng::Button>, kReels> powerButton;
    std::array<eng::Ref<eng::ScrollRect>, kReels> powerScroll;
    std::array<eng::Ref<eng::GameObject>, kReels> container;
    std::array<bool, kReels> run{};
    float at = 0;  // real time when the wheel opened
    float spinRate = 4000;
    std::array<PowerUpType, kReels> powerUp{PowerUpType::HP, PowerUpType::HP, PowerUpType::HP};

    // Applies reel n's power-up (n = 1, 2 or 3; anything else applies nothing) and closes the
    // wheel. Only the first call counts.
    void ChoosePowerUp(int n);
    bool Chosen() const { return closed_; }
    // The reels' results drawn so far, false before the wheel started.
    bool Filled() const { return filled_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void FillReels();
    void FillReel(int i, int r);
    eng::Routine Spin();
    void StopReel(int i);
    // Closes the freeze and shows the joystick, once.
    void Release();

    eng::GameSpeed::Token freeze_ = 0;
    bool filled_ = false;
    bool closed_ = false;
};

} // namespace wg
