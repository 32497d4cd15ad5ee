// The data manager's preload: the counter, the RoleSkill skip and the JSON replacement, the
// worker hand-over and the reports of missing or broken tables.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "data/DataManager.h"
#include "engine/serial/Bson.h"
#include "runtime/Local.h"

namespace {

using namespace wg;

// A small, valid set of the twelve table resources, as the game ships them.
std::map<std::string, std::vector<std::uint8_t>, std::less<>> SmallTables() {
    auto enc = [](std::string_view name, std::string_view json) {
        return FindTableCodec(name)->fromJson(eng::Json::parse(json), name);
    };
    return {
        {"Data/Role", enc("Role", R"({"data": {"46": {"ID": 46, "Strength": 20, "Model": "C046"}}})")},
        {"Data/GlobalConfig", enc("GlobalConfig", R"({"data": {"hero_color_limit": 21}})")},
        {"Data/LevelMap", enc("LevelMap", R"({"data": {"1": {"1": {"id": 1, "eid": 10001}}}})")},
        {"Data/Levels", enc("Levels", R"({"data": {"1": {"ExpReward": 6}, "10001": {"ExpReward": 6}}})")},
        {"Data/CombatConfig", enc("CombatConfig", R"({"data": {"1": {"1": {"Monster1ID": 46}}}})")},
        {"Data/RoleGear", enc("RoleGear", R"({"data": {"46": {"1": {"Equip1ID": 101}}}})")},
        {"Data/RoleSkill", enc("RoleSkill", R"({"data": {"46": {"0": {"SkillName": "FromBson"}}}})")},
        {"Data/RoleQuality", enc("RoleQuality", R"({"data": {"46": {"1": {"Quality": 1}}}})")},
        {"Data/RoleConfig", enc("RoleConfig", R"({"data": {"1": {"Exp": 75}}})")},
        {"Data/TeamLevel", enc("TeamLevel", R"({"data": {"115": {"MaxHeroLevel": 70}}})")},
        {"Data/Gear", enc("Gear", R"({"data": {"101": {"Item_ID": 101}}})")},
        {"Data/Numbric", enc("Numbric", R"({"data": {"10": {"Param": 1, "Arg": 1}, "64": {"Param": 1}}})")},
    };
}

const char* kSkillJson = R"({"data": {"46": {"0": {"SkillName": "Attack"}, "1": {"SkillName": "Skill1"}}}})";

struct PreloadRun {
    int resumes = 0;
    std::vector<int> counterAfterResume;
};

// Drives the routine the way the engine does, one resume per frame, checking after every resume
// that the counter never runs ahead of the tables in place.
PreloadRun Drive(DataManager& dm) {
    PreloadRun run;
    eng::Routine r = dm.PreloadGameData();
    auto h = r.Release();
    while (!h.done() && run.resumes < 2000) {
        h.resume();
        ++run.resumes;
        // A frame ends only after the worker had its chance: wait for the hand-over the way a
        // slow frame would, so that every resume sees a finished decode.
        for (long spin = 0; dm.loadInProgress.load() && spin < 100000000; ++spin) std::this_thread::yield();
        int counted = Local::loadedResources;
        run.counterAfterResume.push_back(counted);
        for (int t = 0; t < counted && t < DataManager::kTableCount; ++t) {
            std::string_view res = DataManager::kPreloadOrder[static_cast<std::size_t>(t)];
            if (res == "Data/RoleSkill") continue; // may be skipped
            EXPECT_TRUE(dm.IsLoaded(res)) << res << " counted before it was loaded";
        }
    }
    EXPECT_TRUE(h.done());
    h.destroy();
    return run;
}

class Preload : public ::testing::Test {
public:
    void SetUp() override {
        Local::loadedResources = 0;
        tables = SmallTables();
        dm.loadBytes = [this](std::string_view p) -> std::optional<std::vector<std::uint8_t>> {
            auto it = tables.find(p);
            if (it == tables.end()) return std::nullopt;
            return it->second;
        };
        dm.loadText = [this](std::string_view p) -> std::optional<std::string> {
            auto it = texts.find(p);
            if (it == texts.end()) return std::nullopt;
            return it->second;
        };
        texts["Data/RoleSkilljson"] = kSkillJson;
    }
    void TearDown() override { Local::loadedResources = 0; }

