// Focus navigation: which control a direction lands on, which controls can take the focus (the
// topmost screen's usable, reachable ones), pressing through the event system, the ring and when
// it shows, scroll lists following the focus, sliders stepping.
#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Navigation.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace eng;
using Navigation::Direction;

namespace {

TEST(NavigationNearest, LandsOnTheNearestControlThatWay) {
    // Rectangles are screen pixels, y up.
    struct Case {
        const char* what;
        std::vector<Rect> rects;
        int from;
        Direction dir;
        int expected;
    };
    const std::vector<Case> cases = {
        {"a row: right takes the neighbour, not the far one", {{0, 0, 50, 20}, {200, 0, 50, 20}, {100, 0, 50, 20}}, 0, Direction::Right, 2},
        {"a row: left from the middle", {{0, 0, 50, 20}, {100, 0, 50, 20}, {200, 0, 50, 20}}, 1, Direction::Left, 0},
        {"nothing that way", {{0, 0, 50, 20}, {100, 0, 50, 20}}, 1, Direction::Right, -1},
        {"a column: down is y smaller", {{0, 200, 50, 20}, {0, 100, 50, 20}, {0, 0, 50, 20}}, 0, Direction::Down, 1},
        {"up from the bottom", {{0, 200, 50, 20}, {0, 100, 50, 20}, {0, 0, 50, 20}}, 2, Direction::Up, 1},
        // A near control just beside the column beats a far one straight below.
        {"a wide slider under a small toggle", {{100, 300, 70, 60}, {175, 200, 600, 40}, {100, 0, 70, 60}}, 0, Direction::Down, 1},
        // From a row's end, right does not jump to the next row down.
        {"no jump between rows", {{0, 100, 50, 20}, {100, 100, 50, 20}, {150, 0, 50, 20}}, 1, Direction::Right, -1},
        // Of two below, the one in the same column wins over a nearer one far to the side.
        {"the same column wins", {{0, 300, 50, 20}, {0, 100, 50, 20}, {300, 250, 50, 20}}, 0, Direction::Down, 1},
        {"a grid: right in the second row stays in it", {{0, 100, 50, 20}, {100, 100, 50, 20}, {0, 0, 50, 20}, {100, 0, 50, 20}}, 2, Direction::Right, 3},
        // A header button just above a row's end does not take "left" from the row.
        {"the row beats a header above", {{1264, 800, 72, 64}, {700, 800, 72, 64}, {1060, 900, 300, 76}}, 0, Direction::Left, 1},
        // Up reaches a header button far to the side when nothing else lies above.
        {"up to a header far to the side", {{676, 800, 72, 64}, {40, 900, 300, 76}, {676, 600, 72, 64}}, 0, Direction::Up, 1},
        {"an unknown start", {{0, 0, 50, 20}}, 5, Direction::Up, -1},
    };
    for (const Case& c : cases) {
        std::vector<Navigation::Place> places;
        for (const Rect& r : c.rects) places.push_back({nullptr, r});
        EXPECT_EQ(Navigation::Nearest(places, c.from, c.dir), c.expected) << c.what;
    }
}

class NavigationTest : public wgtest::UiFixture {
protected:
    NavigationTest() : UiFixture(200, 200) {}
    void SetUp() override {
        UiFixture::SetUp();
        Input::Reset();
        Navigation::Reset();
        EventSystem::Reset();
    }
    void TearDown() override {
        Input::Reset();
        Navigation::Reset();
        EventSystem::Reset();
    }
    GameObject* MakeButton(const std::string& name, Rect r, GameObject* parent = nullptr) {
        GameObject* b = Element(name, r, parent);
        b->AddComponent<Image>();
        b->AddComponent<Button>()->onClick.AddListener([this, name] { clicked.push_back(name); });
        return b;
    }
    void Key(Key k) {
        Input::FeedKey(k, true);
        Draw();
        Input::FeedKey(k, false);
        Draw();
    }
    std::string FocusName() const {
        GameObject* f = Navigation::Focused();
        return f ? f->Name() : "<none>";
    }
    std::vector<std::string> ControlNames() const {
        std::vector<std::string> n;
        for (auto& p : Navigation::Controls()) n.push_back(p.object->Name());
        return n;
    }
    std::vector<std::string> clicked;
};

TEST_F(NavigationTest, OnlyUsableReachableControlsOfTheTopScreenCount) {
    MakeButton("a", {10, 150, 40, 30});
    MakeButton("hidden", {60, 150, 40, 30})->SetActive(false);
    MakeButton("off", {110, 150, 40, 30})->GetComponent<Button>()->interactable = false;
    GameObject* grouped = MakeButton("grouped", {160, 150, 30, 30});
    grouped->AddComponent<CanvasGroup>()->interactable = false;
    MakeButton("covered", {10, 10, 40, 30});
    Element("cover", {0, 0, 60, 50})->AddComponent<Image>();  // drawn later: over "covered"
    MakeButton("b", {110, 10, 40, 30});
    Draw();
    EXPECT_EQ(ControlNames(), (std::vector<std::string>{"a", "b"}));

    // A second canvas on top is the screen: only its controls count, even where the first
    // canvas's are not covered.
    GameObject* top = engine.Create("Top");
    auto* c2 = top->AddComponent<Canvas>();
    c2->referenceResolution = {200, 200};
    c2->sortingOrder = 5;
    top->AddComponent<RectTransform>();
    MakeButton("dialogOk", {60, 60, 40, 30}, top);
    Draw();
    EXPECT_EQ(ControlNames(), (std::vector<std::string>{"dialogOk"}));
    // A canvas whose keys are for something else (a battle HUD) is passed over.
    c2->navigable = false;
    Draw();
    EXPECT_EQ(ControlNames(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(NavigationTest, KeysMoveAndPressAndTheRingShowsUntilThePointerMoves) {
    MakeButton("Close", {150, 160, 40, 30});  // a close button is not where a screen starts
    MakeButton("first", {10, 100, 40, 30});
    MakeButton("right", {100, 100, 40, 30});
    MakeButton("below", {10, 20, 40, 30});
    Draw();
    EXPECT_FALSE(Navigation::RingVisible());
    const wgtest::Rgb before = At(5, 85);

    // The first direction only shows the ring on the screen's first control.
    Key(Key::RightArrow);
    EXPECT_TRUE(Navigation::RingVisible());
    EXPECT_EQ(FocusName(), "first");
    EXPECT_NE(At(5, 85), before) << "the ring is drawn left of the focused control";
    Key(Key::RightArrow);
    EXPECT_EQ(FocusName(), "right");
    Key(Key::LeftArrow);
    Key(Key::DownArrow);
    EXPECT_EQ(FocusName(), "below");
    EXPECT_TRUE(clicked.empty());

    // Enter and the pad's south button press through the event system.
    Key(Key::Enter);
    Input::FeedGamepadAdded(1);
    Input::FeedGamepadButton(1, GamepadButton::DpadUp, true);
    Draw();
    Input::FeedGamepadButton(1, GamepadButton::DpadUp, false);
    Input::FeedGamepadButton(1, GamepadButton::South, true);
    Draw();
    Input::FeedGamepadButton(1, GamepadButton::South, false);
    Draw();
    EXPECT_EQ(clicked, (std::vector<std::string>{"below", "first"}));
    EXPECT_EQ(EventSystem::PressedCount(), 0) << "the press was let go";

    // The east button goes back: the close button.
    Input::FeedGamepadButton(1, GamepadButton::East, true);
    Draw();
    Input::FeedGamepadButton(1, GamepadButton::East, false);
    EXPECT_EQ(clicked.back(), "Close");

    // Moving the mouse hides the ring.
    Input::FeedMouseMotion({30, 30});
    Draw();
    EXPECT_FALSE(Navigation::RingVisible());
    EXPECT_EQ(At(5, 85), before);
}

TEST_F(NavigationTest, ANewScreenTakesTheFocusOnItsFirstControlAndGivesItBackWhereItWas) {
    MakeButton("menu", {10, 100, 40, 30});
    MakeButton("menu2", {100, 100, 40, 30});
    Draw();
    Key(Key::DownArrow);
    Key(Key::RightArrow);
    EXPECT_EQ(FocusName(), "menu2");
    GameObject* top = engine.Create("Dialog");
    auto* c2 = top->AddComponent<Canvas>();
    c2->referenceResolution = {200, 200};
    c2->sortingOrder = 5;
    top->AddComponent<RectTransform>();
    MakeButton("Cancel", {20, 20, 40, 30}, top);
    MakeButton("Ok", {120, 20, 40, 30}, top);
    Draw();
    EXPECT_EQ(FocusName(), "Ok") << "the dialog's first control that is not its cancel";
    Key(Key::Enter);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Ok"}));
    top->SetActive(false);
    Draw();
    EXPECT_EQ(FocusName(), "menu2") << "the screen under it gets its focus back";
    // Taken anew (a pooled screen shown again), the dialog starts over.
    Key(Key::LeftArrow);
    top->SetActive(true);
    Draw();
    Key(Key::LeftArrow);
    EXPECT_EQ(FocusName(), "Cancel");
    top->SetActive(false);
    Draw();
    top->SetActive(true);
    Draw();
    EXPECT_EQ(FocusName(), "Ok");
}

TEST_F(NavigationTest, AScrollListFollowsTheFocus) {
    GameObject* view = Element("view", {0, 0, 100, 100});
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    GameObject* c = engine.Create("content");
    c->transform().SetParent(&view->transform(), false);
    auto* content = c->AddComponent<RectTransform>();
    content->anchorMin = content->anchorMax = {0, 1};
    content->pivot = {0, 1};
    content->sizeDelta = {100, 500};
    for (int i = 0; i < 10; ++i) MakeButton("item" + std::to_string(i), {0, 450.f - 50 * i, 100, 50}, c);
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = c;
    scroll->horizontal = false;
    Draw();
    EXPECT_EQ(ControlNames().size(), 10u) << "items out of view count while the list can be reached";
    Key(Key::DownArrow);
    EXPECT_EQ(FocusName(), "item0");
    for (int i = 0; i < 6; ++i) Key(Key::DownArrow);
    EXPECT_EQ(FocusName(), "item6");
    const Rect shown = Navigation::Focused()->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_GE(shown.y, -0.5f);
    EXPECT_LE(shown.yMax(), 100.5f) << "the list scrolled to show the focused item";
    Key(Key::Enter);
    EXPECT_EQ(clicked, (std::vector<std::string>{"item6"}));
    for (int i = 0; i < 6; ++i) Key(Key::UpArrow);
    EXPECT_EQ(FocusName(), "item0");
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.f, 0.01f);
    // Held down, the direction repeats: one step at once, then after 0.4 s ten a second.
    Input::FeedKey(Key::DownArrow, true);
    for (int i = 0; i < 20; ++i) Draw();  // a third of a second
    EXPECT_EQ(FocusName(), "item1");
    for (int i = 0; i < 30; ++i) Draw();  // half a second more
    Input::FeedKey(Key::DownArrow, false);
    Draw();
    const std::string walked = FocusName();
    EXPECT_TRUE(walked == "item5" || walked == "item6" || walked == "item4") << walked;
    for (int i = 0; i < 30; ++i) Draw();
    EXPECT_EQ(FocusName(), walked) << "let go, it stops";
}

TEST_F(NavigationTest, SlidersStepSidewaysAndTogglesFlipOnEnter) {
    GameObject* s = Element("slider", {10, 120, 150, 30});
    s->AddComponent<Image>();
    auto* slider = s->AddComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 100;
    slider->wholeNumbers = true;
    slider->SetValueWithoutNotify(50);
    GameObject* t = Element("toggle", {10, 20, 40, 40});
    t->AddComponent<Image>();
    auto* toggle = t->AddComponent<Toggle>();
    Draw();
    Key(Key::DownArrow);  // shows the ring on the slider
    Key(Key::RightArrow);
    Key(Key::RightArrow);
    EXPECT_EQ(slider->value(), 70);
    Key(Key::LeftArrow);
    EXPECT_EQ(slider->value(), 60);
    Key(Key::Enter);
    EXPECT_EQ(slider->value(), 60) << "Enter does not move a slider";
    Key(Key::DownArrow);
    EXPECT_EQ(FocusName(), "toggle");
    Key(Key::Enter);
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(NavigationTest, ACapturedNavigationReadsNoKeys) {
    MakeButton("a", {10, 100, 40, 30});
    Draw();
    Key(Key::DownArrow);
    Navigation::SetCaptured(true);
    Key(Key::Enter);
    EXPECT_TRUE(clicked.empty());
    Navigation::SetCaptured(false);
    EXPECT_TRUE(Navigation::Captured()) << "for the rest of the frame the capture ended in";
    Key(Key::Enter);
    EXPECT_EQ(clicked, (std::vector<std::string>{"a"}));
}

} // namespace
