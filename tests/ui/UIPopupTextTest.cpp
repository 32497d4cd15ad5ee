// Floating combat text: the value format, the looks of the five kinds, placement over the unit
// (and drawn over it, however near the camera the unit stands),
// the motion of each kind, the fade, the life measured by the kind now shown (also for a reused
// popup) and the single return to the pool.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "../engine/render/RenderFixture.h"
#include "combat/CombatHooks.h"
#include "combat/Role.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/assets/Resources.h"
#include "engine/ui/Label.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UIPopupText.h"

using namespace wg;

namespace {

// Drives floating combat popups through real engine frames and compares text, colour, scale,
// position and alpha with worked values after a known number of frames. The fixture sets up a
// camera, a unit with a Role and the object pool, and its helpers reach from a popup's root object
// to the component and into the pool. Time is counted in frames of 1/60 s, so 18 frames are 0.3 s
// of life. Pool, hooks, time scale and resource path are shared static state, so whatever a test
// changes there has to be put back before the next one.
constexpr float kFrame = 1.f / 60;

class PopupTextTest : public wgtest::RenderFixture {
protected:
    PopupTextTest() : RenderFixture(960, 540) {}
    void SetUp() override {
        RenderFixture::SetUp();
        ObjectPoolManager::Init();
        LocalizationManager::Instance().Init();
        eng::Random::InitState(3);
        // Static state of the popup class outlives each fixture, and the last test runs with no
        // template at all, so every test starts by clearing it.
        UIPopupText::ForgetMissingTemplate();
        eng::GameObject* cam = engine.Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetLocalPosition({0, 1.2f, -10});
        // Half the view height: 3.79 world units fill the 540 pixels, about 142 pixels to a unit.
        // The pixel offsets in the drawing test depend on this scale.
        cam->AddComponent<eng::Camera>()->orthographicSize = 3.79f / 2;
        unit = engine.Create("Unit");
        // The placement test measures its offsets from this same point, so the two must change
        // together.
        unit->transform().SetPosition({2, -1, -1});
        role = unit->AddComponent<Role>();
    }
    // The hooks, the time scale and the pool are static. A scale left at 0 by the frozen-game test
    // would stop every popup of the tests after it.
    void TearDown() override {
        CombatHooks::Reset();
        eng::Time::SetTimeScale(1);
        ObjectPoolManager::ClearPool();
    }

    // PopupCreate returns the root, which is moved and scaled, while the component sits on the
    // root's first child. A null root gives null, but a root without children is not handled.
    UIPopupText* Popup(eng::GameObject* root) const {
        return root ? root->transform().GetChild(0)->gameObject().GetComponent<UIPopupText>() : nullptr;
    }
    eng::Vec3 Pos(eng::GameObject* root) const { return root->transform().Position(); }
    float Scale(eng::GameObject* root) const { return root->transform().LocalScale().x; }
    // Uses find rather than the index operator, so that asking does not create a pool entry. A
    // pool that was never made counts as 0 waiting.
    size_t Waiting() const {
        auto it = ObjectPoolManager::gameObjPool.find("UIPopupText");
        return it == ObjectPoolManager::gameObjPool.end() ? 0 : it->second.available.size();
    }
    // Frames until the popup went back to its pool (bounded); the game seconds it lived.
    float LifeOf(eng::GameObject* root) {
        float lived = 0;
        // An inactive root is the sign that the popup went back. The bound of 200 frames is about
        // 3.3 s, well over the longest life of 1 s, so a popup that never ends fails its check
        // instead of hanging the run.
        for (int i = 0; i < 200 && root->ActiveSelf(); ++i) {
            engine.Frame(kFrame);
            // Sums scaled time, and whole frames only, so the result may pass the nominal life by
            // up to one frame. Callers therefore allow kFrame plus a little rounding.
            lived += eng::Time::deltaTime();
        }
        return lived;
    }

    eng::GameObject* unit = nullptr;
    Role* role = nullptr;
};

TEST(PopupFormat, ThousandsAboveTenThousandAndWholeNumbersBelow) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        const char* text;
    } cases[] = {{9999, "9999"}, {10000, "10K"}, {25999, "25K"}, {12500, "12K"}, {350.7f, "350"},
                 {0.4f, "0"},    {-0.5f, "0"},   {3e9f, "3000000K"}, {nan, "0"}};
    // From 10000 on, the value is divided by 1000 and cut, not rounded: 25999 gives 25K. The edge
    // cases are -0.5, which must not print a minus sign, 3e9, which does not fit a 32-bit int, and
    // NaN, which reads as 0.
    for (const Case& c : cases) EXPECT_EQ(UIPopupText::FormatValue(c.value), c.text) << c.value;
}

