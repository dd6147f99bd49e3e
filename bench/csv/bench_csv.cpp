// The command-line conversion of a 9,999-row phonebook CSV (Shift-JIS data, a
// tenth of the rows duplicates) as a whole process, next to sqlite3 importing
// every column of every row of the same file into a table; and the export of
// the full phonebook by zentorix-cli, next to sqlite3 writing the same rows as
// CSV from tables holding them. Each pair runs in one process so the ratios
// compare like with like on the same machine and moment; sqlite3 is checked
// to print no warning, which would mean it dropped or padded columns.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "zentorix/bench_support/ratio_main.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/interchange/csv/csv_export.h"
#include "zentorix/platform/code_page.h"
#include "zentorix/platform/text_code_page.h"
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

// Runs a program with standard input from a file (or nothing), standard
// output to /dev/null and standard error to a file (or /dev/null).
int run(const std::vector<std::string>& arguments, const std::string& input = {}, const std::string& errors = {}) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.empty() ? "/dev/null" : errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The header lines the phonebook CSV starts with, which an import skips.
constexpr int kHeaderLines = 4;
// Columns of an entry row without relay numbers.
constexpr std::size_t kEntryColumns = 18;
// Columns of every row of the conversion's input.
std::size_t conversionColumns = 0;

std::vector<std::string> conversionSqlite3Import() {
    std::string columns;
    for (std::size_t i = 1; i <= conversionColumns; ++i) columns += (i > 1 ? ", c" : "c") + std::to_string(i);
    return {"/usr/bin/sqlite3", ":memory:", "create table t(" + columns + ");",
            ".import --csv --skip " + std::to_string(kHeaderLines) + " " + files.input + " t"};
}

// The fields of one exported CSV line (quotes doubled inside quoted fields).
std::vector<std::string> csvFields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::string sqlText(std::string_view codePageText) {
    const std::string text = zentorix::platform::decodeCodePageToUtf8(codePageText, 932).text;
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

std::string joined(const std::vector<std::string>& fields, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < fields.size(); ++i) text += (i > from ? "," : "") + fields[i];
    return text;
}

// The exported rows in two sqlite3 tables: an entry row's 18 columns and its
// relay numbers in one more, a group row's four columns and its members in a
// fifth, so that sqlite3's CSV holds the same fields as the export.
bool buildExportDatabase(const std::string& dir) {
    std::ifstream in(files.exported, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    std::string script = dir + "/rows.sql";
    std::ofstream sql(script, std::ios::binary);
    std::string columns;
    for (std::size_t i = 1; i <= kEntryColumns; ++i) columns += "c" + std::to_string(i) + ", ";
    sql << "create table entries(" << columns << "relay);\ncreate table groups(id, name, reading, count, members);\n"
        << "begin;\n";
    std::size_t at = 0;
    for (int line = 0; at < content.size(); ++line) {
        std::size_t end = content.find("\r\n", at);
        if (end == std::string::npos) end = content.size();
        const std::string_view row(content.data() + at, end - at);
        at = end + 2;
        if (line < kHeaderLines) continue;
        std::vector<std::string> fields = csvFields(row);
        const bool group = row.front() == 'G';
        const std::size_t fixed = group ? 4 : kEntryColumns;
        if (fields.size() < fixed) return false;
        sql << "insert into " << (group ? "groups" : "entries") << " values(";
        for (std::size_t i = 0; i < fixed; ++i) sql << sqlText(fields[i]) << ", ";
        sql << sqlText(joined(fields, fixed)) << ");\n";
    }
    sql << "commit;\n";
    sql.close();
    return run({"/usr/bin/sqlite3", files.database}, script) == 0;
}

std::vector<std::string> exportSqlite3() {
    return {"/usr/bin/sqlite3", files.database, ".mode csv", ".output " + files.sqliteCsv,
            "select * from entries;", "select * from groups;"};
}

// sqlite3 said nothing on standard error.
bool runsQuietly(const std::vector<std::string>& arguments, const std::string& errors) {
    const int status = run(arguments, {}, errors);
    std::ifstream said(errors, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    if (status == 0 && text.empty()) return true;
    std::fprintf(stderr, "%s (exit %d) said: %.500s\n", arguments.back().c_str(), status, text.c_str());
    return false;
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
    for (int i = 0; i < kDuplicates; ++i) {
        const std::string& row = rows[static_cast<std::size_t>(i * 9 + 4) % rows.size()];
        rows.push_back('K' + std::to_string(kRows - kDuplicates + 1 + i) + row.substr(row.find(',')));
    }
    // Every row gets as many columns as the widest (the relayed entries'):
    // empty relay numbers change nothing for the conversion, and sqlite3
    // warns of any row whose width differs from its table's.
    for (const std::string& row : rows) conversionColumns = std::max(conversionColumns, csvFields(row).size());
    std::ofstream out(files.input, std::ios::binary | std::ios::trunc);
    out << header;
    for (const std::string& row : rows) out << row << std::string(conversionColumns - csvFields(row).size(), ',') << "\r\n";
    out.close();

    // The export's reference: the same rows in a sqlite3 database on disk.
    if (run({ZENTORIX_CLI_PROGRAM, "export", files.full, files.exported}) != 0 || !buildExportDatabase(dir)) {
        return false;
    }
    // The padded rows convert as they would unpadded: every entry but the duplicates.
    std::uint16_t individuals = 0, groups = 0, ipFax = 0;
    if (run({ZENTORIX_PROGRAM, "-I", files.input, "-O", files.output}) != 0 ||
        api.TL_openDataBase(files.output.c_str()) != 0) {
        return false;
    }
    api.TL_readDataCount(&individuals, &groups, &ipFax);
    api.TL_closeDataBase(1, ts::kWriterVersion);
    if (individuals != kRows - kDuplicates) {
        std::fprintf(stderr, "the conversion kept %u entries, not %d\n", individuals, kRows - kDuplicates);
        return false;
    }
    const std::string errors = dir + "/sqlite3-errors.txt";
    if (!runsQuietly(conversionSqlite3Import(), errors) || !runsQuietly(exportSqlite3(), errors)) {
        return false;
    }
    return true;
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
    const std::vector<std::string> arguments = conversionSqlite3Import();
    for (auto _ : state) run(arguments);
}
BENCHMARK(Conversion_Sqlite3Import)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void Export_ZentorixCli(benchmark::State& state) {
    for (auto _ : state) {
        if (run({ZENTORIX_CLI_PROGRAM, "export", files.full, files.exported}) != 0) {
            state.SkipWithError("export failed");
            break;
        }
    }
}
BENCHMARK(Export_ZentorixCli)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void Export_Sqlite3Csv(benchmark::State& state) {
    const std::vector<std::string> arguments = exportSqlite3();
    for (auto _ : state) run(arguments);
}
BENCHMARK(Export_Sqlite3Csv)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    return zentorix::bench_support::runWithRatios(
        argc, argv, prepare, [](const zentorix::bench_support::RunTimes& times) {
            std::printf("conversion / sqlite3 import: %.2f (limit 1.50)\n",
                        times.ratio("Conversion_Zentorix", "Conversion_Sqlite3Import"));
            std::printf("zentorix-cli export / sqlite3 CSV output: %.2f (limit 2.00)\n",
                        times.ratio("Export_ZentorixCli", "Export_Sqlite3Csv"));
        });
}
