// The follow camera's modes (framing, look-ahead, height, size easing, target search), the shake
// (on, off, no drift), parallax offsets of background layers and background tiling.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera/Camera2DFollow.h"
#include "camera/CameraComponents.h"
#include "camera/CameraShake.h"
#include "camera/Parallaxing.h"
#include "camera/Tiling.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "skills/SkillHooks.h"

using namespace wg;
using eng::Vec3;

namespace {

constexpr float kDt = 1.f / 60;

// Fixture with a fresh engine and a tagged main camera at z -10 for each test. Time moves only
// through Frames, in steps of 1/60 s, which is why the tests can state expected positions as frame
// counts times speeds.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Preferences and the findHero callback are static, so they outlast the engine of a single
        // test. Clearing them keeps one test's camera mode or search function from reaching the
        // next.
        eng::Prefs::DeleteAll();
        Camera2DFollow::findHero = nullptr;
        cameraObj = engine.Create("Main Camera");
        cameraObj->SetTag("MainCamera");
        cam = cameraObj->AddComponent<eng::Camera>();
        cameraObj->transform().SetPosition({0, 0, -10});
    }
    // A test may install a lambda that refers to its own local variables; it must not stay
    // callable once the test body is over.
    void TearDown() override { Camera2DFollow::findHero = nullptr; }

    // A follow camera on the main camera, following a hero at the origin.
    Camera2DFollow* Follow() {
        // Sets the hero that MoveHero dereferences, so a test has to call Follow, or assign hero
        // itself, before it moves the hero.
        hero = engine.Create("Hero");
        auto* f = cameraObj->AddComponent<Camera2DFollow>();
        f->target = hero;
        return f;
    }
    // Runs whole engine frames: 30 make half a second, 120 make two seconds.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    Vec3 CamPos() const { return cameraObj->transform().Position(); }
    void MoveHero(float dx, float dy = 0) {
        Vec3 p = hero->transform().Position();
        hero->transform().SetPosition({p.x + dx, p.y + dy, p.z});
    }

    eng::Engine engine;
    eng::GameObject* cameraObj = nullptr;
    eng::Camera* cam = nullptr;
    eng::GameObject* hero = nullptr;
};

} // namespace

TEST_F(CameraTest, HardBattleModeSitsOnTheTargetAndNeverLooksAhead) {
    // Has to be stored before the first frame, because the component reads it in Start.
    eng::Prefs::SetInt(Camera2DFollow::kCameraModeKey, 2);
    Camera2DFollow* f = Follow();
    Frames(1);  // Start reads the stored feel
    f->SetBattleMode();
    for (int i = 0; i < 20; ++i) {
        // A step of 0.3 is ten times the soft feel's threshold. The look-ahead still stays at 0
        // because the hard feel's factor is 0, and with no damping the camera is on the hero in
        // the same frame.
        MoveHero(0.3f, 0.02f);
        Frames(1);
        EXPECT_NEAR(CamPos().x, hero->transform().Position().x, 1e-4);
        EXPECT_FLOAT_EQ(f->lookAheadPos.x, 0);
    }
    EXPECT_NEAR(CamPos().y, hero->transform().Position().y, 1e-4);
    EXPECT_FLOAT_EQ(CamPos().z, -10) << "the follow never changes the camera's z";
}

