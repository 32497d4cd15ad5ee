#pragma once
// A pickup on the battlefield (gems, gold, runes, a chest or a heart). It lies for `lifeTime`
// seconds and pays out once, to the first unit of the player's side that walks over it; then it
// plays its pick-up animation for `pickupTime` seconds and its template root goes back to the pool.
#include <optional>
#include <string_view>

#include "data/Reward.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Animator;
}

namespace wg {

class CoinObject : public eng::Component {
public:
    float lifeTime = 10;
    float pickupTime = 0.5f;
    float bornTime = 0;
    std::optional<Common::Reward> reward;  // empty once collected
    eng::Ref<eng::Animator> animator;

    void Init(const Common::Reward& r);
    // Sets the pickup's animator trigger `name`.
    void Effect(std::string_view name);

    void Awake() override;
    void Update() override;
    void OnTriggerEnter2D(eng::Collider2D& other) override;
    void Fields(eng::FieldVisitor& v) override;
};

} // namespace wg
