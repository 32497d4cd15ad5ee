// Tapping a control by its path as a finger does: only a control that is shown, usable, on the
// screen and on top at its centre is pressed, and the press goes through the event system (down,
// up, click), never straight to the button's listeners.
#include "app/ScreenTap.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFixture.h"

namespace wg {
// Checks what a tap aimed at a control reports and what it really presses. PrintTo lets googletest
// print a failed outcome by name; it must stay in the namespace of TapOutcome, where
// argument-dependent lookup finds it. The first test runs a table of layouts through one fixture:
// build a window with a button, change something, tap, compare outcome, clicks and pointer log,
// then clear the canvas for the next row. The other two tests cover which of several matching
// paths wins and a tap on a toggle.
void PrintTo(TapOutcome o, std::ostream* os) { *os << TapOutcomeName(o); }
} // namespace wg

namespace {

using namespace wg;
using eng::GameObject;

// Placed on the same object as the button, it notes each press and release together with its
// pointer ID, so one comparison checks order, count and finger at once.
struct Recorder : eng::Component, eng::IPointerDownHandler, eng::IPointerUpHandler {
    std::vector<std::string> log;
    void OnPointerDown(eng::PointerEventData& e) override { log.push_back("down" + std::to_string(e.pointerId)); }
    void OnPointerUp(eng::PointerEventData& e) override { log.push_back("up" + std::to_string(e.pointerId)); }
};

// Element is made public because the rows' change functions are plain functions outside the class,
// which cannot reach a protected member.
class ScreenTapTest : public wgtest::UiFixture {
public:
    using UiFixture::Element;  // for the cases' changes

protected:
    // A window filling the screen with an OK button in its middle.
    void Build() {
        window = Element("Window", {0, 0, 100, 100});
        window->AddComponent<eng::Image>();
        // The rectangle is x, y, width and height, so the button spans 30 to 70 across and 30 to
        // 50 up, with its centre at (50, 40). The rows below place their covers around that point.
        ok = Element("Ok", {30, 30, 40, 20}, window);
        ok->AddComponent<eng::Image>();
        button = ok->AddComponent<eng::Button>();
        // Build runs once per row on the same fixture, so the count has to start again here.
        clicks = 0;
        button->onClick.AddListener([this] { ++clicks; });
    }
    // Everything on the canvas goes.
    void Clear() {
        // Pointer state is reset before the objects go. The loop relies on immediate destruction:
        // it ends only because the child count falls with each pass.
        eng::EventSystem::Reset();
        while (canvasObj->transform().ChildCount() > 0) engine.DestroyImmediate(&canvasObj->transform().GetChild(0)->gameObject());
    }
    void TearDown() override { eng::EventSystem::Reset(); }

