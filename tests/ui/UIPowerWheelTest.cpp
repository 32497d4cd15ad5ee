// The power wheel: it freezes the game and hides the joystick, fills three reels with different
// power-ups in the fixed order, spins them on real time after half a second and lets a reel be
// picked only once it stopped; the pick applies to the battle's meter once, closes only the
// wheel's own freeze (a pause under it keeps the game still), and takes the wheel away with its items back in the pool.
#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

#include "../engine/render/RenderFixture.h"
#include "battle/HeroPower.h"
#include "engine/assets/Resources.h"
#include "combat/Role.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UIPowerUp.h"
#include "ui/UIPowerWheel.h"

using namespace wg;

namespace {

// Opens the power wheel from the object pool, runs it frame by frame and checks the three reels,
// the pick, the freeze of the game and the return of the items. The fixture stands in for the
// battle through PowerWheelHooks, giving the wheel a hero's power meter and recording each call
// that shows or hides the joystick. A wheel needs one frame after it is taken before its reels can
// be read, and one more after a pick before it is gone. Game time stands still while it is open,
// so the spin is measured in unscaled time.
constexpr float kFrame = 1.f / 60;

class PowerWheelTest : public wgtest::RenderFixture {
protected:
    PowerWheelTest() : RenderFixture(960, 540) {}
    void SetUp() override {
        RenderFixture::SetUp();
        ObjectPoolManager::Init();
        LocalizationManager::Instance().Init();
        eng::Random::InitState(7);
        eng::GameObject* o = engine.Create("Hero");
        hero = o->AddComponent<Role>();
        // Attribute a gets the value 10 * a, from 40 to 110. All are above zero and different, so
        // a gain of ten percent shows and can be told from a change to another attribute.
        for (int a = 4; a <= 11; ++a) hero->Attributes.At(static_cast<RoleAttribute>(a)) = 10.f * a;
        hero->SetHP(hero->Attributes.HP());
        meter = std::make_unique<HeroPower>(hero);
        // Looks the meter up at each call, so a test can replace it with a new one and the wheel
        // will use that.
        PowerWheelHooks::heroPower = [this] { return meter.get(); };
        PowerWheelHooks::showJoystick = [this](bool shown) { joystick.push_back(shown); };
    }
    void TearDown() override {
        // The hooks hold a pointer to this fixture and are static, so they have to be dropped
        // before the fixture is destroyed.
        PowerWheelHooks::Reset();
        eng::EventSystem::Reset();
        // Clears the base speed and any freeze that a test left behind, which would otherwise
        // carry over into the next one.
        eng::GameSpeed::Reset();
        ObjectPoolManager::ClearPool();
    }

