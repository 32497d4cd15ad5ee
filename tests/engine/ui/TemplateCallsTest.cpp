// Calls named in templates for button clicks and toggle changes: target paths, fixed arguments,
// the toggle's value passed on, and warnings for calls that cannot work.
#include <gtest/gtest.h>

#include <variant>

#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

using namespace eng;

namespace {

// Keeps the text of each call that reaches it, in order of arrival. Since every object of interest
// carries its own probe, comparing `got` shows both which target a path led to and what argument
// came with it.
class CallProbe : public Component {
public:
    std::vector<std::string> got;
};

// Turns an argument into text that shows its type as well as its value, so the int 3 and the
// string "3" cannot be confused. A float gives its type only.
std::string Describe(const MethodArg& a) {
    if (std::holds_alternative<int>(a)) return "int " + std::to_string(std::get<int>(a));
    if (std::holds_alternative<float>(a)) return "float";
    if (std::holds_alternative<bool>(a)) return std::get<bool>(a) ? "true" : "false";
    if (std::holds_alternative<std::string>(a)) return "text " + std::get<std::string>(a);
    return "none";
}

class TemplateCallsTest : public ::testing::Test {
protected:
    // Runs once, before the first test: the template can name "CallProbe" and "Hit" only after
    // both are registered.
    static void SetUpTestSuite() {
        ComponentRegistry::Register<CallProbe>("CallProbe");
        ComponentRegistry::Method<CallProbe>("CallProbe", "Hit",
                                             [](CallProbe& p, const MethodArg& a) { p.got.push_back(Describe(a)); });
    }
    void SetUp() override {
        // The sink captures this fixture, which is destroyed after its test, so TearDown has to
        // put the old sink back.
        old_ = Console::SetSink([this](LogLevel l, std::string_view m) {
            if (l == LogLevel::Warning) warnings.emplace_back(m);
        });
    }
    void TearDown() override { Console::SetSink(old_); }

    Engine engine;
    std::vector<std::string> warnings;
    Console::Sink old_;
};

TEST_F(TemplateCallsTest, ButtonAndToggleCallsReachTheirTargets) {
    // The six onClick entries cover a child's name, an empty path (the button's own object), the
    // root's own name, a path with no object, an unknown method, and text that cannot be parsed.
    auto t = Template::Parse(R"json({
      "name": "Screen",
      "components": [ { "type": "CallProbe" } ],
      "children": [
        { "name": "Target", "components": [ { "type": "CallProbe" } ] },
        { "name": "Ok", "components": [ { "type": "CallProbe" },
            { "type": "Button", "onClick": ["Target:CallProbe.Hit(3)", ":CallProbe.Hit", "Screen:CallProbe.Hit(\"go\")",
                                            "Nowhere:CallProbe.Hit", "Target:CallProbe.Missing", "not a call"] } ] },
        { "name": "Box", "components": [
            { "type": "Toggle", "onValueChanged": ["Target:CallProbe.Hit", "Target:CallProbe.Hit(false)"] } ] }
      ] })json", "test");
    GameObject* root = t->Instantiate();
    auto probe = [&](const char* path) {
        Transform* tr = path[0] ? root->transform().Find(path) : &root->transform();
        return tr->gameObject().GetComponent<CallProbe>();
    };
    // Clearing the count here keeps the parse warning apart from the two that the click raises
    // when it looks up its targets.
    EXPECT_EQ(warnings.size(), 1u) << "the malformed call is reported when the button wakes";
    warnings.clear();

    root->transform().Find("Ok")->gameObject().GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(probe("Target")->got, (std::vector<std::string>{"int 3"}));
    EXPECT_EQ(probe("Ok")->got, (std::vector<std::string>{"none"}));
    EXPECT_EQ(probe("")->got, (std::vector<std::string>{"text go"}));
    EXPECT_EQ(warnings.size(), 2u) << "no object at the path, no such method";

    probe("Target")->got.clear();
    // The toggle starts off, so this is a real change and raises the event. The entry without an
    // argument receives the new value, while the one with (false) keeps its own.
    root->transform().Find("Box")->gameObject().GetComponent<Toggle>()->SetIsOn(true);
    EXPECT_EQ(probe("Target")->got, (std::vector<std::string>{"true", "false"})) << "the value, then the fixed argument";
}

} // namespace
