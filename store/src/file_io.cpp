#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "save_fault_hook.h"
#include "zentorix/platform/temp_dir.h"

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

bool copyToNewFile(const std::string& from, const std::string& to) {
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) return false;
    UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.valid()) return false;
    bool ok = true;
    std::vector<uint8_t> buffer(1 << 20);
    uint64_t offset = 0;
    for (;;) {
        ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!pwriteAll(out.get(), buffer.data(), static_cast<std::size_t>(n), offset)) {
            ok = false;
            break;
        }
        offset += static_cast<uint64_t>(n);
    }
    if (::close(out.release()) != 0) ok = false;
    if (!ok) ::unlink(to.c_str());
    return ok;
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
    fd_.reset();
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool AtomicFileWriter::begin(const std::string& path) {
    beginSaveSteps();
    abandon();
    target_ = resolvedTarget(path);
    temp_ = platform::makeUniqueTempFile(directoryOf(target_));
    if (temp_.empty()) return false;
    fd_ = UniqueFd(::open(temp_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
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
    bool ok = !saveStepFails() && ::fsync(fd_.get()) == 0;
    if (::close(fd_.release()) != 0) ok = false;
    if (ok && saveStepFails()) ok = false;
    if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) ok = false;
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
