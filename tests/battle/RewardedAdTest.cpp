// Rewarded advertisements on the result screen, with a stand-in service the test drives: the
// button is usable only while an ad is loaded, a defeat's "Resurrect" brings the hero back into
// the fight, a victory's "DoubleReward" doubles the loot and leaves the battle, a reward of the
// wrong type or for a screen that has gone grants nothing, and a reward may be reported from
// another thread. The desktop stand-in loads after a moment and rewards once its countdown ran.
#include <thread>

#include "battle/MainSceneFixture.h"
#include "engine/ui/Button.h"
#include "platform/RewardedAds.h"
#include "engine/core/GameSpeed.h"
#include "engine/ui/Image.h"
#include "ui/DesktopAdScreen.h"
#include "ui/RewardedAdButton.h"

namespace {

using namespace wg;
using Common::REWARD_TYPE;
using wgtest::BattleMaster;

// The test double: ads load, fail or reward when the test says so.
struct FakeAds : platform::IRewardedAds {
    struct Ad : platform::IRewardedAd {
        std::string unit;
        bool loaded = false, loadRequested = false, destroyed = false, failShow = false;
        int shows = 0;
        bool failLoad = false;
        void Load() override {
            loadRequested = true;
            if (failLoad && events.failedToLoad) events.failedToLoad("no fill");
        }
        bool IsLoaded() const override { return loaded && !destroyed; }
        void Show() override {
            ++shows;
            if (failShow && events.failedToShow) events.failedToShow("no fill");
        }
        void Destroy() override { destroyed = true; }
    };
    std::vector<std::shared_ptr<Ad>> made;
    bool failLoads = false;
    std::shared_ptr<platform::IRewardedAd> Create(const std::string& unit) override {
        auto ad = std::make_shared<Ad>();
        ad->unit = unit;
        ad->failLoad = failLoads;
        made.push_back(ad);
        return ad;
    }
    Ad& Last() { return *made.back(); }
};

class RewardedAds : public BattleMaster {
protected:
    void SetUp() override {
        fake = std::make_shared<FakeAds>();
        platform::SetRewardedAds(fake);
    }
    void TearDown() override { platform::SetRewardedAds(nullptr); }

    // A battle that ends in `result`, its result screen and its ad button.
    RewardedAdButton& EndBattle(BattleResult result) {
        SetBread(50);
        if (result == BattleResult::Won) gm().SetBattleStage(*DataManager::Instance().Waves().get(7), 1);
        EXPECT_TRUE(gm().StartBattle());
        Step(5);
        if (result == BattleResult::Won) {
            gm().enemySpawner->WaveCompleted();
        } else {
            KillHero();
            StepUntil([&] { return !results.empty(); }, 400);
        }
        screen = eng::World::FindObjectOfType<UIBattleResult>();
        EXPECT_NE(screen, nullptr);
        button = screen ? screen->adsButton->GetComponent<RewardedAdButton>() : nullptr;
        EXPECT_NE(button, nullptr);
        Step(1);  // the button starts and asks for its ad
        return *button;
    }
    bool PanelShown() const { return button->NotLoadedPanel->ActiveSelf(); }
    void Earn(const std::string& type, double amount) { fake->Last().events.earned({type, amount}); }

