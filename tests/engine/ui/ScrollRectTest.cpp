// Scroll views: normalized positions, dragging the content, clamping, the elastic pull-back and
// inertia on unscaled time.
#include "UiFixture.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

using namespace eng;

namespace {

// A 100x100 viewport over the canvas with a 100x300 content anchored to its top edge.
class ScrollRectTest : public wgtest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        view = Element("view", {0, 0, 100, 100});
        view->AddComponent<Image>();
        view->AddComponent<RectMask2D>();
        GameObject* c = engine.Create("content");
        c->transform().SetParent(&view->transform(), false);
        content = c->AddComponent<RectTransform>();
        content->anchorMin = content->anchorMax = {0, 1};
        content->pivot = {0, 1};
        content->sizeDelta = {100, 300};
        button = Element("item", {0, 250, 100, 50}, c);
        button->AddComponent<Image>();
        button->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = c;
        scroll->horizontal = false;
    }
    void TearDown() override {
        EventSystem::Reset();
        Time::SetTimeScale(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.f / 60);
    }
    // A drag in `steps` frames from `from` by `by` screen pixels.
    void Drag(Vec2 from, Vec2 by, int steps, bool release = true) {
        EventSystem::PointerDown(3, from);
        for (int i = 1; i <= steps; ++i) {
            EventSystem::PointerMove(3, from + by * (float(i) / steps));
            Frames(1);
        }
        if (release) EventSystem::PointerUp(3, from + by);
    }

    GameObject* view = nullptr;
    RectTransform* content = nullptr;
    GameObject* button = nullptr;
    ScrollRect* scroll = nullptr;
    int clicks = 0;
};

TEST_F(ScrollRectTest, NormalizedPositionGoesFromBottomToTop) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1) << "content top at the viewport top";
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 200);
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 150);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.25f);
    // A content no taller than the viewport has nothing to scroll.
    content->sizeDelta.y = 80;
    content->anchoredPosition.y = 0;
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(ScrollRectTest, DragMovesTheContentAndSwallowsTheClick) {
    scroll->inertia = false;
    // A short press is a click on the item under it.
    Vec2 item = button->GetComponent<RectTransform>()->ScreenRect().Center();
    EventSystem::PointerDown(4, item);
    EventSystem::PointerUp(4, item);
    EXPECT_EQ(clicks, 1);
    // A drag that starts on the item moves the content with the pointer, and is no click.
    Drag(item, {0, 30}, 6);
    EXPECT_NEAR(content->anchoredPosition.y, 30, 1e-3);
    EXPECT_EQ(clicks, 1);
    Frames(30);
    EXPECT_NEAR(content->anchoredPosition.y, 30, 1e-3) << "no inertia: it stays";
}

TEST_F(ScrollRectTest, MovementTypesAtTheEdgeWhileTheGameIsFrozen) {
    Time::SetTimeScale(0);
    struct Case {
        const char* name;
        MovementType type;
        float whileDragging;  // content y after dragging 50 past the top edge
        float afterRelease;   // one second later
    } cases[] = {
        {"clamped stops at the edge", MovementType::Clamped, 0, 0},
        // Rubber band: 50 past a 100 viewport moves (1 - 1 / (50 * 0.55 / 100 + 1)) * 100 = 21.57.
        {"elastic stretches and springs back", MovementType::Elastic, -21.57f, 0},
        {"unrestricted follows the pointer and stays", MovementType::Unrestricted, -50, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content->anchoredPosition = {};
        scroll->movementType = c.type;
        scroll->inertia = false;
        scroll->StopMovement();
        Drag({50, 50}, {0, -50}, 5, false);
        EXPECT_NEAR(content->anchoredPosition.y, c.whileDragging, 0.05f);
        EventSystem::PointerUp(3, {50, 0});
        Frames(60);
        EXPECT_NEAR(content->anchoredPosition.y, c.afterRelease, 0.5f);
    }
}

TEST_F(ScrollRectTest, InertiaCarriesOnAndSlowsDownEvenWhenTheGameIsFrozen) {
    Time::SetTimeScale(0);
    scroll->movementType = MovementType::Unrestricted;
    scroll->velocity = {0, 600};
    Frames(1);
    float first = content->anchoredPosition.y;
    EXPECT_NEAR(first, 600 * std::pow(0.135f, 1.f / 60) / 60, 0.01f);
    Frames(59);
    // After a second the speed is down to 13.5%; the distance is the integral of that decay.
    EXPECT_NEAR(scroll->velocity.y, 600 * 0.135f, 1);
    EXPECT_GT(content->anchoredPosition.y, 250);
    EXPECT_LT(content->anchoredPosition.y, 300);
    Frames(600);
    EXPECT_EQ(scroll->velocity.y, 0) << "slow enough: stopped";
}

TEST_F(ScrollRectTest, ASecondPointerDoesNotTakeOverTheDrag) {
    scroll->inertia = false;
    scroll->movementType = MovementType::Unrestricted;
    EventSystem::PointerDown(1, {50, 50});
    EventSystem::PointerDown(2, {20, 50});
    EventSystem::PointerMove(1, {50, 70});
    EventSystem::PointerMove(2, {20, 10});
    EXPECT_NEAR(content->anchoredPosition.y, 20, 1e-3);
    EventSystem::PointerUp(2, {20, 10});
    EXPECT_TRUE(scroll->IsDragging()) << "the first pointer still holds it";
    EventSystem::PointerMove(1, {50, 90});
    EXPECT_NEAR(content->anchoredPosition.y, 40, 1e-3);
    EventSystem::PointerUp(1, {50, 90});
    EXPECT_FALSE(scroll->IsDragging());
}

TEST_F(ScrollRectTest, AReelSpunDownToItsTopEndSettlesThereWhileFrozen) {
    // A reel of the power wheel: from the bottom end, pushed downward every frame until its
    // normalized position reaches the top end, then left to the elastic pull.
    Time::SetTimeScale(0);
    scroll->SetVerticalNormalizedPosition(0);
    int frames = 0;
    while (scroll->verticalNormalizedPosition() < 1 && frames < 100) {
        scroll->velocity = {0, -4000};
        Frames(1);
        ++frames;
    }
    // About 64 units a frame over the 200 to go.
    EXPECT_EQ(frames, 4);
    EXPECT_GT(scroll->verticalNormalizedPosition(), 1) << "past the end for a moment";
    Frames(60);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 0.005f);
    EXPECT_EQ(scroll->velocity.y, 0);
    int changes = 0;
    scroll->onValueChanged.AddListener([&](Vec2) { ++changes; });
    Frames(10);
    EXPECT_EQ(changes, 0) << "at rest";
}

