// Shared main for the benchmark programs: runs the registered benchmarks with the console table,
// then hands every iteration run to `print`, which writes the program's BENCH lines
// ("BENCH <name> <value> <unit>") that scripts/bench collects.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace wgbench {

using Run = benchmark::BenchmarkReporter::Run;

class BenchLines : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so the BENCH lines of a piped run start at the line's beginning.
    explicit BenchLines(std::function<void(const Run&)> print)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular), print_(std::move(print)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration) print_(r);
        }
    }

private:
    std::function<void(const Run&)> print_;
};

inline int RunBenchmarks(int argc, char** argv, std::function<void(const Run&)> print) {
    benchmark::Initialize(&argc, argv);
    BenchLines reporter(std::move(print));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace wgbench
