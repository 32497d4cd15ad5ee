// Bread regeneration: the catch-up after the game was closed, timed units while it runs, the cap
// growing with progress, the clock set back and jumping forward, and the countdown texts.
#include <gtest/gtest.h>

#include "account/AccountFixtures.h"
#include "account/VitalityCounter.h"
#include "engine/core/Engine.h"
#include "platform/Notifications.h"

namespace {

using wg::VitalityCounter;

constexpr std::int64_t kNow = 1'700'000'000'000LL;
constexpr std::int64_t kSec = 1000;

// An engine whose frames are one game second each, with the device clock moving along.
class BreadTest : public ::testing::Test {
protected:
    BreadTest() : folder("bread"), clock(kNow), notes(false) {}
    void SetUp() override {
        eng::Time::SetTimeScale(3.f);
        tables = std::make_shared<wgtest::FakeTables>();
        acc.Hooks.tables = tables;
        acc.SaveLoad = std::make_shared<wg::FileSaveLoad>(acc);
        acc.ReplaceData(wg::Account::NewUser({}));
        subs.push_back(acc.onVitalityChanged.Subscribe([this](std::int64_t v) { events.push_back(v); }));
    }
    void SetBread(std::int64_t current, std::int64_t lastChange) {
        acc.Data->vitality->current = current;
        acc.Data->vitality->lastChange = lastChange;
    }
    // Creates the counter and runs its start (no time passes).
    VitalityCounter& Counter(float tick = 360) {
        auto* go = eng::World::Create("Bread");
        go->SetActive(false);
        auto* c = go->AddComponent<VitalityCounter>();
        c->account = &acc;
        c->notifications = &notes;
        c->tick = tick;
        go->SetActive(true);
        engine.Frame(0);
        return *c;
    }
    void RunSeconds(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(kSec);
            engine.Frame(1.f / 3.f);
        }
    }
    std::int64_t Bread() const { return acc.Data->vitality->current; }
    std::int64_t Last() const { return acc.Data->vitality->lastChange; }
    std::int64_t SavedBread() { return wg::FileSaveLoad::Read(wg::kSaveName, false).user->vitality->current; }

    wgtest::UserFolder folder;
    wgtest::TestClock clock;
    eng::Engine engine;
    wg::Account acc;
    wg::platform::DesktopNotifications notes;
    std::shared_ptr<wgtest::FakeTables> tables;
    std::vector<std::int64_t> events;
    std::vector<wg::Subscription> subs;
};

TEST_F(BreadTest, CatchUpCreditsWholeIntervalsAndCarriesThePartOver) {
    SetBread(55, kNow - 1000 * kSec);
    auto& c = Counter();
    EXPECT_EQ(Bread(), 57);                  // 720 s of the 1000 s were whole intervals
    EXPECT_EQ(Last(), kNow - 280 * kSec);    // the running interval began 280 s ago
    EXPECT_EQ(c.TimeTillNextIncome(), 80);
    EXPECT_EQ(SavedBread(), 57);
    RunSeconds(79);
    EXPECT_EQ(Bread(), 57);
    RunSeconds(1);
    EXPECT_EQ(Bread(), 58);
    EXPECT_EQ(Last(), kNow + 80 * kSec);
    RunSeconds(360);
    EXPECT_EQ(Bread(), 59);
}

TEST_F(BreadTest, ReopeningAfterTheCapStopsAtTheCap) {
    // Closed at 59 of 60 with 260 s of the interval gone; reopened 10 minutes later.
    SetBread(59, kNow - 260 * kSec - 600 * kSec);
    auto& c = Counter();
    EXPECT_EQ(Bread(), 60);
    EXPECT_EQ(Last(), kNow - 140 * kSec);
    EXPECT_EQ(c.TimeTillNextIncome(), 220);
    RunSeconds(220);
    EXPECT_EQ(Bread(), 60);
    EXPECT_EQ(Last(), kNow + 220 * kSec);  // at the cap the next unit only restarts the interval
}

TEST_F(BreadTest, NewAccountFillsUpAtOnce) {
    ASSERT_EQ(Last(), 0);
    Counter();
    EXPECT_EQ(Bread(), 60);
    EXPECT_EQ(Last(), kNow) << "a count never stamped starts its interval now, not at a calendar boundary";
}

TEST_F(BreadTest, CapGrowsWithProgress) {
    tables->groups = 40;
    struct Case {
        size_t cleared;
        std::int64_t expected;
    } cases[] = {{0, 60}, {38, 60}, {39, 140}, {45, 140}};
    for (auto c : cases) {
        SCOPED_TRACE(c.cleared);
        acc.Data->userStage->normalStageStars->assign(c.cleared, 1u);
        SetBread(10, kNow - 1000 * 360 * kSec);  // long enough to fill any cap
        Counter();
        EXPECT_EQ(Bread(), c.expected);
    }
}

TEST_F(BreadTest, ClockSetBackGrantsAndSpendsNothingUntilItPassesTheLastChange) {
    SetBread(20, kNow + 3600 * kSec);  // the last change lies an hour ahead of the clock
    Counter();
    EXPECT_EQ(Bread(), 20);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(acc.AddVitality(-6, 0), wg::VitalityResult::Refused);
    RunSeconds(3 * 360);  // regeneration timers fire, all refused
    EXPECT_EQ(Bread(), 20);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(wg::files::Exists(folder.SavePath()));  // nothing changed, nothing saved
    RunSeconds(2520 + 360);  // the clock passes the last change; the next unit counts
    EXPECT_EQ(Bread(), 21);
    EXPECT_EQ(acc.AddVitality(-6, 0), wg::VitalityResult::Applied);
    EXPECT_EQ(Bread(), 15);
}

