// The battle master in the main scene built from the shipped content, driven through the
// operations the screens call: the hero row, starting against the bread price (and buying bread),
// the controlled hero's death and resurrection, the finish and the hit slow motion, the loot
// ledger and its crediting at exit, stage unlocking, and saves that would leave the scene without
// a playable hero or stage.
#include "battle/MainSceneFixture.h"

#include <algorithm>

#include "engine/app/AppDesktop.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Console.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "battle/HeroPower.h"
#include "skills/DeliveryUtil.h"
#include "ui/HudControls.h"
#include "ui/UINextStage.h"
#include "ui/UIPause.h"

namespace {

using namespace wg;
using Common::REWARD_TYPE;
using wgtest::BattleMaster;
using wgtest::kDt;
using wgtest::LoadUserFile;

// Runs the battle master through whole rounds of play: a row of heroes is built, a battle is
// started and paid for with bread, ended by death, victory or leaving, and the row is built again.
// Tests that need account data or preferences in place set them before Build, since the scene
// reads them while it is made. Time moves only through Step and StepUntil, and the fixture gathers
// shown results and dialogs for the checks. After leaving a battle, a test waits for RowReady
// before starting another, because the row takes some frames to return.
TEST_F(BattleMaster, NewAccountRowShowsTheOwnedHeroAndTheDarkOffers) {
    Build();
    ASSERT_EQ(gm().Roles.size(), 4u);
    const int ids[] = {46, 33, 35, 100050};
    for (std::size_t i = 0; i < 4; ++i) {
        Role* r = RoleAt(i);
        EXPECT_EQ(r->ID(), ids[i]);
        // The four stand 2.5 apart, at x 0, 2.5, 5 and 7.5.
        EXPECT_FLOAT_EQ(r->transform().Position().x, 2.5f * static_cast<float>(i));
        ASSERT_TRUE(r->sharedMaterial);
        // A hero on offer is drawn with its colour at a quarter; only the owned first one has full
        // brightness.
        EXPECT_FLOAT_EQ(r->sharedMaterial->color.r, i == 0 ? 1.f : 0.25f) << ids[i];
    }
    EXPECT_EQ(gm().PlayerRole.Get(), RoleAt(0));
    EXPECT_NE(gm().ControlledHero(), nullptr);
    // Stage one of Normal is chosen for a new account, with its price on the screen.
    EXPECT_EQ(gm().enemySpawner->currentLevelID, 1);
    EXPECT_NE(gm().uiPrepare->StageInfo().find("Chapter 1 Normal</color>"), std::string::npos) << gm().uiPrepare->StageInfo();
}

TEST_F(BattleMaster, TheScreenButtonsReachTheBattleMaster) {
    Build();
    SetBread(30);
    // The buttons are invoked through their listeners, so this checks the wiring from screen to
    // battle master and not pointer handling. An ASSERT inside the lambda leaves only the lambda,
    // so the test itself goes on after a missing button.
    auto click = [](eng::GameObject& root, const char* path) {
        eng::Transform* t = root.transform().Find(path);
        ASSERT_NE(t, nullptr) << path;
        eng::Button* b = t->gameObject().GetComponent<eng::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->onClick.Invoke();
    };
    eng::GameObject& prepare = gm().uiPrepare->gameObject();
    click(prepare, "Next");
    EXPECT_EQ(gm().PlayerRole->ID(), 33);
    // Going back to 46 matters for the next step: hero 33 is only on offer, and a start with it
    // would be refused.
    click(prepare, "Previous");
    EXPECT_EQ(gm().PlayerRole->ID(), 46);
    click(prepare, "StageBar/Start");
    EXPECT_TRUE(gm().InBattle());
    Step(5);
    KillHero();
    ASSERT_TRUE(StepUntil([&] { return !results.empty(); }, 400));
    UIBattleResult* screen = eng::World::FindObjectOfType<UIBattleResult>();
    ASSERT_NE(screen, nullptr);
    click(screen->gameObject(), "Window/Exit");
    EXPECT_FALSE(gm().InBattle()) << "Continue leaves the battle";
}

TEST_F(BattleMaster, TheComboCounterIsShownForAChainingAttackAndHiddenOtherwise) {
    Build();
    SetBread(60);
    eng::GameObject* counter = engine.Create("ComboCounter");
    auto* combo = counter->AddComponent<UIComboText>();
    // The test supplies the counter object itself, and the battle master shows or hides whatever
    // this reference holds.
    gm().uiCombo = eng::Ref<eng::GameObject>(counter);
    Role* hero = gm().PlayerRole.Get();
    ASSERT_NE(hero, nullptr);
    const auto chain = UIComboText::ChainOf(*hero);
    ASSERT_NE(chain, nullptr) << "the first hero's attack chains";

    // The counter is put into the opposite of the expected state first, so the check proves that
    // StartBattle changed it. The second half does the same the other way round.
    counter->SetActive(false);
    ASSERT_TRUE(gm().StartBattle());
    EXPECT_TRUE(counter->ActiveSelf());
    EXPECT_EQ(combo->skill, chain);
    EXPECT_EQ(combo->player.Get(), &hero->gameObject());
    gm().ExitBattle();
    ASSERT_TRUE(StepUntil([&] { return gm().RowReady(); }, 200));

    // The row was rebuilt after the battle, so the hero is fetched again instead of using the
    // earlier pointer.
    hero = gm().PlayerRole.Get();
    // With combo at 0 on every skill the hero has no chaining attack left, which is the only
    // difference from the first start.
    for (const auto& s : hero->skills) s->combo = 0;
    counter->SetActive(true);
    ASSERT_TRUE(gm().StartBattle());
    EXPECT_FALSE(counter->ActiveSelf()) << "no chaining attack, no counter";
}

TEST_F(BattleMaster, FaultsReportedOnceAreReportedAgainInTheNextBattle) {
    Build();
    SetBread(60);
    std::vector<std::string> lines;
    // The sink keeps a reference to the local list, so the former sink has to be put back before
    // this test ends.
    eng::Console::Sink before = eng::Console::SetSink([&lines](eng::LogLevel level, std::string_view line) {
        if (level != eng::LogLevel::Info) lines.emplace_back(line);
    });
    auto count = [&lines](const std::string& what) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
    };
    ASSERT_TRUE(gm().StartBattle());
    // Each fault is raised twice in one battle and may be logged once. Three separate reporters
    // are covered: unit errors, skill warnings and missing effect templates.
    for (int i = 0; i < 2; ++i) {
        Role::ErrorOnce("unit fault A");
        WarnOnce("skill fault B");
        EXPECT_EQ(TakeFX("no_such_effect", "the test"), nullptr);
    }
    EXPECT_EQ(count("unit fault A"), 1);
    EXPECT_EQ(count("skill fault B"), 1);
    EXPECT_EQ(count("Effect template FX/no_such_effect asked for by the test"), 1);
    gm().ExitBattle();
    ASSERT_TRUE(StepUntil([&] { return gm().RowReady(); }, 200));
    ASSERT_TRUE(gm().StartBattle());
    // One more report of each fault brings the totals to 2, one per battle, which shows that
    // starting a battle forgets what was already reported.
    Role::ErrorOnce("unit fault A");
    WarnOnce("skill fault B");
    EXPECT_EQ(TakeFX("no_such_effect", "the test"), nullptr);
    eng::Console::SetSink(before);
    EXPECT_EQ(count("unit fault A"), 2);
    EXPECT_EQ(count("skill fault B"), 2);
    EXPECT_EQ(count("Effect template FX/no_such_effect asked for by the test"), 2);
}

