// The tutorial in the main scene: what each step waits for and where its spotlight goes, what OK
// does, where it picks up after a restart, and that a tip holds the game exactly while it shows.
#include <optional>

#include "app/Scenes.h"
#include "battle/MainSceneFixture.h"
#include "battle/TutorialManager.h"
#include "combat/RoleController.h"
#include "combat/RoleSkill.h"
#include "engine/core/GameSpeed.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UITutoStep.h"

namespace {

using namespace wg;
using wgtest::BattleMaster;

// A missing object fails the test but still returns a zero vector, so the caller goes on without
// touching a null pointer.
eng::Vec3 ScreenOf(const char* name) {
    eng::GameObject* o = eng::World::Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? eng::Vec3(o->GetComponent<eng::RectTransform>()->ScreenPivot()) : eng::Vec3{};
}

// The depth from the camera is dropped, because Near measures in three dimensions and spotlight
// points lie at z 0.
eng::Vec3 CameraScreenOf(const eng::GameObject& o) {
    const eng::Vec3 s = eng::Camera::Main()->WorldToScreenPoint(o.transform().Position());
    return {s.x, s.y, 0};
}

// Allows for less than half a unit of rounding in layout and projection.
bool Near(eng::Vec3 a, eng::Vec3 b) { return eng::Vec3::Distance(a, b) < 0.5f; }

class Tutorial : public BattleMaster {
protected:
    // Set before a test calls Build; the other settings a test wants must likewise be in place by
    // then.
    void SetUp() override { tutorial = true; }
    void TearDown() override {
        // Scene options and freezes are global. A test that ends while a tip is open would
        // otherwise leave the next one frozen.
        SetMainSceneOptions(false, nullptr);
        eng::GameSpeed::Reset();
    }

    // Looked up anew on each call, because the manager removes itself when the tutorial ends; the
    // result is null from then on.
    TutorialManager* manager() { return eng::World::FindObjectOfType<TutorialManager>(); }
    UITutoStep* tip() { return UITutoStep::Showing(); }

    // Where the tip's spotlight is, on the screen.
    eng::Vec3 Spotlight() {
        // Needs a tip on screen, since the tip is used without a check.
        const eng::RectTransform* m = tip()->mask.Get();
        return eng::Vec3(m->ScreenPivot());
    }

    // OK tapped as a player taps it: pressed and released at its middle, which nothing covers.
    void TapOk() {
        // A failed assertion here returns from TapOk alone, so the calling test runs on and its
        // next checks fail as well.
        ASSERT_NE(tip(), nullptr);
        eng::Button* ok = tip()->btnOk.Get();
        const eng::Vec2 at = ok->GetComponent<eng::RectTransform>()->ScreenRect().Center();
        eng::GameObject* hit = eng::EventSystem::Raycast(at);
        bool onOk = false;
        // The topmost object hit may be a child of the button, such as its caption, so the parents
        // are searched up to the root for OK itself.
        for (const eng::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->Parent()) onOk |= &t->gameObject() == &ok->gameObject();
        ASSERT_TRUE(onOk) << "OK is covered at its middle";
        // Pressing and releasing at the same point makes a click go through the event system,
        // instead of calling the button's handler directly.
        eng::EventSystem::PointerDown(eng::EventSystem::kMousePointer, at);
        eng::EventSystem::PointerUp(eng::EventSystem::kMousePointer, at);
    }

