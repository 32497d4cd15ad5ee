// The shared screen pieces in the main scene: the currency bar's count, the bread beside it, the
// dialog (its buttons, the Back of a blocking question, the freeze it holds), the tooltips'
// lifetimes and the press-and-hold explanation, the quick tips, the save notices, and the bread
// purchase and the clock's refusal as a player meets them.
#include <string>
#include <vector>

#include "account/SaveNotice.h"
#include "account/VitalityCounter.h"
#include "battle/MainSceneFixture.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "runtime/Local.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/RectTransform.h"
#include "ui/RewardEffect.h"
#include "ui/ScreenHooks.h"
#include "ui/UIBattleResult.h"
#include "ui/UIChapterSelector.h"
#include "ui/UICurrency.h"
#include "ui/UIDialog.h"
#include "ui/UIToolTip.h"

namespace {

using namespace wg;

// ---- the count on its own

TEST(CurrencyCount, JumpsAFifthThenReachesTheTargetAfterTwoSeconds) {
    // With start, current and end all equal the count is at rest, so Retarget begins from a known
    // gap of 100.
    UICurrency::Count c;
    c.current = c.start = c.end = 100;
    c.Retarget(200);
    const float dt = 1.f / 60;
    ASSERT_TRUE(c.Step(dt, 2));
    EXPECT_EQ(c.current, 120);  // 1 / 5 of the way at once
    // The step asserted above is already one frame, so counting starts at 1. The limit of 1000
    // ends the loop if the count never arrives, and the check after it then fails instead of
    // hanging.
    int frames = 1;
    while (c.current != 200 && frames < 1000) {
        c.Step(dt, 2);
        ++frames;
    }
    EXPECT_EQ(c.current, 200);
    // delta time runs from 5 down to 1 at two per second: two seconds.
    EXPECT_NEAR(frames * dt, 2.0f, 0.05f);
    EXPECT_FALSE(c.Step(dt, 2));  // nothing moves once there
}

TEST(CurrencyCount, CountsDownAndASecondChangeStartsFromTheShownValue) {
    struct Case {
        int from, to, then;
    };
    // The cases cover a fall that turns into a rise, a rise that turns back, and a first target
    // equal to the shown value.
    for (const Case k : {Case{500, 100, 300}, Case{0, 1000, 50}, Case{200, 200, 250}}) {
        UICurrency::Count c;
        c.current = c.start = c.end = k.from;
        c.Retarget(k.to);
        // After 0.5 s the divisor has gone from 5 to 4, so about a quarter of the way is done: 500
        // to 100 shows roughly 400, and 0 to 1000 roughly 250.
        for (int i = 0; i < 30; ++i) c.Step(1.f / 60, 2);  // half a second in
        const int shown = c.current;
        // The 200 to 200 case has no gap to cross, so its shown value rightly equals both ends and
        // is left out here.
        if (k.from != k.to) {
            EXPECT_NE(shown, k.from);
            EXPECT_NE(shown, k.to);
        }
        c.Retarget(k.then);
        // Starting from the value on screen keeps the number from jumping when a second change
        // lands in the middle of a count.
        EXPECT_EQ(c.start, shown) << k.from << "->" << k.to << "->" << k.then;
        // 200 steps are about 3.3 s, more than the 2 s a full count takes.
        for (int i = 0; i < 200; ++i) c.Step(1.f / 60, 2);
        EXPECT_EQ(c.current, k.then);
    }
}

TEST(BreadText, ShowsNextAndFullBelowTheCapAndOnlyTheCounterAtIt) {
    const std::string counter = "<sprite name=\"Icon_Bread\">58/60";
    // The two numbers are the time to the next income and the time until full; the last argument
    // says whether the cap is reached.
    const std::string below = UIBread::Compose(counter, 100, 460, false);
    EXPECT_NE(below.find(counter), std::string::npos);
    EXPECT_NE(below.find(Local::FormatDuration(100, 3)), std::string::npos);
    EXPECT_NE(below.find(Local::FormatDuration(460, 3)), std::string::npos);
    // Whole equality, not a search: at the cap nothing may be added to the counter, even though
    // times are still passed in.
    EXPECT_EQ(UIBread::Compose(counter, 100, 460, true), counter);
    // An interval that already ran out shows no negative time.
    EXPECT_NE(UIBread::Compose(counter, -5, 300, false).find(Local::FormatDuration(0, 3)), std::string::npos);
}

// ---- in the main scene

class Screens : public wgtest::BattleMaster {
protected:
    // The account, the notice callback and the game speed are reached through statics, so whatever
    // a test leaves in them would carry over into the next one.
    void TearDown() override {
        BattleScreens::Reset();
        Account::Instance().Hooks.quickTip = nullptr;
        SaveNotices::show = nullptr;
        eng::GameSpeed::Reset();
    }
    // The main scene with the game's own screens answering (not the fixture's stand-ins).
    void BuildReal() {
        Build();
        BattleScreens::Reset();
        Account::Instance().Hooks.quickTip = nullptr;
        InstallScreenHooks();
    }
    UICurrency* PrepareBar() { return UICurrency::Find(gm().uiPrepare->gameObject()); }
    static std::vector<UIToolTip*> Tooltips() {
        std::vector<UIToolTip*> out;
        for (UIToolTip* t : eng::World::FindObjectsOfType<UIToolTip>()) out.push_back(t);
        return out;
    }
    static std::vector<std::string> TipTexts() {
        std::vector<std::string> out;
        for (UITip* t : eng::World::FindObjectsOfType<UITip>())
            if (t->toolTipText.Get()) out.push_back(t->toolTipText->text());
        return out;
    }
    // Calls the handlers directly, with no hit test or pointer position. Handlers are found by
    // interface, and a component that is disabled or inactive doesn't hear the press, just as it
    // wouldn't answer a player.
    void Press(eng::GameObject& o) {
        eng::PointerEventData e;
        for (auto& c : o.Components())
            if (auto* h = dynamic_cast<eng::IPointerDownHandler*>(c.get()); h && c->IsActiveAndEnabled()) h->OnPointerDown(e);
    }
    // The counterpart of Press. A component switched off between the two calls doesn't hear the
    // release.
    void Release(eng::GameObject& o) {
        eng::PointerEventData e;
        for (auto& c : o.Components())
            if (auto* h = dynamic_cast<eng::IPointerUpHandler*>(c.get()); h && c->IsActiveAndEnabled()) h->OnPointerUp(e);
    }
};

TEST_F(Screens, PreparationBarFollowsTheAccountsChanges) {
    // Set before Build, so the bar starts at these amounts and the first check needs no count to
    // finish.
    prepareAccount = [](Server::User& u) {
        u.gem = 100;
        u.money = 40;
        u.rune = 7;
    };
    Build();
    UICurrency* bar = PrepareBar();
    ASSERT_NE(bar, nullptr);
    Step(2);
    EXPECT_EQ(bar->gem->text(), UICurrency::GemText(100));
    EXPECT_EQ(bar->coin->text(), UICurrency::CoinText(40));
    EXPECT_EQ(bar->rune->text(), UICurrency::RuneText(7));

    // Gems go from 100 to 200 and runes from 7 to 0, so one bar counts up and down at the same
    // time.
    ASSERT_TRUE(account().AddGem(100));
    ASSERT_TRUE(account().AddRune(-7));
    Step(1);
    // One frame gives the first fifth of the gap: 100 + 100 / 5 = 120.
    EXPECT_EQ(bar->gem->text(), UICurrency::GemText(120));
    const int midRunes = bar->runes.current;
    // A fifth of 7 is 1.4, not a whole number, so only the direction is checked and not the
    // rounding.
    EXPECT_LT(midRunes, 7);
    Step(130);  // a little over 2 s
    EXPECT_EQ(bar->gem->text(), UICurrency::GemText(200));
    EXPECT_EQ(bar->rune->text(), UICurrency::RuneText(0));

    // Hidden, it hears nothing; shown again it counts from what it showed to the account's value.
    gm().uiPrepare->gameObject().SetActive(false);
    // Added while the bar is inactive, which takes the account from 40 to 100 without the bar
    // counting.
    ASSERT_TRUE(account().AddGold(60));
    gm().uiPrepare->gameObject().SetActive(true);
    // The start is still the 40 last shown, and the end is the account's 40 + 60, picked up when
    // the screen becomes active again.
    EXPECT_EQ(bar->coins.start, 40);
    EXPECT_EQ(bar->coins.end, 100);
}

TEST_F(Screens, TheCountGoesOnWhileTheGameIsFrozen) {
    Build();
    UICurrency* bar = PrepareBar();
    ASSERT_NE(bar, nullptr);
    eng::GameSpeed::Token t = eng::GameSpeed::Freeze("test");
    ASSERT_TRUE(account().AddGem(50));
    // 150 frames are 2.5 s, longer than a whole count, so the text can match only if the bar
    // doesn't run on the frozen game time.
    Step(150);
    EXPECT_EQ(bar->gem->text(), UICurrency::GemText(account().Data->gem));
    eng::GameSpeed::Release(t);
}

TEST_F(Screens, BreadShowsTheCounterAndItsTimesEverySecond) {
    // The game clock follows the frames, as in a headless run.
    const std::int64_t start = Local::GetMilliseconds();
    // Time now moves only with Step: 60 frames add exactly 1000 ms, however fast the test itself
    // runs. The start is captured by value, so the clock doesn't depend on this function's locals.
    Local::SetClock([start] { return start + static_cast<std::int64_t>(eng::Time::frameCount() * 1000 / 60); });
    Build();
    auto* counter = gm().gameObject().GetComponent<VitalityCounter>();
    ASSERT_NE(counter, nullptr);
    UIBread* bread = PrepareBar()->gameObject().GetComponentInChildren<UIBread>();
    ASSERT_NE(bread, nullptr);
    Step(70);  // the clock moves past the catch-up's stamp
    SetBread(30);
    // Spending 10 of 30 leaves 20. The result is checked as well, because a refused change would
    // leave the times untested.
    ASSERT_EQ(account().AddVitality(-10, 0), VitalityResult::Applied);  // below the cap: the times show
    Step(2);
    const std::string first = bread->text->text();
    EXPECT_NE(first.find(std::to_string(account().Data->vitality->current) + "/" + std::to_string(account().GetMaxVitality())),
              std::string::npos)
        << first;
    // The expected time is asked of the counter itself at this frame, so the test doesn't depend
    // on the length of the income interval.
    EXPECT_NE(first.find(Local::FormatDuration(counter->TimeTillNextIncome(), 3)), std::string::npos) << first;
    // 61 frames are about 1017 ms, just over a second, so the seconds shown must have changed.
    Step(61);  // a second of the game clock later the countdown moved on
    EXPECT_NE(bread->text->text(), first);
    EXPECT_NE(bread->text->text().find(Local::FormatDuration(counter->TimeTillNextIncome(), 3)), std::string::npos);
    // Drops the frame-driven clock so that later tests don't read it.
    Local::SetClock({});
}

TEST_F(Screens, PressingTheBreadExplainsItUntilReleased) {
    Build();
    UIBread* bread = PrepareBar()->gameObject().GetComponentInChildren<UIBread>();
    ASSERT_NE(bread, nullptr);
    UIToolTipRenderer* r = bread->tooltip.Get();
    ASSERT_NE(r, nullptr);
    // A fixed starting point plus the frames, so the text doesn't depend on the machine's clock.
    Local::SetClock([] { return std::int64_t{1'900'000'000'000} + static_cast<std::int64_t>(eng::Time::frameCount() * 1000 / 60); });
    Step(70);
    SetBread(30);
    // With bread below the cap an income is pending, which the explanation checked further down
    // has to mention.
    ASSERT_EQ(account().AddVitality(-10, 0), VitalityResult::Applied);

    // A short press shows nothing.
    Press(r->gameObject());
    // Five frames are about 0.08 s. The half second after the release gives a show that was still
    // pending the chance to appear, so this also checks that releasing cancels it.
    Step(5);
    Release(r->gameObject());
    Step(30);
    EXPECT_FALSE(r->Showing());

    Press(r->gameObject());
    Step(40);  // past the delay
    ASSERT_TRUE(r->Showing());
    const std::string text = r->toolTip->Text();
    EXPECT_NE(text.find("Bread. Used to participate in battles."), std::string::npos) << text;
    EXPECT_NE(text.find("Next income in"), std::string::npos) << text;
    // Taken before the release so that the object itself can be looked at once the renderer has
    // let go of it.
    eng::GameObject* shown = r->toolTipObject.Get();
    Release(r->gameObject());
    EXPECT_FALSE(r->Showing());
    // The object is only switched off and not destroyed, which is why the pointer can still be
    // read.
    EXPECT_FALSE(shown->ActiveSelf());  // back in its pool
    Local::SetClock({});
}

TEST_F(Screens, TimedTooltipsFadeAndGoBackToThePool) {
    Build();
    UIToolTip* held = TakeToolTip();
    ASSERT_NE(held, nullptr);
    // Given a text alone, this tooltip stays until someone takes it away; it is the control for
    // the timed one below.
    held->Init("held");
    UIToolTip* timed = TakeToolTip("UIToolTipTop");
    ASSERT_NE(timed, nullptr);
    // The call with a colour makes a tooltip that fades and returns by itself.
    timed->Init("timed", kTooltipColor);
    Step(50);  // under a second: both at full alpha
    EXPECT_FLOAT_EQ(timed->Alpha(), 1.f);
    // 80 frames in all, about 1.3 s.
    Step(30);  // fading has started
    EXPECT_LT(timed->Alpha(), 1.f);
    EXPECT_TRUE(timed->gameObject().ActiveInHierarchy());
    ASSERT_TRUE(StepUntil([&] { return !timed->gameObject().ActiveInHierarchy(); }, 120));
    // The alpha stays readable after removal because the object waits in the pool. It leaves once
    // it falls below this limit, not at exactly zero.
    EXPECT_LT(timed->Alpha(), UIToolTip::kRemoveBelow);
    EXPECT_TRUE(held->gameObject().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(held->Alpha(), 1.f);

    // A frozen game holds the fading; the tooltip comes back from the pool fresh.
    UIToolTip* again = TakeToolTip("UIToolTipTop");
    // The same pointer proves the reuse, so Init has to undo the faded alpha left by the first
    // use.
    EXPECT_EQ(again, timed);
    again->Init("again", kTooltipColor, 0.5f, 1.f);
    eng::GameSpeed::Token t = eng::GameSpeed::Freeze("test");
    // 120 frames are well past the 80 at which the first use had begun to fade, yet the alpha must
    // not move while the game is frozen.
    Step(120);
    EXPECT_FLOAT_EQ(again->Alpha(), 1.f);
    eng::GameSpeed::Release(t);
}

TEST_F(Screens, DialogButtonsAnswerCloseAndGiveBackTheFreeze) {
    Build();
    struct Case {
        bool blocking;
        const char* press;
        int oks, noes;
    };
    // Back exists only on a blocking question and counts as a no, like Cancel.
    for (const Case k : {Case{false, "Ok", 1, 0}, Case{false, "Cancel", 0, 1}, Case{true, "Back", 0, 1}, Case{true, "Cancel", 0, 1}}) {
        int oks = 0, noes = 0;
        // The actions capture this round's counters by reference, so the dialog must be closed
        // before the round ends.
        UIDialog* d = UIDialog::Show("Sure?", [&] { ++oks; }, [&] { ++noes; }, k.blocking);
        ASSERT_NE(d, nullptr);
        Step(1);
        EXPECT_EQ(d->text->text(), "Sure?");
        EXPECT_EQ(d->btnBack->gameObject().ActiveSelf(), k.blocking) << k.press;
        EXPECT_TRUE(eng::GameSpeed::frozen());
        EXPECT_EQ(UIDialog::Open(), d);
        eng::Button* b = std::string(k.press) == "Ok" ? d->btnOk.Get() : std::string(k.press) == "Back" ? d->btnBack.Get() : d->btnCancel.Get();
        // Invoke runs the listeners at once, so the answers, the closing and the freeze can be
        // checked without stepping a frame.
        b->onClick.Invoke();
        b->onClick.Invoke();  // a second press of a closed dialog answers nothing
        EXPECT_EQ(oks, k.oks) << k.press;
        EXPECT_EQ(noes, k.noes) << k.press;
        EXPECT_FALSE(d->gameObject().ActiveInHierarchy());
        EXPECT_FALSE(eng::GameSpeed::frozen()) << eng::GameSpeed::Describe();
        EXPECT_EQ(UIDialog::Open(), nullptr);
    }
    // Reused from the pool, a dialog's actions are the new caller's only.
    int first = 0, second = 0;
    UIDialog* a = UIDialog::Show("a", [&] { ++first; }, nullptr, false);
    // Cancel with no action given must still close the dialog and put it back in the pool.
    a->btnCancel->onClick.Invoke();
    UIDialog* b = UIDialog::Show("b", [&] { ++second; }, nullptr, false);
    // The same object serves both callers. If the first caller's Ok action were still attached,
    // the press below would raise first to 1.
    EXPECT_EQ(a, b);
    b->btnOk->onClick.Invoke();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(Screens, NotEnoughBreadAsksThroughTheDialogAndBuys) {
    prepareAccount = [](Server::User& u) { u.gem = 25; };
    BuildReal();
    SetBread(0);
    const std::int64_t before = Bread();
    // The start is refused at once; the dialog only asks, and its answer comes later through the
    // button.
    EXPECT_FALSE(gm().StartBattle());
    std::vector<UIToolTip*> tips = Tooltips();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->Text(), "Not enough bread <sprite name=\"Icon_Bread\">");
    UIDialog* d = UIDialog::Open();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->text->text().find("Do you want to spent"), std::string::npos);
    EXPECT_TRUE(d->btnBack->gameObject().ActiveSelf());  // a blocking question
    EXPECT_TRUE(eng::GameSpeed::frozen());
    d->btnOk->onClick.Invoke();
    // 25 gems less 10 for one loaf leaves 15.
    EXPECT_EQ(account().Data->gem, 15);
    EXPECT_EQ(Bread(), before + GameMaster::kBreadBought);
    // Buying doesn't start the battle by itself; the player has to start it again.
    EXPECT_FALSE(gm().InBattle());
    EXPECT_FALSE(eng::GameSpeed::frozen());

    // Too few gems for another loaf: the account's own tip shows on screen.
    account().Data->gem = 5;
    account().ReplaceData(std::move(account().Data));
    SetBread(0);
    gm().StartBattle();
    ASSERT_NE(UIDialog::Open(), nullptr);
    // 5 gems are short of the 10 a loaf cost above, so Ok is answered with a tip and the bread
    // stays at 0.
    UIDialog::Open()->btnOk->onClick.Invoke();
    const auto texts = TipTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "No enough <sprite name=\"Icon_Gem\">");
    EXPECT_EQ(Bread(), 0);
}

