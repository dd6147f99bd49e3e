#pragma once

// The main() of a benchmark that reports each figure as a ratio to a
// baseline measured in the same run: prepare the files in a scratch folder,
// run the benchmarks, then print the ratios by benchmark function name.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "zentorix/platform/memory_reuse.h"
#include "zentorix/test_support/scratch_dir.h"

namespace zentorix::bench_support {

// Real time per benchmark function, to divide one by another.
class RunTimes {
public:
    void record(const std::string& function, double realTime) { times_[function] = realTime; }
    // ours / reference, or 0 when the reference did not run.
    double ratio(const std::string& ours, const std::string& reference) const {
        auto a = times_.find(ours);
        auto b = times_.find(reference);
        if (a == times_.end() || b == times_.end() || b->second <= 0) return 0.0;
        return a->second / b->second;
    }

private:
    std::map<std::string, double> times_;
};

using PrintRatios = std::function<void(const RunTimes&)>;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(PrintRatios print) : print_(std::move(print)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times_.record(run.run_name.function_name, run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        print_(times_);
    }

private:
    PrintRatios print_;
    RunTimes times_;
};

// prepare makes the benchmark's files in the given folder; false ends the run.
inline int runWithRatios(int argc, char** argv, const std::function<bool(const std::string&)>& prepare,
                         PrintRatios print) {
    // As the programs do: what the measured code frees is kept for reuse.
    platform::keepFreedMemoryForReuse();
    test_support::ScratchDir scratch;
    if (scratch.path().empty() || !prepare(scratch.path())) {
        std::fprintf(stderr, "could not prepare the benchmark files\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(print));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zentorix::bench_support
