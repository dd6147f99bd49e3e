// Speed of the store on a full phonebook (9,999 entries, 5,000 groups of 50),
// each figure next to the cost of copying the same file's bytes, measured in
// the same run. The summary at the end gives the ratios and their limits.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zentorix/store.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"

namespace {

namespace ts = zentorix::test_support;

constexpr int kDeleted = 1000;

struct Files {
    std::string full;   // the saved full phonebook, never changed
    std::string other;  // a second full phonebook for the sequential reader
    std::string work;   // scratch copy the saving benchmarks change
    std::string empty;  // filled from nothing
    std::string copy;   // target of the copy floor
    std::string csv;
    std::string directory;
};
Files files;

std::vector<KojinRecord>& generatedEntries() {
    static std::vector<KojinRecord> entries = [] {
        std::vector<KojinRecord> all;
        all.reserve(TL_MAX_INDIVIDUALS);
        for (int i = 0; i < TL_MAX_INDIVIDUALS; ++i) all.push_back(ts::makeIndividual(i));
        return all;
    }();
    return entries;
}

bool check(benchmark::State& state, int16_t result, const char* what) {
    if (result == TL_OK) return true;
    state.SkipWithError((std::string(what) + " returned " + std::to_string(result)).c_str());
    return false;
}

void copyFloor(benchmark::State& state, bool flush) {
    for (auto _ : state) {
        state.PauseTiming();
        unlink(files.copy.c_str());
        state.ResumeTiming();
        if (!ts::copyFileBytes(files.full, files.copy, flush)) state.SkipWithError("copy failed");
    }
}

// Floor: the bytes of the full file into a new file, flushed like a save.
void BM_CopyFloor(benchmark::State& state) {
    copyFloor(state, true);
}
// The same without the flush, for reference.
void BM_CopyFloorNoFlush(benchmark::State& state) {
    copyFloor(state, false);
}

// For reference: what replacing a file safely costs on this disk by itself
// (flushed copy, rename over the old file, flush of the directory).
void BM_ReplaceFloor(benchmark::State& state) {
    const std::string staged = files.copy + ".new";
    if (!ts::copyFileBytes(files.full, files.copy, false)) state.SkipWithError("copy failed");
    for (auto _ : state) {
        const int directory = ::open(files.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool replaced = ts::copyFileBytes(files.full, staged, true) &&
                              ::rename(staged.c_str(), files.copy.c_str()) == 0 && directory >= 0 &&
                              ::fsync(directory) == 0;
        if (directory >= 0) ::close(directory);
        if (!replaced) {
            state.SkipWithError("replace failed");
            break;
        }
    }
}

// 1. Open, enumerate all 14,999 summaries, close.
void BM_OpenEnumerateClose(benchmark::State& state) {
    EntrySummary summary{};
    for (auto _ : state) {
        if (!check(state, TL_openDataBase(files.full.c_str()), "TL_openDataBase")) break;
        uint16_t total = 0;
        TL_beginSRCH(&total);
        int handedOut = 0;
        while (handedOut < total && TL_readSrchData(&summary) == TL_OK) ++handedOut;
        TL_endSRCH();
        TL_closeDataBase(1, ts::kWriterVersion);
        if (handedOut != TL_MAX_INDIVIDUALS + TL_MAX_GROUPS) {
            state.SkipWithError("enumeration handed out too few summaries");
            break;
        }
        benchmark::DoNotOptimize(summary);
    }
}

// 1b. Open, the damage check (every record read and decoded), close: what
// the editor adds to every open of a named file.
void BM_OpenCheckClose(benchmark::State& state) {
    StoreDamage damage{};
    for (auto _ : state) {
        if (!check(state, TL_openDataBase(files.full.c_str()), "TL_openDataBase")) break;
        const int16_t damaged = TL_checkDataBase(&damage);
        TL_closeDataBase(1, ts::kWriterVersion);
        if (damaged != 0) {
            state.SkipWithError("the full phonebook was found damaged");
            break;
        }
        benchmark::DoNotOptimize(damage);
    }
}

// 2. Save (compaction) of the full store; opening and the working copy are
// set up outside the timing.
void BM_SaveFull(benchmark::State& state) {
    if (!ts::copyFileBytes(files.full, files.work, false)) state.SkipWithError("copy failed");
    for (auto _ : state) {
        state.PauseTiming();
        if (!check(state, TL_openDataBase(files.work.c_str()), "TL_openDataBase")) break;
        TL_setWriteFlag();
        state.ResumeTiming();
        if (!check(state, TL_closeDataBase(0, ts::kWriterVersion), "TL_closeDataBase")) {
            TL_closeDataBase(1, ts::kWriterVersion);
            break;
        }
    }
}

// 2b. Save of the full store with one entry changed: what a save costs when
// nearly every record is copied as it is. Opening and the change are set up
// outside the timing.
void BM_SaveOneChanged(benchmark::State& state) {
    if (!ts::copyFileBytes(files.full, files.work, false)) state.SkipWithError("copy failed");
    KojinRecord changed = ts::makeIndividual(4);
    std::snprintf(changed.memo, sizeof changed.memo, "changed");
    for (auto _ : state) {
        state.PauseTiming();
        if (!check(state, TL_openDataBase(files.work.c_str()), "TL_openDataBase")) break;
        uint16_t id = 5;
        if (!check(state, TL_writeKojin(&changed, &id, 0xFFFF, 0), "TL_writeKojin")) {
            TL_closeDataBase(1, ts::kWriterVersion);
            break;
        }
        state.ResumeTiming();
        if (!check(state, TL_closeDataBase(0, ts::kWriterVersion), "TL_closeDataBase")) {
            TL_closeDataBase(1, ts::kWriterVersion);
            break;
        }
    }
}

// 3. Delete the 1,000 entries shared by most groups (each is in 50), then save.
void BM_DeleteSharedThenSave(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        if (!ts::copyFileBytes(files.full, files.work, false)) {
            state.SkipWithError("copy failed");
            break;
        }
        if (!check(state, TL_openDataBase(files.work.c_str()), "TL_openDataBase")) break;
        TL_setWriteFlag();
        state.ResumeTiming();
        bool deleted = true;
        for (int id = 1; id <= kDeleted && deleted; ++id) deleted = TL_delKojin(static_cast<uint16_t>(id)) == TL_OK;
        if (!deleted || !check(state, TL_closeDataBase(0, ts::kWriterVersion), "TL_closeDataBase")) {
            if (!deleted) state.SkipWithError("TL_delKojin failed");
            TL_closeDataBase(1, ts::kWriterVersion);
            break;
        }
    }
}

// 4. 9,999 new entries into an empty store, then save.
void BM_WriteAllThenSave(benchmark::State& state) {
    const std::vector<KojinRecord>& entries = generatedEntries();
    for (auto _ : state) {
        state.PauseTiming();
        unlink(files.empty.c_str());
        if (!check(state, TL_createDataBase(files.empty.c_str()), "TL_createDataBase")) break;
        state.ResumeTiming();
        bool written = true;
        for (const KojinRecord& record : entries) {
            uint16_t id = 0;
            if (TL_writeKojin(&record, &id, 0xFFFF, 0) != TL_OK) {
                written = false;
                break;
            }
        }
        if (!written || !check(state, TL_closeDataBase(0, ts::kWriterVersion), "TL_closeDataBase")) {
            if (!written) state.SkipWithError("TL_writeKojin failed");
            TL_closeDataBase(1, ts::kWriterVersion);
            break;
        }
    }
}

// 5. Sorted CSV of the whole store.
void BM_CsvSortWrite(benchmark::State& state) {
    std::vector<uint16_t> individuals(TL_MAX_INDIVIDUALS);
    std::vector<uint16_t> groups(TL_MAX_GROUPS);
    // Reverse order, as a sort by name would scramble it.
    for (int i = 0; i < TL_MAX_INDIVIDUALS; ++i) individuals[i] = static_cast<uint16_t>(TL_MAX_INDIVIDUALS - i);
    for (int i = 0; i < TL_MAX_GROUPS; ++i) groups[i] = static_cast<uint16_t>(TL_GROUP_ID_BASE + TL_MAX_GROUPS - i);
    if (!check(state, TL_openDataBase(files.full.c_str()), "TL_openDataBase")) return;
    for (auto _ : state) {
        if (!check(state, TL_CSVSortWrite(files.csv.c_str(), individuals.data(), groups.data(), "header\r\n"),
                   "TL_CSVSortWrite")) {
            break;
        }
    }
    TL_closeDataBase(1, ts::kWriterVersion);
}

// Floor of 5: the same rows (the bytes the export wrote) written to a new
// file and put in place the same safe way.
void BM_CsvRowsFloor(benchmark::State& state) {
    const auto rows = ts::readFileBytes(files.csv);
    if (!rows) {
        state.SkipWithError("no export to copy; run BM_CsvSortWrite first");
        return;
    }
    const std::string staged = files.csv + ".rows";
    const std::string target = files.csv + ".floor";
    for (auto _ : state) {
        const int directory = ::open(files.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int out = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool written = out >= 0 && ::write(out, rows->data(), rows->size()) == static_cast<ssize_t>(rows->size()) &&
                       ::fsync(out) == 0;
        if (out >= 0) ::close(out);
        written = written && ::rename(staged.c_str(), target.c_str()) == 0 && directory >= 0 && ::fsync(directory) == 0;
        if (directory >= 0) ::close(directory);
        if (!written) {
            state.SkipWithError("writing the rows failed");
            break;
        }
    }
}

// 6. The sequential reader over another full file, n = 1..9,999, while the
// store is open (as when one phonebook is merged into another).
void BM_SequentialReadAll(benchmark::State& state) {
    if (!check(state, TL_openDataBase(files.full.c_str()), "TL_openDataBase")) return;
    KojinRecord record{};
    for (auto _ : state) {
        uint16_t individuals = 0, groups = 0;
        if (!check(state, TL_seqOpen(files.other.c_str(), &individuals, &groups), "TL_seqOpen")) break;
        uint16_t slot = 0;
        bool read = true;
        for (int n = 1; n <= TL_MAX_INDIVIDUALS && read; ++n) {
            read = TL_seqReadKjn(0, static_cast<uint16_t>(n), &record, &slot) == TL_OK && slot == n;
        }
        TL_seqClose(0);
        if (!read) {
            state.SkipWithError("TL_seqReadKjn failed");
            break;
        }
        benchmark::DoNotOptimize(record);
    }
    TL_closeDataBase(1, ts::kWriterVersion);
}

BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyFloorNoFlush)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenEnumerateClose)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCheckClose)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveOneChanged)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeleteSharedThenSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteAllThenSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CsvSortWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CsvRowsFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequentialReadAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's real and CPU time (the median when repeated).
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double realMs = -1;
        double cpuMs = -1;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.str();
            if (!median && medians_.count(name) != 0) continue;
            if (median) medians_.insert(name);
            figures[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }

    std::map<std::string, Figure> figures;

