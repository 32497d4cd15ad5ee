// The battle HUD's drawing cost: 60 units on the field with their floating health bars and 40
// combat popups (damage, critical hits, heals) alive at every frame, drawn by the software
// renderer at 1280x720 (`bench_hud shot.png` also writes the last frame). Prints milliseconds per
// frame, the part of it that is text (the same frames with the popups' labels switched off,
// subtracted), and how often a label was laid out.
#include "BenchResources.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/Registration.h"
#include "app/Sandbox.h"
#include "combat/FloatingBar.h"
#include "combat/Role.h"
#include "engine/app/AppHost.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/ui/Label.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UIPopupText.h"

namespace {

constexpr int kUnits = 60;
constexpr int kPopups = 40;
constexpr int kWarmFrames = 60;
constexpr int kFrames = 600;  // 10 s at 1/60 s
constexpr int kHeroes[] = {46, 33, 35, 100050};

struct Figures {
    double msPerFrame = 0;
    double layoutsPerFrame = 0;
    int popupsAlive = 0;
};

struct Field {
    std::vector<wg::Role*> units;
    std::vector<eng::Vec2> spots;
    std::vector<eng::GameObject*> popups;
    std::vector<eng::Label*> labels;  // of every popup made (the pool keeps them)
    int next = 0;
};

void LayOut(Field& f) {
    wg::SandboxSetup setup;
    setup.hero = kHeroes[0];
    wg::BeginSandboxField(setup);
    eng::GameObject* cam = eng::World::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<eng::Camera>()->orthographicSize = 4.5f;
    cam->transform().SetPosition({0, 0, -10});
    // One side only: nobody fights, so all 60 stay on the field for every frame measured.
    for (int i = 0; i < kUnits; ++i) {
        eng::Vec2 at{static_cast<float>(i % 15) * 1.0f - 7.f, static_cast<float>(i / 15) * 0.9f - 2.2f};
        if (wg::Role* r = wg::SpawnSandboxUnit(kHeroes[i % 4], wg::RoleSide::Player, at)) {
            f.units.push_back(r);
            f.spots.push_back(at);
        }
    }
}

// Keeps kPopups popups alive over the units and every bar shown with a changing fill.
void Stir(Field& f, int frame) {
    std::erase_if(f.popups, [](eng::GameObject* o) { return !o->ActiveSelf(); });
    static constexpr wg::PopupType kinds[] = {wg::PopupType::Damage, wg::PopupType::Damage, wg::PopupType::Crit,
                                              wg::PopupType::Heal};
    while (static_cast<int>(f.popups.size()) < kPopups && !f.spots.empty()) {
        const int n = f.next++;
        eng::GameObject* o = wg::UIPopupText::PopupCreate(static_cast<float>(37 + (n * 7919) % 24000), nullptr,
                                                          n % 2 ? 1 : -1, kinds[n % 4]);
        if (!o) break;
        const eng::Vec2 at = f.spots[n % f.spots.size()];
        o->transform().SetPosition({at.x, at.y + 1.2f, 0});
        if (std::find(f.popups.begin(), f.popups.end(), o) == f.popups.end()) f.popups.push_back(o);
        std::vector<eng::Label*> ls;
        o->GetComponentsInChildren(ls, true);
        for (eng::Label* l : ls)
            if (std::find(f.labels.begin(), f.labels.end(), l) == f.labels.end()) f.labels.push_back(l);
    }
    for (size_t i = 0; i < f.units.size(); ++i)
        if (wg::FloatingBar* bar = f.units[i]->floatingBar.Get())
            bar->SetHealth(static_cast<float>(100 - (frame + static_cast<int>(i) * 13) % 100), 100);
}

int Layouts(const Field& f) {
    int n = 0;
    for (const eng::Label* l : f.labels) n += l->LayoutCount();
    return n;
}

Figures Run(bool text, const char* screenshot = nullptr) {
    eng::Engine engine;
    eng::AppHost host({.headless = true, .width = 1280, .height = 720});
    if (!host.Ok()) return {};
    eng::Random::InitState(1);
    Field f;
    LayOut(f);
    auto frame = [&](int i) {
        Stir(f, i);
        if (!text)
            for (eng::Label* l : f.labels) l->SetEnabled(false);
        host.Frame();
    };
    for (int i = 0; i < kWarmFrames; ++i) frame(i);
    Figures fig;
    const int layouts0 = Layouts(f);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) frame(kWarmFrames + i);
    const auto t1 = std::chrono::steady_clock::now();
    fig.msPerFrame = std::chrono::duration<double, std::milli>(t1 - t0).count() / kFrames;
    fig.layoutsPerFrame = static_cast<double>(Layouts(f) - layouts0) / kFrames;
    fig.popupsAlive = static_cast<int>(f.popups.size());
    if (screenshot) host.SaveScreenshot(screenshot);
    wg::ObjectPoolManager::ClearRolePool();
    return fig;
}

} // namespace

int main(int argc, char** argv) {
    eng::Console::SetQuiet(true);
    eng::Application::SetResourcesPath(wgbench::StagedResources());
    eng::Application::SetPersistentDataPath((std::filesystem::temp_directory_path() / "wg-bench-hud").string());
    eng::Application::SetHeadless(true);
    wg::RegisterAllComponents();
    if (!wg::LoadTablesNow()) return 1;
    // An argument ending in ".png" names a screenshot of the last frame; others (the runner's
    // benchmark options) are ignored.
    const char* shot = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a.size() > 4 && a.substr(a.size() - 4) == ".png") shot = argv[i];
    }
    const Figures with = Run(true, shot);
    const Figures without = Run(false);
    std::printf("BENCH hud.frame_ms %.3f ms\n", with.msPerFrame);
    std::printf("BENCH hud.text_ms %.3f ms\n", std::max(0.0, with.msPerFrame - without.msPerFrame));
    std::printf("BENCH hud.frame_without_text_ms %.3f ms\n", without.msPerFrame);
    std::printf("BENCH hud.label_layouts_per_frame %.2f layouts\n", with.layoutsPerFrame);
    std::printf("BENCH hud.popups_alive %d popups\n", with.popupsAlive);
    std::printf("BENCH hud.frame_budget_ms %.3f ms\n", 1000.0 / 60);
    return 0;
}
