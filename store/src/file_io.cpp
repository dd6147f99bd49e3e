#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

bool writeFlushed(int fd, std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t n = std::min(kWriteChunk, bytes.size() - done);
        if (saveStepFails()) {
            pwriteAll(fd, bytes.data() + done, n / 2, done);  // a short write
            return false;
        }
        if (!pwriteAll(fd, bytes.data() + done, n, done)) return false;
        done += n;
    }
    if (saveStepFails()) return false;
    return ::fsync(fd) == 0;
}

}  // namespace

bool replaceFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    beginSaveSteps();
    const std::string target = resolvedTarget(path);
    const std::string temp = platform::makeUniqueTempFile(directoryOf(target));
    if (temp.empty()) return false;
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    bool ok = fd.valid() && ::fchmod(fd.get(), modeForNewFile(target)) == 0 && writeFlushed(fd.get(), bytes);
    if (fd.valid() && ::close(fd.release()) != 0) ok = false;
    if (ok && saveStepFails()) ok = false;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with its folder.
    UniqueFd dir(::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return true;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace zentorix::store
