// The import of a full phonebook (9,999 entries, 5,000 groups) into an empty
// one, and the export and import of a full fax data block, each next to the
// save of that same full phonebook measured in the same run. The import of a
// quarter-size phonebook shows how the import grows with the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "zentorix/bench_support/ratio_main.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/interchange/bfd/bfd_exchange.h"
#include "zentorix/interchange/phonebook_import/phonebook_import.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"

namespace {

namespace ts = zentorix::test_support;
namespace bfd = zentorix::interchange::bfd;
namespace pi = zentorix::interchange::phonebook_import;

// Paths under the scratch directory, set once by prepare and only read afterwards; full and
// quarter are the import sources, while target and saved are rewritten on every timed iteration.
struct Files {
    std::string full;     // 9,999 entries, 5,000 groups
    std::string quarter;  // 2,500 entries, 1,250 groups
    std::string target;   // each import's empty phonebook
    std::string saved;    // the save's phonebook
};
Files files;
std::string block;  // a full fax data block from the full phonebook
// Made once in prepare and handed by address to both import option sets through sealWith, so it
// has to outlive every benchmark.
zentorix::interchange::RunKeyMaterial material;

// Fills each StoreApi member with the global function of the same name, using the list in
// store_functions.inc; every name in that list must exist as a global function.
zentorix::core::StoreApi directApi() {
    zentorix::core::StoreApi api;
#define ZENTORIX_STORE_FUNCTION(name) api.name = &::name;
#include "zentorix/store_functions.inc"
#undef ZENTORIX_STORE_FUNCTION
    return api;
}

// Asks the export for every slot: individuals 1 to TL_MAX_INDIVIDUALS, then groups
// TL_GROUP_ID_BASE + 1 to TL_GROUP_ID_BASE + TL_MAX_GROUPS.
std::vector<std::uint16_t> allIds() {
    std::vector<std::uint16_t> ids;
    for (int i = 1; i <= TL_MAX_INDIVIDUALS; ++i) ids.push_back(static_cast<std::uint16_t>(i));
    for (int i = 1; i <= TL_MAX_GROUPS; ++i) ids.push_back(static_cast<std::uint16_t>(TL_GROUP_ID_BASE + i));
    return ids;
}

// Builds both source phonebooks and the key material, then exports the full book once, so that
// Bfd_ImportFullBlock always imports the same block.
bool prepare(const std::string& dir) {
    files = {dir + "/full.kdt2", dir + "/quarter.kdt2", dir + "/target.kdt2", dir + "/saved.kdt2"};
    if (!ts::buildFullPhonebook(files.full) || !ts::buildFullPhonebook(files.quarter, 2'500, 1'250)) return false;
    if (!zentorix::interchange::MakeRunKeyMaterial(material)) return false;
    zentorix::core::StoreApi api = directApi();
    if (api.TL_openDataBase(files.full.c_str()) != 0) return false;
    bfd::BfdExportResult exported = bfd::exportBfd(api, allIds());
    api.TL_closeDataBase(1, ts::kWriterVersion);
    block = exported.bytes;
    // Fails unless the export completed and reports the block full, so the block import never runs
    // on a partial block.
    return exported.status == bfd::BfdExportStatus::Completed && exported.blockFull();
}

// Each iteration copies the full book over saved while timing is paused, so the timed part is only
// the flagged close that writes the file.
void Save_FullPhonebook(benchmark::State& state) {
    zentorix::core::StoreApi api = directApi();
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code copied;
        // The error_code overload reports a failed copy through copied instead of throwing.
        std::filesystem::copy_file(files.full, files.saved, std::filesystem::copy_options::overwrite_existing, copied);
        if (copied || api.TL_openDataBase(files.saved.c_str()) != 0) {
            state.SkipWithError("could not open the phonebook");
            break;
        }
        state.ResumeTiming();
        // Marked as changed, so the close writes the compacted file.
        api.TL_setWriteFlag();
        if (api.TL_closeDataBase(0, ts::kWriterVersion) != 0) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
// Wall-clock milliseconds over at least two seconds; main divides the import and fax data times by
// this one.
BENCHMARK(Save_FullPhonebook)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Times one import into a phonebook made empty before each run; the import
// reports whether it added what it should.
template <typename Import>
void importIntoEmptyBook(benchmark::State& state, Import import) {
    zentorix::core::StoreApi api = directApi();
    for (auto _ : state) {
        // The target is deleted and created again outside the timing, so every import starts from
        // an empty phonebook.
        state.PauseTiming();
        ::unlink(files.target.c_str());
        api.TL_createDataBase(files.target.c_str());
        state.ResumeTiming();
        bool done = import(api);
        // The close is also paused, so the measured time is the import alone.
        state.PauseTiming();
        api.TL_closeDataBase(1, ts::kWriterVersion);
        state.ResumeTiming();
        // The result is checked only after the close, so a failed import still leaves the book
        // closed before the loop stops.
        if (!done) {
            state.SkipWithError("import failed");
            break;
        }
    }
}

// Passes only if the merge completed and added exactly expected entries; groups are not part of
// that count.
void mergeInto(benchmark::State& state, const std::string& other, std::size_t expected) {
    pi::PhonebookImportOptions options;
    options.sealWith = &material;
    options.writerVersion = ts::kWriterVersion;
    importIntoEmptyBook(state, [&](const zentorix::core::StoreApi& api) {
        pi::PhonebookImportResult result = pi::mergePhonebook(api, other, options);
        return result.status == pi::PhonebookImportStatus::Completed && result.entriesAdded == expected;
    });
}

void Import_FullPhonebook(benchmark::State& state) {
    mergeInto(state, files.full, TL_MAX_INDIVIDUALS);
}
BENCHMARK(Import_FullPhonebook)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void Import_QuarterPhonebook(benchmark::State& state) {
    // 2,500 matches the entry count prepare gave the quarter book.
    mergeInto(state, files.quarter, 2'500);
}
BENCHMARK(Import_QuarterPhonebook)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The full book is opened once before the loop and stays open across iterations, so each iteration
// times only exportBfd over every id.
void Bfd_ExportFullBlock(benchmark::State& state) {
    zentorix::core::StoreApi api = directApi();
    const std::vector<std::uint16_t> ids = allIds();
    api.TL_openDataBase(files.full.c_str());
    for (auto _ : state) {
        bfd::BfdExportResult result = bfd::exportBfd(api, ids);
        if (!result.blockFull()) {
            state.SkipWithError("export failed");
            break;
        }
        // Keeps the exported bytes in use, so the export cannot be dropped as dead work.
        benchmark::DoNotOptimize(result.bytes.data());
    }
    api.TL_closeDataBase(1, ts::kWriterVersion);
}
BENCHMARK(Bfd_ExportFullBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void Bfd_ImportFullBlock(benchmark::State& state) {
    bfd::BfdImportOptions options;
    options.sealWith = &material;
    options.writerVersion = ts::kWriterVersion;
    importIntoEmptyBook(state, [&](const zentorix::core::StoreApi& api) {
        bfd::BfdImportResult result = bfd::importBfd(api, block, options);
        // Accepts any positive count of added entries, not a fixed number.
        return result.status == bfd::BfdImportStatus::Completed && result.entriesAdded > 0;
    });
}
BENCHMARK(Bfd_ImportFullBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

// With the runs finished, prints each ratio of median times; full over quarter is near 4 when the
// import grows linearly, since 9,999 / 2,500 is about 4.
int main(int argc, char** argv) {
    return zentorix::bench_support::runWithRatios(
        argc, argv, prepare, [](const zentorix::bench_support::RunTimes& times) {
            std::printf("phonebook import (9,999 + 5,000) / save: %.2f\n",
                        times.ratio("Import_FullPhonebook", "Save_FullPhonebook"));
            std::printf("phonebook import full / quarter size: %.2f (linear: about 4)\n",
                        times.ratio("Import_FullPhonebook", "Import_QuarterPhonebook"));
            std::printf("fax data export of a full block / save: %.2f\n",
                        times.ratio("Bfd_ExportFullBlock", "Save_FullPhonebook"));
            std::printf("fax data import of a full block / save: %.2f\n",
                        times.ratio("Bfd_ImportFullBlock", "Save_FullPhonebook"));
        });
}
