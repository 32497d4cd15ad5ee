// Pointer routing: the topmost enabled target gets the press, several pointers at once.
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace eng;

namespace {

// Writes down every pointer event it gets, with the pointer id: "down1", "begin1", "drag1", ...
struct Recorder : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler, IDragHandler {
    // Events in order of arrival. Tests compare the whole list, so an extra, missing or reordered
    // event fails them.
    std::vector<std::string> log;
    void Add(const char* what, const PointerEventData& e) { log.push_back(what + std::to_string(e.pointerId)); }
    void OnPointerDown(PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(PointerEventData& e) override { Add("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Add("begin", e); }
    void OnDrag(PointerEventData& e) override { Add("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Add("end", e); }
};

using Log = std::vector<std::string>;

class EventSystemTest : public wgtest::UiFixture {
protected:
    // EventSystem is reached through static calls with no instance per test, so a pointer that one
    // test leaves held is dropped here before the next test starts.
    void TearDown() override { EventSystem::Reset(); }

    // The image gives the button its area for the pointer: with the image disabled or not a
    // raycast target, presses fall through to what lies behind. The listener keeps a reference to
    // clicks, so that vector must live as long as the button can still be clicked; the name is
    // copied.
    Button* MakeButton(const std::string& name, Rect r, std::vector<std::string>& clicks) {
        GameObject* o = Element(name, r);
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->onClick.AddListener([&clicks, name] { clicks.push_back(name); });
        return b;
    }

    // Presses and releases at one point with no move between, so the press cannot turn into a
    // drag.
    void Click(Vec2 p, int pointer = EventSystem::kMousePointer) {
        EventSystem::PointerDown(pointer, p);
        EventSystem::PointerUp(pointer, p);
    }
};

// One alteration of the top button and the names that should then be clicked; an empty list means
// that nobody is.
struct StackCase {
    const char* name;
    void (*change)(Button& top);
    std::vector<std::string> expected;
};

// All three rectangles contain (50, 50), and a later element lies in front of an earlier one. The
// cases separate two effects: without a working image the top object lets the press through to
// "middle", while a button that is disabled or not interactable still has its image, which stops
// the press and leaves the lower buttons unclicked.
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
        // The listeners refer to this round's clicks, which ends with the loop body, so the
        // buttons have to go first.
        for (Button* b : {bottom, middle, top}) engine.DestroyImmediate(&b->gameObject());
    }
}

// The buttons share the edge x = 50, so a press at x 20 belongs to "a" and a release at x 80 is
// over "b". Neither is clicked, because the two halves of the click fall on different buttons.
TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameButton) {
    std::vector<std::string> clicks;
    MakeButton("a", {0, 0, 50, 100}, clicks);
    MakeButton("b", {50, 0, 50, 100}, clicks);
    EventSystem::PointerDown(EventSystem::kMousePointer, {20, 50});
    EventSystem::PointerUp(EventSystem::kMousePointer, {80, 50});
    EXPECT_TRUE(clicks.empty());
    // Off the button and back onto it before the release: still its click.
    EventSystem::PointerDown(EventSystem::kMousePointer, {20, 50});
    // This goes 60 units away, far enough to begin a drag on a draggable object. Nothing here
    // takes the drag, so the press survives and coming back makes it a click again.
    EventSystem::PointerMove(EventSystem::kMousePointer, {80, 50});
    EventSystem::PointerMove(EventSystem::kMousePointer, {30, 50});
    EventSystem::PointerUp(EventSystem::kMousePointer, {30, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));
    clicks.clear();
    // A label over a button does not catch the pointer; the button under it is clicked.
    GameObject* text = Element("caption", {0, 0, 50, 100});
    // The caption is created last and covers the same area as "a", so it would take the click if
    // labels caught the pointer.
    text->AddComponent<Label>()->SetText("A");
    Click({20, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));
}

// Each pointer keeps its own press, so the clicks follow the order of release and not of press:
// pointer 2 goes up first, which gives "b" before "a".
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

// MakeButton has already added a listener that writes "b", so it runs ahead of "second".
TEST_F(EventSystemTest, ListenersAddInOrderAndRemoveAll) {
    std::vector<std::string> clicks;
    Button* b = MakeButton("b", {0, 0, 100, 100}, clicks);
    b->onClick.AddListener([&] { clicks.push_back("second"); });
    Click({50, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"b", "second"}));
    clicks.clear();
    // This drops the listener from MakeButton too, and the event must still accept new ones
    // afterwards.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([&] { clicks.push_back("only"); });
    Click({50, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"only"}));
}

// The value follows the pointer's place along the 100-wide slider. With a range of 0 to 10, x 30
// gives 3 at the press itself, before any move; x 81 gives 8.1, which whole numbers round to 8.
// The release at the same x changes nothing, so the listener hears exactly two values.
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
    // A press at x 10 would set the value to 1 if the slider still listened, so staying at 8 shows
    // that it ignores the pointer.
    s->interactable = false;
    Click({10, 50}, 7);
    EXPECT_EQ(s->value(), 8);
}

