/*
 * Runs the installer launcher. parseArguments turns the command line into Options, and
 * fromEnvironment gathers tools, limits and language. Run performs the steps in a fixed order:
 * find the package, check free space (quiet mode only), close editors, export settings, run the
 * package tool, then restore settings. A failure before the install returns exit code 1 at once
 * with a message naming the step. After the install, restore is attempted whatever the tool did,
 * and both failures are reported. installCommand builds the tool's argument vector, and
 * runLauncher handles help and usage errors before any step runs.
 */
#include "zentorix/setup/launcher.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "zentorix/platform/registry.h"
#include "zentorix/platform/temp_dir.h"
#include "zentorix/settings/profile.h"
#include "zentorix/setup/carry_over_file.h"
#include "zentorix/setup/child_process.h"
#include "zentorix/setup/editor_processes.h"

namespace zentorix::setup {
namespace {

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// An unset variable and an empty one both give "", so callers treat them alike and keep their
// defaults.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Only plain digits are accepted, so "", "-1", " 5" and "5ms" give nothing. A number too large for
// unsigned long long sets ERANGE and also gives nothing.
std::optional<std::uint64_t> parseCount(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    errno = 0;
    unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return n;
}

// stat follows symbolic links, so a link to a package file counts. A directory named like a
// package does not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The product packages beside the launcher ("zentorix_<version>_<arch>.deb").
std::vector<std::string> packagesIn(const std::string& dir) {
    std::vector<std::string> found;
    std::unique_ptr<DIR, DirCloser> folder(::opendir(dir.c_str()));
    if (!folder) return found;
    while (dirent* entry = ::readdir(folder.get())) {
        std::string name = entry->d_name;
        // Only names starting with "zentorix_" and ending in ".deb" that are regular files are
        // kept.
        if (name.rfind("zentorix_", 0) == 0 && endsWith(name, ".deb") && isRegularFile(dir + "/" + name)) {
            found.push_back(dir + "/" + name);
        }
    }
    // Sorting makes the result independent of readdir order.
    std::sort(found.begin(), found.end());
    return found;
}

// Holds references to its arguments, so it must not outlive the call to runLauncher that creates
// it.
class Run {
public:
    Run(const Options& options, const Environment& env, std::ostream& out, std::ostream& err)
        : options_(options), env_(env), out_(out), err_(err) {}

    // Writes the message and returns 1. run may call it twice after the install, so both failures
    // appear.
    int fail(const char* step, const std::string& why) {
        err_ << "zentorix-setup: " << step << " failed: " << why << '\n';
        return kExitFailed;
    }

    int run() {
        std::string package;
        if (std::string why = findPackage(package); !why.empty()) return fail("find package", why);
        if (options_.quiet) {
            if (std::string why = checkFreeSpace(); !why.empty()) return fail("check free space", why);
        }
        // Editors are closed before the settings are exported; a failure here ends the run before
        // anything is saved or installed.
        if (std::string why = stopEditors(); !why.empty()) return fail("stop editors", why);

        std::string carryOver;
        if (std::string why = saveSettings(carryOver); !why.empty()) return fail("save settings", why);

        const std::vector<std::string> command = installCommand(options_, env_, package);
        out_ << "zentorix-setup: installing " << package << std::endl;
        // In quiet mode the tool's stdin is /dev/null, so the run cannot block on a question.
        ChildResult installed = runAndWait(command, {.stdinFromNull = options_.quiet});

        // The settings go back whatever the package tool did: they must survive a
        // failed installation as well as a good one.
        std::string restoreError;
        // carryOver is empty when there were no settings, and then nothing is restored.
        if (!carryOver.empty()) restoreError = restoreSettings(carryOver);

        int status = kExitOk;
        if (!installed.succeeded()) status = fail("install package", describe(installed));
        if (!restoreError.empty()) status = fail("restore settings", restoreError);
        // Success is reported only when both the install and the restore succeeded.
        if (status == kExitOk) out_ << "zentorix-setup: " << package << " is installed.\n";
        return status;
    }

private:
    // For example, an explicit "./pkg/../zentorix_1.deb" run from /home/u becomes
    // "/home/u/zentorix_1.deb" and must then be a regular file. Without an explicit package,
    // exactly one zentorix_*.deb must sit beside the launcher.
    std::string findPackage(std::string& package) {
        if (!options_.package.empty()) {
            std::error_code ec;
            std::filesystem::path absolute = std::filesystem::absolute(options_.package, ec);
            if (ec) return "cannot resolve " + options_.package + ": " + ec.message();
            package = absolute.lexically_normal().string();
            if (!isRegularFile(package)) return "there is no package file " + package;
            return {};
        }
        if (env_.programDirectory.empty()) return "no package was given and the launcher's folder is unknown";
        std::vector<std::string> found = packagesIn(env_.programDirectory);
        if (found.empty()) return "no package was given and there is none in " + env_.programDirectory;
        // Several candidates are refused rather than one being picked.
        if (found.size() > 1) return "no package was given and there are several in " + env_.programDirectory;
        package = found.front();
        return {};
    }

