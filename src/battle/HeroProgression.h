#pragma once
// Hero upgrades paid through the account: a trophy (gear) for one slot bought with gold, a quality
// promotion bought with gems once the rank's trophies are complete (it empties the trophies for
// the next rank), and a star bought with runes. Each upgrade rebuilds the controlled hero so the
// new values apply, refreshes the preparation screen and saves. Hero records come from
// GameMaster::CreateHero.
//
// HeroUpgrades is owned by the battle master; what it needs from the battle comes through
// ProgressionHooks, each of which may stay unset (the step is then skipped):
//   respawnPlayer(hero)  rebuilds the controlled unit from the hero's wrapper; returns the new unit
//   refreshPreparation() redraws the preparation screen (hero, trophies, stats)
//   controlledUnit()     the unit the player controls (the star promotion acts on its hero)
//   qualityFlagEffect()  the quality flag's effect object, played by a quality promotion
//
// Buying and promoting are routines (a 0.5 s effect plays before the change). Every requirement
// is checked before anything is charged and again after the effect; while one of them runs, a
// second start (a second tap) is ignored. A missing hero wrapper (a hero the account does not own)
// or a slot without gear changes nothing and says so in the log.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "account/Hero.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {
class GameObject;
}

namespace wg {

class Account;
class Role;

struct ProgressionHooks {
    std::function<Role*(Hero& hero)> respawnPlayer;
    std::function<void()> refreshPreparation;
    std::function<Role*()> controlledUnit;
    std::function<eng::GameObject*()> qualityFlagEffect;
};

// What the trophy panel needs of an equipment slot of the trophy screen. The slot component
// implements it on the slot object.
class ITrophySlot {
public:
    virtual ~ITrophySlot() = default;
    // Shows gear `gearId` in slot `index` of `hero`; `grey` when the hero does not own it yet.
    virtual void Init(std::int32_t gearId, bool grey, std::shared_ptr<Hero> hero, std::int32_t index) = 0;
    // Whether the slot offers its trophy for sale now (see TrophyCanBeBought).
    virtual bool CanBuy() const = 0;
    // The slot's effect object (played by buying and promoting); may be null.
    virtual eng::GameObject* Effect() const = 0;
};

// The rule a slot answers CanBuy with: a gear id that is not 0 and is in the gear table, not
// owned, and a hero whose level meets the gear's level requirement.
bool TrophyCanBeBought(std::int32_t gearId, bool owned, const Hero* hero);

class HeroUpgrades {
public:
    static constexpr float kEffectSeconds = 0.5f;
    static constexpr std::int32_t kMaxStars = 70;
    // From this rank on, slot 0 may stay empty for a promotion.
    static constexpr std::int32_t kSlotZeroOptionalRank = 12;

    explicit HeroUpgrades(Account& account);
    HeroUpgrades();  // the live account
    ~HeroUpgrades();
    HeroUpgrades(const HeroUpgrades&) = delete;
    HeroUpgrades& operator=(const HeroUpgrades&) = delete;

    ProgressionHooks Hooks;

    // The most recently made instance still alive (the battle master's), or nullptr.
    static HeroUpgrades* Current();

    // The account's wrapper of hero `tid`, or nullptr when the account does not own it.
    std::shared_ptr<Hero> FindHero(std::int32_t tid) const;

    // Gems a promotion from `rank` costs, runes a star from `stars` costs.
    static std::int32_t PromoteCost(std::int32_t rank);
    static std::int32_t StarCost(std::int32_t stars);
    // Whether the trophy slots that the rank requires are all filled: all six below rank 12,
    // slots 1 to 5 from rank 12 on.
    static bool HasRequiredTrophies(const Hero& hero);
    // The same from the slot states (true = filled, by slot).
    static bool HasRequiredTrophies(std::int32_t rank, const std::vector<bool>& filled);

    // Buys the trophy of `slot` for the hero with gold. `fire` is the slot's effect object.
    eng::Routine BuyTrophy(std::shared_ptr<Hero> hero, std::int32_t slot, eng::Ref<eng::GameObject> fire);
    // Promotes the hero's quality rank with gems. `trophies` are the six slot objects, whose
    // effects play with the quality flag's.
    eng::Routine PromoteHero(std::shared_ptr<Hero> hero, std::vector<eng::Ref<eng::GameObject>> trophies);
    // Adds a star to the controlled unit's hero with runes (up to 70).
    void PromoteHeroStars();

    // Whether a purchase or promotion is under way.
    bool Busy() const { return *running_ > 0; }

private:
    class RunGuard;
    void Respawn(Hero& hero);
    void Refresh();
    bool StillOwned(const std::shared_ptr<Hero>& hero) const;

    Account& account_;
    std::shared_ptr<int> running_ = std::make_shared<int>(0);
};

} // namespace wg