    // Steps until the tip of `step` shows (the tutorial waits for it), within `frames`.
    ::testing::AssertionResult WaitForTip(int step, int frames) {
        // Runs no frame at all when a tip is already up. The step is compared afterwards, so the
        // tip of a wrong step is reported as such and not as a missing one.
        for (int i = 0; i < frames && !tip(); ++i) Step(1);
        if (!tip()) return ::testing::AssertionFailure() << "no tip for step " << step;
        if (!manager() || manager()->Step() != step)
            return ::testing::AssertionFailure() << "tip of step " << (manager() ? manager()->Step() : -1) << ", not " << step;
        return ::testing::AssertionSuccess();
    }
};

TEST(TutorialRules, StepKeysAndWhereAStoredStepResumes) {
    // The step number is padded with zeros to four digits.
    EXPECT_EQ(TutorialManager::TextKey(10), "KEY.Tutorial0010");
    EXPECT_EQ(TutorialManager::TextKey(90), "KEY.Tutorial0090");
    EXPECT_EQ(TutorialManager::TextKey(100), "KEY.Tutorial0100");
    // index is the position in the list of steps, which starts at 10 and goes up by tens: 40 is
    // the fourth step and has index 3.
    struct Case {
        int stored, index;
    };
    // The confirmed step is shown again; 80 as 70, since its assisting hero is gone after a
    // restart; anything that is no step starts over.
    for (const Case c : {Case{0, 0}, Case{10, 0}, Case{40, 3}, Case{70, 6}, Case{80, 6}, Case{90, 8}, Case{100, 9},
                         Case{55, 0}, Case{-10, 0}, Case{1000, 0}})
        EXPECT_EQ(TutorialManager::ResumeIndex(c.stored), c.index) << "stored " << c.stored;
}

// The horizontal position decides first: below 100 the box goes right, above 300 it goes left,
// whatever the height, so {50, 200} gives right. From 100 to 300 the height decides, up to 100
// giving the upper box and above it the lower. The limits themselves, 100 in height and 300
// across, belong to the upper box.
TEST(TutorialRules, TheTextBoxKeepsAwayFromTheSpotlight) {
    using A = UITutoStep::Anchors;
    const A upper{{0.1f, 0.5f}, {0.9f, 0.9f}, {0.5f, 1}}, lower{{0.1f, 0.1f}, {0.9f, 0.5f}, {0.5f, 0}};
    const A right{{0.5f, 0.1f}, {0.9f, 0.9f}, {1, 0.5f}}, left{{0.1f, 0.1f}, {0.5f, 0.9f}, {0, 0.5f}};
    struct Case {
        eng::Vec2 mask;
        A box;
    };
    for (const Case& c : {Case{{200, 0}, upper}, Case{{200, 100}, upper}, Case{{200, 101}, lower}, Case{{50, 200}, right},
                          Case{{-700, -300}, right}, Case{{99.9f, 0}, right}, Case{{301, 0}, left}, Case{{700, 400}, left},
                          Case{{300, 0}, upper}})
        EXPECT_EQ(UITutoStep::TextAnchors(c.mask), c.box) << c.mask.x << "," << c.mask.y;
}

// Where the tutorial stands once the main scene has started, for a stored step and progress.
struct Restart {
    const char* name;
    std::optional<int> stored;  // the "Tutorial" preference (none: never written)
    // A star in the Normal list is enough to make the tutorial superfluous, whatever step is
    // stored.
    bool clearedNormal;
    std::optional<int> step;  // the step waited for; none: the tutorial removed itself
};
// Lets the test framework print the case's name instead of the raw bytes of the struct.
void PrintTo(const Restart& r, std::ostream* os) { *os << r.name; }

class TutorialRestart : public Tutorial, public ::testing::WithParamInterface<Restart> {};

TEST_P(TutorialRestart, ResumesAtTheConfirmedStepOrGoes) {
    const Restart& r = GetParam();
    // Both the account and the stored step are prepared here, for Build to use. The missing
    // preference is deleted explicitly, because preferences may still hold a value from before.
    prepareAccount = [&](Server::User& u) {
        if (r.clearedNormal) u.userStage->normalStageStars->push_back(3);
        if (r.stored) eng::Prefs::SetInt("Tutorial", *r.stored);
        else eng::Prefs::DeleteKey("Tutorial");
    };
    Build();
    // Gives the manager its first frames, in which it either takes up its step or removes itself.
    Step(2);
    if (!r.step) {
        EXPECT_EQ(manager(), nullptr);
        // The manager being gone is not enough; these frames also show that no tip turns up late.
        Step(120);
        EXPECT_EQ(tip(), nullptr) << "no tip comes";
        return;
    }
    ASSERT_NE(manager(), nullptr);
    EXPECT_EQ(manager()->Step(), *r.step);
}

// The generator at the end puts each case's name into its test name, which therefore has to be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Stored, TutorialRestart,
                         ::testing::Values(Restart{"new", std::nullopt, false, 10}, Restart{"zero", 0, false, 10},
                                           Restart{"at40", 40, false, 40}, Restart{"at70", 70, false, 70},
                                           Restart{"at80shows70", 80, false, 70}, Restart{"at90", 90, false, 90},
                                           Restart{"odd", 33, false, 10}, Restart{"finished", 100, false, std::nullopt},
                                           Restart{"clearedNew", std::nullopt, true, std::nullopt},
                                           Restart{"clearedAt40", 40, true, std::nullopt}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Tutorial, ANewAccountForgetsAnEarlierTutorial) {
    // A player who finished the tutorial on this device makes a new account: it starts over.
    eng::Prefs::SetInt("Tutorial", 100);
    Build();
    EXPECT_FALSE(eng::Prefs::HasKey("Tutorial"));
    ASSERT_NE(manager(), nullptr);
    EXPECT_EQ(manager()->Step(), 10);
}

TEST_F(Tutorial, TheFirstTipWaitsForTheOpeningAndStartsTheBattle) {
    Build();
    ASSERT_NE(manager(), nullptr);
    EXPECT_TRUE(manager()->AwaitsFirstTip());
    // While the preparation screen's black hole still shows, the tip waits.
    eng::GameObject* hole = eng::World::Find("BlackHole");
    ASSERT_NE(hole, nullptr);
    // Ends when the tip appears or the hole has shrunk to nothing. A tip that came too early would
    // end the loop with the scale above 0 and fail the scale check below.
    while (tip() == nullptr && hole->transform().LocalScale().x != 0) {
        EXPECT_EQ(eng::Vec3{}, TutorialManager::Target(10));
        Step(1);
    }
    ASSERT_TRUE(WaitForTip(10, 2));
    EXPECT_EQ(hole->transform().LocalScale().x, 0.f);
    EXPECT_TRUE(Near(Spotlight(), ScreenOf("BattleButtonTuto")));
    EXPECT_TRUE(eng::GameSpeed::frozen());
    EXPECT_EQ(tip()->text->text(), Localization::GetString("KEY.Tutorial0010"));
    // Read before the tap, as starting the battle costs bread.
    const std::int64_t bread = Bread();
    TapOk();
    EXPECT_TRUE(gm().InBattle()) << "OK starts the battle";
    EXPECT_LT(Bread(), bread);
    // The preference holds the last confirmed step, 10, while the manager already waits for 20. A
    // restart at this point would show 10 again.
    EXPECT_EQ(eng::Prefs::GetInt("Tutorial", 0), 10);
    EXPECT_EQ(manager()->Step(), 20);
    EXPECT_EQ(tip(), nullptr);
    EXPECT_FALSE(eng::GameSpeed::frozen());
}

// Asks Target directly instead of playing through the steps. A zero vector is its answer for "not
// ready yet", so each step is checked with its object hidden and with it shown.
TEST_F(Tutorial, EachStepIsReadyWhenItsObjectShows) {
    Build();
    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    using T = TutorialManager;
    // 20, 40, 60, 70: the object's screen point once it shows, nothing while it is hidden.
    for (const auto& [step, name] : {std::pair{20, "EnemiesInfoText"}, std::pair{40, "Knob"}, std::pair{60, "B"}, std::pair{70, "Y"}}) {
        eng::GameObject* o = eng::World::Find(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_TRUE(Near(T::Target(step), ScreenOf(name))) << name;
        o->SetActive(false);
        EXPECT_EQ(T::Target(step), eng::Vec3{}) << name;
        o->SetActive(true);
    }
    // 30: the left warner before the right one.
    eng::Transform* field = gm().uiWave->transform().Parent();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->Find("WarnerCanvas/LeftWarner"), nullptr);
    eng::GameObject* left = &field->Find("WarnerCanvas/LeftWarner")->gameObject();
    eng::GameObject* right = &field->Find("WarnerCanvas/RightWarner")->gameObject();
    left->SetActive(false);
    right->SetActive(false);
    EXPECT_EQ(T::Target(30), eng::Vec3{});
    right->SetActive(true);
    EXPECT_TRUE(Near(T::Target(30), ScreenOf("RightWarner")));
    left->SetActive(true);
    EXPECT_TRUE(Near(T::Target(30), ScreenOf("LeftWarner")));
    // 50: only once the camera has left x 0.
    eng::Transform& cam = eng::Camera::Main()->transform();
    // Height and depth are kept, so that x alone decides whether step 50 is ready.
    const eng::Vec3 camAt = cam.Position();
    cam.SetPosition({0, camAt.y, camAt.z});
    EXPECT_EQ(T::Target(50), eng::Vec3{});
    cam.SetPosition({1.5f, camAt.y, camAt.z});
    EXPECT_TRUE(Near(T::Target(50), ScreenOf("A")));
    // 80: the assisting hero, through the camera.
    EXPECT_EQ(T::Target(80), eng::Vec3{});
    // Step 80 has no target until this call has put the assisting hero into the field.
    eng::GameObject* helper = T::SendHelper();
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(Near(T::Target(80), CameraScreenOf(*helper)));
    // 90 while the wave number shows; 100 once it is gone, on the starting hero.
    eng::Transform* bannerAt = gm().uiWave->transform().Find("WaveCanvas/Banner");
    ASSERT_NE(bannerAt, nullptr);
    eng::GameObject* banner = &bannerAt->gameObject();
    // Steps 90 and 100 exclude each other: the banner showing makes 90 ready and holds 100 back,
    // and hiding it turns both round.
    banner->SetActive(true);
    EXPECT_TRUE(Near(T::Target(90), ScreenOf("WaveNumber")));
    EXPECT_EQ(T::Target(100), eng::Vec3{});
    banner->SetActive(false);
    EXPECT_EQ(T::Target(90), eng::Vec3{});
    eng::GameObject* hero = eng::World::Find("C046");
    ASSERT_NE(hero, nullptr);
    // Heroes stand in the world and not on the canvas, so their point is found through the camera.
    EXPECT_TRUE(Near(T::Target(100), CameraScreenOf(*hero)));
}

TEST_F(Tutorial, TheAssistingHeroFightsBesideTheControlledOne) {
    Build();
    ASSERT_TRUE(gm().StartBattle());
    Step(3);
    Role* player = gm().PlayerRole.Get();
    // Counted before the helper comes, to show that it is a guest in the battle and never becomes
    // the account's own hero.
    const std::size_t heroes = account().Heroes.size();
    eng::GameObject* helper = TutorialManager::SendHelper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->Name(), "HeroTutoHelp");
    Role* role = helper->GetComponent<Role>();
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->ID(), 35);
    EXPECT_EQ(role->Side, RoleSide::Player);
    // It appears two units to the right of the controlled hero, at the same height.
    EXPECT_FLOAT_EQ(helper->transform().Position().x, player->transform().Position().x + 2);
    EXPECT_FLOAT_EQ(helper->transform().Position().y, player->transform().Position().y);
    // Without this check the loop below would pass for a hero with no skills at all.
    ASSERT_FALSE(role->skills.empty());
    for (const auto& s : role->skills) EXPECT_TRUE(s->autoUse);
    // Being listed among the battle's roles is what makes it part of the fight and not just an
    // object in the scene.
    EXPECT_NE(std::find_if(gm().Roles.begin(), gm().Roles.end(), [&](const auto& r) { return r.Get() == helper; }), gm().Roles.end());
    EXPECT_EQ(account().Heroes.size(), heroes) << "not part of the account";
    EXPECT_EQ(gm().PlayerRole.Get(), player) << "the player keeps the controlled hero";
    const RoleController* c = helper->GetComponent<RoleController>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->AutoMove()) << "it moves on its own";
}

