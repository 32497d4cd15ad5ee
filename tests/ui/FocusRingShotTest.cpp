// The focus ring drawn on the screens a keyboard or a gamepad drives (the preparation screen, the
// options, the chapter list, the comfort settings) and the controls screen waiting for a key and asking about a
// conflict, at every shipped screen shape in both shipped languages. Each shot checks that the
// ring is drawn around the focused control and that no label shows a raw key or runs out of its
// box; each is written to <build>/screens/focus-<screen>-<w>x<h>-<lang>.png.
#include <filesystem>
#include <tuple>

#include "battle/MainSceneFixture.h"
#include "engine/app/AppHost.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/Navigation.h"
#include "engine/ui/RectTransform.h"
#include "ui/ScreenHooks.h"
#include "ui/UIBindings.h"
#include "ui/UIDialog.h"

namespace {

using namespace wg;
using eng::Key;
namespace fs = std::filesystem;
using Shape = std::tuple<int, int, std::string>;

// Walks through the menus of the main scene with fed key presses, in one long test per screen
// shape and language, and stops at each screen for a shot. Every stretch starts from the focus the
// one before it left, so the order of the presses is part of the test, and a changed layout can
// break the steps after it. Shot saves the picture, then reads the pixels back to look for the
// ring and goes through the screen's labels. Bindings, navigation and preferences are static and
// outlive the fixture, so they are reset around each run.
class FocusRingShot : public wgtest::BattleMaster, public ::testing::WithParamInterface<Shape> {
protected:
    // The window gets its size here, from the test's parameter. A failure to open it is reported
    // by Ok() in SetUp.
    FocusRingShot() : host({.headless = true, .width = std::get<0>(GetParam()), .height = std::get<1>(GetParam())}) {}
    void SetUp() override {
        ASSERT_TRUE(host.Ok()) << host.Error();
        // Set before the test calls Build, so the scene comes up in this language.
        eng::Prefs::SetString("Language", std::get<2>(GetParam()));
        // Stored bindings from elsewhere could change what the pressed keys do.
        eng::Prefs::DeleteKey(eng::BindingTable::kPrefsKey);
    }
    void TearDown() override {
        eng::Input::ResetBindings();
        eng::Input::Reset();
        eng::Navigation::Reset();
        eng::Navigation::onBack = nullptr;
        BattleScreens::Reset();
        eng::Prefs::DeleteKey("Language");
        eng::Prefs::DeleteKey(eng::BindingTable::kPrefsKey);
    }
    // Key down and key up each get a frame of their own, so a repeated call counts as a new press
    // and not as one key held.
    void Press(Key k) {
        eng::Input::FeedKey(k, true);
        host.Frame();
        eng::Input::FeedKey(k, false);
        host.Frame();
    }
    std::string Focus() const {
        eng::GameObject* go = eng::Navigation::Focused();
        std::string p;
        for (eng::Transform* t = go ? &go->transform() : nullptr; t && t->Parent(); t = t->Parent())
            p = t->gameObject().Name() + (p.empty() ? "" : "/" + p);
        return go ? p : "<none>";
    }
    // Checks before each press, so it presses nothing if the focus is already there, and gives up
    // after n presses.
    bool MoveTo(Key k, const std::string& path, int n = 12) {
        for (int i = 0; i < n && Focus() != path; ++i) Press(k);
        return Focus() == path;
    }
    void Shot(const std::string& name, eng::GameObject& screen) {
        for (int i = 0; i < 3; ++i) host.Frame();
        const int w = std::get<0>(GetParam()), h = std::get<1>(GetParam());
        fs::create_directories(WG_BINARY_DIR "/screens");
        const std::string file = std::string(WG_BINARY_DIR "/screens/focus-") + name + "-" + std::to_string(w) + "x" +
                                 std::to_string(h) + "-" + std::get<2>(GetParam()) + ".png";
        ASSERT_TRUE(host.SaveScreenshot(file));
        // The ring: gold, just left of the focused control's middle.
        eng::GameObject* f = eng::Navigation::Focused();
        ASSERT_NE(f, nullptr) << name;
        const eng::Rect r = f->GetComponent<eng::RectTransform>()->ScreenRect();
        // Scales with the screen's height but not below 0.5: 1 at 1080 and about 0.67 at 720.
        const float k = std::max(0.5f, h / 1080.f);
        // The rect measures y from the bottom and the pixel rows count from the top. With h 1080,
        // r.y 100 and r.h 40, the middle lies in row 960.
        const int y = static_cast<int>(h - (r.y + r.h / 2));
        const std::vector<uint8_t> px = host.renderer()->ReadPixels();
        bool gold = false;
        // Searches from 12 scaled pixels left of the control up to its edge, which is 8 pixels at
        // 720, and stops at the first match.
        for (int x = static_cast<int>(r.x - 12 * k); x <= static_cast<int>(r.x) && !gold; ++x) {
            // A control close to the screen's left edge would otherwise give a negative index.
            if (x < 0) continue;
            // Pixels lie row by row with four bytes each.
            const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // The match is exact, so a ring blended with what lies behind it would not be found.
            gold = p[0] == 251 && p[1] == 207 && p[2] == 24;
        }
        EXPECT_TRUE(gold) << name << ": no ring left of the focused control at y " << y;
        std::vector<eng::Label*> labels;
        screen.GetComponentsInChildren(labels);
        for (eng::Label* l : labels) {
            // Labels that are hidden, disabled or empty draw nothing that could overflow.
            if (!l->gameObject().ActiveInHierarchy() || !l->enabled() || l->text().empty()) continue;
            const std::string where = name + ": " + l->gameObject().Name() + " \"" + l->text() + "\"";
            EXPECT_EQ(l->text().find("KEY."), std::string::npos) << where;
            const eng::Rect box = l->GetComponent<eng::RectTransform>()->ScreenRect();
            const eng::Vec2 drawn = l->RenderedSize();
            // Two pixels of slack keep rounding from failing the check.
            EXPECT_LE(drawn.x, box.w + 2) << where << " is wider than its box";
            EXPECT_LE(drawn.y, box.h + 2) << where << " is taller than its box";
        }
    }
    // Climbs to the object just below the topmost one, which is the whole screen or dialog the
    // component sits in. A component without a parent gives its own object.
    static eng::GameObject& Root(eng::Component& c) {
        eng::Transform* t = &c.transform();
        while (t->Parent() && t->Parent()->Parent()) t = t->Parent();
        return t->gameObject();
    }
    eng::AppHost host;
};

TEST_P(FocusRingShot, PreparationOptionsChaptersAndControls) {
    // Fills the stage progress with three stars in each of 41 entries. The account may come
    // without a userStage, so one is made first.
    prepareAccount = [](Server::User& u) {
        if (!u.userStage) u.userStage = std::make_unique<Server::UserStage>();
        u.userStage->normalStageStars = std::vector<std::uint32_t>(41, 3);
    };
    Build();
    BattleScreens::Reset();
    InstallScreenHooks();
    eng::Input::ResetBindings();
    eng::Navigation::Reset();
    host.Frame();

    Press(Key::DownArrow);
    // If Down alone does not reach the button, Right is tried from wherever Down ended.
    ASSERT_TRUE(MoveTo(Key::DownArrow, "StageBar/Start") || MoveTo(Key::RightArrow, "StageBar/Start")) << Focus();
    Shot("preparation", gm().uiPrepare->gameObject());

    Press(Key::LeftArrow);
    ASSERT_EQ(Focus(), "StageBar/Chapters");
    Press(Key::Enter);
    // Moves the focus well into the list before the shot.
    for (int i = 0; i < 5; ++i) Press(Key::DownArrow);
    eng::GameObject* chapters = engine.Find("UIChapterSelector");
    ASSERT_NE(chapters, nullptr);
    Shot("chapters", *chapters);
    // Closes the chapter list. The next Escape then meets no open screen and opens the options.
    Press(Key::Escape);

    Press(Key::Escape);  // the options
    ASSERT_TRUE(MoveTo(Key::DownArrow, "Window/Row3/Down")) << Focus();
    Press(Key::RightArrow);
    eng::GameObject* options = engine.Find("UIOptions");
    ASSERT_NE(options, nullptr);
    Shot("options", *options);

    ASSERT_TRUE(MoveTo(Key::UpArrow, "Window/Comfort"));
    ASSERT_TRUE(MoveTo(Key::LeftArrow, "Window/Controls", 2));
    Press(Key::Enter);
    UIBindings* b = eng::World::FindObjectOfType<UIBindings>();
    ASSERT_NE(b, nullptr);
    Press(Key::DownArrow);
    Press(Key::Enter);
    // Enter must have put the row into waiting, or the X below would not be taken as its new key.
    ASSERT_TRUE(b->Waiting());
    Shot("controls-waiting", Root(*b));
    Press(Key::X);  // skill 2's key: the conflict dialog
    UIDialog* d = UIDialog::Open();
    ASSERT_NE(d, nullptr);
    Shot("controls-conflict", Root(*d));

    Press(Key::Escape);  // the dialog's Cancel
    Press(Key::Escape);  // the controls close
    // Closing the controls has to give the focus back to the options, close enough to Comfort for
    // two presses to reach it.
    ASSERT_TRUE(MoveTo(Key::RightArrow, "Window/Comfort", 2));
    Press(Key::Enter);
    Press(Key::DownArrow);
    eng::GameObject* comfort = engine.Find("UIComfort");
    ASSERT_NE(comfort, nullptr);
    Shot("comfort", *comfort);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FocusRingShot,
                         ::testing::Values(Shape{1920, 1080, "en-US"}, Shape{2400, 1080, "en-US"}, Shape{1280, 720, "en-US"},
                                           Shape{1920, 1080, "de-DE"}, Shape{2400, 1080, "de-DE"}, Shape{1280, 720, "de-DE"}),
                         [](const ::testing::TestParamInfo<Shape>& shape) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the language loses its hyphen, as in 1920x1080_enUS.
                             return std::to_string(std::get<0>(shape.param)) + "x" + std::to_string(std::get<1>(shape.param)) +
                                    "_" + (std::get<2>(shape.param) == "en-US" ? "enUS" : "deDE");
                         });

} // namespace
