// A volley: 40 archers facing 40 foes, every archer casting the shipped arrow (with its hit
// spark) every half second and every tenth one an aura, for 300 frames of 1/60 s: milliseconds
// per frame with the skills running, beside the same field of units standing idle.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchLines.h"
#include "app/Registration.h"
#include "combat/Role.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "runtime/ObjectPoolManager.h"
#include "skills/Skill.h"

namespace {

// Every tenth archer carries the aura, so 40 gives 4 aura casters (0, 10, 20, 30) and 36 with
// arrows.
constexpr int kPairs = 40;
// One benchmark iteration covers all 300 frames, 5 s of game time, and main divides by this same
// constant to get the time per frame.
constexpr int kFrames = 300;

// Builds one unit while its object is inactive, so it becomes active only once the collider has
// its size and the floating bar is off. Side and stats are set after that, before the first frame
// runs.
wg::Role* Unit(eng::Engine& e, bool enemy, float x, float y) {
    eng::GameObject* obj = e.Create(enemy ? "Foe" : "Archer");
    obj->SetActive(false);
    obj->SetTag(enemy ? "Enemy" : "Player");
    obj->SetLayer(enemy ? 10 : 11);
    obj->transform().SetPosition({x, y, y});
    obj->AddComponent<eng::Rigidbody2D>();
    auto* c = obj->AddComponent<eng::CapsuleCollider2D>();
    c->SetSize({0.5f, 1});
    c->SetOffset({0, 0.5f});
    auto* r = obj->AddComponent<wg::Role>();
    r->showFloatingBar = false;
    obj->SetActive(true);
    r->Side = enemy ? wg::RoleSide::Enemy : wg::RoleSide::Player;
    // With hits of strength 1 against a billion HP nobody dies, so the field keeps its size
    // through all frames.
    r->Attributes.SetHP(1e9f);
    r->Attributes.SetMP(1000);
    r->Attributes.SetAttackDamage(1);
    r->Attributes.SetPowerFactor(1);
    r->SetHP(1e9f);
    return r;
}

wg::SkillData Record(const std::string& bullet, const std::string& hit) {
    wg::SkillData d;
    d.CastTime = 0.4f;
    d.Cooldown = 0.5f;
    d.Damage = 1;
    // The foe opposite stands 5 away, within this distance. With rows 1.2 apart, foes up to four
    // rows off are within 7 as well: sqrt(5*5 + 4.8*4.8) is about 6.93.
    d.Distance = 7;
    d.StopWhenUse = true;
    d.Radius = 0.35f;
    d.Delay = 0.1f;
    d.SkillName = "Attack";
    d.Type = wg::InjuryType::AttackDamage;
    d.TargetSide = wg::RoleSide::Enemy;
    d.BulletFX = bullet;
    d.HitFX = hit;
    d.BulletSpeed = 14;
    return d;
}

// Both benchmarks build the same field, skills included; the flag only decides whether they are
// used, so the difference between the two times is the cost of casting.
void Field(benchmark::State& state, bool cast) {
    // Logs go to a folder of the run's own, not into the working directory.
    const auto user = std::filesystem::temp_directory_path() / "wg-bench-skills";
    std::filesystem::create_directories(user);
    eng::Application::SetPersistentDataPath(user.string());
    eng::Application::SetResourcesPath(WG_SOURCE_RESOURCES);
    eng::Application::SetHeadless(true);
    eng::Console::SetQuiet(true);
    wg::RegisterAllComponents();
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<eng::Engine>();
        wg::ObjectPoolManager::Init();
        std::vector<std::pair<wg::Role*, std::shared_ptr<wg::Skill>>> archers;
        for (int i = 0; i < kPairs; ++i) {
            const float y = static_cast<float>(i) * 1.2f;
            wg::Role* a = Unit(*engine, false, 0, y);
            Unit(*engine, true, 5, y);
            auto s = std::make_shared<wg::Skill>();
            s->owner = eng::Ref<wg::Role>(a);
            // The aura record has an empty hit effect; only the arrows name one.
            s->Init(i % 10 == 0 ? Record("fx_whirl_aura", "") : Record("fx_arrow", "fx_hit_arrow"));
            a->skills.push_back(s);
            archers.emplace_back(a, s);
        }
        engine->Frame(1.f / 60);
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f) {
            // Readiness is asked on every frame and the cast runs as a routine on the archer. At
            // half a second, or 30 frames, between casts, 300 frames hold about ten casts an
            // archer.
            if (cast)
                for (auto& [a, s] : archers)
                    if (s->Ready()) a->StartRoutine(s->Use());
            engine->Frame(1.f / 60);
        }
        state.PauseTiming();
        int made = 0;
        for (auto& [name, pool] : wg::ObjectPoolManager::gameObjPool) made += pool.totalObjCount;
        state.counters["effects_made"] = made;
        // The pools are static and outlive the engine. The role pool is cleared while the engine
        // still exists, and both maps are emptied after it is gone, so the next iteration finds no
        // entries from a destroyed engine.
        wg::ObjectPoolManager::ClearRolePool(true);
        engine.reset();
        wg::ObjectPoolManager::gameObjPool.clear();
        wg::ObjectPoolManager::roleGameObjPool.clear();
        // The benchmark loop expects a running timer when it takes its next step, so the pause
        // must end here.
        state.ResumeTiming();
    }
}

void BM_Idle(benchmark::State& state) { Field(state, false); }
void BM_Volley(benchmark::State& state) { Field(state, true); }

BENCHMARK(BM_Idle)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Volley)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return wgbench::RunBenchmarks(argc, argv, [](const wgbench::Run& r) {
        const double ms = r.GetAdjustedRealTime();
        // Any benchmark without "Idle" in its name is printed as skills.frame_ms, so a third one
        // would need a label of its own.
        const bool idle = r.benchmark_name().find("Idle") != std::string::npos;
        std::printf("BENCH %s %.4f ms\n", idle ? "skills.idle_frame_ms" : "skills.frame_ms", ms / kFrames);
    });
}
