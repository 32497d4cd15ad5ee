/*
 * Draws three different power-ups, spins a reel for each and applies the one whose button is
 * pressed. Start freezes the game and fills the reels, Spin sets the run flags after a delay, and
 * Update drives the running reels until StopReel unlocks their buttons. ChoosePowerUp then ends
 * the freeze, empties the reels and destroys the wheel. The results are fixed in powerUp before
 * the spin, so the motion has no influence on them.
 */
#include "ui/UIPowerWheel.h"

#include "battle/HeroPower.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollRect.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UIPowerUp.h"
#include "engine/audio/Audio.h"
#include "runtime/SoundNames.h"

namespace wg {

namespace {
constexpr int K = static_cast<int>(kPowerUpTypes.size());
constexpr const char* kNameFields[] = {"powerName1", "powerName2", "powerName3"};
constexpr const char* kButtonFields[] = {"powerButton1", "powerButton2", "powerButton3"};
constexpr const char* kScrollFields[] = {"powerScroll1", "powerScroll2", "powerScroll3"};
constexpr const char* kContainerFields[] = {"container1", "container2", "container3"};
constexpr const char* kRunFields[] = {"run1", "run2", "run3"};
} // namespace

void PowerWheelHooks::Reset() {
    heroPower = nullptr;
    showJoystick = nullptr;
}

void UIPowerWheel::Start() {
    if (!freeze_) freeze_ = eng::GameSpeed::Freeze("power wheel");
    FillReels();
    at = eng::Time::unscaledTime();
    if (PowerWheelHooks::showJoystick) PowerWheelHooks::showJoystick(false);
}

void UIPowerWheel::FillReels() {
    for (int i = 0; i < kReels; ++i) {
        if (eng::Button* b = powerButton[i].Get()) b->interactable = false;
        if (eng::Label* l = powerName[i].Get()) l->SetText("");
    }
    // Three different power-ups: each later draw is repeated while it meets an earlier one.
    std::array<int, kReels> r{};
    // If the draws give 4, 4, 2, the second 4 is thrown away and drawn again. The loop can end
    // only while there are at least as many power-up types as reels.
    for (int i = 0; i < kReels; ++i) {
        bool taken = true;
        while (taken) {
            r[i] = eng::Random::Range(0, K);
            taken = false;
            for (int j = 0; j < i; ++j) taken = taken || r[j] == r[i];
        }
    }
    for (int i = 0; i < kReels; ++i) FillReel(i, r[i]);
    for (int i = 0; i < kReels; ++i)
        if (eng::Label* l = powerName[i].Get()) l->SetEnabled(false);
    filled_ = true;
    StartRoutine(Spin());
}

void UIPowerWheel::FillReel(int i, int r) {
    // Stored before the container is looked up, so a reel that cannot show its items still has a
    // result to apply.
    powerUp[i] = kPowerUpTypes[r];
    if (eng::Label* l = powerName[i].Get()) l->SetText(PowerUpName(powerUp[i]));
    eng::GameObject* box = container[i].Get();
    if (!box) {
        Debug::LogError("Power wheel reel " + std::to_string(i + 1) + " has no container");
        return;
    }
    // From the result to the end, the whole row once more, then the start up to the result.
    for (int n = 0; n < 2 * K; ++n) {
        // With seven types and r = 5 the row reads 5, 6, 0, 1, 2, 3, 4 and then the same seven
        // again. The result is the first item, which is what stands in view when the reel reaches
        // its top.
        const PowerUpType type = kPowerUpTypes[(r + n) % K];
        eng::GameObject* item = ObjectPoolManager::Take("UI/Prefabs/", "UIPowerUp");
        if (!item) {
            Debug::LogError("UI/Prefabs/UIPowerUp missing: the power wheel's reels stay empty");
            return;
        }
        item->transform().SetParent(&box->transform(), false);
        item->transform().SetLocalScale({1, 1, 1});
        // The order of the children is the order of the row, so an item must go to the end
        // wherever it stood before.
        item->transform().SetAsLastSibling();
        if (UIPowerUp* p = item->GetComponent<UIPowerUp>()) p->Init(type, "", 0);
    }
}

eng::Routine UIPowerWheel::Spin() {
    // A wait on scaled time would not end while the game is frozen.
    co_await eng::WaitForSecondsRealtime{kSpinDelay};
    for (int i = 0; i < kReels; ++i) {
        if (eng::ScrollRect* s = powerScroll[i].Get()) s->SetVerticalNormalizedPosition(0);
        run[i] = true;
    }
    eng::audio::Play(sound::kWheelSpin);
}

void UIPowerWheel::StopReel(int i) {
    run[i] = false;
    eng::audio::Play(sound::kWheelStop);
    if (eng::ScrollRect* s = powerScroll[i].Get()) s->StopMovement();
    if (eng::Label* l = powerName[i].Get()) l->SetEnabled(true);
    if (eng::Button* b = powerButton[i].Get()) b->interactable = true;
}

void UIPowerWheel::Update() {
    for (int i = 0; i < kReels; ++i) {
        if (!run[i]) continue;
        eng::ScrollRect* s = powerScroll[i].Get();
        // A reel without its scroll view cannot spin: it shows its result at once rather than
        // keeping the wheel (and the frozen game) from ever letting go.
        if (!s || s->verticalNormalizedPosition() >= 1) {
            StopReel(i);
            continue;
        }
        // Set anew in each frame while the reel runs, so the reel keeps being driven at spinRate
        // until it reaches the top.
        s->velocity = {0, -spinRate};
    }
}

void UIPowerWheel::ChoosePowerUp(int n) {
    // Two buttons pressed in one frame, or a press before the destruction at the frame's end,
    // must not apply a second power-up.
    if (closed_) return;
    closed_ = true;
    if (n >= 1 && n <= kReels) {
        if (HeroPower* meter = PowerWheelHooks::heroPower ? PowerWheelHooks::heroPower() : nullptr)
            meter->AddPowerUp(powerUp[n - 1]);
    }
    Release();
    // The items are children of the wheel and would be destroyed with it, so they go back to the
    // pool first.
    for (auto& box : container) {
        eng::GameObject* b = box.Get();
        if (!b) continue;
        // Copied to a list of its own, since handing an item back may move it to another parent
        // and change the children during the walk.
        std::vector<eng::GameObject*> items;
        for (eng::Transform* child : b->transform().Children()) items.push_back(&child->gameObject());
        for (eng::GameObject* item : items) ObjectPoolManager::Unspawn(item);
    }
    eng::World::Destroy(&gameObject());
}

void UIPowerWheel::Release() {
    // No token means the wheel holds no freeze, so one destroyed before Start leaves the joystick
    // as it is.
    if (!freeze_) return;
    eng::GameSpeed::Release(freeze_);
    if (PowerWheelHooks::showJoystick) PowerWheelHooks::showJoystick(true);
}

// Taken away without a choice (the scene ends): the freeze ends with it.
void UIPowerWheel::OnDestroy() { Release(); }

void UIPowerWheel::Fields(eng::FieldVisitor& v) {
    for (int i = 0; i < kReels; ++i) {
        v.Field(kNameFields[i], powerName[i]);
        v.Field(kButtonFields[i], powerButton[i]);
        v.Field(kScrollFields[i], powerScroll[i]);
        v.Field(kContainerFields[i], container[i]);
        v.Field(kRunFields[i], run[i]);
    }
    v.Field("spinRate", spinRate);
}

} // namespace wg
