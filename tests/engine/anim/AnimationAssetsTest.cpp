// Clip and controller files: what they parse to, how curves sample, the caches, and errors that
// name the file and the element.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "engine/anim/AnimatorController.h"
#include "engine/serial/Errors.h"

using namespace eng;

TEST(AnimationClipFile, ParsesKeysEventsAndDefaults) {
    // The document leaves out the name and the length, writes keys both as [time, value] pairs and
    // as objects, and lists keys and events out of time order, so that the parser has to fill in
    // and sort.
    auto clip = AnimationClip::Parse(R"({
      "loop": true,
      "curves": [
        {"path": "Body", "property": "position.x", "keys": [[1, 4], {"time": 0, "value": 2}]},
        {"property": "active", "keys": [[0, false], [0.5, 1]]},
        {"property": "color.a", "interpolation": "constant", "keys": [[0, 1]]}
      ],
      "events": [
        {"time": 0.75, "function": "Effect", "argument": "Coin"},
        {"time": 0.5, "function": "SummonUnit", "argument": 3},
        {"time": 0.5, "function": "Scale", "argument": 0.5},
        {"time": 1, "function": "Flag", "argument": true},
        {"time": 0, "function": "Plain"}
      ]})", "Units/Hero/Walk.anim");
    EXPECT_EQ(clip->name, "Walk") << "the name defaults to the file's";
    // The last key and the last event both lie at 1, so either would give this length.
    EXPECT_FLOAT_EQ(clip->length, 1.f) << "the length defaults to the last key or event";
    EXPECT_TRUE(clip->loop);
    ASSERT_EQ(clip->curves.size(), 3u);
    EXPECT_EQ(clip->curves[0].channel, CurveChannel::PositionX);
    // The file lists the key at 1 before the key at 0.
    EXPECT_FLOAT_EQ(clip->curves[0].keys[0].time, 0.f) << "keys are put in time order";
    EXPECT_EQ(clip->curves[1].channel, CurveChannel::Active);
    // The file gives no interpolation for this curve, so the stepping follows from the property.
    EXPECT_TRUE(clip->curves[1].constant) << "the active flag always steps";
    // "color.a" has no channel of its own and ends up in the general float channel.
    EXPECT_EQ(clip->curves[2].channel, CurveChannel::Float);

    ASSERT_EQ(clip->events.size(), 5u);
    // "Plain" stands last in the file and comes first by time.
    EXPECT_EQ(clip->events[0].function, "Plain");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(clip->events[0].argument));
    // SummonUnit and Scale are both at 0.5, so the sort has to be stable or their calls could
    // swap.
    EXPECT_EQ(clip->events[1].function, "SummonUnit") << "equal times keep the file's order";
    // A whole number is held as int and 0.5 as float. std::get throws when the variant holds
    // another type, so these lines check the type along with the value.
    EXPECT_EQ(std::get<int>(clip->events[1].argument), 3);
    EXPECT_FLOAT_EQ(std::get<float>(clip->events[2].argument), 0.5f);
    EXPECT_EQ(std::get<std::string>(clip->events[3].argument), "Coin");
    EXPECT_TRUE(std::get<bool>(clip->events[4].argument));
}

TEST(AnimationClipFile, CurveSampling) {
    AnimationCurve linear;
    linear.keys = {{0.2f, 1}, {0.6f, 3}, {1.f, -1}};
    // A copy with the same keys, so the two curves differ in the constant flag alone.
    AnimationCurve steps = linear;
    steps.constant = true;
    struct Case {
        float at, linear, steps;
    };
    // 0.4 is halfway from 0.2 to 0.6, so linear gives (1 + 3) / 2 = 2 while the stepped curve
    // stays at 1. 0.8 is halfway from 0.6 to 1, which gives (3 - 1) / 2 = 1 against 3. Outside the
    // keys both hold the nearest end value.
    const Case cases[] = {
        {0.f, 1, 1},      // before the first key
        {0.2f, 1, 1},     // on a key
        {0.4f, 2, 1},     // between keys
        {0.8f, 1, 3},     //
        {1.f, -1, -1},    // the last key
        {5.f, -1, -1},    // after it
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(linear.Evaluate(c.at), c.linear, 1e-5f) << "linear at " << c.at;
        EXPECT_NEAR(steps.Evaluate(c.at), c.steps, 1e-5f) << "constant at " << c.at;
    }
}

