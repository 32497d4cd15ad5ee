// Input cost per frame: one frame's state update (keys through the command table, a pad, two
// touches) with the player's movement action enabled, the way the battle screen runs it.
//   BENCH input.frame_ns <v> ns    Input::BeginFrame with a key, a stick and two fingers moving
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchLines.h"
#include "engine/input/Input.h"
#include "engine/input/PlayerControls.h"

namespace {

void BM_InputFrame(benchmark::State& state) {
    eng::Input::Reset();
    eng::Input::SetBindings(eng::BindingTable::Defaults());
    eng::Input::SetWindowSize(1920, 1080);
    eng::PlayerControls controls;
    controls.Enable();
    eng::Input::FeedGamepadAdded(1);
    eng::Input::FeedTouchDown(1, {0.2f, 0.5f});
    eng::Input::FeedTouchDown(2, {0.8f, 0.5f});
    int i = 0;
    for (auto _ : state) {
        float t = static_cast<float>(i++ % 100) / 100.f;
        eng::Input::FeedKey(eng::Key::V, (i & 8) != 0);
        eng::Input::FeedGamepadAxis(1, eng::GamepadAxis::LeftX, t);
        eng::Input::FeedTouchMove(1, {0.2f + t * 0.1f, 0.5f});
        eng::Input::FeedTouchMove(2, {0.8f, 0.5f - t * 0.1f});
        eng::Input::BeginFrame();
        benchmark::DoNotOptimize(controls.Player().Movement().ReadValue<eng::Vec2>());
    }
}
BENCHMARK(BM_InputFrame);

} // namespace

int main(int argc, char** argv) {
    return wgbench::RunBenchmarks(argc, argv, [](const wgbench::Run& r) {
        if (r.benchmark_name().rfind("BM_InputFrame", 0) == 0)
            std::printf("BENCH input.frame_ns %.0f ns\n", r.GetAdjustedRealTime());
    });
}