TEST_F(BattleMaster, PauseFreezesTheBattleAndGivesBackTheTimeScaleItFound) {
    Build();
    SetBread(30);
    UIPause* pause = gm().uiPrepare->uIPause.Get();
    ASSERT_NE(pause, nullptr);
    gm().PauseGame(true);
    // Outside a battle the request is ignored and the pause screen stays closed.
    EXPECT_FALSE(pause->gameObject().ActiveSelf()) << "nothing to pause between battles";
    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    // The window losing focus asks for a pause.
    eng::PauseRequests::Raise(eng::PauseCause::FocusLost);
    ASSERT_TRUE(pause->gameObject().ActiveSelf());
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
    const float t = eng::Time::time();
    // Frames still run here, but at time scale 0 they add nothing to game time, so the two
    // readings must be exactly equal.
    Step(30);
    EXPECT_EQ(eng::Time::time(), t) << "the battle stands still";
    pause->resumeGame();
    EXPECT_FALSE(pause->gameObject().ActiveSelf());
    EXPECT_EQ(eng::Time::timeScale(), 1.f);

    // Paused during the slow finish: the finish's time scale comes back.
    eng::GameSpeed::SetBase(0.2f);
    gm().PauseGame(true);
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
    pause->resumeGame();
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.2f);
    // The base speed is put back to 1, so that the check after leaving is not affected by the slow
    // one set above.
    eng::GameSpeed::SetBase(1);

    gm().PauseGame(true);
    // Leaving from the pause screen has to undo the pause as well; otherwise the row would come
    // back with time standing still.
    pause->exitGame();
    EXPECT_FALSE(gm().InBattle());
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
}