    std::string checkFreeSpace() {
        std::uint64_t free = 0;
        if (env_.freeBytes) {
            free = *env_.freeBytes;
        } else {
            struct statvfs fs {};
            if (::statvfs(kInstallFileSystem, &fs) != 0) {
                return std::string("cannot measure the free space of ") + kInstallFileSystem + ": " +
                       std::strerror(errno);
            }
            // The blocks free to unprivileged users, times the fragment size. For example, 1000
            // blocks of 4096 bytes give 4,096,000 bytes.
            free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
        }
        // Free space must exceed the minimum; an amount exactly equal to it fails.
        if (free > kMinFreeBytes) return {};
        // The same message in Japanese when the user's language is Japanese.
        return env_.japanese ? "ディスクに十分な空き領域がありません。" : "There is not enough free space on the disk.";
    }

    // The scan uses the environment's editor name. Quiet mode waits for the shorter limit.
    std::string stopEditors() {
        ProcessScan scan = currentUserScan();
        scan.editorName = env_.editorName;
        std::vector<EditorProcess> editors = findEditors(scan);
        if (editors.empty()) return {};
        out_ << "zentorix-setup: asking " << editors.size() << " running editor(s) to close";
        out_ << (options_.quiet ? "\n" : "; answer the editor if it asks to save your changes\n");
        out_.flush();
        std::vector<EditorProcess> running =
            closeEditors(scan, editors, options_.quiet ? env_.quietCloseLimit : env_.closeLimit);
        if (running.empty()) return {};
        std::string pids;
        // For example, two survivors give "process 12, 34".
        for (const EditorProcess& p : running) pids += (pids.empty() ? "" : ", ") + std::to_string(p.pid);
        return "the editor is still running (process " + pids +
               "); save your work, close the editor and run zentorix-setup again";
    }

    // The carry-over file goes into the private temporary folder. A hive load problem is only
    // printed; the export still runs.
    std::string saveSettings(std::string& carryOver) {
        platform::TempDirResult temp = platform::privateTempDir();
        if (!temp.ok()) return temp.error;
        platform::Registry registry;
        if (const std::string& problem = registry.loadError(platform::Hive::CurrentUser); !problem.empty()) {
            err_ << "zentorix-setup: " << problem << '\n';
        }
        ExportResult saved = exportSettings(registry, temp.path, settings::kSettingsRoot);
        if (saved.outcome == ExportOutcome::Failed) return saved.message;
        if (!saved.message.empty()) out_ << "zentorix-setup: " << saved.message << '\n';
        // With no settings, carryOver stays empty, which tells run to skip the restore.
        if (saved.outcome == ExportOutcome::NoSettings) {
            out_ << "zentorix-setup: the editor has no settings to carry over\n";
        } else {
            carryOver = saved.path;
        }
        return {};
    }

    // A fresh Registry is used for the restore. On success, the import's message (what became of
    // the file) is appended to the report.
    std::string restoreSettings(const std::string& carryOver) {
        platform::Registry registry;
        ImportResult restored = importSettings(registry, carryOver, settings::kSettingsRoot, env_.japanese);
        if (!restored.ok) return restored.message;
        out_ << "zentorix-setup: the settings are restored; " << restored.message << '\n';
        return {};
    }

    // Exit codes 126 and 127 are taken as a refused authorisation only when the command went
    // through the elevate tool (not root) and the tool exited normally.
    std::string describe(const ChildResult& result) const {
        std::string text = result.error;
        const bool elevated = !env_.root;
        if (elevated && result.started && result.signal == 0 &&
            (result.exitStatus == 126 || result.exitStatus == 127)) {
            text += " (the administrator's authorisation was refused or dismissed)";
        }
        return text;
    }

