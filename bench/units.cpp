// 200 units of two sides on the field, each a full unit (body, capsule, animator with the test
// controller, a sprite, a driver and the Role with its buffs): they walk at each other and push in
// the middle, and every frame a tenth of them strike a foe and hand out an effect (knock-back,
// stun, freeze, attack boost, immune), so that every unit carries buffs that apply and expire.
// One frame = one physics step plus animation. Milliseconds per frame through our layer, beside
// bare Box2D stepping the same bodies with the same steering, in the same run.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "BareCapsule.h"
#include "BenchLines.h"
#include "app/Registration.h"
#include "combat/IRoleController.h"
#include "combat/Role.h"
#include "data/DataManager.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/UtilRandom.h"

namespace {

constexpr int kUnits = 200;
constexpr int kFrames = 600;
constexpr float kStep = eng::kFixedStep;

struct Start {
    float x, y, goalX, goalY;
    bool enemy;
};

const std::vector<Start>& Starts() {
    static std::vector<Start> starts = [] {
        std::vector<Start> s;
        uint32_t seed = 7;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.f;
        };
        for (int i = 0; i < kUnits; ++i) {
            bool enemy = i % 2 == 0;
            float side = enemy ? -1.f : 1.f;
            s.push_back({side * (4 + next() * 16), next() * 6 - 3, -side * 2, next() * 4 - 2, enemy});
        }
        return s;
    }();
    return starts;
}

inline void Steer(float x, float y, float gx, float gy, float& vx, float& vy) {
    float dx = gx - x, dy = gy - y, m = std::sqrt(dx * dx + dy * dy);
    vx = m > 1e-5f ? dx / m * 2.f : 0.f;
    vy = m > 1e-5f ? dy / m * 2.f : 0.f;
}

// Which unit strikes which in frame `frame`, and with which effect (0 knock-back, 1 stun,
// 2 freeze, 3 attack boost, 4 immune): both runs follow it.
template <class Fn>
void ForEachStrike(int frame, size_t units, Fn&& fn) {
    for (size_t k = 0; k < units / 10; ++k) {
        const size_t i = (static_cast<size_t>(frame) * 7 + k * 10) % units;
        fn(i, (i + 1) % units, (frame + static_cast<int>(k)) % 5);
    }
}

constexpr float kFreezeValue = 0.3f;
constexpr float kFrozenMass = 100;

// ---- bare Box2D -------------------------------------------------------------------------------

void BM_Box2D(benchmark::State& state) {
    const auto& starts = Starts();
    for (auto _ : state) {
        b2World world({0, 0});
        world.SetAllowSleeping(false);
        std::vector<b2Body*> units;
        for (const Start& u : starts) {
            units.push_back(wgbench::MakeBareCapsule(world, u.x, u.y, u.enemy, 2.f));
        }
        // The only effect that changes what the bodies do is the freeze (its extra mass; the
        // steering overrides every stop and push): the same freezes, by the same rules.
        struct Freeze {
            float end = 0;
            bool on = false;
        };
        std::vector<Freeze> frozen(units.size());
        auto setMass = [](b2Body* b, float m) {
            b2MassData md{m, {0, 0}, 0};
            b->SetMassData(&md);
        };
        for (int frame = 1; frame <= kFrames; ++frame) {
            for (size_t i = 0; i < units.size(); ++i) {
                const b2Vec2& p = units[i]->GetPosition();
                float vx, vy;
                Steer(p.x, p.y, starts[i].goalX, starts[i].goalY, vx, vy);
                units[i]->SetLinearVelocity({vx, vy});
            }
            world.Step(kStep, 8, 3);
            const float now = frame * kStep;
            ForEachStrike(frame, units.size(), [&](size_t, size_t foe, int effect) {
                if (effect != 2) return;
                Freeze& f = frozen[foe];
                if (!f.on) {
                    f = {now + 2 * kFreezeValue, true};
                    setMass(units[foe], 2 + kFrozenMass);
                } else {
                    f.end = std::max(f.end, now + 2 * kFreezeValue);
                }
            });
            for (size_t i = 0; i < units.size(); ++i)
                if (frozen[i].on && now >= frozen[i].end) {
                    frozen[i].on = false;
                    setMass(units[i], 2);
                }
        }
        benchmark::DoNotOptimize(units.front()->GetPosition());
    }
}
BENCHMARK(BM_Box2D)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- through our layer ------------------------------------------------------------------------