TEST_F(BattleMaster, PauseShowsOnlyThePowerUpsOfTheCurrentBattle) {
    Build();
    SetBread(60);
    UIPause* pause = gm().uiPrepare->uIPause.Get();
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    // The power-up is written straight into the map, which spares the test from earning it in
    // play.
    gm().heroPower->powerUps[PowerUpType::Armor] = 2;
    gm().PauseGame(true);
    ASSERT_TRUE(pause->gameObject().ActiveSelf());
    EXPECT_NE(pause->powerUpsText->text().find("Btn_Camp_8"), std::string::npos);
    pause->exitGame();
    ASSERT_TRUE(StepUntil([&] { return gm().RowReady(); }, 200));

    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    // StartBattle must have emptied the map. The text check below then shows that the screen is
    // filled anew on each pause and does not keep its former content.
    ASSERT_TRUE(gm().heroPower->powerUps.empty());
    gm().PauseGame(true);
    ASSERT_TRUE(pause->gameObject().ActiveSelf());
    EXPECT_EQ(pause->powerUpsText->text(), "") << "the earlier battle's power-ups are gone";
    pause->resumeGame();
}

TEST_F(BattleMaster, AHeroOnOfferIsUnlockedWithGemsOrByPromotingTheOwnedOnes) {
    Build();
    gm().SwitchPlayer(1);
    ASSERT_EQ(gm().PlayerRole->ID(), 33);
    UIPrepare& prepare = *gm().uiPrepare;
    ASSERT_TRUE(prepare.unlockHeroPanel.Get()) << "a hero on offer carries the unlock panel";
    EXPECT_FALSE(prepare.levelBlock->ActiveSelf());
    EXPECT_FALSE(prepare.stageBlock->ActiveSelf());
    // The panel sets up its texts when it starts, so the button text can be read only after some
    // frames.
    Step(2);  // the panel starts
    UIUnlockHero* unlock = prepare.unlockHeroPanel->GetComponent<UIUnlockHero>();
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(UIUnlockHero::RequiredRank(1), 5);
    // The price of 200 sets the amounts used below: 199 gems must buy nothing, and one more must
    // be exactly enough and leave 0.
    EXPECT_EQ(UIUnlockHero::UnlockCost(1), 200);
    EXPECT_EQ(UIUnlockHero::RequiredRank(2), 8);
    EXPECT_EQ(UIUnlockHero::UnlockCost(2), 300);
    EXPECT_FALSE(unlock->FreeUnlock());
    EXPECT_NE(unlock->unlockNowButtonText->text().find("200"), std::string::npos);

    account().AddGem(199);
    unlock->UnlockPaid();
    EXPECT_EQ(account().Heroes.size(), 1u) << "too few gems change nothing";
    EXPECT_EQ(account().Data->gem, 199);
    // Free unlocking depends on the rank of the owned heroes, so this refusal is independent of
    // the gems.
    unlock->UnlockFree();
    EXPECT_EQ(account().Heroes.size(), 1u) << "the owned hero is below the required rank";

    account().AddGem(1);
    unlock->UnlockPaid();
    ASSERT_EQ(account().Heroes.size(), 2u);
    EXPECT_EQ(account().Data->gem, 0);
    EXPECT_NE(gm().ControlledHero(), nullptr);
    EXPECT_EQ(gm().PlayerRole->ID(), 33);
    EXPECT_FLOAT_EQ(gm().PlayerRole->sharedMaterial->color.r, 1.f) << "no longer dark";
    EXPECT_TRUE(prepare.levelBlock->ActiveSelf());
    // The panel does not vanish within the unlocking call; its reference is checked some frames
    // later.
    Step(2);
    EXPECT_FALSE(prepare.unlockHeroPanel.Get()) << "the panel went with the lock";
    // Read back from disk without any battle or exit in between, so the purchase itself must have
    // saved the account.
    auto saved = LoadUserFile();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->heroes->size(), 2u);
    SetBread(30);
    EXPECT_TRUE(gm().StartBattle()) << "the new hero takes the field";
}

