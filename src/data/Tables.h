#pragma once
// The table types and their decoders. A table resource ("Data/Role") is a scrambled BSON root
// document whose element "data" is the table; the text tables ("Data/RoleSkilljson",
// "Data/PatchNote") are JSON of the same shape. The decoders are pure functions of the bytes and
// throw eng::serial::DecodeError naming the resource, the element and what is wrong.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/GearData.h"
#include "data/GlobalConfig.h"
#include "data/LevelTables.h"
#include "data/Numerics.h"
#include "data/RoleTables.h"
#include "data/SkillTables.h"
#include "engine/serial/Json.h"
#include "engine/serial/OrderedMap.h"

namespace wg {

template <class V>
using IntMap = eng::OrderedMap<std::int32_t, V>;

using RoleTable = IntMap<RoleData>;
using LevelMapTable = IntMap<IntMap<LevelMapData>>;
using LevelTable = IntMap<LevelData>;
using CombatConfigTable = IntMap<IntMap<CombatConfigData>>;
using RoleGearTable = IntMap<IntMap<RoleGearData>>;
using RoleSkillTable = IntMap<IntMap<SkillData>>;
using RoleQualityTable = IntMap<IntMap<RoleQualityData>>;
using RoleConfigTable = IntMap<RoleConfigData>;
using TeamLevelTable = IntMap<TeamLevelData>;
using GearTable = IntMap<GearData>;
using NumericTable = IntMap<NumericData>;
using PatchNoteTable = IntMap<PatchNote>;
using WaveTable = IntMap<WaveGroup>;

// Decodes a table resource: un-scrambles a copy of `bytes` and reads its element "data" into T.
template <class T>
T DecodeTable(std::span<const std::uint8_t> bytes, std::string_view resource);

// Encodes a table as a table resource (root {"data": ...}, scrambled).
template <class T>
std::vector<std::uint8_t> EncodeTable(const T& table);

// Decodes a JSON text table (not scrambled).
template <class T>
T DecodeJsonTable(std::string_view text, std::string_view resource);

// The numeric rows that damage resolution needs (10 and 64) must exist with Param and Arg >= 0;
// throws DecodeError naming "Data/Numbric" otherwise.
void ValidateNumerics(const NumericTable& table, std::string_view resource);

// One table of the content pipeline: its name ("Role"), its resource path ("Data/Role"), whether
// it is a JSON text table, and conversions between its resource bytes and its JSON document
// (root {"data": ...}, every record with all properties in declaration order).
struct TableCodec {
    std::string_view name;
    std::string_view resource;
    bool jsonText;
    // Resource bytes (scrambled BSON, or JSON text) to the JSON document.
    eng::Json (*toJson)(std::span<const std::uint8_t> bytes, std::string_view source);
    // JSON document to resource bytes.
    std::vector<std::uint8_t> (*fromJson)(const eng::Json& doc, std::string_view source);
};

// Every table of the pipeline, in preload order, then the two text tables.
std::span<const TableCodec> TableCodecs();
const TableCodec* FindTableCodec(std::string_view name);

} // namespace wg