TEST_F(PopupTextTest, EachKindItsLookTextAndPlaceOverTheUnit) {
    struct Case {
        PopupType type;
        float value;
        float scale, life, fadeIn;
        eng::Color color;
        const char* text;
    } cases[] = {
        {PopupType::Damage, 1234.5f, 0.8f, 0.8f, 0.4f, {1, 1, 1, 1}, "1234"},
        {PopupType::Crit, 45000, 1.0f, 1.0f, 0.4f, {1, 0, 0, 1}, "45K"},
        {PopupType::Heal, 350, 0.6f, 0.6f, 0.3f, {0, 150, 0, 1}, "+350"},
        {PopupType::Dodge, 0, 0.6f, 0.6f, 0.3f, {0, 0, 1, 1}, "Dodge"},
        {PopupType::Immune, 0, 0.6f, 0.6f, 0.3f, {1, 1, 1, 1}, "Immune"},
    };
    // Holds the sideways offset of each popup, which equals its random r because x has no fixed
    // part.
    std::set<float> scatter;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        eng::GameObject* root = UIPopupText::PopupCreate(c.value, role, -1, c.type);
        ASSERT_NE(root, nullptr);
        UIPopupText* p = Popup(root);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->text->text(), c.text);
        EXPECT_EQ(p->text->color, c.color);
        EXPECT_FLOAT_EQ(p->baseScale, c.scale);
        EXPECT_FLOAT_EQ(p->MAX_LIFETIME, c.life);
        EXPECT_FLOAT_EQ(p->lifetime, c.life);
        EXPECT_FLOAT_EQ(p->fadeIn, c.fadeIn);
        EXPECT_EQ(p->direction, -1);
        EXPECT_FLOAT_EQ(Scale(root), c.scale);
        // Over the unit by (r, 1.1 + r, 0.2 + r), one r in [-0.2, 0.2] for the three axes.
        const eng::Vec3 d = Pos(root) - eng::Vec3{2, -1, -1};
        EXPECT_LE(std::fabs(d.x), 0.2f);
        // Subtracting x cancels the shared r. With r = 0.15 the offset is (0.15, 1.25, 0.35), so
        // the differences stay 1.1 and 0.2; separate random numbers per axis would break this.
        EXPECT_NEAR(d.y - d.x, 1.1f, 1e-5f);
        EXPECT_NEAR(d.z - d.x, 0.2f, 1e-5f);
        scatter.insert(d.x);
    }
    // At least four of the five offsets must differ, which leaves room for one chance repeat.
    EXPECT_GT(scatter.size(), 3u) << "each popup lands a little apart";
    // The scatter leaves the engine's numbers alone.
    eng::Random::InitState(11);
    const float expected = eng::Random::Value();
    // The same seed is set again, so the next number must equal the one just read. Had PopupCreate
    // drawn from eng::Random, the value read here would be a later one in the sequence.
    eng::Random::InitState(11);
    UIPopupText::PopupCreate(1, role, 1, PopupType::Damage);
    EXPECT_EQ(eng::Random::Value(), expected);
    // Without a unit it rises from the world origin.
    eng::GameObject* root = UIPopupText::PopupCreate(5, nullptr, 1, PopupType::Damage);
    ASSERT_NE(root, nullptr);
    // With the origin as base, the position itself is the offset, so the same cancelling of r
    // applies.
    EXPECT_NEAR(Pos(root).y - Pos(root).x, 1.1f, 1e-5f);
    EXPECT_LE(std::fabs(Pos(root).x), 0.2f);
}

TEST_F(PopupTextTest, KindsThatAreNotShownTakeNothing) {
    for (PopupType t : {PopupType::None, PopupType::Gold, PopupType::Miss, PopupType::Summon, static_cast<PopupType>(7)}) {
        EXPECT_EQ(UIPopupText::PopupCreate(10, role, 1, t), nullptr) << static_cast<int>(t);
        EXPECT_FALSE(UIPopupText::Shows(t));
    }
    // The count covers every object made for the pool, so 0 shows that a refused kind is turned
    // away before an object is made for it.
    EXPECT_EQ(ObjectPoolManager::gameObjPool["UIPopupText"].totalObjCount, 0);
}