    // Takes a wheel as the HUD does and runs its first frame.
    UIPowerWheel* Open() {
        eng::GameObject* obj = ObjectPoolManager::Take("UI/Prefabs/", "UIPowerWheel");
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and null returned; callers assert on the result.
        EXPECT_NE(obj, nullptr);
        if (!obj) return nullptr;
        // A Ref reads null once its object is destroyed, while the plain wheel pointer would
        // dangle. After a pick, only root may be asked.
        root = obj;
        wheel = obj->GetComponent<UIPowerWheel>();
        EXPECT_NE(wheel, nullptr);
        // The results, the reel items and the freeze are looked at only after this frame.
        engine.Frame(kFrame);
        return wheel;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    std::vector<UIPowerUp*> Items(int reel) const {
        // The reel index counts from 0, unlike ChoosePowerUp, which counts from 1. The items come
        // in child order, so the first is the reel's result.
        std::vector<UIPowerUp*> out;
        for (eng::Transform* c : wheel->container[reel]->transform().Children())
            out.push_back(c->gameObject().GetComponent<UIPowerUp>());
        return out;
    }
    bool AnyRunning() const { return wheel->run[0] || wheel->run[1] || wheel->run[2]; }
    void ClickOn(eng::GameObject& target) {
        // Goes through the event system at the button's centre instead of calling the wheel, so
        // the interactable flag and the button's wiring take part in the outcome.
        eng::Vec2 c = target.GetComponent<eng::RectTransform>()->ScreenRect().Center();
        eng::EventSystem::PointerDown(eng::EventSystem::kMousePointer, c);
        eng::EventSystem::PointerUp(eng::EventSystem::kMousePointer, c);
    }
    Role* hero = nullptr;
    std::unique_ptr<HeroPower> meter;
    std::vector<bool> joystick;
    eng::Ref<eng::GameObject> root;
    UIPowerWheel* wheel = nullptr;
};

TEST_F(PowerWheelTest, OpensFrozenWithThreeReelsInTheFixedOrder) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(eng::Time::timeScale(), 0);
    // Exactly one call so far, the one that hides the joystick.
    EXPECT_EQ(joystick, std::vector<bool>{false});
    std::set<PowerUpType> results;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        results.insert(wheel->powerUp[i]);
        EXPECT_FALSE(wheel->powerButton[i]->interactable);
        EXPECT_FALSE(wheel->powerName[i]->enabled()) << "names stay hidden while spinning";
        EXPECT_EQ(wheel->powerName[i]->text(), PowerUpName(wheel->powerUp[i]));
        std::vector<UIPowerUp*> items = Items(i);
        // For a result at position r of the list, the three stretches add up to (7 - r) + 7 + r =
        // 14, whatever r is.
        ASSERT_EQ(items.size(), 14u);
        // Result to last, every power-up, first up to the result.
        int r = 0;
        while (kPowerUpTypes[r] != wheel->powerUp[i]) ++r;
        for (size_t k = 0; k < items.size(); ++k) {
            ASSERT_NE(items[k], nullptr);
            // With r = 2 the items run 2, 3, 4, 5, 6, 0, 1 and then the same again, so the sum
            // only has to wrap at 7.
            EXPECT_EQ(items[k]->powerType, kPowerUpTypes[(r + k) % 7]) << k;
            EXPECT_EQ(items[k]->powerImage->sprite() != nullptr, true) << "icon " << UIPowerUp::IconPath(items[k]->powerType);
            // The items are shared with places that show a count, but on a reel it stays hidden.
            EXPECT_FALSE(items[k]->powerCount->enabled());
        }
    }
    // A set drops repeats, so a size of 3 means three different results.
    EXPECT_EQ(results.size(), 3u);
}

