/*
 * Turns clicks and slider or toggle changes on the options screen into stored settings, applies
 * them and rewrites the text beside them. OnEnable attaches the control listeners once and then
 * calls Refresh, which reads the settings back into the controls without firing those listeners.
 * The cloud part is drawn by RefreshCloud, called from Refresh, from the sign-in handler and from
 * the cloud save's own change callback. The small quality selector at the end works on the same
 * global quality level. RegisterOptions makes the click methods callable by name.
 */
#include "ui/UIOptions.h"

#include <algorithm>

#include "account/Account.h"
#include "account/GameCloudSave.h"
#include "account/SaveLoad.h"
#include "battle/GameMaster.h"
#include "camera/Camera2DFollow.h"
#include "engine/app/AppDesktop.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "runtime/Debug.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/Words.h"
#include "ui/LocalizedLabel.h"
#include "ui/UIDialog.h"
#include "ui/UIToolTip.h"
#include "ui/UiText.h"

namespace wg {

namespace {

// Each language by its own name.
constexpr std::pair<const char*, const char*> kNativeNames[] = {
    {"en-US", "English"}, {"de-DE", "Deutsch"},  {"fr-FR", "Français"}, {"it-IT", "Italiano"},
    {"es-ES", "Español"}, {"pt-BR", "Português"}, {"nl-NL", "Nederlands"}, {"pl-PL", "Polski"},
    {"cs-CZ", "Čeština"}, {"sv-SE", "Svenska"},  {"da-DK", "Dansk"},    {"nb-NO", "Norsk"},
    {"tr-TR", "Türkçe"},  {"ru-RU", "Русский"},  {"id-ID", "Bahasa Indonesia"}, {"vi-VN", "Tiếng Việt"},
};

// Climbs until the parent is the object that carries the ObjectPoolManager, or until there is no
// parent. Close needs this topmost object, because the whole screen goes back to the pool and this
// component may sit deeper inside it.
eng::GameObject& ScreenRoot(eng::Component& c) {
    eng::Transform* t = &c.transform();
    while (t->Parent() && !t->Parent()->gameObject().GetComponent<ObjectPoolManager>()) t = t->Parent();
    return t->gameObject();
}

// Saves right after the write, so a choice does not wait for some later save of the preferences.
void StoreInt(const char* key, int v) {
    eng::Prefs::SetInt(key, v);
    eng::Prefs::Save();
}

// The hook is optional, so it is tested before the call. It passes no value, which is why callers
// store the new setting first and call this afterwards.
void SoundChanged() {
    if (eng::audio::settingsChanged) eng::audio::settingsChanged();
}

// The window's mode as the host reports it; without a host (tests, headless), the stored one.
int CurrentWindowMode() {
    if (OptionsHost::windowMode) return OptionsHost::windowMode();
    return static_cast<int>(eng::StoredWindowMode());
}

// Prefers the camera set on the screen and falls back to the game master's. The result is null
// when neither is there, as in a menu without a battlefield, so callers have to test it.
Camera2DFollow* Follow(const eng::Ref<Camera2DFollow>& ref) {
    if (Camera2DFollow* f = ref.Get()) return f;
    if (GameMaster* gm = GameMaster::gm.Get()) return gm->camFollow.Get();
    return nullptr;
}
} // namespace

// Keeps the order of kNativeNames and drops each entry without a resource under Data/Language/. A
// new language therefore needs both a row in the table and its resource. The resources are looked
// up again on each call.
std::vector<UIOptions::Language> UIOptions::ShippedLanguages() {
    std::vector<Language> out;
    for (const auto& [code, name] : kNativeNames)
        if (eng::Resources::Exists(std::string("Data/Language/") + code)) out.push_back({code, name});
    return out;
}

std::string UIOptions::CameraModeName(int mode) {
    switch (mode) {
        case 0: return Words("KEY.CameraSoft", "Soft");
        case 1: return Words("KEY.CameraMedium", "Medium");
        case 2: return Words("KEY.CameraHard", "Hard");
        default: return "";
    }
}

// The key is built from the engine's name for the level: a level named "Low" asks for
// "KEY.QualityLow" and passes "Low" along as the plain text. Renaming a level changes its key too.
std::string UIOptions::QualityName(int level) {
    const std::string name = eng::GraphicsQuality::Name(level);
    return Words("KEY.Quality" + name, name);
}

// Fills the camera only when the screen came without one. Until this has run, Follow finds the
// same camera through the game master.
void UIOptions::Start() {
    if (!cameraF.Get())
        if (GameMaster* gm = GameMaster::gm.Get()) cameraF = gm->camFollow;
}

void UIOptions::OnEnable() {
    // A pooled screen is enabled each time it shows, while its controls keep their listeners.
    // Without this flag every showing would add another set, and one change would run its handler
    // several times.
    if (!wired_) {
        wired_ = true;
        eng::Ref<UIOptions> self(this);
        // Builds a listener from a member function. The inner lambda takes auto, so it fits the
        // bool of a toggle as well as the float of a slider. It holds a Ref instead of this, so a
        // call after the screen is destroyed does nothing.
        auto on = [self](auto fn) {
            return [self, fn](auto v) {
                if (UIOptions* o = self.Get()) (o->*fn)(v);
            };
        };
        if (eng::Toggle* t = muteToggle.Get()) t->onValueChanged.AddListener(on(&UIOptions::SetMute));
        // One subscription of the sign-in handler, however often the screen shows.
        if (eng::Toggle* t = signInToggle.Get()) t->onValueChanged.AddListener(on(&UIOptions::SignIn));
        if (eng::Slider* s = musicSlider.Get()) s->onValueChanged.AddListener(on(&UIOptions::SetMusicVolume));
        if (eng::Slider* s = effectsSlider.Get()) s->onValueChanged.AddListener(on(&UIOptions::SetEffectsVolume));
    }
    // Stays outside the guard, since settings may have changed while the screen was hidden.
    Refresh();
}

void UIOptions::Refresh() {
    SetText(qualityText, QualityName(eng::GraphicsQuality::Level()));
    const Camera2DFollow* f = Follow(cameraF);
    // With a camera its live mode counts; without one the stored mode does, and 1 (Medium) if
    // nothing was stored.
    const int mode = f ? static_cast<int>(f->battleModeType) : eng::Prefs::GetInt(Camera2DFollow::kCameraModeKey, 1);
    SetText(cameraModeText, CameraModeName(mode));
    const std::string current = LocalizationManager::Instance().CurrentLanguage();
    // Starts as the bare code, so a current language that is not among the shipped ones still
    // shows something, such as "xx-XX".
    std::string name = current;
    for (const auto& l : ShippedLanguages())
        if (l.code == current) name = l.name;
    SetText(languageText, name);
    SetText(windowModeText, WindowModeName(CurrentWindowMode()));
    // The controls are set without notifying. Otherwise filling the screen would run SetMute and
    // the volume handlers, which store the values again and signal a sound change.
    if (eng::Toggle* t = muteToggle.Get()) t->SetIsOnWithoutNotify(eng::Prefs::GetInt(eng::audio::kMuteKey, 0) != 0);
    if (eng::Slider* s = musicSlider.Get())
        s->SetValueWithoutNotify(static_cast<float>(eng::Prefs::GetInt(eng::audio::kMusicVolumeKey, eng::audio::kDefaultVolume)));
    if (eng::Slider* s = effectsSlider.Get())
        s->SetValueWithoutNotify(static_cast<float>(eng::Prefs::GetInt(eng::audio::kEffectsVolumeKey, eng::audio::kDefaultVolume)));
    RefreshCloud();
}

void UIOptions::RefreshCloud() {
    GameCloudSave* cloud = GameCloudSave::Instance.get();
    if (!cloud) {
        // No games service here: the sign-in stays off, the cloud panel hidden.
        if (eng::Toggle* t = signInToggle.Get()) t->SetIsOnWithoutNotify(false);
        if (eng::GameObject* p = cloudPanel.Get()) p->SetActive(false);
        SetText(signInNote, Words("KEY.OptionsSignInUnavailable", "The games service is not available on this device."));
        return;
    }
    eng::Ref<UIOptions> self(this);
    // The assignment replaces the earlier callback, so repeated refreshes do not pile up. A hidden
    // screen ignores changes and catches up in OnEnable.
    cloud->changed = [self] {
        if (UIOptions* o = self.Get(); o && o->gameObject().ActiveInHierarchy()) o->RefreshCloud();
    };
    const CloudState state = cloud->State();
    const bool in = state == CloudState::SignedIn;
    // The toggle is already on while the sign-in is under way, but the panel waits for its
    // success: SigningIn gives a toggle that is on and a hidden panel.
    if (eng::Toggle* t = signInToggle.Get()) t->SetIsOnWithoutNotify(in || state == CloudState::SigningIn);
    if (eng::GameObject* p = cloudPanel.Get()) p->SetActive(in);
    std::string note;
    switch (state) {
        case CloudState::SignedIn: {
            std::string name = cloud->Service().PlayerName();
            note = Fill(Words("KEY.OptionsCloudSignedIn", "Signed in as {0}."), name.empty() ? "?" : name);
            if (cloud->HeldBack())
                note += " " + Words("KEY.OptionsCloudHeld", "The cloud copy is kept as it is until you save or load here.");
            break;
        }
        case CloudState::SigningIn: note = Words("KEY.OptionsCloudSigningIn", "Signing in..."); break;
        case CloudState::Failed:
            note = Fill(Words("KEY.OptionsCloudFailed", "Sign-in failed, saves stay on this device: {0}"), cloud->LastError());
            break;
        case CloudState::SignedOut:
            note = Words("KEY.OptionsCloudSignedOut", "Signed out: progress is saved on this device only.");
            break;
    }
    SetText(signInNote, note);
}

// The three cloud buttons do nothing when there is no cloud save object.
void UIOptions::ClickCloudSave() {
    if (GameCloudSave* cloud = GameCloudSave::Instance.get()) cloud->SaveByChoice();
}

void UIOptions::ClickCloudLoad() {
    if (GameCloudSave* cloud = GameCloudSave::Instance.get()) cloud->Load(nullptr);
}

void UIOptions::ClickCloudOpen() {
    if (GameCloudSave* cloud = GameCloudSave::Instance.get()) cloud->ShowSelectUI();
}

// The label is written from the level SetLevel returns, not from the sum that was asked for, so it
// shows the level in force even if the two differ.
void UIOptions::StepQuality(int d) {
    const int level = eng::GraphicsQuality::SetLevel(eng::GraphicsQuality::Level() + d);
    SetText(qualityText, QualityName(level));
}

// Without a camera the mode wraps through 0, 1 and 2. A step down adds 2 instead of taking 1 away,
// which keeps the left side of % from going negative: from 0 down is (0 + 2) % 3 = 2, and from 2
// up is (2 + 1) % 3 = 0.
void UIOptions::StepCameraMode(int d) {
    int mode = 0;
    if (Camera2DFollow* f = Follow(cameraF)) {
        f->StepBattleMode(d);
        mode = static_cast<int>(f->battleModeType);
    } else {
        // No camera (a menu without a battlefield): the stored feel still cycles.
        mode = (eng::Prefs::GetInt(Camera2DFollow::kCameraModeKey, 1) + (d > 0 ? 1 : 2)) % 3;
        StoreInt(Camera2DFollow::kCameraModeKey, mode);
    }
    SetText(cameraModeText, CameraModeName(mode));
}

void UIOptions::StepLanguage(int d) {
    const auto langs = ShippedLanguages();
    // An empty list would make n zero and the % below a division by zero.
    if (langs.empty()) return;
    LocalizationManager& lm = LocalizationManager::Instance();
    const std::string current = lm.CurrentLanguage();
    // Stays 0 when the current language is not in the list, so the step is then counted from the
    // first entry.
    int at = 0;
    for (size_t i = 0; i < langs.size(); ++i)
        if (langs[i].code == current) at = static_cast<int>(i);
    const int n = static_cast<int>(langs.size());
    // The remainder is taken twice because % keeps a negative sign in C++. With 5 languages, a
    // step down from 0 gives -1 % 5 = -1, then -1 + 5 = 4, the last one; a step up from 4 gives 0.
    const Language& next = langs[static_cast<size_t>(((at + d) % n + n) % n)];
    // LoadDict takes no argument, so the choice has to be in place before it runs. It is written
    // to the manager for this session and to the preferences for later ones.
    lm.useSystemLanguage = false;
    lm.userLanguage = next.code;
    eng::Prefs::SetInt("UseSystemLanguage", 0);
    eng::Prefs::SetString("Language", next.code);
    eng::Prefs::Save();
    lm.LoadDict();
    // Every fixed text on screen follows at once; the screens' own texts follow when they are
    // written next.
    for (LocalizedLabel* l : eng::World::FindObjectsOfType<LocalizedLabel>()) l->Refresh();
    // The names of quality, camera feel and window mode come from Words, so they are written again
    // once the new dictionary is loaded.
    Refresh();
}

void UIOptions::ShowPatchNotes() {
    if (GameMaster* gm = GameMaster::gm.Get()) gm->ShowPatchNotes();
}

std::string UIOptions::WindowModeName(int mode) {
    switch (mode) {
    case 0: return Words("KEY.WindowModeWindowed", "Windowed");
    case 1: return Words("KEY.WindowModeBorderless", "Borderless fullscreen");
    case 2: return Words("KEY.WindowModeFullscreen", "Fullscreen");
    default: return "";
    }
}

void UIOptions::StepWindowMode(int d) {
    // Adding 2 is one step back only as long as kWindowModeCount is 3: from 0 it gives 2. Another
    // mode would need a different step here as well as a name in WindowModeName.
    const int mode = ((CurrentWindowMode() + (d > 0 ? 1 : 2)) % eng::kWindowModeCount);
    // A missing host counts as a refusal, just like a host that returns false.
    const bool took = OptionsHost::setWindowMode && OptionsHost::setWindowMode(mode);
    if (!took) UITip::ShowFast(Words("KEY.OptionsNoFullscreen", "Fullscreen is not available here."));
    // The mode is asked for again instead of showing the wanted one, so after a refusal the label
    // keeps the mode that is really in use.
    SetText(windowModeText, WindowModeName(CurrentWindowMode()));
}

void UIOptions::ShowControls() {
    if (!ObjectPoolManager::Take("UI/Prefabs/", "UIBindings")) Debug::LogError("No screen UIBindings");
}

void UIOptions::ShowComfort() {
    if (!ObjectPoolManager::Take("UI/Prefabs/", "UIComfort")) Debug::LogError("No screen UIComfort");
}

// Adding 0.5 before the cast rounds to the nearest whole number: 49.6 becomes 50.1 and is stored
// as 50. The clamp keeps the stored value within 0 to 100 whatever the slider's own range is.
void UIOptions::SetMusicVolume(float v) {
    StoreInt(eng::audio::kMusicVolumeKey, std::clamp(static_cast<int>(v + 0.5f), 0, 100));
    SoundChanged();
}

void UIOptions::SetEffectsVolume(float v) {
    StoreInt(eng::audio::kEffectsVolumeKey, std::clamp(static_cast<int>(v + 0.5f), 0, 100));
    SoundChanged();
}

void UIOptions::SetMute(bool on) {
    StoreInt(eng::audio::kMuteKey, on ? 1 : 0);
    SoundChanged();
}

void UIOptions::SignIn(bool isOn) {
    std::shared_ptr<GameCloudSave> cloud = GameCloudSave::Instance;
    if (isOn && cloud) {
        cloud->AutoLogIn = true;
        // The callback holds the shared pointer, so the cloud save outlives the request. The
        // account switches to it only on success; after a failure it goes on saving where it did
        // before.
        cloud->ManualSignIn([cloud](platform::SignInStatus st) {
            // Signed in, the account is kept in the cloud from now on.
            if (st == platform::SignInStatus::Success) Account::Instance().SaveLoad = cloud;
        });
        // Shows the state right after the request; later changes arrive through the changed
        // callback.
        RefreshCloud();
        return;
    }
    if (isOn) {
        UITip::ShowFast(Words("KEY.OptionsSignInUnavailable", "The games service is not available on this device."));
        // Set back without notifying, because a notification would call SignIn(false), and that
        // path replaces the account's SaveLoad and saves.
        if (eng::Toggle* t = signInToggle.Get()) t->SetIsOnWithoutNotify(false);
        if (eng::GameObject* p = cloudPanel.Get()) p->SetActive(false);
        return;
    }
    Account& acc = Account::Instance();
    // The file is put in place before Save is called, so this save already goes to the device. An
    // account without data has nothing to write and is skipped.
    acc.SaveLoad = std::make_shared<FileSaveLoad>(acc);
    if (acc.Data) acc.Save();
    if (cloud) {
        // Until the game ends; the stored preference still signs in at the next start.
        cloud->AutoLogIn = false;
        cloud->SignOut();
    }
    if (eng::GameObject* p = cloudPanel.Get()) p->SetActive(false);
    RefreshCloud();
}

void UIOptions::Quit() {
    // The callback captures nothing of the screen, so the answer still works if the screen has
    // closed meanwhile.
    UIDialog::Show(Words("KEY.OptionsQuitQuestion", "Quit the game?"), [] { eng::Application::Quit(0); }, nullptr, false);
}

void UIOptions::Close() { ObjectPoolManager::Unspawn(&ScreenRoot(*this)); }

// wired_ is not visited: it tells whether this very instance has its listeners and is no setting.
void UIOptions::Fields(eng::FieldVisitor& v) {
    v.Field("cameraModeText", cameraModeText);
    v.Field("qualityText", qualityText);
    v.Field("cameraF", cameraF);
    v.Field("signInToggle", signInToggle);
    v.Field("cloudPanel", cloudPanel);
    v.Field("signInNote", signInNote);
    v.Field("languageText", languageText);
    v.Field("windowModeText", windowModeText);
    v.Field("muteToggle", muteToggle);
    v.Field("musicSlider", musicSlider);
    v.Field("effectsSlider", effectsSlider);
}

void QualityLevelOption::Start() { SetText(nameText, UIOptions::QualityName(eng::GraphicsQuality::Level())); }
// Like StepQuality, both clicks show the level that SetLevel returns.
void QualityLevelOption::ClickQualityUp() {
    SetText(nameText, UIOptions::QualityName(eng::GraphicsQuality::SetLevel(eng::GraphicsQuality::Level() + 1)));
}
void QualityLevelOption::ClickQualityDown() {
    SetText(nameText, UIOptions::QualityName(eng::GraphicsQuality::SetLevel(eng::GraphicsQuality::Level() - 1)));
}
void QualityLevelOption::Fields(eng::FieldVisitor& v) { v.Field("nameText", nameText); }

void RegisterOptions() {
    using eng::ComponentRegistry;
    using eng::MethodArg;
    ComponentRegistry::Register<UIOptions>("UIOptions");
    ComponentRegistry::Register<QualityLevelOption>("QualityLevelOption");
    // Only handlers without arguments fit this table. The toggle and slider handlers take a value
    // and are attached in OnEnable instead. A new button method needs a row here to be callable by
    // name.
    const std::pair<const char*, void (UIOptions::*)()> calls[] = {
        {"ClickQualityUp", &UIOptions::ClickQualityUp},   {"ClickQualityDown", &UIOptions::ClickQualityDown},
        {"ClickCameraModeUp", &UIOptions::ClickCameraModeUp}, {"ClickCameraModeDown", &UIOptions::ClickCameraModeDown},
        {"ClickLanguageUp", &UIOptions::ClickLanguageUp}, {"ClickLanguageDown", &UIOptions::ClickLanguageDown},
        {"ShowPatchNotes", &UIOptions::ShowPatchNotes},   {"Quit", &UIOptions::Quit},
        {"Close", &UIOptions::Close},
        {"ClickCloudSave", &UIOptions::ClickCloudSave},   {"ClickCloudLoad", &UIOptions::ClickCloudLoad},
        {"ClickCloudOpen", &UIOptions::ClickCloudOpen},
        {"ClickWindowModeUp", &UIOptions::ClickWindowModeUp}, {"ClickWindowModeDown", &UIOptions::ClickWindowModeDown},
        {"ShowControls", &UIOptions::ShowControls},       {"ShowComfort", &UIOptions::ShowComfort},
    };
    // fn is captured by value because the table is gone once this function returns, while the
    // registered calls live on.
    for (const auto& [name, fn] : calls)
        ComponentRegistry::Method<UIOptions>("UIOptions", name, [fn](UIOptions& o, const MethodArg&) { (o.*fn)(); });
    ComponentRegistry::Method<QualityLevelOption>("QualityLevelOption", "ClickQualityUp",
                                                  [](QualityLevelOption& q, const MethodArg&) { q.ClickQualityUp(); });
    ComponentRegistry::Method<QualityLevelOption>("QualityLevelOption", "ClickQualityDown",
                                                  [](QualityLevelOption& q, const MethodArg&) { q.ClickQualityDown(); });
}

} // namespace wg