TEST_F(CameraTest, SoftBattleModeLooksAheadAndReturnsAtItsSpeed) {
    eng::Prefs::SetInt(Camera2DFollow::kCameraModeKey, 0);
    Camera2DFollow* f = Follow();
    Frames(1);
    f->SetBattleMode();
    for (int i = 0; i < 10; ++i) {
        MoveHero(-0.05f);  // above the soft threshold of 0.03 per frame
        Frames(1);
    }
    EXPECT_FLOAT_EQ(f->lookAheadPos.x, -5) << "look-ahead in the direction of movement";
    Frames(30);  // stopped for half a second: 5 units per second back toward 0
    EXPECT_NEAR(f->lookAheadPos.x, -2.5f, 1e-3);
    // The remaining 2.5 units need 30 frames at 5 units per second. The extra frame absorbs
    // rounding, and the value stops at 0 without passing it.
    Frames(31);
    EXPECT_FLOAT_EQ(f->lookAheadPos.x, 0);

    // Movement at or below the threshold counts as standing still.
    MoveHero(0.025f);
    Frames(1);
    EXPECT_FLOAT_EQ(f->lookAheadPos.x, 0);
    // The camera smooths toward the hero rather than jumping (damping 1 s).
    EXPECT_GT(std::fabs(CamPos().x - hero->transform().Position().x), 0.01f);
}

TEST_F(CameraTest, BattleFeelsAndUnknownStoredValue) {
    struct Case {
        int stored;
        float lookAhead, returnSpeed, threshold, damping;
    };
    // Rows are soft, medium and hard, with the columns in the order of Case's fields.
    const Case cases[] = {{0, 5, 5, 0.03f, 1}, {1, 2.5f, 10, 0, 0.5f}, {2, 0, 20, 0, 0}};
    for (const Case& c : cases) {
        eng::Prefs::SetInt(Camera2DFollow::kCameraModeKey, c.stored);
        // Each case gets a new component, since the stored feel is read once in Start. These
        // cameras have no target; only the settings are compared.
        auto* obj = engine.Create("Cam");
        auto* f = obj->AddComponent<Camera2DFollow>();
        Frames(1);
        // Waiting mode comes first to give a known framing, so whatever differs afterwards was set
        // by the battle mode. The unknown value at the end relies on the same order.
        f->SetWaitingMode();
        f->SetBattleMode();
        EXPECT_FLOAT_EQ(f->camSize, 3.79f) << c.stored;
        EXPECT_FLOAT_EQ(f->lookAheadFactor, c.lookAhead) << c.stored;
        EXPECT_FLOAT_EQ(f->lookAheadReturnSpeed, c.returnSpeed) << c.stored;
        EXPECT_FLOAT_EQ(f->lookAheadMoveThreshold, c.threshold) << c.stored;
        EXPECT_FLOAT_EQ(f->damping, c.damping) << c.stored;
        EXPECT_FALSE(f->staticY);
    }
    // No preference: medium.
    eng::Prefs::DeleteKey(Camera2DFollow::kCameraModeKey);
    auto* f = engine.Create("Cam")->AddComponent<Camera2DFollow>();
    Frames(1);
    EXPECT_EQ(f->battleModeType, CameraBattleMode::medium);
    // A stored value outside the three feels leaves the framing as it was.
    eng::Prefs::SetInt(Camera2DFollow::kCameraModeKey, 7);
    f = engine.Create("Cam")->AddComponent<Camera2DFollow>();
    Frames(1);
    f->SetWaitingMode();
    f->SetBattleMode();
    // 3.5 and a look-ahead of 0 are what waiting mode left behind: with the stored 7,
    // SetBattleMode changed neither.
    EXPECT_FLOAT_EQ(f->camSize, 3.5f);
    EXPECT_FLOAT_EQ(f->lookAheadFactor, 0);
}

TEST_F(CameraTest, ModeChangedInOptionsAppliesAtTheNextBattleStart) {
    eng::Prefs::SetInt(Camera2DFollow::kCameraModeKey, 1);
    Camera2DFollow* f = Follow();
    Frames(1);
    f->SetBattleMode();
    // The step changes the stored value and battleModeType but not the framing fields. Those still
    // show medium's 2.5 until the battle mode is set again below.
    f->StepBattleMode(+1);  // medium -> hard, stored at once
    EXPECT_EQ(eng::Prefs::GetInt(Camera2DFollow::kCameraModeKey, -1), 2);
    EXPECT_FLOAT_EQ(f->lookAheadFactor, 2.5f) << "the running stage keeps its framing";
    f->SetWaitingMode();
    f->SetBattleMode();
    EXPECT_FLOAT_EQ(f->lookAheadFactor, 0);
    EXPECT_FLOAT_EQ(f->damping, 0);
    // The three feels form a ring: a step up from hard (2) gives soft (0), and a step down from
    // soft gives hard again.
    f->StepBattleMode(+1);
    EXPECT_EQ(f->battleModeType, CameraBattleMode::soft) << "cycles round";
    f->StepBattleMode(-1);
    EXPECT_EQ(f->battleModeType, CameraBattleMode::hard);
}

