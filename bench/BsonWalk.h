// What the table benchmarks measure against: a bare libbson walk that touches every value of a
// document, and a reporter that keeps each benchmark's throughput for the BENCH lines.
#pragma once

#include <benchmark/benchmark.h>
#include <bson/bson.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace wgbench {

// Adds up every number, string length and key length below `it`, so nothing is skipped.
inline void Walk(bson_iter_t* it, double& sum) {
    while (bson_iter_next(it)) {
        switch (bson_iter_type(it)) {
        case BSON_TYPE_DOUBLE: sum += bson_iter_double(it); break;
        case BSON_TYPE_INT32: sum += bson_iter_int32(it); break;
        case BSON_TYPE_INT64: sum += static_cast<double>(bson_iter_int64(it)); break;
        case BSON_TYPE_BOOL: sum += bson_iter_bool(it); break;
        case BSON_TYPE_UTF8: {
            std::uint32_t len = 0;
            bson_iter_utf8(it, &len);
            sum += len;
            break;
        }
        case BSON_TYPE_DOCUMENT:
        case BSON_TYPE_ARRAY: {
            bson_iter_t child;
            if (bson_iter_recurse(it, &child)) Walk(&child, sum);
            break;
        }
        default: break;
        }
        sum += bson_iter_key_len(it);
    }
}

// Keeps the throughput (MB/s) of each benchmark for the BENCH lines.
class ThroughputReporter : public benchmark::ConsoleReporter {
public:
    ThroughputReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
    std::map<std::string, double> mbps;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end()) mbps[r.benchmark_name()] = it->second.value / 1e6;
        }
    }
};

} // namespace wgbench
