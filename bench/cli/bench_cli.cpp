// zentorix-cli listing the full phonebook (9,999 entries, 5,000 groups) as a
// whole process, next to sqlite3 selecting the same rows from a database on
// disk, both writing to /dev/null, in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "zentorix/platform/text_code_page.h"
#include "zentorix/store.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"

// Passed to posix_spawn, so each child gets this process's environment.
extern char** environ;

namespace {

namespace ts = zentorix::test_support;

std::string book;
// The sqlite3 database prepare fills with the rows ls prints.
std::string database;

// Spawns argv[0] by its path, with no search of PATH, with standard input from input when given
// and output and errors to /dev/null. It returns the child's exit code; status starts at -1, which
// is not a normal exit, so a spawn that fails returns -1.
int run(const std::vector<std::string>& arguments, const char* input = nullptr) {
    std::vector<char*> argv;
    // posix_spawn takes non-const strings; the arguments outlive the spawn.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input != nullptr) posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Decodes code page 932 text to UTF-8 and quotes it as an SQL literal, doubling inner quotes:
// O'Neil becomes 'O''Neil'.
std::string sqlText(const char* codePageText) {
    std::string text = zentorix::platform::decodeCodePageToUtf8(codePageText, 932).text;
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

// The rows ls prints (id, kind, name, reading, company, address, voice,
// e-mail), in a sqlite3 table built from the same phonebook.
bool prepare(const std::string& dir) {
    book = dir + "/full.kdt2";
    database = dir + "/rows.sqlite";
    if (!ts::buildFullPhonebook(book)) return false;
    if (TL_openDataBase(book.c_str()) != 0) return false;
    std::string script = dir + "/rows.sql";
    std::ofstream sql(script, std::ios::binary);
    sql << "CREATE TABLE t(id INTEGER, kind TEXT, name TEXT, reading TEXT, company TEXT, address TEXT, voice TEXT, "
           "email TEXT);\nBEGIN;\n";
    // TL_beginSRCH sets total; the loop also stops at the first read that fails.
    std::uint16_t total = 0;
    TL_beginSRCH(&total);
    EntrySummary summary{};
    for (std::uint16_t i = 0; i < total && TL_readSrchData(&summary) == 0; ++i) {
        // Records with id 0 get no row.
        if (summary.entryId == 0) continue;
        // Ids at or above TL_GROUP_ID_BASE are written as groups. The address column takes
        // faxNumber and voice takes telNumber.
        sql << "INSERT INTO t VALUES(" << summary.entryId << ","
            << (summary.entryId >= TL_GROUP_ID_BASE ? "'group'" : "'individual'") << "," << sqlText(summary.name) << ","
            << sqlText(summary.reading) << "," << sqlText(summary.affiliation) << "," << sqlText(summary.faxNumber)
            << "," << sqlText(summary.telNumber) << "," << sqlText(summary.email) << ");\n";
    }
    // The search is ended and the book closed before sqlite3 reads the script.
    TL_endSRCH();
    TL_closeDataBase(1, ts::kWriterVersion);
    sql << "COMMIT;\n";
    sql.close();
    // The script goes to sqlite3 on standard input; prepare succeeds only if sqlite3 exits with 0.
    return run({"/usr/bin/sqlite3", database}, script.c_str()) == 0;
}

// Each iteration times a whole process: start, listing and exit.
void List_ZentorixCli(benchmark::State& state) {
    for (auto _ : state) {
        if (run({ZENTORIX_CLI_PROGRAM, "ls", book}) != 0) {
            state.SkipWithError("ls failed");
            break;
        }
    }
}
BENCHMARK(List_ZentorixCli)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void List_Sqlite3Select(benchmark::State& state) {
    for (auto _ : state) {
        if (run({"/usr/bin/sqlite3", database, "select * from t"}) != 0) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
    }
}
BENCHMARK(List_Sqlite3Select)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Keeps the adjusted real time of each run under its full benchmark name for Finalize.
        for (const Run& one : runs) times_[one.benchmark_name()] = one.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // These keys are the names the library builds from MinTime(3) and UseRealTime(), so
        // changing either setting changes the names. A missing key reads as 0, and a zero
        // reference prints 0.00.
        double ours = times_["List_ZentorixCli/min_time:3.000/real_time"];
        double reference = times_["List_Sqlite3Select/min_time:3.000/real_time"];
        std::printf("zentorix-cli ls / sqlite3 select: %.2f (target 1.50)\n", reference > 0 ? ours / reference : 0.0);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    ts::ScratchDir scratch;
    // Stops with exit code 1 before the library starts if the scratch directory or the files
    // cannot be made.
    if (scratch.path().empty() || !prepare(scratch.path())) {
        std::fprintf(stderr, "could not prepare the benchmark files\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
