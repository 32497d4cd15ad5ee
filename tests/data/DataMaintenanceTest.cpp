// The data manager's notation fallback and the table maintenance operations: what they read, the
// files they write into the persistent folder, and that the boot preload reads those files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "data/DataManager.h"
#include "engine/core/Application.h"
#include "engine/serial/Bson.h"
#include "engine/serial/JsonRecord.h"
#include "notation/Pakson.h"
#include "notation/TableNotation.h"
#include "runtime/Local.h"

namespace {

using namespace wg;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The name picks the codec and must be a known one, since the lookup result is used unchecked.
Bytes Notation(std::string_view name, std::string_view json) {
    return notation::FindNotationCodec(name)->fromJson(eng::Json::parse(json), name);
}

// The eleven tables of the conversion, in the notation.
std::map<std::string, Bytes, std::less<>> NotationTables() {
    // Some rows are chosen for the Pack test: gears 101 and 102 differ in category, and roles 47
    // and 105 differ in being a ready model, so one of each pair has to drop out of the written
    // files.
    return {
        {"Data/Role", Notation("Role", R"({"data": {"46": {"ID": 46, "Strength": 20, "Model": "C046"}}})")},
        {"Data/GlobalConfig", Notation("GlobalConfig", R"({"data": {"hero_color_limit": 21}})")},
        {"Data/LevelMap", Notation("LevelMap", R"({"data": {"1": {"1": {"id": 1, "eid": 10001}}}})")},
        {"Data/Levels", Notation("Levels", R"({"data": {"1": {"ExpReward": 6}}})")},
        {"Data/CombatConfig", Notation("CombatConfig", R"({"data": {"1": {"1": {"Monster1ID": 46}}}})")},
        {"Data/RoleGear", Notation("RoleGear", R"({"data": {"47": {"1": {"Equip1ID": 101}}, "105": {"1": {"Equip1ID": 7}}}})")},
        {"Data/RoleQuality", Notation("RoleQuality", R"({"data": {"47": {"1": {"Quality": 1}}, "105": {"2": {"Quality": 2}}}})")},
        {"Data/RoleConfig", Notation("RoleConfig", R"({"data": {"1": {"Exp": 75}}})")},
        {"Data/TeamLevel", Notation("TeamLevel", R"({"data": {"115": {"MaxHeroLevel": 70}}})")},
        {"Data/Gear", Notation("Gear", R"({"data": {"101": {"Item_ID": 101, "Category": "KEY.318"}, "102": {"Item_ID": 102, "Category": "KEY.1"}}})")},
        {"Data/Numbric", Notation("Numbric", R"({"data": {"10": {"Param": 1, "Arg": 1}, "64": {"Param": 1}}})")},
    };
}

// Serves tables from memory and gives each test an empty persistent folder. Tests change the
// tables map between loads to simulate broken or repaired resources.
class Maintenance : public ::testing::Test {
public:
    void SetUp() override {
        Local::loadedResources = 0;
        oldFolder = eng::Application::PersistentDataPath();
        // The process id keeps test processes running side by side out of each other's folder;
        // removing it first clears what an aborted run with the same id may have left.
        folder = fs::temp_directory_path() / ("wg_maint_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        eng::Application::SetPersistentDataPath(folder.string());
        tables = NotationTables();
        // Looks the path up at call time, so an edit to tables takes effect on the next load. The
        // map's transparent comparison lets a string_view be searched without building a string.
        dm.loadBytes = [this](std::string_view p) -> std::optional<Bytes> {
            auto it = tables.find(p);
            if (it == tables.end()) return std::nullopt;
            return it->second;
        };
    }
    void TearDown() override {
        Local::loadedResources = 0;
        eng::Application::SetPersistentDataPath(oldFolder);
        fs::remove_all(folder);
    }
    // A file that cannot be opened yields an empty vector, so a missing file shows up in the
    // caller's decode or size check.
    Bytes File(const std::string& name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Releasing the routine makes this function the handle's owner, hence the destroy at the end.
    // After each resume it waits for the worker to clear loadInProgress, so the next step finds
    // the decode finished. Both loops are bounded: a routine that never ends fails the check below
    // instead of hanging the run.
    void Run(eng::Routine r) {
        auto h = r.Release();
        for (int i = 0; !h.done() && i < 2000; ++i) {
            h.resume();
            for (long spin = 0; dm.loadInProgress.load() && spin < 100000000; ++spin) std::this_thread::yield();
        }
        EXPECT_TRUE(h.done());
        h.destroy();
    }

    std::string oldFolder;
    fs::path folder;
    std::map<std::string, Bytes, std::less<>> tables;
    DataManager dm;
};

TEST_F(Maintenance, ConversionPreloadReadsTheNotationAndRenewWritesElevenTablesTheBootReads) {
    tables["Data/Gear"] = {1, 7};  // broken: the Gear slot keeps what it had
    // Row 5 occurs in no source table, so finding it after the preload proves the broken resource
    // left the slot alone.
    dm.SetGears(GearTable{{5, GearData{}}});
    Run(dm.PreloadGameData1());
    ASSERT_FALSE(dm.PreloadError()) << dm.PreloadError()->message;
    // The broken Gear table is counted too: the counter reaches eleven although only ten tables
    // were replaced.
    EXPECT_EQ(Local::loadedResources, 11);
    EXPECT_TRUE(dm.Gears().contains(5));
    EXPECT_EQ(dm.Roles().at(46).Model, "C046");

    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(folder)) written.push_back(e.path().filename().string());
    // Directory iteration has no specified order, so the names are sorted before comparing.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"CombatConfig.bytes", "Gear.bytes", "GlobalConfig.bytes", "LevelMap.bytes",
                                                 "Levels.bytes", "Numbric.bytes", "Role.bytes", "RoleConfig.bytes",
                                                 "RoleGear.bytes", "RoleQuality.bytes", "TeamLevel.bytes"}));
    // A written file is a table resource with "name" beside "data"; the boot decoder reads it.
    Bytes role = File("Role.bytes");
    EXPECT_EQ(DecodeTable<RoleTable>(role, "Data/Role").at(46).Model, "C046");
    // Scramble works in place and here turns the file's bytes back into plain ones, so it must
    // come after the decode above. The end of the literal includes its terminating zero, which
    // makes the search match a complete BSON element name and not just the four letters.
    eng::serial::Scramble(role);
    EXPECT_NE(std::search(role.begin(), role.end(), std::begin("name"), std::end("name")), role.end());
    // The single row is the kept row 5, so the file was written from memory and not from the
    // broken resource.
    EXPECT_EQ(DecodeTable<GearTable>(File("Gear.bytes"), "Data/Gear").size(), 1u);

    // A broken table other than Gear and Numbric ends the routine with its name.
    tables["Data/Levels"] = {0};
    // A second manager starts with empty slots and no earlier error. Its copied loader still reads
    // this fixture's tables, including the Levels entry just broken.
    DataManager fresh;
    fresh.loadBytes = dm.loadBytes;
    // The same loop as Run, but without requiring completion, because only the recorded error
    // matters here.
    auto h = fresh.PreloadGameData1().Release();
    for (int i = 0; !h.done() && i < 2000; ++i) {
        h.resume();
        for (long spin = 0; fresh.loadInProgress.load() && spin < 100000000; ++spin) std::this_thread::yield();
    }
    h.destroy();
    ASSERT_TRUE(fresh.PreloadError());
    EXPECT_EQ(fresh.PreloadError()->message, "Data/Levels: document Unrecognized token at index = 1");
}

