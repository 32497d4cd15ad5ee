// What a player feels: whole drawn frames on the renderer the game uses headless (SDL's software
// renderer, the same one a window gets without a usable GPU), beside a reference measured in the
// same run, at 1920x1080, 1280x720 and 2400x1080:
// - render.fullscreen_copy_ms: the reference, bare SDL copying one opaque screen-sized texture 1:1
//   onto a target of the same size;
// - battle.draw50_ms / battle.draw50_zoom_ms: the chapter's background through the battle camera
//   (settled, and easing its zoom at every frame), the hero and 50 enemies fighting with their
//   bars, 40 combat popups and the battle HUD;
// - menu.draw_ms / menu.draw_easing_ms: the preparation screen with the patch notes open, once the
//   main scene's camera has settled (what a player reading the notes sees), and in the frames right
//   after the scene loads, while the camera still eases its size and position towards its framing
//   (a few seconds; every frame then draws the background layers at a new scale);
// - render.textures_per_frame / render.rasters_per_frame: textures made and images decoded or
//   rasterized per steady battle frame.
// Lines without a size suffix are 1920x1080; the others end in "@WxH". `bench_draw DIR` also
// writes the last frame of each scene into DIR, and `--renderer NAME` measures the same scenes
// through a window on that SDL renderer instead ("window.*" lines, with the renderer's name and, on
// an accelerated one, the textured quads and geometry calls a frame; run under a display, e.g. a
// virtual one). "--no-batch" draws each textured quad as an SDL copy of its own, for comparing.
// For profiling, "--only battle|zoom|menu" measures one scene and "--size WxH" one screen size.
// The software renderer draws on several threads (render.draw_threads); the "*_1thread_ms" lines
// measure the same scenes at 1920x1080 on one, and "--threads N" measures everything on N.
#include "BenchResources.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "account/Account.h"
#include "app/Registration.h"
#include "app/Sandbox.h"
#include "app/Scenes.h"
#include "battle/GameMaster.h"
#include "combat/FloatingBar.h"
#include "combat/Role.h"
#include "data/DataManager.h"
#include "engine/app/AppHost.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/sdlRenderer.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UIPopupText.h"
#include "waves/WaveCompiler.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWarmFrames = 30;
constexpr int kFrames = 90;
constexpr int kEnemyCount = 50;
constexpr int kPopups = 40;
constexpr int kHero = 46;
constexpr int kEnemies[] = {105, 111, 112, 113, 26, 100024};
constexpr float kBattleSize = 3.79f;  // the battle camera's settled orthographic size

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{1920, 1080}, {1280, 720}, {2400, 1080}};

std::string Suffix(Size s) {
    return s.w == 1920 && s.h == 1080 ? std::string() : "@" + std::to_string(s.w) + "x" + std::to_string(s.h);
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Bare SDL: one opaque texture of the screen's size copied 1:1 onto the software renderer's target.
double FullscreenCopyMs(Size size) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_RGBA32);
    double ms = 0;
    if (r && pixels) {
        SDL_FillRect(pixels, nullptr, SDL_MapRGBA(pixels->format, 40, 90, 160, 255));
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, pixels);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r, t, nullptr, nullptr);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames * 4; ++i) {
            SDL_RenderCopy(r, t, nullptr, nullptr);
            SDL_RenderFlush(r);
        }
        ms = Ms(t0, std::chrono::steady_clock::now()) / (kFrames * 4);
        SDL_DestroyTexture(t);
    }
    if (pixels) SDL_FreeSurface(pixels);
    if (r) SDL_DestroyRenderer(r);
    if (target) SDL_FreeSurface(target);
    return ms;
}

struct Figures {
    double ms = 0;
    double textures = 0;
    double rasters = 0;
    double quads = 0;  // textured quads batched, on an accelerated renderer
    double calls = 0;  // the SDL_RenderGeometry calls that drew them
};