TEST_F(Tutorial, TheGemGiftTopsUpOnlyAShortPurse) {
    Build();
    struct Case {
        int before, after;
    };
    // The limit is 50: 49 gems get the full gift and become 99, while 50 gems get nothing. The
    // gift is a fixed 50, not a filling up to 50.
    for (const Case c : {Case{30, 80}, Case{0, 50}, Case{49, 99}, Case{50, 50}, Case{60, 60}}) {
        ASSERT_TRUE(account().AddGem(c.before - account().Data->gem));
        // Index 8 is step 90. It is set again for each case because Confirm moves the manager on
        // to step 100.
        manager()->lastTutoIndex = 8;
        manager()->Confirm(90);
        EXPECT_EQ(account().Data->gem, c.after) << c.before;
        EXPECT_EQ(wgtest::LoadUserFile()->gem, c.after) << "saved";
        EXPECT_EQ(eng::Prefs::GetInt("Tutorial", 0), 90);
        EXPECT_EQ(manager()->Step(), 100);
    }
}

TEST_F(Tutorial, TheLastOkEndsTheTutorial) {
    Build();
    // Index 9 is step 100, the last in the list, so confirming it leaves no step to wait for.
    manager()->lastTutoIndex = 9;
    manager()->Confirm(100);
    EXPECT_EQ(eng::Prefs::GetInt("Tutorial", 0), 100);
    // Reloading reads the preferences from storage again, so the second check cannot be met by a
    // value held only in memory.
    eng::Prefs::Reload();
    EXPECT_EQ(eng::Prefs::GetInt("Tutorial", 0), 100) << "saved";
    // The manager is gone after the next frame, not at once within Confirm.
    Step(1);
    EXPECT_EQ(manager(), nullptr);
}