TEST_F(Maintenance, PackWritesTheReducedTablesAndKeepsMemoryWhole) {
    // Fills the slots directly, without the routine. The at call throws if the conversion order
    // names a table the map lacks.
    for (auto r : DataManager::kConvertOrder) dm.LoadNotationTable(r, tables.at(std::string(r)));
    dm.Pack();
    const GearTable gears = DecodeTable<GearTable>(File("Gear.bytes"), "Data/Gear");
    // Row 101 with KEY.318 stays in the file, row 102 with KEY.1 does not.
    ASSERT_EQ(gears.size(), 1u);
    EXPECT_TRUE(gears.contains(101));
    // 105 is a ready model, 47 is not.
    const RoleQualityTable q = DecodeTable<RoleQualityTable>(File("RoleQuality.bytes"), "Data/RoleQuality");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q.at(105).at(2).Quality, 2);
    EXPECT_EQ(DecodeTable<RoleGearTable>(File("RoleGear.bytes"), "Data/RoleGear").size(), 1u);
    // The reduction applies to the written files only: the manager still holds both gears and both
    // role entries.
    EXPECT_EQ(dm.Gears().size(), 2u);
    EXPECT_EQ(dm.RoleQualitys().size(), 2u);

    // No gear of the two categories: a Gear file whose data is an empty document.
    dm.SetGears(GearTable{{102, GearData{}}});
    // Packing again must overwrite the earlier Gear file; otherwise row 101 would still be found
    // in it.
    dm.Pack();
    EXPECT_TRUE(DecodeTable<GearTable>(File("Gear.bytes"), "Data/Gear").empty());
}

