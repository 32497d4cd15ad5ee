// 200 capsule units of two sides walking into each other and pushing in the middle, with 50
// trigger areas sweeping through them, for 600 physics steps: milliseconds per step through our
// layer (engine frames of one step each: components set velocities, areas move by transform,
// trigger callbacks counted), beside bare Box2D stepping the same bodies and doing the same work.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "BareCapsule.h"
#include "BenchLines.h"
#include "engine/core/Engine.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

// All three counts shape both benchmarks, and main divides by kSteps again to get time per step,
// so a change here alters the workload of the two runs together.
constexpr int kUnits = 200;
constexpr int kAreas = 50;
constexpr int kSteps = 600;
constexpr float kStep = eng::kFixedStep;

struct Layout {
    struct UnitStart {
        float x, y, goalX, goalY;
        bool enemy;
    };
    std::vector<UnitStart> units;
    std::vector<float> areaY;
    // Fills the scene from one generator with a fixed seed, so every run and both benchmarks see
    // the same positions. The draws come in a fixed order, all units first and then the areas, so
    // changing kUnits also moves the areas.
    Layout() {
        uint32_t seed = 7;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            // Dropping the low 8 bits leaves 24, which a float holds exactly, so dividing by 2^24
            // gives a value from 0 up to but not including 1.
            return static_cast<float>(seed >> 8) / 16777216.f;
        };
        for (int i = 0; i < kUnits; ++i) {
            bool enemy = i % 2 == 0;
            float side = enemy ? -1.f : 1.f;
            // Enemies start on the left and aim for x = 2, the others start on the right and aim
            // for x = -2, so the sides have to cross. A draw of 0.5 puts an enemy at -1 * (4 + 8)
            // = -12.
            units.push_back({side * (4 + next() * 16), next() * 6 - 3, -side * 2, next() * 4 - 2, enemy});
        }
        for (int i = 0; i < kAreas; ++i) areaY.push_back(next() * 6 - 3);
    }
    // Where area i is after `step` steps: sweeping back and forth across the field.
    static float AreaX(int i, int step) { return 15.f * std::sin(0.01f * step + 0.37f * i); }
};

const Layout& Scene() {
    static Layout l;
    return l;
}

// The velocity a unit wants: towards its goal at 2 units per second.
inline void Steer(float x, float y, float gx, float gy, float& vx, float& vy) {
    float dx = gx - x, dy = gy - y, m = std::sqrt(dx * dx + dy * dy);
    // The threshold avoids dividing by zero for a unit standing on its goal, which gets no
    // velocity. From (-12, 0) to (2, 0) the distance is 14 and the result is (2, 0).
    vx = m > 1e-5f ? dx / m * 2.f : 0.f;
    vy = m > 1e-5f ? dy / m * 2.f : 0.f;
}

// ---- bare Box2D -------------------------------------------------------------------------------

struct Counter final : b2ContactListener {
    long begins = 0;
    void BeginContact(b2Contact* c) override {
        // Unit against unit contacts are left out. Two areas never meet here either, as Box2D
        // makes no contact unless one of the bodies is dynamic.
        if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) ++begins;
    }
};

void BM_Box2D(benchmark::State& state) {
    const Layout& s = Scene();
    for (auto _ : state) {
        b2World world({0, 0});
        // Sleeping bodies drop out of the solver, which would make steps cheaper once units came
        // to rest.
        world.SetAllowSleeping(false);
        Counter counter;
        // The world keeps only this pointer, so the counter has to outlive the stepping below.
        world.SetContactListener(&counter);
        std::vector<b2Body*> units, areas;
        for (const auto& u : s.units) {
            // Bodies are added in the order of s.units, because the step loop finds the goal of
            // body i at the same index.
            units.push_back(wgbench::MakeBareCapsule(world, u.x, u.y, u.enemy, 1.f));
        }
        for (int i = 0; i < kAreas; ++i) {
            b2BodyDef def;
            // A kinematic body is not pushed by the units, so its path depends on AreaX alone.
            def.type = b2_kinematicBody;
            def.position.Set(Layout::AreaX(i, 0), s.areaY[i]);
            b2Body* b = world.CreateBody(&def);
            b2CircleShape c;
            c.m_radius = 1;
            b2FixtureDef fd;
            fd.shape = &c;
            fd.isSensor = true;
            fd.filter.categoryBits = 4;
            b->CreateFixture(&fd);
            areas.push_back(b);
        }
        // Each pass steers, steps, then places the areas for the next step. Contacts made by that
        // move are found in the following Step, so the move after the last step is never counted.
        for (int step = 0; step < kSteps; ++step) {
            for (size_t i = 0; i < units.size(); ++i) {
                const b2Vec2& p = units[i]->GetPosition();
                float vx, vy;
                Steer(p.x, p.y, s.units[i].goalX, s.units[i].goalY, vx, vy);
                units[i]->SetLinearVelocity({vx, vy});
            }
            world.Step(kStep, 8, 3);
            for (int i = 0; i < kAreas; ++i) areas[i]->SetTransform({Layout::AreaX(i, step + 1), s.areaY[i]}, 0);
        }
        benchmark::DoNotOptimize(counter.begins);
        state.counters["enters"] = static_cast<double>(counter.begins);
    }
}
// One iteration is a whole run of kSteps steps, hence the small fixed count.
BENCHMARK(BM_Box2D)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- through our layer ------------------------------------------------------------------------

