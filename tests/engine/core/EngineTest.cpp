// The frame loop's order, the component lifecycle, handles and deferred destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace eng;

namespace {

// One log shared by components, routines and phase hooks, so a single comparison can prove the
// order between them and not just within each.
std::vector<std::string> g_log;

// Writes each callback as tag and name. On an active object Awake and OnEnable run inside
// AddComponent, so a tag changed afterwards shows up only in later entries.
struct Recorder : Component {
    std::string tag = "r";
    void Awake() override { g_log.push_back(tag + ".Awake"); }
    void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
    void Start() override { g_log.push_back(tag + ".Start"); }
    void FixedUpdate() override { g_log.push_back(tag + ".FixedUpdate"); }
    void Update() override { g_log.push_back(tag + ".Update"); }
    void LateUpdate() override { g_log.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_log.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(tag + ".OnDestroy"); }
};

struct Routines : Component {
    // Runs up to the first co_await as soon as it is started. It then continues in the next frame
    // between the updates and the animation, and finishes after that frame's rendering.
    Routine Wait() {
        g_log.push_back("routine.begin");
        co_await NextFrame{};
        g_log.push_back("routine.resumed");
        co_await EndOfFrame{};
        g_log.push_back("routine.endOfFrame");
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    // Game time moves only by the dt passed in, so the tests do not depend on how fast the machine
    // is.
    void Frames(int n, float dt = 1.f / 60) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    Engine engine;
};

} // namespace

TEST_F(EngineTest, FrameRunsPhasesInDocumentedOrder) {
    GameObject* o = engine.Create("A");
    o->AddComponent<Recorder>();
    auto* r = o->AddComponent<Routines>();
    engine.AddPhaseHook(Phase::Physics, [] { g_log.push_back("physics"); });
    engine.AddPhaseHook(Phase::Animate, [] { g_log.push_back("animate"); });
    engine.AddPhaseHook(Phase::Render, [] { g_log.push_back("render"); });
    r->StartRoutine(r->Wait());
    // Drops the entries made during the set-up, Awake, OnEnable and the routine's beginning, so
    // the comparison covers the frame alone.
    g_log.clear();
    engine.Frame(0.02f);  // exactly one physics step
    // Physics hooks follow the FixedUpdate calls of their step. The routine passes both of its
    // waits within this one frame, since it was started before the frame began.
    std::vector<std::string> expected = {"r.Start",  "r.FixedUpdate", "physics",           "r.Update",
                                         "routine.resumed", "animate", "r.LateUpdate", "render",
                                         "routine.endOfFrame"};
    EXPECT_EQ(g_log, expected);
}

TEST_F(EngineTest, StartRunsOnceBeforeFirstUpdateOrPhysicsStep) {
    GameObject* o = engine.Create("A");
    o->AddComponent<Recorder>();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_log.clear();
    // A step is 0.02 s, so 0.05 s holds two of them and leaves 0.01 s over for later frames. Start
    // must come before the first step, not merely before Update.
    engine.Frame(0.05f);  // two physics steps, then the update
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
    g_log.clear();
    o->SetActive(false);
    o->SetActive(true);
    engine.Frame(1.f / 60);
    // Switching the object off and on runs OnDisable and OnEnable again, but Awake and Start
    // belong to the component's whole life and must not repeat.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "r.Start"), 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "r.Awake"), 0);
}

TEST_F(EngineTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void Update() override {
            // Without this guard another Recorder would be added in each later frame, and the log
            // would no longer describe just one.
            if (done) return;
            done = true;
            // Adds to the object while its components are being updated. The new component wakes
            // at once but has to be left out of the rest of this frame, late update included.
            gameObject().AddComponent<Recorder>();
        }
    };
    engine.Create("A")->AddComponent<Spawner>();
    engine.Frame(1.f / 60);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable"})) << "no Start, update or late update yet";
    g_log.clear();
    engine.Frame(1.f / 60);
    ASSERT_FALSE(g_log.empty());
    // Checking the first entry is enough here: Start has to precede whatever else the new
    // component receives in its first full frame.
    EXPECT_EQ(g_log.front(), "r.Start");
}

TEST_F(EngineTest, InactiveObjectDefersAwakeUntilActivated) {
    GameObject* parent = engine.Create("P");
    parent->SetActive(false);
    GameObject* child = engine.Create("C");
    // The child is active itself and is hidden only through its parent. This must happen before
    // the component is added, or Awake would run straight away.
    child->transform().SetParent(&parent->transform());
    child->AddComponent<Recorder>();
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_log.clear();
    parent->SetActive(false);
    // Awake has already run by now, so hiding the parent again brings only OnDisable.
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.OnDisable"}));
}

