#include "zentorix/platform/safe_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace zentorix::platform {

namespace {

constexpr std::string_view kNewMark = ".zentorix-new-";
// Room for the dot, the mark and the unique part within a file name.
constexpr std::size_t kNameRoom = 200;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that a write to path would change: a symbolic link's target.
std::string resolvedTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string target(real);
    std::free(real);
    return target;
}

std::string uniqueSuffix() {
    static std::mt19937_64 generator{std::random_device{}() ^ static_cast<unsigned long long>(::getpid())};
    char text[17];
    std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFFFull));
    return text;
}

// Creates the new file beside the target; -1 (errno set) when that fails.
int createBeside(const std::string& target, unsigned mode, std::string& created) {
    std::string name = nameOf(target).substr(0, kNameRoom);
    const std::string prefix = folderOf(target) + "/." + name + std::string(kNewMark);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix + uniqueSuffix();
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            created = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void removeStaleReplacements(const std::string& path) {
    const std::string target = resolvedTarget(path);
    const std::string prefix = "." + nameOf(target).substr(0, kNameRoom) + std::string(kNewMark);
    DIR* folder = ::opendir(folderOf(target).c_str());
    if (folder == nullptr) return;
    while (const dirent* entry = ::readdir(folder)) {
        std::string_view name = entry->d_name;
        if (name.starts_with(prefix) && name.size() == prefix.size() + 12) {
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

bool writeAllTo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

ReplaceResult replaceFileWith(const std::string& path, const ContentWriter& write,
                              std::optional<unsigned> newFileMode) {
    if (path.empty()) return {ENOENT};
    const std::string target = resolvedTarget(path);
    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode)) return {EISDIR};

    std::string temporary;
    const bool keepMode = replacing && !newFileMode;
    const int fd = createBeside(target, keepMode ? 0600u : newFileMode.value_or(0666u), temporary);
    if (fd < 0) return {errno};
    int error = 0;
    // The mode given stands whatever the umask.
    const std::optional<unsigned> mode = keepMode ? std::optional<unsigned>(existing.st_mode & 07777) : newFileMode;
    if (mode && ::fchmod(fd, *mode) != 0) error = errno;
    if (error == 0 && !write(fd)) error = errno != 0 ? errno : EIO;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return {error};
    }
    const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

ReplaceResult replaceFile(const std::string& path, std::string_view bytes, std::optional<unsigned> newFileMode) {
    return replaceFileWith(path, [bytes](int fd) { return writeAllTo(fd, bytes); }, newFileMode);
}

ReplaceResult replaceWithCopyOf(const std::string& path, const std::string& source) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return {errno != 0 ? errno : EIO};
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        const int error = errno;
        ::close(in);
        return {error};
    }
    const ReplaceResult result = replaceFileWith(
        path,
        [in](int out) {
            char buffer[64 * 1024];
            for (;;) {
                const ssize_t got = ::read(in, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) return false;
                if (got == 0) return true;
                if (!writeAllTo(out, std::string_view(buffer, static_cast<std::size_t>(got)))) return false;
            }
        },
        static_cast<unsigned>(st.st_mode & 07777));
    ::close(in);
    return result;
}

}  // namespace zentorix::platform
