#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// zentorix-setup [--quiet | /qn] [PACKAGE.deb] [other arguments]
//
// Closes the user's running editors, saves the editor's settings, checks free
// space (quiet mode), installs the package with the system's package tool
// (through pkexec unless already root), waits for it, restores the settings
// and reports. Every step is checked; the first that fails ends the run with
// a message naming it and a non-zero exit code.
namespace zentorix::setup {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Free bytes at or below this are too little to install (quiet mode).
inline constexpr std::uint64_t kMinFreeBytes = 0x400000;
// The file system the package tool writes the program into.
inline constexpr const char* kInstallFileSystem = "/usr";

struct Options {
    bool quiet = false;
    bool help = false;
    std::string package;                // empty: the one package beside the launcher
    std::vector<std::string> passedOn;  // given to the package tool as they are
    std::string error;                  // a usage error
};

// args: the command line without the program name. "--quiet" and "/qn" (exact)
// switch on quiet mode; an argument ending in ".deb" is the package; "--help"
// and "-h" ask for the usage; everything else is passed on.
Options parseArguments(const std::vector<std::string>& args);

// What the launcher takes from the system; tests replace the tools and the
// measurements through the environment (see fromEnvironment).
struct Environment {
    std::string packageTool = "/usr/bin/apt-get";
    std::string elevateTool = "/usr/bin/pkexec";
    bool root = false;
    std::string programDirectory;            // where the launcher lives
    std::optional<std::uint64_t> freeBytes;  // measured when empty
    std::chrono::milliseconds closeLimit{120000};
    std::chrono::milliseconds quietCloseLimit{10000};
    std::string editorName = "zentorix";
    bool japanese = false;  // the user's language, for the free-space message
};

// ZENTORIX_SETUP_PACKAGE_TOOL, ZENTORIX_SETUP_ELEVATE_TOOL,
// ZENTORIX_SETUP_FREE_BYTES, ZENTORIX_SETUP_CLOSE_TIMEOUT_MS (both modes),
// ZENTORIX_SETUP_EDITOR_NAME; the language from LANGUAGE, LC_ALL,
// LC_MESSAGES or LANG. The program directory from /proc/self/exe.
Environment fromEnvironment();

// The package tool's argument vector: [elevate tool] tool install [-y] passed-on... package.
std::vector<std::string> installCommand(const Options& options, const Environment& env, const std::string& packagePath);

void printUsage(std::ostream& out);

int runLauncher(const Options& options, const Environment& env, std::ostream& out, std::ostream& err);

}  // namespace zentorix::setup
