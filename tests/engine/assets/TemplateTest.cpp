// Templates: building, field reading, references inside the tree, cloning and clear errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

using namespace eng;

namespace {

// Notes in Awake what its fields held at that moment. Reading the fields after Instantiate could
// not tell whether they were filled before Awake or after it.
struct Probe : Component {
    float speed = 1;
    int count = 0;
    std::string label;
    Color tint;
    Ref<GameObject> target;
    // The starting -1 differs from both the default speed of 1 and the template's 2.5, so it shows
    // if Awake did not run.
    float speedSeenInAwake = -1;
    bool targetSeenInAwake = false;
    void Awake() override {
        speedSeenInAwake = speed;
        targetSeenInAwake = static_cast<bool>(target);
    }
    // The names given here are the keys a template's JSON uses, and they appear in its error
    // paths, as in components[0].speed. Renaming one breaks the templates that use it.
    void Fields(FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("count", count);
        v.Field("label", label);
        v.Field("tint", tint);
        v.Field("target", target);
    }
};

class TemplateTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Parse rejects a component type it does not
    // know, so Probe has to be registered before any template names it.
    static void SetUpTestSuite() { ComponentRegistry::Register<Probe>("Probe"); }
    void SetUp() override {
        // Keeps errors and drops other levels. The sink captures this fixture, which is why
        // TearDown must restore the old one before the fixture is destroyed.
        old_ = Console::SetSink([this](LogLevel l, std::string_view m) {
            if (l == LogLevel::Error) errors.emplace_back(m);
        });
    }
    void TearDown() override { Console::SetSink(old_); }
    Engine engine;
    std::vector<std::string> errors;
    Console::Sink old_;
};

// The target is a path from the object that holds the component. It points at a child listed later
// in the text and inactive besides, so resolving it has to wait until the children exist and must
// not skip inactive ones.
const char* kUnit = R"({
  "name": "Unit", "tag": "Enemy", "layer": 10, "position": [1, 2, 2], "scale": [-1, 1, 1],
  "components": [{"type": "Probe", "speed": 2.5, "count": 3, "label": "hi", "tint": "#FF000080", "target": "Body/Arm"}],
  "children": [{"name": "Body", "children": [{"name": "Arm", "active": false}]}]
})";

} // namespace

TEST_F(TemplateTest, InstantiateFillsFieldsAndReferencesBeforeAwake) {
    auto t = Template::Parse(kUnit, "Units/Test.prefab");
    GameObject* o = t->Instantiate();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Name(), "Unit");
    EXPECT_EQ(o->Tag(), "Enemy");
    EXPECT_EQ(o->Layer(), 10);
    EXPECT_TRUE(o->ActiveInHierarchy());
    EXPECT_EQ(o->transform().LocalScale().x, -1);
    auto* p = o->GetComponent<Probe>();
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->label, "hi");
    // The last two hex digits are the alpha: 80 is 128, which gives 128 / 255, about 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.f, 1e-6);
    EXPECT_FLOAT_EQ(p->speedSeenInAwake, 2.5f) << "Awake sees the template's values";
    EXPECT_TRUE(p->targetSeenInAwake) << "and references inside the tree already resolved";
    Transform* arm = o->transform().Find("Body/Arm");
    ASSERT_TRUE(arm);
    EXPECT_EQ(p->target.Get(), &arm->gameObject());
    EXPECT_FALSE(arm->gameObject().ActiveInHierarchy());
    // Negative x scale mirrors children: a child at local x = 1 sits at world x = 0.
    arm->SetLocalPosition({1, 0, 0});
    // The root sits at x = 1 with an x scale of -1 and Body adds no offset, so the arm's world x
    // is 1 + (-1 * 1) = 0.
    EXPECT_FLOAT_EQ(arm->Position().x, 0.f);
}

TEST_F(TemplateTest, CloneCopiesFieldsAndRemapsReferences) {
    GameObject* o = Template::Parse(kUnit, "t")->Instantiate();
    // Changes the live object away from the template's 3, so a copy built anew from the template
    // would be caught.
    o->GetComponent<Probe>()->count = 42;
    GameObject* copy = Instantiate(*o);
    auto* p = copy->GetComponent<Probe>();
    EXPECT_EQ(p->count, 42);
    // A plain copy of the reference would still point at the arm of the original. The clone must
    // find the matching object in its own tree.
    EXPECT_EQ(p->target.Get(), &copy->transform().Find("Body/Arm")->gameObject()) << "the copy points into itself";
}

// Each case pairs a broken text with the part of the message that tells an author where to look.
// The match is on a substring, so the message may say more. The path counts from 0 and nests, as
// in children[0].components[0].
TEST_F(TemplateTest, MalformedTemplatesNameFileAndElement) {
    struct Case {
        const char* json;
        const char* where;
    } cases[] = {
        {R"({"components": [{"type": "Probe", "speed": "fast"}]})", "t.prefab: components[0].speed: expected number"},
        {R"({"children": [{"components": [{"type": "Nope"}]}]})", "t.prefab: children[0].components[0]: unknown component type 'Nope'"},
        {R"({"components": [{"speed": 1}]})", "t.prefab: components[0]: missing \"type\""},
        {R"({"layer": 99})", "t.prefab: .layer"},
        {R"({"name": )", "t.prefab: root: not valid JSON"},
    };
    for (auto& c : cases) {
        try {
            Template::Parse(c.json, "t.prefab");
            // Reached only when Parse did not throw. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const TemplateError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
}

TEST_F(TemplateTest, MissingTemplateLogsOneLineAndYieldsNothing) {
    // A missing template is no exception, unlike a malformed one: the caller gets null and the log
    // gets a single error.
    EXPECT_EQ(Resources::LoadTemplate("FX/DoesNotExist"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Template not found: FX/DoesNotExist");
}

TEST_F(TemplateTest, ResourcePathsCannotLeaveTheResourcesFolder) {
    // Covers a climb at the start, an absolute path, a climb hidden in the middle that ends above
    // the root, and segments that are empty or a single dot.
    for (const char* p : {"../etc/passwd", "/etc/passwd", "Data/../../x", "Data//Role", "", "Data/./Role"})
        EXPECT_FALSE(Resources::IsSafePath(p)) << p;
    EXPECT_TRUE(Resources::IsSafePath("Data/Language/en-US"));
    // For a path that climbs out, LoadText returns an empty optional, not a text.
    EXPECT_FALSE(Resources::LoadText("../CMakeCache").has_value());
}
