#pragma once
// The runtime wrapper of one owned hero: it refers to the hero's record in the live account (the
// same object, not a copy), so a change made through either is saved with the account. It answers
// the table questions about the hero (experience per level, the trophy a slot takes at the current
// quality rank, whether the last quality tier is reached) and holds its power value.
//
// None of these operations saves: the caller saves once its whole change is made.
#include <cstdint>

#include "account/SaveData.h"

namespace wg {

class Hero {
public:
    static constexpr int kSlots = 6;

    Hero() = default;
    explicit Hero(Common::Hero& data) : HeroData(&data) {}
    Common::Hero* HeroData = nullptr;

    void setup(Common::Hero& hero) { HeroData = &hero; }

    // Adds experience and raises the level while the experience exceeds the level's requirement
    // (the rest carries over), up to the cap the team level allows: the `MaxHeroLevel` of the team
    // level's record, or the team level itself when it has none. At the cap the experience is held
    // at the requirement (a full bar). Returns true when the hero stopped at its cap or at a level
    // without an experience record. Negative amounts add nothing.
    bool AddExp(std::int32_t exp, std::int32_t teamLevel);
    // The same with the team level of the live account.
    bool AddExp(std::int32_t exp);

    // The gear id slot `pos` (0..5) takes at the hero's current rank; 0 when the tables have no
    // gear row for the hero or the rank, or the position is outside 0..5.
    std::int32_t ExpectEquip(std::int32_t pos) const;
    // Whether the rank has reached the Quality of the hero's last quality row (table order). A
    // hero without quality rows has no tier to reach and counts as full.
    bool isFullQuality() const;

    // The trophy of slot `slot`, or nullptr.
    const Common::HeroEquip* ItemAt(std::int32_t slot) const;

    std::int32_t GetPower() const { return HeroData ? HeroData->gs : 0; }
    void SetPower(std::int32_t newGs) {
        if (HeroData) HeroData->gs = newGs;
    }
    void AddPower(std::int32_t gs);
    bool NeedShowHint() const { return false; }
};

} // namespace wg