TEST_F(Screens, AClockBeforeTheLastChangeSaysSoNotNotEnoughBread) {
    BuildReal();
    SetBread(30);
    // 30 bread rules out a shortage, so the only thing wrong is a last change that lies later than
    // the clock's present.
    account().Data->vitality->lastChange = Local::GetMilliseconds() + 3'600'000;  // an hour ahead
    EXPECT_FALSE(gm().StartBattle());
    std::vector<UIToolTip*> tips = Tooltips();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->Text().find("Not enough"), std::string::npos) << tips[0]->Text();
    EXPECT_NE(tips[0]->Text().find("clock"), std::string::npos) << tips[0]->Text();
    // A refused start must not take any bread.
    EXPECT_EQ(Bread(), 30);
}

TEST_F(Screens, BattleStartClosesOpenPopups) {
    BuildReal();
    SetBread(30);
    // Both actions are null, so the dialog must be able to close with nobody to tell.
    UIDialog* d = UIDialog::Show("left open", nullptr, nullptr, false);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(gm().StartBattle());
    EXPECT_FALSE(d->gameObject().ActiveInHierarchy());
    // The open dialog held a freeze; had it not been given back, the battle would begin standing
    // still.
    EXPECT_FALSE(eng::GameSpeed::frozen()) << eng::GameSpeed::Describe();
}