private:
    std::set<std::string> medians_;
};

const char* baseLabel(const std::string& base) {
    if (base == "BM_SaveFull") return "save";
    if (base == "BM_ReplaceFloor") return "safe replace";
    if (base == "BM_CsvRowsFloor") return "same rows written";
    if (base == "BM_OpenEnumerateClose") return "open + summaries";
    return "copy floor";
}

void printSummary(const std::map<std::string, SummaryReporter::Figure>& figures) {
    const auto figure = [&](const char* name) {
        const auto found = figures.find(std::string(name) + "/real_time");
        return found == figures.end() ? SummaryReporter::Figure{} : found->second;
    };
    const SummaryReporter::Figure floor = figure("BM_CopyFloor");
    std::printf("\nSummary, ms per run (real / CPU); copy floor %.2f / %.2f, without flush %.2f / %.2f\n", floor.realMs,
                floor.cpuMs, figure("BM_CopyFloorNoFlush").realMs, figure("BM_CopyFloorNoFlush").cpuMs);
    std::printf("Safe replace alone (flushed copy + rename + directory flush): %.2f / %.2f\n",
                figure("BM_ReplaceFloor").realMs, figure("BM_ReplaceFloor").cpuMs);
    std::printf("Same CSV rows written and put in place: %.2f / %.2f\n", figure("BM_CsvRowsFloor").realMs,
                figure("BM_CsvRowsFloor").cpuMs);
    struct Line {
        const char* label;
        const char* name;
        const char* base;  // the figure the ratio is taken against
        double limit;      // on the real-time ratio; 0 = none
    };
    const Line lines[] = {
        {"1 open + 14,999 summaries + close", "BM_OpenEnumerateClose", "BM_CopyFloor", 3},
        {"1b open + damage check + close", "BM_OpenCheckClose", "BM_OpenEnumerateClose", 2},
        {"2 save of the full store", "BM_SaveFull", "BM_CopyFloor", 3},
        {"2b save, one entry changed", "BM_SaveOneChanged", "BM_ReplaceFloor", 2},
        {"3 delete 1,000 shared entries + save", "BM_DeleteSharedThenSave", "BM_SaveFull", 2},
        {"4 9,999 new entries + save", "BM_WriteAllThenSave", "BM_CopyFloor", 0},
        {"5 sorted CSV of the full store", "BM_CsvSortWrite", "BM_CsvRowsFloor", 0},
        {"6 sequential read n = 1..9,999", "BM_SequentialReadAll", "BM_CopyFloor", 3},
    };
    for (const Line& line : lines) {
        const SummaryReporter::Figure value = figure(line.name);
        const SummaryReporter::Figure base = figure(line.base);
        if (value.realMs < 0 || base.realMs <= 0 || base.cpuMs <= 0) {
            std::printf("%-38s not measured\n", line.label);
            continue;
        }
        const double ratio = value.realMs / base.realMs;
        std::printf("%-38s %8.2f / %7.2f = %5.2fx / %5.2fx %s", line.label, value.realMs, value.cpuMs, ratio,
                    value.cpuMs / base.cpuMs, baseLabel(line.base));
        if (line.limit > 0) std::printf(" (limit %.0fx: %s)", line.limit, ratio <= line.limit ? "met" : "MISSED");
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Three runs of each, medians only, unless the caller says otherwise
    // (later flags win): the figures are compared with each other.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=3";
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions.data(), aggregatesOnly.data()});
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    ts::ScratchDir scratch;
    if (scratch.path().empty()) {
        std::perror("scratch folder");
        return 1;
    }
    files = {scratch.file("full.kdt2"),
             scratch.file("other.kdt2"),
             scratch.file("work.kdt2"),
             scratch.file("empty.kdt2"),
             scratch.file("copy.kdt2"),
             scratch.file("sorted.csv"),
             scratch.path()};
    if (!ts::buildFullPhonebook(files.full) || !ts::copyFileBytes(files.full, files.other, false)) {
        std::fprintf(stderr, "cannot build the full phonebook\n");
        return 1;
    }

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter.figures);
    benchmark::Shutdown();
    return 0;
}
