// The animator in the frame loop: transitions on triggers, conditions and exit times, events,
// curves, update modes, re-activation and disabling, clip queries and missing controllers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

using namespace eng;

namespace {

// The registered methods take no state from a fixture, so they record their calls here as
// "tag:argument" or "tag:hide". SetUp empties the list before each test.
std::vector<std::string> g_calls;

// Receives the "Mark" and "Hide" animation events.
struct EventProbe : Component {
    // Tells two receivers on the same object apart in the recorded calls.
    std::string tag = "p";
};

// Owns the "alpha" float channel and the "sprite" channel.
struct ChannelProbe : Component, AnimatedProperty {
    // Starts outside the 0 to 1 range of the fade, so a value that was not written shows up.
    float alpha = -1;
    // Keeps each write, not just the latest, so that a repeated write of the same sprite can be
    // seen.
    std::vector<std::string> sprites;
    // Returning false says that the property belongs to someone else; true says that the value was
    // taken.
    bool SetAnimatedFloat(std::string_view property, float value) override {
        if (property != "alpha") return false;
        alpha = value;
        return true;
    }
    bool SetAnimatedSprite(std::string_view property, const std::string& path) override {
        if (property != "sprite") return false;
        sprites.push_back(path);
        return true;
    }
};

// Sets a trigger during the frame update, as a unit controller does when it uses a skill.
struct TriggerInUpdate : Component {
    // Has to be set before `trigger` is given a name, because Update uses it unchecked.
    Animator* animator = nullptr;
    std::string trigger;
    void Update() override {
        if (!trigger.empty()) animator->SetTrigger(trigger);
        // Clearing the name makes this a single shot; otherwise the trigger would be armed again
        // in each later frame.
        trigger.clear();
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    // The registry is static and not tied to one fixture, so registering once for the whole suite
    // is enough.
    static void SetUpTestSuite() {
        ComponentRegistry::Register<EventProbe>("AnimEventProbe");
        ComponentRegistry::Method<EventProbe>("AnimEventProbe", "Mark", [](EventProbe& p, const MethodArg& a) {
            // "Mark" events have to carry a whole number: std::get throws on any other kind of
            // argument.
            g_calls.push_back(p.tag + ":" + std::to_string(std::get<int>(a)));
        });
        ComponentRegistry::Method<EventProbe>("AnimEventProbe", "Hide", [](EventProbe& p, const MethodArg&) {
            g_calls.push_back(p.tag + ":hide");
            // Switches the object off from inside the handler, while the animator may still have
            // events of the same step to send.
            p.gameObject().SetActive(false);
        });
    }
    void SetUp() override {
        g_calls.clear();
        // The sink captures this fixture, so it may not outlive it; the previous sink is kept for
        // TearDown.
        old_ = Console::SetSink([this](LogLevel l, std::string_view m) {
            if (l != LogLevel::Info) logged.emplace_back(m);
        });
    }
    // Members are destroyed in reverse order, which puts `logged` before `engine`. The old sink
    // has to be back by then, or a line written while the engine shuts down would go to a dead
    // vector.
    void TearDown() override { Console::SetSink(old_); }

    // A unit: root with the animator, "Body" with the channel owner, "Body/Weapon".
    Animator* MakeUnit(const char* controller = "Anim/Test/Unit") {
        root = engine.Create("Unit");
        body = engine.Create("Body");
        weapon = engine.Create("Weapon");
        body->transform().SetParent(&root->transform(), false);
        weapon->transform().SetParent(&body->transform(), false);
        channels = body->AddComponent<ChannelProbe>();
        auto* a = root->AddComponent<Animator>();
        a->SetController(controller);
        return a;
    }
    // The default step makes 20 frames one second; the frame counts in the tests rely on it.
    void Frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }

    Engine engine;
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    GameObject* weapon = nullptr;
    ChannelProbe* channels = nullptr;
    std::vector<std::string> logged;
    Console::Sink old_;
};

} // namespace