    GameObject* window = nullptr;
    GameObject* ok = nullptr;
    eng::Button* button = nullptr;
    int clicks = 0;
};

struct Case {
    const char* name;
    // A plain function pointer accepts only lambdas without captures, so whatever a change needs
    // must come in through the parameters.
    void (*change)(ScreenTapTest& t, GameObject& window, GameObject& ok);
    TapOutcome outcome;
};

TEST_F(ScreenTapTest, OnlyAShownUsableUncoveredControlOnTheScreenIsPressed) {
    const Case cases[] = {
        {"shown and usable", [](ScreenTapTest&, GameObject&, GameObject&) {}, TapOutcome::Tapped},
        {"its caption on top is part of it",
         [](ScreenTapTest& t, GameObject&, GameObject& ok) { t.Element("Label", {0, 0, 40, 20}, &ok)->AddComponent<eng::Image>(); },
         TapOutcome::Tapped},
        {"a popup on top",
         [](ScreenTapTest& t, GameObject&, GameObject&) { t.Element("Popup", {20, 20, 60, 60})->AddComponent<eng::Image>(); },
         TapOutcome::Obstructed},
        {"a picture on top that lets the pointer through",
         [](ScreenTapTest& t, GameObject&, GameObject&) {
             // The cover spans 20 to 80 both ways and so lies over the button's centre; only
             // raycastTarget makes this row differ from the popup before it.
             t.Element("Glow", {20, 20, 60, 60})->AddComponent<eng::Image>()->raycastTarget = false;
         },
         TapOutcome::Tapped},
        {"a popup on top that is faded in from nothing but takes the pointer",
         [](ScreenTapTest& t, GameObject&, GameObject&) {
             GameObject* p = t.Element("Popup", {20, 20, 60, 60});
             p->AddComponent<eng::Image>();
             // Half faded still counts as being in the way. The "faded out" row further down uses
             // alpha 0, on the control's own window, and expects Hidden.
             p->AddComponent<eng::CanvasGroup>()->alpha = 0.5f;
         },
         TapOutcome::Obstructed},
        {"another control inside it at its centre",
         [](ScreenTapTest& t, GameObject&, GameObject& ok) {
             // In the 40 by 20 button this child's centre is (20, 10), the same point as the
             // button's own. Unlike the label above, it carries a Button of its own, so it counts
             // as another control and not as part of this one.
             GameObject* inner = t.Element("Inner", {10, 5, 20, 10}, &ok);
             inner->AddComponent<eng::Image>();
             inner->AddComponent<eng::Button>();
         },
         TapOutcome::Obstructed},
        {"scrolled out of its list's view",
         [](ScreenTapTest& t, GameObject& w, GameObject& ok) {
             // The view covers heights 0 to 30 and the button begins at 30, so the mask leaves
             // nothing of it to hit.
             GameObject* view = t.Element("View", {0, 0, 100, 30}, &w);
             view->AddComponent<eng::RectMask2D>();
             ok.transform().SetParent(&view->transform(), false);
         },
         TapOutcome::Obstructed},
        {"not interactable", [](ScreenTapTest&, GameObject&, GameObject& ok) { ok.GetComponent<eng::Button>()->interactable = false; },
         TapOutcome::Disabled},
        {"its button switched off", [](ScreenTapTest&, GameObject&, GameObject& ok) { ok.GetComponent<eng::Button>()->SetEnabled(false); },
         TapOutcome::Disabled},
        {"under a group that switches controls off",
         [](ScreenTapTest&, GameObject& w, GameObject&) { w.AddComponent<eng::CanvasGroup>()->interactable = false; },
         TapOutcome::Disabled},
        {"hidden", [](ScreenTapTest&, GameObject&, GameObject& ok) { ok.SetActive(false); }, TapOutcome::Hidden},
        {"its window hidden", [](ScreenTapTest&, GameObject& w, GameObject&) { w.SetActive(false); }, TapOutcome::Hidden},
        {"faded out", [](ScreenTapTest&, GameObject& w, GameObject&) { w.AddComponent<eng::CanvasGroup>()->alpha = 0; },
         TapOutcome::Hidden},
        {"of no size",
         [](ScreenTapTest&, GameObject&, GameObject& ok) { ok.GetComponent<eng::RectTransform>()->sizeDelta = {0, 20}; },
         TapOutcome::Hidden},
        {"pushed off the screen",
         [](ScreenTapTest&, GameObject&, GameObject& ok) { ok.GetComponent<eng::RectTransform>()->anchoredPosition = {110, 30}; },
         TapOutcome::OffScreen},
        {"half off the screen, its centre on it",
         [](ScreenTapTest&, GameObject&, GameObject& ok) { ok.GetComponent<eng::RectTransform>()->anchoredPosition = {70, 30}; },
         TapOutcome::Tapped},
    };
    // Rows share the fixture, so SCOPED_TRACE is what tells which row a failure belongs to.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        c.change(*this, *window, *ok);
        auto* rec = ok->AddComponent<Recorder>();
        // The view of a scrolled list keeps the path of the window.
        GameObject* control = FindControl(ok->transform().Parent()->gameObject().Name() == "View" ? "Canvas/Window/View/Ok"
                                                                                                   : "Canvas/Window/Ok");
        // The hidden rows need this too: a control that is not shown must still be found, or the
        // tap could not tell Hidden from NotFound.
        ASSERT_EQ(control, ok);
        const TapOutcome outcome = TapControl(control);
        EXPECT_EQ(outcome, c.outcome);
        const bool pressed = c.outcome == TapOutcome::Tapped;
        // The listener's count and the recorder's log are checked apart, since a click without a
        // down and up would mean that the event system was bypassed.
        EXPECT_EQ(clicks, pressed ? 1 : 0);
        // The press went down and up through the event system, with the tapping finger; a
        // refused tap presses nothing at all.
        const std::string finger = std::to_string(kTapPointer);
        const std::vector<std::string> expected =
            pressed ? std::vector<std::string>{"down" + finger, "up" + finger} : std::vector<std::string>{};
        EXPECT_EQ(rec->log, expected);
        EXPECT_EQ(eng::EventSystem::PressedCount(), 0) << "the finger is lifted";
        // The next row builds the same path again, so anything left here could be found in place
        // of the new button.
        Clear();
    }
}

