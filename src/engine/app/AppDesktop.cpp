/*
 * Holds the desktop decisions around the window: which command or pause cause an SDL event stands
 * for, which window mode is stored, where a screenshot goes and what the icon looks like. The
 * event functions only classify and leave acting to the caller. Pause requests reach their
 * listeners through one process-wide list, and the window mode is kept in Prefs.
 */
#include "engine/app/AppDesktop.h"

#include "engine/core/Prefs.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace eng {

// Key repeats are dropped, so holding F11 toggles once. Ctrl or GUI blocks every command, and
// plain Enter yields none, so it stays free for other uses.
WindowCommand WindowCommandFor(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return WindowCommand::None;
    const Uint16 mod = e.key.keysym.mod;
    if (mod & (KMOD_CTRL | KMOD_GUI)) return WindowCommand::None;
    const bool alt = (mod & KMOD_ALT) != 0;
    switch (e.key.keysym.sym) {
        case SDLK_F11: return alt ? WindowCommand::None : WindowCommand::ToggleFullscreen;
        case SDLK_F12: return alt ? WindowCommand::None : WindowCommand::Screenshot;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return alt ? WindowCommand::ToggleFullscreen : WindowCommand::None;
        default: return WindowCommand::None;
    }
}

PauseCause PauseCauseFor(const SDL_Event& e, bool headless) {
    if (headless) return PauseCause::None;
    switch (e.type) {
        case SDL_WINDOWEVENT:
            return e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ? PauseCause::FocusLost : PauseCause::None;
        case SDL_APP_WILLENTERBACKGROUND: return PauseCause::Background;
        case SDL_CONTROLLERDEVICEREMOVED: return PauseCause::ControllerRemoved;
        default: return PauseCause::None;
    }
}

namespace {
struct PauseListeners {
    std::vector<std::pair<int, PauseRequests::Listener>> list;
    // Starts at 1 because Connect returns 0 for an empty function. Reset leaves it running, so an
    // id from before a reset cannot disconnect a newer listener.
    int next = 1;
};
PauseListeners& Listeners() {
    static PauseListeners l;
    return l;
}
} // namespace

int PauseRequests::Connect(Listener fn) {
    auto& l = Listeners();
    if (!fn) return 0;
    l.list.emplace_back(l.next, std::move(fn));
    return l.next++;
}

void PauseRequests::Disconnect(int id) {
    std::erase_if(Listeners().list, [id](const auto& p) { return p.first == id; });
}

void PauseRequests::Raise(PauseCause cause) {
    if (cause == PauseCause::None) return;
    // A copy, so that a listener may disconnect (itself or another) while the request goes out.
    auto list = Listeners().list;
    // A listener disconnected during this loop is still called if its turn is yet to come, so what
    // it captures must live until Raise returns. One connected meanwhile hears only later
    // requests.
    for (auto& [id, fn] : list) fn(cause);
}

size_t PauseRequests::Count() { return Listeners().list.size(); }

void PauseRequests::Reset() { Listeners().list.clear(); }

// Without a stored mode, a nonzero fullscreen setting becomes Borderless and is stored at once, so
// the next call takes the first branch. An out-of-range mode reads as Windowed.
WindowMode StoredWindowMode() {
    if (Prefs::HasKey(kWindowModeSetting)) {
        const int m = Prefs::GetInt(kWindowModeSetting, 0);
        return m >= 0 && m < kWindowModeCount ? static_cast<WindowMode>(m) : WindowMode::Windowed;
    }
    if (Prefs::GetInt(kFullscreenSetting, 0) == 0) return WindowMode::Windowed;
    StoreWindowMode(WindowMode::Borderless);
    return WindowMode::Borderless;
}

void StoreWindowMode(WindowMode mode) {
    Prefs::SetInt(kWindowModeSetting, static_cast<int>(mode));
    Prefs::SetInt(kFullscreenSetting, mode == WindowMode::Windowed ? 0 : 1);
    Prefs::Save();
}

