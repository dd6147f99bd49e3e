// The phonebook check over the full phonebook (9,999 entries, 5,000 groups of
// 50) against the store's enumeration alone, read in the same run. The
// numbering plans are loaded once per process, before the first run.
#include <cstdio>
#include <string>

#include "zentorix/bench_support/ratio_main.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/numbers/phonebook_check.h"
#include "zentorix/test_support/linked_store.h"
#include "zentorix/test_support/phonebook_fixture.h"

using namespace zentorix;

namespace {

// Ratios are of medians over this many runs of each benchmark.
constexpr int kRepetitions = 5;

const core::StoreApi& store() {
    return zentorix::testing::linkedStore();
}

// Baseline: every record through the enumeration, nothing else.
void BM_Enumerate(benchmark::State& state) {
    for (auto _ : state) {
        core::SearchCursor cursor(store());
        EntrySummary summary{};
        int records = 0;
        while (cursor.next(summary)) ++records;
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_Enumerate)->Unit(benchmark::kMillisecond);

// Reading the phonebook as the check does: the enumeration and every group's members.
void BM_ReadSnapshot(benchmark::State& state) {
    for (auto _ : state) {
        auto book = numbers::readSnapshot(store());
        benchmark::DoNotOptimize(book->entries.data());
    }
}
BENCHMARK(BM_ReadSnapshot)->Unit(benchmark::kMillisecond);

// The whole check as Edit > Check Phonebook and check --numbers run it.
void BM_CheckPhonebook(benchmark::State& state) {
    const numbers::NumberReader reader("JP");
    for (auto _ : state) {
        auto book = numbers::readSnapshot(store());
        numbers::CheckReport report = numbers::checkPhonebook(*book, reader, 932, numbers::extensionLineTest(store()));
        benchmark::DoNotOptimize(report.findings.data());
        state.counters["findings"] = static_cast<double>(report.findings.size());
    }
}
BENCHMARK(BM_CheckPhonebook)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_support::runWithRatios(
        argc, argv,
        [](const std::string& folder) {
            std::string path = folder + "/full.kdt2";
            // The numbering plans load on first use, once for the process.
            numbers::NumberReader("JP").read(u"03-1234-5678");
            return test_support::buildFullPhonebook(path) && TL_openDataBase(path.c_str()) == TL_OK;
        },
        [](const bench_support::RunTimes& times) {
            std::printf("Reading for the check / enumeration alone: %s\n",
                        times.describe("BM_ReadSnapshot", "BM_Enumerate").c_str());
            std::printf("Check of the full phonebook / enumeration alone: %s (goal: at most 20); %.1f ms\n",
                        times.describe("BM_CheckPhonebook", "BM_Enumerate").c_str(), times.median("BM_CheckPhonebook"));
        },
        kRepetitions);
}
