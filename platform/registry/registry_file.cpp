/*
 * Handles hive files on disk: an exclusive lock on a separate ".lock" file, reading with type and
 * size checks, moving a damaged file aside to a ".bad" name, creating folders and replacing the
 * file whole. loadHive reads and parses the file, and moves a bad one aside only when the caller
 * says it holds the lock from lockHive. replaceHive writes the new text in two halves through
 * platform::replaceFileWith and calls the test hook after each half, so tests can interrupt a save
 * part way.
 */
#include "registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "zentorix/platform/safe_replace.h"

namespace zentorix::platform {

namespace {
// Null in normal use. runSaveHook calls it only when it has been set.
void (*saveHook)(RegistrySaveStage) = nullptr;
}

void setRegistrySaveHookForTesting(void (*hook)(RegistrySaveStage)) {
    saveHook = hook;
}

namespace registry_detail {

namespace {

// A settings hive is a few kilobytes; anything this large is not one of ours.
constexpr off_t kMaxHiveBytes = 64 * 1024 * 1024;

std::string systemError(int error) {
    return std::strerror(error);
}

bool pathExists(const std::string& path) {
    struct stat st {};
    // Any lstat failure other than ENOENT counts as present, so a name in an unknown state is
    // never renamed over.
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Moves the bad file to a free ".bad" name, never over an earlier bad copy.
bool moveAside(const std::string& file, std::string& movedTo, std::string& why) {
    // Tries ".bad", then ".bad.2" to ".bad.9".
    for (int attempt = 1; attempt <= 9; ++attempt) {
        std::string target = file + ".bad" + (attempt == 1 ? "" : "." + std::to_string(attempt));
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            movedTo = target;
            return true;
        }
        if (errno == EEXIST) continue;
        // These errors mean the file system lacks no-replace renames. The check-then-rename
        // fallback relies on the lock being held.
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without no-replace renames; we hold the hive's lock, so check first.
            if (pathExists(target)) continue;
            if (::rename(file.c_str(), target.c_str()) == 0) {
                movedTo = target;
                return true;
            }
        }
        why = systemError(errno);
        return false;
    }
    why = "too many earlier damaged copies (" + file + ".bad ...)";
    return false;
}

// Reads the whole file; false with the reason when it exists but cannot be read.
bool readHiveFile(const std::string& file, std::string& content, bool& absent, std::string& why) {
    absent = false;
    // O_NONBLOCK keeps opening a FIFO or similar from blocking. fstat then rejects anything that
    // is not a regular file.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            absent = true;
            return true;
        }
        why = "could not be read (" + systemError(errno) + ")";
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        why = "could not be read (" + systemError(errno) + ")";
    } else if (!S_ISREG(st.st_mode)) {
        why = "is not a regular file";
        ok = false;
    } else if (st.st_size > kMaxHiveBytes) {
        why = "is far too large to be a settings file";
        ok = false;
    }
    if (ok) {
        content.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (true) {
            // Starts at the size fstat reported and grows by 4096 whenever the buffer is full, so
            // a file that grew meanwhile is read to its end. An empty file grows to 4096, reads 0
            // bytes and is cut back to 0.
            if (done == content.size()) content.resize(content.size() + 4096);
            ssize_t got = ::read(fd, content.data() + done, content.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                why = "could not be read (" + systemError(errno) + ")";
                ok = false;
                break;
            }
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
            // The size cap also applies to growth after fstat.
            if (done > static_cast<std::size_t>(kMaxHiveBytes)) {
                why = "is far too large to be a settings file";
                ok = false;
                break;
            }
        }
        content.resize(done);
    }
    ::close(fd);
    return ok;
}

}  // namespace

HiveLock::~HiveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the description releases the lock
}

// The lock file is created with the hive's mode, and O_NOFOLLOW refuses a symbolic link.
// F_OFD_SETLKW waits for the lock. A zero length covers the whole file. Because the lock belongs
// to the open file description, two opens in one process also exclude each other.
HiveLock lockHive(const std::string& file, mode_t mode, std::string& error) {
    std::string lockPath = file + ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        error = "Cannot open the settings lock " + lockPath + ": " + systemError(errno);
        return {};
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
        if (errno == EINTR) continue;
        error = "Cannot lock the settings file " + file + ": " + systemError(errno);
        ::close(fd);
        return {};
    }
    return HiveLock(fd);
}

std::string parentFolder(const std::string& file) {
    std::size_t slash = file.rfind('/');
    // "hive" gives ".", "/x" gives "/" and "/a/b/c" gives "/a/b".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return file.substr(0, slash);
}

// Creates the missing ancestors first, recursively. Recursion stops at "." or "/", whose parent is
// themselves.
std::string makeFolders(const std::string& dir, mode_t mode) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {};
        return "The settings folder " + dir + " is not a folder";
    }
    std::string parent = parentFolder(dir);
    if (parent != dir) {
        std::string error = makeFolders(parent, mode);
        if (!error.empty()) return error;
    }
    // EEXIST is accepted because another process may create the folder at the same moment.
    if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) {
        return "Cannot create the settings folder " + dir + ": " + systemError(errno);
    }
    return {};
}

LoadOutcome loadHive(const std::string& file, bool lockHeld) {
    LoadOutcome outcome;
    std::string content;
    std::string why;
    bool absent = false;
    if (readHiveFile(file, content, absent, why)) {
        // A missing file is an empty hive with no error.
        if (absent) return outcome;
        ParseResult parsed = parse(content, outcome.root);
        if (parsed.ok) return outcome;
        why = "is damaged (" + parsed.error + ")";
        // parse may have filled part of the tree before failing.
        outcome.root = KeyNode{};
    }
    outcome.error = "The settings file " + file + " " + why;
    std::string movedTo;
    // This reason is reported when the lock is not held and no move is tried.
    std::string moveError = "another program is using the settings";
    if (lockHeld && moveAside(file, movedTo, moveError)) {
        outcome.error += "; it was kept as " + movedTo + " and the settings start empty.";
    } else {
        outcome.error +=
            "; it could not be moved aside (" + moveError + "), so the settings start empty and will not be saved.";
        // flush sees this and refuses to overwrite the bad file.
        outcome.blocked = true;
    }
    return outcome;
}

std::string replaceHive(const std::string& file, const std::string& text, mode_t mode) {
    // A new file left by a crashed writer is stale: we hold the lock.
    platform::removeStaleReplacements(file);
    // Splitting the text lets the hook run while the temporary file is half written. A 10-byte
    // text is written as 5 bytes, then 5.
    const std::size_t half = text.size() / 2;
    platform::ReplaceResult replaced = platform::replaceFileWith(
        file,
        [&](int fd) {
            if (!platform::writeAllTo(fd, std::string_view(text).substr(0, half))) return false;
            runSaveHook(RegistrySaveStage::TempPartlyWritten);
            if (!platform::writeAllTo(fd, std::string_view(text).substr(half))) return false;
            runSaveHook(RegistrySaveStage::TempComplete);
            return true;
        },
        mode);
    // replaced.error is read as an errno value.
    if (!replaced) return "Cannot save the settings file " + file + ": " + systemError(replaced.error);
    return {};
}

void runSaveHook(RegistrySaveStage stage) {
    if (saveHook != nullptr) saveHook(stage);
}

}  // namespace registry_detail
}  // namespace zentorix::platform
