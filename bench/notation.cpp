// Notation reading speed: a synthetic Role table of 500 records parsed and bound into records from
// the binary object notation, beside libbson's bare bson_iter walk over the same table in BSON, in
// the same run.
//   BENCH notation.bind_mbps <v> MB/s   parse and bind the notation bytes into RoleData records
//   BENCH notation.walk_mbps <v> MB/s   recursive bson_iter walk of the BSON bytes touching every value
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <bson/bson.h>

#include <cstdio>
#include <map>
#include <string>

#include "BsonWalk.h"
#include "data/Tables.h"
#include "engine/serial/Bson.h"
#include "notation/Pakson.h"

namespace {

wg::RoleTable SyntheticRoleTable() {
    wg::RoleTable table;
    for (int i = 0; i < 500; ++i) {
        wg::RoleData r;
        r.ID = 1000 + i;
        r.Name = "Role" + std::to_string(i);
        r.DisplayName = "KEY.9" + std::to_string(100000 + i);
        r.Description = r.Narrative = "A role of the synthetic table, number " + std::to_string(i) + ".";
        r.Art = r.ArtName = r.Portrait = r.IconName = "Art/Role_" + std::to_string(i);
        r.Model = "M" + std::to_string(i);
        r.HeroType = "KEY.968";
        r.RoleType = i % 2 ? "Monster" : "Hero";
        r.HeroTags = {"melee", "tank", "tag" + std::to_string(i % 7)};
        r.MiracTids = {i, i + 1, i + 2};
        r.MainAttrib = wg::RoleAttribute::Strength;
        for (int c = 0; c < 71; ++c) r.Values[static_cast<std::size_t>(c)] = static_cast<float>(c * 0.5 + i);
        r.VoiceArtist = r.Voiceatk = r.VoiceMove = "Voice_" + std::to_string(i);
        table.insert_or_assign(r.ID, std::move(r));
    }
    return table;
}

const wg::RoleTable& Table() {
    static const wg::RoleTable table = SyntheticRoleTable();
    return table;
}

// The same table as plain (unscrambled) BSON and in the notation.
const std::vector<std::uint8_t>& Bson() {
    static const std::vector<std::uint8_t> bytes = eng::serial::WriteBsonData(Table());
    return bytes;
}
const std::vector<std::uint8_t>& Notation() {
    static const std::vector<std::uint8_t> bytes = wg::notation::Pakson::ToPakson(Table());
    return bytes;
}

void BM_Bind(benchmark::State& state) {
    const auto& bytes = Notation();
    for (auto _ : state) {
        auto table = wg::notation::Pakson::ToObject<wg::RoleTable>(bytes);
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_Bind)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Walk(benchmark::State& state) {
    const auto& bytes = Bson();
    for (auto _ : state) {
        bson_iter_t it;
        bson_iter_init_from_data(&it, bytes.data(), bytes.size());
        double sum = 0;
        wgbench::Walk(&it, sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("notation: synthetic Role table, 500 records, %zu bytes of notation, %zu bytes of BSON\n", Notation().size(),
                Bson().size());
    wgbench::ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, v] : reporter.mbps) {
        if (name.rfind("BM_Bind", 0) == 0) std::printf("BENCH notation.bind_mbps %.1f MB/s\n", v);
        if (name.rfind("BM_Walk", 0) == 0) std::printf("BENCH notation.walk_mbps %.1f MB/s\n", v);
    }
    benchmark::Shutdown();
    return 0;
}
