// The patch-notes window: the first three notes under version headers, the do-not-show-again
// toggle and its stored preference, and closing, which takes the whole screen away.
#include <filesystem>
#include <tuple>

#include "../engine/render/RenderFixture.h"
#include "data/DataManager.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ResourcesLoader.h"
#include "ui/UIPatchNotes.h"

using namespace wg;

namespace {

// Test notes for the patch-notes window, which the fixture hands to DataManager before a screen is
// opened. There is one more than the window shows, so 9.1.0 has to be left out. Note 4 carries a
// colour tag and note 3 a line break of its own, and both must come through the composed text
// unchanged. The tests open the screen from its template, click it through the event system, and
// read the result from its labels, the stored preference or the drawn pixels.
PatchNoteTable FourNotes() {
    PatchNoteTable t;
    t[4] = {"9.4.0", "2030-04-01", "Newest <color=#FF0000>red</color> news."};
    t[3] = {"9.3.0", "2030-03-01", "Third.\nSecond line."};
    t[2] = {"9.2.0", "2030-02-01", "Second."};
    t[1] = {"9.1.0", "2030-01-01", "Oldest."};
    return t;
}

// Gives each test its own DataManager and no stored preference, so the toggle starts unticked
// unless the test stores a version. Open() must run before notes or ClickOn() are used.
class PatchNotesTest : public wgtest::RenderFixture {
protected:
    explicit PatchNotesTest(int w = 960, int h = 540) : RenderFixture(w, h) {}
    void SetUp() override {
        RenderFixture::SetUp();
        // Drops whatever an earlier test loaded; the next Instance() call starts with a new
        // object.
        Singleton<DataManager>::DestorySingleton();
        DataManager::Instance().SetPatchNotes(FourNotes());
        LocalizationManager::Instance().Init();
        eng::Prefs::DeleteKey(UIPatchNotes::kPrefKey);
    }
    void TearDown() override {
        eng::EventSystem::Reset();
        eng::Prefs::DeleteKey(UIPatchNotes::kPrefKey);
        Singleton<DataManager>::DestorySingleton();
    }

    // Uses EXPECT because GoogleTest's ASSERT macros only work in functions returning void. The
    // null result lets the caller stop with an ASSERT of its own.
    eng::GameObject* Open() {
        auto t = ResourcesLoader::LoadTemplate("UI/Prefabs/UIPatchNotes");
        EXPECT_NE(t, nullptr);
        screen = t ? t->Instantiate() : nullptr;
        if (!screen) return nullptr;
        eng::Transform* w = screen->transform().Find("Window");
        // The component sits on the Window child, not on the root, which is why hiding the window
        // and removing the screen are separate things.
        notes = w ? w->gameObject().GetComponent<UIPatchNotes>() : nullptr;
        EXPECT_NE(notes, nullptr);
        host.Frame();
        return screen;
    }
    // Presses and releases at the centre of the control, so the click goes through the event
    // system as a player's would. A failed ASSERT in here leaves only this helper, not the calling
    // test.
    void ClickOn(const char* path) {
        eng::Transform* t = screen->transform().Find(path);
        ASSERT_NE(t, nullptr) << path;
        eng::Vec2 c = t->gameObject().GetComponent<eng::RectTransform>()->ScreenRect().Center();
        eng::EventSystem::PointerDown(eng::EventSystem::kMousePointer, c);
        eng::EventSystem::PointerUp(eng::EventSystem::kMousePointer, c);
    }
    std::string Header() { return LocalizationManager::Instance().GetString("KEY.2832"); }

    eng::GameObject* screen = nullptr;
    UIPatchNotes* notes = nullptr;
};

TEST_F(PatchNotesTest, ShowsTheFirstThreeNotesUnderVersionHeaders) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(notes->text.Get(), nullptr);
    const std::string h = Header();
    // Each header ends in a line break and a blank line separates the notes, with nothing after
    // the last. The bare line break inside 9.3.0 stays as it was written.
    EXPECT_EQ(notes->text->text(), h + " <color=#FBCF18>9.4.0</color>\r\nNewest <color=#FF0000>red</color> news.\r\n\r\n" +
                                       h + " <color=#FBCF18>9.3.0</color>\r\nThird.\nSecond line.\r\n\r\n" + h +
                                       " <color=#FBCF18>9.2.0</color>\r\nSecond.");
    EXPECT_EQ(notes->text->text().find("9.1.0"), std::string::npos) << "only three notes are shown";

