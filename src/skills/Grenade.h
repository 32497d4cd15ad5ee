#pragma once
// A lobbed object: flies an arc (or a straight line) to the aim point over its ground shadow,
// following a Missle target when it has one, and on landing spawns its explosion template, whose
// damage area does the striking. It sits on a child of the pooled template root and returns that
// root itself when it lands or after 30 seconds in the air.
#include <string>

#include "engine/render/TrailRenderer.h"
#include "skills/Delivery.h"
#include "skills/IBullet.h"

namespace wg {

class Missle;
class Role;

class Grenade : public Delivery, public IBullet {
public:
    static constexpr float kLifetime = 30;
    static constexpr float kExplosionLifetime = 3;

    // ---- template settings
    std::string hitPrefab;        // explosion under "FX/"; the skill's is used only when this is ""
    float offsetX = 0;            // launch offset from the template root
    float offsetY = 0;
    float offsetYTarget = 0;      // landing point's height above the ground line
    eng::Ref<eng::GameObject> shadow;
    eng::Ref<eng::TrailRenderer> trail;  // optional streak
    InjuryType type = InjuryType::None;
    bool arc = true;
    float speed = 10;             // horizontal units per second
    float arcHeight = 2;

    // ---- run time
    float damage = 0;
    eng::Ref<Role> owner;
    float spawnTime = 0;
    float shadowXoffset = 0;
    int direction = 1;
    RoleSide targetSide = RoleSide::Enemy;
    Missle* missle = nullptr;
    eng::Vec3 targetPos;
    eng::Vec3 startPos;
    int trailBounceLastTime = 0;

    void Init(InjuryType type, float damage, float speed, Role* owner, const std::string& hitPrefab,
              eng::Vec2 canHitPoint, RoleSide targetSide) override;

    void Awake() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Step();
    void Explode();

    std::string templateHitPrefab_;
    float templateSpeed_ = 10;
};

} // namespace wg