TEST_F(PopupTextTest, HealDodgeAndImmuneRiseSteadilyAndFade) {
    for (PopupType t : {PopupType::Heal, PopupType::Dodge, PopupType::Immune}) {
        SCOPED_TRACE(static_cast<int>(t));
        eng::GameObject* root = UIPopupText::PopupCreate(350, role, 1, t);
        ASSERT_NE(root, nullptr);
        UIPopupText* p = Popup(root);
        const eng::Vec3 start = Pos(root);
        for (int i = 0; i < 18; ++i) engine.Frame(kFrame);  // 0.3 s
        // A rise of 0.3 in 0.3 s is one unit per second.
        EXPECT_NEAR(Pos(root).y - start.y, 0.3f, 1e-3f);
        EXPECT_FLOAT_EQ(Pos(root).x, start.x);
        // These kinds live 0.6 s, so after 0.3 s the alpha is 0.3 / 0.6 = 0.5.
        EXPECT_NEAR(p->text->color.a, 0.5f, 1e-3f) << "alpha is the share of life left";
        EXPECT_FLOAT_EQ(Scale(root), 0.6f);
        // LifeOf counts only from this moment, so the 0.3 s already played is added to reach the
        // full life.
        EXPECT_NEAR(LifeOf(root) + 0.3f, 0.6f, kFrame + 1e-4f);
    }
}

TEST_F(PopupTextTest, ACriticalHitPopsHoldsThenFallsAndShrinksSideways) {
    // Both directions are run because the sideways drift changes sign with dir, while the rise and
    // the scale must not.
    for (int dir : {1, -1}) {
        SCOPED_TRACE(dir);
        eng::GameObject* root = UIPopupText::PopupCreate(900, role, dir, PopupType::Crit);
        ASSERT_NE(root, nullptr);
        const eng::Vec3 start = Pos(root);
        for (int i = 0; i < 6; ++i) engine.Frame(kFrame);  // 0.1 s
        EXPECT_NEAR(Scale(root), 0.7f, 1e-3f) << "grown from nothing to 0.7 of its base";
        // 0.05 in 0.1 s is half a unit per second, slower than the other kinds rise.
        EXPECT_NEAR(Pos(root).y - start.y, 0.05f, 1e-3f);
        for (int i = 0; i < 12; ++i) engine.Frame(kFrame);  // 0.3 s
        EXPECT_FLOAT_EQ(Scale(root), 1.5f) << "held at 1.5 until 0.4 s";
        EXPECT_FLOAT_EQ(Pos(root).x, start.x);
        // Goes on to frame 31, about 0.52 s and past the hold that ends at 0.4 s, so both samples
        // compared below lie in the falling phase.
        for (int i = 0; i < 13; ++i) engine.Frame(kFrame);
        const eng::Vec3 mid = Pos(root);
        const float midScale = Scale(root);
        for (int i = 0; i < 12; ++i) engine.Frame(kFrame);  // ~0.72 s
        EXPECT_LT(Pos(root).y, mid.y) << "falls";
        // Multiplying by dir turns a leftward move with dir -1 into a positive number, so one
        // check serves both directions.
        EXPECT_GT((Pos(root).x - mid.x) * dir, 0) << "drifts in its direction";
        EXPECT_LT(Scale(root), midScale) << "shrinks";
        // 6 + 12 + 13 + 12 = 43 frames have been played, about 0.72 s, which leaves roughly 0.28 s
        // for LifeOf to count.
        EXPECT_NEAR(LifeOf(root) + 43 * kFrame, 1.0f, kFrame + 1e-4f);
    }
}

TEST_F(PopupTextTest, DamageRisesDriftingFasterThenFallsAndShrinks) {
    eng::GameObject* root = UIPopupText::PopupCreate(120, role, -1, PopupType::Damage);
    ASSERT_NE(root, nullptr);
    eng::Vec3 prev = Pos(root);
    float prevStepX = 0;
    // Life starts at 0.8 s and is still about 0.4 s after these 24 frames, so the switch to
    // falling at 0.32 s is not reached inside the loop.
    for (int i = 0; i < 24; ++i) {  // 0.4 s: lifetime > 0.32 throughout the rise
        engine.Frame(kFrame);
        const eng::Vec3 now = Pos(root);
        // A climb of 1.5 units per second is 0.025 a frame, or 0.6 over the whole loop.
        EXPECT_NEAR(now.y - prev.y, 1.5f * kFrame, 1e-4f);
        const float stepX = prev.x - now.x;  // leftward
        // The first step is compared with 0, so a move to the right fails at once. Equal steps are
        // accepted.
        EXPECT_GE(stepX, prevStepX) << "sideways faster and faster";
        prevStepX = stepX;
        prev = now;
        EXPECT_FLOAT_EQ(Scale(root), 0.8f);
    }
    // Another 24 frames bring the popup to about the end of its 0.8 s life. prev still holds the
    // place after the rise, which the fall must have left downward and further to the left.
    for (int i = 0; i < 24; ++i) engine.Frame(kFrame);
    EXPECT_LT(Pos(root).y, prev.y);
    EXPECT_LT(Pos(root).x, prev.x);
    EXPECT_LT(Scale(root), 0.8f);
    EXPECT_GT(Scale(root), 0);
}