TEST_F(Tutorial, ATipHoldsTheGameOnlyWhileItShows) {
    Build();
    const eng::Vec3 at{400, 300, 0};
    bool ran = false, shownWhileRunning = false;
    // The action records whether the tip is still up while it runs, which shows the order of the
    // two handlers behind OK.
    UITutoStep* t = UITutoStep::Show("text", [&] {
        ran = true;
        shownWhileRunning = UITutoStep::Showing() != nullptr;
    }, nullptr, at);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(eng::GameSpeed::frozen());
    EXPECT_TRUE(Near(Spotlight(), at));
    EXPECT_EQ(t->btnOk->onClick.Count(), 2u) << "the tip's action, then closing";
    // A pause opened over the tip stays when the tip goes.
    eng::GameSpeed::Token pause = eng::GameSpeed::Freeze("pause");
    TapOk();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(shownWhileRunning) << "the action runs before the tip closes";
    EXPECT_EQ(tip(), nullptr);
    EXPECT_TRUE(eng::GameSpeed::frozen());
    // Exactly the pause is left, so the tip released its freeze once and did not take another with
    // it.
    EXPECT_EQ(eng::GameSpeed::openFreezes(), 1);
    eng::GameSpeed::Release(pause);
    EXPECT_FALSE(eng::GameSpeed::frozen());

    // A tip taken away without its OK (its pool cleared) lets the game go on too.
    ASSERT_NE(UITutoStep::Show("again", [] {}, nullptr, at), nullptr);
    EXPECT_TRUE(eng::GameSpeed::frozen());
    // The tip goes without its click handlers running, so the release has to come from the removal
    // of the tip itself. One frame is allowed for it.
    ObjectPoolManager::ClearPool();
    Step(1);
    EXPECT_FALSE(eng::GameSpeed::frozen());
}

