/*
 * Checks exporting the settings to a carry-over file and importing them back. Each test uses two
 * hive files in its own ScratchFolder, and Registry objects are opened over them. Blocks close one
 * Registry before another reads the same hive files. exportSettings writes the file and renames an
 * earlier unrestored file to a .kept name. importSettings deletes the file only after a successful
 * restore, moves a damaged file aside under .bad names, and treats a file holding only whitespace
 * as nothing to restore.
 */
#include "zentorix/setup/carry_over_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "setup_test_support.h"
#include "zentorix/settings/profile.h"
#include "zentorix/setup/carry_over.h"

using namespace zentorix::platform;
using namespace zentorix::setup;

namespace {

// The settings root under which the sample settings are written, exported and restored.
const std::string kRoot = zentorix::settings::kSettingsRoot;

class CarryOverFileTest : public ::testing::Test {
protected:
    // Both hives are files in the scratch folder, so each test begins with no settings at all.
    HivePaths hives() const { return {dir_.file("current-user.hive"), dir_.file("local-machine.hive")}; }
    // The path export writes to, which the listings below show as lastRegistry.json.
    std::string carryOver() const { return carryOverPath(dir_.path()); }
    // Only the carry-over file and its kept copies: no temporary file left behind.
    std::vector<std::string> carryFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            std::string name = entry.path().filename().string();
            // Hive files are skipped by name, so any other file, such as one left from an atomic
            // write, appears in the list.
            if (name.find(".hive") == std::string::npos) names.push_back(name);
        }
        // Sorted so that listings compare equal whatever order the directory gives.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The settings as JSON through a new Registry, or an empty string when the root key is absent;
    // tests compare this before and after.
    std::string settingsJson() {
        Registry registry(hives());
        auto settings = readSettings(registry, kRoot);
        return settings ? toJson(*settings) : std::string();
    }
    ScratchFolder dir_;
};

TEST_F(CarryOverFileTest, ExportThenImportRestoresAndRemovesTheFile) {
    {
        Registry registry(hives());
        writeSampleSettings(registry, kRoot);
        ASSERT_TRUE(registry.flush().ok());
    }
    // Taken after the writing Registry went out of scope, so it reads what reached the hive files.
    const std::string before = settingsJson();
    {
        Registry registry(hives());
        ExportResult saved = exportSettings(registry, dir_.path(), kRoot);
        ASSERT_EQ(saved.outcome, ExportOutcome::Written) << saved.message;
        EXPECT_EQ(saved.path, carryOver());
        // The file holds exactly the JSON that readSettings and toJson produce.
        EXPECT_EQ(readWholeFile(saved.path), before);
    }
    EXPECT_EQ(carryFiles(), std::vector<std::string>{"lastRegistry.json"});
    // With the current-user hive gone, the restore has to rebuild the settings from the file
    // alone.
    std::filesystem::remove(hives().currentUser);  // what an installation might do to them

    Registry registry(hives());
    ImportResult restored = importSettings(registry, carryOver(), kRoot);
    ASSERT_TRUE(restored.ok) << restored.message;
    EXPECT_EQ(settingsJson(), before);
    // A successful import leaves no carry-over file and no kept copy.
    EXPECT_TRUE(carryFiles().empty());
    EXPECT_NE(restored.message.find(carryOver()), std::string::npos);
}

TEST_F(CarryOverFileTest, NoSettingsWritesNoFile) {
    Registry registry(hives());
    // Without the root key, export reports NoSettings and creates no file.
    EXPECT_EQ(exportSettings(registry, dir_.path(), kRoot).outcome, ExportOutcome::NoSettings);
    EXPECT_TRUE(carryFiles().empty());
}

TEST_F(CarryOverFileTest, FailedWriteIsAFailure) {
    Registry registry(hives());
    writeSampleSettings(registry, kRoot);
    // The target folder does not exist, so the write fails, the message names the folder, and
    // nothing is left in the scratch folder.
    ExportResult saved = exportSettings(registry, dir_.file("missing-folder"), kRoot);
    EXPECT_EQ(saved.outcome, ExportOutcome::Failed);
    EXPECT_NE(saved.message.find("missing-folder"), std::string::npos);
    EXPECT_TRUE(carryFiles().empty());
}

// A file left by an earlier run is renamed to .kept, the new export takes its place, and the
// message names the kept copy.
TEST_F(CarryOverFileTest, EarlierUnrestoredFileIsKeptNotOverwritten) {
    writeWholeFile(carryOver(), "settings of an earlier run");
    Registry registry(hives());
    writeSampleSettings(registry, kRoot);
    ExportResult saved = exportSettings(registry, dir_.path(), kRoot);
    ASSERT_EQ(saved.outcome, ExportOutcome::Written);
    EXPECT_NE(saved.message.find("lastRegistry.json.kept"), std::string::npos);
    EXPECT_EQ(readWholeFile(carryOver() + ".kept"), "settings of an earlier run");
    EXPECT_EQ(carryFiles(), (std::vector<std::string>{"lastRegistry.json", "lastRegistry.json.kept"}));
}

