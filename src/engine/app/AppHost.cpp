/*
 * Runs the game inside SDL. The constructor builds either a headless surface or a window with its
 * renderer, and a failure leaves renderer_ null with the reason in error_. Frame then steps the
 * engine, whose phase hooks call back here to poll events, draw the world and canvases, and update
 * audio, before Present shows the result. Drawing happens at the logical size, while two
 * letterboxes, refreshed when the window changes shape, place the picture and map pointers back.
 * The hooks share the self_ cell, which the destructor clears before it frees anything.
 */
#include "engine/app/AppHost.h"

#include <SDL.h>
#include <SDL_image.h>

#include <ctime>
#include <filesystem>

#include "engine/app/AppDesktop.h"
#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/render/RenderPass.h"
#include "engine/render/sdlRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Navigation.h"
#include "engine/ui/UiPass.h"

namespace eng {

namespace {

// The index of the SDL render driver called `name`, or -1.
int RenderDriverIndex(const std::string& name) {
    // Compares exact, case-sensitive names in SDL's own driver order. The index returned is what
    // SDL_CreateRenderer expects, so it holds only for this build's driver list.
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && name == info.name) return i;
    }
    return -1;
}

std::string RenderDriverNames() {
    std::string names;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || !info.name) continue;
        if (!names.empty()) names += ", ";
        names += info.name;
    }
    return names;
}

} // namespace