TEST_F(Tutorial, ANewPlayerIsWalkedThroughTheFirstBattle) {
    SetMainSceneOptions(true, nullptr);  // the hero fights on its own, as the player would
    Build();
    int gemsBefore90 = 0;
    // Plays the steps in their listed order, each going from waiting to tip to OK. A step whose
    // condition is never met in real play ends the test at WaitForTip, after 6000 frames.
    for (const int step : TutorialManager::availableTuto) {
        ASSERT_TRUE(WaitForTip(step, 6000));
        EXPECT_TRUE(eng::GameSpeed::frozen()) << step;
        EXPECT_EQ(tip()->text->text(), Localization::GetString(TutorialManager::TextKey(step))) << step;
        EXPECT_FALSE(tip()->text->text().empty());
        // The game is frozen while the tip shows, so a target that moves with the battle is still
        // where the spotlight was put.
        EXPECT_TRUE(Near(Spotlight(), TutorialManager::Target(step))) << step;
        // Taken just before the tap, since the gift of step 90 depends on the purse at that
        // moment, and the battle may have changed it.
        if (step == 90) gemsBefore90 = account().Data->gem;
        TapOk();
        EXPECT_EQ(tip(), nullptr) << step;
        EXPECT_EQ(eng::Prefs::GetInt("Tutorial", 0), step);
        if (step == 70) {
            // The OK of step 70 sends the assisting hero, whom step 80 then points at.
            EXPECT_NE(eng::World::Find("HeroTutoHelp"), nullptr);
        }
        if (step == 90) {
            // 30 gems would become 80 and 60 would stay 60, so the check holds whatever the battle
            // has brought in.
            EXPECT_EQ(account().Data->gem, gemsBefore90 < 50 ? gemsBefore90 + 50 : gemsBefore90);
        }
    }
    Step(1);
    EXPECT_EQ(manager(), nullptr);
    EXPECT_FALSE(eng::GameSpeed::frozen());
}

} // namespace
