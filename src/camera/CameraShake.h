#pragma once
// CameraShake: small shakes of the main camera on hits.
//
// Shake(amt, length) fires one impulse of the component's own impulse emitter: for
// impulseDuration seconds the camera jitters by a random offset of up to impulseStrength on x and
// y, fading out linearly. Like a scene-authored emitter, the impulse's strength and duration are
// the component's settings; the two arguments are accepted for the callers and not used. While
// shakeLength is above 0 an impulse is fired every frame and shakeLength runs down.
//
// DoShake() (usually repeated with InvokeRepeating) jitters the camera by up to shakeAmount on x
// and y for one frame; StopShake() cancels the repetition and puts the camera back.
//
// The offset is added after the frame's movement (LateUpdate) and taken off again before the
// next frame's updates, so the follow camera never sees it and no shake can drift the view.
//
// Request(amt, length) is the entry for code that holds no reference to the component (skills,
// the battle master's slow motion): it shakes the enabled CameraShake of the scene, or does
// nothing when there is none. It fits a std::function<void(float, float)> hook as it is.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class Camera;
}

namespace wg {

class CameraShake : public eng::Component {
public:
    eng::Ref<eng::Camera> mainCam;  // the main camera when not set
    float shakeAmount = 0;
    float shakeLength = 0;
    // The impulse emitter's settings.
    float impulseStrength = 0.05f;
    float impulseDuration = 0.15f;

    void Shake(float amt, float length);
    static void Request(float amt, float length);
    // The enabled shake component that Request reaches (the last one enabled).
    static CameraShake* Current() { return current_.Get(); }
    void DoShake();
    void StopShake();
    // Repeats DoShake every frame with `amount` for `seconds`, then stops.
    void ShakeFor(float amount, float seconds);

    // The offset the camera carries at the moment (zero between frames' updates).
    eng::Vec3 AppliedOffset() const { return applied_; }
    bool ImpulseActive() const { return impulseLeft_ > 0; }

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    eng::Camera* Cam();
    void Restore();

    float impulseLeft_ = 0;
    eng::Vec3 pending_{};  // DoShake's offset for this frame
    eng::Vec3 applied_{};
    eng::Vec3 base_{}, shakenPos_{};  // the camera's position before and after the offset
    eng::Ref<eng::Camera> shaken_;  // the camera that carries applied_
    static inline eng::Ref<CameraShake> current_;
};

} // namespace wg