    const Options& options_;
    const Environment& env_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace

// The checks run in this order. For example, ".deb" alone is only 4 characters, so it is passed on
// rather than taken as the package. A second package sets the error, which makes runLauncher exit
// with code 2.
Options parseArguments(const std::vector<std::string>& args) {
    Options options;
    for (const std::string& arg : args) {
        if (arg == "--quiet" || arg == "/qn") {
            options.quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (endsWith(arg, ".deb") && arg.size() > 4) {
            if (!options.package.empty()) options.error = "only one package can be installed: " + arg;
            options.package = arg;
        } else if (arg.empty()) {
            options.error = "an empty argument";
        } else {
            options.passedOn.push_back(arg);
        }
    }
    return options;
}

// An empty or unset variable keeps the default. ZENTORIX_SETUP_CLOSE_TIMEOUT_MS sets both close
// limits. freeBytes stays empty unless the variable holds a valid count, so the space is then
// measured.
Environment fromEnvironment() {
    Environment e;
    if (std::string tool = env("ZENTORIX_SETUP_PACKAGE_TOOL"); !tool.empty()) e.packageTool = tool;
    if (std::string tool = env("ZENTORIX_SETUP_ELEVATE_TOOL"); !tool.empty()) e.elevateTool = tool;
    e.freeBytes = parseCount(env("ZENTORIX_SETUP_FREE_BYTES"));
    if (auto ms = parseCount(env("ZENTORIX_SETUP_CLOSE_TIMEOUT_MS"))) {
        e.closeLimit = e.quietCloseLimit = std::chrono::milliseconds(static_cast<long long>(*ms));
    }
    if (std::string name = env("ZENTORIX_SETUP_EDITOR_NAME"); !name.empty()) e.editorName = name;
    // Root is judged by the effective user id, which decides whether the elevate tool is used.
    e.root = ::geteuid() == 0;
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    // If readlink fails, programDirectory stays empty, and findPackage then needs an explicit
    // package.
    if (n > 0) e.programDirectory = std::filesystem::path(std::string(self, static_cast<std::size_t>(n))).parent_path();
    // The first non-empty variable decides the language. For example, LC_ALL="ja_JP.UTF-8" gives
    // Japanese, but LC_ALL="C" with LANG="ja_JP" does not.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = env(name);
        if (value.empty()) continue;
        e.japanese = value.rfind("ja", 0) == 0;
        break;
    }
    return e;
}

// For example, a user who is not root, in quiet mode with passed-on "A", gets: elevateTool
// packageTool install -y A /path/pkg.deb.
std::vector<std::string> installCommand(const Options& options, const Environment& env,
                                        const std::string& packagePath) {
    std::vector<std::string> argv;
    if (!env.root) argv.push_back(env.elevateTool);
    argv.push_back(env.packageTool);
    argv.push_back("install");
    if (options.quiet) argv.push_back("-y");
    argv.insert(argv.end(), options.passedOn.begin(), options.passedOn.end());
    argv.push_back(packagePath);
    return argv;
}

void printUsage(std::ostream& out) {
    out << "Usage: zentorix-setup [--quiet | /qn] [PACKAGE.deb] [ARGUMENT...]\n"
           "\n"
           "Installs or upgrades Dialvane Utility from PACKAGE.deb (by default the\n"
           "one zentorix_*.deb beside this program) and keeps the editor's settings.\n"
           "\n"
           "  --quiet, /qn  ask no questions: check free space first, stop when an\n"
           "                editor does not close at once, answer yes for the package tool\n"
           "  --help, -h    show this text\n"
           "\n"
           "Running editors are asked to close first (they offer to save unsaved\n"
           "changes). Other arguments are passed on to the package tool (apt-get),\n"
           "which runs through pkexec unless you are root.\n"
           "\n"
           "Exit status: 0 installed, 1 a step failed (the message names it), 2 usage.\n";
}

// Help takes precedence over a usage error. A usage error prints the message and the usage to err
// and returns 2 before any step runs.
int runLauncher(const Options& options, const Environment& env, std::ostream& out, std::ostream& err) {
    if (options.help) {
        printUsage(out);
        return kExitOk;
    }
    if (!options.error.empty()) {
        err << "zentorix-setup: " << options.error << '\n';
        printUsage(err);
        return kExitUsage;
    }
    return Run(options, env, out, err).run();
}

}  // namespace zentorix::setup
