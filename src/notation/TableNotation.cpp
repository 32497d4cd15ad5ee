/*
 * Converts content tables between their resource bytes, their notation bytes and their JSON
 * document, going through the typed table in memory each time. Function templates hold the
 * conversions, and a constant array pairs each table name with the instantiations for its type. A
 * caller picks a row by name or walks the span, then calls through the function pointers without
 * knowing the table's type.
 */
#include "notation/TableNotation.h"

#include "engine/serial/JsonRecord.h"
#include "notation/Pakson.h"

namespace wg::notation {

namespace {

template <class T, bool Text>
T FromResource(std::span<const std::uint8_t> bytes, std::string_view source) {
    // Text is a compile-time choice, so a table instantiates just one of the two decoders.
    if constexpr (Text) {
        return DecodeJsonTable<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), source);
    } else {
        return DecodeTable<T>(bytes, source);
    }
}

template <class T, bool Text>
std::vector<std::uint8_t> ResourceToNotation(std::span<const std::uint8_t> bytes, std::string_view source) {
    return Pakson::ToPakson(FromResource<T, Text>(bytes, source));
}

template <class T, bool Text>
std::vector<std::uint8_t> NotationToResource(std::span<const std::uint8_t> bytes, std::string_view source) {
    T table = Pakson::ToObject<T>(bytes, source);
    if constexpr (Text) {
        std::string out = eng::serial::ToJsonData(table).dump(2) + "\n";
        return {out.begin(), out.end()};
    } else {
        // Runs before encoding, on the numeric table alone.
        if constexpr (std::is_same_v<T, NumericTable>) ValidateNumerics(table, "Data/Numbric");
        return EncodeTable(table);
    }
}

template <class T>
eng::Json NotationToJson(std::span<const std::uint8_t> bytes, std::string_view source) {
    return eng::serial::ToJsonData(Pakson::ToObject<T>(bytes, source));
}

template <class T>
std::vector<std::uint8_t> JsonToNotation(const eng::Json& doc, std::string_view source) {
    if (!doc.is_object() || !doc.contains("data"))
        throw eng::serial::DecodeError(std::string(source), "", "has no element 'data'");
    T table{};
    try {
        eng::serial::FromJson(doc["data"], table, source);
    } catch (eng::serial::DecodeError& e) {
        // Caught by reference and rethrown with a bare throw, so the prefix added here stays on
        // the error the caller sees.
        e.PrependPath("data");
        throw;
    }
    return Pakson::ToPakson(table);
}

#define WG_NOTATION(Name, T, Text) \
    {Name, ResourceToNotation<T, Text>, NotationToResource<T, Text>, NotationToJson<T>, JsonToNotation<T>}

// RoleSkillTable has two rows: "RoleSkill" reads and writes the binary resource, "RoleSkilljson"
// the JSON text.
const NotationCodec kCodecs[] = {
    WG_NOTATION("Role", RoleTable, false),
    WG_NOTATION("GlobalConfig", GlobalConfigData, false),
    WG_NOTATION("LevelMap", LevelMapTable, false),
    WG_NOTATION("Levels", LevelTable, false),
    WG_NOTATION("CombatConfig", CombatConfigTable, false),
    WG_NOTATION("RoleGear", RoleGearTable, false),
    WG_NOTATION("RoleSkill", RoleSkillTable, false),
    WG_NOTATION("RoleQuality", RoleQualityTable, false),
    WG_NOTATION("RoleConfig", RoleConfigTable, false),
    WG_NOTATION("TeamLevel", TeamLevelTable, false),
    WG_NOTATION("Gear", GearTable, false),
    WG_NOTATION("Numbric", NumericTable, false),
    WG_NOTATION("RoleSkilljson", RoleSkillTable, true),
    WG_NOTATION("PatchNote", PatchNoteTable, true),
};
#undef WG_NOTATION

} // namespace

std::span<const NotationCodec> NotationCodecs() { return kCodecs; }

const NotationCodec* FindNotationCodec(std::string_view name) {
    // The match is exact and case-sensitive. The pointer refers to static storage and stays valid;
    // an unknown name gives null.
    for (const auto& c : kCodecs)
        if (c.name == name) return &c;
    return nullptr;
}

} // namespace wg::notation
