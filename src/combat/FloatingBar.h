#pragma once
// The small health bar over every unit. `healthBarRect` and `healthBarDamage` are fill objects
// whose x scale is their fill (their sprites have the pivot on the left edge); the trailing damage
// fill shrinks towards the health fill after a hit, and the bar hides itself `lifeTime` seconds
// after the last change.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace wg {

class FloatingBar : public eng::Component {
public:
    static constexpr float flashTime = 1.0f;
    static constexpr float lifeTime = 3.0f;

    eng::Ref<eng::GameObject> healthBar;        // the bar's root, shown and hidden
    eng::Ref<eng::GameObject> healthBarRect;    // fill of the current health
    eng::Ref<eng::GameObject> healthBarDamage;  // fill of the trailing damage
    eng::Ref<eng::GameObject> healthText;       // optional label
    float disappearTime = 1;

    void SetHealth(float current, float maximum);
    void Show(int orientation) { (void)orientation; }
    float HealthFill() const { return health_; }
    float DamageFill() const { return damage_; }
    bool Shown() const;

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Apply();
    float health_ = 1;
    float damage_ = 1;
};

} // namespace wg