TEST(AnimationFiles, MalformedDocumentsNameTheElement) {
    // `element` is a part of the expected message, not the whole of it.
    struct Case {
        bool controller;
        const char* text;
        const char* element;
    };
    // A transition needs a condition or an exit time, otherwise the error names the transition as
    // a whole. A trigger takes no default, a bool cannot be compared with "greater", and "equals"
    // on an int needs a value. "Any" is accepted as a source although no state has that name: that
    // case fails later, on its unknown parameter.
    const Case cases[] = {
        {true, "{", "document is not valid JSON"},
        {true, R"({"parameters": []})", "element 'states' is missing"},
        {true, R"({"states": []})", "element 'states' is empty"},
        {true, R"({"parameters": [{"name": "A", "type": "number"}], "states": [{"name": "S"}]})", "'parameters[0].type'"},
        {true, R"({"parameters": [{"name": "A", "type": "trigger", "default": 1}], "states": [{"name": "S"}]})", "'parameters[0].default'"},
        {true, R"({"states": [{"name": "S"}, {"name": "S"}]})", "'states[1].name'"},
        {true, R"({"states": [{"name": "S"}], "defaultState": "T"})", "'defaultState'"},
        {true, R"({"states": [{"name": "S"}], "transitions": [{"from": "S", "to": "S"}]})", "'transitions[0]'"},
        {true, R"({"states": [{"name": "S"}], "transitions": [{"from": "X", "to": "S", "hasExitTime": true}]})", "'transitions[0].from'"},
        {true, R"({"parameters": [{"name": "B", "type": "bool"}], "states": [{"name": "S"}],
                   "transitions": [{"from": "S", "to": "S", "conditions": [{"parameter": "B", "mode": "greater", "value": 1}]}]})",
         "'transitions[0].conditions[0].mode'"},
        {true, R"({"parameters": [{"name": "I", "type": "int"}], "states": [{"name": "S"}],
                   "transitions": [{"from": "S", "to": "S", "conditions": [{"parameter": "I", "mode": "equals"}]}]})",
         "'transitions[0].conditions[0].value'"},
        {true, R"({"states": [{"name": "S"}], "transitions": [{"from": "Any", "to": "S", "conditions": [{"parameter": "Q"}]}]})",
         "'transitions[0].conditions[0].parameter'"},
        {false, R"([1, 2])", "document is not a JSON object"},
        {false, R"({"curves": [{"property": "position.x", "keys": [[0, 1], [1, "two"]]}]})", "'curves[0].keys[1][1]'"},
        {false, R"({"curves": [{"property": "rotation", "keys": []}]})", "'curves[0].keys' is empty"},
        {false, R"({"curves": [{"property": "rotation", "interpolation": "cubic", "keys": [[0, 1]]}]})", "'curves[0].interpolation'"},
        {false, R"({"curves": [{"property": "sprite", "keys": [{"time": 0}]}]})", "'curves[0].keys[0].value' is missing"},
        {false, R"({"events": [{"time": 0.5}]})", "'events[0].function' is missing"},
        {false, R"({"length": 1, "events": [{"time": 2, "function": "F"}]})", "beyond the clip length"},
        {false, R"({"length": -1})", "'length' is negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The source is passed only as a label for messages; the text to parse comes from the
        // case.
        const char* source = c.controller ? "Units/X.controller" : "Units/X.anim";
        try {
            if (c.controller) AnimatorController::Parse(c.text, source);
            else AnimationClip::Parse(c.text, source);
            ADD_FAILURE() << "parsed without an error";
        } catch (const serial::DecodeError& e) {
            std::string what = e.what();
            // rfind with position 0 looks at the start of the string alone, so this holds only if
            // the message begins with the source.
            EXPECT_EQ(what.rfind(std::string(source) + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.element), std::string::npos) << what;
        }
    }
}

TEST(AnimationFiles, ControllerLinksStatesTransitionsAndClipsAndIsCached) {
    auto ctl = AnimatorController::Load("Anim/Test/Unit");
    ASSERT_TRUE(ctl);
    // Comparing addresses shows that the second load returned the cached object and not an equal
    // copy.
    EXPECT_EQ(ctl.get(), AnimatorController::Load("Anim/Test/Unit").get());
    // `defaultState` is an index into `states`, not a name.
    EXPECT_EQ(ctl->states[ctl->defaultState].name, "Idle");
    int idle = ctl->FindState(AnimatorHash("Idle"));
    int attack = ctl->FindState(AnimatorHash("Attack"));
    // The indices are used on `states` below, so a state that was not found has to end the test
    // here.
    ASSERT_GE(idle, 0);
    ASSERT_GE(attack, 0);
    EXPECT_EQ(ctl->states[attack].clip.get(), AnimationClip::Load("Anim/Test/Attack").get()) << "clips are shared";
    EXPECT_FALSE(ctl->states[attack].Loops());
    EXPECT_TRUE(ctl->states[idle].Loops());
    EXPECT_EQ(ctl->anyStateTransitions.size(), 1u);
    // The transition counts come from the controller file under Anim/Test; adding a transition
    // there means changing them here.
    EXPECT_EQ(ctl->states[idle].transitions.size(), 4u);
    // A lookup that finds nothing gives -1, which must not be used as an index.
    EXPECT_EQ(ctl->FindParameter(AnimatorHash("Nope")), -1);
    // States are looked up by hash alone, so names that differ by one character need different
    // values.
    EXPECT_NE(AnimatorHash("Attack"), AnimatorHash("Attack1"));

    ClearAnimationCache();
    // `ctl` still holds the old controller, so a newly loaded one cannot turn up at the same
    // address and the comparison is meaningful.
    EXPECT_NE(ctl.get(), AnimatorController::Load("Anim/Test/Unit").get());
}
