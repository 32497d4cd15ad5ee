#pragma once
// The account's view of the configuration tables, served by the data manager.
#include "account/Account.h"

namespace wg {

class DataManagerTables final : public IAccountTables {
public:
    std::int32_t WaveGroupCount() const override;
    // Before the hero table is loaded every hero counts as known, so nothing is hidden by mistake.
    bool HasHero(std::int32_t tid) const override;
};

} // namespace wg
