/*
 * Shows the comfort settings on two toggles and a scale label and passes each change straight to
 * ComfortSettings, keeping no copy of its own.
 */
#include "ui/UIComfort.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Toggle.h"
#include "runtime/ComfortSettings.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UiText.h"

namespace wg {

void UIComfort::OnEnable() {
    // A pooled screen is enabled again on later showings while its toggles keep their listeners;
    // without wired_, each showing would add another pair.
    if (!wired_) {
        wired_ = true;
        eng::Ref<UIComfort> self(this);
        if (eng::Toggle* t = shakeToggle.Get()) t->onValueChanged.AddListener([self](bool on) {
            if (UIComfort* c = self.Get()) c->SetShake(on);
        });
        if (eng::Toggle* t = flashesToggle.Get()) t->onValueChanged.AddListener([self](bool on) {
            if (UIComfort* c = self.Get()) c->SetFlashes(on);
        });
    }
    Refresh();
}

void UIComfort::Refresh() {
    // Set without notifying, since otherwise showing a stored value would call SetShake or
    // SetFlashes and store it again.
    if (eng::Toggle* t = shakeToggle.Get()) t->SetIsOnWithoutNotify(ComfortSettings::ScreenShake());
    if (eng::Toggle* t = flashesToggle.Get()) t->SetIsOnWithoutNotify(ComfortSettings::ReducedFlashes());
    SetText(scaleText, Words("KEY.ComfortScaleValue", {std::to_string(ComfortSettings::InterfaceScalePercent())}));
}

void UIComfort::SetShake(bool on) { ComfortSettings::SetScreenShake(on); }
void UIComfort::SetFlashes(bool on) { ComfortSettings::SetReducedFlashes(on); }

void UIComfort::StepScale(int d) {
    // The label is read back from the settings, so it shows the value they hold after the step.
    ComfortSettings::StepInterfaceScale(d);
    Refresh();
}

// This component may sit below the screen's root. The walk stops at the first Canvas on the way
// up, or at the topmost parent if there is none.
void UIComfort::Close() {
    // The screen's root is the canvas the template made.
    eng::Transform* t = &transform();
    while (t->Parent() && !t->gameObject().GetComponent<eng::Canvas>()) t = t->Parent();
    ObjectPoolManager::Unspawn(&t->gameObject());
}

void UIComfort::Fields(eng::FieldVisitor& v) {
    v.Field("shakeToggle", shakeToggle);
    v.Field("flashesToggle", flashesToggle);
    v.Field("scaleText", scaleText);
}

void RegisterComfort() {
    using eng::ComponentRegistry;
    using eng::MethodArg;
    ComponentRegistry::Register<UIComfort>("UIComfort");
    ComponentRegistry::Method<UIComfort>("UIComfort", "ClickScaleUp", [](UIComfort& c, const MethodArg&) { c.ClickScaleUp(); });
    ComponentRegistry::Method<UIComfort>("UIComfort", "ClickScaleDown", [](UIComfort& c, const MethodArg&) { c.ClickScaleDown(); });
    ComponentRegistry::Method<UIComfort>("UIComfort", "Close", [](UIComfort& c, const MethodArg&) { c.Close(); });
}

} // namespace wg