TEST_F(ScreenTapTest, APathStartsAtAShownScreenAnywhereAndPrefersTheShownControl) {
    // Two screens of one kind: the older one's button is hidden, the newer one's shown; a third
    // lies put away (inactive) with its button active.
    GameObject* screens[3];
    int pressed[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        screens[i] = Element("UIThing", {0, 0, 100, 100});
        // The buttons stand at x 10, 40 and 70, each 20 wide, so none covers another, and each
        // listener captures its own i by value to count separately.
        GameObject* b = Element("Ok", {10 + 30.f * i, 10, 20, 20}, Element("Window", {0, 0, 100, 100}, screens[i]));
        b->AddComponent<eng::Image>();
        b->AddComponent<eng::Button>()->onClick.AddListener([&pressed, i] { ++pressed[i]; });
    }
    // The first screen hides only its button, the third its root. The search has to treat the two
    // differently, as the later checks show.
    screens[0]->transform().Find("Window/Ok")->gameObject().SetActive(false);
    screens[2]->SetActive(false);
    EXPECT_EQ(FindControl("UIThing/Window/Ok"), &screens[1]->transform().Find("Window/Ok")->gameObject());
    EXPECT_EQ(TapControl("UIThing/Window/Ok"), TapOutcome::Tapped);
    EXPECT_EQ(pressed[1], 1);
    EXPECT_EQ(pressed[0] + pressed[2], 0);

    // With only the hidden one left it is found, and reported hidden.
    screens[1]->SetActive(false);
    // Screens 1 and 2 now have active buttons under inactive roots, while screen 0 is shown with
    // its button hidden. Screen 0 is the answer because a path starts only at a shown screen.
    EXPECT_EQ(FindControl("UIThing/Window/Ok"), &screens[0]->transform().Find("Window/Ok")->gameObject());
    EXPECT_EQ(TapControl("UIThing/Window/Ok"), TapOutcome::Hidden);
    // Names that lead nowhere.
    for (const char* path : {"UIThing/Window/Cancel", "UIOther/Window/Ok", "", "Window/Ok/Nothing"})
        EXPECT_EQ(TapControl(path), TapOutcome::NotFound) << path;
    // The sum is still the one press from before, so neither the hidden control nor the bad paths
    // pressed anything.
    EXPECT_EQ(pressed[0] + pressed[1] + pressed[2], 1);
}

TEST_F(ScreenTapTest, ATapSwitchesAToggleAsAClickDoes) {
    // Made without a parent, the element hangs directly on the canvas, hence the path
    // "Canvas/Tab".
    GameObject* tab = Element("Tab", {0, 0, 50, 50});
    tab->AddComponent<eng::Image>();
    auto* toggle = tab->AddComponent<eng::Toggle>();
    ASSERT_FALSE(toggle->isOn());
    EXPECT_EQ(TapControl("Canvas/Tab"), TapOutcome::Tapped);
    EXPECT_TRUE(toggle->isOn());
    // The toggle is on by now, so a tap that slipped through would switch it off and the last
    // check would see it.
    toggle->interactable = false;
    EXPECT_EQ(TapControl("Canvas/Tab"), TapOutcome::Disabled);
    EXPECT_TRUE(toggle->isOn());
}

} // namespace