// config has been moved from once config_ exists, so the body reads config_ alone. self_ is a
// shared cell holding this pointer: callbacks keep the cell alive, and can still test it after the
// host is gone.
AppHost::AppHost(AppConfig config) : config_(std::move(config)), self_(std::make_shared<AppHost*>(this)) {
    Application::SetHeadless(config_.headless);
    // The video driver is chosen inside SDL_Init, so this hint has to be set before it. The dummy
    // driver lets a headless run start on a machine without a display.
    if (config_.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("SDL could not start: ") + SDL_GetError();
        Console::Error(error_);
        return;
    }
    // From here on, an early return still leaves a constructed object, so the destructor runs and
    // uses this flag to stop audio, input devices and SDL even when no window or renderer was
    // made.
    sdlStarted_ = true;
    IMG_Init(IMG_INIT_PNG);
    Input::StartDevices();
    if (config_.audio) audio::AudioService::Start(config_.headless);
    // Fills in the device's language only where none is set yet, so a language chosen before the
    // host was created is kept.
    if (Application::SystemLanguage().empty()) Application::SetSystemLanguage(PreferredLanguage());

    int w = config_.width, h = config_.height;
    if (config_.headless && !config_.renderer.empty() && config_.renderer != "software") {
        error_ = "A headless run draws with the software renderer, not \"" + config_.renderer + "\"";
        Console::Error(error_);
        return;
    }
    if (config_.headless) {
        // The renderer draws straight into this surface's memory, so the surface must outlive it.
        // Both are handed to CreateSdlRenderer, with no target texture, because there is no window
        // to copy the frame to.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        sdlRenderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!sdlRenderer_) {
            error_ = std::string("The software renderer could not start: ") + SDL_GetError();
            Console::Error(error_);
            return;
        }
        renderer_ = CreateSdlRenderer(sdlRenderer_, w, h, nullptr, surface_);
    } else {
        uint32_t windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        const WindowMode mode = StoredWindowMode();
        if (mode == WindowMode::Borderless) windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        else if (mode == WindowMode::Fullscreen) windowFlags |= SDL_WINDOW_FULLSCREEN;
        window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   config_.windowWidth, config_.windowHeight, windowFlags);
        if (!window_) {
            error_ = std::string("The window could not open: ") + SDL_GetError();
            Console::Error(error_);
            return;
        }
        // A window dragged down to nothing would leave no screen to letterbox into.
        SDL_SetWindowMinimumSize(window_, 160, 90);
        SetWindowIcon();
        const uint32_t vsync = config_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        // SDL queues draws only for a renderer it picked itself; a renderer asked for by name
        // queues them as well, so a measurement with --renderer draws as a default start does.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        if (!config_.renderer.empty()) {
            const int driver = RenderDriverIndex(config_.renderer);
            // SDL takes index -1 as "choose a driver yourself", so an unknown name has to stop
            // here; passed on, it would quietly start some other renderer.
            if (driver < 0) {
                error_ = "No renderer named \"" + config_.renderer + "\" (this build has: " + RenderDriverNames() + ")";
                Console::Error(error_);
                return;
            }
            sdlRenderer_ = SDL_CreateRenderer(window_, driver, SDL_RENDERER_TARGETTEXTURE | vsync);
        } else {
            // A GPU where there is one; without a usable one, SDL's software renderer.
            sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
            if (!sdlRenderer_) {
                Console::Warn(std::string("No accelerated renderer (") + SDL_GetError() + "); drawing in software");
                sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
            }
        }
        SDL_RendererInfo info;
        // Asks the renderer what it really is instead of trusting the branch above: a driver
        // requested by name, as well as the fallback, can turn out to be the software one.
        const bool software = sdlRenderer_ && SDL_GetRendererInfo(sdlRenderer_, &info) == 0 &&
                              (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        if (sdlRenderer_) {
            // SDL reads this hint when a texture is created, so it must come before target_ is
            // made. It smooths the logical frame when Present stretches it to the window.
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
            if (software) {
                // SDL's software renderer draws into a target texture by itself; the engine's own
                // rasterizers (threaded, many times faster) need a surface they can reach.
                surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
                drawRenderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
                if (drawRenderer_)
                    target_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            } else {
                // On this path the window's own renderer draws into the texture, which needs
                // target access; the software path above uploads pixels instead and so needs
                // streaming access.
                target_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            }
        }
        // One test covers every failure of the windowed path: without a window renderer, a surface
        // or a drawing renderer, target_ was never created. renderer_ is still null at this point,
        // so Ok() answers false.
        if (!target_) {
            error_ = std::string("The renderer could not start: ") + SDL_GetError();
            Console::Error(error_);
            return;
        }
        renderer_ = drawRenderer_ ? CreateSdlRenderer(drawRenderer_, w, h, nullptr, surface_)
                                  : CreateSdlRenderer(sdlRenderer_, w, h, target_, nullptr);
    }
    // Names the renderer that owns the window, or the surface when headless. The separate
    // drawRenderer_ is not what is reported.
    rendererName_ = SdlRendererName(sdlRenderer_);
    {
        SDL_RendererInfo info;
        const bool accelerated = SDL_GetRendererInfo(sdlRenderer_, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED);
        Console::Log("Renderer: " + rendererName_ + (accelerated ? " (accelerated)" : " (software)") + ", screen " +
                     std::to_string(w) + "x" + std::to_string(h));
        if (!accelerated) Console::Log("Software drawing on " + std::to_string(SdlDrawThreads()) + " threads");
    }
    // Must follow the creation of window and renderer, whose sizes it reads, and come before the
    // mapping below is used, which depends on letterbox_.
    UpdateLetterbox();
    // Keys, pads and touches: touches are reported in logical screen pixels from the bottom left.
    int ww = w, wh = h;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);  // a fullscreen start is not the asked size
    Input::SetWindowSize(ww, wh);
    // Input may hold this function longer than the host lives. It captures the shared cell and not
    // this, and hands the point back unchanged once the cell is null.
    Input::SetWindowToScreen([self = self_](Vec2 p) {
        if (!*self) return p;
        return (*self)->letterbox_.WindowToScreen(p);  // already from the bottom left, as the pointers
    });
    // Without an engine yet, the hooks wait for the first Frame, which calls InstallHooks again.
    if (Engine::Exists()) InstallHooks();
}

// Teardown runs from user to used: the cell is cleared so late hooks do nothing, then renderer_
// goes before the SDL objects it draws with, the texture before its renderer, the software
// renderers before the surface they write to, and SDL itself last.
AppHost::~AppHost() {
    *self_ = nullptr;
    EventSystem::Reset();
    renderer_.reset();
    if (target_) SDL_DestroyTexture(target_);
    if (drawRenderer_) SDL_DestroyRenderer(drawRenderer_);
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) {
        audio::AudioService::Stop();
        Input::StopDevices();
        IMG_Quit();
        SDL_Quit();
    }
}

