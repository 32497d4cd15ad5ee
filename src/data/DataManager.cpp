#include "data/DataManager.h"

#include "engine/core/Application.h"

#include <exception>

#include "data/Const.h"
#include "engine/assets/Resources.h"
#include "engine/serial/Errors.h"
#include "runtime/Debug.h"
#include "runtime/Local.h"

namespace wg {

namespace {
constexpr std::string_view kRoleSkill = "Data/RoleSkill";
constexpr std::string_view kRoleSkillJson = "Data/RoleSkilljson";
constexpr std::string_view kPatchNote = "Data/PatchNote";
} // namespace

DataManager::~DataManager() { JoinWorker(); }

void DataManager::StartDecode(std::string_view resource, std::vector<std::uint8_t> data,
                              void (DataManager::*decode)(std::string_view, std::span<const std::uint8_t>), bool keepOld) {
    loadInProgress.store(true, std::memory_order_relaxed);
    workerError_.reset();
    JoinWorker();
    loadingThread = std::thread([this, resource, decode, keepOld, data = std::move(data)] {
        // Nothing may escape the worker: an exception here would end the process, and the flag
        // must be cleared whatever happens so that the boot can report the table. A table that
        // keeps its old slot on a broken file reports nothing.
        try {
            (this->*decode)(resource, data);
        } catch (const std::exception& e) {
            if (!keepOld) workerError_ = TableError{std::string(resource), e.what()};
        } catch (...) {
            if (!keepOld) workerError_ = TableError{std::string(resource), std::string(resource) + ": unknown decoding error"};
        }
        loadInProgress.store(false, std::memory_order_release);
    });
}

bool DataManager::Decoding() {
    // Headless runs are a pure function of their inputs: each table takes exactly one frame,
    // however fast the machine decodes it.
    if (eng::Application::IsHeadless()) JoinWorker();
    if (loadInProgress.load(std::memory_order_acquire)) return true;
    JoinWorker();
    return false;
}

void DataManager::JoinWorker() {
    if (loadingThread.joinable()) loadingThread.join();
}

std::optional<std::vector<std::uint8_t>> DataManager::Bytes(std::string_view resource) const {
    return loadBytes ? loadBytes(resource) : eng::Resources::LoadBytes(resource);
}

std::optional<std::string> DataManager::Text(std::string_view resource) const {
    return loadText ? loadText(resource) : eng::Resources::LoadText(resource);
}

template <class T>
const T& DataManager::Slot(TableSlot<T>& slot, std::string_view resource) {
    if (!slot.loaded && fallbackLoader) fallbackLoader(*this, resource);
    if (!slot.loaded) {
        // Callers look keys up themselves; the empty object keeps them from touching a null one.
        // The slot stays unloaded so that the next access tries the fallback again.
        if (!slot.reported) Debug::LogError(std::string(resource) + ": table is not loaded");
        slot.reported = true;
        if (!slot.object) slot.object = std::make_unique<T>();
    }
    return *slot.object;
}

const PatchNoteTable& DataManager::PatchNotes() { return Slot(_PatchNotes, kPatchNote); }
const GlobalConfigData& DataManager::GlobalConfig() { return Slot(_GlobalConfig, "Data/GlobalConfig"); }
const CombatConfigTable& DataManager::CombatConfigs() { return Slot(_CombatConfigs, "Data/CombatConfig"); }
const GearTable& DataManager::Gears() { return Slot(_Gears, "Data/Gear"); }
const RoleGearTable& DataManager::RoleGears() { return Slot(_RoleGears, "Data/RoleGear"); }
const RoleSkillTable& DataManager::RoleSkills() { return Slot(_RoleSkills, kRoleSkill); }
const RoleConfigTable& DataManager::RoleConfigs() { return Slot(_RoleConfigs, "Data/RoleConfig"); }
const TeamLevelTable& DataManager::TeamLevels() { return Slot(_TeamLevels, "Data/TeamLevel"); }
const LevelTable& DataManager::Levels() { return Slot(_Levels, "Data/Levels"); }
const RoleTable& DataManager::Roles() { return Slot(_Roles, "Data/Role"); }
const RoleQualityTable& DataManager::RoleQualitys() { return Slot(_RoleQualitys, "Data/RoleQuality"); }
const LevelMapTable& DataManager::LevelMaps() { return Slot(_LevelMaps, "Data/LevelMap"); }
const NumericTable& DataManager::DNumerics() { return Slot(_Numeric, "Data/Numbric"); }
const WaveTable& DataManager::Waves() {
    // The compiled plan is not a table slot: wave compilation owns it.
    if (!_Waves && fallbackLoader) fallbackLoader(*this, "Data/Waves");
    if (_Waves) return *_Waves;
    static const WaveTable kNoWaves;
    if (!wavesReported_) Debug::LogError("Data/Waves: table is not loaded");
    wavesReported_ = true;
    return kNoWaves;
}

bool DataManager::IsLoaded(std::string_view r) const {
    if (r == "Data/Role") return _Roles.loaded;
    if (r == "Data/GlobalConfig") return _GlobalConfig.loaded;
    if (r == "Data/LevelMap") return _LevelMaps.loaded;
    if (r == "Data/Levels") return _Levels.loaded;
    if (r == "Data/CombatConfig") return _CombatConfigs.loaded;
    if (r == "Data/RoleGear") return _RoleGears.loaded;
    if (r == kRoleSkill || r == kRoleSkillJson) return _RoleSkills.loaded;
    if (r == "Data/RoleQuality") return _RoleQualitys.loaded;
    if (r == "Data/RoleConfig") return _RoleConfigs.loaded;
    if (r == "Data/TeamLevel") return _TeamLevels.loaded;
    if (r == "Data/Gear") return _Gears.loaded;
    if (r == "Data/Numbric") return _Numeric.loaded;
    if (r == kPatchNote) return _PatchNotes.loaded;
    if (r == "Data/Waves") return _Waves != nullptr;
    return false;
}

void DataManager::LoadTable(std::string_view r, std::span<const std::uint8_t> bytes) {
    if (r == "Data/Role") {
        SetRoles(DecodeTable<RoleTable>(bytes, r));
    } else if (r == "Data/GlobalConfig") {
        SetGlobalConfig(DecodeTable<GlobalConfigData>(bytes, r));
    } else if (r == "Data/LevelMap") {
        SetLevelMaps(DecodeTable<LevelMapTable>(bytes, r));
    } else if (r == "Data/Levels") {
        SetLevels(DecodeTable<LevelTable>(bytes, r));
    } else if (r == "Data/CombatConfig") {
        SetCombatConfigs(DecodeTable<CombatConfigTable>(bytes, r));
    } else if (r == "Data/RoleGear") {
        SetRoleGears(DecodeTable<RoleGearTable>(bytes, r));
    } else if (r == kRoleSkill) {
        SetRoleSkills(DecodeTable<RoleSkillTable>(bytes, r));
    } else if (r == "Data/RoleQuality") {
        SetRoleQualitys(DecodeTable<RoleQualityTable>(bytes, r));
    } else if (r == "Data/RoleConfig") {
        SetRoleConfigs(DecodeTable<RoleConfigTable>(bytes, r));
    } else if (r == "Data/TeamLevel") {
        SetTeamLevels(DecodeTable<TeamLevelTable>(bytes, r));
    } else if (r == "Data/Gear") {
        SetGears(DecodeTable<GearTable>(bytes, r));
    } else if (r == "Data/Numbric") {
        auto table = DecodeTable<NumericTable>(bytes, r);
        ValidateNumerics(table, r);
        SetDNumerics(std::move(table));
    } else {
        throw eng::serial::DecodeError(std::string(r), "", "is not a table of the preload");
    }
}

void DataManager::LoadFromJson() {
    auto text = Text(kRoleSkillJson);
    if (!text) throw eng::serial::DecodeError(std::string(kRoleSkillJson), "", "is missing");
    SetRoleSkills(DecodeJsonTable<RoleSkillTable>(*text, kRoleSkillJson));
}

bool DataManager::LoadPatchNotes() {
    // Patch notes are optional: a missing or broken file must not stop the boot.
    try {
        auto text = Text(kPatchNote);
        if (!text) throw eng::serial::DecodeError(std::string(kPatchNote), "", "is missing");
        SetPatchNotes(DecodeJsonTable<PatchNoteTable>(*text, kPatchNote));
        return true;
    } catch (const std::exception& e) {
        Debug::LogError(e.what());
        return false;
    }
}

void DataManager::Fail(std::string table, std::string message) {
    Debug::LogError(message);
    preloadError_ = TableError{std::move(table), std::move(message)};
}

eng::Routine DataManager::PreloadGameData() {
    preloadFinished_ = false;
    preloadError_.reset();
    for (int i = 0; i < 30; ++i) co_await eng::EndOfFrame{};

    for (std::size_t t = 0; t < kPreloadOrder.size(); ++t) {
        const std::string_view resource = kPreloadOrder[t];
        const bool last = t + 1 == kPreloadOrder.size();
        auto bytes = Bytes(resource);
        if (resource == kRoleSkill && !bytes) {
            // The BSON skill table is optional: the JSON one replaces it anyway.
            Local::loadedResources += 1;
            continue;
        }
        if (!bytes) {
            Fail(std::string(resource), std::string(resource) + ": table resource is missing");
            co_return;
        }
        StartDecode(resource, std::move(*bytes), &DataManager::LoadTable, false);
        do co_await eng::NextFrame{};
        while (Decoding());
        if (workerError_) {
            Fail(workerError_->table, workerError_->message);
            co_return;
        }
        if (last) {
            if (Const::loadOldData) {
                // The old-data conversion belongs to the table maintenance tools, not to the game.
                Debug::LogWarning("Old-data conversion is not part of this build; skipped.");
            }
            // The JSON skill table replaces RoleSkills before the last raise, so that a count of 12
            // means every table, this one included, is in place.
            try {
                LoadFromJson();
            } catch (const std::exception& e) {
                Fail(std::string(kRoleSkillJson), e.what());
                co_return;
            }
        }
        Local::loadedResources += 1;
    }
    preloadFinished_ = true;
}

} // namespace wg
