// The data manager's fallback loader and the table maintenance operations: tables in the binary
// object notation read into the slots, and the slots written back as table files into the
// persistent folder.
#include <chrono>
#include <filesystem>
#include <fstream>

#include "data/Const.h"
#include "data/DataManager.h"
#include "engine/core/Application.h"
#include "engine/serial/Bson.h"
#include "engine/serial/Errors.h"
#include "engine/serial/JsonRecord.h"
#include "notation/Pakson.h"
#include "runtime/Debug.h"
#include "runtime/Local.h"
#include "runtime/ResourcesLoader.h"

namespace wg {

namespace {

// Moves configuration tables between the notation files, the manager's slots and the persistent
// folder. WithTableOf turns a resource path into a table type and its setter; LoadFallback and
// LoadNotationTable both go through it, the first logging failures and the second throwing them.
// PreloadGameData1 decodes one table at a time on the worker thread and, once the loop has ended
// without an error, has RenewData write the slots out. All writing ends in reSaveFile or
// reSaveJSON, which encode a root object in memory before the file is opened.
std::filesystem::path InPersistentFolder(std::string_view file) {
    return std::filesystem::path(eng::Application::PersistentDataPath() + "/" + std::string(file));
}

// Creates (or truncates) the file and writes exactly `bytes`; an input/output error is thrown.
void WriteWhole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // Truncation means a shorter table leaves no tail of the previous file behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(path.string() + ": cannot be created");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the check after it also catches a write that fails
    // only at the flush, such as on a full disk.
    out.close();
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

// Reports an unopenable file as a DecodeError, so callers of LoadOld see a missing file and a
// broken one as the same exception type. An empty file gives an empty vector and is left for the
// decoder to judge.
std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw eng::serial::DecodeError(path.string(), "", "cannot be read");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw eng::serial::DecodeError(path.string(), "", "cannot be read");
    return bytes;
}

} // namespace

template <class T>
void DataManager::Load(std::string_view name, T& value) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::vector<std::uint8_t>> bytes;
    // An installed loadBytes is the sole source: when it returns nothing, the resource loader is
    // not tried and the table counts as missing.
    if (loadBytes) {
        bytes = loadBytes(name);
    } else if (auto text = ResourcesLoader::LoadText(std::string(name))) {
        // The loaded string serves as a plain byte container here; its characters are copied one
        // for one, with no text conversion.
        bytes.emplace(text->begin(), text->end());
    }
    if (!bytes) {
        // The flag is cleared on each way out, the two throwing ones included, because a poller of
        // loadInProgress would otherwise wait forever.
        loadInProgress.store(false, std::memory_order_release);
        throw eng::serial::DecodeError(std::string(name), "", "is missing");
    }
    try {
        // The assignment happens after decoding succeeds, so a broken table leaves `value` as the
        // caller passed it.
        value = notation::Pakson::ToObject<T>(*bytes, name);
    } catch (...) {
        loadInProgress.store(false, std::memory_order_release);
        throw;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    Debug::Log("Json deserialize " + std::string(name) + " cost: " + std::to_string(ms));
    loadInProgress.store(false, std::memory_order_release);
}

