/*
 * Carries out the three paid hero upgrades on the account's hero records. Trophy purchase and
 * quality promotion are coroutines that check, play an effect, wait, and check again before
 * changing the record; the star upgrade runs straight through. The two coroutines share one
 * running counter, which keeps them from overlapping. After a successful change the hero is
 * respawned first, then the preparation screen is refreshed and the account saved.
 */
#include "battle/HeroProgression.h"

#include <algorithm>
#include <limits>
#include <string>

#include "account/Account.h"
#include "combat/Role.h"
#include "data/DataManager.h"
#include "engine/core/GameObject.h"
#include "runtime/Debug.h"

namespace wg {

namespace {

// Each constructor points this at its own instance, and a destructor clears it only if it still
// points there, so destroying an older instance leaves a newer one current.
HeroUpgrades* gCurrent = nullptr;

std::string Str(std::int64_t v) { return std::to_string(v); }

// Saturates instead of wrapping: a rank of 300,000,000 would cost 3,000,000,000, which becomes
// 2,147,483,647.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Switching off first makes an effect that is still active go through activation again.
void Restart(eng::GameObject* effect) {
    if (!effect) return;
    effect->SetActive(false);
    effect->SetActive(true);
}

void Stop(eng::GameObject* effect) {
    if (effect) effect->SetActive(false);
}

// Null when the slot object is gone or has no ITrophySlot component; Restart and Stop both accept
// that.
eng::GameObject* SlotEffect(const eng::Ref<eng::GameObject>& slot) {
    eng::GameObject* o = slot.Get();
    if (!o) return nullptr;
    if (auto* s = o->GetComponent<ITrophySlot>()) return s->Effect();
    return nullptr;
}

} // namespace

// Counts a running purchase or promotion for as long as the routine's frame lives, so that a
// routine ended early (its object deactivated) does not leave the upgrades blocked.
class HeroUpgrades::RunGuard {
public:
    // Holding a share of the counter keeps it valid even if the routine's frame outlives the
    // HeroUpgrades that started it.
    explicit RunGuard(std::shared_ptr<int> counter) : counter_(std::move(counter)) { ++*counter_; }
    ~RunGuard() { --*counter_; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    std::shared_ptr<int> counter_;
};

// The price plays no part here; whether the gold suffices shows only when BuyTrophy charges it.
bool TrophyCanBeBought(std::int32_t gearId, bool owned, const Hero* hero) {
    if (owned || gearId == 0 || !hero || !hero->HeroData) return false;
    const GearData* gear = DataManager::Instance().Gears().get(gearId);
    return gear && hero->HeroData->level >= gear->LevelRequirement;
}

HeroUpgrades::HeroUpgrades(Account& account) : account_(account) { gCurrent = this; }
HeroUpgrades::HeroUpgrades() : HeroUpgrades(Account::Instance()) {}
HeroUpgrades::~HeroUpgrades() {
    if (gCurrent == this) gCurrent = nullptr;
}

HeroUpgrades* HeroUpgrades::Current() { return gCurrent; }

std::shared_ptr<Hero> HeroUpgrades::FindHero(std::int32_t tid) const {
    for (const auto& h : account_.Heroes)
        if (h && h->HeroData && h->HeroData->tid == tid) return h;
    return nullptr;
}

std::int32_t HeroUpgrades::PromoteCost(std::int32_t rank) { return Clamp32(static_cast<std::int64_t>(rank) * 10); }
std::int32_t HeroUpgrades::StarCost(std::int32_t stars) { return Clamp32(static_cast<std::int64_t>(stars) * 10); }

// Slots beyond the end of `filled` count as empty. With only slot 0 empty, rank 11 fails and rank
// 12 passes; any other empty slot fails at every rank.
bool HeroUpgrades::HasRequiredTrophies(std::int32_t rank, const std::vector<bool>& filled) {
    for (int slot = 0; slot < Hero::kSlots; ++slot) {
        const bool has = slot < static_cast<int>(filled.size()) && filled[static_cast<std::size_t>(slot)];
        if (!has && (rank < kSlotZeroOptionalRank || slot != 0)) return false;
    }
    return true;
}

bool HeroUpgrades::HasRequiredTrophies(const Hero& hero) {
    if (!hero.HeroData) return false;
    std::vector<bool> filled(Hero::kSlots, false);
    for (int slot = 0; slot < Hero::kSlots; ++slot) filled[static_cast<std::size_t>(slot)] = hero.ItemAt(slot) != nullptr;
    return HasRequiredTrophies(hero.HeroData->rank, filled);
}

void HeroUpgrades::Respawn(Hero& hero) {
    if (Hooks.respawnPlayer) Hooks.respawnPlayer(hero);
}

void HeroUpgrades::Refresh() {
    if (Hooks.refreshPreparation) Hooks.refreshPreparation();
}

// Compares the wrapper itself, not just the tid, so a wrapper left over from before the account's
// heroes were replaced no longer counts as owned.
bool HeroUpgrades::StillOwned(const std::shared_ptr<Hero>& hero) const {
    return hero && hero->HeroData && FindHero(hero->HeroData->tid) == hero;
}

eng::Routine HeroUpgrades::BuyTrophy(std::shared_ptr<Hero> hero, std::int32_t slot, eng::Ref<eng::GameObject> fire) {
    // Must come before the guard is made, since the guard raises the very counter Busy reads.
    if (Busy()) {
        Debug::Log("BuyTrophy ignored: an upgrade is under way");
        co_return;
    }
    RunGuard guard(running_);
    if (!StillOwned(hero)) {
        Debug::LogWarning("BuyTrophy: the hero is not owned; nothing is bought");
        co_return;
    }
    const std::int32_t tid = hero->HeroData->tid;
    Debug::Log("Buy " + Str(tid) + "-" + Str(slot));
    if (slot < 0 || slot >= Hero::kSlots) {
        Debug::LogWarning("BuyTrophy: slot " + Str(slot) + " does not exist; nothing is bought");
        co_return;
    }
    if (hero->ItemAt(slot)) co_return;

    const std::int32_t gearId = hero->ExpectEquip(slot);
    const GearData* gear = gearId != 0 ? DataManager::Instance().Gears().get(gearId) : nullptr;
    if (!gear) {
        Debug::LogWarning("BuyTrophy: hero " + Str(tid) + " has no gear for slot " + Str(slot) + " at rank " +
                          Str(hero->HeroData->rank) + (gearId != 0 ? " (gear " + Str(gearId) + " is not in the gear table)" : "") +
                          "; nothing is bought");
        co_return;
    }
    if (hero->HeroData->level < gear->LevelRequirement) {
        Debug::Log("BuyTrophy: hero " + Str(tid) + " level " + Str(hero->HeroData->level) + " is below the level " +
                   Str(gear->LevelRequirement) + " gear " + Str(gearId) + " requires");
        Refresh();
        account_.Save();
        co_return;
    }

    Restart(fire.Get());
    // Other code runs during this wait. No gold has been taken yet, so giving up afterwards needs
    // no refund.
    co_await eng::WaitForSeconds{kEffectSeconds};
    Stop(fire.Get());

    // The account may have been replaced, the hero promoted, the slot filled or the tables
    // reloaded meanwhile.
    gear = DataManager::Instance().Gears().get(gearId);
    // Comparing ExpectEquip with the gear id from before the wait catches a hero whose slot now
    // calls for different gear.
    if (!gear || !StillOwned(hero) || hero->ItemAt(slot) || hero->ExpectEquip(slot) != gearId ||
        hero->HeroData->level < gear->LevelRequirement) {
        Debug::LogWarning("BuyTrophy: hero " + Str(tid) + " slot " + Str(slot) + " changed during the purchase; nothing is bought");
        Refresh();
        co_return;
    }
    Common::HeroEquip item;
    item.index = slot;
    item.itemid = gearId;
    item.exp = 0;
    // The max keeps a negative table price from crediting gold. The item is added only if the
    // charge succeeds; the refresh and save below run either way.
    if (account_.AddGold(-std::max(gear->BuyPrice, 0))) {
        // The item list is optional in the record and is created on the first purchase.
        if (!hero->HeroData->items) hero->HeroData->items.emplace();
        hero->HeroData->items->push_back(item);
        Respawn(*hero);
    }
    Refresh();
    account_.Save();
}

eng::Routine HeroUpgrades::PromoteHero(std::shared_ptr<Hero> hero, std::vector<eng::Ref<eng::GameObject>> trophies) {
    if (Busy()) {
        Debug::Log("PromoteHero ignored: an upgrade is under way");
        co_return;
    }
    RunGuard guard(running_);
    if (!StillOwned(hero)) {
        Debug::LogWarning("PromoteHero: the hero is not owned; nothing changes");
        co_return;
    }
    Common::Hero& data = *hero->HeroData;
    const std::int32_t tid = data.tid;
    // Copied by value so that the check after the wait can tell whether the rank moved.
    const std::int32_t rank = data.rank;
    Debug::Log("PromoteHero " + Str(tid));
    if (hero->isFullQuality()) {
        Debug::Log("PromoteHero: hero " + Str(tid) + " is at full quality");
        co_return;
    }
    if (!HasRequiredTrophies(*hero)) {
        Debug::Log("PromoteHero: hero " + Str(tid) + " lacks trophies for rank " + Str(rank));
        co_return;
    }
    const std::int32_t cost = PromoteCost(rank);
    // Unlike the gold for a trophy, the gems are taken before the effect, so a failed check after
    // the wait has to give them back.
    if (!account_.AddGem(-cost)) {
        Debug::Log("Not enougth gems to PromoteHero " + Str(tid));
        co_return;
    }

    for (const auto& t : trophies) Restart(SlotEffect(t));
    if (Hooks.qualityFlagEffect) Restart(Hooks.qualityFlagEffect());
    co_await eng::WaitForSeconds{kEffectSeconds};
    // The effect objects are looked up again: they may be gone after the wait.
    for (const auto& t : trophies) Stop(SlotEffect(t));
    if (Hooks.qualityFlagEffect) Stop(Hooks.qualityFlagEffect());

    // Goes through the wrapper again instead of using `data`, because the record may have been
    // replaced during the wait.
    if (!StillOwned(hero) || hero->HeroData->rank != rank || hero->isFullQuality() || !HasRequiredTrophies(*hero)) {
        Debug::LogWarning("PromoteHero: hero " + Str(tid) + " changed during the promotion; the gems are returned");
        // Returns exactly the amount charged, which was worked out from the old rank.
        account_.AddGem(cost);
        Refresh();
        co_return;
    }
    // Leaves an empty list, so the trophies are used up. Both the list and the rank change before
    // Respawn, which rebuilds the unit from this record.
    hero->HeroData->items.emplace();
    hero->HeroData->rank += 1;
    Respawn(*hero);
    Refresh();
    Debug::Log("Promoted to " + Str(hero->HeroData->rank));
    account_.Save();
}

// There is no wait in here, so one round of checks is enough and no guard is taken.
void HeroUpgrades::PromoteHeroStars() {
    Role* unit = Hooks.controlledUnit ? Hooks.controlledUnit() : nullptr;
    if (!unit) {
        Debug::LogWarning("PromoteHeroStars: no controlled hero; nothing changes");
        return;
    }
    const std::int32_t tid = unit->Hero.tid;
    // Only the tid comes from the unit; the star goes to the account's own record, which is the
    // one saved.
    std::shared_ptr<Hero> hero = FindHero(tid);
    Debug::Log("PromoteHeroStar " + Str(tid));
    if (!hero) {
        Debug::LogWarning("PromoteHeroStars: hero " + Str(tid) + " is not owned; nothing changes");
        return;
    }
    Common::Hero& data = *hero->HeroData;
    if (data.stars >= kMaxStars) {
        Debug::Log("Already max " + Str(data.stars) + " PromoteHeroStars " + Str(tid));
        return;
    }
    // The cost follows the stars held before the upgrade: going from 5 to 6 takes 50 runes.
    if (!account_.AddRune(-StarCost(data.stars))) {
        Debug::Log("Not enougth runes to PromoteHeroStars " + Str(tid));
        return;
    }
    data.stars += 1;
    Respawn(*hero);
    Refresh();
    Debug::Log("PromotedStar to " + Str(data.stars));
    account_.Save();
}

} // namespace wg
