// A frame of 5,000 active objects, each with an updating component and a routine that waits a
// second at a time: time per object per frame, and heap allocations in a steady frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "BenchLines.h"
#include "engine/core/Engine.h"

namespace {
std::atomic<uint64_t> g_allocs{0};
}

void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Mover : eng::Component {
    float x = 0;
    int ticks = 0;
    void Update() override {
        x += eng::Time::deltaTime();
        transform().SetLocalPosition({x, 0, 0});
    }
    eng::Routine Tick() {
        for (;;) {
            co_await eng::WaitForSeconds{1.f};
            ++ticks;
        }
    }
};

constexpr int kObjects = 5000;

void BM_Frame(benchmark::State& state) {
    eng::Engine engine;
    for (int i = 0; i < kObjects; ++i) {
        auto* m = engine.Create("Unit")->AddComponent<Mover>();
        m->StartRoutine(m->Tick());
    }
    for (int i = 0; i < 120; ++i) engine.Frame(1.f / 60);  // warm up: every routine has resumed
    uint64_t frames = 0;
    uint64_t before = g_allocs.load();
    for (auto _ : state) {
        engine.Frame(1.f / 60);
        ++frames;
    }
    uint64_t allocs = g_allocs.load() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.SetItemsProcessed(static_cast<int64_t>(frames) * kObjects);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// Prints the figures as BENCH lines after the benchmark library's own table.

} // namespace

int main(int argc, char** argv) {
    return wgbench::RunBenchmarks(argc, argv, [](const wgbench::Run& r) {
        const double ns = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
        std::printf("BENCH engine.frame_ns_per_object %.2f ns\n", ns / kObjects);
        auto it = r.counters.find("allocs_per_frame");
        if (it != r.counters.end()) std::printf("BENCH engine.allocs_per_frame %.3f allocs\n", it->second.value);
        std::printf("BENCH engine.frame_budget_ns %.0f ns\n", 1e9 / 60.0);
    });
}
