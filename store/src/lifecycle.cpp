// Opening, creating, closing and saving the store.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "api_guard.h"
#include "compaction.h"
#include "front_part.h"
#include "store_state.h"
#include "zentorix/platform/file_lock.h"
#include "zentorix/platform/temp_dir.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

// Another program writing the file holds a lock on it.
int lockOrRefuse(int fd) {
    // A lock seen elsewhere and a lock that cannot be taken both give TL_ERR_IN_USE; any other
    // result of lockExclusive gives 0.
    if (platform::isLockedElsewhere(fd)) return TL_ERR_IN_USE;
    if (platform::lockExclusive(fd) == platform::LockResult::InUse) return TL_ERR_IN_USE;
    return 0;
}

// Takes over the descriptor and loads the front part. A nonzero code resets the store before that
// code is returned.
int adoptOpenFile(Store& store, UniqueFd fd, const char* path, int readOnlyReason) {
    store.path = path;
    store.fd = std::move(fd);
    store.readOnlyReason = readOnlyReason;
    store.phase = Phase::Clean;
    const int code = store.loadFrontPart();
    if (code != 0) resetStore();
    return code;
}

// Set by TL_setOpenPolicy and read by openDataBase: how long a held file is retried, and flags
// such as TL_OPEN_READ_IF_HELD.
struct OpenPolicy {
    uint32_t waitMilliseconds = 0;
    uint32_t flags = 0;
};

OpenPolicy openPolicy;

// These errors mean the file may not be written. Others, such as a missing file, are plain
// failures.
bool refusesWriting(int error) {
    return error == EACCES || error == EROFS || error == EPERM;
}

// A save writes a new file beside the phonebook and renames it over, so a
// folder that cannot be written keeps the phonebook from being saved as surely
// as a file that cannot be written.
int folderRefusal(const char* path) {
    // Any error not in refusesWriting, such as a missing folder, counts as no refusal and gives 0.
    if (::access(directoryOf(path).c_str(), W_OK | X_OK) == 0) return 0;
    return refusesWriting(errno) ? errno : 0;
}

// The holder saved between our open and our lock: what was opened is the
// file its save replaced.
constexpr int kReplacedMeanwhile = 1;

