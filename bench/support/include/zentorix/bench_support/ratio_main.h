#pragma once

// The main() of a benchmark that reports each figure as a ratio to a
// baseline measured in the same run: prepare the files in a scratch folder,
// run the benchmarks, then print the ratios by benchmark function name.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "zentorix/platform/memory_reuse.h"
#include "zentorix/test_support/scratch_dir.h"

namespace zentorix::bench_support {

// Real time of every run of each benchmark function, to divide one by another.
class RunTimes {
public:
    void record(const std::string& function, double realTime) { times_[function].push_back(realTime); }
    // median(ours) / median(reference), or 0 when either did not run.
    double ratio(const std::string& ours, const std::string& reference) const {
        const double reference_ = median(reference);
        return reference_ > 0 ? median(ours) / reference_ : 0.0;
    }
    // The lowest and highest ratio of a single run of ours to the median of
    // the reference: how far one run strays on a shared machine.
    std::pair<double, double> spread(const std::string& ours, const std::string& reference) const {
        const double reference_ = median(reference);
        auto found = times_.find(ours);
        if (reference_ <= 0 || found == times_.end()) return {0.0, 0.0};
        const auto [low, high] = std::minmax_element(found->second.begin(), found->second.end());
        return {*low / reference_, *high / reference_};
    }
    // "ratio (runs: low-high, n runs)", for the printed lines.
    std::string describe(const std::string& ours, const std::string& reference) const {
        const auto [low, high] = spread(ours, reference);
        auto found = times_.find(ours);
        char text[96];
        std::snprintf(text, sizeof text, "%.2f (single runs %.2f-%.2f, %zu runs)", ratio(ours, reference), low, high,
                      found == times_.end() ? std::size_t{0} : found->second.size());
        return text;
    }

    // The median real time of a function's runs, in its benchmark's unit.
    double median(const std::string& function) const {
        auto found = times_.find(function);
        if (found == times_.end() || found->second.empty()) return 0.0;
        std::vector<double> sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t middle = sorted.size() / 2;
        return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

using PrintRatios = std::function<void(const RunTimes&)>;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(PrintRatios print) : print_(std::move(print)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The mean, median and deviation of repeated runs are the
            // reporter's to print, not runs of their own.
            if (run.run_type == Run::RT_Iteration) times_.record(run.run_name.function_name, run.GetAdjustedRealTime());
        }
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
// repetitions runs each benchmark that many times, so that the ratios are
// of medians (a --benchmark_repetitions on the command line wins).
inline int runWithRatios(int argc, char** argv, const std::function<bool(const std::string&)>& prepare,
                         PrintRatios print, int repetitions = 1) {
    // As the programs do: what the measured code frees is kept for reuse.
    platform::keepFreedMemoryForReuse();
    test_support::ScratchDir scratch;
    if (scratch.path().empty() || !prepare(scratch.path())) {
        std::fprintf(stderr, "could not prepare the benchmark files\n");
        return 1;
    }
    std::vector<char*> arguments(argv, argv + argc);
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    const bool repeatGiven = std::any_of(arguments.begin(), arguments.end(), [](const char* argument) {
        return std::string(argument).starts_with("--benchmark_repetitions");
    });
    if (repetitions > 1 && !repeatGiven) arguments.push_back(repeat.data());
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    RatioReporter reporter(std::move(print));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zentorix::bench_support
