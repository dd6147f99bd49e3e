// The command-line conversion of a 9,999-row phonebook CSV (Shift-JIS data, a
// tenth of the rows duplicates) as a whole process, next to sqlite3 importing
// the same file; and the export of the full phonebook next to sqlite3 writing
// the same rows as CSV. Both run in one process so the ratios compare like
// with like on the same machine and moment.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "zentorix/bench_support/ratio_main.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/interchange/csv/csv_export.h"
#include "zentorix/platform/code_page.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"

extern char** environ;

namespace {

namespace ts = zentorix::test_support;
namespace csv = zentorix::interchange::csv;

constexpr int kRows = 9'999;
constexpr int kDuplicates = kRows / 10;

struct Files {
    std::string full;       // full phonebook: 9,999 entries, 5,000 groups
    std::string input;      // the conversion's CSV
    std::string output;     // the conversion's phonebook
    std::string exported;   // the export's CSV
    std::string database;   // sqlite3 database holding the exported rows
    std::string sqliteCsv;  // sqlite3's CSV output
};
Files files;

zentorix::core::StoreApi directApi() {
    zentorix::core::StoreApi api;
#define ZENTORIX_STORE_FUNCTION(name) api.name = &::name;
#include "zentorix/store_functions.inc"
#undef ZENTORIX_STORE_FUNCTION
    return api;
}

QString commentText(int) {
    return QStringLiteral("// Phonebook CSV file. Do not change the first three lines.");
}

int run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::uint16_t> allIds() {
    std::vector<std::uint16_t> ids;
    for (int i = 1; i <= TL_MAX_INDIVIDUALS; ++i) ids.push_back(static_cast<std::uint16_t>(i));
    for (int i = 1; i <= TL_MAX_GROUPS; ++i) ids.push_back(static_cast<std::uint16_t>(TL_GROUP_ID_BASE + i));
    return ids;
}

bool prepare(const std::string& dir) {
    files = {dir + "/full.kdt2",    dir + "/input.csv",   dir + "/output.kdt2",
             dir + "/exported.csv", dir + "/rows.sqlite", dir + "/sqlite.csv"};
    if (!ts::buildFullPhonebook(files.full)) return false;

    // The conversion's input: the export of 9,000 generated entries, then 999
    // rows repeating earlier ones under new numbers.
    std::string generated = dir + "/generated.kdt2";
    if (!ts::buildFullPhonebook(generated, kRows - kDuplicates, 0, 0)) return false;
    zentorix::core::StoreApi api = directApi();
    if (api.TL_openDataBase(generated.c_str()) != 0) return false;
    std::vector<std::uint16_t> ids;
    for (int i = 1; i <= kRows - kDuplicates; ++i) ids.push_back(static_cast<std::uint16_t>(i));
    const std::string header = csv::phonebookCsvHeaderText(commentText, 932);
    int written = csv::writePhonebookCsv(api, files.input, ids, header);
    api.TL_closeDataBase(1, ts::kWriterVersion);
    if (written != 0) return false;
    std::ifstream in(files.input, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    std::vector<std::string> rows;
    std::size_t at = header.size();
    while (at < content.size()) {
        std::size_t end = content.find("\r\n", at);
        rows.push_back(content.substr(at, end - at));
        at = end + 2;
    }
    std::ofstream out(files.input, std::ios::binary | std::ios::app);
    for (int i = 0; i < kDuplicates; ++i) {
        const std::string& row = rows[static_cast<std::size_t>(i * 9 + 4) % rows.size()];
        out << 'K' << (kRows - kDuplicates + 1 + i) << row.substr(row.find(',')) << "\r\n";
    }
    out.close();

    // The export's reference: the same rows in a sqlite3 database on disk.
    if (api.TL_openDataBase(files.full.c_str()) != 0) return false;
    written = csv::writePhonebookCsv(api, files.exported, allIds(), header);
    api.TL_closeDataBase(1, ts::kWriterVersion);
    if (written != 0) return false;
    return run({"/usr/bin/sqlite3", files.database, ".mode csv", ".import " + files.exported + " t"}) == 0;
}

void Conversion_Zentorix(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(files.output.c_str());
        state.ResumeTiming();
        if (run({ZENTORIX_PROGRAM, "-I", files.input, "-O", files.output}) != 0) {
            state.SkipWithError("conversion failed");
            break;
        }
    }
}
BENCHMARK(Conversion_Zentorix)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void Conversion_Sqlite3Import(benchmark::State& state) {
    for (auto _ : state) run({"/usr/bin/sqlite3", ":memory:", ".mode csv", ".import " + files.input + " t"});
}
BENCHMARK(Conversion_Sqlite3Import)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void Export_FullPhonebook(benchmark::State& state) {
    zentorix::core::StoreApi api = directApi();
    const std::vector<std::uint16_t> ids = allIds();
    for (auto _ : state) {
        api.TL_openDataBase(files.full.c_str());
        std::string header = csv::phonebookCsvHeaderText(commentText, 932);
        int written = csv::writePhonebookCsv(api, files.exported, ids, header);
        api.TL_closeDataBase(1, ts::kWriterVersion);
        if (written != 0) {
            state.SkipWithError("export failed");
            break;
        }
    }
}
BENCHMARK(Export_FullPhonebook)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void Export_Sqlite3Csv(benchmark::State& state) {
    for (auto _ : state) {
        run({"/usr/bin/sqlite3", files.database, ".mode csv", ".once " + files.sqliteCsv, "SELECT * FROM t;"});
    }
}
BENCHMARK(Export_Sqlite3Csv)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    return zentorix::bench_support::runWithRatios(
        argc, argv, prepare, [](const zentorix::bench_support::RunTimes& times) {
            std::printf("conversion / sqlite3 import: %.2f (limit 2.00)\n",
                        times.ratio("Conversion_Zentorix", "Conversion_Sqlite3Import"));
            std::printf("export / sqlite3 CSV output: %.2f\n",
                        times.ratio("Export_FullPhonebook", "Export_Sqlite3Csv"));
        });
}
