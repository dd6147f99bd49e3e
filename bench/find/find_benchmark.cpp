// Find over the full phonebook (9,999 entries, 5,000 groups) against the
// store's enumeration alone, read in the same run.
#include <cstdio>
#include <string>

#include "zentorix/bench_support/ratio_main.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/search/entry_search.h"
#include "zentorix/test_support/linked_store.h"
#include "zentorix/test_support/phonebook_fixture.h"

using namespace zentorix;

namespace {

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

// A half-width kana text in all four fields: every field of every record is
// decoded and mapped once.
void BM_FindAllFields(benchmark::State& state) {
    for (auto _ : state) {
        search::SearchOutcome outcome = search::findEntries(store(), u"ｻﾄｳ", {});
        benchmark::DoNotOptimize(outcome.ids.data());
        state.counters["hits"] = static_cast<double>(outcome.ids.size());
    }
}
BENCHMARK(BM_FindAllFields)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_support::runWithRatios(
        argc, argv,
        [](const std::string& folder) {
            std::string path = folder + "/full.kdt2";
            return test_support::buildFullPhonebook(path) && TL_openDataBase(path.c_str()) == TL_OK;
        },
        [](const bench_support::RunTimes& times) {
            std::printf("Find over all entries / enumeration alone: %.2f\n",
                        times.ratio("BM_FindAllFields", "BM_Enumerate"));
        });
}
