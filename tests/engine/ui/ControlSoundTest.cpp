// Buttons and toggles ask for their sound when a click presses them, and only then.
#include "UiFixture.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

using namespace eng;

namespace {

// Records every sound name asked for in heard and every button press in clicks, so a test can
// compare the two.
class ControlSoundTest : public wgtest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        GameObject* b = Element("button", {0, 0, 40, 40});
        b->AddComponent<Image>();
        button = b->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        GameObject* t = Element("toggle", {60, 0, 40, 40});
        t->AddComponent<Image>();
        toggle = t->AddComponent<Toggle>();
        // The hook is global and captures this fixture. The name arrives as a view, so it is
        // copied into a string to keep.
        audio::request = [this](std::string_view name) { heard.emplace_back(name); };
    }
    void TearDown() override {
        // Cleared before the fixture goes away, or a later request would call into a destroyed
        // object.
        audio::request = nullptr;
        EventSystem::Reset();
    }
    void Click(Vec2 p) {
        EventSystem::PointerDown(EventSystem::kMousePointer, p);
        EventSystem::PointerUp(EventSystem::kMousePointer, p);
    }

    Button* button = nullptr;
    Toggle* toggle = nullptr;
    int clicks = 0;
    std::vector<std::string> heard;
};

TEST_F(ControlSoundTest, APressSoundsAMissOrADisabledControlDoesNot) {
    // The button spans x 0 to 40 and the toggle 60 to 100, so these two clicks hit one each.
    Click({20, 20});
    Click({80, 20});
    Click({50, 80});  // on nothing
    button->interactable = false;
    toggle->interactable = false;
    Click({20, 20});
    Click({80, 20});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"Audio/UI/Click", "Audio/UI/Toggle"}));
    // Code that sets a toggle is no press.
    toggle->SetIsOn(false);
    // The click above had turned the toggle on, so setting it to false is a real change and still
    // adds no sound.
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace
