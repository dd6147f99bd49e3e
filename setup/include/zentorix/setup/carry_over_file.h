#pragma once

#include <string>
#include <string_view>

#include "zentorix/platform/registry.h"

// The carry-over file in the private temporary folder: written before the
// package is installed, read back and removed after. It is never removed while
// its settings are not back in the registry: a file that cannot be restored
// stays for the user, and one that does not parse is moved aside, never lost.
namespace zentorix::setup {

inline constexpr const char* kCarryOverFileName = "lastRegistry.json";

std::string carryOverPath(const std::string& dir);

enum class ExportOutcome { Written, NoSettings, Failed };

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::Failed;
    std::string path;     // the file written
    std::string message;  // the failure, or what was done with an earlier file
};

// Writes the settings tree at rootPath to dir/lastRegistry.json through a
// temporary file that is flushed and renamed over. A carry-over file left by
// an earlier run that did not restore it is first moved aside (".kept").
ExportResult exportSettings(platform::Registry& registry, const std::string& dir, std::string_view rootPath);

struct ImportResult {
    bool ok = false;
    std::string message;  // the failure; or, on success, what became of the file
};

// Restores the settings from the file and removes it once they are flushed.
// A file that does not parse or is refused is moved aside (".bad") and named
// in the message; one whose settings could not be written stays where it is.
ImportResult importSettings(platform::Registry& registry, const std::string& path, std::string_view rootPath,
                            bool japanese = false);

// Replaces path with content through a temporary file in the same folder,
// flushed before the rename. On failure path is untouched and error is set.
bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error);

// Renames path to path + suffix (then suffix + ".2", ".3", ... when taken);
// returns the new name, or an empty string when it could not be moved.
std::string moveAside(const std::string& path, const std::string& suffix);

}  // namespace zentorix::setup