namespace {

// Runs f(table) with a fresh table of the type of `resource` and gives back what to store.
template <class F>
bool WithTableOf(DataManager& dm, std::string_view r, F&& f) {
    // Each branch hands f an empty table, whose type selects the decoder, and a setter for the
    // matching slot. A path without a branch returns false and f never runs, so a new table needs
    // a line here before the fallback or the conversion can load it.
    if (r == "Data/Role") return f(RoleTable{}, [&](RoleTable t) { dm.SetRoles(std::move(t)); });
    if (r == "Data/GlobalConfig") return f(GlobalConfigData{}, [&](GlobalConfigData t) { dm.SetGlobalConfig(std::move(t)); });
    if (r == "Data/LevelMap") return f(LevelMapTable{}, [&](LevelMapTable t) { dm.SetLevelMaps(std::move(t)); });
    if (r == "Data/Levels") return f(LevelTable{}, [&](LevelTable t) { dm.SetLevels(std::move(t)); });
    if (r == "Data/CombatConfig") return f(CombatConfigTable{}, [&](CombatConfigTable t) { dm.SetCombatConfigs(std::move(t)); });
    if (r == "Data/RoleGear") return f(RoleGearTable{}, [&](RoleGearTable t) { dm.SetRoleGears(std::move(t)); });
    if (r == "Data/RoleSkill") return f(RoleSkillTable{}, [&](RoleSkillTable t) { dm.SetRoleSkills(std::move(t)); });
    if (r == "Data/RoleQuality") return f(RoleQualityTable{}, [&](RoleQualityTable t) { dm.SetRoleQualitys(std::move(t)); });
    if (r == "Data/RoleConfig") return f(RoleConfigTable{}, [&](RoleConfigTable t) { dm.SetRoleConfigs(std::move(t)); });
    if (r == "Data/TeamLevel") return f(TeamLevelTable{}, [&](TeamLevelTable t) { dm.SetTeamLevels(std::move(t)); });
    if (r == "Data/Gear") return f(GearTable{}, [&](GearTable t) { dm.SetGears(std::move(t)); });
    if (r == "Data/Numbric") return f(NumericTable{}, [&](NumericTable t) { dm.SetDNumerics(std::move(t)); });
    if (r == "Data/PatchNote") return f(PatchNoteTable{}, [&](PatchNoteTable t) { dm.SetPatchNotes(std::move(t)); });
    return false;
}

} // namespace

void DataManager::LoadFallback(DataManager& dm, std::string_view resource) {
    try {
        // Load throws before `store` is reached, so a failed table never marks its slot as loaded.
        // "Data/Waves", which the Waves accessor also passes to a fallback, has no branch and ends
        // in the log line below.
        const bool known = WithTableOf(dm, resource, [&](auto table, auto store) {
            dm.Load(resource, table);
            store(std::move(table));
            return true;
        });
        if (!known) Debug::LogError(std::string(resource) + ": no table to load");
    } catch (const std::exception& e) {
        Debug::LogError(e.what());
    }
}

// Runs on the worker thread through StartDecode, which turns the exceptions into workerError_.
// Decoding is complete before the setter is called, so a broken file leaves the slot's previous
// table untouched.
void DataManager::LoadNotationTable(std::string_view resource, std::span<const std::uint8_t> bytes) {
    const bool known = WithTableOf(*this, resource, [&](auto table, auto store) {
        table = notation::Pakson::ToObject<decltype(table)>(bytes, resource);
        store(std::move(table));
        return true;
    });
    if (!known) throw eng::serial::DecodeError(std::string(resource), "", "is not a table of the conversion");
}

eng::Routine DataManager::PreloadGameData1() {
    preloadFinished_ = false;
    preloadError_.reset();
    for (int i = 0; i < 30; ++i) co_await eng::EndOfFrame{};
    for (const std::string_view resource : kConvertOrder) {
        // These two may also be missing altogether: the loop then skips the decode, keeps the slot
        // and still counts the table.
        const bool keepOld = resource == "Data/Gear" || resource == "Data/Numbric";
        auto bytes = Bytes(resource);
        if (!bytes) {
            if (!keepOld) {
                Fail(std::string(resource), std::string(resource) + ": table resource is missing");
                co_return;
            }
        } else {
            StartDecode(resource, std::move(*bytes), &DataManager::LoadNotationTable, keepOld);
            // Yields before the first poll, so every decoded table takes at least one frame and
            // the screen can draw. workerError_ may be read only after Decoding() returns false,
            // since that call has joined the worker.
            do co_await eng::NextFrame{};
            while (Decoding());
            if (workerError_) {
                Fail(workerError_->table, workerError_->message);
                co_return;
            }
        }
        Local::loadedResources += 1;
    }
    // Reached only when no table ended the routine, so a failed conversion writes no files. The
    // finished flag follows the writing and therefore also means that the files are in place.
    RenewData();
    preloadFinished_ = true;
}

template <class T>
void DataManager::reSaveFile(const rootObject<T>& root, std::string_view name) {
    std::vector<std::uint8_t> bytes = eng::serial::WriteBson(root);
    // Scrambles the encoded bytes in place, so it has to come after the BSON encoding and before
    // the write.
    eng::serial::Scramble(bytes);
    WriteWhole(InPersistentFolder(std::string(name) + ".bytes"), bytes);
}