TEST_F(BreadTest, ClockJumpForwardCreditsAtMostUpToTheCap) {
    SetBread(10, kNow - 10 * kSec);
    auto& first = Counter();
    EXPECT_EQ(Bread(), 10);
    clock.Advance(365LL * 24 * 3600 * kSec);
    RunSeconds(1);  // a running counter gains one unit at a time, not the whole year
    EXPECT_LE(Bread(), 11);
    eng::World::DestroyImmediate(&first.gameObject());
    Counter();  // the next start catches up, cut to the cap
    EXPECT_EQ(Bread(), 60);
    EXPECT_EQ(events.back(), 60);
}

TEST_F(BreadTest, ExplanationAndReminderWhilePressed) {
    SetBread(58, kNow - 260 * kSec);  // 100 s to the next unit
    auto& c = Counter();
    EXPECT_EQ(c.CounterText(), "<sprite name=\"Icon_Bread\">58/60");
    c.OnPointerDown();
    EXPECT_EQ(c.TooltipText(),
              "Bread. Used to participate in battles.<align=\"left\"><size=80%>\r\nNext income in 1m 40s\r\nFull in 7m 40s");
    const auto* n = notes.Find(wg::platform::kGameNotificationId);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->title, "Lets fight!");
    EXPECT_EQ(n->text, "Your bread is full.");
    EXPECT_EQ(n->fireTime, wg::platform::Clock::time_point(std::chrono::milliseconds(kNow + 460 * kSec)));

    RunSeconds(30);  // refreshed every second while held
    EXPECT_NE(c.TooltipText().find("Next income in 1m 10s"), std::string::npos);
    c.OnPointerUp();  // the regeneration timer restarts from the remaining 70 s
    RunSeconds(69);
    EXPECT_EQ(Bread(), 58);
    RunSeconds(1);
    EXPECT_EQ(Bread(), 59);
}

TEST_F(BreadTest, AtTheCapThePlainExplanationAndNoReminder) {
    SetBread(60, kNow - 10 * kSec);
    auto& c = Counter();
    c.OnPointerDown();
    EXPECT_EQ(c.TooltipText(), "Bread. Used to participate in battles.");
    EXPECT_EQ(c.CounterText(), "<sprite name=\"Icon_Bread\">60/60");
    EXPECT_EQ(notes.CheckScheduledNotificationStatus(wg::platform::kGameNotificationId),
              wg::platform::NotificationStatus::Unknown);
}

TEST_F(BreadTest, OverdueIntervalFiresAtTheNextFrame) {
    // When the timer restarts after the running interval has already run out, its first delay
    // is negative and the unit comes at the next frame.
    SetBread(30, kNow - 400 * kSec);
    auto& c = Counter();
    EXPECT_EQ(Bread(), 31);
    acc.Data->vitality->lastChange = kNow - 500 * kSec;
    c.OnPointerUp();  // restart the timer with TimeTillNextIncome() = -140
    RunSeconds(1);
    EXPECT_EQ(Bread(), 32);
}

// A headless run counts game time by its frames, which run far faster than the wall clock. The
// bread it regenerates meanwhile is stamped in game time, but the save never holds a stamp ahead
// of the wall clock, so the next run on the folder can spend its bread at once.
TEST_F(BreadTest, ASimulatedClockAheadOfTheWallNeverStampsTheSaveInTheFuture) {
    std::int64_t game = kNow;
    wg::Local::SetGameClock([&game] { return game; });  // the wall clock stays at kNow
    SetBread(30, kNow);
    auto& c = Counter();
    for (int i = 0; i < 3600; ++i) {  // an hour of game time, in one-second frames
        game += kSec;
        engine.Frame(1.f / 3.f);
    }
    EXPECT_EQ(Bread(), 40) << "the running game regenerates on its own clock";
    EXPECT_GT(Last(), kNow);
    const auto saved = wg::FileSaveLoad::Read(wg::kSaveName, false);
    ASSERT_TRUE(saved.user);
    EXPECT_EQ(saved.user->vitality->current, 40);
    EXPECT_LE(saved.user->vitality->lastChange, kNow) << "no stamp ahead of the wall clock";
    EXPECT_EQ(Last(), game) << "the running game keeps its own stamp";
    eng::World::DestroyImmediate(&c.gameObject());

    // The next run, a minute of wall time later, on the same folder.
    wgtest::TestClock later(kNow + 60 * kSec);  // game and wall clock again
    wg::Account next;
    next.Hooks.tables = tables;
    auto store = std::make_shared<wg::FileSaveLoad>(next);
    next.SaveLoad = store;
    store->Load([&next] { next.OnLoad(); });
    ASSERT_TRUE(next.Data);
    EXPECT_EQ(next.AddVitality(-6, 0), wg::VitalityResult::Applied) << "the bread can be spent";
    EXPECT_EQ(next.Data->vitality->current, 34);

    // With game and wall clock agreeing, a stamp ahead of both (the device clock was set back) is
    // saved as it is, so setting the clock back earns no bread.
    next.Data->vitality->lastChange = kNow + 7200 * kSec;
    ASSERT_TRUE(next.AddGold(1));
    EXPECT_EQ(wg::FileSaveLoad::Read(wg::kSaveName, false).user->vitality->lastChange, kNow + 7200 * kSec);
}

} // namespace
