// Printing the full phonebook (9,999 entries, 5,000 groups of 50): the
// pagination pass and printing every page to PDF, against reading the same
// rows' records and members through the store, the work both passes start
// from.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdlib>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/print/entry_print_job.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::print;

namespace {

// Holds the full phonebook for every benchmark: it is built in a temporary folder, the store
// library is loaded and the file opened. ready is false if any of those steps fails, and each
// benchmark checks it first and skips.
struct OpenPhonebook {
    QTemporaryDir dir;
    core::StoreLibrary library;
    // The entry id of each summary the enumeration hands out, in enumeration order. source()
    // copies this list into every job.
    std::vector<uint16_t> ids;
    bool ready = false;

    OpenPhonebook() {
        ::setenv("TMPDIR", QFile::encodeName(dir.path()).constData(), 1);
        std::string path = QFile::encodeName(dir.filePath("full.kdt2")).toStdString();
        ready = test_support::buildFullPhonebook(path) && library.load({QStringLiteral(ZENTORIX_STORE_LIBRARY)}) &&
                library.api().TL_openDataBase(path.c_str()) == 0;
        // Without an open store the enumeration is not run, so ids stays empty.
        if (!ready) return;
        core::SearchCursor cursor(library.api());
        EntrySummary summary{};
        while (cursor.next(summary)) {
            // Summaries whose id is 0 are left out of the list.
            if (summary.entryId != 0) ids.push_back(summary.entryId);
        }
    }
    const core::StoreApi& api() const { return library.api(); }
};

// Function-local static: it is built on the first call from any benchmark and then shared, and the
// store stays open for the rest of the process.
OpenPhonebook& phonebook() {
    static OpenPhonebook book;
    return book;
}

PrintSource source() {
    PrintSource made;
    made.store = &phonebook().api();
    made.ids = phonebook().ids;
    // Each id's text is just its decimal number, for example 42 gives "42".
    made.texts = [](int id) { return QString::number(id); };
    made.language = QStringLiteral("English");
    made.currentPath = QStringLiteral("/home/user/full.kdt2");
    return made;
}

void pdfPrinter(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// Baseline: every listed row's record read through the store, groups with
// their members, as each pass reads them.
void BM_ReadListedRows(benchmark::State& state) {
    // A group adds one per member read, and a group whose record fails to read adds nothing; an
    // individual adds one when its record reads. Group records themselves are not counted.
    if (!phonebook().ready) return state.SkipWithError("no phonebook");
    const core::StoreApi& api = phonebook().api();
    for (auto _ : state) {
        int read = 0;
        for (uint16_t id : phonebook().ids) {
            if (core::isGroupId(id)) {
                core::GroupReader reader(api, id);
                GroupRecord record{};
                if (reader.readRecord(record) != TL_OK) continue;
                EntrySummary member{};
                while (reader.readMember(member) == TL_OK) ++read;
            } else {
                KojinRecord record{};
                if (api.TL_readKojin(&record, id) == TL_OK) ++read;
            }
        }
        benchmark::DoNotOptimize(read);
    }
    // Counts listed ids, not successful reads.
    state.counters["rows"] = static_cast<double>(phonebook().ids.size());
}
BENCHMARK(BM_ReadListedRows)->Unit(benchmark::kMillisecond);

void BM_Paginate(benchmark::State& state) {
    if (!phonebook().ready) return state.SkipWithError("no phonebook");
    testing::ScriptedPrompt prompt;
    // One printer serves every iteration, so the pages counter is the last run's count.
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, phonebook().dir.filePath("paginate.pdf"));
    int pages = 0;
    for (auto _ : state) {
        EntryPrintJob job(source(), prompt);
        job.paginate(printer);
        pages = job.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Paginate)->Unit(benchmark::kMillisecond);

void BM_PrintToPdf(benchmark::State& state) {
    if (!phonebook().ready) return state.SkipWithError("no phonebook");
    testing::ScriptedPrompt prompt;
    QString path = phonebook().dir.filePath("full.pdf");
    int pages = 0;
    for (auto _ : state) {
        // A new printer for each run writes the file at the same path again. The MB counter is
        // then the size of the last run's output, in decimal megabytes.
        QPrinter printer(QPrinter::HighResolution);
        pdfPrinter(printer, path);
        EntryPrintJob job(source(), prompt);
        if (!job.print(printer)) return state.SkipWithError("print failed");
        pages = job.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["MB"] = static_cast<double>(QFile(path).size()) / 1e6;
}
// Exactly two runs, whatever the library would choose.
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made before benchmark::Initialize, since Qt takes its own arguments out of argc and argv.
    // The benchmark flags that remain are checked next.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // An unknown flag ends the program here, before any benchmark runs, so the phonebook is never
    // built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
