// The cloud save as the player sees it, drawn from the main scene at 1920x1080, 2400x1080 and
// 1280x720 in en-US and de-DE, against a real WebDAV server on a loopback port: the options signed
// out, signing in from the toggle and signed in (the note names the netrc login, the cloud panel
// shows), the saved-games picker, the notice of a disagreement won by the cloud, and the notice
// of a cloud that cannot be reached at start. Written to
// <build>/screens/cloud-<what>-<language>-<w>x<h>.png to be looked at.
#include <filesystem>
#include <tuple>

#include "account/GameCloudSave.h"
#include "account/SaveNotice.h"
#include "battle/MainSceneFixture.h"
#include "engine/app/AppHost.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "platform/GamesService.h"
#include "platform/WebDavServer.h"
#include "runtime/Local.h"
#include "ui/ScreenHooks.h"
#include "ui/UIDialog.h"
#include "ui/UIOptions.h"

namespace {

using namespace wg;
namespace fs = std::filesystem;
using Shape = std::tuple<int, int, const char*>;

class CloudShots : public wgtest::BattleMaster, public ::testing::WithParamInterface<Shape> {
protected:
    CloudShots() : host({.headless = true, .width = std::get<0>(GetParam()), .height = std::get<1>(GetParam())}) {}
    void SetUp() override {
        if (wgtest::WebDavServer::Program().empty())
            GTEST_SKIP() << "lighttpd with its WebDAV module is not installed (scripts/setup installs lighttpd and lighttpd-mod-webdav)";
        ASSERT_TRUE(host.Ok()) << host.Error();
        server = std::make_unique<wgtest::WebDavServer>("cloud_shots");
        ASSERT_TRUE(server->Start());
        eng::Prefs::SetString("Language", std::get<2>(GetParam()));
        eng::Prefs::SetInt("UseSystemLanguage", 0);
        eng::Prefs::SetString("DoNotShowPatchNotes", "x");
        const std::int64_t start = 1'900'000'000'000;
        Local::SetClock([start] { return start + static_cast<std::int64_t>(eng::Time::frameCount() * 1000 / 60); });
    }
    void TearDown() override {
        GameCloudSave::Uninstall();
        GameCloudSave::picker = nullptr;
        Local::SetClock({});
        eng::Prefs::DeleteKey("Language");
        BattleScreens::Reset();
        SaveNotices::show = nullptr;
        eng::GameSpeed::Reset();
        server.reset();
    }
    bool German() const { return std::string(std::get<2>(GetParam())) == "de-DE"; }
    void Shot(const std::string& name) {
        host.Frame();
        fs::create_directories(WG_BINARY_DIR "/screens");
        const std::string file = std::string(WG_BINARY_DIR "/screens/cloud-") + name + "-" + std::get<2>(GetParam()) + "-" +
                                 std::to_string(std::get<0>(GetParam())) + "x" + std::to_string(std::get<1>(GetParam())) + ".png";
        ASSERT_TRUE(host.SaveScreenshot(file));
        EXPECT_GT(fs::file_size(file), 20000u) << file;
    }
    // Frames until the cloud's work is done and its results are shown.
    void Settle() {
        for (int i = 0; i < 2000 && !GameCloudSave::Instance->WaitIdle(0.01); ++i) Step(1);
        Step(2);
    }
    static std::string Text(const eng::Ref<eng::Label>& l) { return l.Get() ? l->text() : std::string(); }

    eng::AppHost host;
    std::unique_ptr<wgtest::WebDavServer> server;
};

TEST_P(CloudShots, OptionsSignedOutAndInThePickerAndTheConflictNotice) {
    prepareAccount = [](Server::User& u) {
        u.gem = 1250;
        u.money = 48200;
    };
    Build();
    BattleScreens::Reset();
    InstallScreenHooks();
    InstallSaveNoticeHook();
    Step(70);
    // A cloud folder is set, the player not signed in (auto sign-in was off at start).
    GameCloudSave::Instance =
        std::make_shared<GameCloudSave>(account(), std::make_shared<platform::WebDavGamesService>(server->Url()));
    gm().ShowOptions();
    Step(2);
    UIOptions* o = nullptr;
    for (UIOptions* x : eng::World::FindObjectsOfType<UIOptions>())
        if (x->gameObject().ActiveInHierarchy()) o = x;
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->signInToggle->isOn());
    EXPECT_FALSE(o->cloudPanel->ActiveSelf());
    EXPECT_NE(Text(o->signInNote).find(German() ? "Abgemeldet" : "Signed out"), std::string::npos) << Text(o->signInNote);
    Shot("options-signed-out");

