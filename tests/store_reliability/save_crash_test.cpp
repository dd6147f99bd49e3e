// A save killed at any moment must leave a phonebook at the store path that
// is the old file or the new one byte for byte, and opens. What a killed
// save leaves beside it goes at the next save; the working copy it leaves in
// the temporary folder is found as left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "zentorix/store.h"
#include "zentorix/store_recovery.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"

namespace {

using zentorix::test_support::kWriterVersion;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<char>;
namespace fs = std::filesystem;

constexpr int kIndividuals = 3000;
constexpr int kGroups = 300;
constexpr int kKills = 100;

enum ChildExit { kSaved = 0, kOpenFailed = 10, kWriteFailed = 11, kSaveFailed = 12 };

// In the child: open the store, add one entry, tell the parent the save is
// about to start, save. Only _exit, so nothing of the test runs twice.
[[noreturn]] void addEntryAndSave(const std::string& path, int entryIndex, int readyFd) {
    if (TL_openDataBase(path.c_str()) != TL_OK) _exit(kOpenFailed);
    const KojinRecord record = zentorix::test_support::makeIndividual(entryIndex);
    uint16_t id = 0;
    if (TL_writeKojin(&record, &id, 0xFFFF, 0) != TL_OK) _exit(kWriteFailed);
    const char ready = 's';
    if (write(readyFd, &ready, 1) != 1) _exit(kWriteFailed);
    _exit(TL_closeDataBase(0, kWriterVersion) == TL_OK ? kSaved : kSaveFailed);
}

struct SaveRun {
    pid_t child = 0;
    bool started = false;  // the child reached the save
    int status = 0;        // waitpid status
    Clock::duration saveTime{};
};

// Forks a child that saves, kills it killDelay after the save started
// (never, when killDelay is negative) and reaps it.
SaveRun runSave(const std::string& path, int entryIndex, std::chrono::microseconds killDelay) {
    SaveRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        addEntryAndSave(path, entryIndex, pipeFds[1]);
    }
    close(pipeFds[1]);
    run.child = child;
    if (child < 0) {
        close(pipeFds[0]);
        return run;
    }
    char ready = 0;
    run.started = read(pipeFds[0], &ready, 1) == 1;
    close(pipeFds[0]);
    const Clock::time_point start = Clock::now();
    if (run.started && killDelay.count() >= 0) {
        const timespec pause{static_cast<time_t>(killDelay.count() / 1000000),
                             static_cast<long>(killDelay.count() % 1000000) * 1000};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
    }
    waitpid(child, &run.status, 0);
    run.saveTime = Clock::now() - start;
    return run;
}

struct StoreContent {
    int16_t openResult = TL_ERR_GENERAL;
    uint16_t individuals = 0;
    uint16_t groups = 0;
    int readableSummaries = 0;
};

StoreContent inspect(const std::string& path) {
    StoreContent content;
    content.openResult = TL_openDataBase(path.c_str());
    if (content.openResult != TL_OK) return content;
    uint16_t ipFax = 0;
    TL_readDataCount(&content.individuals, &content.groups, &ipFax);
    uint16_t total = 0;
    if (TL_beginSRCH(&total) == TL_OK) {
        EntrySummary summary{};
        for (int i = 0; i < total; ++i) {
            summary.entryId = 0;
            if (TL_readSrchData(&summary) != TL_OK || summary.entryId == 0) break;
            ++content.readableSummaries;
        }
        TL_endSRCH();
    }
    TL_closeDataBase(1, kWriterVersion);
    return content;
}

// The same change and save in this process, on a copy: the bytes a save that
// is not killed writes.
std::optional<Bytes> savedBytes(const std::string& path, const std::string& scratch, int entryIndex) {
    if (!zentorix::test_support::copyFileBytes(path, scratch, false)) return std::nullopt;
    if (TL_openDataBase(scratch.c_str()) != TL_OK) return std::nullopt;
    const KojinRecord record = zentorix::test_support::makeIndividual(entryIndex);
    uint16_t id = 0;
    const bool saved = TL_writeKojin(&record, &id, 0xFFFF, 0) == TL_OK && TL_closeDataBase(0, kWriterVersion) == TL_OK;
    if (!saved) TL_closeDataBase(1, kWriterVersion);
    auto bytes = zentorix::test_support::readFileBytes(scratch);
    unlink(scratch.c_str());
    return saved ? bytes : std::nullopt;
}

// Save files a killed saver left beside the phonebook.
int leftoverSaveFiles(const std::string& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".large.kdt2.zentorix-save-")) ++count;
    }
    return count;
}