// Runs warm frames, then measured ones; `stir` runs before every frame with its index.
template <class Stir>
Figures Measure(eng::AppHost& host, Stir stir, const std::string& shot) {
    for (int i = 0; i < kWarmFrames; ++i) {
        stir(i);
        host.Frame();
    }
    Figures f;
    const eng::RenderCounts c0 = eng::SdlRenderCounts();
    double total = 0;
    for (int i = 0; i < kFrames; ++i) {
        stir(kWarmFrames + i);
        const auto a = std::chrono::steady_clock::now();
        host.Frame();
        // Headless, a frame is drawn while the next is made: the last one is waited for.
        if (i + 1 == kFrames && host.renderer()) host.renderer()->Flush();
        total += Ms(a, std::chrono::steady_clock::now());
    }
    const eng::RenderCounts c1 = eng::SdlRenderCounts();
    f.ms = total / kFrames;
    f.textures = static_cast<double>(c1.textures - c0.textures) / kFrames;
    f.rasters = static_cast<double>(c1.rasters - c0.rasters) / kFrames;
    f.quads = static_cast<double>(c1.batchedQuads - c0.batchedQuads) / kFrames;
    f.calls = static_cast<double>(c1.batchCalls - c0.batchCalls) / kFrames;
    if (!shot.empty()) host.SaveScreenshot(shot);
    return f;
}

struct Battle {
    std::vector<wg::Role*> units;
    std::vector<eng::GameObject*> popups;
    eng::Camera* camera = nullptr;
    int next = 0;
};

void LayOutBattle(Battle& b) {
    wg::SandboxSetup setup;
    setup.hero = kHero;
    wg::BeginSandboxField(setup);
    eng::GameObject* cam = eng::World::Create("Main Camera");
    cam->SetTag("MainCamera");
    b.camera = cam->AddComponent<eng::Camera>();
    b.camera->orthographicSize = kBattleSize;
    cam->transform().SetPosition({0, 0.4f, -10});
    for (const char* path : {"Backgrounds/Background_1", "Scenes/Battlefield", "UI/Prefabs/UIBattle"})
        if (auto t = eng::Resources::LoadTemplate(path)) t->Instantiate();
    if (wg::Role* hero = wg::SpawnSandboxUnit(kHero, wg::RoleSide::Player, {0, -1.f})) {
        hero->roleState.Immune = 1e9f;  // the fight goes on for every frame measured
        b.units.push_back(hero);
    }
    // The enemies close in from both sides, within the camera's view.
    for (int i = 0; i < kEnemyCount; ++i) {
        const float side = i % 2 == 0 ? 1.f : -1.f;
        const float x = side * (1.f + static_cast<float>((i / 2) % 10) * 0.55f);
        const float y = static_cast<float>(i % 10) * 0.13f - 1.6f;
        if (wg::Role* r = wg::SpawnSandboxUnit(kEnemies[i % 6], wg::RoleSide::Enemy, {x, y})) b.units.push_back(r);
    }
}

// Keeps kPopups popups alive over the units and every bar shown with a changing fill.
void StirBattle(Battle& b, int frame, bool zoom) {
    std::erase_if(b.popups, [](eng::GameObject* o) { return !o->ActiveSelf(); });
    static constexpr wg::PopupType kinds[] = {wg::PopupType::Damage, wg::PopupType::Damage, wg::PopupType::Crit,
                                              wg::PopupType::Heal};
    while (static_cast<int>(b.popups.size()) < kPopups && !b.units.empty()) {
        const int n = b.next++;
        eng::GameObject* o = wg::UIPopupText::PopupCreate(static_cast<float>(37 + (n * 7919) % 24000), nullptr,
                                                          n % 2 ? 1 : -1, kinds[n % 4]);
        if (!o) break;
        const eng::Vec3 at = b.units[static_cast<size_t>(n) % b.units.size()]->transform().Position();
        o->transform().SetPosition({at.x, at.y + 1.2f, 0});
        if (std::find(b.popups.begin(), b.popups.end(), o) == b.popups.end()) b.popups.push_back(o);
    }
    for (size_t i = 0; i < b.units.size(); ++i)
        if (wg::FloatingBar* bar = b.units[i]->floatingBar.Get())
            bar->SetHealth(static_cast<float>(100 - (frame + static_cast<int>(i) * 13) % 100), 100);
    // The battle camera easing its zoom in and out, as it does when the fight moves.
    b.camera->orthographicSize =
        zoom ? kBattleSize + 0.6f * (0.5f - 0.5f * std::cos(static_cast<float>(frame) * 0.05f)) : kBattleSize;
}

