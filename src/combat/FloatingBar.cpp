/*
 * Shows a unit's health as two fills, the current share and a trail that lags behind it. SetHealth
 * stores the new share and restarts the countdown in disappearTime; Update runs the countdown,
 * shrinks the trail and finally hides the bar. Both end in Apply, which writes the fills to the
 * scene.
 */
#include "combat/FloatingBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/ui/Label.h"
#include "runtime/Debug.h"

namespace wg {

namespace {
void SetFill(eng::GameObject* fill, float f) {
    if (!fill) return;
    eng::Vec3 s = fill->transform().LocalScale();
    // A negative fill would mirror the sprite, hence the floor at 0.
    fill->transform().SetLocalScale({std::max(f, 0.f), s.y, s.z});
}
} // namespace

void FloatingBar::Start() {
    if (!healthBarRect) Debug::LogInfo("STATUS INDICATOR: No health bar object referenced!");
    if (!healthText) Debug::LogInfo("STATUS INDICATOR: No health text object referenced!");
}

bool FloatingBar::Shown() const {
    eng::GameObject* root = healthBar.Get();
    // Without a root object the countdown alone tells whether the bar counts as shown.
    return root ? root->ActiveSelf() : disappearTime > 0;
}

void FloatingBar::SetHealth(float current, float maximum) {
    // The trail restarts from the old health only when the bar had run out; hits in quick
    // succession share one trail from where the first began.
    if (disappearTime <= 0) damage_ = std::max(health_, 0.f);
    const float f = maximum > 0 ? current / maximum : 0.f;
    health_ = std::isfinite(f) ? std::clamp(f, 0.f, 1.f) : 0.f;
    disappearTime = lifeTime;
    if (eng::GameObject* root = healthBar.Get()) root->SetActive(true);
    if (eng::GameObject* t = healthText.Get())
        if (auto* label = t->GetComponent<eng::Label>())
            label->SetText(std::to_string(static_cast<int>(std::ceil(current))));
    Apply();
}

void FloatingBar::Update() {
    if (disappearTime <= 0) return;
    disappearTime -= eng::Time::deltaTime();
    // The trail stands still for the first second. After that the gap shrinks by a factor each
    // frame: at disappearTime 1.8 a gap of 0.4 becomes 0.9 * 0.4 = 0.36.
    if (disappearTime < lifeTime - flashTime && damage_ > health_)
        damage_ = health_ + eng::Mathf::Clamp(disappearTime * 0.5f, 0, 1) * (damage_ - health_);
    if (disappearTime < 0)
        if (eng::GameObject* root = healthBar.Get()) root->SetActive(false);
    Apply();
}

void FloatingBar::Apply() {
    SetFill(healthBarRect.Get(), health_);
    SetFill(healthBarDamage.Get(), damage_);
}

void FloatingBar::Fields(eng::FieldVisitor& v) {
    v.Field("healthBar", healthBar);
    v.Field("healthBarRect", healthBarRect);
    v.Field("healthBarDamage", healthBarDamage);
    v.Field("healthText", healthText);
    v.Field("disappearTime", disappearTime);
}

} // namespace wg
