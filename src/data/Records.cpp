// Out-of-line helpers of the table records.
#include <string>

#include "data/DataManager.h"
#include "data/RoleTables.h"
#include "data/SkillTables.h"

namespace wg {

std::int32_t RoleGearData::EquipID(int slot) const {
    switch (slot) {
    case 1: return Equip1ID;
    case 2: return Equip2ID;
    case 3: return Equip3ID;
    case 4: return Equip4ID;
    case 5: return Equip5ID;
    case 6: return Equip6ID;
    default: return 0;
    }
}

// Slot("MP", 3) composes "MP3" and reads that property through the record's field list, so a
// caller can loop over slots. A stored 0 and an unknown name give the same result.
std::int32_t CombatConfigData::Slot(std::string_view prefix, int slot, std::string_view suffix) const {
    std::string name;
    // The 2 leaves room for a two-digit slot number; a longer one still works, as the string
    // grows.
    name.reserve(prefix.size() + suffix.size() + 2);
    name.append(prefix).append(std::to_string(slot)).append(suffix);
    return eng::serial::GetAs<std::int32_t>(*this, name).value_or(0);
}

const NumericData* NumericsData::operator[](std::int32_t id) const { return DataManager::Instance().DNumerics().get(id); }

NumericData NumericsData::GetOrZero(std::int32_t id) const {
    const NumericData* row = (*this)[id];
    // Returns a copy, so the result does not depend on the table's lifetime.
    return row ? *row : NumericData{};
}

} // namespace wg
