// The boot: its progress bar and texts, and how it stops on a table it cannot load.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestSupport.h"
#include "data/DataManager.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Console.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "runtime/InitGameData.h"
#include "runtime/Local.h"
#include "runtime/LocalizationManager.h"
#include "engine/ui/Toggle.h"
#include "ui/UIPatchNotes.h"

using namespace wg;

namespace {

// Builds a small scene with a bar, two labels and a boot object that is wired but inactive. A test
// first prepares preferences or loaders, then activates the object and drives it with
// engine.Frame.
class BootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data manager and the table count outlive a single test, so both are reset here and
        // again in TearDown.
        Singleton<DataManager>::DestorySingleton();
        Local::loadedResources = 0;
        eng::GameObject* ui = engine.Create("UI");
        bar = ui->AddComponent<eng::Slider>();
        bar->minValue = 0;
        bar->maxValue = 100;
        text = engine.Create("Text")->AddComponent<eng::Label>();
        versionLabel = engine.Create("Version")->AddComponent<eng::Label>();
        eng::GameObject* boot = engine.Create("InitGameData");
        // Inactive before the component is added, so the boot does not run while its bar and
        // labels are still unset.
        boot->SetActive(false);
        init = boot->AddComponent<InitGameData>();
        init->progress = bar;
        init->progressValue = text;
        init->version = versionLabel;
        // Keys show as themselves when the dictionary lacks them; a known text proves the lookup.
        LocalizationManager::Instance().Init();
    }
    // Runs while the engine member is still alive, because the fixture is destroyed only after
    // TearDown.
    void TearDown() override {
        Singleton<DataManager>::DestorySingleton();
        Local::loadedResources = 0;
        eng::Application::Quit(0);
    }
    // Expected texts go through the same lookup as the shown ones, so the comparisons do not
    // depend on the wording in the dictionary.
    std::string Key(const char* key) { return LocalizationManager::Instance().GetString(key); }

    eng::Engine engine;
    // These pointers refer to components on objects that the engine created; the fixture does not
    // delete them.
    eng::Slider* bar = nullptr;
    eng::Label* text = nullptr;
    eng::Label* versionLabel = nullptr;
    InitGameData* init = nullptr;
};

} // namespace

// The values sit on both sides of the changes: 69.9 still shows the text of 50, and exactly 70
// already shows the next one.
TEST_F(BootTest, ProgressTextFollowsTheHighestThresholdReached) {
    struct Case {
        float value;
        const char* key;
    } cases[] = {{0, "KEY.Loading0010"}, {29.9f, "KEY.Loading0010"}, {50, "KEY.Loading0050"},
                 {69.9f, "KEY.Loading0050"}, {70, "KEY.Loading0060"}, {100, "KEY.Loading0060"}};
    for (auto& c : cases) {
        init->setProgressValue(c.value);
        EXPECT_FLOAT_EQ(bar->value(), c.value);
        EXPECT_EQ(text->text(), Key(c.key)) << c.value;
    }
}

TEST_F(BootTest, BarEasesTowardsTheShareOfTablesLoadedAndStandsStillAtZero) {
    init->gameObject().SetActive(true);
    engine.Frame(1.f / 60);
    // Keep the preload from counting: with no table counted the bar must not move.
    init->StopAllRoutines();
    // Half a second of frames with a count of zero: the easing factor is multiplied by the count,
    // so it stays zero too.
    for (int i = 0; i < 30; ++i) engine.Frame(1.f / 60);
    EXPECT_FLOAT_EQ(bar->value(), 0.f);
    // Six counted tables stand for half the work, which puts the bar's target at 50.
    Local::loadedResources = 6;
    engine.Frame(1.f / 60);
    // t = 1/60 * 6 * 0.5 = 0.05 of the way to 50.
    EXPECT_NEAR(bar->value(), 2.5f, 1e-4);
    // Each frame closes 5 percent of the remaining gap, so the 47.5 left after the first step
    // shrinks by a factor of 0.95 per frame and is far below 0.01 at the end.
    for (int i = 0; i < 600; ++i) engine.Frame(1.f / 60);
    EXPECT_NEAR(bar->value(), 50.f, 0.01);
    EXPECT_EQ(text->text(), Key("KEY.Loading0050"));
}