template <class T>
void DataManager::reSaveJSON(const rootObject<T>& root, std::string_view name) {
    const std::string text = eng::serial::ToJson(root).dump();
    std::vector<std::uint8_t> bytes;
    // Emits the length seven bits at a time, lowest group first, with the high bit set while more
    // groups follow. For 300 bytes: 300 & 0x7F is 44, written as 0xAC, then the remaining 2 is
    // written as 0x02.
    for (std::size_t n = text.size();;) {
        const auto low = static_cast<std::uint8_t>(n & 0x7F);
        n >>= 7;
        bytes.push_back(n ? static_cast<std::uint8_t>(low | 0x80) : low);
        if (!n) break;
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    WriteWhole(InPersistentFolder(std::string(name) + ".json"), bytes);
}

namespace {
// Holds its own copy of the table, so the slot is unaffected by the writing.
template <class T>
rootObject<T> Root(std::string name, const T& data) {
    return rootObject<T>{std::move(name), data};
}
} // namespace

// Reads through the accessors, so an unloaded slot first tries the fallback and is written as an
// empty table if that fails too. A write error throws and leaves the later files unwritten.
void DataManager::RenewData() {
    reSaveFile(Root("Role", Roles()), "Role");
    reSaveFile(Root("RoleGear", RoleGears()), "RoleGear");
    reSaveFile(Root("RoleQuality", RoleQualitys()), "RoleQuality");
    reSaveFile(Root("RoleConfig", RoleConfigs()), "RoleConfig");
    reSaveFile(Root("TeamLevel", TeamLevels()), "TeamLevel");
    reSaveFile(Root("Gear", Gears()), "Gear");
    reSaveFile(Root("Numbric", DNumerics()), "Numbric");
    reSaveFile(Root("CombatConfig", CombatConfigs()), "CombatConfig");
    reSaveFile(Root("Levels", Levels()), "Levels");
    reSaveFile(Root("LevelMap", LevelMaps()), "LevelMap");
    reSaveFile(Root("GlobalConfig", GlobalConfig()), "GlobalConfig");
}

void DataManager::LoadOld() {
    // The gears are stored before the quality file is read; if the second file fails, RoleGears
    // has already been replaced.
    SetRoleGears(notation::Pakson::ToObject<RoleGearTable>(ReadWhole(InPersistentFolder("Old/RoleGear.bytes")), "Old/RoleGear.bytes"));
    SetRoleQualitys(
        notation::Pakson::ToObject<RoleQualityTable>(ReadWhole(InPersistentFolder("Old/RoleQuality.bytes")), "Old/RoleQuality.bytes"));
}

// Filters into local tables and writes them under the same names RenewData uses, so the reduced
// files replace full ones already in the folder.
void DataManager::Pack() {
    GearTable gears;
    for (const auto& [id, g] : Gears())
        if (g.Category == "KEY.318" || g.Category == "KEY.350") gears.insert_or_assign(id, g);
    reSaveFile(Root("Gear", gears), "Gear");
    auto ready = [](std::int32_t role) {
        for (std::int32_t m : Const::readyModels)
            if (m == role) return true;
        return false;
    };
    RoleQualityTable qualities;
    // A role is kept or dropped with all its rows; one listed in readyModels but absent from the
    // table adds no entry.
    for (const auto& [role, rows] : RoleQualitys())
        if (ready(role)) qualities.insert_or_assign(role, rows);
    reSaveFile(Root("RoleQuality", qualities), "RoleQuality");
    RoleGearTable roleGears;
    for (const auto& [role, rows] : RoleGears())
        if (ready(role)) roleGears.insert_or_assign(role, rows);
    reSaveFile(Root("RoleGear", roleGears), "RoleGear");
}

// Without a compiled plan, Waves() returns an empty table and the file is still written, with
// empty data.
void DataManager::SaveToJSON() { reSaveJSON(Root("Wave", Waves()), "Wave"); }

} // namespace wg
