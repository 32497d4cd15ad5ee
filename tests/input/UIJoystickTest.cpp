// The control panel: its input actions follow the panel's visibility, the controlled hero's skill
// icons land on the buttons by skill name, the cooldown displays are pointed at the skills, and
// the auto-attack marker follows the lock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "combat/Role.h"
#include "combat/RoleController.h"
#include "combat/RoleSkill.h"
#include "data/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "input/ManualRequests.h"
#include "input/UIJoystick.h"
#include "runtime/Singleton.h"

using namespace eng;
using wg::UIJoystick;

namespace {

// The eight control objects sit in `objects` in creation order, and the tests pick them by that
// index: 0 to 4 are the attack button, the auto-attack marker and the three skill buttons, 5 to 7
// the cooldown displays.
class UIJoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Input is static state, so it is cleared before the new engine is attached; a key fed by
        // an earlier test would otherwise still count as held.
        Input::Reset();
        Input::Attach(engine);
        // The order of these names fixes the indices used below and in `ImageOf`; a new name
        // belongs at the end.
        for (const char* name : {"Atk", "AutoAtk", "Skill1", "Skill2", "Ult", "Cd1", "Cd2", "CdUlt"}) {
            GameObject* o = engine.Create(name);
            o->AddComponent<RectTransform>();
            o->AddComponent<Image>();
            objects.push_back(o);
        }
        GameObject* panel = engine.Create("Joystick");
        joystick = panel->AddComponent<UIJoystick>();
        joystick->imgAtk = objects[0];
        joystick->imgAutoAtk = objects[1];
        joystick->imgSkill1 = objects[2];
        joystick->imgSkill2 = objects[3];
        joystick->imgUlt = objects[4];
        joystick->cdSkill1 = objects[5];
        joystick->cdSkill2 = objects[6];
        joystick->cdUlt = objects[7];
    }
    void TearDown() override {
        // These static hooks may hold lambdas that capture a test's locals by reference, so they
        // must not outlive the test body.
        UIJoystick::followSkill = nullptr;
        UIJoystick::followUnit = nullptr;
        // Drops the skill table a test has set, so that the next test starts with a fresh manager.
        wg::Singleton<wg::DataManager>::DestorySingleton();
        Input::Reset();
    }
    Image* ImageOf(int i) const { return objects[static_cast<size_t>(i)]->GetComponent<Image>(); }

    Engine engine;
    std::vector<GameObject*> objects;
    UIJoystick* joystick = nullptr;
};

// The name chooses the button and the index finds the skill's record, so a test can make the two
// disagree.
std::shared_ptr<wg::RoleSkill> MakeSkill(int index, const char* name) {
    auto s = std::make_shared<wg::RoleSkill>();
    s->index = index;
    s->skillName = name;
    return s;
}

} // namespace

TEST_F(UIJoystickTest, ControlsAreEnabledExactlyWhileShownAndTheLatestShownIsCurrent) {
    ASSERT_NE(joystick->controls(), nullptr);
    EXPECT_EQ(UIJoystick::Current(), joystick);
    EXPECT_TRUE(joystick->controls()->Player().enabled());
    joystick->gameObject().SetActive(false);
    EXPECT_FALSE(joystick->controls()->Player().enabled());
    EXPECT_EQ(UIJoystick::Current(), nullptr);

    // The key goes down while the panel is hidden and is never released. Showing the panel again
    // must therefore pick up the held key as movement to the right, without a second press.
    Input::FeedKey(Key::RightArrow, true);
    Input::BeginFrame();
    EXPECT_EQ(wg::ReadMovement(joystick->controls()), Vec2(0, 0)) << "hidden panel: the hero does not move";
    joystick->gameObject().SetActive(true);
    engine.Frame(1.f / 60);
    EXPECT_EQ(wg::ReadMovement(UIJoystick::Current()->controls()), Vec2(1, 0));
}

