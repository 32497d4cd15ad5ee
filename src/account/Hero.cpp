/*
 * Applies the experience, gear and quality tables to the hero record that HeroData points at,
 * writing level, exp and gs straight into it. Rows are fetched from DataManager on each call, so a
 * missing row has its own answer in each function. Functions that use the record test HeroData
 * first and give a neutral result without one.
 */
#include "account/Hero.h"

#include <algorithm>
#include <limits>

#include "account/Account.h"
#include "data/DataManager.h"

namespace wg {

namespace {

std::int32_t SaturatedSum(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(a) + b,
                                                              std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

bool Hero::AddExp(std::int32_t exp, std::int32_t teamLevel) {
    if (!HeroData) return false;
    auto& dm = DataManager::Instance();
    const TeamLevelData* team = dm.TeamLevels().get(teamLevel);
    const std::int32_t cap = team ? team->MaxHeroLevel : teamLevel;
    Common::Hero& h = *HeroData;
    h.exp = SaturatedSum(h.exp, std::max(exp, 0));
    const auto& configs = dm.RoleConfigs();
    for (;;) {
        const RoleConfigData* row = configs.get(h.level);
        if (!row) return true;
        const std::int32_t need = row->Exp;
        if (h.exp <= need) return false;
        // Tested only when the bar is overfull. With a requirement of 100 and exp 130, a hero
        // below the cap gains a level and keeps 30; one at the cap is cut to 100.
        if (h.level >= cap) {
            h.exp = need;
            return true;
        }
        h.level += 1;
        h.exp = SaturatedSum(h.exp, -static_cast<std::int64_t>(need));
    }
}

bool Hero::AddExp(std::int32_t exp) {
    const Account& account = Account::Instance();
    return AddExp(exp, account.Data ? account.Data->level : 1);
}

std::int32_t Hero::ExpectEquip(std::int32_t pos) const {
    if (!HeroData || pos < 0 || pos >= kSlots) return 0;
    const auto* rows = DataManager::Instance().RoleGears().get(HeroData->tid);
    const RoleGearData* row = rows ? rows->get(HeroData->rank) : nullptr;
    // EquipID counts slots from 1, so position 0 asks for EquipID(1).
    return row ? row->EquipID(pos + 1) : 0;
}

bool Hero::isFullQuality() const {
    if (!HeroData) return true;
    const auto* rows = DataManager::Instance().RoleQualitys().get(HeroData->tid);
    if (!rows || rows->empty()) return true;
    // The empty test above keeps this step back from end() valid.
    const RoleQualityData& last = (rows->end() - 1)->second;
    return HeroData->rank >= last.Quality;
}

const Common::HeroEquip* Hero::ItemAt(std::int32_t slot) const {
    if (!HeroData || !HeroData->items) return nullptr;
    for (const auto& item : *HeroData->items)
        if (item.index == slot) return &item;
    return nullptr;
}

void Hero::AddPower(std::int32_t gs) {
    if (HeroData) HeroData->gs = SaturatedSum(HeroData->gs, gs);
}

} // namespace wg