// Called from both the constructor and each Frame; the flag makes the first successful call the
// only one that registers. A second registration would poll, draw and update audio twice in a
// frame.
void AppHost::InstallHooks() {
    if (hooksInstalled_) return;
    hooksInstalled_ = true;
    // The engine keeps its hooks; they reach the host through a pointer cleared when it goes away.
    std::shared_ptr<AppHost*> self = self_;
    Engine& engine = Engine::Get();
    engine.AddPhaseHook(Phase::Input, [self] {
        if (*self) (*self)->PollEvents();
    });
    Input::Attach(engine);  // after the events, so this frame's key edges include them
    Navigation::Attach(engine);  // after the key edges it reads
    engine.AddPhaseHook(Phase::Render, [self] {
        if (!*self || !(*self)->renderer_ || (*self)->config_.drawLastFrameOnly) return;
        Renderer& r = *(*self)->renderer_;
        RenderPass::DrawWorld(r);
        UiPass::DrawCanvases(r);
    });
    // Audio is updated outside the drawing condition, so sound keeps running when
    // drawLastFrameOnly skips the picture. It takes unscaled time, so slowing or stopping game
    // time does not slow it.
    engine.AddPhaseHook(Phase::Gui, [self] {
        if (*self && (*self)->renderer_ && !(*self)->config_.drawLastFrameOnly)
            RenderPass::DrawImmediateLabels(*(*self)->renderer_);
        if (*self) audio::AudioService::Update(Time::unscaledDeltaTime());
    });
}

// Repeats the drawing order of the Render and Gui hooks without polling events or advancing the
// engine. With drawLastFrameOnly this is what puts the state reached into the image before a
// screenshot.
void AppHost::DrawNow() {
    if (!renderer_) return;
    RenderPass::DrawWorld(*renderer_);
    UiPass::DrawCanvases(*renderer_);
    RenderPass::DrawImmediateLabels(*renderer_);
    Present();
}

void AppHost::Frame() {
    if (!Engine::Exists()) return;
    InstallHooks();
    float dt = 1.f / 60.f;
    // The first measured frame has no earlier counter and keeps 1/60 s. Afterwards ticks are
    // subtracted as integers and then divided: 166,667 ticks at 10,000,000 per second give about
    // 0.0167 s.
    if (!config_.headless && !config_.fixedStep) {
        uint64_t now = SDL_GetPerformanceCounter();
        if (lastCounter_ != 0) dt = float(double(now - lastCounter_) / double(SDL_GetPerformanceFrequency()));
        lastCounter_ = now;
    }
    Engine::Get().Frame(dt);
    Present();
}

// The quit request is tested between frames, so a frame that asks to quit still finishes, is
// presented and is counted. A negative maxFrames means no limit, just as 0 does.
int AppHost::Run(int maxFrames) {
    int frames = 0;
    while (!Application::QuitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
        Frame();
        ++frames;
    }
    return frames;
}

void AppHost::Present() {
    if (!sdlRenderer_) return;
    if (!window_) {
        // Headless: the frame is drawn while the next one is made.
        if (renderer_) renderer_->Submit();
        return;
    }
    // Pending draws must land before the frame is read, or the window would show an incomplete
    // picture.
    if (renderer_) renderer_->Flush();
    // The logical frame, letterboxed into the window: uploaded from the surface the engine drew
    // into, or read from the target texture the window's renderer drew into.
    if (drawRenderer_) SDL_UpdateTexture(target_, nullptr, surface_->pixels, surface_->pitch);
    else SDL_SetRenderTarget(sdlRenderer_, nullptr);
    // The clear covers the whole window in black, which is what shows as the bars; the copy then
    // fills only the viewport. drawBox_ is used because the renderer counts in drawable pixels,
    // not window units.
    SDL_SetRenderDrawColor(sdlRenderer_, 0, 0, 0, 255);
    SDL_RenderClear(sdlRenderer_);
    SDL_Rect dst{int(drawBox_.viewport.x), int(drawBox_.viewport.y), int(drawBox_.viewport.w), int(drawBox_.viewport.h)};
    SDL_RenderCopy(sdlRenderer_, target_, nullptr, &dst);
    SDL_RenderPresent(sdlRenderer_);
    // Puts the texture back as the target, so that the next frame's drawing goes into the logical
    // screen and not straight to the window.
    if (!drawRenderer_) SDL_SetRenderTarget(sdlRenderer_, target_);
}

