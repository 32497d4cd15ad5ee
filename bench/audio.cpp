// The audio service's cost on the game's thread, on SDL's dummy driver (the mixing itself runs on
// SDL's audio thread): a frame's update with the music and a dozen effects playing, a busy battle
// frame that also asks for six effects (most of them over the cap on copies), the first request of
// an effect (its file decoded and its pitch variants made), and a change of music (a loop decoded).
// The game preloads every effect at start (the preload's cost is measured too), so the first
// request only counts for an effect that was left out. Prints BENCH lines beside the frame budget.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchResources.h"
#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "runtime/SoundNames.h"

namespace {

using Clock = std::chrono::steady_clock;
using eng::audio::AudioService;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::Application::SetResourcesPath(wgbench::StagedResources());
    if (!AudioService::Start(true)) {
        std::fprintf(stderr, "no audio device\n");
        return 1;
    }
    const std::vector<std::string> all = wg::sound::AllSounds();
    std::vector<std::string> effects;
    for (const std::string& s : all)
        if (eng::audio::ChannelOf(s) != eng::audio::Channel::Music) effects.push_back(s);

    // What the game does at start: every effect decoded; then it starts again, cold.
    auto p0 = Clock::now();
    AudioService::Preload(effects);
    const double preloadMs = Ms(Clock::now() - p0);
    AudioService::Stop();
    AudioService::Start(true);

    // First requests without the preload: every effect once, decoded and resampled on the spot.
    double firstWorst = 0, firstTotal = 0;
    for (const std::string& e : effects) {
        const auto t0 = Clock::now();
        eng::audio::Play(e);
        const double ms = Ms(Clock::now() - t0);
        firstTotal += ms;
        firstWorst = std::max(firstWorst, ms);
    }

    double musicWorst = 0;
    for (const char* m : {"Audio/Music/Menu", "Audio/Music/Battle1", "Audio/Music/Battle2", "Audio/Music/Battle3"}) {
        const auto t0 = Clock::now();
        eng::audio::Play(m);
        musicWorst = std::max(musicWorst, Ms(Clock::now() - t0));
        AudioService::Update(eng::audio::kCrossfadeSeconds);
    }

    constexpr int kFrames = 20000;
    const std::vector<std::string> playing(effects.begin(), effects.begin() + 12);
    for (const std::string& e : playing) eng::audio::Play(e);
    auto t0 = Clock::now();
    for (int i = 0; i < kFrames; ++i) AudioService::Update(1.f / 60);
    const double updateMs = Ms(Clock::now() - t0) / kFrames;

    const char* busy[] = {wg::sound::kHitNormal, wg::sound::kHitNormal, wg::sound::kHitCritical,
                          "Audio/Heroes/Warden/Attack", "Audio/Enemies/Swing", wg::sound::kDeathGrunt};
    t0 = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        for (const char* b : busy) eng::audio::Play(b);
        AudioService::Update(1.f / 60);
    }
    const double busyMs = Ms(Clock::now() - t0) / kFrames;

    std::printf("BENCH audio.update_us %.3f us\n", updateMs * 1000);
    std::printf("BENCH audio.busy_frame_us %.3f us\n", busyMs * 1000);
    std::printf("BENCH audio.preload_all_effects_ms %.3f ms\n", preloadMs);
    std::printf("BENCH audio.first_request_mean_ms %.3f ms\n", firstTotal / double(effects.size()));
    std::printf("BENCH audio.first_request_worst_ms %.3f ms\n", firstWorst);
    std::printf("BENCH audio.music_change_worst_ms %.3f ms\n", musicWorst);
    std::printf("BENCH audio.frame_budget_ms %.3f ms\n", 1000.0 / 60);
    AudioService::Stop();
    return 0;
}