    std::map<std::string, std::vector<std::uint8_t>, std::less<>> tables;
    std::map<std::string, std::string, std::less<>> texts;
    DataManager dm;
};

TEST_F(Preload, CountsTwelveAndTheJsonSkillsReplaceTheBsonOnes) {
    for (bool withBsonSkills : {true, false}) {
        SCOPED_TRACE(withBsonSkills);
        Local::loadedResources = 0;
        DataManager fresh;
        fresh.loadBytes = dm.loadBytes;
        fresh.loadText = dm.loadText;
        if (!withBsonSkills) tables.erase("Data/RoleSkill");
        PreloadRun run = Drive(fresh);
        EXPECT_EQ(Local::loadedResources, 12);
        EXPECT_TRUE(fresh.PreloadFinished());
        EXPECT_FALSE(fresh.PreloadError());
        // Never more than one raise per resume, except the skipped table's raise joining the next.
        int prev = 0;
        for (int c : run.counterAfterResume) {
            EXPECT_LE(c - prev, withBsonSkills ? 1 : 2);
            prev = c;
        }
        EXPECT_EQ(run.resumes, withBsonSkills ? 43 : 42); // 30 frames, then one per decoded table, then the end
        // The 30 end-of-frame waits come first.
        ASSERT_GT(run.counterAfterResume.size(), 30u);
        EXPECT_EQ(run.counterAfterResume[29], 0);
        const auto& skills = fresh.RoleSkills();
        ASSERT_TRUE(skills.contains(46));
        EXPECT_EQ(skills.at(46).size(), 2u);
        EXPECT_EQ(skills.at(46).at(0).SkillName, "Attack");
        EXPECT_EQ(fresh.Roles().at(46)[1], 20.0f);
        EXPECT_EQ(fresh.GlobalConfig().hero_color_limit, 21);
        // The accessors hand out the very same object every time.
        EXPECT_EQ(&fresh.Roles(), &fresh.Roles());
        EXPECT_EQ(&fresh.CombatConfigs(), &fresh.CombatConfigs());
    }
}

TEST_F(Preload, BrokenOrMissingTablesAreReportedAndStopTheCount) {
    struct Case {
        const char* name;
        std::function<void(Preload&)> breakIt;
        const char* table;
        const char* message;
        int counted;
    };
    const Case cases[] = {
        {"malformed element",
         [](Preload& p) {
             p.tables["Data/Levels"] = FindTableCodec("Levels")->fromJson(eng::Json::parse(R"({"data": {}})"), "x");
             eng::serial::BsonWriter w;
             w.BeginDocument("data");
             w.BeginDocument("1004");
             w.Utf8("ExpReward", "6");
             w.EndDocument();
             w.EndDocument();
             auto b = w.Finish();
             eng::serial::Scramble(b);
             p.tables["Data/Levels"] = b;
         },
         "Data/Levels", "Data/Levels: element 'data.1004.ExpReward' has type string, expected int32", 3},
        {"truncated", [](Preload& p) { p.tables["Data/Gear"].resize(p.tables["Data/Gear"].size() / 2); },
         "Data/Gear", "Data/Gear: document is truncated or corrupt", 10},
        {"missing", [](Preload& p) { p.tables.erase("Data/Role"); }, "Data/Role", "Data/Role: table resource is missing", 0},
        {"numeric row missing",
         [](Preload& p) {
             // Encoded directly: the table tool refuses to build such a table.
             p.tables["Data/Numbric"] = EncodeTable(NumericTable{{10, NumericData{}}});
         },
         "Data/Numbric", "Data/Numbric: element 'data.64' is missing (damage resolution needs entries 10 and 64)", 11},
        {"json skills missing", [](Preload& p) { p.texts.erase("Data/RoleSkilljson"); }, "Data/RoleSkilljson",
         "Data/RoleSkilljson: document is missing", 11},
        {"json skills malformed", [](Preload& p) { p.texts["Data/RoleSkilljson"] = R"({"data": {"46": 5}})"; },
         "Data/RoleSkilljson", "Data/RoleSkilljson: element 'data.46' has type integer, expected object", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.breakIt(*this);
        DataManager fresh;
        fresh.loadBytes = dm.loadBytes;
        fresh.loadText = dm.loadText;
        Drive(fresh);
        ASSERT_TRUE(fresh.PreloadError());
        EXPECT_EQ(fresh.PreloadError()->table, c.table);
        EXPECT_EQ(fresh.PreloadError()->message.rfind(c.message, 0), 0u) << fresh.PreloadError()->message;
        EXPECT_EQ(Local::loadedResources, c.counted);
        EXPECT_FALSE(fresh.PreloadFinished());
        EXPECT_FALSE(fresh.loadInProgress.load());
    }
}

TEST_F(Preload, PatchNotesAreOptional) {
    EXPECT_FALSE(dm.LoadPatchNotes());
    EXPECT_TRUE(dm.PatchNotes().empty());
    texts["Data/PatchNote"] = R"({"data": {"2": {"Version": "0.2"}, "1": {"Version": "0.1"}}})";
    EXPECT_TRUE(dm.LoadPatchNotes());
    ASSERT_EQ(dm.PatchNotes().size(), 2u);
    EXPECT_EQ(dm.PatchNotes().begin()->second.Version, "0.2");
    texts["Data/PatchNote"] = "{broken";
    EXPECT_FALSE(dm.LoadPatchNotes());
    EXPECT_EQ(dm.PatchNotes().size(), 2u); // the loaded notes stay
}

TEST_F(Preload, EmptySlotUsesTheFallbackOrAnEmptyTable) {
    int calls = 0;
    dm.fallbackLoader = [&](DataManager& m, std::string_view path) {
        ++calls;
        if (path == "Data/Gear") {
            GearTable t;
            t.insert_or_assign(7, GearData{});
            m.SetGears(std::move(t));
        }
    };
    EXPECT_EQ(dm.Gears().size(), 1u);
    EXPECT_EQ(dm.Gears().size(), 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(dm.Levels().empty());
    EXPECT_EQ(calls, 2);
}

TEST_F(Preload, AFailedFallbackIsTriedAgainAndASetFillsTheTableHandedOut) {
    int calls = 0;
    bool packArrived = false;
    dm.fallbackLoader = [&](DataManager& m, std::string_view path) {
        ++calls;
        if (path == "Data/Gear" && packArrived) m.SetGears(GearTable{{7, GearData{}}});
    };
    const GearTable& early = dm.Gears();
    EXPECT_TRUE(early.empty());
    EXPECT_FALSE(dm.IsLoaded("Data/Gear"));
    packArrived = true;
    const GearTable& later = dm.Gears();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(dm.IsLoaded("Data/Gear"));
    ASSERT_EQ(later.size(), 1u);
    // The reference handed out before the table loaded is the loaded table now.
    EXPECT_EQ(&later, &early);
    EXPECT_TRUE(early.contains(7));

    // A set over a loaded table fills the object earlier callers hold.
    dm.SetRoles(RoleTable{{46, RoleData{}}});
    const RoleTable& roles = dm.Roles();
    dm.SetRoles(RoleTable{{33, RoleData{}}, {35, RoleData{}}});
    EXPECT_EQ(&dm.Roles(), &roles);
    EXPECT_EQ(roles.size(), 2u);
    EXPECT_TRUE(roles.contains(35));
    EXPECT_EQ(calls, 2); // loaded slots never call the fallback
}

// The indexer reads the process-wide manager, so that is the one this test sets up: a table with
// row 10 only, where asking for 64 must give nothing rather than some other row.
struct NumericsIndexer : ::testing::Test {
    void SetUp() override { Singleton<DataManager>::DestorySingleton(); }
    void TearDown() override { Singleton<DataManager>::DestorySingleton(); }
};

TEST_F(NumericsIndexer, AMissingIdGivesNothingAndPresentIdsTheirOwnRow) {
    DataManager& dm = DataManager::Instance();
    dm.SetDNumerics(NumericTable{{10, NumericData{3, 4, 0.5f, 0}}, {12, NumericData{9, 9, 9, 9}}});
    ASSERT_EQ(&DataManager::Instance(), &dm);
    EXPECT_EQ(DataManager::Numerics[64], nullptr);
    EXPECT_EQ(DataManager::Numerics[11], nullptr);
    ASSERT_NE(DataManager::Numerics[10], nullptr);
    EXPECT_EQ(DataManager::Numerics[10]->Param, 3);
    EXPECT_EQ(DataManager::Numerics[12]->Param, 9);
    const NumericData zero = DataManager::Numerics.GetOrZero(64);
    EXPECT_EQ(zero.Param, 0);
    EXPECT_EQ(zero.Param2, 0);
    EXPECT_EQ(zero.Arg, 0.0f);
    EXPECT_EQ(DataManager::Numerics.GetOrZero(10).Arg, 0.5f);
}

} // namespace