TEST_F(CameraTest, MenuModeJumpsToItsHeightAndKeepsIt) {
    Camera2DFollow* f = Follow();
    Frames(1);
    // Off in all three axes, so the checks can tell which ones the mode resets. No frame runs
    // before they are made: the jump happens inside SetMenuMode itself.
    cameraObj->transform().SetPosition({3, -2, -4});
    f->SetMenuMode();
    EXPECT_FLOAT_EQ(CamPos().y, 0.4f);
    EXPECT_FLOAT_EQ(CamPos().z, -10);
    EXPECT_FLOAT_EQ(CamPos().x, 3) << "only height and z jump";
    MoveHero(1, 3);
    // Two seconds are twenty times the damping time, enough for x to settle on the hero at 1. The
    // hero's height of 3 must have no effect.
    Frames(120);
    EXPECT_FLOAT_EQ(CamPos().y, 0.4f);
    EXPECT_NEAR(CamPos().x, 1, 1e-3) << "x follows with damping 0.1";
}

TEST_F(CameraTest, WaitingModeFollowsHeightWithinLimits) {
    Camera2DFollow* f = Follow();
    Frames(1);
    f->SetWaitingMode();
    // The hero's height goes 0, 5, -5, 0.5. The first two moves leave the allowed range above and
    // below, so the camera stops at maxY and minY; the last lies inside it and is followed
    // exactly.
    MoveHero(0, 5);
    Frames(120);
    EXPECT_FLOAT_EQ(CamPos().y, f->maxY);
    MoveHero(0, -10);
    Frames(120);
    EXPECT_FLOAT_EQ(CamPos().y, f->minY);
    MoveHero(0, 5.5f);  // hero at 0.5
    Frames(120);
    EXPECT_NEAR(CamPos().y, 0.5f, 1e-3);
}

TEST_F(CameraTest, FatalityFollowsTheVictimAndEasesToTheCloseUp) {
    Camera2DFollow* f = Follow();
    cam->orthographicSize = 3.79f;
    Frames(1);
    auto* victim = engine.Create("Victim");
    victim->transform().SetPosition({6, 1, 0});
    // Replaces the hero that Follow set as target, so the camera leaves the origin for the victim
    // at (6, 1).
    f->SetFatalityMode(victim);
    EXPECT_EQ(f->target.Get(), victim);
    Frames(10);
    EXPECT_NEAR(CamPos().x, 6, 1e-3) << "damping 0.01: there almost at once";
    EXPECT_NEAR(CamPos().y, 1, 1e-3);

    // The size eases by frame time x 0.8 of the remaining gap per frame.
    f->SetMenuMode();
    // Read here instead of assuming 3.79, because frames have already run since the size was set.
    // The next frame closes 1/60 x 0.8, about 1.3 percent, of the gap to 1.5.
    float before = cam->orthographicSize;
    Frames(1);
    EXPECT_NEAR(cam->orthographicSize, before + (1.5f - before) * (kDt * 0.8f), 1e-5);
    // Easing by a share of the gap never arrives by itself: after 600 frames a gap of 2.29 would
    // still be about 0.0007. Exact equality holds only because of the snap.
    Frames(600);
    EXPECT_EQ(cam->orthographicSize, 1.5f) << "snaps to the target within 0.01";
}

