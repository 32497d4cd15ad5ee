/*
 * Performs a finger's tap on a UI control named by a path, or tells why the tap would fail.
 * FindControl turns the path into an object, CheckTap runs its tests in order, and TapControl
 * sends a pointer press and release only when they pass. The first test that fails decides the
 * outcome, so a hidden and disabled control is reported as hidden. Nothing is stored between
 * calls, so an outcome describes only the moment it was taken.
 */
#include "app/ScreenTap.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

namespace wg {

namespace {

bool Clickable(const eng::GameObject& o) {
    for (const auto& c : o.Components())
        if (dynamic_cast<const eng::IPointerClickHandler*>(c.get()) && c->IsActiveAndEnabled()) return true;
    return false;
}

// Faded out by a canvas group on the object or above it.
bool FadedOut(const eng::GameObject& o) {
    for (const eng::Transform* t = &o.transform(); t; t = t->Parent()) {
        const eng::CanvasGroup* g = t->gameObject().GetComponent<eng::CanvasGroup>();
        if (!g || !g->IsActiveAndEnabled()) continue;
        if (g->alpha <= 0) return true;
        // A group that ignores its parents cuts off their fading: with alpha 1 here and alpha 0
        // above, the object still counts as visible.
        if (g->ignoreParentGroups) break;
    }
    return false;
}

bool Usable(const eng::GameObject& o) {
    // A button or toggle decides alone, so one that is not interactable is unusable even if
    // another click handler sits beside it.
    if (const auto* b = o.GetComponent<eng::Button>()) return b->IsActiveAndEnabled() && b->IsInteractable();
    if (const auto* t = o.GetComponent<eng::Toggle>()) return t->IsActiveAndEnabled() && t->IsInteractable();
    return Clickable(o);
}

} // namespace

const char* TapOutcomeName(TapOutcome outcome) {
    switch (outcome) {
        case TapOutcome::Tapped: return "tapped";
        case TapOutcome::NotFound: return "not found";
        case TapOutcome::Hidden: return "hidden";
        case TapOutcome::Disabled: return "disabled";
        case TapOutcome::OffScreen: return "off screen";
        case TapOutcome::Obstructed: return "obstructed";
    }
    return "?";
}

eng::GameObject* FindControl(std::string_view path) {
    // Without a slash, find gives npos, so the whole path becomes the root and rest stays empty;
    // "UIDialog/Window/Ok" splits into "UIDialog" and "Window/Ok".
    const std::size_t slash = path.find('/');
    const std::string_view root = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (root.empty()) return nullptr;
    // A later match overwrites an earlier one of the same kind, so the last in FindAll's order
    // wins.
    eng::GameObject *shown = nullptr, *hidden = nullptr;
    // Only active roots count, so a pooled screen put away is not found.
    for (eng::GameObject* o : eng::Engine::Get().FindAll(root)) {
        eng::Transform* t = rest.empty() ? &o->transform() : o->transform().Find(rest);
        if (!t || t->gameObject().IsPendingDestroy()) continue;
        (t->gameObject().ActiveInHierarchy() ? shown : hidden) = &t->gameObject();
    }
    return shown ? shown : hidden;
}

TapOutcome CheckTap(const eng::GameObject* control) {
    if (!control || control->IsPendingDestroy()) return TapOutcome::NotFound;
    if (!control->ActiveInHierarchy()) return TapOutcome::Hidden;
    const auto* rt = control->GetComponent<eng::RectTransform>();
    const eng::Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
    if (!canvas || !canvas->IsActiveAndEnabled() || FadedOut(*control)) return TapOutcome::Hidden;
    const eng::Rect r = rt->ScreenRect();
    // Written as a negated test so that a NaN size also counts as hidden.
    if (!(r.w > 0 && r.h > 0)) return TapOutcome::Hidden;
    if (!Usable(*control)) return TapOutcome::Disabled;
    const eng::Vec2 at = r.Center();
    const eng::Rect screen{0, 0, static_cast<float>(eng::Screen::Width()), static_cast<float>(eng::Screen::Height())};
    if (!screen.Contains(at)) return TapOutcome::OffScreen;
    // The point must land on the control or on a part of it that is no control of its own.
    const eng::GameObject* hit = eng::EventSystem::Raycast(at);
    if (!hit || !hit->transform().IsChildOf(control->transform())) return TapOutcome::Obstructed;
    // Climbs from the hit object and stops at the control, which is not tested itself; the
    // IsChildOf check above guarantees that the walk gets there.
    for (const eng::Transform* t = &hit->transform(); t != &control->transform(); t = t->Parent())
        if (Clickable(t->gameObject())) return TapOutcome::Obstructed;
    return TapOutcome::Tapped;
}

TapOutcome TapControl(eng::GameObject* control) {
    const TapOutcome outcome = CheckTap(control);
    if (outcome != TapOutcome::Tapped) return outcome;
    // A Tapped outcome implies that the RectTransform exists, so it is used without a null test.
    const eng::Vec2 at = control->GetComponent<eng::RectTransform>()->ScreenRect().Center();
    eng::EventSystem::PointerDown(kTapPointer, at);
    eng::EventSystem::PointerUp(kTapPointer, at);
    return outcome;
}

TapOutcome TapControl(std::string_view path) {
    eng::GameObject* control = FindControl(path);
    return control ? TapControl(control) : TapOutcome::NotFound;
}

} // namespace wg
