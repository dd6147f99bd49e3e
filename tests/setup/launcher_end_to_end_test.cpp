// zentorix-setup as the user runs it, with a stand-in package tool that records
// its arguments and a stand-in editor named for this test alone, so no real
// editor on the machine is ever asked to close.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <thread>

#include "setup_test_support.h"
#include "zentorix/settings/profile.h"
#include "zentorix/setup/carry_over.h"

// run() copies the test's own environment from here before applying the fixture's overrides.
extern char** environ;

using namespace zentorix::platform;
using namespace zentorix::setup;

namespace {

const std::string kRoot = zentorix::settings::kSettingsRoot;

constexpr const char* kPackageTool = R"(#!/bin/sh
: > "$ZENTORIX_TEST_RECORD"
for a in "$@"; do printf '%s\n' "$a" >> "$ZENTORIX_TEST_RECORD"; done
readlink /proc/$$/fd/0 > "$ZENTORIX_TEST_RECORD.stdin"
carry="$TMPDIR/zentorix-$(id -u)/lastRegistry.json"
if [ -f "$carry" ]; then echo saved > "$ZENTORIX_TEST_RECORD.carry"; fi
case "$ZENTORIX_TEST_TOOL_ACTION" in
  wipe) sleep 0.3; rm -f "$ZENTORIX_REGISTRY_DIR/current-user.hive" ;;
  damage) printf '{"key": oops' > "$TMPDIR/zentorix-$(id -u)/lastRegistry.json" ;;
esac
exit "${ZENTORIX_TEST_TOOL_EXIT:-0}"
)";

constexpr const char* kElevateTool = R"(#!/bin/sh
echo elevated > "$ZENTORIX_TEST_RECORD.elevated"
exec "$@"
)";

struct RunResult {
    // Stays -1 if the launcher could not be started or did not exit normally.
    int status = -1;
    std::string out;
    std::string err;
};

class LauncherEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* sub : {"registry", "tmp", "packages"}) std::filesystem::create_directory(dir_.file(sub));
        package_ = dir_.file("packages/zentorix_9.9.9_amd64.deb");
        // The package file only has to exist for these tests.
        writeWholeFile(package_, "!<arch>\n");
        writeScript("package-tool", kPackageTool);
        writeScript("elevate-tool", kElevateTool);
        editorName_ = "zxl" + std::to_string(::getpid());
        // Points the registry, temporary files, both tools and the editor name into the scratch
        // folder. LANGUAGE=C keeps the checked messages in English.
        env_ = {
            {"ZENTORIX_REGISTRY_DIR", dir_.file("registry")},
            {"TMPDIR", dir_.file("tmp")},
            {"ZENTORIX_SETUP_PACKAGE_TOOL", dir_.file("package-tool")},
            {"ZENTORIX_SETUP_ELEVATE_TOOL", dir_.file("elevate-tool")},
            {"ZENTORIX_SETUP_EDITOR_NAME", editorName_},
            {"ZENTORIX_SETUP_CLOSE_TIMEOUT_MS", "20000"},
            {"ZENTORIX_TEST_RECORD", record()},
            {"LANGUAGE", "C"},
        };
    }
    void TearDown() override {
        for (pid_t pid : editors_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void writeScript(const std::string& name, const char* text) {
        writeWholeFile(dir_.file(name), text);
        // owner_all replaces the mode, making each script executable for its owner alone.
        std::filesystem::permissions(dir_.file(name), std::filesystem::perms::owner_all);
    }
    std::string record() const { return dir_.file("tool-arguments"); }
    std::string carryOver() const {
        // The same path the package tool script checks, built from TMPDIR and the effective uid,
        // which `id -u` also prints.
        return dir_.file("tmp/zentorix-" + std::to_string(::geteuid()) + "/lastRegistry.json");
    }
    std::vector<std::string> recordedArguments() const {
        std::vector<std::string> lines;
        std::istringstream in(readWholeFile(record()));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Only the package tool creates the record, so its presence means the tool ran; loops that run
    // the launcher several times delete it first.
    bool toolRan() const { return fileExists(record()); }

    HivePaths hives() const {
        return {dir_.file("registry/current-user.hive"), dir_.file("registry/local-machine.hive")};
    }
    // Flushing writes the hive files before the launcher, a separate process, reads them. The JSON
    // snapshot returned is what later results are compared with.
    std::string storeSampleSettings() {
        Registry registry(hives());
        writeSampleSettings(registry, kRoot);
        EXPECT_TRUE(registry.flush().ok());
        return settingsJson();
    }
    std::string settingsJson() const {
        Registry registry(hives());
        auto settings = readSettings(registry, kRoot);
        // An empty string when no settings can be read, which never equals a stored snapshot.
        return settings ? toJson(*settings) : std::string();
    }

    RunResult run(const std::vector<std::string>& args) {
        std::map<std::string, std::string> merged;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            std::size_t eq = entry.find('=');
            if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        // env_ overrides inherited variables of the same name; the map keeps one entry per name.
        for (const auto& [name, value] : env_) merged[name] = value;
        std::vector<std::string> envText;
        for (const auto& [name, value] : merged) envText.push_back(name + "=" + value);
        std::vector<char*> envp;
        // envp and argv point into envText and argText, so those vectors must not change before
        // posix_spawn.
        for (std::string& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argText = {ZENTORIX_SETUP_PROGRAM};
        argText.insert(argText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argText) argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const std::string out = dir_.file("out"), err = dir_.file("err");
        ::posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        RunResult result;
        int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        ::posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return result;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A launcher killed by a signal reports -1, which matches no expected exit status.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readWholeFile(out);
        result.err = readWholeFile(err);
        return result;
    }

    // A stand-in editor: a copy of sleep under the editor name of this test.
    pid_t startEditor(bool ignoreCloseRequest) {
        const std::string program = dir_.file(editorName_);
        if (!fileExists(program)) std::filesystem::copy_file("/bin/sleep", program);
        pid_t pid = ::fork();
        if (pid == 0) {
            if (ignoreCloseRequest) ::signal(SIGTERM, SIG_IGN);
            ::execl(program.c_str(), editorName_.c_str(), "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        editors_.push_back(pid);
        for (int i = 0; i < 200; ++i) {
            if (readWholeFile("/proc/" + std::to_string(pid) + "/comm") == editorName_ + "\n") return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the stand-in editor did not start";
        return pid;
    }
    // True once the process has ended (it is then reaped).
    bool endedBy(pid_t pid, int signal) {
        int status = 0;
        // WNOHANG: a process still running gives false at once. Once reaped, the pid is dropped
        // from editors_ so TearDown does not kill a reused pid. Death by any other signal also
        // gives false.
        if (::waitpid(pid, &status, WNOHANG) != pid) return false;
        std::erase(editors_, pid);
        return WIFSIGNALED(status) && WTERMSIG(status) == signal;
    }

    ScratchFolder dir_;
    std::string package_;
    std::string editorName_;
    std::map<std::string, std::string> env_;
    std::vector<pid_t> editors_;
};

TEST_F(LauncherEndToEnd, SettingsSurviveAnInstallationThatLosesThem) {
    const std::string before = storeSampleSettings();
    // The tool deletes the current-user hive 0.3 s into its run, after the launcher has saved the
    // settings.
    env_["ZENTORIX_TEST_TOOL_ACTION"] = "wipe";
    RunResult result = run({package_});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> args = recordedArguments();
    // Not quiet, so no -y: just "install" and the package.
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "install");
    EXPECT_EQ(args[1], package_);
    // Saved before the tool ran, restored only after it ended (it wipes them late).
    EXPECT_EQ(readWholeFile(record() + ".carry"), "saved\n");
    EXPECT_EQ(settingsJson(), before);  // the 1,500-byte value included
    // After a successful restore the carry-over file is removed.
    EXPECT_FALSE(fileExists(carryOver()));
    EXPECT_NE(result.out.find("is installed"), std::string::npos);
    // Elevation only when not already root.
    EXPECT_EQ(fileExists(record() + ".elevated"), ::geteuid() != 0);
}

TEST_F(LauncherEndToEnd, QuietModeAnswersYesAndLeavesNoQuestionOpen) {
    storeSampleSettings();
    RunResult result = run({"/qn", package_, "--reinstall"});
    ASSERT_EQ(result.status, 0) << result.err;
    // --reinstall was given after the package, yet the tool gets it before the package, with -y
    // first.
    EXPECT_EQ(recordedArguments(), (std::vector<std::string>{"install", "-y", "--reinstall", package_}));
    EXPECT_EQ(readWholeFile(record() + ".stdin"), "/dev/null\n");
}

TEST_F(LauncherEndToEnd, ArgumentsReachTheToolUnsplitAndUnexpanded) {
    const std::string marker = dir_.file("touched");
    RunResult result = run({package_, "--opt=a b; touch " + marker, "$(touch " + marker + ")"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(recordedArguments(),
              (std::vector<std::string>{"install", "--opt=a b; touch " + marker, "$(touch " + marker + ")", package_}));
    // The marker would exist only if some shell had run the words as commands.
    EXPECT_FALSE(fileExists(marker));
}

TEST_F(LauncherEndToEnd, DamagedCarryOverFileIsKeptAndReported) {
    const std::string before = storeSampleSettings();
    env_["ZENTORIX_TEST_TOOL_ACTION"] = "damage";
    RunResult result = run({package_});
    // The tool itself succeeds, but the failed restore makes the run exit 1.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("restore settings failed: Error parsing JSON: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(carryOver() + ".bad"), std::string::npos) << result.err;
    // The damaged file is moved aside to .bad, byte for byte, and its path is reported.
    EXPECT_EQ(readWholeFile(carryOver() + ".bad"), "{\"key\": oops");
    EXPECT_EQ(settingsJson(), before);  // nothing of the damaged file was written
}

TEST_F(LauncherEndToEnd, EditorThatClosesIsWaitedFor) {
    pid_t editor = startEditor(false);
    RunResult result = run({package_});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(endedBy(editor, SIGTERM));
    // The launcher announces how many editors it asks to close, and waits for this one to end
    // before running the tool.
    EXPECT_NE(result.out.find("asking 1 running editor(s) to close"), std::string::npos);
    EXPECT_TRUE(toolRan());
}

TEST_F(LauncherEndToEnd, EditorThatDoesNotCloseInTimeStopsTheInstallation) {
    storeSampleSettings();
    env_["ZENTORIX_SETUP_CLOSE_TIMEOUT_MS"] = "300";
    pid_t editor = startEditor(true);
    for (const char* quiet : {"", "/qn"}) {
        SCOPED_TRACE(quiet);
        // An empty string means running without the quiet switch.
        RunResult result = run(*quiet != '\0' ? std::vector<std::string>{quiet, package_} : std::vector{package_});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(
            result.err.find("stop editors failed: the editor is still running (process " + std::to_string(editor)),
            std::string::npos)
            << result.err;
        // The launcher stops before saving settings or running the tool, and leaves the editor
        // running. It stays listed, so the second pass meets the same process.
        EXPECT_FALSE(toolRan());
        EXPECT_FALSE(fileExists(carryOver()));
        EXPECT_FALSE(endedBy(editor, SIGTERM));
    }
}

TEST_F(LauncherEndToEnd, FailingPackageToolFailsTheRunAndKeepsTheSettings) {
    const std::string before = storeSampleSettings();
    env_["ZENTORIX_TEST_TOOL_EXIT"] = "100";
    env_["ZENTORIX_TEST_TOOL_ACTION"] = "wipe";
    RunResult result = run({package_});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("install package failed: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("exited with status 100"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("is installed"), std::string::npos);
    // The tool fails after wiping the hive, yet the settings equal the snapshot, so they are also
    // put back when the installation fails.
    EXPECT_EQ(settingsJson(), before);
}

TEST_F(LauncherEndToEnd, MissingPackageToolIsAFailure) {
    // Both tools point at nothing, so the run fails whether or not elevation is used.
    env_["ZENTORIX_SETUP_PACKAGE_TOOL"] = dir_.file("no-such-tool");
    env_["ZENTORIX_SETUP_ELEVATE_TOOL"] = dir_.file("no-such-tool");
    RunResult result = run({package_});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("install package failed: "), std::string::npos) << result.err;
}

TEST_F(LauncherEndToEnd, QuietModeNeedsMoreThanFourMebibytesFree) {
    struct SpaceCase {
        const char* freeBytes;
        std::vector<std::string> args;
        bool installs;
    };
    // 4194304 bytes (exactly 4 MiB) fails and 4194305 passes, so quiet mode needs strictly more.
    // The free bytes are set through ZENTORIX_SETUP_FREE_BYTES.
    const std::vector<SpaceCase> cases = {
        {"4194304", {"/qn"}, false},
        {"0", {"--quiet"}, false},
        {"4194305", {"/qn"}, true},
        {"0", {}, true},  // without quiet mode nothing is measured
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(std::string(c.freeBytes) + " " + ::testing::PrintToString(c.args));
        // Clears the previous pass's record, so toolRan reflects this run alone.
        std::filesystem::remove(record());
        env_["ZENTORIX_SETUP_FREE_BYTES"] = c.freeBytes;
        std::vector<std::string> args = c.args;
        args.push_back(package_);
        RunResult result = run(args);
        EXPECT_EQ(toolRan(), c.installs);
        EXPECT_EQ(result.status, c.installs ? 0 : 1);
        if (!c.installs) {
            EXPECT_NE(result.err.find("check free space failed: There is not enough free space on the disk."),
                      std::string::npos)
                << result.err;
        }
    }
    // The same failure under a Japanese LANGUAGE must produce the localised message.
    env_["LANGUAGE"] = "ja_JP.UTF-8";
    env_["ZENTORIX_SETUP_FREE_BYTES"] = "1";
    EXPECT_NE(run({"/qn", package_}).err.find("ディスクに十分な空き領域がありません。"), std::string::npos);
}

TEST_F(LauncherEndToEnd, EveryLaunchNeedsAnExistingPackage) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{dir_.file("packages/missing.deb")}, std::vector<std::string>{}}) {
        RunResult result = run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("find package failed: "), std::string::npos) << result.err;
        EXPECT_FALSE(toolRan());
    }
    // Two packages are an argument error, which exits 2 instead of 1.
    EXPECT_EQ(run({"a.deb", "b.deb"}).status, 2);
}

TEST_F(LauncherEndToEnd, HelpNamesTheOptions) {
    RunResult result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("--quiet"), std::string::npos);
    // Help ends the run before any installation step.
    EXPECT_FALSE(toolRan());
}

}  // namespace
