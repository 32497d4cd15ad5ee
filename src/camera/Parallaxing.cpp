/*
 * Start derives one scale per layer from its depth and notes where the camera stands; Update turns
 * the camera's x movement since the previous frame into a shift of the layers. Both reach the
 * camera through Cam, which looks it up again when the kept reference is empty, and previousCamPos
 * carries the position from one frame to the next.
 */
#include "camera/Parallaxing.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace wg {

eng::GameObject* Parallaxing::Cam() {
    if (eng::GameObject* c = cam.Get()) return c;
    if (eng::Camera* main = eng::Camera::Main()) {
        cam = &main->gameObject();
        return cam.Get();
    }
    return nullptr;
}

void Parallaxing::Start() {
    parallaxScales.assign(backgrounds.size(), 0.f);
    for (size_t i = 0; i < backgrounds.size(); ++i)
        if (eng::GameObject* layer = backgrounds[i].Get()) parallaxScales[i] = -layer->transform().Position().z;
    if (eng::GameObject* c = Cam()) {
        previousCamPos = c->transform().Position();
        started_ = true;
    }
}

void Parallaxing::Update() {
    eng::GameObject* c = Cam();
    if (!c) return;
    eng::Vec3 camPos = c->transform().Position();
    if (!started_) {
        // The camera appeared after the start: begin measuring from here.
        previousCamPos = camPos;
        started_ = true;
        return;
    }
    const float factor = eng::Mathf::Clamp01(smoothing * eng::Time::deltaTime());
    const float moved = previousCamPos.x - camPos.x;
    // Layers added to backgrounds after Start have no scale yet, so the second bound leaves them
    // still.
    for (size_t i = 0; i < backgrounds.size() && i < parallaxScales.size(); ++i) {
        eng::GameObject* layer = backgrounds[i].Get();
        if (!layer) continue;
        eng::Vec3 p = layer->transform().Position();
        // With z 10 (scale -10), a camera step of +0.5 and factor 0.02 this adds -0.5 * -10 * 0.02
        // = 0.1.
        p.x += moved * parallaxScales[i] * factor;
        layer->transform().SetPosition(p);
    }
    previousCamPos = camPos;
}

void Parallaxing::Fields(eng::FieldVisitor& v) {
    v.ObjectRefs("backgrounds", backgrounds);
    v.Field("smoothing", smoothing);
}

} // namespace wg