TEST_F(UIJoystickTest, InitPutsTheIconsByNameAndLinksTheDisplays) {
    wg::RoleSkillTable table;
    // 46 must equal the hero's `tid` set below; the inner key is the skill's index.
    auto& skills = table[46];
    const std::vector<std::pair<int, std::string>> records = {
        {0, "UI/LoadingScreen/Emblem"}, {1, "UI/LoadingScreen/BarFill"}, {2, "UI/LoadingScreen/BarFrame"},
        {3, "UI/LoadingScreen/Background"}, {4, "UI/LoadingScreen/Emblem"}};
    for (auto& [index, icon] : records) {
        wg::SkillData d;
        d.ID = 46;
        d.Index = index;
        d.Icon = icon;
        skills[index] = d;
    }
    wg::DataManager::Instance().SetRoleSkills(table);

    GameObject* heroObj = engine.Create("Hero");
    auto* hero = heroObj->AddComponent<wg::Role>();
    hero->Hero.tid = 46;
    // Listed out of name order, one skill of another name, one without a record.
    hero->skills = {MakeSkill(3, "Ult"), MakeSkill(0, "Attack"), MakeSkill(2, "Skill2"), MakeSkill(1, "Skill1"),
                    MakeSkill(4, "Dash"), MakeSkill(9, "Skill1")};

    std::vector<std::pair<std::string, int>> followed;
    // Records each link in call order, so both the pairing and the sequence can be compared.
    UIJoystick::followSkill = [&](GameObject& display, std::shared_ptr<wg::RoleSkill> s) {
        followed.emplace_back(display.Name(), s->index);
    };
    wg::Role* unitFollowed = nullptr;
    UIJoystick::followUnit = [&](GameObject& display, wg::Role* unit) {
        EXPECT_EQ(display.Name(), "CdUlt");
        unitFollowed = unit;
    };
    joystick->Init(hero);

    // An image without a sprite reads as "none" rather than dereferencing null.
    auto spriteOf = [&](int i) { return ImageOf(i)->sprite() ? ImageOf(i)->sprite()->Name() : std::string("none"); };
    EXPECT_EQ(spriteOf(0), "UI/LoadingScreen/Emblem");
    EXPECT_EQ(spriteOf(2), "UI/LoadingScreen/BarFill");
    EXPECT_EQ(spriteOf(3), "UI/LoadingScreen/BarFrame");
    EXPECT_EQ(spriteOf(4), "UI/LoadingScreen/Background");
    EXPECT_EQ(spriteOf(1), "none") << "the marker keeps its own look";
    // Cd2 comes first because the hero lists Skill2 before Skill1. The second "Skill1", with index
    // 9, has no record and must not relink Cd1. The ultimate is missing here because its display
    // follows the unit.
    EXPECT_EQ(followed, (std::vector<std::pair<std::string, int>>{{"Cd2", 2}, {"Cd1", 1}}))
        << "the skill without a record links nothing";
    EXPECT_EQ(unitFollowed, hero);

    joystick->Init(nullptr);  // no hero: nothing changes
    EXPECT_EQ(spriteOf(0), "UI/LoadingScreen/Emblem");
}

TEST_F(UIJoystickTest, TheUnitControllerReadsTheShownPanel) {
    wg::RoleController::ResetHooks();
    wg::InstallJoystickHooks();
    // Stops the test here if a hook is unset, before the lines below call it.
    ASSERT_TRUE(wg::RoleController::joystickControls && wg::RoleController::showAutoAttack);
    EXPECT_EQ(wg::RoleController::joystickControls(), joystick->controls());
    wg::RoleController::showAutoAttack(true);
    EXPECT_TRUE(objects[1]->ActiveSelf());
    wg::RoleController::showAutoAttack(false);
    EXPECT_FALSE(objects[1]->ActiveSelf());

    // Hiding the panel leaves no current one, so the controls hook gives null and the marker hook
    // must do nothing, even when asked to show.
    joystick->gameObject().SetActive(false);
    EXPECT_EQ(wg::RoleController::joystickControls(), nullptr) << "no panel shown, no stick";
    wg::RoleController::showAutoAttack(true);  // nothing to show it on
    EXPECT_FALSE(objects[1]->ActiveSelf());
    // The hooks are static too and would reach into later tests.
    wg::RoleController::ResetHooks();
}