struct Seeker : eng::Component {
    eng::Vec2 goal;
    // Must be set before the first frame, since FixedUpdate uses it without a null check.
    eng::Rigidbody2D* rb = nullptr;
    void FixedUpdate() override {
        eng::Vec2 p = transform().Position().xy();
        float vx, vy;
        Steer(p.x, p.y, goal.x, goal.y, vx, vy);
        rb->SetVelocity({vx, vy});
    }
};

// Shared by all Sweepers and set back to zero at the start of each iteration, so the reported
// counters are those of the last one.
long g_enters = 0, g_stays = 0;

struct Sweeper : eng::Component {
    int index = 0, step = 0;
    float y = 0;
    // The area is created at step 0, so the increment comes first and the first Update moves it to
    // step 1, matching step + 1 in the bare run.
    void Update() override { transform().SetPosition({Layout::AreaX(index, ++step), y, 0}); }
    void OnTriggerEnter2D(eng::Collider2D&) override { ++g_enters; }
    void OnTriggerStay2D(eng::Collider2D&) override { ++g_stays; }
};

void BM_Layer(benchmark::State& state) {
    const Layout& s = Scene();
    for (auto _ : state) {
        // Only the frame loop is timed, so building the objects stays outside the figure.
        state.PauseTiming();
        g_enters = g_stays = 0;
        {
            eng::Engine engine;
            for (const auto& u : s.units) {
                eng::GameObject* o = engine.Create("Unit");
                o->SetLayer(u.enemy ? 10 : 11);
                o->transform().SetPosition({u.x, u.y, u.y});
                auto* rb = o->AddComponent<eng::Rigidbody2D>();
                rb->SetLinearDamping(1);
                o->AddComponent<eng::CapsuleCollider2D>()->SetSize({0.5f, 1.f});
                auto* seek = o->AddComponent<Seeker>();
                seek->goal = {u.goalX, u.goalY};
                seek->rb = rb;
            }
            for (int i = 0; i < kAreas; ++i) {
                eng::GameObject* o = engine.Create("Area");
                o->SetLayer(12);
                o->transform().SetPosition({Layout::AreaX(i, 0), s.areaY[i], 0});
                auto* c = o->AddComponent<eng::CircleCollider2D>();
                c->SetRadius(1);
                c->SetTrigger(true);
                auto* sw = o->AddComponent<Sweeper>();
                sw->index = i;
                sw->y = s.areaY[i];
            }
            state.ResumeTiming();
            for (int step = 0; step < kSteps; ++step) engine.Frame(kStep);
            // Pausing before the scope closes keeps the engine's destruction out of the time.
            state.PauseTiming();
        }
        // The timer has to be running again here, because the next pass, or the end of the loop,
        // stops it.
        state.ResumeTiming();
        state.counters["enters"] = static_cast<double>(g_enters);
        state.counters["stays"] = static_cast<double>(g_stays);
    }
}
BENCHMARK(BM_Layer)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return wgbench::RunBenchmarks(argc, argv, [](const wgbench::Run& r) {
        const double ms = r.GetAdjustedRealTime();  // per iteration, in the benchmark's unit (ms)
        // The library adds the iteration count to the name, so it is searched for a part and not
        // compared whole.
        const bool bare = r.benchmark_name().find("Box2D") != std::string::npos;
        std::printf("BENCH %s %.4f ms\n", bare ? "units.box2d_ms" : "units.frame_ms", ms / kSteps);
    });
}