TEST_F(Maintenance, LoadOldReplacesTheTwoTablesAndAMissingFileIsAnError) {
    fs::create_directories(folder / "Old");
    // The Old folder exists but is empty, so the error comes from the missing files.
    EXPECT_THROW(dm.LoadOld(), eng::serial::DecodeError);
    auto write = [&](const char* name, const Bytes& b) {
        std::ofstream(folder / "Old" / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    RoleGearTable gears;
    // The keys 7 and 8 differ so that two tables read into each other's slots would be noticed.
    // Empty inner maps are enough, as only the outer keys are checked.
    gears.insert_or_assign(7, IntMap<RoleGearData>{});
    write("RoleGear.bytes", notation::Pakson::ToPakson(gears));
    RoleQualityTable qualities;
    qualities.insert_or_assign(8, IntMap<RoleQualityData>{});
    write("RoleQuality.bytes", notation::Pakson::ToPakson(qualities));
    dm.LoadOld();
    EXPECT_TRUE(dm.RoleGears().contains(7));
    EXPECT_TRUE(dm.RoleQualitys().contains(8));
}

TEST_F(Maintenance, FallbackLoadsANeverPreloadedTableAndRetriesAfterAFailure) {
    // The fixture leaves the fallback unset, so the tests that want it install it themselves.
    dm.fallbackLoader = DataManager::LoadFallback;
    EXPECT_EQ(dm.DNumerics().at(64).Param, 1);
    EXPECT_TRUE(dm.IsLoaded("Data/Numbric"));
    tables["Data/Gear"] = {1};  // cut short
    // The reference is kept across the failed load: later it must show the rows of the successful
    // one, since callers may hold on to it.
    const GearTable& gears = dm.Gears();
    EXPECT_TRUE(gears.empty());
    EXPECT_FALSE(dm.IsLoaded("Data/Gear"));
    // A failed load must also clear the in-progress flag, or anyone waiting on it would be held
    // up.
    EXPECT_FALSE(dm.loadInProgress.load());
    tables["Data/Gear"] = NotationTables().at("Data/Gear");
    // As the slot was never marked loaded, this access runs the fallback again and now finds the
    // repaired table.
    EXPECT_EQ(dm.Gears().size(), 2u);
    EXPECT_EQ(gears.size(), 2u);
}

TEST_F(Maintenance, SaveToJsonWritesTheLengthPrefixedText) {
    WaveTable waves;
    for (int i = 1; i <= 3; ++i) waves.insert_or_assign(i, WaveGroup{});
    // Places the table straight into its slot, so no loader is involved.
    dm._Waves = std::make_unique<WaveTable>(std::move(waves));
    dm.SaveToJSON();
    const Bytes b = File("Wave.json");
    ASSERT_FALSE(b.empty());
    // The base-128 length: seven bits a byte, low group first, the high bit on all but the last.
    std::size_t len = 0, at = 0;
    // For example, a length of 200 is stored as 0xC8 0x01: the first byte gives 72, the second
    // adds 1 << 7 = 128. The index advances inside the test, so after the break it points at the
    // first byte of text.
    for (int shift = 0; at < b.size(); shift += 7) {
        len |= static_cast<std::size_t>(b[at] & 0x7F) << shift;
        if (!(b[at++] & 0x80)) break;
    }
    // Two bytes cover lengths from 128 to 16383; a shorter text would leave the continuation bit
    // untested.
    EXPECT_GT(len, 127u);  // long enough to need two bytes
    EXPECT_EQ(at, 2u);
    ASSERT_EQ(b.size() - at, len);
    const eng::Json j = eng::Json::parse(b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
    EXPECT_EQ(j["name"], "Wave");
    EXPECT_EQ(j["data"].size(), 3u);
    // The text is written compactly, on a single line.
    EXPECT_EQ(std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.end()).find('\n'), std::string::npos);
}

} // namespace
