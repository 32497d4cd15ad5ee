#pragma once
// The frame-rate overlay: frames per second over the last period, the rate of the last frame and
// the graphics quality, drawn at the top left while the "showfps" preference is 1. F3 switches it
// on and off and stores the choice. The loading scene creates it; it lives through scene changes.
#include "engine/input/Keys.h"
#include "runtime/Singleton.h"

namespace wg {

class ShowFPS : public BehaviourSingleton<ShowFPS> {
public:
    float fps = 0;
    float fps2 = 0;
    int frames = 0;
    float maxframetime = 0;
    float frametime = 0;
    float period = 1;
    float duration = 0;
    bool showfps = false;
    static constexpr eng::Key kToggleKey = eng::Key::F3;

    bool showFps() const { return showfps; }
    void SetShowFps(bool on);  // stores the preference at once
    void Show() { SetShowFps(!showfps); }

    void Start() override;
    void Update() override;
    void OnGUI() override;
    // The overlay's text for the current figures.
    std::string Text() const;
};

} // namespace wg