    // The toggle signs in; the note names the login and the panel shows.
    o->signInToggle->SetIsOn(true);
    Settle();
    EXPECT_TRUE(o->signInToggle->isOn());
    EXPECT_TRUE(o->cloudPanel->ActiveInHierarchy());
    EXPECT_NE(Text(o->signInNote).find(std::string(German() ? "Angemeldet als " : "Signed in as ") + wgtest::WebDavServer::kLogin),
              std::string::npos)
        << Text(o->signInNote);
    EXPECT_EQ(Account::Instance().SaveLoad, GameCloudSave::Instance);
    Shot("options-signed-in");

    // The cloud panel's save, then its picker lists the saved game.
    o->cloudPanel->transform().Find("Save")->gameObject().GetComponent<eng::Button>()->onClick.Invoke();
    Settle();
    EXPECT_TRUE(fs::exists(server->File("dat")));
    o->cloudPanel->transform().Find("Open")->gameObject().GetComponent<eng::Button>()->onClick.Invoke();
    Settle();
    UIDialog* pick = UIDialog::Open();
    ASSERT_NE(pick, nullptr);
    EXPECT_NE(pick->text->text().find(German() ? "Spielstand wählen" : "Select saved game"), std::string::npos);
    EXPECT_NE(pick->text->text().find("dat"), std::string::npos);
    Shot("picker");
    pick->btnCancel->onClick.Invoke();
    Step(2);

    // Signing out from the toggle: saves stay on this device.
    o->signInToggle->SetIsOn(false);
    Step(2);
    EXPECT_FALSE(o->cloudPanel->ActiveSelf());
    EXPECT_FALSE(GameCloudSave::Instance->Service().IsSignedIn());
    o->Close();
    Step(2);

    // The start found the cloud save played longer than this device's: told, with where the
    // device's save was kept.
    SaveNotices::show({SaveNotice::Kind::CloudConflictCloudWon, "262",
                       "/home/ann/.local/share/waveguard/5e1f0c1a9d3b7e2f4a6c8b0d2e4f6a8c.ddd.local-20261225-144600"});
    Step(2);
    UIDialog* d = UIDialog::Open();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->text->text().find(German() ? "länger gespielt" : "played longer"), std::string::npos) << d->text->text();
    EXPECT_NE(d->text->text().find(".local-20261225"), std::string::npos);
    Shot("conflict-notice");
    d->btnOk->onClick.Invoke();
    Step(2);

    // The start could not reach the cloud: this device's save is played, and the player is told why.
    SaveNotices::show({SaveNotice::Kind::CloudUnavailable, "Failed to connect to cloud.example.org port 443: Connection refused", ""});
    Step(2);
    d = UIDialog::Open();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->text->text().find("Connection refused"), std::string::npos);
    EXPECT_NE(d->text->text().find(German() ? "nicht erreichbar" : "cannot be reached"), std::string::npos) << d->text->text();
    Shot("unavailable-notice");
    d->btnOk->onClick.Invoke();
}

INSTANTIATE_TEST_SUITE_P(Shapes, CloudShots,
                         ::testing::Values(Shape{1920, 1080, "en-US"}, Shape{2400, 1080, "en-US"}, Shape{1280, 720, "en-US"},
                                           Shape{1920, 1080, "de-DE"}, Shape{2400, 1080, "de-DE"}, Shape{1280, 720, "de-DE"}),
                         [](const auto& info) {
                             std::string lang = std::get<2>(info.param);
                             lang.erase(lang.find('-'), 1);
                             return std::to_string(std::get<0>(info.param)) + "x" + std::to_string(std::get<1>(info.param)) + lang;
                         });

} // namespace
