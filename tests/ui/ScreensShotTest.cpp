// The screens between and after battles, drawn at a desktop's 1920x1080 and a phone's 2400x1080
// from the main scene: the preparation screen of a new account, a victory with its loot, a defeat
// offering the respawn, and the pause screen with the power-ups taken. Each is checked for what a
// player must see and written to <build>/screens/<screen>-<w>x<h>.png to be looked at.
#include <filesystem>

#include "battle/HeroPower.h"
#include "battle/MainSceneFixture.h"
#include "engine/app/AppHost.h"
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
    struct Ad : platform::IRewardedAd {
        void Load() override {}
        bool IsLoaded() const override { return true; }
        void Show() override {}
        void Destroy() override {}
    };
    std::shared_ptr<platform::IRewardedAd> Create(const std::string&) override { return std::make_shared<Ad>(); }
};

class ScreensShot : public wgtest::BattleMaster, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    ScreensShot() : host({.headless = true, .width = GetParam().first, .height = GetParam().second}) {}
    void SetUp() override {
        ASSERT_TRUE(host.Ok()) << host.Error();
        platform::SetRewardedAds(std::make_shared<ReadyAds>());
    }
    void TearDown() override { platform::SetRewardedAds(nullptr); }

    void Shot(const std::string& name) {
        for (int i = 0; i < 3; ++i) host.Frame();
        fs::create_directories(WG_BINARY_DIR "/screens");
        const std::string file = std::string(WG_BINARY_DIR "/screens/") + name + "-" + std::to_string(GetParam().first) +
                                 "x" + std::to_string(GetParam().second) + ".png";
        ASSERT_TRUE(host.SaveScreenshot(file));
        EXPECT_GT(fs::file_size(file), 20000u) << file;
    }
    static std::string Text(eng::GameObject& root, const char* path) {
        eng::Transform* t = root.transform().Find(path);
        eng::Label* l = t ? t->gameObject().GetComponent<eng::Label>() : nullptr;
        return l ? l->text() : "<no label " + std::string(path) + ">";
    }

    eng::AppHost host;
};

TEST_P(ScreensShot, PreparationVictoryDefeatAndPause) {
    Build();
    SetBread(100);
    EXPECT_NE(gm().uiPrepare->StageInfo().find("Icon_Bread"), std::string::npos);
    Shot("preparation");

    // A victory at the chapter's last stage with loot gathered.
    gm().SetBattleStage(*DataManager::Instance().Waves().get(7), 1);
    ASSERT_TRUE(gm().StartBattle());
    Role* hero = gm().PlayerRole.Get();
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_GOLD, 0, 120});
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_AVATAR, 0, 300});
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_DIAMOND, 0, 4});
    Step(3);
    gm().enemySpawner->WaveCompleted();
    UIBattleResult* won = eng::World::FindObjectOfType<UIBattleResult>();
    ASSERT_NE(won, nullptr);
    Step(2);
    EXPECT_EQ(Text(won->gameObject(), "Window/Ads/Label"), "X2 rewards");
    EXPECT_NE(Text(won->gameObject(), "Window/Coins").find("120"), std::string::npos);
    Shot("result-won");
    won->exitGame();
    ASSERT_TRUE(StepUntil([&] { return gm().RowReady(); }, 300));

    // A defeat with the respawn on offer.
    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    KillHero();
    ASSERT_TRUE(StepUntil([&] { return !results.empty() && results.back() == BattleResult::Lose; }, 400));
    UIBattleResult* lost = eng::World::FindObjectOfType<UIBattleResult>();
    ASSERT_NE(lost, nullptr);
    Step(2);
    RewardedAdButton* ad = lost->adsButton->GetComponent<RewardedAdButton>();
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(ad->m_MyButton->interactable);
    EXPECT_EQ(Text(lost->gameObject(), "Window/Ads/Label"), "Respawn");
    Shot("result-lost");
    GameMaster::RespawnPlayer();
    lost->ReturnToPool();
    gm().uiBattle->gameObject().SetActive(true);

    // The pause screen with two Armor picks and one attack pick.
    ASSERT_TRUE(gm().heroPower);
    gm().heroPower->AddPowerUp(PowerUpType::Armor);
    gm().heroPower->AddPowerUp(PowerUpType::Armor);
    gm().heroPower->AddPowerUp(PowerUpType::PhysicalAtk);
    gm().PauseGame(true);
    UIPause* pause = gm().uiPrepare->uIPause.Get();
    ASSERT_TRUE(pause && pause->gameObject().ActiveSelf());
    const std::string ups = pause->powerUpsText->text();
    EXPECT_NE(ups.find("Btn_Camp_8\"><size=60%><sub>2</sub>"), std::string::npos) << ups;
    EXPECT_NE(ups.find("Btn_Camp_6\"><size=60%><sub>1</sub>"), std::string::npos) << ups;
    Shot("pause");
    pause->resumeGame();
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreensShot, ::testing::Values(std::pair{1920, 1080}, std::pair{2400, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