using namespace wg;

// Steers the unit every step (also while an effect holds it, so that the bodies move as the bare
// ones do; the effects still run their whole course on the unit), advances its buffs and drives
// its animator as the unit controller does.
struct Driver : eng::Component, IRoleController {
    eng::Vec2 goal;
    Role* role = nullptr;
    eng::Rigidbody2D* rb = nullptr;
    eng::Animator* animator = nullptr;
    int running = eng::Animator::StringToHash("RunningSpeed");

    eng::Component& ControllerComponent() override { return *this; }
    bool AutoMove() const override { return true; }
    int Direction() const override { return 1; }
    float ScaleBase() const override { return 1; }
    float UsingSkillUninterruptable() const override { return 0; }
    void ResetForSetup() override {}
    void SetTarget(Role*) override {}

    void FixedUpdate() override {
        const bool held = eng::Time::time() < role->roleState.Immobilized;
        eng::Vec2 p = transform().Position().xy();
        float vx, vy;
        Steer(p.x, p.y, goal.x, goal.y, vx, vy);
        rb->SetVelocity({vx, vy});
        animator->SetFloat(running, held ? 0.f : std::sqrt(vx * vx + vy * vy) / 6);
    }
    void Update() override { role->UpdateBuffs(); }
};

// A tenth of the units strike the unit of the other side next in the list, in turn.
struct Director : eng::Component {
    std::vector<Role*> units;
    int frame = 0;
    long hits = 0, buffs = 0;
    void Update() override {
        ++frame;
        ForEachStrike(frame, units.size(), [this](size_t i, size_t j, int effect) {
            Role* self = units[i];
            Role* foe = units[j];
            foe->DamageRole(InjuryType::AttackDamage, 5, self);
            ++hits;
            eng::Vec2 d = foe->transform().Position().xy() - self->transform().Position().xy();
            switch (effect) {
            case 0: foe->AddBuff(SkillsEffects::knockback, 0.2f, d.Normalized() * 0.002f, self, 0); break;
            case 1: foe->AddBuff(SkillsEffects::stun, 0.3f, {}, self, 0); break;
            case 2: foe->AddBuff(SkillsEffects::freeze, kFreezeValue, {}, self, 0); break;
            case 3: self->AddBuff(SkillsEffects::attackUp, 1, {}, self, 0); break;
            case 4: self->AddBuff(SkillsEffects::immune, 0.2f, {}, self, 0); break;
            }
            ++buffs;
        });
    }
};

void WriteResources(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    fs::create_directories(root / "FX");
    fs::create_directories(root / "UI/Prefabs");
    fs::create_directories(root / "Anim");
    fs::copy(fs::path(WG_SOURCE_RESOURCES) / "Anim/Test", root / "Anim/Test",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const char* fx : {"fx_Iceblock", "fx_stunStars", "fx_sleepZZZ", "fx_stone", "fx_shield", "fx_attackUp"})
        std::ofstream(root / "FX" / (std::string(fx) + ".prefab")) << R"({"name": ")" << fx << "\"}";
    std::ofstream(root / "UI/Prefabs/FloatingBar.prefab") << R"({"name": "FloatingBar", "components": [{"type": "FloatingBar"}]})";
}

