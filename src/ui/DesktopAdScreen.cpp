/*
 * Holds the game frozen during a countdown, then allows one close that reports back. Begin arms
 * it, Update counts down and brings up the button, and OnDestroy gives the freeze back.
 */
#include "ui/DesktopAdScreen.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Label.h"

namespace wg {

void DesktopAdScreen::Begin(float seconds, std::function<void()> watched) {
    remaining_ = seconds;
    watched_ = std::move(watched);
    // A repeated Begin keeps the first token, so the single release in OnDestroy is enough.
    if (!freeze_) freeze_ = eng::GameSpeed::Freeze("ad");
    if (eng::GameObject* b = closeButton.Get()) b->SetActive(false);
}

void DesktopAdScreen::Update() {
    if (remaining_ <= 0) return;
    // Unscaled time, because the freeze stops scaled time.
    remaining_ -= eng::Time::unscaledDeltaTime();
    if (eng::Label* l = countdownText.Get())
        l->SetText(remaining_ > 0 ? std::to_string(static_cast<int>(std::ceil(remaining_))) : "");
    if (remaining_ <= 0)
        if (eng::GameObject* b = closeButton.Get()) b->SetActive(true);
}

void DesktopAdScreen::Close() {
    if (remaining_ > 0 || closed_) return;
    closed_ = true;
    // Moved out first, so the call does not depend on this component after the destroy.
    auto watched = std::move(watched_);
    eng::World::Destroy(&transform().Root()->gameObject());
    if (watched) watched();
}

void DesktopAdScreen::OnDestroy() { eng::GameSpeed::Release(freeze_); }

void DesktopAdScreen::Fields(eng::FieldVisitor& v) {
    v.Field("countdownText", countdownText);
    v.Field("closeButton", closeButton);
}

} // namespace wg
