/*
 * Runs the boot from a counter that Update polls. Start launches the preload routine, and each
 * frame Update compares Local::loadedResources with resCount, moving the bar until they meet. It
 * then sets resCount to 0, which ends the polling, and goes on to the account, the wave plans and
 * the scene routine. Stop ends the polling in the same way and leaves its message on the screen.
 */
#include "runtime/InitGameData.h"

#include <algorithm>

#include "account/Account.h"
#include "data/DataManager.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "runtime/Debug.h"
#include "runtime/Local.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ResourcesLoader.h"

namespace wg {

namespace {
std::string Text(const std::string& key) { return LocalizationManager::Instance().GetString(key); }
} // namespace

void InitGameData::Fields(eng::FieldVisitor& v) {
    v.Field("progress", progress);
    v.Field("progressValue", progressValue);
    v.Field("version", version);
    v.Field("resCount", resCount);
}

void InitGameData::Start() {
    eng::Application::SetQualityLevel(eng::Prefs::GetInt("Quality", 1), true);

    Debug::Log("Loading dictionary.");
    LocalizationManager& localization = LocalizationManager::Instance();
    // Installed before Init, and only when empty, so a reader set earlier is kept.
    if (!localization.loadText) localization.loadText = [](std::string_view path) { return ResourcesLoader::LoadText(std::string(path)); };
    localization.Init();

    const std::string& appVersion = eng::Application::Version();
    if (eng::Label* v = version.Get()) v->SetText(Text("KEY.2832") + " beta " + appVersion);

    // The preference holds the version whose notes were dismissed, so a new version brings the
    // window back. A missing template is only logged and the boot goes on.
    if (eng::Prefs::GetString("DoNotShowPatchNotes", "") != appVersion) {
        // Patch notes are optional: without a readable table (logged by the loader) there is no window.
        if (DataManager::Instance().LoadPatchNotes()) {
            if (auto t = ResourcesLoader::LoadTemplate("UI/Prefabs/UIPatchNotes"))
                eng::World::DontDestroyOnLoad(t->Instantiate());
            else
                Debug::LogError("UI/Prefabs/UIPatchNotes: template is missing");
        }
    }

    Debug::Log("Loading resources.");
    StartRoutine(DataManager::Instance().PreloadGameData());
    setProgressText(Text(loadingProgressText.front().second));
}

void InitGameData::Update() {
    if (resCount < 1 || bootError_) return;
    DataManager& dm = DataManager::Instance();
    if (const auto& err = dm.PreloadError()) {
        // The table name is put in front only when the message does not already begin with it.
        Stop(err->message.rfind(err->table, 0) == 0 ? err->message : err->table + ": " + err->message);
        return;
    }
    eng::Slider* bar = progress.Get();
    float v = bar ? bar->value() : 0.f;
    const int L = Local::loadedResources;
    float target = static_cast<float>(L) * 100.f / static_cast<float>(resCount);
    // The bar closes part of the gap each frame, faster as more tables are in. With 6 of 12 loaded
    // the target is 50; a 0.02 s frame gives t = 0.06, so a bar at 0 moves to 3. The clamp stops a
    // long frame from overshooting.
    float t = std::clamp(eng::Time::deltaTime() * static_cast<float>(L) * 0.5f, 0.f, 1.f);
    setProgressValue(v + (target - v) * t);
    if (L < resCount) return;

    // Cleared before the steps below, so that later frames return at the top and do not start them
    // again.
    resCount = 0;
    Debug::Log("Init account.");
    Account::Instance().Init();
    Debug::Log("Load waves.");
    if (!LoadWaves()) return;
    setProgressValue(100);
    Debug::Log("Load next scene.");
    StartRoutine(LoadScene());
}

bool InitGameData::LoadWaves() {
    // No builder installed counts as success. On an error Stop has already reported it, and false
    // keeps Update from starting the scene load.
    if (!loadWaves) return true;
    if (auto error = loadWaves()) {
        Stop(*error);
        return false;
    }
    return true;
}

void InitGameData::setProgressValue(float value) {
    if (eng::Slider* bar = progress.Get()) bar->SetValue(value);
    // Thresholds must ascend, because the loop ends at the first one above the value. The last one
    // reached wins: 45 leaves the text of the 30 entry.
    for (auto& [threshold, key] : loadingProgressText) {
        if (threshold > value) break;
        setProgressText(Text(key));
    }
}

void InitGameData::setProgressText(const std::string& text) {
    if (eng::Label* l = progressValue.Get()) l->SetText(text);
}

eng::Routine InitGameData::LoadScene() {
    co_await eng::NextFrame{};
    while (!Account::Instance().IsLoaded()) co_await eng::NextFrame{};
    auto op = eng::Engine::Get().LoadSceneAsync(1);
    Debug::Log("Pro :" + std::to_string(op->progress));
    while (!op->isDone) {
        Debug::Log("Loading progress: " + std::to_string(op->progress * 100) + "%");
        co_await eng::NextFrame{};
    }
}

void InitGameData::Stop(const std::string& message) {
    bootError_ = message;
    resCount = 0;
    Debug::LogError("Boot stopped: " + message);
    setProgressText("<color=#FF6060>" + message + "</color>");
    // With a window the program keeps running, so the player can read the message.
    if (eng::Application::IsHeadless()) eng::Application::Quit(kBootFailedExitCode);
}

} // namespace wg