TEST(SaveKilled, StorePathHoldsOldOrNewPhonebookEveryTime) {
    zentorix::test_support::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string path = scratch.file("large.kdt2");
    ASSERT_TRUE(zentorix::test_support::buildFullPhonebook(path, kIndividuals, kGroups));

    // One save runs to its end: it tells how long the window to hit is.
    const SaveRun calibration = runSave(path, kIndividuals, std::chrono::microseconds(-1));
    ASSERT_TRUE(calibration.started);
    ASSERT_TRUE(WIFEXITED(calibration.status) && WEXITSTATUS(calibration.status) == kSaved) << calibration.status;
    uint16_t expected = kIndividuals + 1;
    ASSERT_EQ(inspect(path).individuals, expected);
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(calibration.saveTime);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(0.0, 1.0);
    int killedMidway = 0;
    std::set<long> killedChildren;
    std::set<long> killedBeforeSaved;  // their changes are only in their working copies
    std::optional<Bytes> after;  // the file the save in flight writes
    Bytes afterFrom;             // the file it starts from
    for (int attempt = 0; attempt < kKills; ++attempt) {
        // Delays walk across the whole save and a little past its end.
        const auto delay = std::chrono::microseconds(
            static_cast<long>(static_cast<double>(window.count()) * (attempt + jitter(random)) / (kKills - 4)));
        SCOPED_TRACE("seed " + std::to_string(seed) + ", attempt " + std::to_string(attempt) + ", killed after " +
                     std::to_string(delay.count()) + " us of a " + std::to_string(window.count()) + " us save");
        // The same entry is added until a save of it gets through, so the
        // new file is worked out again only after the file changed.
        const int entryIndex = expected;
        const std::optional<Bytes> before = zentorix::test_support::readFileBytes(path);
        ASSERT_TRUE(before);
        if (!after || *before != afterFrom) {
            after = savedBytes(path, scratch.file("expected.kdt2"), entryIndex);
            afterFrom = *before;
        }
        ASSERT_TRUE(after);
        const SaveRun run = runSave(path, entryIndex, delay);
        ASSERT_TRUE(run.started);
        if (WIFSIGNALED(run.status)) {
            ASSERT_EQ(WTERMSIG(run.status), SIGKILL);
            ++killedMidway;
            killedChildren.insert(run.child);
        } else {
            ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == kSaved) << run.status;
        }

        const std::optional<Bytes> now = zentorix::test_support::readFileBytes(path);
        ASSERT_TRUE(now);
        const bool isOld = *now == *before;
        if (isOld && WIFSIGNALED(run.status)) killedBeforeSaved.insert(run.child);
        ASSERT_TRUE(isOld || *now == *after) << "neither the old nor the new file";
        ASSERT_LE(leftoverSaveFiles(scratch.path()), 1) << "the next save removes what a killed one left";
        const StoreContent content = inspect(path);
        ASSERT_EQ(content.openResult, TL_OK);
        ASSERT_EQ(content.individuals, isOld ? expected : expected + 1);
        ASSERT_EQ(content.groups, kGroups);
        ASSERT_EQ(content.readableSummaries, content.individuals + kGroups);
        expected = content.individuals;
    }

    // A child killed before its save got through left its working copy (one
    // killed later may have removed it already); each is found, with its
    // maker and its phonebook, and holds a phonebook.
    const auto left = zentorix::store::findLeftWorkingCopies();
    std::set<long> found;
    for (const auto& copy : left) {
        found.insert(copy.pid);
        EXPECT_EQ(copy.phonebook, fs::canonical(path).string());
        EXPECT_TRUE(copy.fullPath);
        EXPECT_EQ(TL_openDataBase(copy.path.c_str()), TL_OK) << copy.path;
        TL_closeDataBase(1, kWriterVersion);
        unlink(copy.path.c_str());
    }
    EXPECT_FALSE(killedBeforeSaved.empty());
    EXPECT_TRUE(std::includes(found.begin(), found.end(), killedBeforeSaved.begin(), killedBeforeSaved.end()));
    EXPECT_TRUE(std::includes(killedChildren.begin(), killedChildren.end(), found.begin(), found.end()));

    // A save that runs to its end leaves nothing beside the phonebook.
    const SaveRun last = runSave(path, expected, std::chrono::microseconds(-1));
    ASSERT_TRUE(last.started && WIFEXITED(last.status) && WEXITSTATUS(last.status) == kSaved);
    EXPECT_EQ(leftoverSaveFiles(scratch.path()), 0);
    RecordProperty("killed_mid_save", killedMidway);
    RecordProperty("seed", std::to_string(seed));
}

}  // namespace