// The pressed state belongs to the button as a whole but is held up by each pointer on it, so one
// release must not clear it while another finger is still down. Pointer 1 is released inside and
// gives the one click; pointer 2 is released at x 150, outside, and adds none.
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
    // Hiding has to clear the press at once, without waiting for the release, which comes while
    // the button cannot be hit.
    b->gameObject().SetActive(false);
    EXPECT_FALSE(b->IsPressed());
    EventSystem::PointerUp(3, {50, 50});
    // Showing the button again must not bring back the old press.
    b->gameObject().SetActive(true);
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
}

// A drag begins once the pointer is far enough from where it went down: a move of (5, 4), about
// 6.4 units, is still a press, while 11 units is a drag. The move that crosses the threshold sends
// both begin and drag, and later moves send drag alone. On release, up comes first, followed by
// click after a press or by end after a drag.
TEST_F(EventSystemTest, PressReleaseClickAndDragComeInOrder) {
    struct Step {
        enum Kind { Down, Move, Up } kind;
        Vec2 at;
    };
    // All steps use pointer 5, hence the digit in the expected entries. The target covers 0 to 50
    // both ways, so (70, 20) and (80, 80) are outside it.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Log expected;
    } cases[] = {
        {"tap", {{Step::Down, {20, 20}}, {Step::Up, {22, 21}}}, {"down5", "up5", "click5"}},
        {"released outside: no click", {{Step::Down, {20, 20}}, {Step::Up, {70, 20}}}, {"down5", "up5"}},
        // Leaving a draggable object goes past the drag threshold: from then on it is a drag.
        {"out and back in on a draggable: a drag",
         {{Step::Down, {20, 20}}, {Step::Move, {55, 20}}, {Step::Move, {20, 25}}, {Step::Up, {20, 25}}},
         {"down5", "begin5", "drag5", "drag5", "up5", "end5"}},
        {"small moves stay a press", {{Step::Down, {20, 20}}, {Step::Move, {25, 24}}, {Step::Up, {25, 24}}},
         {"down5", "up5", "click5"}},
        {"drag: begin at the threshold, release ends it, no click",
         {{Step::Down, {20, 20}}, {Step::Move, {20, 25}}, {Step::Move, {20, 31}}, {Step::Move, {20, 40}}, {Step::Up, {20, 40}}},
         {"down5", "begin5", "drag5", "drag5", "up5", "end5"}},
        {"a press beside it reaches nothing", {{Step::Down, {80, 80}}, {Step::Move, {20, 20}}, {Step::Up, {20, 20}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = Element("target", {0, 0, 50, 50});
        o->AddComponent<Image>();
        auto* rec = o->AddComponent<Recorder>();
        for (const Step& st : c.steps) {
            if (st.kind == Step::Down) EventSystem::PointerDown(5, st.at);
            else if (st.kind == Step::Move) EventSystem::PointerMove(5, st.at);
            else EventSystem::PointerUp(5, st.at);
        }
        EXPECT_EQ(rec->log, c.expected);
        // The release must forget the pointer in all cases, even where the press hit nothing or
        // became a drag.
        EXPECT_EQ(EventSystem::PressedCount(), 0);
        engine.DestroyImmediate(o);
    }
}

// Two recorders side by side, each with its own finger. The stick's first move is 20 units and
// begins its drag; the two later moves of pointer 1 each add one drag, whatever pointer 2 does in
// between.
TEST_F(EventSystemTest, AStickHeldByOneFingerWhileAnotherPressesAButton) {
    GameObject* so = Element("stick", {0, 0, 50, 100});
    so->AddComponent<Image>();
    auto* stick = so->AddComponent<Recorder>();
    GameObject* bo = Element("button", {50, 0, 50, 100});
    bo->AddComponent<Image>();
    auto* button = bo->AddComponent<Recorder>();

    EventSystem::PointerDown(1, {20, 50});
    EventSystem::PointerMove(1, {40, 50});
    EventSystem::PointerDown(2, {80, 50});
    EventSystem::PointerMove(1, {45, 60});  // the stick goes on while the button is held
    // About 2.8 units from the press, short of a drag, so the button still gets its click.
    EventSystem::PointerMove(2, {82, 52});
    EventSystem::PointerUp(2, {82, 52});
    // The stick's finger wanders over the button: the stick keeps it.
    EventSystem::PointerMove(1, {90, 60});
    // Pointer 2 is up, so the stick's finger is the one still held, although it is now over the
    // button.
    EXPECT_EQ(EventSystem::PressedCount(), 1);
    EventSystem::PointerUp(1, {90, 60});
    EXPECT_EQ(stick->log, (Log{"down1", "begin1", "drag1", "drag1", "drag1", "up1", "end1"}));
    EXPECT_EQ(button->log, (Log{"down2", "up2", "click2"}));
}

// The button on the item takes the press, but the drag goes to the list, its parent, which has the
// drag handler. When the drag begins the item loses its press, so scrolling a list does not click
// what the finger started on.
TEST_F(EventSystemTest, DraggingAListLetsGoOfTheItemUnderTheFinger) {
    GameObject* list = Element("list", {0, 0, 100, 100});
    list->AddComponent<Image>();
    auto* scroll = list->AddComponent<Recorder>();
    GameObject* item = Element("item", {0, 0, 100, 50}, list);
    item->AddComponent<Image>();
    std::vector<std::string> clicks;
    auto* b = item->AddComponent<Button>();
    b->onClick.AddListener([&] { clicks.push_back("item"); });
    EventSystem::PointerDown(1, {50, 25});
    EXPECT_TRUE(b->IsPressed());
    EventSystem::PointerMove(1, {50, 30});
    EXPECT_TRUE(b->IsPressed()) << "short of a drag";
    // Now 20 units from the press yet still inside the item, which reaches up to y 50, so the item
    // lets go because of the drag and not because the pointer left it.
    EventSystem::PointerMove(1, {50, 45});
    EXPECT_FALSE(b->IsPressed()) << "the list is dragged: the item lets go";
    // Returning to the starting point does not undo the drag, so the release over the item clicks
    // nothing.
    EventSystem::PointerMove(1, {50, 25});
    EventSystem::PointerUp(1, {50, 25});
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(b->IsPressed());
    // The list sees no down or up, because the press itself went to the item.
    EXPECT_EQ(scroll->log, (Log{"begin1", "drag1", "drag1", "end1"}));
}

// Pointer 1 is in the middle of a drag and pointer 2 holds a plain press. The reset must close
// both properly: the stick gets up and end, as from a real release, but the button gets no click
// although its pointer is still over it.
TEST_F(EventSystemTest, ResetReleasesEveryHeldPointerWithoutClicking) {
    GameObject* so = Element("stick", {0, 0, 50, 100});
    so->AddComponent<Image>();
    auto* stick = so->AddComponent<Recorder>();
    std::vector<std::string> clicks;
    Button* b = MakeButton("b", {50, 0, 50, 100}, clicks);
    EventSystem::PointerDown(1, {20, 50});
    EventSystem::PointerMove(1, {40, 50});
    EventSystem::PointerDown(2, {80, 50});
    // The window loses the focus with both held: they let go, nothing is clicked.
    EventSystem::Reset();
    EXPECT_EQ(EventSystem::PressedCount(), 0);
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(stick->log, (Log{"down1", "begin1", "drag1", "up1", "end1"}));
    EXPECT_TRUE(clicks.empty());
    // Releases of the forgotten pointers reach nobody; fresh presses work.
    EventSystem::PointerUp(1, {40, 50});
    EventSystem::PointerUp(2, {80, 50});
    // Still the five entries listed above, so the late release added no second up or end.
    EXPECT_EQ(stick->log.size(), 5u);
    // Pointer 2 was held at the reset, so this also shows that its id can be used again.
    Click({80, 50}, 2);
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
}

// The press is offered to each enabled handler on the object, not just to the first that takes it.
// A locked toggle therefore does not keep the helper from hearing the tap, and a disabled helper
// does not keep the toggle from flipping.
TEST_F(EventSystemTest, EveryEnabledHandlerOnTheObjectHearsThePointer) {
    // A toggle with a press-and-hold helper on the same object, enabled only while it is locked.
    GameObject* o = Element("toggle", {0, 0, 50, 50});
    o->AddComponent<Image>();
    auto* toggle = o->AddComponent<Toggle>();
    auto* helper = o->AddComponent<Recorder>();
    helper->SetEnabled(false);
    Click({25, 25}, 3);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(helper->log.empty()) << "disabled: it hears nothing";
    toggle->interactable = false;
    helper->SetEnabled(true);
    Click({25, 25}, 3);
    EXPECT_TRUE(toggle->isOn()) << "locked";
    EXPECT_EQ(helper->log, (Log{"down3", "up3", "click3"}));
    // Both at once: the toggle flips and the helper hears the same tap.
    toggle->interactable = true;
    Click({25, 25}, 4);
    EXPECT_FALSE(toggle->isOn());
    // Three entries from the locked tap and three from this one.
    EXPECT_EQ(helper->log.size(), 6u);
}

} // namespace