TEST_F(AnimatorTest, TriggerSetDuringUpdateStartsTransitionInSameFrameAndExitTimeReturns) {
    Animator* a = MakeUnit();
    // The trigger is raised from Update, and the expectations below hold only if the animator is
    // evaluated after the updates of the same frame.
    auto* skill = root->AddComponent<TriggerInUpdate>();
    skill->animator = a;
    // Lets Idle run before the trigger, so that there is a source clip to leave.
    Frames(1);
    skill->trigger = "Attack";
    Frames(1);
    // The 0.1 s transition runs: the source clip is still what the animator reports.
    EXPECT_TRUE(a->IsInTransition());
    EXPECT_EQ(a->GetNextStateName(), "Attack");
    EXPECT_EQ(a->GetCurrentClipName(), "UnitIdle");
    EXPECT_FALSE(a->GetTrigger("Attack")) << "the transition consumes its trigger";
    // The frame that started the transition did not count towards it, so this one brings it to
    // 0.05 s of 0.1 s.
    Frames(1);
    EXPECT_EQ(a->GetCurrentClipName(), "UnitIdle");
    Frames(1);  // 0.1 s elapsed: the switch
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_EQ(a->GetCurrentClipName(), "UnitAttack");
    // Attack counts from the switch and not from the start of the transition: 9 frames of 0.05 s
    // are 0.45 s, and 0.45 / 0.5 gives 0.9.
    Frames(9);  // 0.45 s into the 0.5 s clip
    EXPECT_TRUE(a->IsInState("Attack"));
    EXPECT_NEAR(a->GetCurrentNormalizedTime(), 0.9f, 1e-4f);
    Frames(1);  // normalized time 1: the exit-time transition back
    EXPECT_TRUE(a->IsInState("Idle"));
}

TEST_F(AnimatorTest, TriggerWithExitTimeWaitsForTheNextPassOfTheExitTime) {
    Animator* a = MakeUnit();
    Frames(12);  // Idle at 0.6: past its 0.5 exit time for "Wave"
    // The exit time was passed at 0.5, before the trigger was set. The transition therefore needs
    // 0.5 of the next loop, which is 1.5 in all, and 1.45 is still too early.
    a->SetTrigger("Wave");
    Frames(17);  // 1.45
    EXPECT_TRUE(a->IsInState("Idle"));
    // Waiting for the exit time does not use the trigger up.
    EXPECT_TRUE(a->GetTrigger("Wave"));
    Frames(1);  // 1.5
    EXPECT_TRUE(a->IsInState("Wave"));
    EXPECT_EQ(a->GetCurrentClipName(), "") << "a state without a clip reports none";
}

TEST_F(AnimatorTest, TriggerNobodyListensForStaysArmedUntilAStateTakesIt) {
    Animator* a = MakeUnit();
    // Play enters the state at once, without a transition. Five frames then reach 0.25 s of the
    // 0.5 s clip.
    a->Play("Attack");
    a->SetTrigger("Hitted");  // Attack has no transition on it
    Frames(5);
    EXPECT_TRUE(a->IsInState("Attack"));
    EXPECT_TRUE(a->GetTrigger("Hitted"));
    Frames(5);  // Attack ends and returns to Idle, where "Hitted" leads to Damaged
    EXPECT_TRUE(a->IsInState("Idle"));
    // The return to Idle took up the previous frame; the waiting trigger is looked at in the next
    // one.
    Frames(1);
    EXPECT_TRUE(a->IsInState("Damaged"));
    EXPECT_FALSE(a->GetTrigger("Hitted"));
    // Resetting a trigger that is not set has to do no harm. The set and reset that follow happen
    // between two frames, so the animator finds nothing armed.
    a->ResetTrigger("Death");
    a->SetTrigger("Death");
    a->ResetTrigger("Death");
    Frames(1);
    EXPECT_TRUE(a->IsInState("Damaged")) << "a reset trigger no longer fires";
}

TEST_F(AnimatorTest, AnyStateTransitionWithoutSelfDoesNotRestartItsTarget) {
    Animator* a = MakeUnit();
    // The hash form addresses the same parameter as the name used further down.
    a->SetTrigger(Animator::StringToHash("Death"));
    Frames(3);
    ASSERT_TRUE(a->IsInState("Death"));
    // A restart would put the time back to 0, so a later time above this one shows that Death
    // simply went on.
    float t = a->GetCurrentNormalizedTime();
    a->SetTrigger("Death");
    Frames(1);
    EXPECT_GT(a->GetCurrentNormalizedTime(), t);
    EXPECT_TRUE(a->GetTrigger("Death")) << "no transition took it";
}