TEST_F(BattleMaster, AClearedStageOffersTheNextOnceAndTheChaptersLastNone) {
    Build();
    SetBread(50);
    // Counts the banners in the world, so a second one stacked on the first would show up as 2.
    auto banners = [] { return eng::World::FindObjectsOfType<UINextStage>().size(); };
    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    GameMaster::UnlockNextStage();
    GameMaster::UnlockNextStage();  // the count found at 0 again
    EXPECT_EQ(banners(), 1u);
    GameMaster::UnlockNextStage();
    EXPECT_EQ(banners(), 1u);
    gm().ExitBattle();
    ASSERT_TRUE(StepUntil([&] { return gm().RowReady(); }, 200));
    EXPECT_EQ(banners(), 0u) << "leaving the battle takes the banner away";

    // Group 7 closes chapter 1, so the same call that offered a banner above must offer none here.
    gm().SetBattleStage(*DataManager::Instance().Waves().get(7), 1);
    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    GameMaster::UnlockNextStage();
    EXPECT_EQ(banners(), 0u) << "after the chapter's last stage the victory follows, not another stage";
}

// Each parameter pairs the stored row position with the hero ID expected to be controlled.
class ChosenHero : public BattleMaster, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ChosenHero, IsTheRowPositionAndAValuePastTheEndKeepsTheFirst) {
    // Must come before Build, because the row picks its hero while the scene is being made.
    eng::Prefs::SetInt("ChosenHero", GetParam().first);
    Build();
    EXPECT_EQ(gm().PlayerRole->ID(), GetParam().second);
}
// Positions count from 0 in the row 46, 33, 35, 100050, so 2 gives 35, even though that hero is
// not owned. Position 9 lies past the four and falls back to 46.
INSTANTIATE_TEST_SUITE_P(Row, ChosenHero, ::testing::Values(std::pair{2, 35}, std::pair{9, 46}));

TEST_F(BattleMaster, ShortBreadOffersTheDialogAndBuyingNeedsTenGems) {
    Build();
    const int price = DataManager::Instance().Waves().get(1)->ExpReward;
    // The sums below rest on this price, so the test stops here if the content changes it.
    ASSERT_EQ(price, 6);
    SetBread(3);
    account().Data->gem = 9;
    account().ReplaceData(std::move(account().Data));
    // Makes the fixture answer the dialog with OK, so the purchase really is attempted and fails
    // only for lack of gems.
    answerOk = true;
    EXPECT_FALSE(gm().StartBattle());
    EXPECT_EQ(dialogs, 1);
    EXPECT_NE(dialogText.find("spent <sprite name=\"Icon_Gem\">10 to get <sprite name=\"Icon_Bread\">5?"), std::string::npos);
    EXPECT_EQ(account().Data->gem, 9) << "9 gems buy nothing";
    EXPECT_EQ(Bread(), 3);

    account().AddGem(1);
    // Ten gems turn into 5 bread, so 3 becomes 8. The call still returns false, because buying
    // does not start the battle by itself.
    EXPECT_FALSE(gm().StartBattle());
    EXPECT_EQ(account().Data->gem, 0);
    EXPECT_EQ(Bread(), 8);
    EXPECT_FALSE(gm().InBattle()) << "the player presses start again";

    // Now there is enough: the battle starts once and charges once, however often start is pressed.
    EXPECT_TRUE(gm().StartBattle());
    // The second press is refused because the battle is already running. With a price of 6, one
    // charge leaves 8 - 6 = 2.
    EXPECT_FALSE(gm().StartBattle());
    EXPECT_EQ(Bread(), 2);
    EXPECT_TRUE(gm().InBattle());
    EXPECT_EQ(gm().Roles.size(), 4u) << "the others are still fading out";
    Step(10);
    EXPECT_EQ(gm().Roles.size(), 1u) << "only the controlled hero takes part";
    EXPECT_FALSE(gm().uiPrepare->gameObject().ActiveSelf());
    EXPECT_TRUE(gm().uiBattle->gameObject().ActiveSelf());
}

