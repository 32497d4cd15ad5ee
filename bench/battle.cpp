// A big fight: 50 heroes against 50 enemies, every unit under automatic control, for 60 s of game
// time at 1/60 s frames. Measures milliseconds per frame of logic and physics alone (no drawing),
// then the same fight drawn by the software renderer at 1920x1080. Prints BENCH lines beside the
// frame budget.
#include "BenchResources.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/Registration.h"
#include "app/Sandbox.h"
#include "engine/app/AppHost.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "runtime/ObjectPoolManager.h"

namespace {

constexpr int kPerSide = 50;
constexpr int kFrames = 60 * 60;            // 60 s of game time
constexpr int kBackgroundFrames = 60 * 10;  // 10 s
// LayOutField cycles through these with `i % 4` and `i % 6`, so a change in either list's length
// needs its modulus changed too. With 50 a side, the first two heroes appear 13 times and the
// others 12.
constexpr int kHeroes[] = {46, 33, 35, 100050};
constexpr int kEnemies[] = {105, 111, 112, 113, 26, 100024};

struct Figures {
    double msPerFrame = 0;
    double worstMs = 0;
    std::size_t fightingAtEnd = 0;
    int standIns = 0;  // units without their template (plain bodies: no animator, one sprite)
};

struct View {
    float orthographicSize;
    float y;
    bool background;
};
constexpr View kCrowd{7, 0, false};
constexpr View kBattle{3.79f, 0.4f, true};

void LayOutField(const View& view) {
    wg::SandboxSetup setup;
    setup.hero = kHeroes[0];
    wg::BeginSandboxField(setup);
    eng::GameObject* cam = eng::World::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<eng::Camera>()->orthographicSize = 7;
    cam->transform().SetPosition({0, 0, -10});
    // Ten rows by five columns a side, with heroes mirrored to negative x. For i = 23 the row is 3
    // and the column 2, so y = 0.39 - 1.6 = -1.21 and x = 2 + 3 = 5: hero 100050 stands at -5
    // facing enemy 100024 at 5.
    for (int i = 0; i < kPerSide; ++i) {
        const float y = static_cast<float>(i % 10) * 0.13f - 1.6f;  // the battle's band of ground
        const float x = 2.f + static_cast<float>(i / 10) * 1.5f;
        wg::SpawnSandboxUnit(kHeroes[i % 4], wg::RoleSide::Player, {-x, y});
        wg::SpawnSandboxUnit(kEnemies[i % 6], wg::RoleSide::Enemy, {x, y});
    }
}

// Runs one fight and sums it up. `frame` must advance the game by one step, the caller's engine
// must already exist, and `frames` must be above 0 because the mean divides by it.
template <class FrameFn>
Figures Fight(const View& view, int frames, FrameFn frame) {
    // The same seed before each layout gives every run the same random sequence to start from.
    eng::Random::InitState(1);
    LayOutField(view);
    Figures f;
    frame();  // first frame: starts and caches
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        auto a = std::chrono::steady_clock::now();
        frame();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
        if (ms > f.worstMs) f.worstMs = ms;
    }
    auto t1 = std::chrono::steady_clock::now();
    // The mean comes from the span of the whole loop, so it also holds the small cost of the clock
    // reads that find the worst frame.
    f.msPerFrame = std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
    f.fightingAtEnd = wg::SandboxUnitsFighting();
    // Kept in a named variable so that it outlives the loop over its units. A unit with no
    // "stand_in" entry counts as having its template.
    const eng::Json summary = wg::SandboxSummary();
    for (const auto& u : summary["units"])
        if (u.value("stand_in", false)) ++f.standIns;
    // Comes after the units have been counted and while the caller's engine is still alive.
    wg::ObjectPoolManager::ClearRolePool();
    return f;
}

} // namespace

int main() {
    eng::Console::SetQuiet(true);
    eng::Application::SetResourcesPath(wgbench::StagedResources());
    eng::Application::SetPersistentDataPath((std::filesystem::temp_directory_path() / "wg-bench-battle").string());
    eng::Application::SetHeadless(true);
    wg::RegisterAllComponents();
    if (!wg::LoadTablesNow()) return 1;

    // Each fight has its own scope, so its engine is gone before the next one starts; a host is
    // declared after its engine and so is destroyed first.
    Figures logic, drawn, battle;
    {
        eng::Engine engine;
        logic = Fight(kCrowd, kFrames, [&engine] { engine.Frame(1.f / 60); });
    }
    {
        eng::Engine engine;
        eng::AppHost host({.headless = true});
        // The figures are printed only after all three fights, so a failure here leaves no BENCH
        // lines at all.
        if (!host.Ok()) return 1;
        drawn = Fight(kCrowd, kFrames, [&host] { host.Frame(); });
    }
    {
        eng::Engine engine;
        eng::AppHost host({.headless = true});
        if (!host.Ok()) return 1;
        // This mean covers 600 frames, the first 10 s of the fight, against 3600 for the other
        // two.
        battle = Fight(kBattle, kBackgroundFrames, [&host] { host.Frame(); });
    }
    std::printf("BENCH battle.logic_ms %.3f ms\n", logic.msPerFrame);
    std::printf("BENCH battle.logic_worst_ms %.3f ms\n", logic.worstMs);
    std::printf("BENCH battle.draw_ms %.3f ms\n", drawn.msPerFrame);
    std::printf("BENCH battle.draw_worst_ms %.3f ms\n", drawn.worstMs);
    std::printf("BENCH battle.draw_background_ms %.3f ms\n", battle.msPerFrame);
    std::printf("BENCH battle.draw_background_worst_ms %.3f ms\n", battle.worstMs);
    // The unit counts come from the undrawn fight alone.
    std::printf("BENCH battle.units_fighting_at_end %zu units\n", logic.fightingAtEnd);
    std::printf("BENCH battle.stand_in_units %d units\n", logic.standIns);
    std::printf("BENCH battle.frame_budget_ms %.3f ms\n", 1000.0 / 60);
    return 0;
}
