/*
 * Update is the driver: without a target it searches for one at intervals, otherwise it runs
 * Follow and then EaseCameraSize. The mode setters mostly write parameters through Framing, so a
 * switch shows gradually over the next frames. The last followed position, the smoothing velocity
 * and the look-ahead carry over from frame to frame and across mode switches.
 */
#include "camera/Camera2DFollow.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace wg {

using eng::Mathf::Clamp;
using eng::Mathf::Clamp01;

void Camera2DFollow::Framing(float size, float damp, float lookAhead, float returnSpeed, float threshold) {
    camSize = size;
    damping = damp;
    lookAheadFactor = lookAhead;
    lookAheadReturnSpeed = returnSpeed;
    lookAheadMoveThreshold = threshold;
}

// Only x survives the jump. Since staticY is set and Follow leaves z alone, the new height and
// depth then hold.
void Camera2DFollow::SetMenuMode() {
    Framing(1.5f, 0.1f, 0, 0, 0.05f);
    staticY = true;
    eng::Vec3 p = transform().Position();
    transform().SetPosition({p.x, 0.4f, -10.f});
}

void Camera2DFollow::SetWaitingMode() {
    Framing(3.5f, 0.1f, 0, 0, 0.05f);
    staticY = false;
}

// The other mode setters do not touch target, so the camera stays on the victim until target is
// changed or its object is gone.
void Camera2DFollow::SetFatalityMode(eng::GameObject* victim) {
    Framing(1.f, 0.01f, 0, 0, 0);
    target = victim;
    staticY = false;
}

void Camera2DFollow::SetBattleMode() {
    switch (battleModeType) {
    case CameraBattleMode::soft: Framing(3.79f, 1.f, 5.f, 5.f, 0.03f); break;
    case CameraBattleMode::medium: Framing(3.79f, 0.5f, 2.5f, 10.f, 0); break;
    case CameraBattleMode::hard: Framing(3.79f, 0, 0, 20.f, 0); break;
    default: return;  // an unknown stored value leaves the framing as it is
    }
    staticY = false;
}

// Zero counts as forward. Out-of-range values rejoin the cycle: a stored 7 becomes 0 going forward
// and 2 going back.
void Camera2DFollow::StepBattleMode(int direction) {
    int m = static_cast<int>(battleModeType);
    m = direction >= 0 ? (m >= 2 || m < 0 ? 0 : m + 1) : (m <= 0 || m > 2 ? 2 : m - 1);
    battleModeType = static_cast<CameraBattleMode>(m);
    eng::Prefs::SetInt(kCameraModeKey, m);
    eng::Prefs::Save();
}

void Camera2DFollow::Start() {
    // The cast does not check the stored number; SetBattleMode and StepBattleMode both handle
    // values outside 0 to 2.
    battleModeType = static_cast<CameraBattleMode>(eng::Prefs::GetInt(kCameraModeKey, 1));
    if (eng::GameObject* t = target.Get()) {
        lastTargetPosition = t->transform().Position();
        offsetZ = transform().Position().z - lastTargetPosition.z;
    }
    // Without a parent, the camera is moved by its own follow and not carried along by another
    // object.
    transform().SetParent(nullptr, true);
}

void Camera2DFollow::Update() {
    const float dt = eng::Time::deltaTime();
    eng::GameObject* t = target.Get();
    if (!t) {
        if (eng::Time::time() < nextTimeToSearch) return;
        nextTimeToSearch = eng::Time::time() + kSearchInterval;
        if (findHero) {
            if (eng::GameObject* hero = findHero()) {
                target = hero;
                // Start from where the hero is, so finding it is not taken as a movement.
                lastTargetPosition = hero->transform().Position();
            }
        }
        // Following begins on the next update, even when a hero was just found.
        return;
    }
    Follow(dt);
    EaseCameraSize(dt);
}

// Needs a live target, which Update has checked. A staticPosition with a real z replaces the
// target's position as the point followed.
void Camera2DFollow::Follow(float dt) {
    eng::GameObject* t = target.Get();
    eng::Vec3 followed = staticPosition.z != kNoStaticPosition ? staticPosition : t->transform().Position();

    float moveX = followed.x - lastTargetPosition.x;
    // The threshold is a distance per frame, not a speed. In the soft mode a move of 0.04 passes
    // 0.03 and sets the look-ahead to 5; at rest it shrinks by 5 units a second, so it is gone
    // after one second.
    if (std::fabs(moveX) > lookAheadMoveThreshold) {
        lookAheadPos = {lookAheadFactor * eng::Mathf::Sign(moveX), 0, 0};
    } else {
        // Only x is ever set, so moving the vector toward zero is moving x.
        lookAheadPos.x = eng::Mathf::MoveTowards(lookAheadPos.x, 0, dt * lookAheadReturnSpeed);
        lookAheadPos.y = lookAheadPos.z = 0;
    }

    eng::Vec3 aim = followed + lookAheadPos + eng::Vec3{0, 0, offsetZ};
    eng::Vec3 pos = transform().Position();
    eng::Vec3 next = pos;
    next.x = eng::Mathf::SmoothDamp(pos.x, aim.x, currentVelocity.x, damping, dt);
    float y = eng::Mathf::SmoothDamp(pos.y, aim.y, currentVelocity.y, damping, dt);
    // The clamp acts on the smoothed height, not on the aim.
    next.y = staticY ? pos.y : Clamp(y, minY, maxY);
    transform().SetPosition(next);  // z stays
    lastTargetPosition = followed;
}

void Camera2DFollow::EaseCameraSize(float dt) {
    eng::Camera* cam = eng::Camera::Main();
    if (!cam || cam->orthographicSize == camSize) return;
    float v = cam->orthographicSize;
    // The clamp stops a long frame from overshooting. Going from 1.5 to 3.79 with dt 0.02, the
    // step is 2.29 * 0.016, about 0.037.
    v += (camSize - v) * Clamp01(dt * kSizeEasing);
    // Easing alone only creeps closer; the snap makes the sizes equal, so the early return above
    // can take over.
    if (std::fabs(camSize - v) < kSizeSnap) v = camSize;
    cam->orthographicSize = v;
}

// The battle mode is not among the fields because Start reads it from the preferences.
void Camera2DFollow::Fields(eng::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("damping", damping);
    v.Field("lookAheadFactor", lookAheadFactor);
    v.Field("lookAheadReturnSpeed", lookAheadReturnSpeed);
    v.Field("lookAheadMoveThreshold", lookAheadMoveThreshold);
    v.Field("yPosRestriction", yPosRestriction);
    v.Field("staticY", staticY);
    v.Field("maxY", maxY);
    v.Field("minY", minY);
    v.Field("camSize", camSize);
    v.Field("staticPosition", staticPosition);
}

} // namespace wg