void SetTables() {
    DataManager& dm = DataManager::Instance();
    GlobalConfigData g;
    g.hero_color_limit = 21;
    dm.SetGlobalConfig(g);
    NumericTable numerics;
    numerics.insert_or_assign(10, NumericData{1, 0, 1.f, 0});
    numerics.insert_or_assign(64, NumericData{1, 0, 0, 0});
    dm.SetDNumerics(numerics);
    RoleTable roles;
    RoleQualityTable quality;
    RoleSkillTable skills;
    for (int id : {1, 2}) {
        RoleData r;
        r.ID = id;
        r.RoleType = id == 1 ? "Hero" : "Monster";
        r.Set(4, 1e9f);  // nobody dies: the field keeps its 200 units
        r.Set(6, 20);
        r.Set(10, 20);
        r.Set(19, 10);
        roles.insert_or_assign(id, r);
        quality[id].insert_or_assign(1, RoleQualityData{});
        SkillData s;
        s.Index = 1;
        s.Distance = 1;
        skills[id].insert_or_assign(1, s);
    }
    dm.SetRoles(roles);
    dm.SetRoleQualitys(quality);
    dm.SetRoleSkills(skills);
    dm.SetGears({});
    dm.SetRoleGears({});
}

long g_hits = 0, g_buffs = 0;

void BM_Units(benchmark::State& state) {
    const auto& starts = Starts();
    for (auto _ : state) {
        state.PauseTiming();
        {
            eng::Engine engine;
            ObjectPoolManager::Init();
            Util::Random::Srand(1);
            Director* director = engine.Create("Director")->AddComponent<Director>();
            for (const Start& u : starts) {
                eng::GameObject* o = engine.Create(u.enemy ? "Enemy" : "Hero");
                o->transform().SetPosition({u.x, u.y, u.y});
                auto* rb = o->AddComponent<eng::Rigidbody2D>();
                rb->SetLinearDamping(1);
                rb->SetMass(2);
                o->AddComponent<eng::CapsuleCollider2D>()->SetSize({0.5f, 1.f});
                auto* animator = o->AddComponent<eng::Animator>();
                animator->SetController("Anim/Test/Unit");
                eng::GameObject* sprite = engine.Create("Body");
                sprite->AddComponent<eng::SpriteRenderer>();
                sprite->transform().SetParent(&o->transform(), false);
                auto* driver = o->AddComponent<Driver>();
                Role* role = o->AddComponent<Role>();
                Common::Hero h;
                h.tid = u.enemy ? 2 : 1;
                h.rank = h.level = h.stars = 1;
                RoleConfig config;
                config.PredictQuality = u.enemy;
                role->Init(h, u.enemy ? RoleSide::Enemy : RoleSide::Player, config, 0);
                driver->goal = {u.goalX, u.goalY};
                driver->role = role;
                driver->rb = rb;
                driver->animator = animator;
                director->units.push_back(role);
            }
            engine.Frame(kStep);  // starts and the first step outside the timing
            state.ResumeTiming();
            for (int frame = 0; frame < kFrames; ++frame) engine.Frame(kStep);
            state.PauseTiming();
            g_hits = director->hits;
            g_buffs = director->buffs;
            ObjectPoolManager::ClearRolePool(true);
        }
        state.ResumeTiming();
        state.counters["hits"] = static_cast<double>(g_hits);
        state.counters["buffs"] = static_cast<double>(g_buffs);
    }
}
BENCHMARK(BM_Units)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    eng::Console::SetQuiet(true);
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "wg-bench-units";
    std::filesystem::remove_all(root);
    WriteResources(root);
    eng::Application::SetResourcesPath(root.string());
    eng::Application::SetPersistentDataPath((root / "user").string());  // the log files go there
    eng::Application::SetHeadless(true);
    wg::RegisterAllComponents();
    SetTables();
    double box2d = 0, ours = 0;
    const int rc = wgbench::RunBenchmarks(argc, argv, [&](const wgbench::Run& r) {
        const double ms = r.GetAdjustedRealTime() / kFrames;
        if (r.benchmark_name().find("Box2D") != std::string::npos) {
            box2d = ms;
            std::printf("BENCH combat.box2d_frame_ms %.4f ms\n", ms);
        } else {
            ours = ms;
            std::printf("BENCH combat.units_frame_ms %.4f ms\n", ms);
        }
        if (box2d > 0 && ours > 0)
            std::printf("BENCH combat.layer_over_physics %.3f ratio\n", (ours - box2d) / box2d);
    });
    std::filesystem::remove_all(root);
    return rc;
}
