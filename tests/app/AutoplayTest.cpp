// The game playing itself from a new account: it wins stages, credits their loot, unlocks the
// next ones and leaves a save that holds what the summary reports; the same seed gives the same
// run. Everything it does between battles is a tap on the screen, counted by kind, and a control
// it needs and cannot find is reported, never worked around.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <functional>
#include <set>

#include "TestSupport.h"
#include "battle/GameMaster.h"
#include "battle/HeroProgression.h"
#include "engine/serial/Json.h"

namespace {

using wgtest::RunGame;
using wgtest::Slurp;

const char* const kActionKinds[] = {"patch_notes", "tutorial", "trophy", "promote", "star", "exchange",
                                    "bread", "stage", "fight", "wheel", "ad", "continue"};

int Actions(const eng::Json& s, const char* kind) { return s["actions"][kind].get<int>(); }

// A new account in `user`, changed by `change` (the save's "data" document) and written back.
// Its player has been through the tutorial, so that the first screen is the hero's.
void PrepareAccount(const std::string& user, const std::function<void(eng::Json&)>& change) {
    ASSERT_EQ(RunGame("--headless --no-draw --frames 60 --user-dir " + user).code, 0);
    {
        eng::Json prefs = eng::Json::parse(Slurp(user + "/prefs.json"));
        prefs["Tutorial"] = 100;
        std::ofstream(user + "/prefs.json") << prefs.dump();
    }
    const std::string tool = std::string(WG_BINARY_DIR) + "/waveguard-save";
    wgtest::RunResult dump = wgtest::RunCommand(tool + " dump --user-dir " + user);
    ASSERT_EQ(dump.code, 0) << dump.output;
    eng::Json save = eng::Json::parse(dump.output);
    change(save["data"]);
    const std::string file = user + "-save.json";
    std::ofstream(file) << save.dump();
    wgtest::RunResult write = wgtest::RunCommand(tool + " write " + file + " --user-dir " + user);
    ASSERT_EQ(write.code, 0) << write.output;
}

eng::Json WithoutWallFigures(eng::Json s) {
    for (auto it = s.begin(); it != s.end();) it = it.key().rfind("wall", 0) == 0 ? s.erase(it) : std::next(it);
    return s;
}

TEST(Autoplay, NewAccountProgressesAndTheSaveHoldsWhatTheSummarySays) {
    const std::string dir = wgtest::TempDir("autoplay");
    eng::Json runs[2];
    std::string firstLog;
    for (int i = 0; i < 2; ++i) {
        const std::string user = dir + "/u" + std::to_string(i);
        const std::string summary = dir + "/s" + std::to_string(i) + ".json";
        wgtest::RunResult r = RunGame("--headless --no-draw --autoplay --battles 2 --seed 5 --frames 80000 --user-dir " + user +
                                      " --summary " + summary);
        ASSERT_EQ(r.code, 0) << r.output;
        if (i == 0) firstLog = r.output;
        runs[i] = eng::Json::parse(Slurp(summary));
    }
    const eng::Json& s = runs[0];
    ASSERT_EQ(s["battles"].size(), 2u) << s.dump(1);
    int kills = 0, gold = 0;
    for (const eng::Json& b : s["battles"]) {
        EXPECT_TRUE(b["result"] == "won" || b["result"] == "lost");
        EXPECT_EQ(b["difficulty"], "normal");
        EXPECT_GT(b["game_seconds"].get<double>(), 5.0);
        kills += b["kills"].get<int>();
        if (b["rewards"].contains("gold")) gold += b["rewards"]["gold"].get<int>();
        // Every battle ends with the same pooled objects at rest, and the scene does not grow from
        // one battle to the next (the background's tiles follow the camera and are counted apart).
        EXPECT_EQ(b["pooled_after"], s["battles"][0]["pooled_after"]);
        EXPECT_EQ(b["objects_after"].get<int>() - b["background_tiles_after"].get<int>(),
                  s["battles"][0]["objects_after"].get<int>() - s["battles"][0]["background_tiles_after"].get<int>());
    }
    EXPECT_EQ(s["battles"][0]["stage"], 1);
    EXPECT_GT(kills, 0);
    const eng::Json& account = s["account"];
    EXPECT_GE(account["progress"]["normal"].get<int>(), 1) << "the first stages are won";
    // Gold comes from the loot and from the store's exchanges (the store logs each one).
    int exchanged = 0;
    const std::regex bought("Purchased gold: ([0-9]+) for");
    for (auto it = std::sregex_iterator(firstLog.begin(), firstLog.end(), bought); it != std::sregex_iterator(); ++it)
        exchanged += std::stoi((*it)[1].str());
    EXPECT_EQ(account["gold"].get<int>(), gold + exchanged - s["gold_spent"].get<int>()) << "the loot reached the account";

    // The save file says the same.
    wgtest::RunResult dump = wgtest::RunCommand(std::string(WG_BINARY_DIR) + "/waveguard-save dump --user-dir " + dir + "/u0");
    ASSERT_EQ(dump.code, 0) << dump.output;
    const eng::Json saved = eng::Json::parse(dump.output)["data"];
    EXPECT_EQ(saved["money"], account["gold"]);
    EXPECT_EQ(saved["gem"], account["gems"]);
    EXPECT_EQ(saved["vitality"]["current"], account["bread"]);
    EXPECT_EQ(saved["userStage"]["normalStageStars"].size(), account["progress"]["normal"].get<std::size_t>());
    EXPECT_EQ(saved["heroes"][0]["exp"], account["heroes"][0]["exp"]);
    EXPECT_EQ(saved["heroes"][0]["level"], account["heroes"][0]["level"]);

    // Every kind of action is counted, and what happened was done through the screen.
    for (const char* kind : kActionKinds) EXPECT_TRUE(s["actions"][kind].is_number_integer()) << kind;
    EXPECT_EQ(s["actions"].size(), std::size(kActionKinds)) << s["actions"].dump();
    EXPECT_EQ(Actions(s, "patch_notes"), 1) << "the new account's patch notes were closed";
    // A won battle is left by the doubled-loot ad (its reward leaves the battle), a lost one by
    // its Continue.
    int won = 0;
    for (const eng::Json& b : s["battles"])
        if (b["result"] == "won") {
            ++won;
            EXPECT_EQ(b.value("doubled", false), true) << "a win's loot was doubled by its ad";
        }
    EXPECT_EQ(Actions(s, "continue"), 2 - won) << "each lost battle was left by its Continue";
    // The first battle is started by the tutorial's first tip, the others by Fight.
    EXPECT_GE(Actions(s, "fight"), static_cast<int>(s["battles"].size()) - 1);
    int powerUps = 0, respawns = 0;
    for (const eng::Json& b : s["battles"]) {
        powerUps += b["power_ups"].get<int>();
        respawns += b["respawns"].get<int>();
    }
    EXPECT_GT(powerUps, 0);
    EXPECT_EQ(Actions(s, "wheel"), powerUps) << "every power-up was a tap on the wheel";
    EXPECT_GT(respawns, 0);
    EXPECT_GE(Actions(s, "ad"), respawns + won) << "every hero brought back and every doubled win watched its ad";
    EXPECT_GT(Actions(s, "trophy"), 0);
    if (Actions(s, "promote") == 0)
        EXPECT_EQ(account["heroes"][0]["items"].get<int>(), Actions(s, "trophy")) << "every trophy owned was bought on the screen";
    EXPECT_GE(Actions(s, "tutorial"), 10) << "a new account is led through the tutorial's ten tips";
    EXPECT_EQ(s["missing_controls"], eng::Json::array());

    EXPECT_EQ(WithoutWallFigures(runs[0]), WithoutWallFigures(runs[1])) << "the same seed plays the same game";
}

TEST(Autoplay, ARichAccountSpendsOnTheHeroScreensAndChoosesItsStageBeforeFighting) {
    // Coins for every trophy of the first rank, gems for the promotion and for bread, runes for
    // four stars, and no bread: all of it is spent before the first battle, through the screens.
    const std::string dir = wgtest::TempDir("autoplay-rich");
    const std::string user = dir + "/u";
    PrepareAccount(user, [](eng::Json& u) {
        u["money"] = 20000;
        u["gem"] = 300;
        u["rune"] = 100;
        u["vitality"]["current"] = 0;
    });
    const std::string summary = dir + "/s.json";
    wgtest::RunResult r =
        RunGame("--headless --no-draw --autoplay --stage 1 --seed 5 --frames 3000 --user-dir " + user + " --summary " + summary);
    ASSERT_EQ(r.code, 0) << r.output;
    const eng::Json s = eng::Json::parse(Slurp(summary));
    const eng::Json& hero = s["account"]["heroes"][0];
    EXPECT_EQ(Actions(s, "trophy"), 6);
    EXPECT_EQ(Actions(s, "promote"), 1);
    EXPECT_EQ(hero["rank"], 2);
    EXPECT_EQ(hero["items"], 0) << "the promotion takes the trophies";
    EXPECT_EQ(Actions(s, "star"), 4);
    EXPECT_EQ(hero["stars"], 5);
    int runes = 100;
    for (int stars = 1; stars < 5; ++stars) runes -= wg::HeroUpgrades::StarCost(stars);
    EXPECT_EQ(s["account"]["runes"], runes);
    EXPECT_EQ(Actions(s, "stage"), 1) << "the --stage was chosen in the chapter selector";
    const int bread = Actions(s, "bread");
    EXPECT_GE(bread, 1);
    EXPECT_EQ(Actions(s, "fight"), bread + 1) << "every Fight without bread asked for it, the last one started";
    EXPECT_EQ(s["account"]["gems"], 300 - wg::HeroUpgrades::PromoteCost(1) - bread * wg::GameMaster::kBreadGemPrice);
    EXPECT_EQ(s["account"]["gold"], 20000 - s["gold_spent"].get<int>());
    EXPECT_EQ(Actions(s, "exchange"), 0) << "the coins sufficed";
    EXPECT_EQ(s["missing_controls"], eng::Json::array());
}

TEST(Autoplay, GemsBuyTheMissingGoldInTheStore) {
    // Gems to spare and no coins: a trophy lacks gold, so autoplay goes to the store through the
    // currency bar's coin button, exchanges the smallest offer that covers it, and buys.
    const std::string dir = wgtest::TempDir("autoplay-exchange");
    const std::string user = dir + "/u";
    PrepareAccount(user, [](eng::Json& u) {
        u["money"] = 0;
        u["gem"] = 300;
    });
    const std::string summary = dir + "/s.json";
    wgtest::RunResult r = RunGame("--headless --no-draw --autoplay --seed 5 --frames 2000 --user-dir " + user + " --summary " + summary);
    ASSERT_EQ(r.code, 0) << r.output;
    const eng::Json s = eng::Json::parse(Slurp(summary));
    EXPECT_EQ(s["missing_controls"], eng::Json::array());
    EXPECT_GE(Actions(s, "exchange"), 1);
    EXPECT_GE(Actions(s, "trophy"), 1);
    int gold = 0, gems = 0, exchanges = 0;
    const std::regex bought("Purchased gold: ([0-9]+) for ([0-9]+)gems");
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), bought); it != std::sregex_iterator(); ++it, ++exchanges) {
        gold += std::stoi((*it)[1].str());
        gems += std::stoi((*it)[2].str());
    }
    EXPECT_EQ(exchanges, Actions(s, "exchange")) << "every exchange counted went through the store";
    int promotions = 0;
    for (int rank = 1; rank <= Actions(s, "promote"); ++rank) promotions += wg::HeroUpgrades::PromoteCost(rank);
    EXPECT_EQ(s["account"]["gems"], 300 - gems - promotions);
    EXPECT_EQ(s["account"]["gold"], gold - s["gold_spent"].get<int>());
    EXPECT_GT(s["gold_spent"].get<int>(), 0) << "the exchanged gold bought trophies";
    EXPECT_EQ(Actions(s, "fight"), 1);
}