TEST_F(CameraTest, WithoutTargetSearchesTheHeroTwiceASecond) {
    auto* f = cameraObj->AddComponent<Camera2DFollow>();
    int searches = 0;
    eng::GameObject* found = nullptr;
    // Captures by reference, so the test can change what the search finds while the camera is
    // running.
    Camera2DFollow::findHero = [&]() -> eng::GameObject* {
        ++searches;
        return found;
    };
    cam->orthographicSize = 5;
    // Differs from the current size of 5 on purpose: if the easing ran without a target, the size
    // would visibly move.
    f->camSize = 1;
    // One second at two searches per second gives two or three calls, depending on whether one
    // falls on the first frame.
    Frames(60);
    EXPECT_GE(searches, 2);
    EXPECT_LE(searches, 3);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5) << "nothing else happens without a target";
    hero = engine.Create("Hero");
    hero->transform().SetPosition({4, 0, 0});
    found = hero;
    // Just over half a second, so at least one search falls into it after the hero has become
    // available.
    Frames(31);
    EXPECT_EQ(f->target.Get(), hero);
    EXPECT_FLOAT_EQ(f->lookAheadPos.x, 0) << "finding the hero is not a movement";
    // A destroyed target is searched again.
    engine.Destroy(hero);
    // Cleared together with the hero; otherwise the next search would hand the camera a pointer to
    // a destroyed object.
    found = nullptr;
    Frames(2);
    EXPECT_EQ(f->target.Get(), nullptr);
    const int before = searches;
    // Two thirds of a second, longer than the pause between two searches.
    Frames(40);
    EXPECT_GT(searches, before);
}

TEST_F(CameraTest, StaticPositionReplacesTheTarget) {
    Camera2DFollow* f = Follow();
    Frames(1);
    f->SetWaitingMode();
    f->staticPosition = {-3, 0, 0};
    // Takes the hero to x = 10, far from the static position, so ending at -3 cannot come from
    // following the target.
    MoveHero(10);
    Frames(120);
    EXPECT_NEAR(CamPos().x, -3, 1e-3);
}

// ---- shake

TEST_F(CameraTest, ShakeImpulseJittersForItsDurationThenLeavesTheCameraExactlyWhereItWas) {
    // The shake sits on an object of its own and moves the main camera, as the positions below
    // show.
    auto* shake = engine.Create("GM")->AddComponent<CameraShake>();
    cameraObj->transform().SetPosition({2, 0.5f, -10});
    Frames(1);
    std::vector<Vec3> drawn;
    // Records the position during the Render phase, which is what a frame is drawn with. The hook
    // refers to the local vector, so it relies on no frame running after the test body ends.
    engine.AddPhaseHook(eng::Phase::Render, [&] { drawn.push_back(CamPos()); });
    Frames(3);
    for (const Vec3& p : drawn) EXPECT_EQ(p, (Vec3{2, 0.5f, -10})) << "no shake, no offset";
    drawn.clear();

    CameraShake::Request(0.1f, 0.1f);  // the arguments are not used: the impulse settings are
    EXPECT_TRUE(shake->ImpulseActive());
    // Six frames are 0.1 s, still inside the 0.15 s impulse, so the camera should be displaced
    // throughout.
    Frames(6);
    int moved = 0;
    for (const Vec3& p : drawn) {
        moved += p != Vec3{2, 0.5f, -10};
        // The strength limits x and y separately, not the length of the offset. The small margin
        // allows for float rounding around the resting position.
        EXPECT_LE(std::fabs(p.x - 2), shake->impulseStrength + 1e-6f);
        EXPECT_LE(std::fabs(p.y - 0.5f), shake->impulseStrength + 1e-6f);
        EXPECT_FLOAT_EQ(p.z, -10);
    }
    // Leaves room for one of the six frames, since a random offset may happen to land on the
    // resting position.
    EXPECT_GE(moved, 5) << "the drawn frames are shaken";
    Frames(10);  // past the 0.15 s impulse
    EXPECT_FALSE(shake->ImpulseActive());
    drawn.clear();
    Frames(2);
    for (const Vec3& p : drawn) EXPECT_EQ(p, (Vec3{2, 0.5f, -10}));
    EXPECT_EQ(shake->AppliedOffset(), Vec3{});

    // Without an enabled shake component a request does nothing.
    shake->SetEnabled(false);
    CameraShake::Request(1, 1);
    EXPECT_FALSE(shake->ImpulseActive());
}