    // Drawn inside the window, and the window inside the screen.
    Draw();
    eng::Rect window = notes->GetComponent<eng::RectTransform>()->ScreenRect();
    eng::Rect text = notes->text->rectTransform()->ScreenRect();
    EXPECT_GT(notes->text->RenderedSize().y, 0);
    EXPECT_LE(notes->text->RenderedSize().y, text.h);
    EXPECT_GE(text.x, window.x);
    EXPECT_LE(text.xMax(), window.xMax());
    EXPECT_GE(window.x, 0);
    EXPECT_LE(window.xMax(), 960);
    std::filesystem::create_directories(WG_BINARY_DIR "/screens");
    EXPECT_TRUE(host.SaveScreenshot(WG_BINARY_DIR "/screens/patch_notes.png"));
}

TEST_F(PatchNotesTest, OverlongNotesAreClippedToTheTextBox) {
    PatchNoteTable longNotes;
    std::string many;
    for (int i = 0; i < 60; ++i) many += "Line " + std::to_string(i) + "\n";
    longNotes[1] = {"9.9.9", "", many};
    // Replaces the notes from SetUp, and has to happen before Open() so that the window is filled
    // from the long one.
    DataManager::Instance().SetPatchNotes(longNotes);
    ASSERT_NE(Open(), nullptr);
    Draw();
    eng::Rect text = notes->text->rectTransform()->ScreenRect();
    // Without an overflow there would be nothing to clip, and the pixel check below would pass
    // without proving anything.
    ASSERT_GT(notes->text->RenderedSize().y, text.h) << "the text is taller than its box";
    // Just below the box, over the panel, no text pixel is drawn: the row is all one colour.
    int row = 540 - int(text.y) + 3;
    wgtest::Rgb first = At(int(text.x) + 2, row);
    // Compares 118 pixels with the first one; part of a letter drawn below the box would break the
    // even colour.
    for (int x = int(text.x) + 2; x < int(text.x) + 120; ++x) EXPECT_EQ(At(x, row), first) << x;
}

// ComposeText is static and needs no screen. A single note gets no separator, and an empty table
// gives an empty text.
TEST_F(PatchNotesTest, ComposesFewerNotesAndNone) {
    PatchNoteTable one;
    one[7] = {"1.0", "", "Only."};
    EXPECT_EQ(UIPatchNotes::ComposeText(one, "V"), "V <color=#FBCF18>1.0</color>\r\nOnly.");
    EXPECT_EQ(UIPatchNotes::ComposeText({}, "V"), "");
}

