/*
 * Keeps the comfort settings in the engine preferences and puts them into effect. Nothing is
 * cached: each getter reads the preference again, and a setter saves at once, so a change counts
 * from the next read. The interface scale has to be pushed to the canvases, while flashes are
 * dimmed by a component hung on the effect object, which asks for the setting every frame.
 */
#include "runtime/ComfortSettings.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"

namespace wg::ComfortSettings {

namespace {
void Store(const char* key, int v) {
    eng::Prefs::SetInt(key, v);
    eng::Prefs::Save();
}

// Scales the alpha of every sprite below it after the animator has written it for the frame. A
// value it wrote itself (the clip wrote nothing new) is left as it is, so nothing dims twice.
class DimFlash : public eng::Component {
public:
    void LateUpdate() override {
        if (!ReducedFlashes()) return;
        sprites_.clear();
        gameObject().GetComponentsInChildren(sprites_);
        // Entries match sprites_ by index. A new one starts at -1, which no ordinary alpha equals,
        // so its sprite is dimmed on the first pass.
        written_.resize(sprites_.size(), -1.f);
        for (size_t i = 0; i < sprites_.size(); ++i) {
            float& a = sprites_[i]->color.a;
            // A clip alpha of 1 becomes 0.3 and is remembered; if it is still 0.3 next frame it is
            // skipped, and a fresh 0.5 becomes 0.15.
            if (a == written_[i]) continue;
            a *= kFlashDim;
            written_[i] = a;
        }
    }
    // Forgets the old values, so an effect that is switched on again is compared with nothing from
    // its last run.
    void OnDisable() override { written_.clear(); }

private:
    std::vector<eng::SpriteRenderer*> sprites_;
    std::vector<float> written_;
};
} // namespace

bool ScreenShake() { return eng::Prefs::GetInt(kScreenShakeKey, 1) != 0; }
void SetScreenShake(bool on) { Store(kScreenShakeKey, on ? 1 : 0); }
bool ReducedFlashes() { return eng::Prefs::GetInt(kReducedFlashesKey, 0) != 0; }
void SetReducedFlashes(bool on) { Store(kReducedFlashesKey, on ? 1 : 0); }

int InterfaceScalePercent() {
    const int stored = eng::Prefs::GetInt(kInterfaceScaleKey, 100);
    int best = 100;
    // The strict comparison lets the earlier candidate win a tie: a stored 85 gives 80, and 105
    // stays at 100.
    for (int s : kScaleSteps)
        if (std::abs(s - stored) < std::abs(best - stored)) best = s;
    return best;
}

int StepInterfaceScale(int d) {
    const int now = InterfaceScalePercent();
    constexpr int n = static_cast<int>(std::size(kScaleSteps));
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (kScaleSteps[i] == now) at = i;
    // Only the sign of d counts, and the step starts from the snapped value: a stored 85 reads as
    // 80, so one step up gives 90.
    at = std::clamp(at + (d > 0 ? 1 : d < 0 ? -1 : 0), 0, n - 1);
    Store(kInterfaceScaleKey, kScaleSteps[at]);
    ApplyInterfaceScale();
    return kScaleSteps[at];
}

void ApplyInterfaceScale() { eng::Canvas::SetInterfaceScale(InterfaceScalePercent() / 100.f); }

bool IsFlash(const char* templateName) {
    const std::string_view n = templateName ? templateName : "";
    if (n.starts_with("fx_hit_")) return true;
    for (std::string_view blast : {"fx_fire_explosion", "fx_boss_blast", "fx_frost_burst", "fx_ground_slam", "fx_shockwave", "fx_boss_bomb"})
        if (n == blast) return true;
    return false;
}

void DimIfFlash(eng::GameObject& fx, const char* templateName) {
    // A reused effect may already carry the component. A second one would dim the first one's
    // result again, and each would take the other's value for a new one.
    if (!IsFlash(templateName) || fx.GetComponent<DimFlash>()) return;
    fx.AddComponent<DimFlash>();
}

} // namespace wg::ComfortSettings
