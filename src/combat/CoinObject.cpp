#include "combat/CoinObject.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>

#include "combat/CombatHooks.h"
#include "combat/Role.h"
#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "runtime/ObjectPoolManager.h"
#include "engine/audio/Audio.h"
#include "runtime/SoundNames.h"

namespace wg {

void CoinObject::Awake() { animator = eng::Ref<eng::Animator>(gameObject().GetComponent<eng::Animator>()); }

void CoinObject::Init(const Common::Reward& r) {
    reward = r;
    bornTime = eng::Time::time() + lifeTime;
}

void CoinObject::Effect(std::string_view name) {
    if (eng::Animator* a = animator.Get()) a->SetTrigger(name);
}

void CoinObject::Update() {
    if (bornTime < eng::Time::time()) {
        eng::Transform* p = transform().Parent();
        ObjectPoolManager::Unspawn(p ? &p->gameObject() : &gameObject());
    }
}

void CoinObject::OnTriggerEnter2D(eng::Collider2D& other) {
    if (!other.gameObject().CompareTag("Player") || !reward) return;
    // Only a living unit collects: a collider of the player's side that is not a unit, or a hero
    // in its death routine, leaves the loot where it lies instead of swallowing it unpaid.
    Role* collector = other.gameObject().GetComponentInParent<Role>();
    if (!collector || !collector->IsAlive()) return;
    const Common::Reward r = *reward;
    reward.reset();
    bornTime = eng::Time::time() + pickupTime;
    eng::audio::Play(sound::LootSound(r.type));
    using enum Common::REWARD_TYPE;
    auto credit = [collector](const Common::Reward& what) {
        if (CombatHooks::addBattleReward) CombatHooks::addBattleReward(collector, what);
    };
    if (r.type == REWARD_TYPE_CHEST) {
        Effect("OpenChest");
        credit({REWARD_TYPE_DIAMOND, r.id, r.amount});
        credit({REWARD_TYPE_MERCURY, r.id, r.amount});
        const float w = eng::Random::Value();
        // Up to 1000 times the chest's amount: counted wide, cut to what a reward can hold.
        const std::int64_t gold = std::int64_t{r.amount} * (static_cast<std::int64_t>(std::trunc(1000 * w)) + 1);
        credit({REWARD_TYPE_GOLD, r.id,
                static_cast<std::int32_t>(std::clamp<std::int64_t>(gold, std::numeric_limits<std::int32_t>::min(),
                                                                   std::numeric_limits<std::int32_t>::max()))});
    } else if (r.type == REWARD_TYPE_HP) {
        Effect("PickUp");
        collector->Heal(static_cast<float>(r.amount));
    } else {
        Effect("PickUp");
        credit(r);
    }
}

void CoinObject::Fields(eng::FieldVisitor& v) {
    v.Field("lifeTime", lifeTime);
    v.Field("pickupTime", pickupTime);
}

} // namespace wg
