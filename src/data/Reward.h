#pragma once
// Common::Reward: one reward item, the loot unit of wave monsters and of the save data.
#include <cstdint>

#include "data/Enums.h"
#include "engine/serial/Reflect.h"

namespace wg::Common {

struct Reward {
    REWARD_TYPE type{};
    std::int32_t id{};
    std::int32_t amount{};
    bool operator==(const Reward&) const = default;
};
WG_RECORD(Reward, WG_FIELD(type), WG_FIELD(id), WG_FIELD(amount))

} // namespace wg::Common