TEST_F(ScrollRectTest, BadSpeedsAndRatesLeaveTheContentWhereItCanBeSeen) {
    struct Case {
        const char* name;
        float rate;
        Vec2 velocity;
    } cases[] = {
        {"negative rate", -0.5f, {0, 600}},
        {"rate above one", 3, {0, 600}},
        {"speed not a number", 0.135f, {0, std::nanf("")}},
        {"endless speed", 0.135f, {0, INFINITY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content->anchoredPosition = {};
        scroll->movementType = MovementType::Unrestricted;
        scroll->decelerationRate = c.rate;
        scroll->velocity = c.velocity;
        Frames(30);
        EXPECT_TRUE(std::isfinite(content->anchoredPosition.y));
        EXPECT_TRUE(std::isfinite(scroll->velocity.y));
        EXPECT_LE(std::fabs(scroll->velocity.y), 600);
        EXPECT_LE(std::fabs(content->anchoredPosition.y), 600 * 0.5f + 0.01f) << "never faster than thrown";
    }
}

TEST_F(ScrollRectTest, NormalizedPositionCountsItemsAddedThisFrame) {
    // A list that grows with its items, filled and scrolled to its bottom end at once.
    engine.DestroyImmediate(button);
    content->sizeDelta = {100, 0};
    auto* layout = content->gameObject().AddComponent<VerticalLayoutGroup>();
    layout->spacing = 10;
    content->gameObject().AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    for (int i = 0; i < 5; ++i) Element("row" + std::to_string(i), {0, 0, 100, 50}, &content->gameObject());
    scroll->SetVerticalNormalizedPosition(0);
    // 5 x 50 + 4 x 10 = 290 tall in a 100 viewport: 190 hidden.
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 190);
    Element("row5", {0, 0, 100, 50}, &content->gameObject());
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 60.f / 250, 1e-5) << "one more row: 250 hidden";
}

TEST_F(ScrollRectTest, AFlickCarriesOnAfterTheReleaseWhileFrozen) {
    Time::SetTimeScale(0);
    scroll->movementType = MovementType::Unrestricted;
    // 60 units up in six frames: 600 units a second at the end.
    Drag({50, 20}, {0, 60}, 6);
    EXPECT_NEAR(content->anchoredPosition.y, 60, 1e-3);
    EXPECT_GT(scroll->velocity.y, 300) << "the release speed, smoothed over the drag";
    EXPECT_LT(scroll->velocity.y, 600);
    Frames(1);
    EXPECT_GT(content->anchoredPosition.y, 65);
    Frames(300);
    EXPECT_EQ(scroll->velocity.y, 0);
    EXPECT_LT(content->anchoredPosition.y, 60 + 600);
}

} // namespace
