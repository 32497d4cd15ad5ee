/*
 * Compares the toggle with the off image once per update instead of listening for changes; without
 * either of them it does nothing.
 */
#include "ui/ToggleOffCheckmark.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

namespace wg {

void ToggleOffCheckmark::Awake() { toggle = GetComponent<eng::Toggle>(); }

void ToggleOffCheckmark::Update() {
    eng::Toggle* t = toggle.Get();
    eng::Image* off = CheckmarkOff.Get();
    if (!t || !off) return;
    bool show = !t->isOn();
    // SetActive is called only when the state really differs.
    if (off->gameObject().ActiveSelf() != show) off->gameObject().SetActive(show);
}

void ToggleOffCheckmark::Fields(eng::FieldVisitor& v) { v.Field("CheckmarkOff", CheckmarkOff); }

} // namespace wg
