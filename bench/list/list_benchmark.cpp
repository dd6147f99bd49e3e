// The main list on the full phonebook (9,999 entries, 5,000 groups):
// filling it from the store, sorting by name, fax number and address
// number, and one keystroke of the incremental search; the name keys next to
// the collation keys the list used before. Opening the phonebook to a filled
// list is measured against opening it and reading its summaries alone, in
// the same run.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>

#include "zentorix/bench_support/ratio_main.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/list/entry_list_model.h"
#include "zentorix/list/sort_order.h"
#include "zentorix/test_support/phonebook_fixture.h"

using namespace zentorix;
using namespace zentorix::list;

namespace {

constexpr int kName = 2, kFax = 5, kAddress = 6, kReading = 3;

// The phonebook is built once and stays open in the store for every benchmark.
struct OpenPhonebook {
    QTemporaryDir dir;
    core::StoreLibrary library;
    std::string path;
    bool ready = false;

    OpenPhonebook() {
        ::setenv("TMPDIR", QFile::encodeName(dir.path()).constData(), 1);
        path = QFile::encodeName(dir.filePath("full.kdt2")).toStdString();
        ready = test_support::buildFullPhonebook(path) && library.load({QStringLiteral(ZENTORIX_STORE_LIBRARY)}) &&
                library.api().TL_openDataBase(path.c_str()) == 0;
    }
    const core::StoreApi& api() const { return library.api(); }
    bool open() const { return api().TL_openDataBase(path.c_str()) == 0; }
    void close() const { api().TL_closeDataBase(1, test_support::kWriterVersion); }
};

OpenPhonebook& phonebook() {
    static OpenPhonebook book;
    return book;
}

void configure(EntryListModel& model) {
    model.setColumns({kName, kReading, kFax, 4, kAddress}, {"Name", "Nickname", "Fax", "Company", "Address"});
    model.setGroupTexts("Group", "[Check] ", {});
}

std::vector<EntryRow> allRows() {
    return readAllRows(phonebook().api(), {});
}

// The benchmarks that open the phonebook themselves close the one kept open
// for the others, and open it again when they are done.
struct PhonebookClosedMeanwhile {
    PhonebookClosedMeanwhile() { phonebook().close(); }
    ~PhonebookClosedMeanwhile() { phonebook().open(); }
};

constexpr int kAllEntries = TL_MAX_INDIVIDUALS + TL_MAX_GROUPS;

// Baseline: opening the phonebook, reading every summary through the
// enumeration and closing it again, with nothing done with the summaries.
void BM_OpenEnumerate(benchmark::State& state) {
    if (!phonebook().ready) return state.SkipWithError("no phonebook");
    PhonebookClosedMeanwhile closed;
    EntrySummary summary{};
    for (auto _ : state) {
        if (!phonebook().open()) return state.SkipWithError("open failed");
        int read = 0;
        {
            core::SearchCursor cursor(phonebook().api());
            while (cursor.next(summary)) read += summary.entryId != 0 ? 1 : 0;
        }
        phonebook().close();
        benchmark::DoNotOptimize(summary);
        if (read != kAllEntries) return state.SkipWithError("the enumeration handed out too few summaries");
    }
}
BENCHMARK(BM_OpenEnumerate)->Unit(benchmark::kMillisecond);

// Opening the phonebook to a filled list sorted by name: the same open,
// enumeration and close, with every entry read into a row, the rows given
// to the model and sorted by name, as opening a phonebook does.
void BM_FillList(benchmark::State& state) {
    if (!phonebook().ready) return state.SkipWithError("no phonebook");
    PhonebookClosedMeanwhile closed;
    for (auto _ : state) {
        if (!phonebook().open()) return state.SkipWithError("open failed");
        EntryListModel model;
        configure(model);
        int steps = 0;
        model.setRows(readAllRows(phonebook().api(), {}, [&steps] { ++steps; }));
        model.sortByColumn(model.columnOfItem(kName), true);
        phonebook().close();
        benchmark::DoNotOptimize(steps);
        if (model.rowCount() != kAllEntries) return state.SkipWithError("the list lacks rows");
    }
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond);

// First sort of a column: makes every row's key once, then sorts.
void BM_SortFirstTime(benchmark::State& state) {
    if (!phonebook().ready) return state.SkipWithError("no phonebook");
    std::vector<EntryRow> rows = allRows();
    int item = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        EntryListModel model;
        configure(model);
        model.setRows(rows);
        state.ResumeTiming();
        model.sortByColumn(model.columnOfItem(item), true);
    }
}
BENCHMARK(BM_SortFirstTime)->Arg(kName)->Arg(kFax)->Arg(kAddress)->Unit(benchmark::kMillisecond);