    std::shared_ptr<FakeAds> fake;
    UIBattleResult* screen = nullptr;
    RewardedAdButton* button = nullptr;
};

TEST_F(RewardedAds, DefeatOffersAResurrectionOnceTheAdHasLoaded) {
    Build();
    RewardedAdButton& b = EndBattle(BattleResult::Lose);
    EXPECT_EQ(b.MyRewardType, RewardType::Resurrect);
    ASSERT_FALSE(fake->made.empty());
    EXPECT_EQ(fake->Last().unit, platform::AdSettings::Get().adUnits[1]);
    EXPECT_TRUE(fake->Last().loadRequested);
    EXPECT_FALSE(b.Interactable());
    EXPECT_TRUE(PanelShown());
    b.UserChoseToWatchAd();
    EXPECT_EQ(fake->Last().shows, 0) << "nothing to show yet";

    fake->Last().loaded = true;
    Step(1);
    EXPECT_TRUE(b.Interactable());
    EXPECT_TRUE(b.m_MyButton->interactable);
    EXPECT_FALSE(PanelShown());
    b.UserChoseToWatchAd();
    EXPECT_EQ(fake->Last().shows, 1);
    const std::size_t adsBefore = fake->made.size();
    Earn("Resurrect", 1);
    EXPECT_FALSE(gm().PlayerRole->IsAlive()) << "granted in the next frame, not in the report";
    Step(1);
    EXPECT_TRUE(gm().PlayerRole->IsAlive());
    EXPECT_TRUE(gm().InBattle());
    EXPECT_TRUE(gm().uiBattle->gameObject().ActiveSelf());
    EXPECT_EQ(eng::World::FindObjectOfType<UIBattleResult>(), nullptr) << "the result screen went back to its pool";
    EXPECT_EQ(eng::Time::timeScale(), 1.f) << "the fight goes on";
    EXPECT_EQ(fake->made.size(), adsBefore + 1) << "the next ad is asked for at once";
}

TEST_F(RewardedAds, VictoryDoublesTheLootAndLeavesTheBattle) {
    Build();
    account().Data->money = 0;
    account().Data->gem = 0;
    SetBread(50);
    gm().SetBattleStage(*DataManager::Instance().Waves().get(7), 1);
    ASSERT_TRUE(gm().StartBattle());
    Role* hero = gm().PlayerRole.Get();
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_GOLD, 0, 50});
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_DIAMOND, 0, 3});
    Step(5);
    gm().enemySpawner->WaveCompleted();
    screen = eng::World::FindObjectOfType<UIBattleResult>();
    ASSERT_NE(screen, nullptr);
    button = screen->adsButton->GetComponent<RewardedAdButton>();
    Step(1);
    EXPECT_EQ(button->MyRewardType, RewardType::DoubleReward);
    fake->Last().loaded = true;
    Step(1);
    button->UserChoseToWatchAd();
    Earn("DoubleReward", 1);
    Step(1);
    EXPECT_FALSE(gm().InBattle()) << "left as the exit button would";
    EXPECT_EQ(account().Data->money, 100);
    EXPECT_EQ(account().Data->gem, 6);
}

TEST_F(RewardedAds, WrongTypeLateRewardsAndFailuresGrantNothing) {
    Build();
    RewardedAdButton& b = EndBattle(BattleResult::Lose);
    fake->Last().loaded = true;
    Step(1);
    // A victory's reward on a defeat's screen would double a lost battle's loot.
    Earn("DoubleReward", 1);
    Step(1);
    EXPECT_TRUE(gm().InBattle());
    EXPECT_FALSE(gm().PlayerRole->IsAlive());
    EXPECT_NE(eng::World::FindObjectOfType<UIBattleResult>(), nullptr);

    // The pooled screen is given another type: the ad is made again for it.
    const std::size_t made = fake->made.size();
    b.MyRewardType = RewardType::DoubleReward;
    Step(1);
    EXPECT_EQ(fake->made.size(), made + 1);
    EXPECT_EQ(fake->Last().unit, platform::AdSettings::Get().adUnits[2]);
    EXPECT_TRUE(fake->made[made - 1]->destroyed);
    b.MyRewardType = RewardType::Resurrect;
    Step(1);

    // An ad that fails to show keeps the button waiting for the next load; nothing is granted.
    fake->Last().loaded = true;
    fake->Last().failShow = true;
    Step(1);
    b.UserChoseToWatchAd();
    Step(1);
    EXPECT_NE(b.m_Message.find("HandleRewardedAdFailedToShow event received with message: no fill"), std::string::npos);
    EXPECT_FALSE(gm().PlayerRole->IsAlive());

    // A report that arrives after the screen is gone finds nobody.
    auto events = fake->Last().events;
    // Leaving clears the pools, which may destroy the screen: it is held by a handle from here.
    eng::Ref<eng::GameObject> shown(&screen->gameObject());
    screen->exitGame();
    Step(3);
    if (eng::GameObject* still = shown.Get()) eng::World::Destroy(still);
    screen = nullptr;
    button = nullptr;
    Step(1);
    events.earned({"Resurrect", 1});
    Step(2);
    EXPECT_FALSE(gm().InBattle());
}

