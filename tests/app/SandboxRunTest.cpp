// The battle sandbox as it is run from the command line: its summary, its stand-ins for missing
// templates, and its refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "engine/serial/Json.h"

namespace {

using wgtest::RunGame;
using wgtest::Slurp;

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

bool TemplateShipped(const std::string& model) {
    return std::filesystem::exists(std::string(WG_STAGED_RESOURCES) + "/Units/" + model + ".prefab");
}

} // namespace

TEST(SandboxRun, SummaryListsEveryUnitWithBalancedDamageAndPools) {
    const std::string dir = wgtest::TempDir("sandbox");
    const std::string args = "--headless --sandbox 46 --enemies 111,111,112 --frames 300 --seed 5 --user-dir " + dir + "/u";
    wgtest::RunResult r = RunGame(args + " --summary " + dir + "/a.json --screenshot " + dir + "/a.png");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_GT(std::filesystem::file_size(dir + "/a.png"), 1000u);
    const eng::Json s = eng::Json::parse(Slurp(dir + "/a.json"));
    EXPECT_EQ(s["scene"], "Sandbox");
    const eng::Json& sb = s["sandbox"];
    EXPECT_EQ(sb["hero"], 46);
    EXPECT_NEAR(sb["game_seconds"].get<double>(), 5.0, 0.05);
    ASSERT_EQ(sb["units"].size(), 4u);

    std::set<std::string> missing;
    double dealt = 0, taken = 0;
    int kills = 0, dead = 0;
    for (size_t i = 0; i < sb["units"].size(); ++i) {
        const eng::Json& u = sb["units"][i];
        SCOPED_TRACE(u.dump());
        EXPECT_EQ(u["side"], i == 0 ? 1 : -1);
        EXPECT_EQ(u["id"], i == 0 ? 46 : i == 3 ? 112 : 111);
        const std::string model = u["name"];
        EXPECT_EQ(u.value("stand_in", false), !TemplateShipped(model));
        if (u.value("stand_in", false)) missing.insert(model);
        EXPECT_GT(u["hp_max"].get<double>(), 0);
        EXPECT_LE(u["hp_end"].get<double>(), u["hp_max"].get<double>());
        EXPECT_LE(u["mp_end"].get<double>(), u["mp_max"].get<double>());
        EXPECT_GE(u["mp_end"].get<double>(), 0);
        int casts = 0;
        for (auto& [name, n] : u["skills_cast"].items()) {
            casts += n.get<int>();
            EXPECT_TRUE(u["first_cast_frame"].contains(name));
        }
        EXPECT_EQ(u["skills_cast_total"], casts);
        dealt += u["damage_dealt"].get<double>();
        taken += u["damage_taken"].get<double>();
        kills += u["kills"].get<int>();
        dead += u["alive"].get<bool>() ? 0 : 1;
    }
    // The fight happened: the hero attacked and hurt someone, and was answered.
    EXPECT_GT(sb["units"][0]["skills_cast"].value("Attack", 0), 0);
    EXPECT_GT(sb["units"][0]["damage_dealt"].get<double>(), 0);
    EXPECT_GT(sb["units"][0]["damage_taken"].get<double>(), 0);
    // Every hit is counted once on each side, and every death has its killer.
    EXPECT_NEAR(dealt, taken, 0.05);
    EXPECT_EQ(kills, dead);
    // One error line per missing template, however many units use it.
    EXPECT_EQ(Count(r.output, "Sandbox: template"), static_cast<int>(missing.size())) << r.output;
    EXPECT_TRUE(sb["pools"]["start"].is_object());
    EXPECT_TRUE(sb["pools"]["end"].is_object());

    // The same run again gives the same figures.
    ASSERT_EQ(RunGame(args + " --summary " + dir + "/b.json").code, 0);
    EXPECT_EQ(Slurp(dir + "/a.json"), Slurp(dir + "/b.json"));
}

// Asked for, the ultimate comes as soon as skills may fire (3 s after setup) and mana allows.
TEST(SandboxRun, FullManaAndARequestedUltimate) {
    const std::string dir = wgtest::TempDir("sandbox-ult");
    wgtest::RunResult r = RunGame("--headless --sandbox 100050 --enemies 111 --full-mana --cast Ult --frames 300 --user-dir " + dir +
                       "/u --summary " + dir + "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    const eng::Json hero = eng::Json::parse(Slurp(dir + "/s.json"))["sandbox"]["units"][0];
    EXPECT_EQ(hero["mp_start"], hero["mp_max"]);
    EXPECT_EQ(hero["skills_cast"].value("Ult", 0), 1) << hero.dump();
    const int frame = hero["first_cast_frame"].value("Ult", 0);
    EXPECT_GE(frame, 180);
    EXPECT_LE(frame, 200);
    // Paid at the hit moment: the ultimate's 1000.
    EXPECT_LT(hero["mp_end"].get<double>(), hero["mp_max"].get<double>());
}

TEST(SandboxRun, UnknownRolesAreLeftOutOrRefused) {
    const std::string dir = wgtest::TempDir("sandbox-bad");
    wgtest::RunResult r = RunGame("--headless --sandbox 46 --enemies 111,999999 --frames 10 --user-dir " + dir + "/u --summary " + dir +
                   "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Count(r.output, "no role 999999"), 1) << r.output;
    EXPECT_EQ(eng::Json::parse(Slurp(dir + "/s.json"))["sandbox"]["units"].size(), 2u);

    wgtest::RunResult hero = RunGame("--headless --sandbox 999999 --frames 10 --user-dir " + dir + "/u2");
    EXPECT_NE(hero.code, 0);
    EXPECT_EQ(Count(hero.output, "no role 999999"), 1) << hero.output;

    for (const char* args : {"--enemies 111", "--full-mana", "--sandbox", "--sandbox 46 --enemies 111,x",
                             "--sandbox 46 --cast Dance", "--cast Ult"}) {
        wgtest::RunResult bad = RunGame(std::string("--headless --frames 1 ") + args);
        EXPECT_NE(bad.code, 0) << args;
        EXPECT_NE(bad.output.find("Usage"), std::string::npos) << args << ": " << bad.output;
    }
}
