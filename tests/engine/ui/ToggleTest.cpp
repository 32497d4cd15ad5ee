// Toggles: a click flips them and reports the new value, the checkmark follows the value.
#include "UiFixture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

using namespace eng;

namespace {

class ToggleTest : public wgtest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        GameObject* o = Element("toggle", {0, 0, 50, 50});
        o->AddComponent<Image>();
        check = Element("check", {10, 10, 30, 30}, o);
        check->AddComponent<Image>()->raycastTarget = false;
        // Wired while inactive, as a template does before it activates the object.
        o->SetActive(false);
        toggle = o->AddComponent<Toggle>();
        toggle->graphic = check;
        o->SetActive(true);
        toggle->onValueChanged.AddListener([this](bool on) { changes.push_back(on); });
    }
    void TearDown() override { EventSystem::Reset(); }
    void Click(Vec2 p) {
        EventSystem::PointerDown(EventSystem::kMousePointer, p);
        EventSystem::PointerUp(EventSystem::kMousePointer, p);
    }

    GameObject* check = nullptr;
    Toggle* toggle = nullptr;
    std::vector<bool> changes;
};

TEST_F(ToggleTest, ClickFlipsAndReportsTheNewValue) {
    Click({25, 25});
    Click({25, 25});
    Click({75, 75});  // outside
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(ToggleTest, CheckmarkShownExactlyWhileOn) {
    EXPECT_FALSE(check->ActiveSelf());
    toggle->SetIsOn(true);
    EXPECT_TRUE(check->ActiveSelf());
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(check->ActiveSelf());
    EXPECT_EQ(changes, (std::vector<bool>{true}));
    // Setting the value it already has raises nothing.
    toggle->SetIsOn(false);
    EXPECT_EQ(changes, (std::vector<bool>{true}));
}

TEST_F(ToggleTest, NotInteractableIgnoresClicksButCanBeSet) {
    toggle->interactable = false;
    Click({25, 25});
    EXPECT_FALSE(toggle->isOn());
    toggle->SetIsOn(true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, (std::vector<bool>{true}));
}

// Three toggles side by side in one group; each records its changes.
class ToggleGroupTest : public wgtest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        GameObject* row = Element("row", {0, 0, 90, 30});
        group = row->AddComponent<ToggleGroup>();
        for (int i = 0; i < 3; ++i) {
            GameObject* o = Element("t" + std::to_string(i), {30.f * i, 0, 30, 30}, row);
            o->AddComponent<Image>();
            o->SetActive(false);
            Toggle* t = o->AddComponent<Toggle>();
            t->SetGroup(group);
            t->onValueChanged.AddListener([this, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
            o->SetActive(true);
            toggles.push_back(t);
        }
    }
    void TearDown() override { EventSystem::Reset(); }
    void Click(int i) {
        Vec2 p{30.f * i + 15, 15};
        EventSystem::PointerDown(EventSystem::kMousePointer, p);
        EventSystem::PointerUp(EventSystem::kMousePointer, p);
    }
    std::vector<bool> States() const {
        std::vector<bool> out;
        for (Toggle* t : toggles) out.push_back(t->isOn());
        return out;
    }

    ToggleGroup* group = nullptr;
    std::vector<Toggle*> toggles;
    std::vector<std::string> log;
};

TEST_F(ToggleGroupTest, TurningOneOnTurnsTheOthersOff) {
    Click(0);
    Click(2);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(log, (std::vector<std::string>{"0+", "0-", "2+"}));
    EXPECT_EQ(group->FirstActiveToggle(), toggles[2]);
}

TEST_F(ToggleGroupTest, TheChosenOneStaysOnUnlessSwitchingOffIsAllowed) {
    Click(1);
    Click(1);
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
    group->allowSwitchOff = true;
    Click(1);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(group->FirstActiveToggle(), nullptr);
}

TEST_F(ToggleGroupTest, SettingWithoutNotifyKeepsTheGroupExclusiveSilently) {
    // A screen switching its difficulty toggles to the stored choice raises no handler.
    toggles[0]->SetIsOn(true);
    log.clear();
    toggles[2]->SetIsOnWithoutNotify(true);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(group->FirstActiveToggle(), toggles[2]);
    // Turning off without notifying touches no other toggle.
    toggles[2]->SetIsOnWithoutNotify(false);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(log.empty());
    // Set from code with notifying, every change is raised: the one turned on, the one turned off.
    toggles[1]->SetIsOn(true);
    toggles[0]->SetIsOn(true);
    EXPECT_EQ(log, (std::vector<std::string>{"1+", "1-", "0+"}));
}

TEST_F(ToggleGroupTest, InactiveTogglesLeaveTheGroup) {
    toggles[0]->SetIsOn(true);
    toggles[0]->gameObject().SetActive(false);
    EXPECT_EQ(group->Toggles().size(), 2u);
    EXPECT_EQ(group->FirstActiveToggle(), nullptr);
    // Out of the group, it does not turn the others off.
    toggles[1]->SetIsOn(true);
    EXPECT_TRUE(toggles[0]->isOn());
    group->SetAllTogglesOff();
    EXPECT_FALSE(group->AnyTogglesOn());
    // Coming back on while on, it turns the group's others off.
    toggles[2]->SetIsOn(true);
    toggles[0]->gameObject().SetActive(true);
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
}

} // namespace