TEST_F(BattleMaster, ARefusedChargeOrAnUnownedHeroStartsNothing) {
    Build();
    SetBread(30);
    // The clock stands before the last bread change: the charge is refused, so no free battle.
    account().Data->vitality->lastChange = Local::GetMilliseconds() + 3'600'000;
    EXPECT_FALSE(gm().StartBattle());
    EXPECT_FALSE(gm().InBattle());
    EXPECT_EQ(Bread(), 30);
    // The clock is put right again, so that the next refusal can come only from the choice of
    // hero.
    account().Data->vitality->lastChange = 0;

    gm().SwitchPlayer(1);
    ASSERT_EQ(gm().PlayerRole->ID(), 33);
    EXPECT_EQ(gm().ControlledHero(), nullptr);
    EXPECT_FALSE(gm().StartBattle()) << "a hero on offer is not the player's to take";
    EXPECT_EQ(Bread(), 30);
    gm().SwitchPlayer(-1);
    // Same bread, same clock, but the owned hero again: this start succeeds and confirms that the
    // hero was the reason for the refusal.
    EXPECT_TRUE(gm().StartBattle());
}

TEST_F(BattleMaster, DeathShowsTheResultAndResurrectionLetsTheHeroFallAgain) {
    Build();
    SetBread(30);
    ASSERT_TRUE(gm().StartBattle());
    Step(5);
    // The second round is the point of the test: a death that was already handled once must be
    // noticed and shown again after the hero has come back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        KillHero();
        ASSERT_TRUE(StepUntil([&] { return results.size() == static_cast<std::size_t>(round + 1); }, 400));
        EXPECT_EQ(results.back(), BattleResult::Lose);
        EXPECT_FALSE(gm().uiBattle->gameObject().ActiveSelf());
        EXPECT_EQ(eng::Time::timeScale(), 0.f) << "the result screen freezes the game";
        // The hero has to stay listed while fallen, since the resurrection brings back this same
        // unit instead of making a new one.
        EXPECT_EQ(gm().Roles.front().Get(), gm().Player.Get()) << "the fallen hero stays in the list";
        // The resurrection the rewarded advertisement grants.
        GameMaster::RespawnPlayer();
        Role* hero = gm().PlayerRole.Get();
        EXPECT_FLOAT_EQ(hero->HP(), hero->Attributes.HP());
        // The result screens are returned to the pool by hand, in place of the button that would
        // close them, and the battle display is switched on again.
        for (UIBattleResult* r : eng::World::FindObjectsOfType<UIBattleResult>()) ObjectPoolManager::Unspawn(&r->gameObject());
        gm().uiBattle->gameObject().SetActive(true);
        EXPECT_EQ(eng::Time::timeScale(), 1.f);
        Step(3);
        // Immune holds the game time at which the protection ends, so it is compared with the
        // current time and not with a duration.
        EXPECT_GT(hero->roleState.Immune, eng::Time::time()) << "immune for a while after coming back";
    }
}

