#pragma once
// The numeric constants table (DNumerics, resource "Data/Numbric") and its indexer, and the
// attribute transfer rule record.
#include <cstdint>

#include "data/Enums.h"
#include "engine/serial/Reflect.h"

namespace wg {

// A numeric constant of the "Numbric" table (DNumerics). Entry 64 (Param) tunes physical hits,
// entry 10 (Param, Arg) magic hits.
struct NumericData {
    std::int32_t Param{}, Param2{};
    float Arg{}, Arg2{};
};
WG_RECORD(NumericData,
    WG_FIELD(Param), WG_FIELD(Param2), WG_FIELD(Arg), WG_FIELD(Arg2))

// One attribute transfer rule: Trans gains Ratio per point of Base.
struct AttrTransData {
    RoleAttribute Base{}, Trans{};
    float Ratio{};
};
WG_RECORD(AttrTransData,
    WG_FIELD(Base), WG_FIELD(Trans), WG_FIELD(Ratio))

// A stateless indexer over the DNumerics table of the data manager.
class NumericsData {
public:
    // The entry with key `id`, or nullptr when the table has none.
    const NumericData* operator[](std::int32_t id) const;
    // The entry with key `id`, or all zeros when the table has none (damage resolution uses this
    // so that a missing row weakens a rule instead of crashing it).
    NumericData GetOrZero(std::int32_t id) const;
};

} // namespace wg