TEST_F(CameraTest, SkillShakeRequestsReachTheSceneShake) {
    // The installed hook looks for the shake when it is called, not when it is installed. The same
    // hook therefore does nothing before the component exists, reaches it afterwards and is
    // harmless once it has been destroyed.
    InstallCameraShakeHook();
    ASSERT_TRUE(SkillHooks::cameraShake);
    SkillHooks::cameraShake(0.3f, 0.2f);  // no shake component yet: nothing happens
    auto* shake = engine.Create("GM")->AddComponent<CameraShake>();
    Frames(1);
    EXPECT_FALSE(shake->ImpulseActive());
    SkillHooks::cameraShake(0.3f, 0.2f);
    EXPECT_TRUE(shake->ImpulseActive());
    engine.DestroyImmediate(&shake->gameObject());
    SkillHooks::cameraShake(0.3f, 0.2f);  // a destroyed component is not reached
    EXPECT_EQ(CameraShake::Current(), nullptr);
}

TEST_F(CameraTest, ShakeLengthKeepsFiringUntilItRunsOut) {
    auto* shake = engine.Create("GM")->AddComponent<CameraShake>();
    Frames(1);
    shake->shakeLength = 0.5f;
    // 25 frames use 0.417 s of the 0.5 s, so about 0.083 s is left.
    Frames(25);  // under 0.5 s
    EXPECT_TRUE(shake->ImpulseActive());
    EXPECT_GT(shake->shakeLength, 0);
    // Six more frames bring the total to 0.517 s and use up the length. The other ten last 0.167
    // s, longer than the 0.15 s of an impulse started at the very end.
    Frames(6 + 10);  // shakeLength gone, then the last impulse
    EXPECT_LE(shake->shakeLength, 0);
    EXPECT_FALSE(shake->ImpulseActive());
}

TEST_F(CameraTest, DoShakeNeedsAnAmountAndStopShakePutsTheCameraBack) {
    auto* shake = engine.Create("GM")->AddComponent<CameraShake>();
    Frames(1);
    shake->shakeAmount = 0;
    shake->DoShake();
    engine.Frame(kDt);
    EXPECT_EQ(shake->AppliedOffset(), Vec3{});
    // The first argument is the amount, which limits the offset checked below to 0.2; the second
    // is the duration, so after five frames the shake is still going.
    shake->ShakeFor(0.2f, 1.f);
    Frames(5);
    EXPECT_NE(shake->AppliedOffset(), Vec3{});
    EXPECT_LE(std::fabs(CamPos().x), 0.2f);
    shake->StopShake();
    // Checked before another frame runs: StopShake itself takes the offset off the camera.
    EXPECT_EQ(CamPos(), (Vec3{0, 0, -10}));
    Frames(3);
    EXPECT_EQ(CamPos(), (Vec3{0, 0, -10})) << "the repetition is cancelled";
}