TEST_F(BattleMaster, LeavingAfterADefeatCreditsTheLootAndRebuildsTheRow) {
    Build();
    SetBread(30);
    ASSERT_TRUE(gm().StartBattle());
    Role* hero = gm().PlayerRole.Get();
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_GOLD, 0, 5});
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_DIAMOND, 0, 3});
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_GOLD, 0, 7});
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_AVATAR, 0, 40});
    GameMaster::AddBattleReward(nullptr, {REWARD_TYPE::REWARD_TYPE_GOLD, 0, 100});
    // Gold 5 + 7 makes one entry of 12, beside diamonds and avatar experience. That leaves three
    // entries, and the reward without a role adds nothing.
    ASSERT_EQ(GameMaster::BattleRewards.size(), 3u);
    EXPECT_EQ(GameMaster::BattleRewards.begin()->first, REWARD_TYPE::REWARD_TYPE_GOLD) << "first gathered, first listed";
    EXPECT_EQ(*GameMaster::BattleRewards.get(REWARD_TYPE::REWARD_TYPE_GOLD), 12);
    // The double-reward advertisement adds every entry once more.
    for (auto [type, amount] : std::vector(GameMaster::BattleRewards.begin(), GameMaster::BattleRewards.end()))
        GameMaster::AddBattleReward(hero, {type, 0, amount});
    // 12 doubled is 24 and 3 doubled is 6. The loop walks a copy of the entries, because adding
    // changes the ledger it would otherwise be reading.
    EXPECT_EQ(*GameMaster::BattleRewards.get(REWARD_TYPE::REWARD_TYPE_GOLD), 24);
    EXPECT_EQ(*GameMaster::BattleRewards.get(REWARD_TYPE::REWARD_TYPE_DIAMOND), 6);
    // An amount changed behind the ledger's back is put back before the next addition.
    *GameMaster::BattleRewards.get(REWARD_TYPE::REWARD_TYPE_DIAMOND) = 9999;
    GameMaster::AddBattleReward(hero, {REWARD_TYPE::REWARD_TYPE_DIAMOND, 0, 1});
    // The sum starts from the ledger's own 6, not from the 9999 written past it, so it ends at 6 +
    // 1 = 7.
    EXPECT_EQ(*GameMaster::BattleRewards.get(REWARD_TYPE::REWARD_TYPE_DIAMOND), 7);

    // Taken as a copy, because leaving the battle changes the hero's data and a reference would
    // show only the new values.
    const Common::Hero before = *gm().ControlledHero()->HeroData;
    KillHero();
    ASSERT_TRUE(StepUntil([&] { return !results.empty(); }, 400));
    UIBattleResult* screen = eng::World::FindObjectOfType<UIBattleResult>();
    ASSERT_NE(screen, nullptr);
    screen->exitGame();
    EXPECT_FALSE(gm().InBattle());
    EXPECT_TRUE(GameMaster::BattleRewards.empty());
    EXPECT_EQ(account().Data->money, 24);
    EXPECT_EQ(account().Data->gem, 7);
    const Common::Hero& after = *gm().ControlledHero()->HeroData;
    // Either value may be the one that rises: a level gained can leave exp lower than it was
    // before.
    EXPECT_TRUE(after.level > before.level || after.exp > before.exp) << "the experience reached the hero";
    ASSERT_TRUE(StepUntil([&] { return gm().RowReady(); }, 200));
    EXPECT_EQ(gm().Roles.size(), 4u);
    EXPECT_TRUE(gm().uiPrepare->gameObject().ActiveSelf());
    EXPECT_EQ(eng::Time::timeScale(), 1.f);

    // Everything credited is on disk, the experience included.
    const Common::Hero saved = *gm().ControlledHero()->HeroData;
    auto reloaded = LoadUserFile();
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->money, 24);
    EXPECT_EQ(reloaded->gem, 7);
    ASSERT_TRUE(reloaded->heroes && !reloaded->heroes->empty());
    EXPECT_EQ(reloaded->heroes->front()->exp, saved.exp);
    EXPECT_EQ(reloaded->heroes->front()->level, saved.level);

    // A second defeat after leaving through the result screen shows the result screen again.
    results.clear();
    // This battle begins after a proper exit, and a mark left over from the first defeat would
    // keep the second result from appearing.
    ASSERT_TRUE(gm().StartBattle());
    Step(5);
    KillHero();
    EXPECT_TRUE(StepUntil([&] { return !results.empty(); }, 400));
}