// Sorting again by a column whose keys exist: compares bytes only.
void BM_SortAgain(benchmark::State& state) {
    if (!phonebook().ready) return state.SkipWithError("no phonebook");
    EntryListModel model;
    configure(model);
    model.setRows(allRows());
    int column = model.columnOfItem(static_cast<int>(state.range(0)));
    model.sortByColumn(column, true);
    bool ascending = false;
    for (auto _ : state) {
        model.sortByColumn(column, ascending);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortAgain)->Arg(kName)->Arg(kFax)->Arg(kAddress)->Unit(benchmark::kMillisecond);

// One keystroke: the typed text is mapped once and every row's mapped text is
// reused; a text no row begins with walks the whole list.
void BM_SearchKeystroke(benchmark::State& state) {
    if (!phonebook().ready) return state.SkipWithError("no phonebook");
    EntryListModel model;
    configure(model);
    model.setRows(allRows());
    int column = model.columnOfItem(kName);
    model.sortByColumn(column, true);
    model.findPrefix(column, QStringLiteral("x"));  // the first keystroke maps the rows
    int found = 0;
    for (auto _ : state) {
        found = model.findPrefix(column, QStringLiteral("\u308f\u305f\u306a\u3079\u3093\u3068\u3046"));
        benchmark::DoNotOptimize(found);
    }
    state.counters["row"] = found;
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

// The first keystroke after a fill, which maps every row's text once.
void BM_SearchFirstKeystroke(benchmark::State& state) {
    if (!phonebook().ready) return state.SkipWithError("no phonebook");
    std::vector<EntryRow> rows = allRows();
    for (auto _ : state) {
        state.PauseTiming();
        EntryListModel model;
        configure(model);
        model.setRows(rows);
        state.ResumeTiming();
        benchmark::DoNotOptimize(model.findPrefix(model.columnOfItem(kName), QStringLiteral("zz")));
    }
}
BENCHMARK(BM_SearchFirstKeystroke)->Unit(benchmark::kMillisecond);

// Making the name keys of every row and sorting by them: the list's
// code-page keys, next to the Japanese collation keys it sorted by before,
// doing the same work in the same run.
template <typename MakeKey>
void sortNamesBy(benchmark::State& state, MakeKey makeKey) {
    if (!phonebook().ready) return state.SkipWithError("no phonebook");
    const std::vector<EntryRow> rows = allRows();
    for (auto _ : state) {
        std::vector<platform::SortKey> keys;
        keys.reserve(rows.size());
        for (const EntryRow& row : rows) keys.push_back(makeKey(row.text(kName)));
        std::vector<std::size_t> order(rows.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int byKey = keys[a].compare(keys[b]);
            return byKey != 0 ? byKey < 0 : rows[a].id < rows[b].id;
        });
        benchmark::DoNotOptimize(order.data());
    }
}

void BM_NameKeysCodePage(benchmark::State& state) {
    sortNamesBy(state, [](const QString& text) { return textSortKey(text); });
}
BENCHMARK(BM_NameKeysCodePage)->Unit(benchmark::kMillisecond);

void BM_NameKeysCollation(benchmark::State& state) {
    sortNamesBy(state, [](const QString& text) { return platform::listSortKey(text.toStdU16String()); });
}
BENCHMARK(BM_NameKeysCollation)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_support::runWithRatios(
        argc, argv, [](const std::string&) { return true; },
        [](const bench_support::RunTimes& times) {
            std::printf("filled list sorted by name / open + summaries: %.2f (limit 2.00)\n",
                        times.ratio("BM_FillList", "BM_OpenEnumerate"));
            std::printf("name keys and sort, code page / collation: %.2f\n",
                        times.ratio("BM_NameKeysCodePage", "BM_NameKeysCollation"));
        });
}