// Headless on the software renderer, or through a window of the screen's size on the SDL renderer
// named. Window frames are run at the same fixed step as headless ones, so both play the same scene.
eng::AppConfig HostConfig(Size size, const char* rendererName) {
    eng::AppConfig config{.headless = rendererName == nullptr, .width = size.w, .height = size.h};
    config.windowWidth = size.w;
    config.windowHeight = size.h;
    config.vsync = false;
    config.fixedStep = true;
    if (rendererName) config.renderer = rendererName;
    return config;
}

// Which renderer a window got, and for OpenGL whose implementation draws (e.g. Mesa's llvmpipe on
// a machine without a GPU): "opengl (llvmpipe (LLVM 15.0.6, 256 bits))".
std::string WindowRendererName(const eng::AppHost& host) {
    std::string gl;
    if (host.RendererName().starts_with("opengl") && SDL_GL_GetCurrentContext())
        if (auto getString = reinterpret_cast<const unsigned char* (*)(unsigned)>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* name = getString(0x1F01 /* GL_RENDERER */)) gl = reinterpret_cast<const char*>(name);
    return host.RendererName() + (gl.empty() ? "" : " (" + gl + ")");
}

std::string g_windowRendererName;

Figures BattleFrame(Size size, bool zoom, const std::string& shot, const char* rendererName = nullptr) {
    eng::Engine engine;
    eng::AppHost host(HostConfig(size, rendererName));
    if (!host.Ok()) {
        std::fprintf(stderr, "bench_draw: %s\n", host.Error().c_str());
        return {};
    }
    if (rendererName) g_windowRendererName = WindowRendererName(host);
    eng::Random::InitState(1);
    Battle b;
    LayOutBattle(b);
    const Figures f = Measure(host, [&](int i) { StirBattle(b, i, zoom); }, shot);
    wg::ObjectPoolManager::ClearRolePool();
    return f;
}

struct MenuFigures {
    Figures settled, easing;
    int settleFrames = 0;  // frames from the first measured one until the camera came to rest
};

// Whether the main camera has kept its size and position for `frames` frames in a row.
class CameraRest {
public:
    explicit CameraRest(int frames) : frames_(frames) {}
    bool Resting() {
        const eng::Camera* cam = eng::Camera::Main();
        if (!cam) return false;
        const eng::Vec3 at = cam->transform().Position();
        const bool same = cam->orthographicSize == size_ && at.x == at_.x && at.y == at_.y && at.z == at_.z;
        still_ = same ? still_ + 1 : 0;
        size_ = cam->orthographicSize;
        at_ = at;
        return still_ >= frames_;
    }

private:
    int frames_, still_ = 0;
    float size_ = -1;
    eng::Vec3 at_{};
};

