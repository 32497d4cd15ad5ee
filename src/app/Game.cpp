#include "app/Game.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/Autoplay.h"
#include "app/Options.h"
#include "app/Registration.h"
#include "app/Sandbox.h"
#include "app/StageRun.h"
#include "app/Scenes.h"
#include "engine/app/AppHost.h"
#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/FileIO.h"
#include "account/Account.h"
#include "account/GameCloudSave.h"
#include "data/DataManager.h"
#include "engine/core/Prefs.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/serial/Json.h"
#include "engine/core/Time.h"
#include "runtime/Local.h"
#include "runtime/SoundNames.h"
#include "ui/ScreenHooks.h"
#include "runtime/ComfortSettings.h"
#include "ui/UIOptions.h"

namespace wg {

namespace {

std::string ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// The built-in resources staged beside the executable by the build; for an installed game, those
// installed with it (share/waveguard next to its bin/); else the source tree's.
std::string FindResources() {
    std::error_code ec;
    const std::string exeDir = ExecutableDir();
    std::string beside = exeDir + "/Resources";
    if (std::filesystem::is_directory(beside, ec)) return beside;
#ifdef WG_INSTALLED_RESOURCES
    std::filesystem::path installed = std::filesystem::path(exeDir) / WG_INSTALLED_RESOURCES;
    if (std::filesystem::is_directory(installed / "Data", ec)) return installed.lexically_normal().string();
#endif
    return WG_SOURCE_RESOURCES;
}

// Makes the user folder and checks that it can be written. A folder that cannot be used is
// reported once; the game still runs, without saves, preferences or a log file.
void PrepareUserFolder(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string probe = dir + "/.write-test-" + std::to_string(::getpid());
    bool ok = !ec && std::ofstream(probe).good();
    std::filesystem::remove(probe, ec);
    if (!ok)
        eng::Console::Warn("The user folder " + dir +
                           " cannot be written; this run keeps no saves, preferences or log file");
}

bool WriteSummary(const std::string& file, int frames, uint64_t seed, const eng::Engine& engine,
                  const std::string& renderer) {
    eng::Json s = eng::Json::object();
    s["frames"] = frames;
    s["renderer"] = renderer;
    s["resources"] = eng::Application::ResourcesPath();
    s["seed"] = seed;
    s["scene"] = engine.ActiveSceneName();
    if (eng::Json sandbox = SandboxSummary(); !sandbox.empty()) s["sandbox"] = std::move(sandbox);
    if (eng::Json battles = StageRunSummary(); !battles.empty()) s["battles"] = std::move(battles);
    if (AutoplayEnabled()) {
        s["battles"] = AutoplayBattles();
        s["gold_spent"] = AutoplayGoldSpent();
        s["actions"] = AutoplayActions();
        s["missing_controls"] = AutoplayMissingControls();
        const eng::Json wall = AutoplayWallFigures();
        for (const auto& [key, value] : wall.items()) s[key] = value;
    }
    if (eng::Json account = AccountSummary(); !account.is_null()) s["account"] = std::move(account);
    s["audio"] = eng::audio::AudioService::Summary();
    s["wall_audio"] = eng::audio::AudioService::WallSummary();
    s["save_failures"] = Account::Instance().SaveFailures();
    if (const auto& cloud = GameCloudSave::Instance) {
        eng::Json c = eng::Json::object();
        c["signed_in"] = cloud->Service().IsSignedIn();
        c["player"] = cloud->Service().PlayerName();
        c["held_back"] = cloud->HeldBack();
        c["commits"] = cloud->Commits();
        c["failed_commits"] = cloud->FailedCommits();
        c["played_seconds"] = cloud->PlayedSeconds();
        s["cloud"] = std::move(c);
    }
    // Written whole or not at all: a full disk is an error, never an empty summary.
    const std::string text = s.dump(2) + "\n";
    std::string error;
    if (eng::WriteFileAtomic(file, text.data(), text.size(), &error)) return true;
    eng::Console::Error(error);
    return false;
}

} // namespace

int RunGame(int argc, char** argv) {
    Options opt;
    if (auto code = ParseOptions(argc, argv, opt)) return *code;

    eng::Application::SetHeadless(opt.headless);
    eng::Application::SetResourcesPath(FindResources());
    // A table slot still empty when asked for is read from the binary object notation through the
    // resource loader, so a pack can supply a table the preload did not.
    DataManager::Instance().fallbackLoader = DataManager::LoadFallback;
    std::string userDir = opt.userDir.empty() ? eng::AppHost::UserFolder() : opt.userDir;
    if (userDir.empty()) userDir = ".";
    // One game per user folder: two would write the same files and the last writer would win.
    // The lock is taken before anything in the folder is touched and held until the process ends.
    static eng::FolderLock folderLock;
    {
        std::error_code ec;
        std::filesystem::create_directories(userDir, ec);
        std::string why;
        switch (folderLock.Acquire(userDir, &why)) {
        case eng::FolderLock::Result::Locked: break;
        case eng::FolderLock::Result::InUse:
            eng::Console::Error("The user folder " + userDir + " is in use by another Waveguard process; exiting");
            return 1;
        case eng::FolderLock::Result::Unavailable:
            eng::Console::Warn("The user folder " + userDir + " cannot be locked (" + why + ")");
            break;
        }
    }
    PrepareUserFolder(userDir);
    eng::Application::SetPersistentDataPath(userDir);

    // Headless runs are a pure function of their inputs and seed; a windowed game varies.
    uint64_t seed = opt.seed ? *opt.seed : opt.headless ? 0 : std::random_device{}();
    eng::Random::InitState(seed);
    if (opt.headless) {
        // A headless run lives in simulated time: the game clock starts at the real time and then
        // advances with the fixed frames, so timed rewards (bread) and the time stamps they are
        // checked against agree however fast the frames run. The saves are stamped by the wall
        // clock at the latest, so the next run does not find its bread changed in the future.
        const std::int64_t start = Local::GetMilliseconds();
        Local::SetGameClock([start] { return start + static_cast<std::int64_t>(eng::Time::frameCount() * 1000 / 60); });
    }

    RegisterAllComponents();
    eng::Engine engine;
    eng::AppConfig config;
    config.headless = opt.headless;
    config.drawLastFrameOnly = opt.headless && opt.noDraw;
    config.renderer = opt.renderer;
    if (opt.windowWidth > 0) {
        // The canvases scale by the screen's height, so a wider screen gives the HUD more room
        // at the sides rather than black bars.
        config.width = config.windowWidth = opt.windowWidth;
        config.height = config.windowHeight = opt.windowHeight;
    }
    eng::AppHost host(config);
    if (!host.Ok()) {
        eng::Console::Error("Cannot start the display: " + host.Error());
        return 1;
    }
    eng::Application::SetSystemLanguage(eng::AppHost::PreferredLanguage());
    eng::audio::AudioService::Preload(sound::AllSounds());
    OptionsHost::setWindowMode = [&host](int mode) { return host.SetWindowMode(static_cast<eng::WindowMode>(mode)); };
    OptionsHost::windowMode = [&host] { return static_cast<int>(host.GetWindowMode()); };
    ComfortSettings::ApplyInterfaceScale();
    InstallSaveNoticeHook();
    if (!opt.cloud.empty()) {
        eng::Prefs::SetString(GameCloudSave::kUrlKey, opt.cloud);
        eng::Prefs::Save();
    }
    GameCloudSave::Install(Account::Instance());
    // The cloud's results are handed back on the main thread, at the start of every frame.
    engine.AddPhaseHook(eng::Phase::Input, [] {
        if (GameCloudSave::Instance) GameCloudSave::Instance->Pump();
    });

    RegisterScenes(engine);
    if (opt.sandbox) {
        // The sandbox skips the boot: the tables are read at once and the field built.
        SandboxSetup setup{*opt.sandbox, opt.enemies, opt.fullMana, opt.level, opt.cast, opt.stage, opt.difficulty};
        if (!PrepareSandbox(setup)) return 1;
        engine.LoadScene(RegisterSandboxScene(engine, std::move(setup)));
    } else {
        if (opt.autoplay) EnableAutoplay({opt.battles, opt.stage, opt.difficulty});
        engine.LoadScene(0);
    }
    int frames = opt.frames == 0 ? 0 : host.Run(opt.frames < 0 ? 0 : opt.frames);

    OptionsHost::setWindowMode = nullptr;
    OptionsHost::windowMode = nullptr;
    // A commit still under way is given a few seconds to reach the server.
    if (GameCloudSave::Instance) GameCloudSave::Instance->WaitIdle(10);
    if (config.drawLastFrameOnly) host.DrawNow();
    int code = eng::Application::ExitCode();
    if (!opt.screenshot.empty() && !host.SaveScreenshot(opt.screenshot)) {
        eng::Console::Error("Cannot write the screenshot " + opt.screenshot);
        code = code ? code : 1;
    }
    if (!opt.summary.empty() && !WriteSummary(opt.summary, frames, seed, engine, host.RendererName())) {
        eng::Console::Error("Cannot write the summary " + opt.summary);
        code = code ? code : 1;
    }
    GameCloudSave::Uninstall();
    return code;
}

} // namespace wg