std::string ScreenshotName(const std::tm& when) {
    char buf[64];
    // std::tm counts years from 1900 and months from 0, so tm_year 100 prints 2000 and tm_mon 0
    // prints 01. Zero padding makes the names sort by time.
    std::snprintf(buf, sizeof buf, "shot-%04d%02d%02d-%02d%02d%02d.png", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    return buf;
}

std::string ScreenshotPath(const std::string& folder, const std::tm& when,
                           const std::function<bool(const std::string&)>& taken) {
    std::string name = ScreenshotName(when);
    std::string stem = folder + "/" + name.substr(0, name.size() - 4);
    std::string path = stem + ".png";
    // The second shot within one second ends in -2, the third in -3. The loop ends only when taken
    // returns false; an empty taken skips the test.
    for (int n = 2; taken && taken(path); ++n) path = stem + "-" + std::to_string(n) + ".png";
    return path;
}

namespace {

// The shield's outline in a unit box: u across (-1..1), v down (0..1). Flat top with rounded
// corners, straight sides to the middle, then curving in to a point at the bottom. `inset` shrinks
// it evenly (the border's inner edge).
bool InShield(float u, float v, float inset) {
    // An inset of 0.08 gives top 0.13, bottom 0.826 and half width 0.78.
    const float top = 0.05f + inset, bottom = 0.97f - inset * 1.8f, half = 0.86f - inset;
    if (v < top || v > bottom || half <= 0) return false;
    const float corner = 0.16f;
    const float au = std::fabs(u);
    if (v < top + corner && au > half - corner) {
        float du = au - (half - corner), dv = top + corner - v;
        return du * du + dv * dv <= corner * corner;
    }
    const float waist = 0.5f;
    if (v <= waist) return au <= half;
    // t runs from 0 at the waist to 1 at the bottom, so the half width falls to 0 along a quarter
    // cosine and joins the straight side without a step.
    const float t = (v - waist) / (bottom - waist);
    return au <= half * std::cos(t * 1.5707964f);
}

} // namespace

std::vector<uint8_t> WindowIconPixels(int size) {
    size = std::max(1, size);
    std::vector<uint8_t> px(size_t(size) * size * 4, 0);
    constexpr int kSub = 4;  // samples per pixel side, for smooth edges
    const float border = 0.08f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    float u = ((x + (sx + 0.5f) / kSub) / size) * 2 - 1;
                    float v = (y + (sy + 0.5f) / kSub) / size;
                    if (!InShield(u, v, 0)) continue;
                    ++covered;
                    if (!InShield(u, v, border)) {
                        r += 18, g += 36, b += 72;  // the dark rim
                        continue;
                    }
                    // A light wave across the middle of a sea-blue field.
                    float wave = 0.52f + 0.07f * std::sin(u * 3.4f + 0.6f);
                    if (std::fabs(v - wave) < 0.06f) {
                        r += 236, g += 246, b += 255;
                    } else {
                        // Depth is 0 down to v = 0.1, giving 46, 160, 210, and reaches 1 at v =
                        // 0.9, giving 20, 90, 160.
                        float depth = std::clamp((v - 0.1f) / 0.8f, 0.f, 1.f);
                        r += 46 - 26 * depth, g += 160 - 70 * depth, b += 210 - 50 * depth;
                    }
                }
            }
            if (!covered) continue;
            uint8_t* p = &px[(size_t(y) * size + x) * 4];
            // Colour is averaged over the covered samples only, so edges fade through alpha
            // without darkening: with 8 of 16 samples covered, the colour stays full and alpha is
            // 128.
            p[0] = uint8_t(std::lround(r / covered));
            p[1] = uint8_t(std::lround(g / covered));
            p[2] = uint8_t(std::lround(b / covered));
            p[3] = uint8_t(std::lround(255.f * covered / (kSub * kSub)));
        }
    }
    return px;
}

} // namespace eng