TEST_F(BattleMaster, EveryVictoryShowsTheResultScreenAfterLeavingThroughIt) {
    Build();
    // Enough for two starts, since each round pays the price of stage 7.
    SetBread(100);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(StepUntil([&] { return gm().RowReady(); }, 200));
        gm().SetBattleStage(*DataManager::Instance().Waves().get(7), 1);  // the chapter's last stage
        ASSERT_TRUE(gm().StartBattle());
        Step(3);
        // The end of the stage is reported directly instead of being fought for. False means that
        // no further stage follows, and the victory is shown at once.
        EXPECT_FALSE(gm().enemySpawner->WaveCompleted()) << "no stage follows in this chapter";
        ASSERT_EQ(results.size(), static_cast<std::size_t>(round + 1));
        EXPECT_EQ(results.back(), BattleResult::Won);
        UIBattleResult* screen = eng::World::FindObjectOfType<UIBattleResult>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->Result(), BattleResult::Won);
        screen->exitGame();
        // The old screen must be gone, or the next round's search could return it instead of the
        // new one.
        EXPECT_EQ(eng::World::FindObjectOfType<UIBattleResult>(), nullptr);
    }
}

TEST_F(BattleMaster, FinishAndHitSlowMotionKeepTheirTimeScales) {
    Build();
    SetBread(30);
    ASSERT_TRUE(gm().StartBattle());
    Role* hero = gm().PlayerRole.Get();
    EnemySpawner& spawner = *gm().enemySpawner;

    // Enemies are still to come: the last one on the field falling is no finish.
    spawner.state = EnemySpawner::SpawnState::SPAWNING;
    // The counter reads zero while the spawner is still SPAWNING, so a count of 0 alone does not
    // make a finish.
    gm().uiBattle->SetCount(0);
    gm().CheckIsLast(*hero);
    EXPECT_EQ(eng::Time::timeScale(), 1.f);

    gm().SloMo();
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.11f);
    // Ten frames at 0.11 speed add only about 0.02 s of the 0.1 s, so the slow motion must still
    // hold.
    Step(10);  // 0.1 s of slowed time is about 55 frames
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.11f);
    StepUntil([] { return eng::Time::timeScale() == 1.f; }, 120);
    EXPECT_EQ(eng::Time::timeScale(), 1.f);

    spawner.state = EnemySpawner::SpawnState::WAITING;
    gm().uiBattle->SetCount(1);
    gm().CheckIsLast(*hero);
    EXPECT_EQ(eng::Time::timeScale(), 1.f) << "an enemy is still counted";
    gm().uiBattle->SetCount(0);
    gm().CheckIsLast(*hero);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.2f);
    gm().SloMo();
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.2f) << "no hit slow motion during the finish";
    // The end of a hit's slow motion must leave the finish alone, or time would jump back to full
    // speed in the middle of it.
    gm().SloMoEnd();
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.2f);
    // Sixty frames at speed 0.2 make 0.2 s of the finish's 1.5 s. The rest takes about 390 frames,
    // within the 600 allowed below.
    Step(60);  // 0.2 s of game time
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.2f);
    EXPECT_TRUE(StepUntil([] { return eng::Time::timeScale() == 1.f; }, 600)) << "1.5 s of slowed time";
}

TEST_F(BattleMaster, ClearingTheFrontierStageUnlocksTheNextOnce) {
    struct Case {
        int difficulty, stage, starsBefore, starsAfter;
        int selectedAfter;  // "SelectedStage" afterwards (0: left unset)
    };
    const Case cases[] = {
        {1, 5, 4, 5, 0},   // the frontier: one more entry
        {1, 3, 4, 4, 0},   // a replay adds nothing
        {3, 42, 0, 1, 0},  // Epic counts from group 42
        {1, 7, 6, 7, 8},   // the chapter's last stage: the selector opens on the next chapter
        {3, 43, 1, 2, 0},  // no group follows the last one: the preference is left alone
    };
    Build();
    EnemySpawner& spawner = *gm().enemySpawner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // Removes what the row before may have written, so that 0 really means the preference was
        // left unset.
        eng::Prefs::DeleteKey("SelectedStage");
        Server::UserStage& st = *account().Data->userStage;
        // A difficulty's progress is the length of its list, so starsBefore is the number of
        // entries, each worth one star. The list of the other difficulty is emptied, and Normal
        // stage 5 is the frontier exactly when 4 entries exist.
        st.normalStageStars = std::vector<std::uint32_t>(c.difficulty == 1 ? c.starsBefore : 0, 1);
        st.epicStageStars = std::vector<std::uint32_t>(c.difficulty == 3 ? c.starsBefore : 0, 1);
        spawner.SetStage(c.stage, c.difficulty);
        GameMaster::UnlockNextStage();
        EXPECT_EQ(StageProgress::Cleared(&st, c.difficulty), c.starsAfter);
        EXPECT_EQ(eng::Prefs::GetInt("SelectedStage", 0), c.selectedAfter);
    }
}