TEST(Autoplay, GemsThePromotionNeedsDoNotBuyBread) {
    // No bread, and 25 gems: enough for bread (10) but then short of the rank-2 promotion (20).
    // Autoplay answers the bread question with no and waits for the bread to come back; with more
    // gems than the promotion needs it buys.
    struct Case {
        int gems;
        bool buys;
    };
    for (const Case c : {Case{25, false}, Case{35, true}}) {
        SCOPED_TRACE(c.gems);
        const std::string dir = wgtest::TempDir("autoplay-bread");
        const std::string user = dir + "/u";
        PrepareAccount(user, [&](eng::Json& u) {
            u["gem"] = c.gems;
            u["money"] = 0;
            u["vitality"]["current"] = 0;
            u["heroes"][0]["rank"] = 2;
        });
        const std::string summary = dir + "/s.json";
        wgtest::RunResult r = RunGame("--headless --no-draw --autoplay --seed 5 --frames 1500 --user-dir " + user + " --summary " + summary);
        ASSERT_EQ(r.code, 0) << r.output;
        const eng::Json s = eng::Json::parse(Slurp(summary));
        EXPECT_GE(Actions(s, "fight"), 1);
        EXPECT_EQ(Actions(s, "bread") > 0, c.buys);
        EXPECT_EQ(s["account"]["gems"], c.gems - Actions(s, "bread") * wg::GameMaster::kBreadGemPrice);
        EXPECT_EQ(s["missing_controls"], eng::Json::array());
    }
}

TEST(Autoplay, GemsShortOfThePromotionSendTheHeroToElite) {
    // Fourteen Normal stages cleared, so Elite is open. Gems drop from Elite bosses: with fewer
    // gems than the next promotion costs (10 at rank 1) the next battle is the first Elite
    // chapter, chosen in the chapter selector; with enough it is Normal's next stage, which the
    // preparation screen offers by itself.
    struct Case {
        int gems;
        const char* started;
    };
    for (const Case c : {Case{9, "Battle started: stage 1, difficulty 2"}, Case{10, "Battle started: stage 15, difficulty 1"}}) {
        SCOPED_TRACE(c.gems);
        const std::string dir = wgtest::TempDir("autoplay-elite");
        const std::string user = dir + "/u";
        PrepareAccount(user, [&](eng::Json& u) {
            u["gem"] = c.gems;
            u["money"] = 0;
            u["userStage"]["normalStageStars"] = eng::Json::array();
            for (int i = 0; i < 14; ++i) u["userStage"]["normalStageStars"].push_back(1);
            u["heroes"][0]["level"] = 20;
        });
        const std::string summary = dir + "/s.json";
        wgtest::RunResult r = RunGame("--headless --no-draw --autoplay --seed 5 --frames 1500 --user-dir " + user + " --summary " + summary);
        ASSERT_EQ(r.code, 0) << r.output;
        const eng::Json s = eng::Json::parse(Slurp(summary));
        const bool elite = std::string(c.started).find("difficulty 2") != std::string::npos;
        EXPECT_EQ(Actions(s, "stage"), elite ? 1 : 0);
        EXPECT_NE(r.output.find(c.started), std::string::npos);
        EXPECT_EQ(s["missing_controls"], eng::Json::array());
    }
}

