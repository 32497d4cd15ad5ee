// The screens between and after battles, drawn at every shipped screen shape (a desktop's
// 1920x1080 and 1280x720, a phone's 2400x1080) in every shipped language from the main scene: the
// preparation screen of a new account, a victory with its loot, a defeat offering the respawn, and
// the pause screen with the power-ups taken. Each is checked for what a player must see, in the
// player's language as the language file writes it; on every screen no label shows a raw key or
// runs out of its box. Each is written to <build>/screens/<screen>-<w>x<h>-<lang>.png.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "battle/HeroPower.h"
#include "battle/MainSceneFixture.h"
#include "battle/TextFormat.h"
#include "engine/app/AppHost.h"
#include "engine/core/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "platform/RewardedAds.h"
#include "ui/RewardedAdButton.h"
#include "ui/UIPause.h"

namespace {

using namespace wg;
using Common::REWARD_TYPE;
namespace fs = std::filesystem;

// Ads that are ready at once, so the result screen offers its ad.
struct ReadyAds : platform::IRewardedAds {
    // Always loaded, while loading and showing do nothing and report nothing, so a reward never
    // arrives through this ad.
    struct Ad : platform::IRewardedAd {
        void Load() override {}
        bool IsLoaded() const override { return true; }
        void Show() override {}
        void Destroy() override {}
    };
    // The id is ignored; each caller gets an ad of its own.
    std::shared_ptr<platform::IRewardedAd> Create(const std::string&) override { return std::make_shared<Ad>(); }
};

using Shape = std::tuple<int, int, std::string>;  // width, height, language

class ScreensShot : public wgtest::BattleMaster, public ::testing::WithParamInterface<Shape> {
protected:
    // The host takes its size from the test's parameter, so each shape is drawn in a window of its
    // own and not scaled from another.
    ScreensShot() : host({.headless = true, .width = std::get<0>(GetParam()), .height = std::get<1>(GetParam())}) {}
    void SetUp() override {
        ASSERT_TRUE(host.Ok()) << host.Error();
        // The ads and the language are both set here, ahead of the Build in the test body, so the
        // scene finds them when it is created.
        platform::SetRewardedAds(std::make_shared<ReadyAds>());
        eng::Prefs::SetString("Language", Lang());
        // The expected words are read straight from the shipped file in the tested language, so a
        // game that showed another language would not match them.
        std::ifstream in(std::string(WG_SOURCE_RESOURCES) + "/Data/Language/" + Lang() + ".txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        words = ParseLanguageFile(text.str());
        ASSERT_FALSE(words.entries.empty()) << Lang();
    }
    // Both settings outlive the fixture, so they are put back for the tests that follow.
    void TearDown() override {
        platform::SetRewardedAds(nullptr);
        eng::Prefs::DeleteKey("Language");
    }
    const std::string& Lang() const { return std::get<2>(GetParam()); }
    // The language file's text of a key, placeholders filled.
    std::string W(const std::string& key, std::initializer_list<std::string> args = {}) const {
        auto it = words.entries.find(key);
        // A missing key gives a marker that no label should show, so the comparison fails and its
        // message names the key and the language.
        return it == words.entries.end() ? "<no " + key + " in " + Lang() + ">" : FormatText(it->second, args);
    }

    void Shot(const std::string& name, eng::GameObject& screen) {
        // Frames are drawn before the picture is taken, so it shows the screen's present state and
        // not the one from before the last change.
        for (int i = 0; i < 3; ++i) host.Frame();
        fs::create_directories(WG_BINARY_DIR "/screens");
        const std::string file = std::string(WG_BINARY_DIR "/screens/") + name + "-" + std::to_string(std::get<0>(GetParam())) +
                                 "x" + std::to_string(std::get<1>(GetParam())) + "-" + Lang() + ".png";
        // A failed assertion here leaves only this function: the label checks are skipped, but the
        // test goes on to the next screen.
        ASSERT_TRUE(host.SaveScreenshot(file));
        // PNG packs flat areas tightly, so a very small file means that hardly anything was drawn.
        EXPECT_GT(fs::file_size(file), 20000u) << file;
        CheckLabels(screen, name);
    }
    // Every label shown on the screen: no raw key, and the text as drawn fits its box.
    static void CheckLabels(eng::GameObject& screen, const std::string& name) {
        std::vector<eng::Label*> labels;
        screen.GetComponentsInChildren(labels);
        for (eng::Label* l : labels) {
            // Labels that are hidden, disabled or empty are passed over because the player doesn't
            // see them.
            if (!l->gameObject().ActiveInHierarchy() || !l->enabled() || l->text().empty()) continue;
            const std::string where = name + ": " + l->gameObject().Name() + " \"" + l->text() + "\"";
            EXPECT_EQ(l->text().find("KEY."), std::string::npos) << where;
            const auto* rt = l->GetComponent<eng::RectTransform>();
            if (!rt) continue;
            const eng::Rect box = rt->ScreenRect();
            const eng::Vec2 drawn = l->RenderedSize();
            // Compares the size of the text as drawn with the box on screen, leaving 2 units for
            // rounding. Longer words in another language or a narrower shape show up here.
            EXPECT_LE(drawn.x, box.w + 2) << where << " is wider than its box";
            EXPECT_LE(drawn.y, box.h + 2) << where << " is taller than its box";
        }
    }
    // The path is relative to the given root. A wrong path returns a marker naming it, so an
    // equality check fails with a readable reason instead of crashing.
    static std::string Text(eng::GameObject& root, const char* path) {
        eng::Transform* t = root.transform().Find(path);
        eng::Label* l = t ? t->gameObject().GetComponent<eng::Label>() : nullptr;
        return l ? l->text() : "<no label " + std::string(path) + ">";
    }

    eng::AppHost host;
    LanguageFile words;
};

TEST_P(ScreensShot, PreparationVictoryDefeatAndPause) {
    Build();
    // Enough bread for the battles started below, which would otherwise be refused.
    SetBread(100);
    eng::GameObject& prepare = gm().uiPrepare->gameObject();
    const std::string stage = gm().uiPrepare->StageInfo();
    EXPECT_NE(stage.find(W("KEY.Chapter", {"1"}) + " " + W("KEY.DifficultyNormal")), std::string::npos) << stage;
    EXPECT_NE(stage.find("Icon_Bread"), std::string::npos);
    EXPECT_EQ(Text(prepare, "StageBar/Start/Label"), W("KEY.PrepareFight"));
    EXPECT_EQ(Text(prepare, "StageBar/Chapters/Label"), W("KEY.ChapterSelectTitle"));
    EXPECT_FALSE(Text(prepare, "HeroPanel/Flag/Name").empty()) << "the hero's name";
    EXPECT_FALSE(Text(prepare, "StatsPanel/Column1").empty()) << "the stat sheet";
    Shot("preparation", prepare);

    // A victory at the chapter's last stage with loot gathered.
    gm().SetBattleStage(*DataManager::Instance().Waves().get(7), 1);
    ASSERT_TRUE(gm().StartBattle());
    Role* hero = gm().PlayerRole.Get();
    // The amounts all differ, so a value shown on the wrong line is noticed. No runes are given,
    // and their line must still show 0.
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_GOLD, 0, 120});
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_AVATAR, 0, 300});
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_DIAMOND, 0, 4});
    Step(3);
    // Reports the wave as completed directly instead of fighting it; at the chapter's last stage
    // this ends the battle in a victory.
    gm().enemySpawner->WaveCompleted();
    UIBattleResult* won = eng::World::FindObjectOfType<UIBattleResult>();
    ASSERT_NE(won, nullptr);
    Step(2);
    eng::GameObject& w = won->gameObject();
    EXPECT_EQ(Text(w, "Window/Header"), W("KEY.Chapter", {"1"}));
    EXPECT_EQ(Text(w, "Window/Victory"), W("KEY.ResultVictory"));
    EXPECT_EQ(Text(w, "Window/Ads/Label"), W("KEY.AdDouble"));
    EXPECT_EQ(Text(w, "Window/Exit/Label"), W("KEY.ResultContinue"));
    const struct {
        const char* caption;
        const char* key;
        const char* value;
        const char* amount;
    } loot[] = {{"Window/ExpCaption", "KEY.ResultExp", "Window/Exp", "300"},
                {"Window/CoinsCaption", "KEY.ResultGold", "Window/Coins", "120"},
                {"Window/GemsCaption", "KEY.ResultGems", "Window/Gems", "4"},
                {"Window/RunesCaption", "KEY.ResultRunes", "Window/Runes", "0"}};
    for (const auto& line : loot) {
        EXPECT_EQ(Text(w, line.caption), W(line.key));
        // The amount follows a tag's closing bracket and a blank, so the gold line is searched for
        // "> 120".
        EXPECT_NE(Text(w, line.value).find(std::string("> ") + line.amount), std::string::npos) << Text(w, line.value);
    }
    Shot("result-won", w);
    won->exitGame();
    // The next battle is started only once the row is ready again after leaving this one.
    ASSERT_TRUE(StepUntil([&] { return gm().RowReady(); }, 300));

    // The countdown before the first stage (its banner stays clear of the hero), then a defeat
    // with the respawn on offer.
    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    eng::GameObject& wave = *gm().uiWave.Get();
    const eng::Transform* banner = wave.transform().Find("WaveCanvas/Banner");
    ASSERT_NE(banner, nullptr);
    // Half a second into the countdown the banner must still be up.
    Step(30);
    EXPECT_TRUE(banner->gameObject().ActiveInHierarchy());
    EXPECT_EQ(Text(wave, "WaveCanvas/Banner/StartsIn"), W("KEY.WaveStartsIn"));
    Shot("countdown", wave);
    {
        // The hero's head (the top of its sprites) is below the banner's lower edge.
        const auto* rt = banner->gameObject().GetComponent<eng::RectTransform>();
        // Starts far below any screen position, so the same value afterwards means that no visible
        // sprite was found.
        float top = -1e9f;
        std::vector<eng::SpriteRenderer*> parts;
        gm().Player->GetComponentsInChildren(parts);
        // Each visible sprite's upper edge is turned into screen coordinates and the highest is
        // kept, so the check holds for whatever parts the hero is drawn with.
        for (eng::SpriteRenderer* r : parts)
            if (r->enabled() && r->gameObject().ActiveInHierarchy())
                top = std::max(top, eng::Camera::Main()->WorldToScreenPoint({0, r->Bounds().yMax(), 0}).y);
        ASSERT_GT(top, -1e9f) << "the hero is drawn";
        // Screen y grows upwards and the rectangle's y is its lower edge, so the head is clear
        // when its value is the smaller one.
        EXPECT_LT(top, rt->ScreenRect().y) << "the banner covers the hero's head";
    }
    KillHero();
    // The victory is already in the list, so waiting for a non-empty list would end at once; the
    // last entry has to be the defeat.
    ASSERT_TRUE(StepUntil([&] { return !results.empty() && results.back() == BattleResult::Lose; }, 400));
    UIBattleResult* lost = eng::World::FindObjectOfType<UIBattleResult>();
    ASSERT_NE(lost, nullptr);
    Step(2);
    RewardedAdButton* ad = lost->adsButton->GetComponent<RewardedAdButton>();
    ASSERT_NE(ad, nullptr);
    // The button can be pressed because the ads set up for this test say they are loaded.
    EXPECT_TRUE(ad->m_MyButton->interactable);
    EXPECT_EQ(Text(lost->gameObject(), "Window/Defeat"), W("KEY.ResultDefeat"));
    EXPECT_EQ(Text(lost->gameObject(), "Window/Ads/Label"), W("KEY.AdRespawn"));
    Shot("result-lost", lost->gameObject());
    // The respawn is called directly, since the test's ad never pays out. The result screen then
    // goes back to its pool and the battle screen is switched on by hand for the checks below.
    GameMaster::RespawnPlayer();
    lost->ReturnToPool();
    gm().uiBattle->gameObject().SetActive(true);

    // The battle screen's words, then the pause screen with two Armor picks and one attack pick.
    eng::GameObject& hud = gm().uiBattle->gameObject();
    Step(2);
    EXPECT_EQ(Text(hud, "Top/Power/Text"), W("KEY.HudPowerLevel", {std::to_string(gm().heroPower->level)}));
    Role* fighter = gm().PlayerRole.Get();
    // The health values are cut to whole numbers before they are compared, so a fraction doesn't
    // appear in the expected text.
    EXPECT_EQ(Text(hud, "Top/Health/Text"), W("KEY.HudHP", {std::to_string(static_cast<long long>(fighter->HP())),
                                                            std::to_string(static_cast<long long>(fighter->Attributes.HP()))}));
    ASSERT_TRUE(gm().heroPower);
    // Armor is taken twice on purpose: the pause screen must show it as one icon with a count of
    // 2, beside the single attack pick with 1.
    gm().heroPower->AddPowerUp(PowerUpType::Armor);
    gm().heroPower->AddPowerUp(PowerUpType::Armor);
    gm().heroPower->AddPowerUp(PowerUpType::PhysicalAtk);
    gm().PauseGame(true);
    UIPause* pause = gm().uiPrepare->uIPause.Get();
    ASSERT_TRUE(pause && pause->gameObject().ActiveSelf());
    eng::GameObject& p = pause->gameObject();
    const std::string ups = pause->powerUpsText->text();
    // Searches for the icon's name together with its count, so a right count beside the wrong icon
    // would fail.
    EXPECT_NE(ups.find("Btn_Camp_8\"><size=60%><sub>2</sub>"), std::string::npos) << ups;
    EXPECT_NE(ups.find("Btn_Camp_6\"><size=60%><sub>1</sub>"), std::string::npos) << ups;
    EXPECT_EQ(Text(p, "Window/Title"), W("KEY.PauseTitle"));
    const WaveGroup* playing = DataManager::Instance().Waves().get(gm().enemySpawner->currentLevelID);
    ASSERT_NE(playing, nullptr);
    // The expected number is built from the wave being played, chapter first: chapter 1, stage 2
    // would read 1-2.
    EXPECT_EQ(Text(p, "Window/StageNumber"),
              W("KEY.PauseStage", {std::to_string(playing->Chapter) + "-" + std::to_string(playing->Stage)}));
    EXPECT_EQ(Text(p, "Window/Resume/Label"), W("KEY.PauseResume"));
    EXPECT_EQ(Text(p, "Window/Exit/Label"), W("KEY.PauseLeave"));
    Shot("pause", p);
    // Ends the pause so that the test doesn't finish with the game still held.
    pause->resumeGame();
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreensShot,
                         ::testing::Values(Shape{1920, 1080, "en-US"}, Shape{2400, 1080, "en-US"}, Shape{1280, 720, "en-US"},
                                           Shape{1920, 1080, "de-DE"}, Shape{2400, 1080, "de-DE"}, Shape{1280, 720, "de-DE"}),
                         [](const ::testing::TestParamInfo<Shape>& shape) {
                             // Test names may hold only letters, digits and underscores, so the
                             // hyphen is dropped from the language: 1920x1080_enUS. Any language
                             // other than en-US is named deDE, so a third one needs its own name
                             // here or the names would clash.
                             return std::to_string(std::get<0>(shape.param)) + "x" + std::to_string(std::get<1>(shape.param)) +
                                    "_" + (std::get<2>(shape.param) == "en-US" ? "enUS" : "deDE");
                         });

} // namespace
