#pragma once
// DataManager: the process-wide owner of the configuration tables. It decodes the twelve table
// resources once during the boot (PreloadGameData, one table at a time on a worker thread while
// the loading screen draws) and hands them out through one read-only accessor per table. Maps keep
// the order of the data file.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "data/Numerics.h"
#include "data/Tables.h"
#include "engine/core/Routine.h"
#include "runtime/Singleton.h"

namespace wg {

// The root of a table file written by the maintenance operations: {"name": ..., "data": ...}.
// The boot preload reads "data" and ignores "name".
template <class T>
struct rootObject {
    std::string name;
    T data;
};
template <class T>
constexpr auto WgReflect(const rootObject<T>*) {
    using WgSelf = rootObject<T>;
    return ::eng::serial::MakeRecord<WgSelf>("rootObject", WG_FIELD(name), WG_FIELD(data));
}

// A table that could not be loaded: its resource path and what is wrong.
struct TableError {
    std::string table;
    std::string message;
};

class DataManager {
public:
    static DataManager& Instance() { return Singleton<DataManager>::Instance(); }

    DataManager() = default;
    ~DataManager();
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    // The twelve preloaded table resources, in preload order.
    static constexpr std::array<std::string_view, 12> kPreloadOrder = {
        "Data/Role",     "Data/GlobalConfig", "Data/LevelMap",    "Data/Levels",
        "Data/CombatConfig", "Data/RoleGear", "Data/RoleSkill",   "Data/RoleQuality",
        "Data/RoleConfig", "Data/TeamLevel",  "Data/Gear",        "Data/Numbric"};
    static constexpr int kTableCount = 12;

    // ---- read-only accessors. Each returns its slot when it is set; otherwise it runs the
    // fallback loader (if one is installed) and returns what that stored, or an empty table.
    const PatchNoteTable& PatchNotes();
    const GlobalConfigData& GlobalConfig();
    const CombatConfigTable& CombatConfigs();
    const GearTable& Gears();
    const RoleGearTable& RoleGears();
    const RoleSkillTable& RoleSkills();
    const RoleConfigTable& RoleConfigs();
    const TeamLevelTable& TeamLevels();
    const LevelTable& Levels();
    const RoleTable& Roles();
    const RoleQualityTable& RoleQualitys();
    const LevelMapTable& LevelMaps();
    const NumericTable& DNumerics();
    const WaveTable& Waves();

    // The compiled spawn plan: set by wave compilation after the preload.
    std::unique_ptr<WaveTable> _Waves;

    // The indexer over DNumerics.
    static inline const NumericsData Numerics{};

    // The boot routine: waits 30 end-of-frames, then decodes the twelve tables in kPreloadOrder,
    // each on a worker thread, raising Local::loadedResources by one per table (a missing
    // "Data/RoleSkill" is skipped and counted at once). The JSON skill table "Data/RoleSkilljson"
    // replaces RoleSkills before the twelfth raise. A table that is missing or fails to decode
    // ends the routine without further raises; PreloadError() then names it.
    eng::Routine PreloadGameData();

    // true while a table decode runs on the worker thread.
    std::atomic<bool> loadInProgress{false};
    bool PreloadFinished() const { return preloadFinished_; }
    const std::optional<TableError>& PreloadError() const { return preloadError_; }

    // Loads "Data/PatchNote" (JSON text) into PatchNotes. A missing or malformed resource logs an
    // error and leaves the patch notes empty; returns whether they loaded.
    bool LoadPatchNotes();
    // Loads "Data/RoleSkilljson" (JSON text) into RoleSkills, replacing the BSON table. Throws
    // eng::serial::DecodeError when it is missing or malformed.
    void LoadFromJson();

    // Decodes the table resource `resource` (one of kPreloadOrder) from its scrambled bytes and
    // stores it into its slot. Throws eng::serial::DecodeError.
    void LoadTable(std::string_view resource, std::span<const std::uint8_t> bytes);

    // Where resource bytes and texts come from (the engine's built-in resources unless replaced).
    std::function<std::optional<std::vector<std::uint8_t>>(std::string_view)> loadBytes;
    std::function<std::optional<std::string>(std::string_view)> loadText;
    // The accessors' fallback for a table whose slot is empty: given the resource path, it may
    // fill the slot (through the Set* functions). Empty by default.
    std::function<void(DataManager&, std::string_view)> fallbackLoader;

    // Direct slot setters, for the fallback loader, wave compilation and tests. A set fills the
    // object the accessor hands out, so references taken earlier see the new table.
    void SetRoles(RoleTable t) { _Roles.Set(std::move(t)); }
    void SetRoleSkills(RoleSkillTable t) { _RoleSkills.Set(std::move(t)); }
    void SetGlobalConfig(GlobalConfigData t) { _GlobalConfig.Set(std::move(t)); }
    void SetLevelMaps(LevelMapTable t) { _LevelMaps.Set(std::move(t)); }
    void SetLevels(LevelTable t) { _Levels.Set(std::move(t)); }
    void SetCombatConfigs(CombatConfigTable t) { _CombatConfigs.Set(std::move(t)); }
    void SetRoleGears(RoleGearTable t) { _RoleGears.Set(std::move(t)); }
    void SetRoleQualitys(RoleQualityTable t) { _RoleQualitys.Set(std::move(t)); }
    void SetRoleConfigs(RoleConfigTable t) { _RoleConfigs.Set(std::move(t)); }
    void SetTeamLevels(TeamLevelTable t) { _TeamLevels.Set(std::move(t)); }
    void SetGears(GearTable t) { _Gears.Set(std::move(t)); }
    void SetDNumerics(NumericTable t) { _Numeric.Set(std::move(t)); }
    void SetPatchNotes(PatchNoteTable t) { _PatchNotes.Set(std::move(t)); }

