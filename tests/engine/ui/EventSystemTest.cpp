// Pointer routing: the topmost enabled target gets the press, several pointers at once.
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"

using namespace eng;

namespace {

class EventSystemTest : public wgtest::UiFixture {
protected:
    void TearDown() override { EventSystem::Reset(); }

    Button* MakeButton(const std::string& name, Rect r, std::vector<std::string>& clicks) {
        GameObject* o = Element(name, r);
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->onClick.AddListener([&clicks, name] { clicks.push_back(name); });
        return b;
    }

    void Click(Vec2 p, int pointer = EventSystem::kMousePointer) {
        EventSystem::PointerDown(pointer, p);
        EventSystem::PointerUp(pointer, p);
    }
};

struct StackCase {
    const char* name;
    void (*change)(Button& top);
    std::vector<std::string> expected;
};

TEST_F(EventSystemTest, ClickReachesTheTopmostEnabledTargetOnly) {
    const StackCase cases[] = {
        {"all enabled: the top one", [](Button&) {}, {"top"}},
        {"top object inactive: the next one", [](Button& b) { b.gameObject().SetActive(false); }, {"middle"}},
        {"top image disabled: the next one", [](Button& b) { b.GetComponent<Image>()->SetEnabled(false); }, {"middle"}},
        {"top image not a raycast target: the next one",
         [](Button& b) { b.GetComponent<Image>()->raycastTarget = false; }, {"middle"}},
        {"top button disabled: its image still catches the press", [](Button& b) { b.SetEnabled(false); }, {}},
        {"top button not interactable: nobody", [](Button& b) { b.interactable = false; }, {}},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> clicks;
        Button* bottom = MakeButton("bottom", {0, 0, 100, 100}, clicks);
        Button* middle = MakeButton("middle", {10, 10, 80, 80}, clicks);
        Button* top = MakeButton("top", {20, 20, 60, 60}, clicks);
        c.change(*top);
        Click({50, 50});
        EXPECT_EQ(clicks, c.expected);
        for (Button* b : {bottom, middle, top}) engine.DestroyImmediate(&b->gameObject());
    }
}

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameButton) {
    std::vector<std::string> clicks;
    MakeButton("a", {0, 0, 50, 100}, clicks);
    MakeButton("b", {50, 0, 50, 100}, clicks);
    EventSystem::PointerDown(EventSystem::kMousePointer, {20, 50});
    EventSystem::PointerUp(EventSystem::kMousePointer, {80, 50});
    EXPECT_TRUE(clicks.empty());
    // A label over a button does not catch the pointer; the button under it is clicked.
    GameObject* text = Element("caption", {0, 0, 50, 100});
    text->AddComponent<Label>()->SetText("A");
    Click({20, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));
}

TEST_F(EventSystemTest, SeveralPointersAtOnce) {
    std::vector<std::string> clicks;
    Button* a = MakeButton("a", {0, 0, 50, 100}, clicks);
    Button* b = MakeButton("b", {50, 0, 50, 100}, clicks);
    EventSystem::PointerDown(1, {20, 50});
    EventSystem::PointerDown(2, {80, 50});
    EXPECT_EQ(EventSystem::PressedCount(), 2);
    EXPECT_TRUE(a->IsPressed());
    EXPECT_TRUE(b->IsPressed());
    EventSystem::PointerUp(2, {80, 50});
    EventSystem::PointerUp(1, {20, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(a->IsPressed());
}

TEST_F(EventSystemTest, ListenersAddInOrderAndRemoveAll) {
    std::vector<std::string> clicks;
    Button* b = MakeButton("b", {0, 0, 100, 100}, clicks);
    b->onClick.AddListener([&] { clicks.push_back("second"); });
    Click({50, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"b", "second"}));
    clicks.clear();
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([&] { clicks.push_back("only"); });
    Click({50, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"only"}));
}

TEST_F(EventSystemTest, DraggingMovesAnInteractableSlider) {
    GameObject* o = Element("slider", {0, 40, 100, 20});
    o->AddComponent<Image>();
    auto* s = o->AddComponent<Slider>();
    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = true;
    std::vector<float> changes;
    s->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
    EventSystem::PointerDown(7, {30, 50});
    EventSystem::PointerMove(7, {81, 50});
    EventSystem::PointerUp(7, {81, 50});
    EXPECT_EQ(changes, (std::vector<float>{3, 8}));
    s->interactable = false;
    Click({10, 50}, 7);
    EXPECT_EQ(s->value(), 8);
}

TEST_F(EventSystemTest, TwoPointersOnOneButtonKeepItPressedUntilBothLeave) {
    std::vector<std::string> clicks;
    Button* b = MakeButton("b", {0, 0, 100, 100}, clicks);
    EventSystem::PointerDown(1, {20, 50});
    EventSystem::PointerDown(2, {80, 50});
    EventSystem::PointerUp(1, {20, 50});
    EXPECT_TRUE(b->IsPressed());
    // The second pointer leaves the button before it is released: no click from it.
    EventSystem::PointerMove(2, {150, 50});
    EventSystem::PointerUp(2, {150, 50});
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
    // Hidden while pressed, the button forgets the press; a release while hidden clicks nothing.
    EventSystem::PointerDown(3, {50, 50});
    b->gameObject().SetActive(false);
    EXPECT_FALSE(b->IsPressed());
    EventSystem::PointerUp(3, {50, 50});
    b->gameObject().SetActive(true);
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
}

} // namespace