TEST_F(PatchNotesTest, ToggleStartsFromTheStoredVersion) {
    // Kept in a named string because the last case points into it for the whole loop.
    const std::string version = eng::Application::Version();
    struct Case {
        const char* stored;  // nullptr: no preference
        // Only the exact current version ticks the toggle; no value, an empty one or another
        // version leaves it off.
        bool on;
    } cases[] = {{nullptr, false}, {"", false}, {"0.0.0-older", false}, {version.c_str(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored) eng::Prefs::SetString(UIPatchNotes::kPrefKey, c.stored);
        else eng::Prefs::DeleteKey(UIPatchNotes::kPrefKey);
        ASSERT_NE(Open(), nullptr);
        ASSERT_NE(notes->dns.Get(), nullptr);
        EXPECT_EQ(notes->dns->isOn(), c.on);
        EXPECT_EQ(screen->transform().Find("Window/DoNotShow/Box/Checkmark")->gameObject().ActiveSelf(), c.on);
        // Removed at once, so that the next case does not open its screen beside this one.
        engine.DestroyImmediate(screen);
    }
}

TEST_F(PatchNotesTest, TickingStoresTheVersionAndUntickingClearsIt) {
    ASSERT_NE(Open(), nullptr);
    ClickOn("Window/DoNotShow");
    EXPECT_TRUE(notes->dns->isOn());
    Draw();
    std::filesystem::create_directories(WG_BINARY_DIR "/screens");
    EXPECT_TRUE(host.SaveScreenshot(WG_BINARY_DIR "/screens/patch_notes_ticked.png"));
    // Stored at once: a fresh read of the preference file has it.
    eng::Prefs::Reload();
    // The default "x" differs from both possible results, so a missing key cannot pass for a
    // stored version.
    EXPECT_EQ(eng::Prefs::GetString(UIPatchNotes::kPrefKey, "x"), eng::Application::Version());
    ClickOn("Window/DoNotShow");
    EXPECT_FALSE(notes->dns->isOn());
    eng::Prefs::Reload();
    // Unticking leaves the key in place with an empty value: a deleted key would return "x" here.
    EXPECT_EQ(eng::Prefs::GetString(UIPatchNotes::kPrefKey, "x"), "");
}

// Both ways out must remove the root, not just the window, or the backdrop would stay behind and
// go on catching pointers.
TEST_F(PatchNotesTest, ClosingOrHidingDestroysTheWholeScreen) {
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "close button" : "window hidden");
        ASSERT_NE(Open(), nullptr);
        // The reference turns null when its object is destroyed, while the plain screen pointer
        // would be left dangling.
        eng::Ref<eng::GameObject> root(screen);
        if (byButton) ClickOn("Window/Close");
        else notes->gameObject().SetActive(false);
        // The screen is looked for only after one more frame has run, which gives its removal time
        // to finish.
        host.Frame();
        EXPECT_EQ(root.Get(), nullptr);
        EXPECT_EQ(engine.Find("UIPatchNotes"), nullptr);
    }
}

TEST_F(PatchNotesTest, TheDimmedBackdropCatchesPointersAroundTheWindow) {
    ASSERT_NE(Open(), nullptr);
    // A point near the screen's corner, beside the window. Any object of this screen may take the
    // hit, as long as nothing behind it does.
    eng::GameObject* hit = eng::EventSystem::Raycast({5, 5});
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->transform().IsChildOf(screen->transform()));
}

// The narrowest phone shape the game supports (4:3): the window still fits the screen.
class PatchNotesNarrowTest : public PatchNotesTest {
protected:
    PatchNotesNarrowTest() : PatchNotesTest(720, 540) {}
};

TEST_F(PatchNotesNarrowTest, WindowAndItsControlsStayOnScreen) {
    ASSERT_NE(Open(), nullptr);
    // The controls are tested one by one, since a child can reach past the window even when the
    // window itself fits.
    for (const char* path : {"Window", "Window/Close", "Window/DoNotShow", "Window/Text"}) {
        eng::Rect r = screen->transform().Find(path)->gameObject().GetComponent<eng::RectTransform>()->ScreenRect();
        EXPECT_GE(r.x, 0) << path;
        EXPECT_LE(r.xMax(), 720) << path;
        EXPECT_GE(r.y, 0) << path;
        EXPECT_LE(r.yMax(), 540) << path;
    }
}

} // namespace

TEST_F(PatchNotesTest, FixedWordsFollowTheLanguage) {
    // Reads through the current screen, so it follows each newly opened one. A missing object
    // gives a text naming its path, which then shows in the failed comparison.
    auto label = [this](const char* path) {
        eng::Transform* t = screen->transform().Find(path);
        return t ? t->gameObject().GetComponent<eng::Label>()->text() : std::string("<missing " + std::string(path) + ">");
    };
    for (const auto& [code, title, close] : {std::tuple{"en-US", "What's new", "Close"},
                                            std::tuple{"de-DE", "Neuigkeiten", "Schließen"}}) {
        SCOPED_TRACE(code);
        auto& lm = LocalizationManager::Instance();
        // The system language is switched off so that userLanguage decides, and the dictionary is
        // loaded before Open() so that the new screen gets its words from it.
        lm.useSystemLanguage = false;
        lm.userLanguage = code;
        lm.LoadDict();
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(label("Window/Title"), title);
        EXPECT_EQ(label("Window/Close/Label"), close);
        eng::World::Destroy(screen);
        // Destroy is completed by the frame that follows, so the next language starts with no old
        // screen around.
        host.Frame();
    }
}
