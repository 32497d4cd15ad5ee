/*
 * Converts the data tables between resource bytes, typed tables and JSON documents. Binary tables
 * pass through Scramble and BSON, text tables through the JSON reader alone. Both directions of a
 * codec go through the typed table, so what comes out is written from the record fields and not
 * copied from the input. The codec list at the end hides the table type behind function pointers,
 * which lets a caller pick a conversion by name at run time.
 */
#include "data/Tables.h"

#include "engine/serial/Bson.h"
#include "engine/serial/JsonRecord.h"

#include <type_traits>

namespace wg {

template <class T>
T DecodeTable(std::span<const std::uint8_t> bytes, std::string_view resource) {
    // Scramble works in place and the input span is read-only, hence the copy.
    std::vector<std::uint8_t> plain(bytes.begin(), bytes.end());
    // EncodeTable makes the same call after writing, so the round trip depends on Scramble undoing
    // itself.
    eng::serial::Scramble(plain);
    T table{};
    eng::serial::ReadBsonData(plain, table, resource);
    return table;
}

template <class T>
std::vector<std::uint8_t> EncodeTable(const T& table) {
    auto bytes = eng::serial::WriteBsonData(table);
    eng::serial::Scramble(bytes);
    return bytes;
}

template <class T>
T DecodeJsonTable(std::string_view text, std::string_view resource) {
    T table{};
    eng::serial::ReadJsonData(text, table, resource);
    return table;
}

// Stops at the first fault, checking row 10 before row 64. Zero is accepted, and Param2 and Arg2
// are not checked. A row 64 with Param -1 is reported at the path "data.64".
void ValidateNumerics(const NumericTable& table, std::string_view resource) {
    for (std::int32_t id : {10, 64}) {
        const NumericData* row = table.get(id);
        if (!row)
            throw eng::serial::DecodeError(std::string(resource), "data." + std::to_string(id),
                                           "is missing (damage resolution needs entries 10 and 64)");
        if (row->Param < 0 || row->Arg < 0)
            throw eng::serial::DecodeError(std::string(resource), "data." + std::to_string(id),
                                           "has a negative Param or Arg");
    }
}

// The template bodies are in this source file, so other source files can link only against the
// types listed here. A new table type used elsewhere must be added to this list.
#define WG_TABLE_TYPES(X)                                                                          \
    X(RoleTable) X(GlobalConfigData) X(LevelMapTable) X(LevelTable) X(CombatConfigTable) X(RoleGearTable) \
    X(RoleSkillTable) X(RoleQualityTable) X(RoleConfigTable) X(TeamLevelTable) X(GearTable) X(NumericTable) \
    X(PatchNoteTable) X(WaveTable)
#define WG_INSTANTIATE(T)                                                                          \
    template T DecodeTable<T>(std::span<const std::uint8_t>, std::string_view);                   \
    template std::vector<std::uint8_t> EncodeTable<T>(const T&);                                   \
    template T DecodeJsonTable<T>(std::string_view, std::string_view);
WG_TABLE_TYPES(WG_INSTANTIATE)
#undef WG_INSTANTIATE

namespace {

template <class T>
eng::Json BsonToJson(std::span<const std::uint8_t> bytes, std::string_view source) {
    return eng::serial::ToJsonData(DecodeTable<T>(bytes, source));
}

template <class T>
std::vector<std::uint8_t> JsonToBson(const eng::Json& doc, std::string_view source) {
    T table{};
    // This check must come first: the const lookup of "data" below requires the key to exist.
    if (!doc.is_object() || !doc.contains("data"))
        throw eng::serial::DecodeError(std::string(source), "", "has no element 'data'");
    try {
        eng::serial::FromJson(doc["data"], table, source);
    } catch (eng::serial::DecodeError& e) {
        // FromJson is given only the element under "data", so its error paths start below it. The
        // prefix makes them relative to the document root; catching by reference and rethrowing
        // with a bare throw keeps the change.
        e.PrependPath("data");
        throw;
    }
    // A numeric table the game would refuse at boot is refused here, with the boot's message.
    if constexpr (std::is_same_v<T, NumericTable>) ValidateNumerics(table, "Data/Numbric");
    return EncodeTable(table);
}

template <class T>
eng::Json TextToJson(std::span<const std::uint8_t> bytes, std::string_view source) {
    // The view shares the caller's bytes, which only need to live until this call returns. Text
    // tables are not scrambled, so the bytes are parsed as they are.
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return eng::serial::ToJsonData(DecodeJsonTable<T>(text, source));
}

template <class T>
std::vector<std::uint8_t> JsonToText(const eng::Json& doc, std::string_view source) {
    // Dumping and parsing again sends the document through the same decoder as a text resource, so
    // both meet the same checks.
    std::string text = doc.dump();
    T table = DecodeJsonTable<T>(text, source);
    std::string out = eng::serial::ToJsonData(table).dump(2) + "\n";
    return {out.begin(), out.end()};
}

// The flag in each row must agree with its function pair: false with the BSON pair, true with the
// text pair. RoleSkill and RoleSkilljson share one table type and differ only in encoding.
const TableCodec kCodecs[] = {
    {"Role", "Data/Role", false, BsonToJson<RoleTable>, JsonToBson<RoleTable>},
    {"GlobalConfig", "Data/GlobalConfig", false, BsonToJson<GlobalConfigData>, JsonToBson<GlobalConfigData>},
    {"LevelMap", "Data/LevelMap", false, BsonToJson<LevelMapTable>, JsonToBson<LevelMapTable>},
    {"Levels", "Data/Levels", false, BsonToJson<LevelTable>, JsonToBson<LevelTable>},
    {"CombatConfig", "Data/CombatConfig", false, BsonToJson<CombatConfigTable>, JsonToBson<CombatConfigTable>},
    {"RoleGear", "Data/RoleGear", false, BsonToJson<RoleGearTable>, JsonToBson<RoleGearTable>},
    {"RoleSkill", "Data/RoleSkill", false, BsonToJson<RoleSkillTable>, JsonToBson<RoleSkillTable>},
    {"RoleQuality", "Data/RoleQuality", false, BsonToJson<RoleQualityTable>, JsonToBson<RoleQualityTable>},
    {"RoleConfig", "Data/RoleConfig", false, BsonToJson<RoleConfigTable>, JsonToBson<RoleConfigTable>},
    {"TeamLevel", "Data/TeamLevel", false, BsonToJson<TeamLevelTable>, JsonToBson<TeamLevelTable>},
    {"Gear", "Data/Gear", false, BsonToJson<GearTable>, JsonToBson<GearTable>},
    {"Numbric", "Data/Numbric", false, BsonToJson<NumericTable>, JsonToBson<NumericTable>},
    {"RoleSkilljson", "Data/RoleSkilljson", true, TextToJson<RoleSkillTable>, JsonToText<RoleSkillTable>},
    {"PatchNote", "Data/PatchNote", true, TextToJson<PatchNoteTable>, JsonToText<PatchNoteTable>},
};

} // namespace

std::span<const TableCodec> TableCodecs() { return kCodecs; }

// The match is exact and case-sensitive, on the name and not the resource path: "Role" is found,
// "Data/Role" gives nullptr. The pointer refers to a static array and stays valid.
const TableCodec* FindTableCodec(std::string_view name) {
    for (const auto& c : kCodecs)
        if (c.name == name) return &c;
    return nullptr;
}

} // namespace wg