TEST_F(BootTest, MissingTableStopsTheBootNamingIt) {
    eng::Application::SetHeadless(true);
    DataManager& dm = DataManager::Instance();
    // Replaced before the boot is activated. Only the levels table is reported missing; other
    // paths still load the real data, so the error can name just this one.
    dm.loadBytes = [](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
        if (path == "Data/Levels") return std::nullopt;
        return eng::Resources::LoadBytes(path);
    };
    init->gameObject().SetActive(true);
    // The tables decode on a worker thread: give it real time between frames (bounded).
    for (int i = 0; i < 2000 && !init->BootError(); ++i) {
        // The loop ends as soon as an error appears; 2000 rounds with a sleep of at least 1 ms
        // give the worker two seconds or more.
        engine.Frame(1.f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // An assertion that ends the test, because the next lines dereference the error.
    ASSERT_TRUE(init->BootError());
    EXPECT_NE(init->BootError()->find("Data/Levels"), std::string::npos) << *init->BootError();
    EXPECT_NE(text->text().find("Data/Levels"), std::string::npos);
    // The failed table must not be counted, so the count stays below the full 12.
    EXPECT_LT(Local::loadedResources, 12);
    EXPECT_TRUE(eng::Application::QuitRequested());
    EXPECT_EQ(eng::Application::ExitCode(), kBootFailedExitCode);
}

TEST_F(BootTest, VersionLabelAndPatchNotesFollowTheStoredVersion) {
    // Stored before activation, since the first frame already decides whether the notes are shown.
    // A value equal to the running version means they were dismissed.
    eng::Prefs::SetString("DoNotShowPatchNotes", eng::Application::Version());
    init->gameObject().SetActive(true);
    engine.Frame(1.f / 60);
    EXPECT_EQ(versionLabel->text(), Key("KEY.2832") + " beta " + eng::Application::Version());
    EXPECT_FALSE(DataManager::Instance().IsLoaded("Data/PatchNote")) << "dismissed for this version: not loaded";
    EXPECT_EQ(engine.Find("UIPatchNotes"), nullptr);
    // Preferences are not reset by the fixture, so the key is removed for the tests that follow.
    eng::Prefs::DeleteKey("DoNotShowPatchNotes");
}

TEST_F(BootTest, PatchNotesShowUntilTickedAndClosedThenNotOnTheNextBoot) {
    eng::Prefs::DeleteKey("DoNotShowPatchNotes");
    init->gameObject().SetActive(true);
    engine.Frame(1.f / 60);
    eng::GameObject* screen = engine.Find("UIPatchNotes");
    ASSERT_NE(screen, nullptr);
    // The component sits on the child named Window, not on the root object that Find returns.
    auto* notes = screen->transform().Find("Window")->gameObject().GetComponent<UIPatchNotes>();
    ASSERT_NE(notes, nullptr);
    EXPECT_NE(notes->text->text().find("0.4.0"), std::string::npos) << "the shipped notes, newest first";
    // The box is ticked before Close, and a frame runs before the test checks that the screen is
    // gone.
    notes->dns->SetIsOn(true);
    notes->Close();
    engine.Frame(1.f / 60);
    EXPECT_EQ(engine.Find("UIPatchNotes"), nullptr);

    // The next start reads the preferences back from their file and boots again.
    init->StopAllRoutines();
    // The old boot object goes before its data manager does. From here on init dangles; neither
    // the rest of the test nor TearDown uses it.
    engine.DestroyImmediate(&init->gameObject());
    Singleton<DataManager>::DestorySingleton();
    eng::Prefs::Reload();
    // This object is active from the start and has no bar or labels, so the boot must also cope
    // with those being unset.
    eng::GameObject* again = engine.Create("InitGameData");
    again->AddComponent<InitGameData>();
    engine.Frame(1.f / 60);
    EXPECT_EQ(engine.Find("UIPatchNotes"), nullptr);
    EXPECT_FALSE(DataManager::Instance().IsLoaded("Data/PatchNote"));
    eng::Prefs::DeleteKey("DoNotShowPatchNotes");
}

TEST_F(BootTest, MissingPatchNotesAreLoggedAndTheWindowSkipped) {
    eng::Prefs::DeleteKey("DoNotShowPatchNotes");
    // The notes are read through loadText, separate from the loadBytes hook used for the levels
    // table. Returning nullopt for this path alone leaves other texts readable.
    DataManager::Instance().loadText = [](std::string_view path) -> std::optional<std::string> {
        if (path == "Data/PatchNote") return std::nullopt;
        return eng::Resources::LoadText(path);
    };
    std::vector<std::string> errors;
    bool preloadStarted = false;
    // The sink captures local variables by reference, so it must be swapped back before the test
    // returns.
    auto old = eng::Console::SetSink([&](eng::LogLevel l, std::string_view m) {
        if (l == eng::LogLevel::Error) errors.emplace_back(m);
        // The preload writes this message when it begins, which proves that the boot got past the
        // missing notes.
        if (m.find("Loading resources.") != std::string_view::npos) preloadStarted = true;
    });
    init->gameObject().SetActive(true);
    engine.Frame(1.f / 60);
    // Restored ahead of the checks, because a failing ASSERT leaves the function at once and would
    // skip it.
    eng::Console::SetSink(old);
    EXPECT_EQ(engine.Find("UIPatchNotes"), nullptr);
    // Exactly one error is expected, and the check ends the test on an empty list before errors[0]
    // is read.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Data/PatchNote"), std::string::npos) << errors[0];
    EXPECT_TRUE(preloadStarted) << "the boot goes on";
    EXPECT_FALSE(init->BootError());
}