TEST_F(PopupTextTest, AReusedPopupLivesAsLongAsItsNewKindAndReturnsOnce) {
    eng::GameObject* crit = UIPopupText::PopupCreate(500, role, 1, PopupType::Crit);
    ASSERT_NE(crit, nullptr);
    // Keeps hold of the first object, so that the next popup can be shown to be that very object
    // and not a fresh copy.
    eng::Ref<eng::GameObject> first(crit);
    EXPECT_NEAR(LifeOf(crit), 1.0f, kFrame + 1e-4f);
    EXPECT_FALSE(crit->ActiveSelf());
    EXPECT_EQ(Waiting(), 1u);
    // Left waiting, it is not returned again however long the game runs.
    for (int i = 0; i < 30; ++i) engine.Frame(kFrame);
    // A second return of the same object would show as 2 here, and the pool could then hand one
    // object to two callers.
    EXPECT_EQ(Waiting(), 1u);

    // The next popup is the same object, now a heal of 0.6 s, not the 1 s of the critical hit.
    eng::GameObject* heal = UIPopupText::PopupCreate(80, role, 1, PopupType::Heal);
    ASSERT_EQ(heal, first.Get());
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_EQ(Popup(heal)->text->text(), "+80");
    EXPECT_FLOAT_EQ(Scale(heal), 0.6f);
    EXPECT_FLOAT_EQ(Popup(heal)->text->color.a, 1) << "the fade starts over";
    EXPECT_NEAR(LifeOf(heal), 0.6f, kFrame + 1e-4f);
    EXPECT_EQ(Waiting(), 1u);
    // Counts objects made, not objects waiting: the critical hit and the heal shared a single one.
    EXPECT_EQ(ObjectPoolManager::gameObjPool["UIPopupText"].totalObjCount, 1);

    // Two at once are two objects, each back once.
    eng::GameObject* a = UIPopupText::PopupCreate(1, role, 1, PopupType::Damage);
    // The first of the pair takes the only waiting object, so this one has to be newly made.
    eng::GameObject* b = UIPopupText::PopupCreate(2, role, 1, PopupType::Damage);
    ASSERT_NE(a, b);
    LifeOf(a);
    // Both popups ran down together during the call before, so little or nothing is left to wait
    // for here. The final count of 2 means one return for each.
    LifeOf(b);
    EXPECT_EQ(Waiting(), 2u);
}

TEST_F(PopupTextTest, FrozenGameHoldsThePopups) {
    eng::GameObject* root = UIPopupText::PopupCreate(10, role, 1, PopupType::Damage);
    ASSERT_NE(root, nullptr);
    const eng::Vec3 start = Pos(root);
    eng::Time::SetTimeScale(0);
    // 120 frames are 2 s of real time, more than twice the 0.8 s life of a damage popup, yet
    // neither its life nor its position may advance.
    for (int i = 0; i < 120; ++i) engine.Frame(kFrame);
    EXPECT_TRUE(root->ActiveSelf());
    EXPECT_EQ(Pos(root), start);
}