// One try at opening and holding the file: 0, TL_ERR_IN_USE,
// kReplacedMeanwhile or another code. A file that cannot be written opens
// for reading, with the reason noted.
int openOnce(const char* path, UniqueFd& out, int& readOnlyReason) {
    // Read-write is tried first. Only a refusal falls back to read-only, keeping that errno as the
    // reason.
    readOnlyReason = 0;
    UniqueFd fd(::open(path, O_RDWR | O_CLOEXEC));
    if (!fd.valid()) {
        if (!refusesWriting(errno)) return TL_ERR_FILE;
        readOnlyReason = errno;
        fd = UniqueFd(::open(path, O_RDONLY | O_CLOEXEC));
        if (!fd.valid()) return TL_ERR_FILE;
    }
    struct stat opened {};
    // A directory or device at the path is refused in both modes.
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return TL_ERR_FILE;
    if (readOnlyReason == 0) readOnlyReason = folderRefusal(path);
    // Only a writable open is locked and checked for replacement. A read-only open neither writes
    // nor waits for a holder.
    if (readOnlyReason == 0) {
        if (const int code = lockOrRefuse(fd.get()); code != 0) return code;
        struct stat now {};
        // The same device and inode mean the path still names the locked file. Otherwise a save
        // renamed a new file over it after our open, and our lock is on the old one.
        if (::stat(path, &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) {
            return kReplacedMeanwhile;
        }
    }
    out = std::move(fd);
    return 0;
}

// The file as its holder last saved it, for reading: never locked, never written.
int openAsLastSaved(Store& store, const char* path) {
    // EBUSY as the read-only reason tells the caller another program holds the file.
    UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return TL_ERR_FILE;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return TL_ERR_FILE;
    return adoptOpenFile(store, std::move(fd), path, EBUSY);
}

int createDataBase(const char* path) {
    Store& store = theStore();
    if (store.phase != Phase::Closed || path == nullptr) return TL_ERR_GENERAL;
    // Without O_EXCL an existing file opens too. It is truncated only once the lock is held, so a
    // file someone else holds is left intact and reported as TL_ERR_FILE.
    UniqueFd fd(::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) return TL_ERR_FILE;
    if (lockOrRefuse(fd.get()) != 0) return TL_ERR_FILE;
    const std::vector<uint8_t> image = newPhonebookImage();
    // Truncating first leaves no bytes of an older, longer file past the new image.
    if (::ftruncate(fd.get(), 0) != 0 || !pwriteAll(fd.get(), image.data(), image.size(), 0)) return TL_ERR_FILE;
    return adoptOpenFile(store, std::move(fd), path, 0);
}

int openDataBase(const char* path) {
    Store& store = theStore();
    if (store.phase != Phase::Closed || path == nullptr) return TL_ERR_GENERAL;
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed before the first try; a wait of 0 allows a single round.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(openPolicy.waitMilliseconds);
    // A file replaced under us is opened again at once; only a holder is waited for.
    constexpr int kReopenLimit = 100;
    // reopened is never reset, so 100 replacements over the whole wait become TL_ERR_IN_USE.
    for (int reopened = 0;;) {
        UniqueFd fd;
        int readOnlyReason = 0;
        int code = openOnce(path, fd, readOnlyReason);
        if (code == 0) return adoptOpenFile(store, std::move(fd), path, readOnlyReason);
        if (code == kReplacedMeanwhile) {
            if (++reopened < kReopenLimit) continue;
            code = TL_ERR_IN_USE;
        }
        if (code != TL_ERR_IN_USE) return code;
        // This flag opens a held file read-only at once instead of waiting for it.
        if ((openPolicy.flags & TL_OPEN_READ_IF_HELD) != 0) return openAsLastSaved(store, path);
        if (Clock::now() >= deadline) return TL_ERR_IN_USE;
        // The deadline is checked only after a failed try, so one more try follows the last sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The descriptor is released before the working copy is deleted and the store is reset.
void finishClose(Store& store) {
    store.fd.reset();
    if (!store.workPath.empty()) ::unlink(store.workPath.c_str());
    resetStore();
}

int closeDataBase(int16_t discard, uint16_t writerVersion, int16_t format) {
    Store& store = theStore();
    switch (store.phase) {
        case Phase::Closed:
            return TL_ERR_GENERAL;
        case Phase::Switching:
            // Without a working copy there is nothing to save; discarding ends the store.
            if (discard == 0) return TL_ERR_GENERAL;
            finishClose(store);
            return 0;
        default:
            break;
    }
    // A store not in Working phase, or without the write flag, closes without saving.
    if (store.phase == Phase::Working && store.writeFlag && discard == 0) {
        // A refused or failed save returns with the store still open, so the caller can retry or
        // discard.
        if (store.readOnlyReason != 0) return TL_ERR_FILE;
        AtomicFileWriter out;
        if (!out.begin(store.path) || writeCompactedFile(store, writerVersion, format, out) != 0 || !out.commit()) {
            return TL_ERR_GENERAL;
        }
    }
    finishClose(store);
    return 0;
}

int closeAndFileName(const char* newPath, uint32_t flags, uint16_t writerVersion, int16_t format) {
    Store& store = theStore();
    if (!store.isOpen() || newPath == nullptr || *newPath == '\0') return TL_ERR_GENERAL;
    // Bit 2 purges IP fax entries before anything is written; the purge stays in the open store if
    // the save then fails.
    if ((flags & 2) != 0 && purgeIpFaxEntries(store) != 0) return TL_ERR_GENERAL;
    const bool sameAsStore = sameFile(newPath, store.path);
    if (sameAsStore && store.readOnlyReason != 0) return TL_ERR_FILE;
    AtomicFileWriter out;
    if (!out.begin(newPath)) return TL_ERR_FILE;
    // A record that cannot be laid out again is -1; a file that cannot be written is -7.
    const int code = writeCompactedFile(store, writerVersion, format, out);
    if (code != 0 && out.failed()) return TL_ERR_FILE;
    if (code != 0) return TL_ERR_GENERAL;
    if (!out.commit()) return TL_ERR_FILE;
    // The path is copied because finishClose resets the store, path included.
    const std::string oldPath = store.path;
    finishClose(store);
    // Saving under the store's own name must not then delete what was saved.
    if ((flags & 1) == 0 && !sameAsStore) ::unlink(oldPath.c_str());
    return 0;
}

int writeFlag() {
    Store& store = theStore();
    if (!store.isOpen()) return TL_ERR_GENERAL;
    return store.ensureWorkingCopy();
}

}  // namespace

}  // namespace zentorix::store

using namespace zentorix::store;

extern "C" {

int16_t TL_createDataBase(const char* path) {
    return guarded([&] { return createDataBase(path); });
}

int16_t TL_openDataBase(const char* path) {
    return guarded([&] { return openDataBase(path); });
}

// The older entry points pass format 2.
int16_t TL_closeDataBase(int16_t discard, uint16_t writerVersion) {
    return guarded([&] { return closeDataBase(discard, writerVersion, 2); });
}

int16_t TL_closeDataBase2(int16_t discard, uint16_t writerVersion, int16_t format) {
    return guarded([&] { return closeDataBase(discard, writerVersion, format); });
}

int16_t TL_closeAndFileName(const char* newPath, uint32_t flags, uint16_t writerVersion) {
    return guarded([&] { return closeAndFileName(newPath, flags, writerVersion, 2); });
}

int16_t TL_closeAndFileName2(const char* newPath, uint32_t flags, uint16_t writerVersion, int16_t format) {
    return guarded([&] { return closeAndFileName(newPath, flags, writerVersion, format); });
}

int16_t TL_setWriteFlag(void) {
    return guarded([&] { return writeFlag(); });
}

// Not guarded; the policy applies from the next open, and the scratch-copy flag is stored
// separately in scratchWorkingCopies.
int16_t TL_setOpenPolicy(uint32_t waitMilliseconds, uint32_t flags) {
    openPolicy = {waitMilliseconds, flags};
    scratchWorkingCopies = (flags & TL_OPEN_SCRATCH_COPIES) != 0;
    return TL_OK;
}

int16_t TL_getReadOnlyReason(int32_t* reason) {
    return guarded([&] {
        const Store& store = theStore();
        if (!store.isOpen() || reason == nullptr) return TL_ERR_GENERAL;
        *reason = store.readOnlyReason;
        return TL_OK;
    });
}

int16_t TL_getFileVersion(uint16_t* version) {
    return guarded([&] {
        const Store& store = theStore();
        if (!store.isOpen() || version == nullptr) return TL_ERR_GENERAL;
        *version = static_cast<uint16_t>(store.front.fileVersion);
        return TL_OK;
    });
}

int16_t TL_readDataCount(uint16_t* individuals, uint16_t* groups, uint16_t* ipFax) {
    return guarded([&] {
        const Store& store = theStore();
        if (!store.isOpen() || individuals == nullptr || groups == nullptr || ipFax == nullptr) return TL_ERR_GENERAL;
        *individuals = store.front.individualCount();
        *groups = store.front.groupCount();
        *ipFax = store.front.ipFaxCount();
        return TL_OK;
    });
}

// path must hold 260 bytes. It is emptied first, so every failure leaves an empty string, and a
// name too long for it has its new file deleted.
int16_t TL_getTempPathAndName(char* path) {
    return guarded([&] {
        if (path == nullptr) return TL_ERR_GENERAL;
        path[0] = '\0';
        const auto dir = zentorix::platform::privateTempDir();
        if (!dir.ok()) return TL_ERR_GENERAL;
        const std::string name = zentorix::platform::makeUniqueTempFile(dir.path);
        if (name.empty()) return TL_ERR_GENERAL;
        constexpr std::size_t kPathBuffer = 260;
        if (name.size() >= kPathBuffer) {
            ::unlink(name.c_str());
            return TL_ERR_GENERAL;
        }
        std::memcpy(path, name.c_str(), name.size() + 1);
        return TL_OK;
    });
}

// Always returns 0, whether or not a file was deleted.
int16_t TL_deleteTempFile(const char* path) {
    if (path != nullptr) ::unlink(path);
    return 0;
}

}  // extern "C"
