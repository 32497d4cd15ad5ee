// Wave compilation speed: the shipped level tables (as the boot compiles them) and a synthetic
// campaign of 100 chapters with 10 stages each (every stage with Normal and Elite levels of two
// rounds, four monsters a round with a boss in the last one).
//   BENCH waves.compile_ms <v> ms            the shipped tables
//   BENCH waves.compile_synthetic_ms <v> ms  100 chapters x 10 stages
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BenchLines.h"
#include "data/DataManager.h"
#include "waves/WaveCompiler.h"

namespace {

namespace fs = std::filesystem;

// The staged table files beside the build's executables (build/<preset>/Resources/Data).
fs::path StagedData() {
    // Linux keeps a link to the running program at this path. Two parent steps lead from
    // build/<preset>/<folder>/<program> to build/<preset>, so the program must sit exactly one
    // folder below the preset. If the link can't be read, the path is relative to the working
    // directory.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path("Resources/Data") : exe.parent_path().parent_path() / "Resources" / "Data";
}

// The three tables CompileWaves takes. The flag turns false only when a shipped table can't be
// opened; Compile checks it before timing.
struct Campaign {
    wg::LevelMapTable maps;
    wg::LevelTable levels;
    wg::CombatConfigTable rounds;
    bool ok = true;
};

// Loaded once, on the first call, and kept until the program ends, so callers may hold the
// reference.
const Campaign& Shipped() {
    static const Campaign c = [] {
        Campaign out;
        wg::DataManager dm;
        for (const char* table : {"Data/LevelMap", "Data/Levels", "Data/CombatConfig"}) {
            // The substr drops the five characters of "Data/": "Data/LevelMap" is read from
            // LevelMap.bytes, while LoadTable gets the full name.
            std::ifstream in(StagedData() / (std::string(table).substr(5) + ".bytes"), std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "waves: %s not found under %s\n", table, StagedData().c_str());
                out.ok = false;
                return out;
            }
            std::ostringstream s;
            s << in.rdbuf();
            std::string bytes = s.str();
            dm.LoadTable(table, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
        // The manager is local to this lambda, so the tables go into the campaign before it is
        // destroyed.
        out.maps = dm.LevelMaps();
        out.levels = dm.Levels();
        out.rounds = dm.CombatConfigs();
        return out;
    }();
    return c;
}

// Fills one round through arrays of pointers to the numbered fields. Level and money follow the
// chapter: in chapter 5 each monster has level 5 and pays 15. Backgrounds cycle from 1 to 7, so
// chapter 6 gets bg_7 and chapter 7 gets bg_1.
void Round(wg::CombatConfigData& q, int chapter, bool boss) {
    int* ids[] = {&q.Monster1ID, &q.Monster2ID, &q.Monster3ID, &q.Monster4ID};
    int* levels[] = {&q.Level1, &q.Level2, &q.Level3, &q.Level4};
    int* money[] = {&q.MoneyReward1, &q.MoneyReward2, &q.MoneyReward3, &q.MoneyReward4};
    const int grunts[] = {105, 111, 112, 113};
    for (int i = 0; i < 4; ++i) {
        *ids[i] = grunts[i];
        *levels[i] = chapter;
        *money[i] = 3 * chapter;
    }
    q.BackgroundPic = "Backgrounds/bg_" + std::to_string(chapter % 7 + 1);
    if (boss) {
        q.BossPosition = {4};
        q.BossHPPct = 200;
    }
}

const Campaign& Synthetic() {
    static const Campaign c = [] {
        Campaign out;
        int group = 1;
        for (int chapter = 1; chapter <= 100; ++chapter) {
            // The group number runs on across chapters: chapter 3, stage 4 is group 24, with
            // levels 24 and 10024. Groups end at 1000, so normal and elite ids never meet.
            for (int stage = 1; stage <= 10; ++stage, ++group) {
                const int normal = group, elite = 10000 + group;
                out.maps[chapter][stage] = wg::LevelMapData{normal, elite, 0, 0, 0};
                for (int id : {normal, elite}) {
                    wg::LevelData& l = out.levels[id];
                    l.KeyLevel = true;
                    l.LevelName = "KEY.5" + std::to_string(group);
                    l.description = "KEY.6" + std::to_string(group);
                    l.ExpReward = 6 + 2 * (chapter % 7);
                    l.HeroexpReward = 10 * chapter;
                    // Only the second round has the boss. Two rounds for each of 2000 levels make
                    // 4000 rounds in all.
                    for (int r = 1; r <= 2; ++r) Round(out.rounds[id][r], chapter, r == 2);
                }
            }
        }
        return out;
    }();
    return c;
}

void Compile(benchmark::State& state, const Campaign& c) {
    if (!c.ok) {
        state.SkipWithError("tables missing");
        return;
    }
    std::int64_t waves = 0;
    for (auto _ : state) {
        // The result is made and destroyed inside the loop, so freeing it counts towards the time
        // too.
        wg::WaveCompilation r = wg::CompileWaves(c.maps, c.levels, c.rounds);
        if (!r.ok()) {
            // SkipWithError does not leave the loop by itself, hence the return.
            state.SkipWithError(r.error.c_str());
            return;
        }
        waves = r.wavesMade;
        benchmark::DoNotOptimize(r.groups);
    }
    state.counters["waves"] = static_cast<double>(waves);
}

// The campaign is built while the argument is evaluated, before the timed loop starts.
void BM_CompileShipped(benchmark::State& state) { Compile(state, Shipped()); }
BENCHMARK(BM_CompileShipped)->Unit(benchmark::kMillisecond);

void BM_CompileSynthetic(benchmark::State& state) { Compile(state, Synthetic()); }
BENCHMARK(BM_CompileSynthetic)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return wgbench::RunBenchmarks(argc, argv, [](const wgbench::Run& r) {
        // A skipped run has no useful time, so it prints no BENCH line; without the shipped tables
        // the synthetic line still appears.
        if (r.error_occurred) return;
        const double ms = r.GetAdjustedRealTime();  // the unit is milliseconds
        const bool shipped = r.benchmark_name().find("Shipped") != std::string::npos;
        std::printf("BENCH %s %.4f ms\n", shipped ? "waves.compile_ms" : "waves.compile_synthetic_ms", ms);
    });
}