TEST_F(PopupTextTest, InstalledAsTheCombatPopupAndDrawnOverTheUnit) {
    InstallPopupHooks();
    ASSERT_TRUE(CombatHooks::popupCreate);
    role->Attributes.SetHP(1000);
    // Leaves room for the whole heal: 400 + 250 stays below the maximum of 1000, so the popup
    // shows the full +250.
    role->SetHP(400);
    role->Heal(250);
    role->Popup(12345, -1, PopupType::Crit);
    role->Popup(87, 1, PopupType::Damage);
    role->Popup(0, 1, PopupType::Dodge);
    auto& pool = ObjectPoolManager::gameObjPool["UIPopupText"];
    // None of the four has ended, so no object could be reused. The list keeps them in the order
    // they were made, which the expected texts rely on.
    ASSERT_EQ(pool.allObject.size(), 4u);
    std::vector<std::string> texts;
    for (auto& ref : pool.allObject) texts.push_back(Popup(ref.Get())->text->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"+250", "12K", "87", "Dodge"}));
    // The unit's body stands where the popups spring out, nearer the camera than they are (units
    // and their health bars are drawn by depth): the popups must still be drawn over it.
    const std::string file = wgtest::TempDir("popup-body") + "/body.svg";
    {
        std::ofstream out(file);
        // One flat colour, so a pixel near a popup that is not magenta must come from its text or
        // shadow.
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\">"
               "<rect x=\"0\" y=\"0\" width=\"400\" height=\"400\" fill=\"#ff00ff\"/></svg>";
    }
    eng::GameObject* body = engine.Create("Body");
    body->transform().SetParent(&unit->transform(), false);
    // Puts the body at z -2 in the world, while the popups start between -1.0 and -0.6. With the
    // camera at z -10 the body is the nearer one, and drawing by depth alone would cover the text.
    body->transform().SetLocalPosition({0, 1.1f, -1});
    body->AddComponent<eng::SpriteRenderer>()->SetSprite(eng::Sprite::FromFile(file, "Body"));
    // 0.2 s is well inside the shortest life of 0.6 s, so all four popups are still on screen and
    // not yet faint.
    for (int i = 0; i < 12; ++i) engine.Frame(kFrame);
    Draw();
    std::filesystem::create_directories(WG_BINARY_DIR "/screens");
    EXPECT_TRUE(host.SaveScreenshot(WG_BINARY_DIR "/screens/popup_text.png"));
    const wgtest::Rgb magenta{255, 0, 255};
    for (auto& ref : pool.allObject) {
        SCOPED_TRACE(Popup(ref.Get())->text->text());
        eng::Vec3 s = eng::Camera::Main()->WorldToScreenPoint(ref->transform().Position());
        // Screen points count upward from the bottom and pixel rows downward from the top, hence
        // 540 - y. Magenta 150 pixels above the popup proves the body reaches around it; otherwise
        // plain background would be counted as text below.
        ASSERT_TRUE(At(int(s.x), 540 - int(s.y) - 150) == magenta) << "the body is around the popup";
        // Text (or its dark shadow) covers some of the body around the popup's centre.
        int text = 0;
        for (int dy = -10; dy <= 10; ++dy)
            for (int dx = -24; dx <= 24; ++dx) text += At(int(s.x) + dx, 540 - int(s.y) + dy) != magenta;
        // The window is 49 by 21 pixels, 1029 in all, so a little more than 20 covered pixels is a
        // low bar that even a short text such as 87 can pass.
        EXPECT_GT(text, 20) << "the popup is hidden behind the unit";
    }
}

TEST_F(PopupTextTest, AMissingTemplateIsReportedOnceAndSkipped) {
    const std::string saved = eng::Application::ResourcesPath();
    eng::Application::SetResourcesPath(wgtest::TempDir("no-popup"));
    eng::Resources::ClearCache();
    // An already loaded template or a waiting popup could still serve the call, so both the
    // resource cache and the pool are emptied after the path is changed.
    ObjectPoolManager::ClearPool();
    int lines = 0;
    // The lambda writes to a local counter, so the old sink is kept and put back before this
    // function returns.
    auto old = eng::Console::SetSink([&](eng::LogLevel l, std::string_view m) {
        if (l == eng::LogLevel::Error && m.find("UIPopupText") != std::string_view::npos) ++lines;
    });
    EXPECT_EQ(UIPopupText::PopupCreate(10, role, 1, PopupType::Damage), nullptr);
    // The first failure may log more than one line, so its count is taken as the measure instead
    // of expecting exactly 1.
    const int first = lines;
    // Asks for another kind than the first call did: the report is made once for the template, not
    // once for each kind.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(UIPopupText::PopupCreate(10, role, 1, PopupType::Heal), nullptr);
    eng::Console::SetSink(old);
    eng::Application::SetResourcesPath(saved);
    // Cleared again so that later tests load from the restored folder and not from what was cached
    // while it was empty.
    eng::Resources::ClearCache();
    EXPECT_GE(first, 1);
    EXPECT_EQ(lines, first) << "reported at the first popup only";
}

} // namespace
