#include "file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "save_fault_hook.h"
#include "zentorix/platform/file_lock.h"
#include "zentorix/platform/safe_replace.h"

namespace zentorix::store {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

bool preadAll(int fd, void* buffer, std::size_t size, uint64_t offset) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool pwriteAll(int fd, const void* buffer, std::size_t size, uint64_t offset) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (size > 0) {
        ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool FileImage::load(int fd, uint64_t size) {
    clear();
    if (size > SIZE_MAX / 2) return false;
    platform::LargeBuffer data(static_cast<std::size_t>(size));
    if (!data) return false;
    // One read per large block; preadAll takes what the kernel gives in one call.
    constexpr std::size_t kBlock = 8 << 20;
    for (uint64_t at = 0; at < size;) {
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(kBlock, size - at));
        if (!preadAll(fd, data.data() + at, n, at)) return false;
        at += n;
    }
    data_ = std::move(data);
    size_ = capacity_ = size;
    loaded_ = true;
    return true;
}

void FileImage::clear() {
    data_ = {};
    size_ = capacity_ = 0;
    loaded_ = false;
}

bool FileImage::slice(uint64_t offset, uint64_t length, std::span<const uint8_t>& out) const {
    if (!loaded_ || offset > size_ || length > size_ - offset) return false;
    out = std::span<const uint8_t>(data_.data() + offset, static_cast<std::size_t>(length));
    return true;
}

void FileImage::patch(uint64_t offset, std::span<const uint8_t> bytes) {
    if (!loaded_) return;
    const uint64_t end = offset + bytes.size();
    if (end > capacity_) {
        const uint64_t capacity = std::max<uint64_t>(end, capacity_ + capacity_ / 2);
        platform::LargeBuffer grown(static_cast<std::size_t>(capacity));
        if (!grown) {
            clear();  // nothing half-patched is ever read: the next read loads the file again
            return;
        }
        if (size_ > 0) std::memcpy(grown.data(), data_.data(), static_cast<std::size_t>(size_));
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    if (offset > size_) std::memset(data_.data() + size_, 0, static_cast<std::size_t>(offset - size_));
    if (!bytes.empty()) std::memcpy(data_.data() + offset, bytes.data(), bytes.size());
    size_ = std::max(size_, end);
}

bool copyFileContents(int from, int to) {
    // The working copy of a phonebook is made at its first change; a small
    // buffer copies it at the same speed without a megabyte of fresh pages.
    std::vector<uint8_t> buffer(64 << 10);
    uint64_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!pwriteAll(to, buffer.data(), static_cast<std::size_t>(n), offset)) return false;
        offset += static_cast<uint64_t>(n);
    }
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

// Where the new bytes go: a link's target, so the link survives the save.
std::string resolvedTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string result(real);
    std::free(real);
    return result;
}

mode_t modeForNewFile(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

constexpr std::size_t kWriteChunk = 64 * 1024;

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
    abandon();
}

void AtomicFileWriter::abandon() {
    // The caller may still tell the user why the write failed.
    const int reason = errno;
    fd_.reset();
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    errno = reason;
}

