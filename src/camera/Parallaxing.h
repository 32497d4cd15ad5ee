#pragma once
// Parallaxing: scrolls background layers against the camera's sideways movement. Each layer's
// scale is minus its z; every frame a layer moves along x by
//     (previous camera x - camera x) * scale * clamp(smoothing * frame time, 0, 1)
// so a layer at depth z follows the camera by z times the camera's movement, scaled by the
// clamped smoothing factor: deep layers (large z, drawn first) keep up with the camera and seem
// far away, shallow ones stay with the battlefield.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class GameObject;
}

namespace wg {

class Parallaxing : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> backgrounds;
    std::vector<float> parallaxScales;  // one per layer, set when the component starts
    float smoothing = 1;
    eng::Ref<eng::GameObject> cam;      // the main camera's object when not set
    eng::Vec3 previousCamPos{};

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    eng::GameObject* Cam();
    bool started_ = false;
};

} // namespace wg