TEST(CameraShakeDrift, ShakeDoesNotDriftTheFollow) {
    // The same follow twice, once shaken throughout: the camera ends in the same place.
    auto run = [](bool shaken) {
        // Each run has its own engine, so the calm and the shaken scene share no objects. The
        // position is returned by value and outlives the engine.
        eng::Engine e;
        auto* camObj = e.Create("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->AddComponent<eng::Camera>();
        auto* heroObj = e.Create("Hero");
        auto* f = camObj->AddComponent<Camera2DFollow>();
        f->target = heroObj;
        auto* shake = e.Create("GM")->AddComponent<CameraShake>();
        e.Frame(kDt);
        f->SetWaitingMode();
        for (int i = 0; i < 120; ++i) {
            heroObj->transform().SetPosition({0.05f * i, 0.01f * i, 0});
            // Fires 24 times, 5 frames or 0.083 s apart, which is shorter than an impulse, so the
            // shaking does not pause while the hero moves.
            if (shaken && i % 5 == 0) shake->Shake(0, 0);
            e.Frame(kDt);
        }
        // Half a second without new shakes lets the last impulse run out, so no offset is left in
        // the compared position. Both runs get the same number of frames, so any smoothing still
        // under way is equal in them.
        for (int i = 0; i < 30; ++i) e.Frame(kDt);
        return camObj->transform().Position();
    };
    // A fixed seed makes the jitter the same in each execution of the test.
    eng::Random::InitState(1);
    Vec3 calm = run(false);
    Vec3 shaken = run(true);
    EXPECT_FLOAT_EQ(shaken.x, calm.x);
    EXPECT_FLOAT_EQ(shaken.y, calm.y);
}

// ---- parallax

TEST_F(CameraTest, ParallaxMovesEachLayerByItsDepthTimesTheCameraMovement) {
    struct Case {
        float layerZ, smoothing, camMove, expected;
    };
    // The expected shift is layer z x min(1, smoothing / 60) x camera movement. For {2, 30, 1}
    // that is 2 x 0.5 x 1 = 1, for the last row 3 x 1 x -0.5 = -1.5.
    const Case cases[] = {
        {2, 60, 1, 2},      // smoothing x frame time = 1: full depth factor
        {2, 30, 1, 1},      // factor 0.5
        {2, 600, 1, 2},     // clamped to 1
        {0, 60, 1, 0},      // depth 0 stays with the battlefield
        {-1, 60, 1, -1},    // in front: moves against the camera
        {3, 60, -0.5f, -1.5f},
    };
    for (const Case& c : cases) {
        auto* layer = engine.Create("Layer");
        layer->transform().SetPosition({5, 1, c.layerZ});
        auto* px = engine.Create("Backgrounds")->AddComponent<Parallaxing>();
        px->backgrounds = {layer};
        px->smoothing = c.smoothing;
        cameraObj->transform().SetPosition({0, 0, -10});
        // This frame must come before the camera moves: it lets the component fill its scales and
        // take the camera's starting position, from which the next movement is measured.
        Frames(1);
        ASSERT_EQ(px->parallaxScales.size(), 1u);
        EXPECT_FLOAT_EQ(px->parallaxScales[0], -c.layerZ);
        cameraObj->transform().SetPosition({c.camMove, 0, -10});
        Frames(1);
        Vec3 p = layer->transform().Position();
        EXPECT_NEAR(p.x, 5 + c.expected, 1e-5) << "z " << c.layerZ << " smoothing " << c.smoothing;
        EXPECT_FLOAT_EQ(p.y, 1);
        EXPECT_FLOAT_EQ(p.z, c.layerZ);
        Frames(1);
        EXPECT_NEAR(layer->transform().Position().x, 5 + c.expected, 1e-5) << "no movement, no offset";
        // Layer and component go before the next case puts the camera back to 0; a remaining
        // component would take that jump for a movement.
        engine.DestroyImmediate(layer);
        engine.DestroyImmediate(&px->gameObject());
    }
}

TEST_F(CameraTest, ParallaxSkipsADestroyedLayer) {
    auto* a = engine.Create("A");
    auto* b = engine.Create("B");
    a->transform().SetPosition({0, 0, 1});
    b->transform().SetPosition({0, 0, 2});
    auto* px = engine.Create("Backgrounds")->AddComponent<Parallaxing>();
    px->backgrounds = {a, b};
    px->smoothing = 60;
    Frames(1);
    // Destroyed after the scales were set up, so the list keeps a dead first entry. The second
    // layer must still use its own scale: it moves by 2, where the first one's scale would give 1.
    engine.DestroyImmediate(a);
    cameraObj->transform().SetPosition({1, 0, -10});
    Frames(1);
    EXPECT_FLOAT_EQ(b->transform().Position().x, 2);
}

// ---- tiling

TEST_F(CameraTest, TilingPlacesACopyBesideItselfAsTheViewNearsAnEdge) {
    cam->orthographicSize = 1;  // half view = 1 x 1920 / 1080 without a screen
    // Copies are placed under the tile's parent, so its child count tells how many tiles there
    // are.
    auto* parent = engine.Create("Background");
    auto* tile = engine.Create("Hills");
    tile->transform().SetParent(&parent->transform(), false);
    auto* t = tile->AddComponent<Tiling>();
    // Set by hand because the tile has no sprite to measure. Centred on 0, the tile reaches from
    // -10 to 10.
    t->spriteWidth = 20;
    t->reverseScale = true;
    Frames(2);
    EXPECT_FALSE(t->hasARightBuddy);
    EXPECT_FALSE(t->hasALeftBuddy);
    EXPECT_EQ(parent->transform().Children().size(), 1u);

    // Right trigger: 0 + 10 - 1.78 - 2 = 6.22.
    cameraObj->transform().SetPosition({6.1f, 0, -10});
    Frames(1);
    EXPECT_FALSE(t->hasARightBuddy);
    cameraObj->transform().SetPosition({6.3f, 0, -10});
    Frames(1);
    ASSERT_TRUE(t->hasARightBuddy);
    ASSERT_EQ(parent->transform().Children().size(), 2u);
    // Copies are appended, so index 1 is the new one. It stands one tile width from the original:
    // 0 + 20.
    eng::GameObject& copy = parent->transform().Children()[1]->gameObject();
    EXPECT_FLOAT_EQ(copy.transform().Position().x, 20);
    EXPECT_FLOAT_EQ(copy.transform().LocalScale().x, -1) << "mirrored copy";
    auto* ct = copy.GetComponent<Tiling>();
    ASSERT_NE(ct, nullptr);
    // The copy knows the original as its left neighbour; without that mark it would put another
    // tile on top of it.
    EXPECT_TRUE(ct->hasALeftBuddy);
    EXPECT_FALSE(ct->hasARightBuddy);

    Frames(5);
    EXPECT_EQ(parent->transform().Children().size(), 2u) << "one copy per side";
    // The copy extends the strip further as the camera goes on.
    cameraObj->transform().SetPosition({26.5f, 0, -10});
    Frames(2);
    ASSERT_EQ(parent->transform().Children().size(), 3u);
    EXPECT_FLOAT_EQ(parent->transform().Children()[2]->gameObject().transform().Position().x, 40);
    // Left of the original.
    cameraObj->transform().SetPosition({-6.3f, 0, -10});
    Frames(2);
    EXPECT_TRUE(t->hasALeftBuddy);
    ASSERT_EQ(parent->transform().Children().size(), 4u);
    EXPECT_FLOAT_EQ(parent->transform().Children()[3]->gameObject().transform().Position().x, -20);
}

TEST_F(CameraTest, TilingWithoutWidthMakesNoCopies) {
    // The tile has neither a sprite nor a spriteWidth. With a width of 0 a copy would land on the
    // tile itself, so none may be made.
    auto* tile = engine.Create("Hills");
    auto* t = tile->AddComponent<Tiling>();
    Frames(3);
    EXPECT_FALSE(t->hasARightBuddy);
    EXPECT_FALSE(t->hasALeftBuddy);
    EXPECT_EQ(engine.Find("Hills"), tile);
}