TEST_F(BattleMaster, StageLineNamesChapterDifficultyAndPrice) {
    Build();
    const WaveGroup* g = DataManager::Instance().Waves().get(8);
    ASSERT_NE(g, nullptr);
    // The line below names chapter 2, so the test first makes sure that group 8 belongs to it.
    ASSERT_EQ(g->Chapter, 2);
    gm().SetBattleStage(*g, 2);
    const std::string line = gm().uiPrepare->StageInfo();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check.
    EXPECT_EQ(line.rfind("<color=#FBCF18>Chapter 2 Elite</color>     ", 0), 0u) << line;
    EXPECT_NE(line.find("     <sprite name=\"Icon_Bread\">" + std::to_string(g->ExpReward)), std::string::npos) << line;
    EXPECT_EQ(gm().enemySpawner->currentLevelID, 8);
    EXPECT_EQ(gm().enemySpawner->currentDifficulty, 2);
    // Difficulty 4 has no name: the chapter is still written, with an empty place after it.
    gm().SetBattleStage(*g, 4);
    EXPECT_EQ(gm().uiPrepare->StageInfo().rfind("<color=#FBCF18>Chapter 2 </color>", 0), 0u);
}

TEST_F(BattleMaster, GoingToTheNextStageClearsTheFieldAndTheCount) {
    Build();
    SetBread(30);
    ASSERT_TRUE(gm().StartBattle());
    // Spawning takes time, so up to 1200 frames are allowed for two enemies to be on the field at
    // once.
    ASSERT_TRUE(StepUntil([&] { return EnemiesInRoles() >= 2; }, 60 * 20));
    gm().GoToNextStage();
    // The count drops to 0 in the call itself, while the enemies leave the list of roles over the
    // following frames.
    EXPECT_EQ(gm().uiBattle->enemyCount, 0);
    ASSERT_TRUE(StepUntil([&] { return EnemiesInRoles() == 0; }, 60));
    Step(2);
    EXPECT_NE(gm().enemySpawner->State(), EnemySpawner::SpawnState::SPAWNING);
}

TEST_F(BattleMaster, BrokenChoicesStillGiveAPlayableHeroAndStage) {
    // Runs on the new account before the scene is built, so the row and the stage choice meet
    // these values the first time they read them.
    prepareAccount = [](Server::User& u) {
        // An unknown hero first, every Normal and Elite stage cleared.
        auto unknown = std::make_unique<Common::Hero>(GameMaster::CreateHero(999, 1, 1, 1));
        u.heroes->insert(u.heroes->begin(), std::move(unknown));
        // Sixty entries are more than there are groups, so the next stage after the cleared ones
        // does not exist.
        u.userStage->normalStageStars = std::vector<std::uint32_t>(60, 1);
        u.userStage->eliteStageStars = std::vector<std::uint32_t>(60, 1);
        // Position 40 and stage 500 both lie past their ends. Together with the unknown hero in
        // first place, this leaves no stored choice that can be used as it stands.
        eng::Prefs::SetInt("ChosenHero", 40);
        eng::Prefs::SetInt("SelectedStage", 500);
        eng::Prefs::SetInt("SelectedDifficulty", 2);
    };
    Build();
    ASSERT_NE(gm().PlayerRole.Get(), nullptr);
    // The unknown hero 999 is passed over although it comes first, and the owned 46 is controlled.
    EXPECT_EQ(gm().PlayerRole->ID(), 46);
    // The number of groups serves as the last group's ID, which holds as long as the IDs run from
    // 1 without gaps.
    const int last = static_cast<int>(DataManager::Instance().Waves().size());
    EXPECT_EQ(gm().enemySpawner->currentLevelID, last) << "the last stage is replayed";
    EXPECT_EQ(gm().enemySpawner->currentDifficulty, 2);
    SetBread(30);
    EXPECT_TRUE(gm().StartBattle());
}

} // namespace