bool AppHost::SaveScreenshot(const std::string& file) { return renderer_ && renderer_->SavePng(file); }

std::string AppHost::TakeScreenshot() {
    std::string folder = Application::PersistentDataPath() + "/screenshots";
    std::error_code ec;
    // A folder that already exists is no error, so the code looks at ec and not at the return
    // value. A real failure is reported below, where ec also keeps SaveScreenshot from being
    // tried.
    std::filesystem::create_directories(folder, ec);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The error_code form of exists does not throw; if the check itself fails, the name counts as
    // free. A second shot within the same second finds the first file and gets "-2".
    std::string file = ScreenshotPath(folder, local, [](const std::string& f) {
        std::error_code exists;
        return std::filesystem::exists(f, exists);
    });
    if (ec || !SaveScreenshot(file)) {
        Console::Error("The screenshot could not be written to " + file);
        return {};
    }
    Console::Log("Screenshot saved: " + file);
    return file;
}

bool AppHost::Fullscreen() const { return GetWindowMode() != WindowMode::Windowed; }

WindowMode AppHost::GetWindowMode() const {
    if (!window_) return WindowMode::Windowed;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    // The desktop flag is a combination that includes the plain fullscreen bit. All its bits are
    // compared, and before the plain test, or a borderless window would be taken for exclusive
    // fullscreen.
    if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) return WindowMode::Borderless;
    if (flags & SDL_WINDOW_FULLSCREEN) return WindowMode::Fullscreen;
    return WindowMode::Windowed;
}

// Turning on always picks Borderless, while Fullscreen() is true for both kinds. Toggling from
// exclusive fullscreen therefore goes to a window, and toggling again goes to Borderless, not back
// to exclusive.
bool AppHost::SetFullscreen(bool on) { return SetWindowMode(on ? WindowMode::Borderless : WindowMode::Windowed); }