TEST_F(AnimatorTest, IntFloatAndBoolConditions) {
    struct Case {
        const char* name;
        void (*set)(Animator&);
        const char* expected;
    };
    // Bounds are exclusive: 5 is not greater than 5, and 0.5 does not count as above 0.5. The last
    // case passes 2.0 to an int parameter; if it were converted, the state would be ComboIsTwo, so
    // staying in Start shows that the value was dropped.
    const Case cases[] = {
        {"int equals", [](Animator& a) { a.SetInteger("Combo", 2); }, "ComboIsTwo"},
        {"int greater", [](Animator& a) { a.SetInteger("Combo", 6); }, "ComboAboveFive"},
        {"int at the greater bound", [](Animator& a) { a.SetInteger("Combo", 5); }, "Start"},
        {"int less", [](Animator& a) { a.SetInteger("Combo", -1); }, "ComboBelowZero"},
        {"all conditions hold", [](Animator& a) { a.SetInteger("Combo", 3); }, "ComboNotOne"},
        {"one condition fails", [](Animator& a) { a.SetInteger("Combo", 1); }, "Start"},
        {"float greater", [](Animator& a) { a.SetFloat("Speed", 0.6f); }, "Fast"},
        {"float at the bound", [](Animator& a) { a.SetFloat("Speed", 0.5f); }, "Start"},
        {"float less", [](Animator& a) { a.SetFloat("Speed", -0.75f); }, "Backwards"},
        {"bool true", [](Animator& a) { a.SetBool("Armed", true); }, "Armed"},
        {"bool false", [](Animator& a) { a.SetBool("Guard", false); }, "Unguarded"},
        {"bool default true holds", [](Animator& a) { a.SetBool("Guard", true); }, "Start"},
        {"wrong type is ignored", [](Animator& a) { a.SetFloat("Combo", 2.f); }, "Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per case starts with the parameter defaults, so no value carries over from
        // the case before.
        GameObject* o = engine.Create(c.name);
        auto* a = o->AddComponent<Animator>();
        a->SetController("Anim/Test/Conditions");
        Frames(1);
        // One frame on the defaults has to change nothing, so that the later move can only come
        // from the value set by the case.
        ASSERT_TRUE(a->IsInState("Start"));
        c.set(*a);
        Frames(1);
        EXPECT_EQ(a->GetCurrentStateName(), c.expected);
    }
    GameObject* o = engine.Create("getters");
    auto* a = o->AddComponent<Animator>();
    a->SetController("Anim/Test/Conditions");
    a->SetInteger("Combo", 7);
    a->SetFloat(Animator::StringToHash("Speed"), 0.25f);
    // No frame has run since the setters, so the values are readable at once.
    EXPECT_EQ(a->GetInteger("Combo"), 7);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.25f);
    EXPECT_TRUE(a->GetBool("Guard"));
    EXPECT_FALSE(a->HasParameter("Nope"));
    // The "wrong type" case above already misused Combo on another animator with this controller.
    // With these three calls that makes four mistakes and one line, which is why the Combo line
    // comes first in the log.
    for (int i = 0; i < 3; ++i) {
        a->SetFloat("Combo", 1.f);
        a->SetTrigger("Nope");
    }
    EXPECT_EQ(a->GetInteger("Combo"), 7);
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "Animator controller Anim/Test/Conditions: parameter \"Combo\" is of type int, not float",
                          "Animator controller Anim/Test/Conditions has no parameter \"Nope\""}))
        << "content mistakes are reported once per controller, with the name";
}

