/*
 * Moves the settings carry-over file between a directory and the registry. exportSettings first
 * moves any leftover file aside under a ".kept" name, then reads the registry tree and writes it
 * as JSON in a single replace. importSettings reads the file and removes it when it is blank or
 * fully restored. A file that does not parse is moved aside under a ".bad" name, and one whose
 * restore is partial stays in place. Each result carries a message for the user.
 */
#include "zentorix/setup/carry_over_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "zentorix/platform/safe_replace.h"
#include "zentorix/platform/temp_dir.h"
#include "zentorix/setup/carry_over.h"

namespace zentorix::setup {
namespace {

// Closes the descriptor on every path out.
class FileDescriptor {
public:
    // Owns one descriptor; a negative value means none. release() hands it to the caller, so the
    // destructor leaves it open.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link at the path counts as existing even if its
    // target is missing.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// The whole file, or an error: only a regular file no larger than a carry-over file.
bool readCarryOver(const std::string& path, std::string& content, std::string& error) {
    // O_NOFOLLOW makes the open fail when the path is a symbolic link. O_CLOEXEC keeps the
    // descriptor out of spawned programs.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        error = "Failed to open file for reading. " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // fstat inspects the file that was actually opened, so the regular-file test applies to what
    // is read.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        return false;
    }
    content.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = systemError("Cannot read", path);
            return false;
        }
        if (n == 0) return true;
        // The size is checked before appending, so content never exceeds kMaxCarryOverBytes.
        if (content.size() + static_cast<std::size_t>(n) > kMaxCarryOverBytes) {
            error = path + " is larger than any settings file";
            return false;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::string carryOverPath(const std::string& dir) {
    return dir + "/" + kCarryOverFileName;
}

bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error) {
    // The file is created with owner-only read and write permissions. replaced.error holds an
    // errno value for strerror.
    const platform::ReplaceResult replaced = platform::replaceFile(path, content, 0600u);
    if (!replaced) error = "Cannot write " + path + ": " + std::strerror(replaced.error);
    return static_cast<bool>(replaced);
}

std::string moveAside(const std::string& path, const std::string& suffix) {
    // Tries path+suffix, then path+suffix.2 and so on up to .999, and renames to the first name
    // that is free. It returns the new name, or an empty string if the rename fails or every name
    // is taken.
    for (int n = 1; n < 1000; ++n) {
        std::string target = path + suffix + (n == 1 ? std::string() : "." + std::to_string(n));
        if (exists(target)) continue;
        // Only the first free name is tried. If the rename fails, no later name is attempted.
        return ::rename(path.c_str(), target.c_str()) == 0 ? target : std::string();
    }
    return {};
}

ExportResult exportSettings(platform::Registry& registry, const std::string& dir, std::string_view rootPath) {
    ExportResult result;
    result.path = carryOverPath(dir);
    if (exists(result.path)) {
        // An earlier run stopped before its restore: never overwrite those settings.
        std::string kept = moveAside(result.path, ".kept");
        if (kept.empty()) {
            result.message = systemError("Cannot move aside the earlier carry-over file", result.path);
            return result;
        }
        result.message = "The carry-over file of an earlier run was not restored; it is kept as " + kept;
    }
    // With no settings key, the outcome is NoSettings, and the message may still report the
    // moved-aside file.
    std::optional<SettingsNode> settings = readSettings(registry, rootPath);
    if (!settings) {
        result.outcome = ExportOutcome::NoSettings;
        return result;
    }
    std::string error;
    if (!writeFileAtomically(result.path, toJson(*settings), error)) {
        // The note about the kept file and the write error are joined with "; " so that neither is
        // lost.
        result.message = result.message.empty() ? error : result.message + "; " + error;
        return result;
    }
    result.outcome = ExportOutcome::Written;
    return result;
}

ImportResult importSettings(platform::Registry& registry, const std::string& path, std::string_view rootPath,
                            bool japanese) {
    std::string content;
    std::string error;
    if (!readCarryOver(path, content, error)) return {false, error};
    // A file holding only spaces, tabs or line breaks counts as empty.
    if (content.find_first_not_of(" \t\r\n") == std::string::npos) {
        // Nothing to restore and nothing to keep: the registry stays as it is.
        if (::unlink(path.c_str()) != 0) return {true, "The carry-over file is empty: nothing to restore; " + path};
        return {true, "The carry-over file is empty: nothing to restore; it was removed: " + path};
    }

    ParsedSettings parsed = parseCarryOver(content, rootPath);
    if (!parsed.node) {
        // The unparsable file is renamed, and the message says where it ended up.
        std::string kept = moveAside(path, ".bad");
        std::string where = kept.empty() ? "it stays at " + path : "it is kept as " + kept;
        return {false, "Error parsing JSON: " + parsed.error + "; the settings were not restored, " + where};
    }
    // After a partial restore the file stays in place, and the message includes the report from
    // writeSettings.
    if (std::string failed = writeSettings(registry, *parsed.node, japanese); !failed.empty()) {
        return {false, failed + "; not every setting was restored, the file stays at " + path};
    }
    // The restore counts as a success even when the file cannot be deleted; only the message
    // differs.
    if (::unlink(path.c_str()) != 0) return {true, "ファイルの削除に失敗しました: " + path};
    return {true, "ファイルが正常に削除されました: " + path};
}

}  // namespace zentorix::setup
