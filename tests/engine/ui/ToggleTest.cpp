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

} // namespace
