// Routines: when they resume, whose life they share, and how time scale affects their waits.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace eng;

namespace {

// The steps counter is shared by these routines, so a test reads how far they got from its sum,
// and running two of them at once adds both into one number.
struct Host : Component {
    int steps = 0;
    uint64_t resumedFrame = 0;

    // Counts once before the wait and once after it, so steps is 1 while waiting and 2 when done.
    Routine WaitSeconds(float s) {
        ++steps;
        co_await WaitForSeconds{s};
        ++steps;
        resumedFrame = Time::frameCount();
    }
    Routine WaitReal(float s) {
        co_await WaitForSecondsRealtime{s};
        ++steps;
    }
    Routine Forever() {
        for (;;) {
            co_await NextFrame{};
            ++steps;
        }
    }
    // The reference stays in the suspended routine and is read again at each check, so the
    // caller's variable must outlive the routine.
    Routine Until(const bool& flag) {
        co_await WaitUntil{[&flag] { return flag; }};
        ++steps;
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.f / 60);
    }
    Engine engine;
    // Its initialiser calls engine, and members initialise in declaration order, so engine must
    // stay declared above it.
    Host* host = engine.Create("Host")->AddComponent<Host>();
};

} // namespace

TEST_F(RoutineTest, StartingRunsToTheFirstWaitAtOnce) {
    host->StartRoutine(host->WaitSeconds(1));
    EXPECT_EQ(host->steps, 1);
}

TEST_F(RoutineTest, ZeroSecondWaitResumesInTheNextFrameNeverTheSame) {
    engine.Frame(1.f / 60);
    uint64_t started = Time::frameCount();
    host->StartRoutine(host->WaitSeconds(0));
    EXPECT_EQ(host->steps, 1);
    engine.Frame(1.f / 60);
    EXPECT_EQ(host->steps, 2);
    EXPECT_EQ(host->resumedFrame, started + 1);
}

TEST_F(RoutineTest, ScaledWaitsStandStillAtTimeScaleZeroWhileRealtimeWaitsGoOn) {
    host->StartRoutine(host->WaitSeconds(0.5f));
    host->StartRoutine(host->WaitReal(0.5f));
    Time::SetTimeScale(0);
    // The scaled routine counted 1 at its start. These 60 frames last one second, so the real-time
    // wait ends and makes it 2, while the scaled wait still has its whole 0.5 s to go.
    Frames(60);
    EXPECT_EQ(host->steps, 2) << "only the real-time wait completed";
    Time::SetTimeScale(1);
    Frames(31);
    EXPECT_EQ(host->steps, 3);
}

TEST_F(RoutineTest, SecondsWaitCompletesAfterTheGameTimeHasPassed) {
    host->StartRoutine(host->WaitSeconds(0.5f));
    // 29 frames make 0.483 s, just short of 0.5 s. Two more make 0.517 s, which leaves a frame of
    // slack for rounding in the summed frame times.
    Frames(29);
    EXPECT_EQ(host->steps, 1);
    Frames(2);
    EXPECT_EQ(host->steps, 2);
}

