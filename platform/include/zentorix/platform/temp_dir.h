#pragma once

#include <string>
#include <string_view>

namespace zentorix::platform {

// The private per-user temporary folder: $TMPDIR (or /tmp) + "/zentorix-<uid>",
// mode 0700. Every fixed-name temporary file lives here, never directly in a
// shared /tmp, so another user cannot plant or read our files.
struct TempDirResult {
    std::string path;   // empty on failure
    std::string error;  // why it was refused, for the user
    bool ok() const { return !path.empty(); }
};

// Creates the folder when missing; refuses one that exists with another owner,
// rights wider than 0700, or that is not a real directory (a symlink).
TempDirResult privateTempDir();

// Same rules for a given folder (tests use it on folders of their own).
TempDirResult ensurePrivateDir(const std::string& path);

// Makes a new empty file "tel<pid>-<6 unique characters>.tmp" in dir, pid
// being this process's, and returns its full path, or an empty string with
// errno set when that fails.
std::string makeUniqueTempFile(const std::string& dir);

// Whether a file name is one that makeUniqueTempFile makes; pid is then its maker's.
bool parseUniqueTempName(std::string_view name, long& pid);

}  // namespace zentorix::platform
