#pragma once
// The comfort settings (pooled as "UIComfort" under "UI/Prefabs/", opened from the options):
// screen shake, reduced flashes and the interface scale (runtime/ComfortSettings.h). Every change
// is stored and takes effect at once.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Label;
class Toggle;
} // namespace eng

namespace wg {

class UIComfort : public eng::Component {
public:
    eng::Ref<eng::Toggle> shakeToggle, flashesToggle;
    eng::Ref<eng::Label> scaleText;

    void ClickScaleUp() { StepScale(1); }
    void ClickScaleDown() { StepScale(-1); }
    void SetShake(bool on);
    void SetFlashes(bool on);
    void Close();
    // Writes every control from the stored settings.
    void Refresh();

    void OnEnable() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void StepScale(int d);
    bool wired_ = false;
};

void RegisterComfort();

} // namespace wg