TEST_F(AnimatorTest, EventsFireOncePerPassIncludingLoopWrapAndLongFrames) {
    GameObject* o = engine.Create("Ticker");
    // One receiver is added before the animator and one after it, so the position relative to the
    // animator is covered too.
    auto* first = static_cast<EventProbe*>(ComponentRegistry::AddTo(*o, "AnimEventProbe"));
    first->tag = "a";
    auto* a = o->AddComponent<Animator>();
    auto* second = static_cast<EventProbe*>(ComponentRegistry::AddTo(*o, "AnimEventProbe"));
    second->tag = "b";
    a->SetController("Anim/Test/Events");
    // Matches the whole recorded string, so "a:0" counts one receiver and one argument.
    auto count = [](const char* call) { return std::count(g_calls.begin(), g_calls.end(), std::string(call)); };

    struct Step {
        float seconds;
        long zeros, halves;  // totals so far of the events at 0 and at 0.5 seen by "a"
    };
    // The clip is 1 s long and loops. The last step runs from 1.05 to 3.55: it passes 0 at 2 and
    // 3, which takes the zeros from 2 to 4, and 0.5 at 1.5, 2.5 and 3.5, which takes the halves
    // from 1 to 4.
    const Step steps[] = {
        {0.1f, 1, 0},   // the event at the start of the clip
        {0.3f, 1, 0},   // 0.4
        {0.2f, 1, 1},   // 0.6 passes 0.5
        {0.0f, 1, 1},   // a frame of no time passes nothing
        {0.45f, 2, 1},  // 1.05 wraps to the next loop
        {2.5f, 4, 4},   // 3.55: passes 1.5, 2, 2.5, 3, 3.5 in one step
    };
    for (const Step& s : steps) {
        // Evaluate moves the animator by exactly this much without an engine frame, so the step
        // sizes are free to vary.
        a->Evaluate(s.seconds);
        EXPECT_EQ(count("a:0"), s.zeros) << "after a step of " << s.seconds;
        EXPECT_EQ(count("a:1"), s.halves) << "after a step of " << s.seconds;
    }
    EXPECT_EQ(count("b:0"), count("a:0")) << "every receiver on the object is called";
    ASSERT_GE(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], "a:0");
    EXPECT_EQ(g_calls[1], "b:0") << "receivers in component order";

    g_calls.clear();
    a->Play("OneShot");
    // The first step runs far past the end and fires both events. The second finds the clip
    // finished and may add nothing. Both receivers get one event before the next event goes out.
    a->Evaluate(5.f);
    a->Evaluate(1.f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:0", "b:0", "a:1", "b:1"})) << "a clip that does not loop passes once";

    // In the engine's frames the events come from the animation phase, with the frame time.
    g_calls.clear();
    // The second argument is a normalized start time. From 0.25, three frames of 0.1 s at speed 2
    // end at 0.85, short of the wrap at 1, so the event at 0 does not fire.
    a->Play("Ticker", 0.25f);
    a->speed = 2;
    Frames(3, 0.1f);  // 0.25 s + 0.6 s of animation passes 0.5 only
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "b:1"}));
}

TEST_F(AnimatorTest, EventHandlerThatDeactivatesTheObjectStopsTheRestAndReactivationResets) {
    GameObject* o = engine.Create("Vanishing");
    ComponentRegistry::AddTo(*o, "AnimEventProbe");
    auto* a = o->AddComponent<Animator>();
    a->SetController("Anim/Test/Events");
    a->Play("Vanish");
    // More frames than the event needs: once the object is inactive, the remaining ones must not
    // add calls.
    Frames(5);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p:hide"})) << "the second event at the same time is skipped";
    EXPECT_FALSE(o->ActiveSelf());
    o->SetActive(true);
    // The state is back at the controller's default and not in Vanish, and no frame was needed for
    // it.
    EXPECT_TRUE(a->IsInState("Ticker"));
}

