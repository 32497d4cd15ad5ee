#pragma once
// The options screen (pooled as "UIOptions" under "UI/Prefabs/", opened between battles) and the
// quality selector on its own. Every choice is stored in the preferences and takes effect at once:
//
//   graphics quality  "Quality"        (eng::GraphicsQuality: particles and camera shake)
//   camera feel       "CameraMode"     0 Soft, 1 Medium, 2 Hard (the follow camera's battle mode)
//   language          "Language"       every shipped language, named in its own language
//   window            windowed, borderless fullscreen or fullscreen: the window's own setting
//                     ("Display.WindowMode", kept by AppHost)
//   music, effects    "MusicVolume", "EffectsVolume" 0..100, "Mute" 0/1 (the audio service hears
//                     eng::audio::settingsChanged)
//
// The games-service sign-in toggle and the cloud-save panel (save, load, pick a saved game): the
// note beside the toggle tells whether the player is signed in, and as whom; the panel shows while
// signed in. Without a cloud folder (none given with --cloud) the toggle stays off and says so, and
// the panel stays hidden. Quit asks first; Escape or the close button closes the screen.
// The header opens the controls (UIBindings) and the comfort settings (UIComfort).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Label;
class Slider;
class Toggle;
} // namespace eng

namespace wg {

class Camera2DFollow;

// What the options need from the program around the game: the window's mode (0 windowed,
// 1 borderless fullscreen, 2 fullscreen).
struct OptionsHost {
    static inline std::function<bool(int mode)> setWindowMode;  // true when the window took it
    static inline std::function<int()> windowMode;
};

class UIOptions : public eng::Component {
public:
    struct Language {
        std::string code, name;
    };
    // The languages the game ships, in the order the options list them.
    static std::vector<Language> ShippedLanguages();
    // "Soft", "Medium", "Hard" for 0, 1, 2 (in the player's language); "" for anything else.
    static std::string CameraModeName(int mode);
    static std::string QualityName(int level);
    // "Windowed", "Borderless fullscreen", "Fullscreen" for 0, 1, 2 (in the player's language).
    static std::string WindowModeName(int mode);

    eng::Ref<eng::Label> cameraModeText, qualityText;
    eng::Ref<Camera2DFollow> cameraF;
    eng::Ref<eng::Toggle> signInToggle;
    eng::Ref<eng::GameObject> cloudPanel;
    eng::Ref<eng::Label> signInNote;
    eng::Ref<eng::Label> languageText;
    eng::Ref<eng::Label> windowModeText;
    eng::Ref<eng::Toggle> muteToggle;
    eng::Ref<eng::Slider> musicSlider, effectsSlider;

    void ClickQualityUp() { StepQuality(1); }
    void ClickQualityDown() { StepQuality(-1); }
    void ClickCameraModeUp() { StepCameraMode(1); }
    void ClickCameraModeDown() { StepCameraMode(-1); }
    void ClickLanguageUp() { StepLanguage(1); }
    void ClickLanguageDown() { StepLanguage(-1); }
    void ShowPatchNotes();
    void ClickWindowModeUp() { StepWindowMode(1); }
    void ClickWindowModeDown() { StepWindowMode(-1); }
    void ShowControls();
    void ShowComfort();
    void SetMusicVolume(float v);
    void SetEffectsVolume(float v);
    void SetMute(bool on);
    // The sign-in handler: on signs in to the games service (without one it says so and stays off);
    // off keeps the account in the local save file, saved at once.
    void SignIn(bool isOn);
    // The cloud panel's buttons.
    void ClickCloudSave();
    void ClickCloudLoad();
    void ClickCloudOpen();
    // The sign-in toggle, its note and the panel, from the cloud save's state.
    void RefreshCloud();
    void Quit();
    void Close();

    // Writes every control from the stored settings.
    void Refresh();

    void Start() override;
    void OnEnable() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void StepQuality(int d);
    void StepCameraMode(int d);
    void StepLanguage(int d);
    void StepWindowMode(int d);
    bool wired_ = false;
};

class QualityLevelOption : public eng::Component {
public:
    eng::Ref<eng::Label> nameText;
    void ClickQualityUp();
    void ClickQualityDown();
    void Start() override;
    void Fields(eng::FieldVisitor& v) override;
};

void RegisterOptions();

} // namespace wg