TEST_F(Screens, LockedDifficultiesExplainThemselvesWhilePressed) {
    BuildReal();
    gm().ShowChapterSelector();
    Step(1);
    eng::GameObject* o = engine.Find("UIChapterSelector");
    ASSERT_NE(o, nullptr);
    auto* s = o->GetComponent<UIChapterSelector>();
    EXPECT_NE(UICurrency::Find(*o), nullptr);
    struct Case {
        eng::Toggle* toggle;
        bool locked;
    };
    // In this account only the normal difficulty is open, so one toggle must stay silent and two
    // must explain themselves.
    for (const Case k : {Case{s->normalToggle.Get(), false}, Case{s->eliteToggle.Get(), true}, Case{s->epicToggle.Get(), true}}) {
        auto* r = k.toggle->gameObject().GetComponent<UIToolTipRenderer>();
        if (!k.locked) {
            // No renderer at all and a disabled one are equally good, since Press passes over
            // disabled components.
            EXPECT_TRUE(!r || !r->enabled());
            continue;
        }
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->enabled());
        Press(k.toggle->gameObject());
        Step(40);
        ASSERT_TRUE(r->Showing());
        // Each explanation must carry its own number, 13 for elite and 41 for epic, so swapped
        // texts would fail.
        EXPECT_NE(r->toolTip->Text().find(k.toggle == s->eliteToggle.Get() ? "13" : "41"), std::string::npos) << r->toolTip->Text();
        Release(k.toggle->gameObject());
        EXPECT_FALSE(r->Showing());
    }
}

