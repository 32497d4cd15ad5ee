/*
 * Answers the account's table questions from the DataManager singleton, afresh on each call.
 */
#include "account/DataManagerTables.h"

#include "data/DataManager.h"

namespace wg {

std::int32_t DataManagerTables::WaveGroupCount() const {
    return static_cast<std::int32_t>(DataManager::Instance().Waves().size());
}

bool DataManagerTables::HasHero(std::int32_t tid) const {
    const auto& roles = DataManager::Instance().Roles();
    // An empty role table accepts every id, so no hero is hidden for lack of data.
    return roles.empty() || roles.contains(tid);
}

} // namespace wg