TEST_F(AnimatorTest, CurvesDriveTransformActiveAndComponentChannels) {
    Animator* a = MakeUnit();
    // Idle: position.x linear 0 -> 2 over 1 s, position.y steps to 1 at 0.5.
    struct Sample {
        float at;
        float x, y;
    };
    for (const Sample& s : {Sample{0.25f, 0.5f, 0.f}, Sample{0.5f, 1.f, 1.f}, Sample{0.75f, 1.5f, 1.f}}) {
        // Play takes normalized time, equal to seconds here because Idle lasts 1 s. Evaluate(0)
        // then writes the pose without moving on.
        a->Play("Idle", s.at);
        a->Evaluate(0);
        EXPECT_NEAR(body->transform().LocalPosition().x, s.x, 1e-4f) << "at " << s.at;
        EXPECT_NEAR(body->transform().LocalPosition().y, s.y, 1e-4f) << "at " << s.at;
    }
    a->Play("Idle", 0.25f);
    // 0.25 + 1.0 is 1.25, which wraps to 0.25, where x is 2 * 0.25 = 0.5.
    a->Evaluate(1.0f);  // loops back to 0.25
    EXPECT_NEAR(body->transform().LocalPosition().x, 0.5f, 1e-4f);

    // Move: scale.x linear 1 -> 2, scale.y steps to 3 at 0.25 s.
    a->SetFloat("RunningSpeed", 1);  // or Move goes back to Idle
    a->Play("Move", 0.6f);  // 0.3 s
    a->Evaluate(0);
    // Linear from 1 to 2 at 0.6 of the clip gives 1.6; 0.3 s is also past the step of scale.y at
    // 0.25 s.
    EXPECT_NEAR(body->transform().LocalScale().x, 1.6f, 1e-4f);
    EXPECT_FLOAT_EQ(body->transform().LocalScale().y, 3.f);

    a->Play("Attack", 0.5f);
    a->Evaluate(0);
    EXPECT_FLOAT_EQ(body->transform().LocalRotation(), 45.f);

    // Death: the weapon switches off at 0.3 s, alpha fades, the sprite steps once.
    a->Play("Death");
    // The three steps add up to 0.1, 0.2 and 0.35 s. The weapon's key at 0.3 s is passed in the
    // last of them, and alpha is 1 - t / 0.6: about 0.83 after the first and 0.42 after the third.
    a->Evaluate(0.1f);
    EXPECT_TRUE(weapon->ActiveSelf());
    EXPECT_NEAR(channels->alpha, 1.f - 0.1f / 0.6f, 1e-4f);
    a->Evaluate(0.1f);
    a->Evaluate(0.15f);
    EXPECT_FALSE(weapon->ActiveSelf());
    EXPECT_NEAR(channels->alpha, 1.f - 0.35f / 0.6f, 1e-4f);
    EXPECT_EQ(channels->sprites, (std::vector<std::string>{"Anim/Test/Sprites/Standing", "Anim/Test/Sprites/Fallen"}))
        << "a sprite is written when its key changes, not every frame";
    a->Evaluate(5.f);  // a clip that does not loop holds its last key
    EXPECT_FLOAT_EQ(channels->alpha, 0.f);
    EXPECT_TRUE(a->IsInState("Death"));
}

TEST_F(AnimatorTest, UnscaledModePlaysAtTimeScaleZeroWhileNormalFreezes) {
    Animator* scaled = MakeUnit();
    GameObject* screen = engine.Create("Screen");
    // This object has no Body child for the curves to move, so the test compares times and not
    // poses.
    auto* unscaled = screen->AddComponent<Animator>();
    unscaled->updateMode = AnimatorUpdateMode::Unscaled;
    unscaled->SetController("Anim/Test/Unit");
    Frames(2);
    float scaledAt = scaled->GetCurrentNormalizedTime();
    float unscaledAt = unscaled->GetCurrentNormalizedTime();
    Time::SetTimeScale(0);
    // Four frames of 0.05 s are 0.2 s of real time, or 0.2 of the 1 s Idle clip.
    Frames(4);
    EXPECT_FLOAT_EQ(scaled->GetCurrentNormalizedTime(), scaledAt);
    EXPECT_NEAR(unscaled->GetCurrentNormalizedTime(), unscaledAt + 0.2f, 1e-4f);
    // The time scale is static, so it would carry over into the next test. The checks above are
    // EXPECTs, which do not leave the function, so this line is reached even when one fails.
    Time::SetTimeScale(1);
}

TEST_F(AnimatorTest, DisablingKeepsPoseAndValuesReactivationResets) {
    Animator* a = MakeUnit();
    a->SetFloat("RunningSpeed", 1.f);
    Frames(1);
    ASSERT_TRUE(a->IsInState("Move"));
    Frames(5);  // 0.25 s into Move (the frame that entered it did not advance it)
    const Vec3 pose = body->transform().LocalScale();
    const float at = a->GetCurrentNormalizedTime();
    // Armed just before the animator is switched off and not yet seen by a frame, so it has to
    // survive the pause.
    a->SetTrigger("Hitted");

    a->SetEnabled(false);
    // 0.3 s of frames would move both the pose and the time visibly if the disabled animator still
    // ran.
    Frames(6);
    EXPECT_EQ(body->transform().LocalScale(), pose);
    EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), at);
    a->SetEnabled(true);
    EXPECT_TRUE(a->IsInState("Move")) << "enabling again resumes";
    EXPECT_FLOAT_EQ(a->GetFloat("RunningSpeed"), 1.f);
    EXPECT_TRUE(a->GetTrigger("Hitted"));
    Frames(1);
    // One frame is 0.05 s of the 0.5 s clip, which adds 0.1; the disabled time is not caught up.
    EXPECT_NEAR(a->GetCurrentNormalizedTime(), at + 0.1f, 1e-4f);

    // Deactivating the object, unlike disabling the component, throws away the state, the time,
    // the parameters and the triggers. The checks follow without a frame, so the reset happens on
    // activation.
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_TRUE(a->IsInState("Idle"));
    EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 0.f);
    EXPECT_FLOAT_EQ(a->GetFloat("RunningSpeed"), 0.f);
    EXPECT_FALSE(a->GetTrigger("Hitted"));
    EXPECT_FLOAT_EQ(body->transform().LocalPosition().x, 0.f) << "the default pose is written at once";
}