TEST_F(Screens, SaveNoticesWaitForTheScreensAndThenShow) {
    InstallSaveNoticeHook();
    // Raised during the boot, before there is anything to show them on.
    SaveNotices::show({SaveNotice::Kind::DamagedSetAside, "checksum mismatch", "/tmp/x/save.dat"});
    // Nothing opens yet, but the notice must be kept: the dialog checked below comes from this
    // same call, made before the scene was built.
    EXPECT_EQ(UIDialog::Open(), nullptr);
    BuildReal();
    Step(2);
    UIDialog* d = UIDialog::Open();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->text->text().find("set aside"), std::string::npos) << d->text->text();
    EXPECT_NE(d->text->text().find("/tmp/x/save.dat"), std::string::npos) << "the file set aside is named";
    d->btnOk->onClick.Invoke();

    // Once up, a failed write goes to the notice log with its reason, and so does its recovery.
    SaveNotices::show({SaveNotice::Kind::WriteFailed, "No space left on device", "/tmp/x/save.dat"});
    SaveNotices::show({SaveNotice::Kind::WriteRecovered, "", ""});
    UITooltipLog* log = UITooltipLog::Instance();
    ASSERT_NE(log, nullptr);
    // The recovery is added after the failure and doesn't replace it, so the log holds both in the
    // order they were raised.
    ASSERT_EQ(log->m_Logs.size(), 2u);
    EXPECT_NE(log->m_Logs[0]->m_TMPText->text().find("No space left on device"), std::string::npos);
    EXPECT_NE(log->m_Logs[1]->m_TMPText->text().find("saved again"), std::string::npos);
    // The elements fade on real time and leave the log when they go.
    Step(static_cast<int>(60 * (log->m_Logs[0]->m_FadeTime + 1)));
    // The wait is the fade time in frames plus a second to spare. Both elements were raised in the
    // same frame, so one wait covers them.
    EXPECT_TRUE(log->m_Logs.empty());
}

