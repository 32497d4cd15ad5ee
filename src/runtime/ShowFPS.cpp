/*
 * Update gathers frame times into running totals, and OnGUI draws the figures last computed from
 * them. While the overlay is off nothing is counted, so the totals resume where they stopped.
 */
#include "runtime/ShowFPS.h"

#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/ImmediateGui.h"

namespace wg {

void ShowFPS::SetShowFps(bool on) {
    showfps = on;
    eng::Prefs::SetInt("showfps", on ? 1 : 0);
    eng::Prefs::Save();
}

void ShowFPS::Start() { showfps = eng::Prefs::GetInt("showfps", 0) == 1; }

void ShowFPS::Update() {
    if (eng::Input::GetKeyDown(kToggleKey)) Show();
    if (!showfps) return;
    // Real frame time: the overlay keeps counting while the game is frozen.
    float last = eng::Time::unscaledDeltaTime();
    frametime = last;
    if (last > maxframetime) maxframetime = last;
    fps2 = last > 0 ? 1.f / last : 0.f;
    frames += 1;
    duration += last;
    // The average is frames over the time really elapsed, not over the nominal period: 29 frames
    // of 0.035 s make 1.015 s and give 28.57. Until the first period ends, fps stays 0.
    if (duration > period) {
        fps = static_cast<float>(frames) / duration;
        duration = 0;
        frames = 0;
        maxframetime = frametime;
    }
}

std::string ShowFPS::Text() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "FPS:%.2f(%.2f) Quality:%d", fps, fps2, eng::Application::QualityLevel());
    return buf;
}

void ShowFPS::OnGUI() {
    if (showfps) eng::Gui::Label(0, 0, Text(), 56, eng::Color::White());
}

} // namespace wg
