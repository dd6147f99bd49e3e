// What the main list does with 15,000 rows: map and key the sort column once
// per refill, sort by the precomputed keys, match typed text incrementally.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "phonebook_names.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/platform/text_mapping.h"
#include "zentorix/platform/text_sort.h"

namespace {

using namespace zentorix::platform;

constexpr std::size_t kRows = 15000;

const std::vector<PhonebookRow>& rows() {
    static const std::vector<PhonebookRow> table = makePhonebookRows(kRows);
    return table;
}

std::vector<SortKey> nameKeys() {
    std::vector<SortKey> keys;
    keys.reserve(kRows);
    for (const PhonebookRow& row : rows()) keys.push_back(listSortKey(row.name));
    return keys;
}

void BM_MapNamesAndReadingsForSort(benchmark::State& state) {
    for (auto _ : state) {
        for (const PhonebookRow& row : rows()) {
            benchmark::DoNotOptimize(mapText(row.name, kSortMapping));
            benchmark::DoNotOptimize(mapText(row.reading, kSortMapping));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows * 2));
}
BENCHMARK(BM_MapNamesAndReadingsForSort)->Unit(benchmark::kMillisecond);

// Key building, the part of a sort that runs once per refill: one column.
void BM_BuildNameSortKeys(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nameKeys());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_BuildNameSortKeys)->Unit(benchmark::kMillisecond);

void BM_BuildReadingSortKeys(benchmark::State& state) {
    for (auto _ : state) {
        for (const PhonebookRow& row : rows()) benchmark::DoNotOptimize(listSortKey(row.reading));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_BuildReadingSortKeys)->Unit(benchmark::kMillisecond);

void BM_BuildAddressNumberKeys(benchmark::State& state) {
    for (auto _ : state) {
        for (const PhonebookRow& row : rows()) benchmark::DoNotOptimize(addressNumberKey(row.speedDial));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_BuildAddressNumberKeys)->Unit(benchmark::kMillisecond);

// The sort itself: row order by bytewise comparison of precomputed keys.
void BM_SortRowsByPrecomputedKeys(benchmark::State& state) {
    const std::vector<SortKey> keys = nameKeys();
    std::vector<std::uint32_t> order(kRows);
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_SortRowsByPrecomputedKeys)->Unit(benchmark::kMillisecond);

// A whole sort as the user sees it: keys for the column, then the sort.
void BM_SortRowsIncludingKeys(benchmark::State& state) {
    std::vector<std::uint32_t> order(kRows);
    for (auto _ : state) {
        const std::vector<SortKey> keys = nameKeys();
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_SortRowsIncludingKeys)->Unit(benchmark::kMillisecond);

// One keystroke in the search box over rows mapped once beforehand.
void BM_IncrementalSearchKeystroke(benchmark::State& state) {
    std::vector<std::u16string> mapped;
    mapped.reserve(kRows);
    for (const PhonebookRow& row : rows()) mapped.push_back(mapText(row.reading, kMatchMapping));
    const std::u16string typed = u"ﾜﾀﾅﾍﾞ ｿﾞ";  // matches no row: the whole table is scanned
    for (auto _ : state) {
        const std::u16string prefix = mapText(typed, kMatchMapping);
        auto hit = std::find_if(mapped.begin(), mapped.end(),
                                [&prefix](const std::u16string& text) { return startsWithMapped(text, prefix); });
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_IncrementalSearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_ShiftJisRoundTrip(benchmark::State& state) {
    std::vector<std::string> bytes;
    for (const PhonebookRow& row : rows()) bytes.push_back(encodeToCodePage(row.name, 932).bytes);
    for (auto _ : state) {
        for (const std::string& text : bytes) {
            const auto decoded = decodeFromCodePage(text, 932);
            benchmark::DoNotOptimize(encodeToCodePage(decoded.text, 932));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_ShiftJisRoundTrip)->Unit(benchmark::kMillisecond);

// The one-time cost of ICU's transliterators, converter and collator, paid
// by each thread on its first use.
void BM_FirstUseOnAThread(benchmark::State& state) {
    for (auto _ : state) {
        std::thread first([] {
            benchmark::DoNotOptimize(listSortKey(u"ﾔﾏﾀﾞ"));
            benchmark::DoNotOptimize(mapText(u"やまだ", kMatchMapping));
            benchmark::DoNotOptimize(encodeToCodePage(u"山田", 932));
        });
        first.join();
    }
}
BENCHMARK(BM_FirstUseOnAThread)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