// The main scene's preparation screen of a fresh account, with the patch notes window open: the
// frames right after the scene loads (its camera easing towards its framing), then, once the camera
// has rested for a while, the screen as a player reading the notes sees it.
MenuFigures MenuFrame(Size size, const std::string& easingShot, const std::string& shot,
                      const char* rendererName = nullptr) {
    eng::Engine engine;
    eng::AppHost host(HostConfig(size, rendererName));
    if (!host.Ok()) {
        std::fprintf(stderr, "bench_draw: %s\n", host.Error().c_str());
        return {};
    }
    eng::Random::InitState(1);
    wg::LocalizationManager::Instance().Init();
    if (wg::LoadWaves(wg::DataManager::Instance())) return {};
    wg::Account::Instance().Init();
    wg::RegisterScenes(engine);
    engine.LoadScene(1);
    for (int i = 0; i < 120 && !(wg::GameMaster::gm.Get() && wg::GameMaster::gm->RowReady()); ++i) host.Frame();
    if (wg::DataManager::Instance().LoadPatchNotes())
        if (auto t = eng::Resources::LoadTemplate("UI/Prefabs/UIPatchNotes")) t->Instantiate();
    MenuFigures m;
    m.easing = Measure(host, [](int) {}, easingShot);
    // The camera eases exponentially and snaps at the end: at the fixed step that takes some
    // hundreds of frames. A bound keeps a camera that never rests from hanging the bench.
    constexpr int kRestFrames = 30, kMaxSettleFrames = 3000;
    CameraRest rest(kRestFrames);
    while (m.settleFrames < kMaxSettleFrames && !rest.Resting()) {
        host.Frame();
        ++m.settleFrames;
    }
    if (m.settleFrames >= kMaxSettleFrames) std::fprintf(stderr, "bench_draw: the menu camera never came to rest\n");
    m.settled = Measure(host, [](int) {}, shot);
    return m;
}

} // namespace

