// Several fingers through the app host: SDL touch events reach the on-screen stick and an
// on-screen button at once, each finger its own control, and losing the window's focus lets both
// go without leaving them stuck.
#include <SDL.h>
#include <gtest/gtest.h>

#include "../render/RenderFixture.h"
#include "SdlEvents.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/OnScreenControls.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace eng;

namespace {

constexpr int kW = 400, kH = 200;

using wgtest::Push;

// A finger at screen point p (pixels from the bottom left).
void Finger(Uint32 type, SDL_FingerID id, Vec2 p) { wgtest::Finger(type, id, p, kW, kH); }

void Focus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
}

// A stick area over the left half and a button holding "v" at the bottom right.
class TouchRouting : public wgtest::RenderFixture {
protected:
    TouchRouting() : RenderFixture(kW, kH) {}

    void SetUp() override {
        RenderFixture::SetUp();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Input::Reset();
        EventSystem::Reset();
        GameObject* canvasObj = engine.Create("Canvas");
        canvasObj->AddComponent<RectTransform>();
        canvasObj->AddComponent<Canvas>()->referenceResolution = {float(kW), float(kH)};
        GameObject* area = Element(canvasObj, "Stick", {0, 0, 200, 200});
        stick = area->AddComponent<OnScreenStickArea>();
        stick->movementRange = 50;
        GameObject* b = Element(canvasObj, "Attack", {300, 0, 50, 50});
        button = b->AddComponent<OnScreenButton>();
        button->key = "v";
        host.Frame();
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        EventSystem::Reset();
        Input::Reset();
    }

    GameObject* Element(GameObject* parent, const char* name, Rect r) {
        GameObject* o = engine.Create(name);
        o->transform().SetParent(&parent->transform(), false);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.w, r.h};
        o->AddComponent<Image>();
        return o;
    }

    OnScreenStickArea* stick = nullptr;
    OnScreenButton* button = nullptr;
    const Vec2 kButton{325, 25};
};

void ExpectStick(Vec2 want) {
    Vec2 got = Input::VirtualLeftStick();
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
}

TEST_F(TouchRouting, StickAndButtonHeldByTwoFingersAtOnce) {
    Finger(SDL_FINGERDOWN, 1, {60, 80});
    Finger(SDL_FINGERMOTION, 1, {160, 80});
    host.Frame();
    ExpectStick({1, 0});
    Finger(SDL_FINGERDOWN, 2, kButton);
    host.Frame();
    EXPECT_TRUE(Input::GetKey(Key::V));
    // Steering on while the button is held.
    Finger(SDL_FINGERMOTION, 1, {110, 130});
    Finger(SDL_FINGERMOTION, 2, kButton + Vec2{3, 3});
    host.Frame();
    ExpectStick({0, 1});
    EXPECT_TRUE(Input::GetKey(Key::V));
    Finger(SDL_FINGERUP, 2, kButton + Vec2{3, 3});
    host.Frame();
    EXPECT_FALSE(Input::GetKey(Key::V));
    ExpectStick({0, 1});
    EXPECT_TRUE(stick->IsHeld()) << "the button's finger left; the stick's stays";
    Finger(SDL_FINGERUP, 1, {110, 130});
    host.Frame();
    ExpectStick({0, 0});
}

TEST_F(TouchRouting, LosingTheFocusLetsGoOfEverythingHeld) {
    Finger(SDL_FINGERDOWN, 1, {60, 80});
    Finger(SDL_FINGERMOTION, 1, {160, 80});
    Finger(SDL_FINGERDOWN, 2, kButton);
    host.Frame();
    ASSERT_TRUE(Input::GetKey(Key::V));
    Focus(false);
    host.Frame();
    EXPECT_FALSE(Input::GetKey(Key::V)) << "the hero does not attack on while away";
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(stick->IsHeld());
    ExpectStick({0, 0});
    // Back again, new touches work both controls (the lost fingers' ends change nothing).
    Focus(true);
    Finger(SDL_FINGERUP, 1, {160, 80});
    Finger(SDL_FINGERUP, 2, kButton);
    host.Frame();
    Finger(SDL_FINGERDOWN, 3, kButton);
    Finger(SDL_FINGERDOWN, 4, {60, 80});
    Finger(SDL_FINGERMOTION, 4, {60, 20});
    host.Frame();
    EXPECT_TRUE(Input::GetKey(Key::V));
    ExpectStick({0, -1});
}

} // namespace