TEST_F(RewardedAds, AnAdThatFailsToLoadLeavesTheButtonDisabledWithItsPanel) {
    fake->failLoads = true;
    Build();
    RewardedAdButton& b = EndBattle(BattleResult::Lose);
    Step(3);
    EXPECT_FALSE(b.Interactable());
    EXPECT_FALSE(b.m_MyButton->interactable);
    EXPECT_TRUE(PanelShown());
    EXPECT_NE(b.m_Message.find("HandleRewardedAdFailedToLoad event received with message: no fill"), std::string::npos);
    b.UserChoseToWatchAd();
    EXPECT_EQ(fake->Last().shows, 0);
    EXPECT_NE(eng::World::FindObjectOfType<UIBattleResult>(), nullptr) << "the player can still leave";
}

TEST_F(RewardedAds, ARewardReportedFromAnotherThreadIsGrantedOnTheMainThread) {
    Build();
    account().Data->gem = 0;
    RewardedAdButton& b = EndBattle(BattleResult::Lose);
    b.MyRewardType = RewardType::Crystal;
    Step(1);
    fake->Last().loaded = true;
    Step(1);
    b.UserChoseToWatchAd();
    auto events = fake->Last().events;
    std::thread([events] { events.earned({"Crystal", 7}); }).join();
    EXPECT_EQ(account().Data->gem, 0);
    Step(1);
    EXPECT_EQ(account().Data->gem, 7);
    EXPECT_NE(b.m_Message.find("HandleRewardedAdRewarded event received for"), std::string::npos);
}

TEST_F(RewardedAds, EveryNotificationIsLoggedWithItsAmountWrittenPlainly) {
    Build();
    RewardedAdButton& b = EndBattle(BattleResult::Lose);
    b.MyRewardType = RewardType::Crystal;
    Step(1);
    struct Case {
        double amount;
        const char* text;
    };
    for (const Case& c : {Case{7, "7"}, Case{1.5, "1.5"}}) {
        platform::RewardedAdEvents& e = fake->Last().events;
        ASSERT_TRUE(e.rewarded && e.closed);
        e.earned({"Crystal", c.amount});
        e.rewarded({"Crystal", c.amount});
        e.closed();
        Step(1);
        const std::string amount = c.text;
        for (const std::string line : {"HandleRewardedAdRewarded event received for " + amount + " Crystal",
                                       "HandleRewarded event received: amount = " + amount + ", type = Crystal",
                                       std::string("HandleMyRewardedAdClosed event received")})
            EXPECT_NE(b.m_Message.find(line + "\n--------\n"), std::string::npos) << line;
    }
    EXPECT_EQ(b.m_Message.find("000"), std::string::npos) << "no fixed six decimals";
}

TEST_F(BattleMaster, DesktopAdLoadsAfterAMomentAndRewardsAfterItsCountdown) {
    platform::SetRewardedAds(nullptr);  // the desktop stand-in
    Build();
    auto ad = platform::RewardedAds().Create("desktop/Crystal");
    int earned = 0;
    std::string type;
    ad->events.earned = [&](const platform::AdReward& r) {
        ++earned;
        type = r.type;
    };
    ad->Load();
    EXPECT_FALSE(ad->IsLoaded());
    Step(static_cast<int>(platform::DesktopRewardedAds::kLoadSeconds * 60) + 2);
    ASSERT_TRUE(ad->IsLoaded());
    eng::Time::SetTimeScale(0);  // the game behind it is frozen
    ad->Show();
    DesktopAdScreen* s = eng::World::FindObjectOfType<DesktopAdScreen>();
    ASSERT_NE(s, nullptr);
    // An opaque panel: the result screen behind it does not show through its text.
    const eng::Image* panel = s->GetComponent<eng::Image>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->color.a, 1.f);
    EXPECT_TRUE(eng::GameSpeed::frozen()) << "the game stands still behind the ad";
    s->Close();
    EXPECT_EQ(earned, 0) << "no closing before the countdown ran";
    Step(static_cast<int>(platform::DesktopRewardedAds::kWatchSeconds * 60) + 2);
    EXPECT_TRUE(s->closeButton->ActiveSelf());
    s->Close();
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(type, "Crystal");
    EXPECT_FALSE(ad->IsLoaded()) << "an ad is shown once";
    Step(1);
    EXPECT_FALSE(eng::GameSpeed::frozen()) << "the ad's freeze went with it";
    eng::Time::SetTimeScale(1);
}

} // namespace