int main(int argc, char** argv) {
    eng::Console::SetQuiet(true);
    eng::Application::SetResourcesPath(wgbench::StagedResources());
    const fs::path data = fs::temp_directory_path() / "wg-bench-draw";
    fs::remove_all(data);
    eng::Application::SetPersistentDataPath(data.string());
    wg::RegisterAllComponents();
    if (!wg::LoadTablesNow()) return 1;
    // A folder argument receives the last frame of every scene; "--renderer NAME" measures the
    // battle through a window instead. Other arguments (the runner's benchmark options) are ignored.
    std::string shots;
    const char* windowRenderer = nullptr;
    std::string only;
    int threads = 0;
    std::vector<Size> sizes(std::begin(kSizes), std::end(kSizes));
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--renderer" && i + 1 < argc) windowRenderer = argv[++i];
        else if (a == "--no-batch") eng::SdlSetBatching(false);
        else if (a == "--threads" && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
            if (threads <= 0) {
                std::fprintf(stderr, "bench_draw: --threads wants a number above 0\n");
                return 1;
            }
            eng::SdlSetDrawThreads(threads);
        }
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--size" && i + 1 < argc) {
            Size s{};
            if (std::sscanf(argv[++i], "%dx%d", &s.w, &s.h) != 2 || s.w <= 0 || s.h <= 0) {
                std::fprintf(stderr, "bench_draw: --size wants WxH, e.g. 1920x1080\n");
                return 1;
            }
            sizes = {s};
        } else if (!a.starts_with("-")) shots = argv[i];
    }
    auto wanted = [&](std::string_view scene) { return only.empty() || only == scene; };
    if (!shots.empty()) fs::create_directories(shots);
    auto shot = [&](const char* scene, Size s) {
        return shots.empty() ? std::string()
                             : (fs::path(shots) / (std::string(scene) + "-" + std::to_string(s.w) + "x" +
                                                   std::to_string(s.h) + ".png"))
                                   .string();
    };

    if (windowRenderer) {
        for (const Size s : sizes) {
            const std::string at = Suffix(s);
            if (wanted("battle")) {
                const Figures settled = BattleFrame(s, false, shot("window-battle", s), windowRenderer);
                std::printf("window renderer%s: %s\n", at.c_str(), g_windowRendererName.c_str());
                std::printf("BENCH window.battle.draw50_ms%s %.3f ms\n", at.c_str(), settled.ms);
                std::printf("BENCH window.render.textures_per_frame%s %.2f textures\n", at.c_str(), settled.textures);
                std::printf("BENCH window.render.rasters_per_frame%s %.2f rasters\n", at.c_str(), settled.rasters);
                std::printf("BENCH window.render.quads_per_frame%s %.1f quads\n", at.c_str(), settled.quads);
                std::printf("BENCH window.render.geometry_calls_per_frame%s %.1f calls\n", at.c_str(), settled.calls);
            }
            if (wanted("zoom")) {
                const Figures zoom = BattleFrame(s, true, shot("window-battle-zoom", s), windowRenderer);
                std::printf("BENCH window.battle.draw50_zoom_ms%s %.3f ms\n", at.c_str(), zoom.ms);
            }
            if (wanted("menu")) {
                const MenuFigures menu = MenuFrame(s, shot("window-menu-easing", s), shot("window-menu", s), windowRenderer);
                std::printf("BENCH window.menu.draw_ms%s %.3f ms\n", at.c_str(), menu.settled.ms);
                std::printf("BENCH window.menu.draw_easing_ms%s %.3f ms\n", at.c_str(), menu.easing.ms);
            }
            std::fflush(stdout);
        }
        return 0;
    }

    std::printf("BENCH render.draw_threads %d threads\n", eng::SdlDrawThreads());
    for (const Size s : sizes) {
        const std::string at = Suffix(s);
        double reference = 0;
        {
            // SDL started by a host, as the game's frames are.
            eng::Engine engine;
            eng::AppHost host({.headless = true, .width = s.w, .height = s.h});
            if (!host.Ok()) return 1;
            reference = FullscreenCopyMs(s);
        }
        std::printf("BENCH render.fullscreen_copy_ms%s %.3f ms\n", at.c_str(), reference);
        if (wanted("battle")) {
            const Figures settled = BattleFrame(s, false, shot("battle", s));
            std::printf("BENCH battle.draw50_ms%s %.3f ms\n", at.c_str(), settled.ms);
            std::printf("BENCH render.textures_per_frame%s %.2f textures\n", at.c_str(), settled.textures);
            std::printf("BENCH render.rasters_per_frame%s %.2f rasters\n", at.c_str(), settled.rasters);
            std::printf("BENCH battle.draw50_ratio%s %.2f x\n", at.c_str(), reference > 0 ? settled.ms / reference : 0);
        }
        if (wanted("zoom")) {
            const Figures zoom = BattleFrame(s, true, shot("battle-zoom", s));
            std::printf("BENCH battle.draw50_zoom_ms%s %.3f ms\n", at.c_str(), zoom.ms);
        }
        if (wanted("menu")) {
            const MenuFigures menu = MenuFrame(s, shot("menu-easing", s), shot("menu", s));
            std::printf("BENCH menu.draw_ms%s %.3f ms\n", at.c_str(), menu.settled.ms);
            std::printf("BENCH menu.draw_ratio%s %.2f x\n", at.c_str(), reference > 0 ? menu.settled.ms / reference : 0);
            std::printf("BENCH menu.draw_easing_ms%s %.3f ms\n", at.c_str(), menu.easing.ms);
            std::printf("BENCH menu.draw_easing_ratio%s %.2f x\n", at.c_str(),
                        reference > 0 ? menu.easing.ms / reference : 0);
            std::printf("BENCH menu.settle_frames%s %d frames\n", at.c_str(), menu.settleFrames);
        }
        std::fflush(stdout);
    }
    // The same scenes drawn on one thread, beside the figures above.
    if (threads == 0 && eng::SdlDrawThreads() > 1 && std::find_if(sizes.begin(), sizes.end(), [](Size s) {
                                                         return s.w == 1920 && s.h == 1080;
                                                     }) != sizes.end()) {
        eng::SdlSetDrawThreads(1);
        const Size s{1920, 1080};
        if (wanted("battle")) std::printf("BENCH battle.draw50_1thread_ms %.3f ms\n", BattleFrame(s, false, "").ms);
        if (wanted("zoom")) std::printf("BENCH battle.draw50_zoom_1thread_ms %.3f ms\n", BattleFrame(s, true, "").ms);
        if (wanted("menu")) {
            const MenuFigures menu = MenuFrame(s, "", "");
            std::printf("BENCH menu.draw_1thread_ms %.3f ms\n", menu.settled.ms);
            std::printf("BENCH menu.draw_easing_1thread_ms %.3f ms\n", menu.easing.ms);
        }
        eng::SdlSetDrawThreads(0);
    }
    return 0;
}
