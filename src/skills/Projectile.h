#pragma once
// A missile of a ranged skill: flies from the caster's muzzle to the aim point in a straight line
// or an arc over a ground shadow, strikes the first suitable unit its trigger touches (or, with
// triggerOnlyWhenArrived, the units standing where it lands), shows its hit effect, which may
// carry a damage area of its own, and goes back to the pool. With a Missle on the same object it
// follows that target instead.
//
// It sits on a child of the pooled template root; `bullet` (the visible missile) and `shadow` are
// other objects of the template. The trigger collider is on the projectile's own object, which
// travels along the ground line under the missile.
#include <string>
#include <vector>

#include "engine/render/TrailRenderer.h"
#include "skills/Delivery.h"
#include "skills/IBullet.h"

namespace wg {

class Missle;
class Role;

class Projectile : public Delivery, public IBullet {
public:
    // ---- template settings
    eng::Ref<eng::GameObject> bullet;
    eng::Ref<eng::GameObject> shadow;
    eng::Ref<eng::TrailRenderer> trail;  // optional streak behind the missile
    std::string hitPrefab;
    bool randomHit = true;
    bool triggerOnlyWhenArrived = false;
    bool fallDownOnArrived = false;  // not read
    float offsetX = 0;
    float offsetY = 0;
    InjuryType type = InjuryType::None;
    std::vector<SkillsEffects> effects;
    std::vector<float> effectsValues;
    float distanceScale = 0;
    bool rotateForward = false;
    bool arc = false;
    bool effectOnArrive = false;
    float speed = 1;

    // ---- run time
    eng::Ref<Role> owner;
    RoleSide targetSide = RoleSide::Enemy;
    float damage = 0;
    float spawnTime = 0;
    float shadowXoffset = 0;
    int direction = 1;
    eng::Vec3 startPos;
    eng::Vec3 targetPos;
    int trailBounceLastTime = 0;
    float trailWidthBase = 1, trailTimeBase = 1;  // the trail's width and lifetime in the template
    float arcHeight = 2;
    float bulletArrived = 0;
    Missle* missle = nullptr;

    void Init(InjuryType type, float damage, float speed, Role* owner, const std::string& hitPrefab,
              eng::Vec2 canHitPoint, RoleSide targetSide) override;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter2D(eng::Collider2D& other) override;
    void OnTriggerStay2D(eng::Collider2D& other) override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void FlightStep();
    void Touch(eng::Collider2D& other);
    void ShowHitEffect();
    void UpdateHomingTarget();
    eng::Transform* BulletT();

    std::string templateHitPrefab_;
    float templateSpeed_ = 1;
    eng::Vec3 aimPos_;  // where the skill aimed, for a missile that loses its target
    std::string ownerTag_;
    float ownerScale_ = 1;
};

// Turns `t` to point along (x, y) as seen in its parent's space; identity for a vector shorter
// than 1e-5, mirrored upright (negative y scale) when pointing backwards.
void OrientAlong(eng::Transform& t, float x, float y);

} // namespace wg