TEST_F(EngineTest, DisabledComponentGetsNoUpdatesButStaysAwake) {
    GameObject* o = engine.Create("A");
    auto* r = o->AddComponent<Recorder>();
    // Gets Awake, OnEnable and Start out of the way, so they cannot appear in the comparisons
    // below.
    engine.Frame(1.f / 60);
    r->SetEnabled(false);
    g_log.clear();
    engine.Frame(1.f / 60);
    EXPECT_TRUE(g_log.empty());
    r->SetEnabled(true);
    // Physics time kept running while the component was off. Two frames of 1/60 s used one step
    // and left about 0.0133 s; adding 0.02 s gives about 0.0333 s, which is again exactly one
    // step.
    engine.Frame(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.OnEnable", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesEveryRef) {
    GameObject* o = engine.Create("A");
    GameObject* child = engine.Create("B");
    // Only the parent is destroyed below, so the child and its component must go with it.
    child->transform().SetParent(&o->transform());
    auto* r = child->AddComponent<Recorder>();
    Ref<GameObject> ro(o), rc(child);
    Ref<Recorder> rr(r);
    // The same component is also held through its base type, which must empty just like the exact
    // one.
    Ref<Component> rbase(r);
    engine.Destroy(o);
    EXPECT_TRUE(ro && rc && rr) << "destruction waits for the end of the frame";
    // The object leaves the searches at once, although references to it stay valid until the frame
    // ends.
    EXPECT_EQ(engine.Find("A"), nullptr) << "an object on its way out is not found";
    engine.Frame(1.f / 60);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rr);
    EXPECT_FALSE(rbase);
    EXPECT_EQ(rr.Get(), nullptr);
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "r.OnDestroy"), g_log.end());
    // A new object in the freed slot is not mistaken for the old one.
    GameObject* again = engine.Create("C");
    // A reference has to identify the object and not just its place in storage. Otherwise the old
    // one would come back to life pointing at the new object.
    EXPECT_FALSE(ro);
    EXPECT_TRUE(Ref<GameObject>(again));
}

// Searches by name, tag and component type follow the same rule, so one deactivation must empty
// all three.
TEST_F(EngineTest, FindSeesActiveObjectsOnly) {
    GameObject* a = engine.Create("Target");
    a->SetTag("Enemy");
    a->AddComponent<Recorder>();
    EXPECT_EQ(engine.Find("Target"), a);
    EXPECT_EQ(engine.FindWithTag("Enemy"), a);
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 1u);
    a->SetActive(false);
    EXPECT_EQ(engine.Find("Target"), nullptr);
    EXPECT_EQ(engine.FindWithTag("Enemy"), nullptr);
    EXPECT_TRUE(engine.FindObjectsOfType<Recorder>().empty());
}

TEST_F(EngineTest, NestedDeactivationFromOnDisableIsIgnored) {
    struct SelfReturning : Component {
        int disables = 0;
        void OnDisable() override {
            ++disables;
            // Calls back into the deactivation that triggered it. The nested call has to do
            // nothing, or OnDisable would be entered again.
            gameObject().SetActive(false);  // returning itself while already being hidden
        }
    };
    GameObject* o = engine.Create("Dialog");
    auto* c = o->AddComponent<SelfReturning>();
    o->SetActive(false);
    EXPECT_EQ(c->disables, 1);
    EXPECT_FALSE(o->ActiveInHierarchy());
}

TEST_F(EngineTest, FixedStepsFollowGameTimeAndStopAtTimeScaleZero) {
    struct Counter : Component {
        int steps = 0;
        float lastNow = 0, lastDt = 0;
        // Records the clock as a physics step sees it. Inside a step, time and deltaTime refer to
        // the step and not to the frame around it.
        void FixedUpdate() override {
            ++steps;
            lastNow = Time::time();
            lastDt = Time::deltaTime();
        }
    };
    auto* c = engine.Create("A")->AddComponent<Counter>();
    Frames(60);  // one second
    // 60 frames of 1/60 s make one second, and one second divided by 0.02 s gives 50 steps.
    EXPECT_EQ(c->steps, 50);
    EXPECT_FLOAT_EQ(c->lastDt, 0.02f);
    EXPECT_NEAR(c->lastNow, 1.0f, 1e-4);
    Time::SetTimeScale(0);
    Frames(60);
    // At a scale of 0 frames still run but no game time passes, so no step is added.
    EXPECT_EQ(c->steps, 50);
    Time::SetTimeScale(0.2f);
    Frames(60);  // 0.2 s of game time
    // One second of frames at a scale of 0.2 is 0.2 s of game time, which adds 10 steps to the 50.
    EXPECT_EQ(c->steps, 60);
    // The scale is set through a static call and could outlast this engine, so normal speed is put
    // back for the tests that follow.
    Time::SetTimeScale(1);
}

TEST_F(EngineTest, SceneChangeKeepsPersistentObjectsAndRunsTheNewSceneBuild) {
    engine.RegisterScene({0, "Loading", [this] { engine.Create("LoadingOnly"); }});
    engine.RegisterScene({1, "Main", [this] { engine.Create("MainObject"); }});
    engine.LoadScene(0);
    GameObject* keep = engine.Create("Keeper");
    auto* r = keep->AddComponent<Routines>();
    // Has to happen before the load, because the change of scene removes objects that are not
    // marked, as LoadingOnly shows.
    engine.DontDestroyOnLoad(keep);
    EXPECT_EQ(engine.ActiveSceneName(), "Loading");
    auto op = engine.LoadSceneAsync(1);
    r->StartRoutine(r->Wait());
    int frames = 0;
    // The limit of 10 frames keeps a load that does not finish from hanging the test; the check
    // after the loop then reports it.
    while (!op->isDone && frames < 10) {
        engine.Frame(1.f / 60);
        ++frames;
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_GT(frames, 1) << "an asynchronous load reports progress before it activates";
    EXPECT_EQ(engine.ActiveSceneName(), "Main");
    EXPECT_EQ(engine.Find("LoadingOnly"), nullptr);
    EXPECT_NE(engine.Find("MainObject"), nullptr);
    EXPECT_NE(engine.Find("Keeper"), nullptr);
    // A routine on the persistent object runs to its end although a load is under way.
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "routine.endOfFrame"), g_log.end());
}
