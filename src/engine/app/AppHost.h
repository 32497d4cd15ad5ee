#pragma once
// The SDL application host: starts SDL, opens a resizable window whose logical screen is
// letterboxed into it (or, headless, draws with the software renderer into a surface of the
// logical size), runs engine frames, and routes window, mouse and touch events: quit requests to
// the application, pointers to the UI event system, and every event to the listeners (keyboard
// and controllers live there). Headless frames last exactly 1/60 s and never sleep; windowed
// frames take the real time between presents, paced by vsync.
//
// The host starts and stops the audio service with SDL and runs its frame after drawing; a window
// that loses focus lowers the music until it has the focus again.
//
// Desktop habits (AppDesktop.h): F11 or Alt+Enter switches desktop fullscreen, remembered in the
// preferences for the next start; F12 saves a screenshot into the user folder; losing focus, going
// to the background or unplugging a game controller raises a pause request (never headless).
//
// The engine (eng::Engine) must exist for the host's whole life.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/AppDesktop.h"
#include "engine/app/AppLetterbox.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace eng {

class Renderer;

struct AppConfig {
    bool headless = false;
    int width = 1920, height = 1080;              // the logical screen
    int windowWidth = 1280, windowHeight = 720;   // the first window size
    std::string title = "Waveguard";
    bool vsync = true;
    // The SDL render driver a window asks for by name ("opengl", "opengles2", "software", ...);
    // empty: the first accelerated one, else the software renderer. Headless always draws with the
    // software renderer, and any other name is an error.
    std::string renderer;
    // Headless: frames are run without drawing; DrawNow draws the state reached (for a screenshot).
    bool drawLastFrameOnly = false;
    // Windowed frames last exactly 1/60 s as well, whatever the real time (measurements that
    // compare a window's frames with headless ones play the same scene).
    bool fixedStep = false;
    // Opens the audio device (audio/Audio.h); headless, SDL's dummy driver unless SDL_AUDIODRIVER is set.
    bool audio = true;
};

class AppHost {
public:
    using EventListener = std::function<void(const SDL_Event&)>;

    explicit AppHost(AppConfig config = {});
    ~AppHost();
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    // False when SDL, the window or the renderer could not start; Error() says why.
    bool Ok() const { return renderer_ != nullptr; }
    const std::string& Error() const { return error_; }

    // One frame: events, the engine's frame (which draws), present.
    void Frame();
    // Frames until the application quits or `maxFrames` have run (0: no limit). Returns how many ran.
    int Run(int maxFrames = 0);
    // Writes the last drawn frame as a PNG.
    bool SaveScreenshot(const std::string& file);
    // Draws the world and the canvases as they stand now.
    void DrawNow();

    // The last drawn frame as "<user folder>/screenshots/shot-<time>.png", with one log line naming
    // the file. Returns its path; empty when it could not be written.
    std::string TakeScreenshot();

    // Desktop fullscreen on or off. The choice is stored (kFullscreenSetting) and the next windowed
    // start opens that way. False, and nothing stored, headless or when the window refuses.
    // Fullscreen here is the borderless desktop kind (what F11 and Alt+Enter switch to).
    bool SetFullscreen(bool on);
    bool ToggleFullscreen() { return SetFullscreen(!Fullscreen()); }
    bool Fullscreen() const;
    // The three window modes; stored (StoreWindowMode) when the window took the mode. False, and
    // nothing stored, headless or when the window refuses.
    bool SetWindowMode(WindowMode mode);
    WindowMode GetWindowMode() const;

    Renderer* renderer() const { return renderer_.get(); }
    // The name of the SDL renderer drawing ("software", "opengl", ...), logged once at start.
    const std::string& RendererName() const { return rendererName_; }
    const Letterbox& letterbox() const { return letterbox_; }
    const AppConfig& config() const { return config_; }
    SDL_Window* window() const { return window_; }  // null headless

    // Listeners see every event after the host has handled it.
    int AddEventListener(EventListener fn);
    void RemoveEventListener(int id);
    // Handles one event as if it had been polled (tests feed synthetic events through it).
    void HandleEvent(const SDL_Event& e);

    // The per-user data folder (SDL's, which honours XDG_DATA_HOME), without a trailing slash;
    // empty when it cannot be made.
    static std::string UserFolder(const std::string& organisation = "", const std::string& application = "Waveguard");
    // The device's first preferred language as "en-US" (or "en"); empty when unknown.
    static std::string PreferredLanguage();

private:
    void InstallHooks();
    void PollEvents();
    void Present();
    void UpdateLetterbox();
    void SetWindowIcon();
    Vec2 ToScreen(float windowX, float windowY) const;

    AppConfig config_;
    std::string error_;
    std::string rendererName_;
    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    // A window on SDL's software renderer: frames are drawn into surface_ by a software renderer
    // of their own (the engine's rasterizers draw there, as headless) and handed to the window
    // through target_, a streaming texture.
    SDL_Renderer* drawRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    Letterbox letterbox_;
    Letterbox drawBox_;  // the same in drawable pixels (they differ on high-density screens)
    std::vector<std::pair<int, EventListener>> listeners_;
    int nextListener_ = 1;
    std::shared_ptr<AppHost*> self_;  // what the engine's phase hooks reach the host through
    bool hooksInstalled_ = false;
    uint64_t lastCounter_ = 0;
};

} // namespace eng