TEST_F(RoutineTest, DeactivationOrDestructionEndsRoutinesButDisablingDoesNot) {
    RoutineHandle h = host->StartRoutine(host->Forever());
    Frames(2);
    EXPECT_EQ(host->steps, 2);
    host->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(host->steps, 4) << "a disabled component's routines keep running";
    EXPECT_TRUE(host->IsRunning(h));
    host->gameObject().SetActive(false);
    EXPECT_FALSE(host->IsRunning(h));
    host->gameObject().SetActive(true);
    Frames(3);
    EXPECT_EQ(host->steps, 4) << "a routine ended by deactivation never resumes";

    host->StartRoutine(host->Forever());
    engine.Destroy(&host->gameObject());
    // The count is read after a frame has passed, so the test does not demand that it drops inside
    // Destroy itself.
    Frames(1);
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectFails) {
    host->gameObject().SetActive(false);
    RoutineHandle h = host->StartRoutine(host->Forever());
    EXPECT_FALSE(h);
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(RoutineTest, WaitUntilIsCheckedFromTheNextFrameOn) {
    bool flag = true;
    host->StartRoutine(host->Until(flag));
    // The flag was true before the routine started, yet the first check waits for a frame.
    EXPECT_EQ(host->steps, 0);
    engine.Frame(1.f / 60);
    EXPECT_EQ(host->steps, 1);
}

TEST_F(RoutineTest, RoutineDeactivatingItsOwnObjectStopsAtItsNextWait) {
    struct SelfStop : Component {
        int after = 0;
        Routine Run() {
            co_await NextFrame{};
            gameObject().SetActive(false);
            ++after;  // the code up to the next wait still runs
            co_await NextFrame{};
            ++after;
        }
    };
    auto* s = engine.Create("S")->AddComponent<SelfStop>();
    s->StartRoutine(s->Run());
    Frames(3);
    EXPECT_EQ(s->after, 1);
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(RoutineTest, WaitRoutineResumesWhenTheOtherEnds) {
    struct Parent : Component {
        int done = 0;
        Routine Child() {
            co_await WaitForSeconds{0.1f};
        }
        Routine Run() {
            RoutineHandle c = StartRoutine(Child());
            co_await WaitRoutine{c};
            ++done;
        }
    };
    auto* p = engine.Create("P")->AddComponent<Parent>();
    p->StartRoutine(p->Run());
    // Three frames are 0.05 s of the child's 0.1 s. Nine are 0.15 s, enough for the child to end
    // and the parent to resume.
    Frames(3);
    EXPECT_EQ(p->done, 0);
    Frames(6);
    EXPECT_EQ(p->done, 1);
}

TEST_F(RoutineTest, TimedCallsSurviveDeactivationAndCancelByName) {
    int a = 0, b = 0;
    host->Invoke("A", 0.1f, [&] { ++a; });
    host->InvokeRepeating("B", 0.f, 0.1f, [&] { ++b; });
    host->gameObject().SetActive(false);
    // A fires once at 0.1 s. B has no first delay, so it fires in the first frame and again 0.1 s
    // later; a third call would need about 0.2 s.
    Frames(7);  // 0.117 s
    EXPECT_EQ(a, 1) << "a timed call fires while its object is inactive";
    EXPECT_EQ(b, 2);
    EXPECT_TRUE(host->IsInvoking("B"));
    host->CancelInvoke("B");
    EXPECT_FALSE(host->IsInvoking("B"));
    Frames(30);
    EXPECT_EQ(b, 2);
    // Cancelling without a name cancels only this component's timers.
    auto* other = engine.Create("Other")->AddComponent<Host>();
    int c = 0, d = 0;
    host->Invoke("C", 0.1f, [&] { ++c; });
    other->Invoke("C", 0.1f, [&] { ++d; });
    // The host is still inactive, but A showed that this does not stop a timer, so c stays 0
    // because of the cancel alone.
    host->CancelInvoke();
    Frames(10);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(d, 1);
}

TEST_F(RoutineTest, TimedCallsStandStillAtTimeScaleZeroAndEndWithTheirObject) {
    int fired = 0;
    host->Invoke("A", 0.05f, [&] { ++fired; });
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(fired, 0);
    Time::SetTimeScale(1);
    host->Invoke("B", 1.f, [&] { ++fired; });
    Frames(4);
    EXPECT_EQ(fired, 1);
    engine.Destroy(&host->gameObject());
    // B has used about 0.07 s of its second. These 70 frames last 1.17 s, so it would have fired
    // had its object lived.
    Frames(70);
    EXPECT_EQ(fired, 1);
}

TEST_F(RoutineTest, NegativeFirstDelayFiresAtTheNextProcessingPoint) {
    int fired = 0;
    // With an interval of 360 s, only the first call can fall within this test.
    host->InvokeRepeating("addVit", -5.f, 360.f, [&] { ++fired; });
    engine.Frame(1.f / 60);
    EXPECT_EQ(fired, 1);
}