TEST_F(PowerWheelTest, ReelsSpinOnRealTimeAndOpenTheirButtonsWhenTheyStop) {
    ASSERT_NE(Open(), nullptr);
    const float opened = eng::Time::unscaledTime();
    const float gameTime = eng::Time::time();
    // Half a second of real time before anything moves (taken in long frames).
    while (eng::Time::unscaledTime() - opened < UIPowerWheel::kSpinDelay - 0.06f) {
        engine.Frame(0.05f);
        ASSERT_FALSE(AnyRunning());
    }
    // Four frames add about 0.067 s, more than the 0.06 s that can be left, so the delay is
    // certainly over.
    Frames(4);
    ASSERT_TRUE(AnyRunning());
    // The position grows from 0 at the bottom to 1 at the top, where the first item, the result,
    // lies.
    EXPECT_LT(wheel->powerScroll[0]->verticalNormalizedPosition(), 0.1f) << "starting from the bottom end";
    // Pressing a spinning reel picks nothing.
    ClickOn(wheel->powerButton[0]->gameObject());
    EXPECT_EQ(meter->powerUps.size(), 0u);
    EXPECT_FALSE(wheel->Chosen());

    Draw();
    std::filesystem::create_directories(WG_BINARY_DIR "/screens");
    EXPECT_TRUE(host.SaveScreenshot(WG_BINARY_DIR "/screens/power_wheel_spinning.png"));

    int frames = 0;
    // The bound of 600 frames is 10 s, so a reel that never stops fails the check below instead of
    // looping forever.
    while (AnyRunning() && frames < 600) {
        float before = wheel->powerScroll[1]->verticalNormalizedPosition();
        engine.Frame(kFrame);
        ++frames;
        // Looked at after the frame, so the frame in which the reel stops is left out and may
        // place it without moving up.
        if (wheel->run[1]) {
            EXPECT_GT(wheel->powerScroll[1]->verticalNormalizedPosition(), before);
        }
    }
    ASSERT_FALSE(AnyRunning()) << "the reels stop";
    // Exact equality is meant: with a time scale of 0 every frame adds nothing to game time.
    EXPECT_EQ(eng::Time::time(), gameTime) << "the game stood still throughout";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(wheel->powerButton[i]->interactable);
        EXPECT_TRUE(wheel->powerName[i]->enabled());
    }
    // Settled with the result in view: the first item fills the reel's window.
    Frames(30);
    for (int i = 0; i < 3; ++i) {
        eng::Rect view = wheel->powerScroll[i]->GetComponent<eng::RectTransform>()->ScreenRect();
        eng::Rect first = Items(i)[0]->GetComponent<eng::RectTransform>()->ScreenRect();
        EXPECT_NEAR(first.y, view.y, 1.f) << i + 1;
        EXPECT_NEAR(first.h, view.h, 1.f) << i + 1;
    }
    Draw();
    EXPECT_TRUE(host.SaveScreenshot(WG_BINARY_DIR "/screens/power_wheel.png"));

    // The third reel's button picks the third result.
    const PowerUpType third = wheel->powerUp[2];
    // Index 2 here is pick 3 for the wheel, so this also shows that each button passes its own
    // number.
    ClickOn(wheel->powerButton[2]->gameObject());
    EXPECT_EQ(meter->Count(third), 1);
    EXPECT_EQ(meter->powerUps.size(), 1u);
}

