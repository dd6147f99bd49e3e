/*
 * Tests the file-backed Registry. Each hive is a text file with a "zentorix-registry 1" header,
 * key and value lines, and an "end" line. A Registry loads its hives when constructed and records
 * a loadError per hive. Changes are written only by flush, through a replace that leaves no new
 * file behind. flush replays this process's changes, deletions included, onto the hive as
 * currently saved on disk. So sequential and concurrent writers all land, and the later write of a
 * value wins. Damaged hives are moved aside to ".bad", ".bad.2" and so on, and the tests expect
 * them never to be overwritten.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "registry_test_dir.h"
#include "zentorix/platform/registry.h"

using namespace zentorix::platform;
namespace fs = std::filesystem;

namespace {

// Whether a replace of the file left its new file beside it.
bool newFileLeftBeside(const std::string& file) {
    const fs::path path(file);
    // The same prefix the replace uses for its new files, so a leftover from any writer of this
    // hive is found.
    const std::string prefix = "." + path.filename().string() + ".zentorix-new-";
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        if (entry.path().filename().string().starts_with(prefix)) return true;
    }
    return false;
}

// A key four levels deep. flush writes a key line for each ancestor too.
constexpr const char* kKey = "Software\\TOLVANEX\\Dialvane Utility\\FaxWinSts";

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // The old value is saved before the variable is changed. Passing nullptr unsets it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    }
    // Scopes nest, and destructors run in reverse order, so each variable ends with the value it
    // had before its first ScopedEnv.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Uses a Registry of its own and flushes it, standing in for another program saving the hive.
void saveDword(const HivePaths& hives, const char* name, std::uint32_t value) {
    Registry registry(hives);
    ASSERT_TRUE(registry.createKey(Hive::CurrentUser, kKey).writeDword(name, value));
    ASSERT_TRUE(registry.flush(Hive::CurrentUser).ok());
}

// Also checks that the saved hive loaded without error, so a damaged file cannot pass as a missing
// value.
std::optional<std::uint32_t> loadDword(const HivePaths& hives, const char* name) {
    Registry registry(hives);
    EXPECT_EQ(registry.loadError(Hive::CurrentUser), "");
    return registry.openKey(Hive::CurrentUser, kKey).readDword(name);
}

int waitForChild(pid_t child) {
    int status = 0;
    // Returns -1 when waitpid fails, which matches neither a normal exit nor a signal in the
    // caller's checks.
    if (::waitpid(child, &status, 0) != child) return -1;
    return status;
}

}  // namespace

// ZENTORIX_REGISTRY_DIR sets both hive files. Otherwise the user hive goes under XDG_CONFIG_HOME
// when that is absolute, and under HOME/.config when it is unset, empty or relative. The machine
// hive then stays under /etc.
TEST(RegistryFile, HiveLocations) {
    {
        ScopedEnv moved("ZENTORIX_REGISTRY_DIR", "/srv/test-hives");
        HivePaths paths = defaultHivePaths();
        EXPECT_EQ(paths.currentUser, "/srv/test-hives/current-user.hive");
        EXPECT_EQ(paths.localMachine, "/srv/test-hives/local-machine.hive");
    }
    ScopedEnv notMoved("ZENTORIX_REGISTRY_DIR", nullptr);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/home/someone/cfg");
        EXPECT_EQ(defaultHivePaths().currentUser, "/home/someone/cfg/zentorix/current-user.hive");
        EXPECT_EQ(defaultHivePaths().localMachine, "/etc/zentorix/local-machine.hive");
    }
    ScopedEnv home("HOME", "/home/someone");
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/cfg"}) {
        ScopedEnv xdg("XDG_CONFIG_HOME", xdgValue);
        EXPECT_EQ(defaultHivePaths().currentUser, "/home/someone/.config/zentorix/current-user.hive");
    }
}

TEST(RegistryFile, FlushCreatesThePrivateFolderAndAReadableFile) {
    RegistryTestDir dir;
    HivePaths hives{dir.path() + "/config/zentorix/current-user.hive", dir.path() + "/machine/local-machine.hive"};
    {
        Registry registry(hives);
        // A flush with no change writes nothing, not even an empty file.
        EXPECT_TRUE(registry.flush(Hive::CurrentUser).ok());  // nothing changed, nothing written
        EXPECT_FALSE(fs::exists(hives.currentUser));
        RegKey key = registry.createKey(Hive::CurrentUser, kKey);
        ASSERT_TRUE(key.writeDword("PosX", 1960));
        ASSERT_TRUE(key.writeString("Title", "Say \"hi\" 100%"));
        ASSERT_TRUE(registry.flush(Hive::CurrentUser).ok());
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() + "/config/zentorix").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(hives.currentUser.c_str(), &st), 0);
    // The hive's group and other permission bits must be clear.
    EXPECT_EQ(st.st_mode & 077, 0u);
    // Inside quotes, '"' is written as %22 and '%' as %25, as the Title value shows.
    EXPECT_EQ(readWholeFile(hives.currentUser),
              "zentorix-registry 1\n"
              "key \"Software\"\n"
              "key \"Software\\TOLVANEX\"\n"
              "key \"Software\\TOLVANEX\\Dialvane Utility\"\n"
              "key \"Software\\TOLVANEX\\Dialvane Utility\\FaxWinSts\"\n"
              "value \"PosX\" 4 dword 1960\n"
              "value \"Title\" 1 text \"Say %22hi%22 100%25\"\n"
              "end\n");
    EXPECT_FALSE(newFileLeftBeside(hives.currentUser));
}

TEST(RegistryFile, DamagedFilesAreReportedMovedAsideAndNeverOverwritten) {
    const std::string good =
        "zentorix-registry 1\nkey \"Software\"\nvalue \"A\" 4 dword 1\nvalue \"B\" 1 text \"x\"\nend\n";
    struct Damage {
        const char* why;
        std::string content;
    };
    // Each sample breaks the good form in exactly one way. For every one, loadError must name the
    // file and its ".bad" copy, the hive must read as empty, and the damaged bytes must be moved
    // aside unchanged. Note the "A" and "a" duplicate: value names clash regardless of case. The
    // last sample's length of 33 keeps its NUL byte inside the content.
    const Damage damages[] = {
        {"empty file", ""},
        {"wrong first line", "something else\nend\n"},
        {"cut off before the end line", good.substr(0, good.find("end"))},
        {"cut off mid-line", good.substr(0, good.size() - 1)},
        {"text after the end", good + "key \"X\"\n"},
        {"value before a key", "zentorix-registry 1\nvalue \"A\" 4 dword 1\nend\n"},
        {"dword too big", "zentorix-registry 1\nkey \"K\"\nvalue \"A\" 4 dword 4294967296\nend\n"},
        {"negative dword", "zentorix-registry 1\nkey \"K\"\nvalue \"A\" 4 dword -1\nend\n"},
        {"odd hex", "zentorix-registry 1\nkey \"K\"\nvalue \"A\" 3 hex abc\nend\n"},
        {"bad hex digit", "zentorix-registry 1\nkey \"K\"\nvalue \"A\" 3 hex zz\nend\n"},
        {"open quote", "zentorix-registry 1\nkey \"K\nend\n"},
        {"bad escape", "zentorix-registry 1\nkey \"K%4\"\nend\n"},
        {"empty key name", "zentorix-registry 1\nkey \"A\\\\B\"\nend\n"},
        {"duplicate value", "zentorix-registry 1\nkey \"K\"\nvalue \"A\" 4 dword 1\nvalue \"a\" 4 dword 2\nend\n"},
        {"unknown form", "zentorix-registry 1\nkey \"K\"\nvalue \"A\" 4 octal 7\nend\n"},
        {"double space", "zentorix-registry 1\nkey  \"K\"\nend\n"},
        {"empty list item", "zentorix-registry 1\nkey \"K\"\nvalue \"A\" 7 list \"a\" \"\"\nend\n"},
        {"binary bytes", std::string("zentorix-registry 1\nkey \"K\0\"\nend\n", 33)},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.why);
        RegistryTestDir dir;
        writeWholeFile(dir.userFile(), damage.content);
        Registry registry(dir.hives());
        const std::string& error = registry.loadError(Hive::CurrentUser);
        EXPECT_NE(error.find(dir.userFile()), std::string::npos) << error;
        EXPECT_NE(error.find(".bad"), std::string::npos) << error;
        EXPECT_FALSE(registry.openKey(Hive::CurrentUser, "Software").valid());  // treated as empty
        EXPECT_FALSE(fs::exists(dir.userFile()));
        EXPECT_EQ(readWholeFile(dir.userFile() + ".bad"), damage.content);
    }

    // The good form itself loads, so the cases above fail for their damage alone.
    RegistryTestDir dir;
    writeWholeFile(dir.userFile(), good);
    Registry registry(dir.hives());
    EXPECT_EQ(registry.loadError(Hive::CurrentUser), "");
    // Key and value lookups ignore case: "software" and "b" find "Software" and "B".
    EXPECT_EQ(registry.openKey(Hive::CurrentUser, "software").readString("b"), "x");
}

TEST(RegistryFile, ASecondDamagedFileDoesNotReplaceTheFirstCopy) {
    RegistryTestDir dir;
    writeWholeFile(dir.userFile(), "first damage\n");
    {
        Registry registry(dir.hives());
        EXPECT_NE(registry.loadError(Hive::CurrentUser), "");
    }
    saveDword(dir.hives(), "PosX", 1);
    writeWholeFile(dir.userFile(), "second damage\n");
    Registry registry(dir.hives());
    // ".bad" is already taken by the first damage, so the second copy goes to ".bad.2".
    EXPECT_NE(registry.loadError(Hive::CurrentUser).find(".bad.2"), std::string::npos);
    EXPECT_EQ(readWholeFile(dir.userFile() + ".bad"), "first damage\n");
    EXPECT_EQ(readWholeFile(dir.userFile() + ".bad.2"), "second damage\n");
}

TEST(RegistryFile, AFileDamagedWhileWeRanIsMovedAsideBeforeSaving) {
    RegistryTestDir dir;
    saveDword(dir.hives(), "Kept", 1);
    Registry registry(dir.hives());
    ASSERT_TRUE(registry.createKey(Hive::CurrentUser, kKey).writeDword("PosX", 7));
    // The hive is damaged after this Registry loaded it. flush must move the garbage aside before
    // writing, not merge onto it.
    writeWholeFile(dir.userFile(), "garbage\n");
    ASSERT_TRUE(registry.flush(Hive::CurrentUser).ok());
    EXPECT_NE(registry.loadError(Hive::CurrentUser).find(".bad"), std::string::npos);
    EXPECT_EQ(readWholeFile(dir.userFile() + ".bad"), "garbage\n");
    // What this process had read before the damage is saved along with its change.
    EXPECT_EQ(loadDword(dir.hives(), "PosX"), 7u);
    EXPECT_EQ(loadDword(dir.hives(), "Kept"), 1u);
}

TEST(RegistryFile, AnUnreadableHiveThatCannotBeMovedAsideIsNeverOverwritten) {
    RegistryTestDir dir;
    // A folder where the file should be can be neither read nor (here) replaced.
    fs::create_directory(dir.userFile());
    writeWholeFile(dir.userFile() + "/inside", "keep me");
    for (int i = 1; i <= 9; ++i) {
        fs::create_directory(dir.userFile() + ".bad" + (i == 1 ? "" : "." + std::to_string(i)));
    }
    Registry registry(dir.hives());
    EXPECT_NE(registry.loadError(Hive::CurrentUser).find("will not be saved"), std::string::npos);
    ASSERT_TRUE(registry.createKey(Hive::CurrentUser, kKey).writeDword("PosX", 1));
    RegistryResult result = registry.flush(Hive::CurrentUser);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(dir.userFile()), std::string::npos);
    EXPECT_EQ(readWholeFile(dir.userFile() + "/inside"), "keep me");
}

TEST(RegistryFile, ACrashWhileWritingLeavesTheOldFile) {
    // Kills the child at each save stage, once while its new file is only partly written and once
    // when it is complete. The 64 KiB binary value makes the write large.
    for (RegistrySaveStage stage : {RegistrySaveStage::TempPartlyWritten, RegistrySaveStage::TempComplete}) {
        SCOPED_TRACE(static_cast<int>(stage));
        RegistryTestDir dir;
        saveDword(dir.hives(), "PosX", 1111);
        const std::string before = readWholeFile(dir.userFile());

        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Static, so the captureless hook lambda can read the stage to kill at.
            static RegistrySaveStage killAt;
            killAt = stage;
            setRegistrySaveHookForTesting([](RegistrySaveStage reached) {
                if (reached == killAt) ::kill(::getpid(), SIGKILL);
            });
            Registry registry(dir.hives());
            registry.createKey(Hive::CurrentUser, kKey).writeDword("PosX", 2222);
            registry.createKey(Hive::CurrentUser, kKey)
                .writeValue("Bulk", RegType::Binary, std::vector<std::uint8_t>(64 * 1024, 0xAB));
            registry.flush(Hive::CurrentUser);
            ::_exit(0);  // not reached when the hook fires
        }
        int status = waitForChild(child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(WTERMSIG(status), SIGKILL);

        // The killed writer's new file stays beside the hive, and the hive keeps its old bytes and
        // value.
        EXPECT_TRUE(newFileLeftBeside(dir.userFile()));  // the crashed writer's leftover
        EXPECT_EQ(readWholeFile(dir.userFile()), before);
        EXPECT_EQ(loadDword(dir.hives(), "PosX"), 1111u);

        // The next writer is not disturbed by the leftover and clears it.
        saveDword(dir.hives(), "PosY", 3333);
        EXPECT_FALSE(newFileLeftBeside(dir.userFile()));
        EXPECT_EQ(loadDword(dir.hives(), "PosX"), 1111u);
        EXPECT_EQ(loadDword(dir.hives(), "PosY"), 3333u);
    }
}

TEST(RegistryFile, TwoWritersInSequenceBothLand) {
    RegistryTestDir dir;
    saveDword(dir.hives(), "Shared", 1);
    Registry first(dir.hives());
    Registry second(dir.hives());
    // Both have read the hive before either writes, like two editors running side by side.
    ASSERT_EQ(first.openKey(Hive::CurrentUser, kKey).readDword("Shared"), 1u);
    ASSERT_EQ(second.openKey(Hive::CurrentUser, kKey).readDword("Shared"), 1u);

    ASSERT_TRUE(first.createKey(Hive::CurrentUser, kKey).writeDword("PosX", 10));
    ASSERT_TRUE(first.createKey(Hive::CurrentUser, kKey).writeDword("Shared", 2));
    ASSERT_TRUE(first.createKey(Hive::CurrentUser, "Software\\First").valid());
    ASSERT_TRUE(first.flush(Hive::CurrentUser).ok());

    ASSERT_TRUE(second.createKey(Hive::CurrentUser, kKey).writeDword("PosY", 20));
    ASSERT_TRUE(second.createKey(Hive::CurrentUser, kKey).writeDword("Shared", 3));
    // The second flush is laid onto the file the first one saved. PosX and the First key survive,
    // and Shared takes the second writer's 3.
    ASSERT_TRUE(second.flush(Hive::CurrentUser).ok());
    // After its flush the second writer sees the first one's changes too.
    EXPECT_EQ(second.openKey(Hive::CurrentUser, kKey).readDword("PosX"), 10u);

    Registry reread(dir.hives());
    RegKey key = reread.openKey(Hive::CurrentUser, kKey);
    EXPECT_EQ(key.readDword("PosX"), 10u);
    EXPECT_EQ(key.readDword("PosY"), 20u);
    EXPECT_EQ(key.readDword("Shared"), 3u);  // the later writer wins
    EXPECT_TRUE(reread.openKey(Hive::CurrentUser, "Software\\First").valid());
}

// Three processes each write and flush twenty values one by one. All sixty must be in the reread
// hive.
TEST(RegistryFile, ConcurrentProcessesLoseNoChange) {
    RegistryTestDir dir;
    constexpr int kProcesses = 3;
    constexpr int kValuesEach = 20;
    pid_t children[kProcesses];
    for (int p = 0; p < kProcesses; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            Registry registry(dir.hives());
            bool ok = true;
            for (int i = 0; i < kValuesEach; ++i) {
                std::string name = "P" + std::to_string(p) + "V" + std::to_string(i);
                ok = ok && registry.createKey(Hive::CurrentUser, kKey).writeDword(name, static_cast<std::uint32_t>(i));
                ok = ok && registry.flush(Hive::CurrentUser).ok();
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = waitForChild(child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    Registry reread(dir.hives());
    EXPECT_EQ(reread.loadError(Hive::CurrentUser), "");
    RegKey key = reread.openKey(Hive::CurrentUser, kKey);
    EXPECT_EQ(key.values().size(), static_cast<std::size_t>(kProcesses * kValuesEach));
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kValuesEach; ++i) {
            // Names are looked up in lower case, which relies on case-insensitive value names.
            EXPECT_EQ(key.readDword("p" + std::to_string(p) + "v" + std::to_string(i)), static_cast<std::uint32_t>(i));
        }
    }
}

// Deletions are replayed like writes. The key tree and the value are removed from a hive another
// writer saved in between, and that writer's "Other" value is kept.
TEST(RegistryFile, DeletionsReplayOnWhatAnotherWriterSaved) {
    RegistryTestDir dir;
    {
        Registry setup(dir.hives());
        setup.createKey(Hive::CurrentUser, "Software\\Old\\Child").writeDword("X", 1);
        setup.createKey(Hive::CurrentUser, kKey).writeDword("Stale", 1);
        ASSERT_TRUE(setup.flush(Hive::CurrentUser).ok());
    }
    Registry deleter(dir.hives());
    ASSERT_TRUE(deleter.deleteTree(Hive::CurrentUser, "Software\\Old"));
    ASSERT_TRUE(deleter.openKey(Hive::CurrentUser, kKey).deleteValue("Stale"));

    saveDword(dir.hives(), "Other", 5);  // someone else saves in between
    ASSERT_TRUE(deleter.flush(Hive::CurrentUser).ok());

    Registry reread(dir.hives());
    EXPECT_FALSE(reread.openKey(Hive::CurrentUser, "Software\\Old").valid());
    EXPECT_EQ(reread.openKey(Hive::CurrentUser, kKey).readDword("Stale"), std::nullopt);
    EXPECT_EQ(reread.openKey(Hive::CurrentUser, kKey).readDword("Other"), 5u);
}

TEST(RegistryFile, WithoutAHomeNothingIsSavedAndTheCallerIsTold) {
    // With empty hive paths, loading reports an error. Writes still succeed in memory, but flush
    // fails so the caller learns nothing was saved.
    Registry registry(HivePaths{"", ""});
    EXPECT_NE(registry.loadError(Hive::CurrentUser), "");
    ASSERT_TRUE(registry.createKey(Hive::CurrentUser, kKey).writeDword("PosX", 1));
    EXPECT_FALSE(registry.flush(Hive::CurrentUser).ok());
}