bool AppHost::SetWindowMode(WindowMode mode) {
    if (!window_) return false;
    Uint32 flags = 0;
    if (mode == WindowMode::Borderless) flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (mode == WindowMode::Fullscreen) {
        // Exclusive fullscreen at the desktop's own resolution: the game scales itself.
        SDL_DisplayMode desktop{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        // Set before the switch, since exclusive fullscreen uses the window's display mode. If the
        // desktop mode cannot be read, the window keeps the mode it had and the switch is still
        // tried.
        if (display >= 0 && SDL_GetDesktopDisplayMode(display, &desktop) == 0) SDL_SetWindowDisplayMode(window_, &desktop);
        flags = SDL_WINDOW_FULLSCREEN;
    }
    // A change of mode passes through windowed first, so one fullscreen kind is left before the
    // other is entered. Failing to leave ends the call only when windowed is the goal; otherwise
    // the next switch decides.
    if (GetWindowMode() != mode && SDL_SetWindowFullscreen(window_, 0) != 0 && mode == WindowMode::Windowed) {
        Console::Warn(std::string("The window cannot leave fullscreen: ") + SDL_GetError());
        return false;
    }
    if (flags != 0 && SDL_SetWindowFullscreen(window_, flags) != 0) {
        Console::Warn(std::string("The window cannot switch fullscreen: ") + SDL_GetError());
        return false;
    }
    // The size events follow later; pointers must map to the new shape from the next event on.
    UpdateLetterbox();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    Input::SetWindowSize(ww, wh);
    // Reached only after the window took the mode, so a refused switch leaves the stored
    // preference as it was.
    StoreWindowMode(mode);
    return true;
}

void AppHost::SetWindowIcon() {
    constexpr int kSize = 64;
    std::vector<uint8_t> px = WindowIconPixels(kSize);
    // The surface borrows px instead of copying it, so the vector must live until the surface is
    // freed. Each row is 64 * 4 = 256 bytes. Without a surface the window simply keeps its default
    // icon.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
}

// Keeps two fits of the same screen. On a display with double density, a 1280x720 window has
// 2560x1440 drawable pixels: letterbox_ maps pointers over the first, drawBox_ places the picture
// in the second. Headless, both are the logical size.
void AppHost::UpdateLetterbox() {
    int ww = config_.width, wh = config_.height, dw = ww, dh = wh;
    if (window_) {
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(sdlRenderer_, &dw, &dh);
    }
    letterbox_ = Letterbox::Fit(ww, wh, config_.width, config_.height);
    drawBox_ = Letterbox::Fit(dw, dh, config_.width, config_.height);
}

Vec2 AppHost::ToScreen(float x, float y) const { return letterbox_.WindowToScreen({x, y}); }

// Ids start at 1 and are not handed out again after a removal, so an old id cannot remove a newer
// listener. Removing an unknown id does nothing.
int AppHost::AddEventListener(EventListener fn) {
    listeners_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

void AppHost::RemoveEventListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void AppHost::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

void AppHost::HandleEvent(const SDL_Event& e) {
    // Input first, so that a touch that ends is already ended when pointer-up handlers run. Window
    // keys stay the window's: Alt+Enter must not also press Enter in the game.
    const WindowCommand command = WindowCommandFor(e);
    if (command == WindowCommand::None) Input::HandleSdlEvent(&e);
    switch (e.type) {
    case SDL_QUIT:
        Application::Quit(0);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) UpdateLetterbox();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) EventSystem::Reset();
        // The music steps back while the window is in the background.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            audio::Duck("focus", e.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Mouse events that SDL makes out of touches carry this id. They are skipped because the
        // finger cases below already report the touch, and one tap would otherwise press twice.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            EventSystem::PointerDown(EventSystem::kMousePointer, ToScreen(float(e.button.x), float(e.button.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            EventSystem::PointerUp(EventSystem::kMousePointer, ToScreen(float(e.button.x), float(e.button.y)));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
            EventSystem::PointerMove(EventSystem::kMousePointer, ToScreen(float(e.motion.x), float(e.motion.y)));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // Finger positions are 0..1 over the window.
        int ww = config_.width, wh = config_.height;
        // Scales by the window's current size: 0.5 across a 1280-wide window is 640, which
        // ToScreen then maps. Headless, the logical size stands in for the window.
        if (window_) SDL_GetWindowSize(window_, &ww, &wh);
        Vec2 p = ToScreen(e.tfinger.x * ww, e.tfinger.y * wh);
        // Keeps the low 31 bits of SDL's 64-bit finger id, so the pointer id fits an int and is
        // never negative.
        int id = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
        if (e.type == SDL_FINGERDOWN) EventSystem::PointerDown(id, p);
        else if (e.type == SDL_FINGERUP) EventSystem::PointerUp(id, p);
        else EventSystem::PointerMove(id, p);
        break;
    }
    default:
        break;
    }
    if (command == WindowCommand::ToggleFullscreen) ToggleFullscreen();
    else if (command == WindowCommand::Screenshot) TakeScreenshot();
    // Called for every event, since Raise drops None. It runs after the command, so a screenshot
    // or a mode change is finished before listeners hear of the event.
    PauseRequests::Raise(PauseCauseFor(e, config_.headless));
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i].second(e);
}

std::string AppHost::UserFolder(const std::string& organisation, const std::string& application) {
    char* p = SDL_GetPrefPath(organisation.c_str(), application.c_str());
    if (!p) {
        Console::Error(std::string("No per-user folder: ") + SDL_GetError());
        return {};
    }
    std::string path(p);
    // SDL allocated the string, so SDL_free releases it, after the copy. The trimming below stops
    // at one character, so a bare "/" stays a valid path.
    SDL_free(p);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string AppHost::PreferredLanguage() {
    // The list comes in order of preference and is a single allocation, so one SDL_free releases
    // it with its strings; the code is copied out first. "en" with country "US" becomes "en-US".
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return {};
    std::string code;
    if (locales[0].language) {
        code = locales[0].language;
        if (locales[0].country) code += std::string("-") + locales[0].country;
    }
    SDL_free(locales);
    return code;
}

} // namespace eng
