// One full save of a grown account (4 heroes with 6 trophies each, 43 cleared stages per
// difficulty): encoding, scrambling and the atomic write with its syncs and backup, beside a plain
// unsynced write of the same bytes. The files go to a temporary folder under the current folder,
// so the figures are those of the disk the benchmark runs on.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchLines.h"
#include "account/Account.h"
#include "account/FileStore.h"
#include "account/SaveCodec.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"

namespace {

std::unique_ptr<wg::Server::User> GrownAccount() {
    auto u = wg::Account::NewUser({});
    u->money = 4'250'000;
    u->gem = 1234;
    u->rune = 321;
    u->heroes->clear();
    for (std::int32_t tid : {46, 33, 35, 100050}) {
        auto h = std::make_unique<wg::Common::Hero>();
        h->tid = tid;
        h->rank = 7;
        h->level = 60;
        h->stars = 21;
        h->exp = 456;
        for (int slot = 0; slot < 6; ++slot) h->items->push_back({slot, 5000 + slot, 0});
        u->heroes->push_back(std::move(h));
    }
    u->userStage->normalStageStars->assign(43, 1u);
    u->userStage->eliteStageStars->assign(43, 1u);
    u->userStage->epicStageStars->assign(43, 1u);
    return u;
}

struct Folder {
    std::string path;
    Folder() {
        char tmpl[] = "wg-bench-save-XXXXXX";
        path = std::filesystem::absolute(mkdtemp(tmpl)).string();
        eng::Application::SetPersistentDataPath(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

void BM_SaveAtomic(benchmark::State& state) {
    Folder folder;
    wg::Account acc;
    acc.SaveLoad = std::make_shared<wg::FileSaveLoad>(acc);
    acc.ReplaceData(GrownAccount());
    for (auto _ : state) {
        if (!acc.Save()) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(wg::EncodeContainer(acc.Data.get()).size());
}

void BM_SavePlain(benchmark::State& state) {
    Folder folder;
    auto user = GrownAccount();
    std::vector<std::uint8_t> bytes = wg::EncodeContainer(user.get());
    wg::FileStore::Scramble(bytes);
    const std::string path = wg::FileStore::PathOf(wg::kSaveName);
    for (auto _ : state) wg::files::WritePlain(path, bytes);
}

BENCHMARK(BM_SaveAtomic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePlain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return wgbench::RunBenchmarks(argc, argv, [](const wgbench::Run& r) {
        const double ms = r.GetAdjustedRealTime();  // the unit is milliseconds
        const bool atomic = r.benchmark_name().find("Atomic") != std::string::npos;
        std::printf("BENCH %s %.4f ms\n", atomic ? "save.atomic_ms" : "save.plain_ms", ms);
    });
}
