// The "off" image of a toggle follows it every frame, whoever changes the toggle.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "ui/ToggleOffCheckmark.h"

using namespace wg;

TEST(ToggleOffCheckmark, OffImageShownExactlyWhileTheToggleIsOff) {
    eng::Engine engine;
    eng::GameObject* o = engine.Create("toggle");
    auto* toggle = o->AddComponent<eng::Toggle>();
    eng::GameObject* offObj = engine.Create("off");
    offObj->transform().SetParent(&o->transform(), false);
    auto* offImage = offObj->AddComponent<eng::Image>();
    auto* mark = o->AddComponent<ToggleOffCheckmark>();
    mark->CheckmarkOff = offImage;
    engine.Frame(1.f / 60);
    EXPECT_TRUE(offObj->ActiveSelf());
    toggle->SetIsOnWithoutNotify(true);  // no change raised: it still follows
    engine.Frame(1.f / 60);
    EXPECT_FALSE(offObj->ActiveSelf());
    toggle->SetIsOn(false);
    engine.Frame(1.f / 60);
    EXPECT_TRUE(offObj->ActiveSelf());
}
