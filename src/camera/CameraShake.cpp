#include "camera/CameraShake.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsQuality.h"
#include "runtime/ComfortSettings.h"

namespace wg {

eng::Camera* CameraShake::Cam() {
    if (eng::Camera* c = mainCam.Get()) return c;
    return eng::Camera::Main();
}

void CameraShake::Awake() {
    // Take the offset off before anything of the next frame moves the camera.
    eng::Ref<CameraShake> self(this);
    eng::Engine::Get().AddPhaseHook(eng::Phase::Input, [self] {
        if (CameraShake* s = self.Get()) s->Restore();
    });
}

void CameraShake::Restore() {
    if (applied_ == eng::Vec3{}) return;
    if (eng::Camera* c = shaken_.Get()) {
        eng::Transform& t = c->transform();
        // Back to the exact unshaken position when nothing else moved the camera meanwhile
        // (adding and taking off a float offset does not always round back to it).
        t.SetPosition(t.Position() == shakenPos_ ? base_ : t.Position() - applied_);
    }
    applied_ = {};
    shaken_.Reset();
}

void CameraShake::Shake(float, float) {
    // The lowest quality keeps the camera still, and so does a player who switched the shake off.
    if (!eng::GraphicsQuality::CameraShake() || !ComfortSettings::ScreenShake()) return;
    impulseLeft_ = impulseDuration;
}

void CameraShake::Request(float amt, float length) {
    if (CameraShake* s = current_.Get(); s && s->IsActiveAndEnabled()) s->Shake(amt, length);
}

void CameraShake::OnEnable() { current_ = this; }

void CameraShake::DoShake() {
    if (shakeAmount <= 0 || !eng::GraphicsQuality::CameraShake() || !ComfortSettings::ScreenShake()) return;
    pending_ = {eng::Random::Range(-shakeAmount, shakeAmount), eng::Random::Range(-shakeAmount, shakeAmount), 0};
}

void CameraShake::StopShake() {
    CancelInvoke("DoShake");
    CancelInvoke("StopShake");
    pending_ = {};
    Restore();
}

void CameraShake::ShakeFor(float amount, float seconds) {
    shakeAmount = amount;
    InvokeRepeating("DoShake", 0, eng::kFixedStep / 2, [this] { DoShake(); });
    Invoke("StopShake", seconds, [this] { StopShake(); });
}

void CameraShake::LateUpdate() {
    const float dt = eng::Time::deltaTime();
    if (shakeLength > 0) {
        Shake(shakeAmount, shakeLength);
        shakeLength -= dt;
    }
    Restore();  // in case the offset was not taken off (a frame without the input phase)
    eng::Vec3 offset = pending_;
    pending_ = {};
    if (impulseLeft_ > 0) {
        float a = impulseDuration > 0 ? impulseStrength * (impulseLeft_ / impulseDuration) : 0;
        offset += eng::Vec3{eng::Random::Range(-a, a), eng::Random::Range(-a, a), 0};
        impulseLeft_ -= dt;
    }
    if (offset == eng::Vec3{}) return;
    eng::Camera* c = Cam();
    if (!c) return;
    eng::Transform& t = c->transform();
    base_ = t.Position();
    t.SetPosition(base_ + offset);
    shakenPos_ = t.Position();
    applied_ = offset;
    shaken_ = c;
}

void CameraShake::OnDisable() {
    if (current_.Get() == this) current_.Reset();
    pending_ = {};
    impulseLeft_ = 0;
    Restore();
}

void CameraShake::OnDestroy() { Restore(); }

void CameraShake::Fields(eng::FieldVisitor& v) {
    v.Field("mainCam", mainCam);
    v.Field("shakeAmount", shakeAmount);
    v.Field("shakeLength", shakeLength);
    v.Field("impulseStrength", impulseStrength);
    v.Field("impulseDuration", impulseDuration);
}

} // namespace wg
