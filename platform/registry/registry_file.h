#pragma once

// Reading, locking and atomically replacing one hive file.

#include <sys/types.h>

#include <string>

#include "registry_tree.h"

namespace zentorix::platform::registry_detail {

// An exclusive open-file-description lock on "<hive>.lock". The hive itself is
// replaced by rename, so its own inode cannot carry the lock.
class HiveLock {
public:
    HiveLock() = default;
    explicit HiveLock(int fd) : fd_(fd) {}
    HiveLock(HiveLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    HiveLock& operator=(HiveLock&&) = delete;
    ~HiveLock();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Waits for the lock; an unheld lock and a reason when the lock file cannot be opened.
HiveLock lockHive(const std::string& file, mode_t mode, std::string& error);

// Creates the folders along dir that are missing, with the given mode.
std::string makeFolders(const std::string& dir, mode_t mode);
std::string parentFolder(const std::string& file);

struct LoadOutcome {
    KeyNode root;
    std::string error;     // for the user; empty when the file was fine or absent
    bool blocked = false;  // a bad file is still in place: saving would overwrite it
};

// Reads and parses the file. A damaged or unreadable file counts as empty and,
// when the caller holds the lock, is moved aside to "<file>.bad" (or .bad.2 ...).
LoadOutcome loadHive(const std::string& file, bool lockHeld);

// Replaces the file whole (see platform::replaceFile); an error text when that fails.
std::string replaceHive(const std::string& file, const std::string& text, mode_t mode);

void runSaveHook(RegistrySaveStage stage);

}  // namespace zentorix::platform::registry_detail