    // ---- the fallback and the table maintenance (reached from the table tool, never from a screen)

    // The accessors' fallback: loads the resource `name` through the resource loader (packs
    // included), reads it as the bare table in the binary object notation into `value`, logs
    // "Json deserialize <name> cost: <ms>" and clears loadInProgress. Throws DecodeError.
    template <class T>
    void Load(std::string_view name, T& value);
    // A fallbackLoader that runs Load for the table of `resource` and stores it; a failure is
    // logged and leaves the slot unloaded.
    static void LoadFallback(DataManager& dm, std::string_view resource);

    // The conversion preload: like PreloadGameData, over the eleven tables of kConvertOrder read
    // in the binary object notation, then RenewData. A broken "Data/Gear" or "Data/Numbric"
    // keeps the old slot; any other broken or missing table ends the routine (PreloadError()).
    static constexpr std::array<std::string_view, 11> kConvertOrder = {
        "Data/Role", "Data/GlobalConfig", "Data/LevelMap", "Data/Levels", "Data/CombatConfig", "Data/RoleGear",
        "Data/RoleQuality", "Data/RoleConfig", "Data/TeamLevel", "Data/Gear", "Data/Numbric"};
    eng::Routine PreloadGameData1();
    // Decodes one table of kConvertOrder from the notation into its slot. Throws DecodeError.
    void LoadNotationTable(std::string_view resource, std::span<const std::uint8_t> bytes);

    // Writes the eleven tables into the persistent folder as "<Name>.bytes" (reSaveFile).
    void RenewData();
    // Replaces RoleGears and RoleQualitys with "Old/RoleGear.bytes" and "Old/RoleQuality.bytes" of
    // the persistent folder (bare maps in the notation). Throws on a missing or broken file.
    void LoadOld();
    // Writes Gear (categories "KEY.318" and "KEY.350"), RoleQuality and RoleGear (the roles of
    // Const::readyModels) reduced; the tables in memory stay whole.
    void Pack();
    // Writes the compiled waves as "Wave.json" (reSaveJSON).
    void SaveToJSON();

    // "<persistent folder>/<name>.bytes": the table resource format (BSON of the root, scrambled).
    template <class T>
    static void reSaveFile(const rootObject<T>& root, std::string_view name);
    // "<persistent folder>/<name>.json": compact JSON of the root in UTF-8, preceded by its byte
    // length as an unsigned base-128 number. Not scrambled.
    template <class T>
    static void reSaveJSON(const rootObject<T>& root, std::string_view name);

    // Whether the slot of a preload resource (or "Data/PatchNote", "Data/Waves") is set.
    bool IsLoaded(std::string_view resource) const;

private:
    // One table slot: the object the accessor hands out (made on first use and kept for the
    // manager's life) and whether a table was stored into it. An accessor that finds no table
    // hands out the empty object but leaves the slot unloaded, so a later access tries the
    // fallback again.
    template <class T>
    struct TableSlot {
        std::unique_ptr<T> object;
        bool loaded = false;
        bool reported = false;  // "not loaded" was logged since the slot was last unloaded
        void Set(T t) {
            if (object) *object = std::move(t);
            else object = std::make_unique<T>(std::move(t));
            loaded = true;
            reported = false;
        }
    };
    template <class T>
    const T& Slot(TableSlot<T>& slot, std::string_view resource);
    std::optional<std::vector<std::uint8_t>> Bytes(std::string_view resource) const;
    std::optional<std::string> Text(std::string_view resource) const;
    void Fail(std::string table, std::string message);
    void JoinWorker();
    // Decodes `data` with `decode` on the worker thread; a failure is kept in workerError_ unless
    // `keepOld` (the table keeps its old slot). Decoding() is polled once a frame until false.
    void StartDecode(std::string_view resource, std::vector<std::uint8_t> data,
                     void (DataManager::*decode)(std::string_view, std::span<const std::uint8_t>), bool keepOld);
    bool Decoding();

    TableSlot<PatchNoteTable> _PatchNotes;
    TableSlot<GlobalConfigData> _GlobalConfig;
    TableSlot<CombatConfigTable> _CombatConfigs;
    TableSlot<GearTable> _Gears;
    TableSlot<RoleGearTable> _RoleGears;
    TableSlot<RoleSkillTable> _RoleSkills;
    TableSlot<RoleConfigTable> _RoleConfigs;
    TableSlot<TeamLevelTable> _TeamLevels;
    TableSlot<LevelTable> _Levels;
    TableSlot<RoleTable> _Roles;
    TableSlot<RoleQualityTable> _RoleQualitys;
    TableSlot<LevelMapTable> _LevelMaps;
    TableSlot<NumericTable> _Numeric;

    // The worker of the table decode that runs at the moment. The worker writes workerError_
    // before it clears loadInProgress (release); the main thread reads it after seeing the flag
    // cleared (acquire).
    std::thread loadingThread;
    std::optional<TableError> workerError_;
    std::optional<TableError> preloadError_;
    bool preloadFinished_ = false;
    bool wavesReported_ = false;
};

} // namespace wg