TEST_F(CarryOverFileTest, DamagedFileIsKeptForTheUserAndNothingIsWritten) {
    for (const char* content :
         {"{\"key\": [1, 2", "{\"key\":\"Software\\\\Elsewhere\",\"subKeys\":[],\"values\":[]}"}) {
        SCOPED_TRACE(content);
        writeWholeFile(carryOver(), content);
        Registry registry(hives());
        ImportResult restored = importSettings(registry, carryOver(), kRoot);
        EXPECT_FALSE(restored.ok);
        EXPECT_NE(restored.message.find("Error parsing JSON: "), std::string::npos) << restored.message;
        EXPECT_FALSE(fileExists(carryOver()));
        EXPECT_FALSE(fileExists(hives().currentUser));
    }
    // The second damaged file did not replace the first.
    EXPECT_EQ(readWholeFile(carryOver() + ".bad"), "{\"key\": [1, 2");
    // The second damaged file goes to .bad.2 because .bad is already taken.
    EXPECT_NE(readWholeFile(carryOver() + ".bad.2").find("Elsewhere"), std::string::npos);
}

TEST_F(CarryOverFileTest, FileStaysUntilTheRestoreCompleted) {
    {
        Registry registry(hives());
        writeSampleSettings(registry, kRoot);
        ASSERT_EQ(exportSettings(registry, dir_.path(), kRoot).outcome, ExportOutcome::Written);
    }
    // A hive that cannot be saved: its folder is a plain file.
    writeWholeFile(dir_.file("blocked"), "");
    // The hive paths lie under a plain file, so the hives cannot be saved and the restore fails
    // after the file was read.
    Registry blocked({dir_.file("blocked/current-user.hive"), dir_.file("blocked/local-machine.hive")});
    ImportResult failed = importSettings(blocked, carryOver(), kRoot);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.message.find(carryOver()), std::string::npos) << failed.message;
    EXPECT_TRUE(fileExists(carryOver()));

    // The file kept by the failed import still restores into hives that can be saved, and only
    // then is it removed.
    Registry registry({dir_.file("later.hive"), dir_.file("later-machine.hive")});
    EXPECT_TRUE(importSettings(registry, carryOver(), kRoot).ok);
    EXPECT_FALSE(fileExists(carryOver()));
}

TEST_F(CarryOverFileTest, AnEmptyFileRestoresNothingAndChangesNothing) {
    // Empty or whitespace-only content counts as success with nothing to restore. It creates no
    // hive and also removes the file.
    for (const char* content : {"", "\n", " \r\n\t"}) {
        SCOPED_TRACE(content);
        writeWholeFile(carryOver(), content);
        Registry registry(hives());
        ImportResult restored = importSettings(registry, carryOver(), kRoot);
        EXPECT_TRUE(restored.ok);
        EXPECT_NE(restored.message.find("nothing to restore"), std::string::npos) << restored.message;
        EXPECT_FALSE(fileExists(hives().currentUser));
        EXPECT_TRUE(carryFiles().empty());
    }
}

TEST_F(CarryOverFileTest, MissingFileIsReported) {
    Registry registry(hives());
    // A file that does not exist is a failure carrying the open error text.
    ImportResult restored = importSettings(registry, carryOver(), kRoot);
    EXPECT_FALSE(restored.ok);
    EXPECT_NE(restored.message.find("Failed to open file for reading."), std::string::npos);
}

TEST_F(CarryOverFileTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    const std::string path = dir_.file("target");
    writeWholeFile(path, "old content that is longer");
    std::string error;
    // Writing over a longer file leaves only the new content, with no old tail and no temporary
    // file beside it.
    ASSERT_TRUE(writeFileAtomically(path, "new", error)) << error;
    EXPECT_EQ(readWholeFile(path), "new");
    EXPECT_EQ(carryFiles(), std::vector<std::string>{"target"});
    // A folder standing where the file should go cannot be replaced; the folder stays.
    std::filesystem::create_directory(dir_.file("folder"));
    // When a folder stands at the path, the write returns false and the folder remains.
    EXPECT_FALSE(writeFileAtomically(dir_.file("folder"), "x", error));
    EXPECT_EQ(carryFiles(), (std::vector<std::string>{"folder", "target"}));
}

}  // namespace
