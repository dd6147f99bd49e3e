#include "zentorix/platform/safe_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string_view>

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

constexpr std::size_t kUniqueChars = 12;

// The maker's process id, then a random part: "<pid>-<12 hex digits>".
std::string uniqueSuffix() {
    static std::mt19937_64 generator{std::random_device{}() ^ static_cast<unsigned long long>(::getpid())};
    char text[40];
    std::snprintf(text, sizeof text, "%ld-%012llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFFFull));
    return text;
}

bool isHexDigits(std::string_view text) {
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// What follows the prefix in the name of a new file: the maker's process id
// (0 for the names of older writers, which carry none); nothing when the
// rest is not of that form.
std::optional<long> makerOf(std::string_view rest) {
    if (rest.size() == kUniqueChars && isHexDigits(rest)) return 0;
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 10) return std::nullopt;
    const std::string_view pid = rest.substr(0, dash);
    const std::string_view unique = rest.substr(dash + 1);
    if (pid.find_first_not_of("0123456789") != std::string_view::npos || unique.size() != kUniqueChars ||
        !isHexDigits(unique)) {
        return std::nullopt;
    }
    return std::strtol(std::string(pid).c_str(), nullptr, 10);
}

bool processIsGone(long pid) {
    return pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::string newFilePrefix(const std::string& target) {
    return "." + nameOf(target).substr(0, kNameRoom) + std::string(kNewMark);
}

// Removes the new files of target whose maker the test accepts (given its
// process id, 0 when the name has none). Whoever owns such a file (a writer
// as root gives it the replaced file's owner), a maker that has ended no
// longer needs it.
void removeNewFilesOf(const std::string& target, bool (*stale)(long pid)) {
    const std::string prefix = newFilePrefix(target);
    DIR* folder = ::opendir(folderOf(target).c_str());
    if (folder == nullptr) return;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        const std::optional<long> maker = makerOf(name.substr(prefix.size()));
        if (!maker || !stale(*maker)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

// Creates the new file beside the target; -1 (errno set) when that fails.
int createBeside(const std::string& target, unsigned mode, std::string& created) {
    const std::string prefix = folderOf(target) + "/" + newFilePrefix(target);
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
    removeNewFilesOf(resolvedTarget(path), [](long) { return true; });
}

void keepOwnerOf(int fd, uid_t owner, gid_t group) {
    if (owner == ::geteuid() && group == ::getegid()) return;
    // Refused unless the process may give files away; then at least the group,
    // which a member of it may set.
    if (::fchown(fd, owner, group) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), group);
    }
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

    // What killed writers of this file left is cleared before a new one is made.
    removeNewFilesOf(target, processIsGone);

    std::string temporary;
    const bool keepMode = replacing && !newFileMode;
    const int fd = createBeside(target, keepMode ? 0600u : newFileMode.value_or(0666u), temporary);
    if (fd < 0) return {errno};
    int error = 0;
    // The mode given stands whatever the umask.
    const std::optional<unsigned> mode = keepMode ? std::optional<unsigned>(existing.st_mode & 07777) : newFileMode;
    // Owner first: a change of owner may clear set-id bits that the mode then restores.
    if (replacing) keepOwnerOf(fd, existing.st_uid, existing.st_gid);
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
    return replaceFileWith(
        path, [bytes](int fd) { return writeAllTo(fd, bytes); }, newFileMode);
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