TEST_F(AnimatorTest, ClipListAndLengthsByName) {
    Animator* a = MakeUnit();
    std::vector<std::string> names;
    // The Wave state has no clip and therefore adds no entry to this list.
    for (const auto& c : a->Clips()) names.push_back(c->name);
    EXPECT_EQ(names, (std::vector<std::string>{"UnitIdle", "UnitMove", "UnitAttack", "UnitDamaged", "UnitDeath"}));
    struct Case {
        const char* clip;
        float length;
    };
    // A name that no clip has gives a length of 0, not an error.
    for (const Case& c : {Case{"UnitAttack", 0.5f}, Case{"UnitDamaged", 0.4f}, Case{"UnitIdle", 1.f}, Case{"Missing", 0.f}})
        EXPECT_FLOAT_EQ(a->GetClipLength(c.clip), c.length) << c.clip;
}

TEST_F(AnimatorTest, AnimatorFromTemplateLoadsItsControllerBeforeItIsShown) {
    // The update mode is stored as a number, and 1 stands for Unscaled.
    auto t = Template::Parse(R"({"name": "Banner", "components": [
        {"type": "Animator", "controller": "Anim/Test/Unit", "updateMode": 1, "speed": 2}],
        "children": [{"name": "Body"}]})", "test");
    ASSERT_TRUE(t);
    GameObject* o = t->Instantiate();
    auto* a = o->GetComponent<Animator>();
    ASSERT_TRUE(a && a->HasController());
    EXPECT_EQ(a->updateMode, AnimatorUpdateMode::Unscaled);
    // No frame has run yet, so the controller and its default state are in place right after
    // Instantiate.
    EXPECT_TRUE(a->IsInState("Idle"));
    Frames(1);
    // 0.05 s at speed 2 is 0.1 s of the 1 s clip, so the speed from the template is in effect.
    EXPECT_NEAR(a->GetCurrentNormalizedTime(), 0.1f, 1e-4f);
}

TEST_F(AnimatorTest, MissingOrBrokenControllerIsHarmless) {
    // The broken file has to stay last: the check after the loop reads the line that it left in
    // `logged`.
    for (const char* path : {"Anim/Test/NoSuchController", "Anim/Test/Broken"}) {
        SCOPED_TRACE(path);
        logged.clear();
        GameObject* o = engine.Create(path);
        auto* a = o->AddComponent<Animator>();
        a->SetController(path);
        // The second animator asks for the same failing file and must not add another line.
        auto* again = engine.Create("again")->AddComponent<Animator>();
        again->SetController(path);
        ASSERT_EQ(logged.size(), 1u) << "one line for the file, however many animators use it";
        EXPECT_NE(logged[0].find(std::string(path) + ".controller"), std::string::npos) << logged[0];
        EXPECT_FALSE(a->HasController());
        // Without a controller the setters, Play and whole frames have to be tolerated; Play
        // answers false, and the queries give empty or zero results.
        a->SetTrigger("Attack");
        a->SetFloat("RunningSpeed", 1);
        EXPECT_FALSE(a->Play("Idle"));
        Frames(3);
        EXPECT_EQ(a->GetCurrentClipName(), "");
        EXPECT_FLOAT_EQ(a->GetClipLength("UnitIdle"), 0.f);
        EXPECT_TRUE(a->Clips().empty());
    }
    EXPECT_NE(logged[0].find("transitions[0].to"), std::string::npos) << logged[0];
}
