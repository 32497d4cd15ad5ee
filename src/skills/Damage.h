#pragma once
// A damage area on an effect template: a slash, an explosion, a pool of fire, an aura that follows
// its caster. It strikes what its trigger collider touches, once per contact (damageRate 0) or
// repeatedly at damageRate strikes per second, and may chain a further effect (another area, or a
// homing projectile) onto each unit it strikes.
//
// Two initialisers: the delivery one (a skill's BulletFX or HitFX), after which the area lives for
// one physics step unless its object carries an UnspawnTimer, and the one hit effects use, with an
// explicit lifetime. Keep the component on the pooled root of its template.
#include <map>
#include <string>
#include <vector>

#include "skills/Delivery.h"
#include "skills/IBullet.h"

namespace wg {

class Role;

class Damage : public Delivery, public IBullet {
public:
    // ---- template settings
    float damage = 0;
    bool trigger = false;
    float damageRate = 1;
    std::string hitPrefab;
    float offsetX = 0;
    float offsetY = 0;
    InjuryType type = InjuryType::None;
    std::vector<SkillsEffects> effects;
    std::vector<float> effectsValues;
    float camShakeAmt = 0;
    float camShakeLength = 0;
    bool randomDir = true;
    bool rotateToTarget = false;
    bool connectedToOwner = false;
    bool interruptable = false;

    // ---- run time
    eng::Ref<Role> owner;
    std::map<std::uint32_t, float> lastTimeDamages;  // by collider id
    RoleSide targetSide = RoleSide::Enemy;

    // The delivery initialiser (`speed` is not used).
    void Init(InjuryType type, float damage, float speed, Role* owner, const std::string& hitPrefab,
              eng::Vec2 canHitPoint, RoleSide targetSide) override;
    // The hit-effect initialiser: the template's own damage wins when it has one.
    void Init(InjuryType type, float damage, Role* owner, float timeToLife, RoleSide targetSide);

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter2D(eng::Collider2D& other) override;
    void OnTriggerStay2D(eng::Collider2D& other) override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Place();
    void Shake() const;
    void Start(InjuryType type, Role* owner, RoleSide targetSide);
    void Strike(eng::Collider2D& other, Role& r);
    void Effects(Role& r);
    void ShowHitEffect(eng::Collider2D& struck);

    float templateDamage_ = 0;
    std::string templateHitPrefab_;
    eng::Vec3 templateLocal_;
    std::string ownerTag_;
    bool attached_ = false;
};

} // namespace wg
