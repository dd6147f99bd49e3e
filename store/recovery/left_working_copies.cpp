#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include "working_copy_name.h"
#include "zentorix/platform/file_lock.h"
#include "zentorix/platform/temp_dir.h"
#include "zentorix/store_recovery.h"

namespace zentorix::store {

namespace {

bool processIsGone(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::vector<LeftWorkingCopy> findLeftWorkingCopies(const std::string& folder) {
    std::vector<std::pair<timespec, LeftWorkingCopy>> found;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {};
    while (const dirent* entry = ::readdir(dir)) {
        WorkingCopyName name;
        if (!parseWorkingCopyName(entry->d_name, name) || !processIsGone(name.pid)) continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // A working copy in use is locked by its store, even when the pid was reused.
        const bool left = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                          !platform::isLockedElsewhere(fd);
        ::close(fd);
        if (!left) continue;
        found.push_back({st.st_mtim, {folder + "/" + entry->d_name, name.phonebook, name.fullPath, name.pid}});
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec < b.first.tv_sec : a.first.tv_nsec < b.first.tv_nsec;
    });
    std::vector<LeftWorkingCopy> result;
    for (auto& [when, copy] : found) result.push_back(std::move(copy));
    return result;
}

std::vector<LeftWorkingCopy> findLeftWorkingCopies() {
    const auto folder = platform::privateTempDir();
    return folder.ok() ? findLeftWorkingCopies(folder.path) : std::vector<LeftWorkingCopy>{};
}

}  // namespace zentorix::store