TEST_F(Screens, LootFromTheResultScreenFliesIntoTheBarThePlayerSees) {
    Build();
    SetBread(30);
    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    Role* hero = gm().PlayerRole.Get();
    // Both kinds are put on the hero before he dies, so the result screen has gold and gems to pay
    // out.
    GameMaster::AddBattleReward(hero, {Common::REWARD_TYPE::REWARD_TYPE_GOLD, 0, 5});
    GameMaster::AddBattleReward(hero, {Common::REWARD_TYPE::REWARD_TYPE_DIAMOND, 0, 2});
    KillHero();
    ASSERT_TRUE(StepUntil([&] { return !results.empty(); }, 400));
    UIBattleResult* screen = eng::World::FindObjectOfType<UIBattleResult>();
    ASSERT_NE(screen, nullptr);
    UICurrency* resultBar = UICurrency::Find(screen->gameObject());
    ASSERT_NE(resultBar, nullptr);  // the result screen shows the bar too
    EXPECT_TRUE(resultBar->gameObject().ActiveInHierarchy());
    // Leaving takes the result screen's bar away, so an effect still aimed at it would fly to
    // something the player no longer sees.
    screen->exitGame();
    UICurrency* prepareBar = PrepareBar();
    ASSERT_NE(prepareBar, nullptr);
    // Each effect heads for its own currency on the bar that is left once the battle is gone.
    for (CurrencyEffect* fx : eng::World::FindObjectsOfType<CurrencyEffect>()) {
        eng::GameObject* target = fx->emitter->target.Get();
        ASSERT_NE(target, nullptr) << fx->gameObject().Name();
        // The object's name tells the gem effect from the rest, which are all expected to head for
        // the coins.
        const bool gem = fx->gameObject().Name() == "ui_fx_gemCollect";
        EXPECT_EQ(target, gem ? &prepareBar->gem->gameObject() : &prepareBar->coin->gameObject()) << fx->gameObject().Name();
    }
    ASSERT_TRUE(StepUntil([&] { return gm().RowReady(); }, 300));
    // 2.5 s, enough for a whole count of 2 s to end on the account's totals.
    Step(150);
    EXPECT_EQ(prepareBar->gem->text(), UICurrency::GemText(account().Data->gem));
    EXPECT_EQ(prepareBar->coin->text(), UICurrency::CoinText(static_cast<std::int32_t>(account().Data->money)));
}

TEST_F(Screens, QuickTipsLeaveOnRealTimeEvenWhileTheGameIsHeld) {
    Build();
    UITip* tip = UITip::ShowFast("No enough <sprite name=\"Icon_Gem\">");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->toolTipText->text(), "No enough <sprite name=\"Icon_Gem\">");
    eng::GameSpeed::Token t = eng::GameSpeed::Freeze("test");
    // Stops 10 frames short of the lifetime at 60 frames a second; the 20 frames that follow carry
    // it 10 past the end, all while frozen.
    Step(static_cast<int>(60 * tip->lifetime) - 10);
    EXPECT_TRUE(tip->gameObject().ActiveInHierarchy());
    Step(20);
    EXPECT_FALSE(tip->gameObject().ActiveInHierarchy());
    eng::GameSpeed::Release(t);
    // Twice as fast, half as long.
    UITip* fast = UITip::Show("again", 2);
    // The pooled tip is used again, so Show must restart its time and apply the new speed.
    ASSERT_EQ(fast, tip);
    // At double speed each second of lifetime takes 30 frames, with 5 more as a margin.
    Step(static_cast<int>(30 * tip->lifetime) + 5);
    EXPECT_FALSE(fast->gameObject().ActiveInHierarchy());
}

} // namespace