namespace {

// ".<name>.zentorix-save-XXXXXX": hidden, beside the file it replaces, with
// that file's name in it (cut so that the whole fits in a file name).
constexpr std::string_view kSaveMark = ".zentorix-save-";
constexpr std::size_t kUniqueChars = 6;

std::string savePrefix(const std::string& target) {
    const auto slash = target.find_last_of('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    constexpr std::size_t kNameMax = 255;
    name.resize(std::min(name.size(), kNameMax - 1 - kSaveMark.size() - kUniqueChars));
    return "." + name + std::string(kSaveMark);
}

// A shared lock, which a live saver's exclusive lock refuses and which in
// turn keeps a saver from taking a file that is being removed.
bool lockShared(int fd) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

namespace {

// Removes the save files in folder whose name passes isSaveFile and that no saver holds.
std::vector<std::string> removeUnheldSaveFiles(const std::string& folder,
                                               const std::function<bool(std::string_view)>& isSaveFile) {
    std::vector<std::string> removed;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return removed;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isSaveFile(entry->d_name)) continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && lockShared(fd)) {
            // No saver holds it: its process ended before the rename.
            if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) removed.push_back(folder + "/" + entry->d_name);
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

}  // namespace

std::vector<std::string> removeLeftoverSaveFiles(const std::string& target) {
    const std::string prefix = savePrefix(target);
    return removeUnheldSaveFiles(directoryOf(target), [&prefix](std::string_view name) {
        return name.size() == prefix.size() + kUniqueChars && name.starts_with(prefix);
    });
}

std::vector<std::string> removeLeftoverSaveFilesIn(const std::string& folder) {
    return removeUnheldSaveFiles(folder, [](std::string_view name) {
        return name.size() > 1 + kSaveMark.size() + kUniqueChars && name.starts_with('.') &&
               name.substr(name.size() - kUniqueChars - kSaveMark.size(), kSaveMark.size()) == kSaveMark;
    });
}

bool AtomicFileWriter::begin(const std::string& path) {
    beginSaveSteps();
    abandon();
    target_ = resolvedTarget(path);
    removeLeftoverSaveFiles(target_);
    const std::string pattern = directoryOf(target_) + "/" + savePrefix(target_) + std::string(kUniqueChars, 'X');
    // A few tries: a file removed by another saver's cleaning just as it was made is not used.
    for (int attempt = 0; attempt < 3 && !fd_.valid(); ++attempt) {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
        if (!fd.valid()) return false;
        temp_ = name.data();
        struct stat st {};
        // The lock tells every other saver that this file is in use.
        if (platform::lockExclusive(fd.get()) == platform::LockResult::Locked && ::fstat(fd.get(), &st) == 0 &&
            st.st_nlink > 0) {
            fd_ = std::move(fd);
        } else {
            fd.reset();
            ::unlink(temp_.c_str());
            temp_.clear();
        }
    }
    if (!fd_.valid() || ::fchmod(fd_.get(), modeForNewFile(target_)) != 0) {
        abandon();
        return false;
    }
    return true;
}

bool AtomicFileWriter::writeAt(uint64_t offset, std::span<const uint8_t> bytes) {
    if (!fd_.valid()) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t n = std::min(kWriteChunk, bytes.size() - done);
        if (saveStepFails()) {
            pwriteAll(fd_.get(), bytes.data() + done, n / 2, offset + done);  // a short write
            failed_ = true;
            abandon();
            return false;
        }
        if (!pwriteAll(fd_.get(), bytes.data() + done, n, offset + done)) {
            failed_ = true;
            abandon();
            return false;
        }
        done += n;
    }
    return true;
}

bool AtomicFileWriter::commit() {
    if (!fd_.valid()) return false;
    // The replaced file's owner and group stay, as with a write in place: a
    // save by root must not hand a user's phonebook to root. Done last, so a
    // save cut off before here leaves a new file that its own user clears.
    if (struct stat replaced {}; ::stat(target_.c_str(), &replaced) == 0) {
        platform::keepOwnerOf(fd_.get(), replaced.st_uid, replaced.st_gid);
        // A change of owner may clear set-id bits; the mode is set again.
        ::fchmod(fd_.get(), replaced.st_mode & 07777);
    }
    bool ok = !saveStepFails() && ::fsync(fd_.get()) == 0;
    // Renamed while still open and locked, so no other saver takes it for a leftover.
    if (ok && saveStepFails()) ok = false;
    if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) ok = false;
    fd_.reset();
    if (!ok) {
        abandon();
        return false;
    }
    temp_.clear();
    // The rename itself reaches the disk with its folder.
    UniqueFd dir(::open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return true;
}

bool replaceFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    AtomicFileWriter writer;
    return writer.begin(path) && writer.writeAt(0, bytes) && writer.commit();
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace zentorix::store