TEST_F(PowerWheelTest, ChoosingAppliesOnceClosesItsOwnFreezeAndCloses) {
    struct Case {
        const char* name;
        float base;   // the battle's own speed when the wheel opened
        bool paused;  // a pause was open under the wheel
        int pick;
        bool applies;
    } cases[] = {
        {"normal play, reel 2", 1, false, 2, true},
        {"opened during the slow-motion finish", 0.2f, false, 1, true},
        {"opened under a pause", 1, true, 3, true},
        {"no reel 0", 1, false, 0, false},
        {"no reel 4", 1, false, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Picks are counted from zero in every case. The hero stays the same, so changes from
        // earlier cases may remain in its attributes.
        meter = std::make_unique<HeroPower>(hero);
        joystick.clear();
        eng::GameSpeed::SetBase(c.base);
        // Taken before the wheel opens, so that two freezes overlap. Without a pause the token is
        // 0, and releasing 0 further down leaves the speed as it is.
        eng::GameSpeed::Token pause = c.paused ? eng::GameSpeed::Freeze("pause") : 0;
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(eng::Time::timeScale(), 0.f);
        // A copy, not a reference, since the pick changes the hero's own attributes.
        const RoleAttributes before = hero->Attributes;
        // Picks 0 and 4 are outside the reels. Clamping gives them a real reel to look at, 0 the
        // first and 4 the third, where nothing may have been gained.
        const PowerUpType picked = wheel->powerUp[std::clamp(c.pick, 1, 3) - 1];
        wheel->ChoosePowerUp(c.pick);
        // A second press in the same frame (another finger, another button) changes nothing.
        wheel->ChoosePowerUp(c.pick == 1 ? 2 : 1);
        EXPECT_EQ(meter->Count(picked), c.applies ? 1 : 0);
        EXPECT_EQ(meter->powerUps.size(), c.applies ? 1u : 0u);
        // A power-up shares its number with the attribute it raises, so the cast finds the
        // attribute to check.
        const auto attr = static_cast<RoleAttribute>(static_cast<int>(picked));
        // A reel that applies adds a tenth, for example 40 becomes 44; otherwise the factor is 1.
        EXPECT_FLOAT_EQ(hero->Attributes.Get(attr), before.Get(attr) * (c.applies ? 1.1f : 1.f));
        // The wheel ends only its own freeze. A pause still holds the game at 0, and the base
        // speed returns once that is released, 0.2 in the slow-motion case.
        EXPECT_EQ(eng::Time::timeScale(), c.paused ? 0.f : c.base);
        eng::GameSpeed::Release(pause);
        EXPECT_EQ(eng::Time::timeScale(), c.base);
        EXPECT_EQ(joystick, (std::vector<bool>{false, true}));
        Frames(1);
        // The wheel object is destroyed in the frame after the pick, while its items survive in
        // the pool.
        EXPECT_EQ(root.Get(), nullptr) << "the wheel is gone";
        // Three reels of 14 items make 42. The number stays the same from case to case because
        // each wheel takes the items the last one gave back.
        EXPECT_EQ(ObjectPoolManager::gameObjPool["UIPowerUp"].available.size(), 42u) << "items back in the pool";
    }
}

TEST_F(PowerWheelTest, WithoutABattleAChoiceOnlyCloses) {
    // With the hooks cleared, the wheel finds no meter. The fixture's own meter still exists and
    // must stay empty.
    PowerWheelHooks::Reset();
    ASSERT_NE(Open(), nullptr);
    wheel->ChoosePowerUp(1);
    Frames(1);
    EXPECT_EQ(root.Get(), nullptr);
    EXPECT_EQ(eng::Time::timeScale(), 1);
    EXPECT_EQ(meter->powerUps.size(), 0u);
}

TEST_F(PowerWheelTest, AWheelTakenAwayUnchosenEndsItsFreeze) {
    eng::GameSpeed::SetBase(0.2f);
    ASSERT_NE(Open(), nullptr);
    // Removes the wheel without a pick, so the freeze and the joystick have to be restored as part
    // of its destruction.
    engine.DestroyImmediate(root.Get());
    EXPECT_EQ(eng::Time::timeScale(), 0.2f);
    EXPECT_EQ(joystick, (std::vector<bool>{false, true}));
}

// Without a screen, so that many wheels stay quick.
TEST(PowerWheelReels, ThreeDifferentPowerUpsForEverySeed) {
    eng::Engine engine;
    ObjectPoolManager::Init();
    eng::Ref<eng::GameObject> root;
    // One set for each reel, since a power-up that turned up on only one of them would be lost in
    // a shared set.
    std::set<PowerUpType> seen[3];
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        // A new seed for every wheel keeps each draw repeatable, and the failure message names the
        // seed to run again.
        eng::Random::InitState(seed);
        root = ObjectPoolManager::Take("UI/Prefabs/", "UIPowerWheel");
        ASSERT_NE(root.Get(), nullptr);
        UIPowerWheel* wheel = root->GetComponent<UIPowerWheel>();
        ASSERT_NE(wheel, nullptr);
        engine.Frame(kFrame);
        const auto& p = wheel->powerUp;
        ASSERT_TRUE(p[0] != p[1] && p[0] != p[2] && p[1] != p[2]) << "seed " << seed;
        for (int i = 0; i < 3; ++i) seen[i].insert(p[i]);
        // Without the pick and the frame after it the items would stay in use, and the next wheel
        // would need 42 more.
        wheel->ChoosePowerUp(1);
        engine.Frame(kFrame);
        ASSERT_EQ(root.Get(), nullptr);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(seen[i].size(), 7u) << "every power-up lands on reel " << i + 1;
    // The reel items were handed back and served every later wheel.
    EXPECT_EQ(ObjectPoolManager::gameObjPool["UIPowerUp"].totalObjCount, 42);
    ObjectPoolManager::ClearPool();
    // This test has no fixture to clean up after it, so it clears the pool and sets the time scale
    // itself.
    eng::Time::SetTimeScale(1);
}

TEST_F(PowerWheelTest, EveryPowerUpHasItsOwnIcon) {
    eng::GameObject* canvasObj = engine.Create("Canvas");
    auto* canvas = canvasObj->AddComponent<eng::Canvas>();
    canvas->referenceResolution = {1920, 1080};
    // A match of 1 scales by height: 540 / 1080 = 0.5, so one canvas unit is half a pixel here.
    canvas->matchWidthOrHeight = 1;
    canvasObj->AddComponent<eng::RectTransform>();
    std::vector<UIPowerUp*> items;
    for (size_t k = 0; k < kPowerUpTypes.size(); ++k) {
        eng::GameObject* obj = ObjectPoolManager::Take("UI/Prefabs/", "UIPowerUp");
        ASSERT_NE(obj, nullptr);
        obj->transform().SetParent(&canvasObj->transform(), false);
        auto* rt = obj->GetComponent<eng::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0.5f};
        rt->pivot = {0, 0.5f};
        // Measured from the left edge of the canvas. The seventh item starts at 40 + 260 * 6 =
        // 1600 units, or 800 of the 960 pixels, so the whole row fits side by side.
        rt->anchoredPosition = {40.f + 260.f * k, 0};
        items.push_back(obj->GetComponent<UIPowerUp>());
        items.back()->Init(kPowerUpTypes[k], PowerUpName(kPowerUpTypes[k]), int(k));
    }
    Draw();
    std::filesystem::create_directories(WG_BINARY_DIR "/screens");
    EXPECT_TRUE(host.SaveScreenshot(WG_BINARY_DIR "/screens/power_up_icons.png"));
    // Each icon paints its badge: the middle of every item is neither the background nor the same
    // colour as its neighbour's.
    std::set<std::tuple<int, int, int>> colours;
    for (UIPowerUp* item : items) {
        eng::Rect r = item->powerImage->ScreenRect();
        // Takes one pixel at half the width and a fifth of the height, with y turned over because
        // pixel rows count from the top.
        wgtest::Rgb c = At(int(r.x + r.w * 0.5f), 540 - int(r.y + r.h * 0.2f));
        EXPECT_NE(c, (wgtest::Rgb{0, 0, 0})) << PowerUpName(item->powerType);
        colours.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(colours.size(), kPowerUpTypes.size()) << "seven different badges";
}

TEST(PowerUpItem, ShowsIconNameAndACountAboveOne) {
    eng::Engine engine;
    eng::GameObject* obj = ObjectPoolManager::Take("UI/Prefabs/", "UIPowerUp");
    ASSERT_NE(obj, nullptr);
    UIPowerUp* item = obj->GetComponent<UIPowerUp>();
    ASSERT_NE(item, nullptr);
    for (PowerUpType p : kPowerUpTypes) {
        // The same item is filled again and again, and the 5 of one power-up is followed by the 0
        // of the next, so the count label also has to be switched off again.
        for (int count : {0, 1, 2, 5}) {
            item->Init(p, "Name", count);
            ASSERT_NE(item->powerImage->sprite(), nullptr) << UIPowerUp::IconPath(p);
            EXPECT_EQ(item->powerName->text(), "Name");
            EXPECT_EQ(item->powerCount->enabled(), count > 1);
            if (count > 1) {
                EXPECT_EQ(item->powerCount->text(), std::to_string(count));
            }
        }
    }
    // Written out in full rather than built from the type, so a change in how the path is put
    // together is noticed.
    EXPECT_EQ(UIPowerUp::IconPath(PowerUpType::HP), "UI/PowerUp/Btn_Camp4");
    EXPECT_EQ(UIPowerUp::IconPath(PowerUpType::MagicCrit), "UI/PowerUp/Btn_Camp11");
    ObjectPoolManager::ClearPool();
}

} // namespace
