#pragma once
// Draws the "off" look of a toggle: the CheckmarkOff image is shown exactly while the toggle on
// the same object is off (its own checkmark shows the "on" look).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Image;
class Toggle;
} // namespace eng

namespace wg {

class ToggleOffCheckmark : public eng::Component {
public:
    eng::Ref<eng::Toggle> toggle;
    eng::Ref<eng::Image> CheckmarkOff;

    void Awake() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;
};

} // namespace wg