TEST(Autoplay, AControlThatIsNotOnTheScreenIsReportedAndNotWorkedAround) {
    // Stage 3 starts no entry of the chapter selector: there is nothing to tap for it, so the
    // entry is reported, and autoplay does not set the stage behind the screen's back.
    const std::string dir = wgtest::TempDir("autoplay-missing");
    const std::string user = dir + "/u";
    PrepareAccount(user, [](eng::Json& u) { u["money"] = 0; });
    const std::string summary = dir + "/s.json";
    wgtest::RunResult r =
        RunGame("--headless --no-draw --autoplay --stage 3 --seed 5 --frames 2000 --user-dir " + user + " --summary " + summary);
    ASSERT_EQ(r.code, 0) << r.output;
    const eng::Json s = eng::Json::parse(Slurp(summary));
    ASSERT_EQ(s["missing_controls"].size(), 1u) << s["missing_controls"].dump();
    const std::string missing = s["missing_controls"][0].get<std::string>();
    EXPECT_NE(missing.find("(stage 3)"), std::string::npos) << missing;
    EXPECT_NE(r.output.find(missing), std::string::npos) << "the log says which control is missing";
    EXPECT_EQ(Actions(s, "stage"), 0);
    if (!s["battles"].empty()) EXPECT_NE(s["battles"][0]["stage"], 3) << "the stage was not set behind the screen's back";
}

TEST(Autoplay, BattlesNeedAutoplay) {
    const std::string dir = wgtest::TempDir("autoplay-bad");
    EXPECT_EQ(RunGame("--headless --battles 2 --frames 5 --user-dir " + dir).code, 2);
    EXPECT_EQ(RunGame("--headless --autoplay --sandbox 46 --frames 5 --user-dir " + dir).code, 2);
}

} // namespace
