#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>
#include <utility>

#include "file_io.h"
#include "front_part.h"
#include "working_copy_name.h"
#include "zentorix/platform/file_lock.h"
#include "zentorix/platform/temp_dir.h"
#include "zentorix/store_recovery.h"

namespace zentorix::store {

namespace {

bool processIsGone(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// A copy is whole when its front part reads, holds as many entries and
// groups as its header says, and every record its index names lies inside
// the file: a copy cut off while it was made fails this. (The newest format
// always has its whole front part; only older files may be shorter.)
bool isWholePhonebook(int fd, uint64_t size) {
    FrontPart front;
    if (readFrontPart(fd, front) != 0) return false;
    if (front.fileVersion == 4 && size < kFrontPartSize) return false;
    auto inside = [size](const Slot& slot) {
        return !slot.inUse() || uint64_t{slot.offset} + slot.length <= size;
    };
    auto inUse = [](const std::vector<Slot>& slots) {
        return std::count_if(slots.begin(), slots.end(), [](const Slot& slot) { return slot.inUse(); });
    };
    return inUse(front.individuals) == front.individualCount() && inUse(front.groups) == front.groupCount() &&
           std::all_of(front.individuals.begin(), front.individuals.end(), inside) &&
           std::all_of(front.groups.begin(), front.groups.end(), inside);
}

std::vector<LeftWorkingCopy> scan(const std::string& folder, bool withPartial) {
    std::vector<std::pair<timespec, LeftWorkingCopy>> found;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {};
    while (const dirent* entry = ::readdir(dir)) {
        WorkingCopyName name;
        bool partial = false;
        if (!parseWorkingCopyName(entry->d_name, name)) {
            if (!withPartial || !parsePartialWorkingCopyName(entry->d_name, name)) continue;
            partial = true;
        }
        if (!processIsGone(name.pid)) continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // A working copy in use is locked by its store, even when the pid was reused.
        const bool left = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                          !platform::isLockedElsewhere(fd);
        const bool damaged = left && (partial || !isWholePhonebook(fd, static_cast<uint64_t>(st.st_size)));
        ::close(fd);
        if (!left) continue;
        LeftWorkingCopy copy{folder + "/" + entry->d_name, name.phonebook, name.fullPath, name.pid, name.scratch,
                             partial, damaged};
        found.push_back({st.st_mtim, std::move(copy)});
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec < b.first.tv_sec : a.first.tv_nsec < b.first.tv_nsec;
    });
    std::vector<LeftWorkingCopy> result;
    for (auto& [when, copy] : found) result.push_back(std::move(copy));
    return result;
}

std::string canonical(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string result(real);
    std::free(real);
    return result;
}

void removeSaveFilesBeside(const std::string& phonebook, std::vector<std::string>& removed) {
    for (std::string& file : removeLeftoverSaveFiles(phonebook)) removed.push_back(std::move(file));
}

// The unique temporary files ("tel<pid>-XXXXXX.tmp") of processes that no
// longer run: a run killed between making one and removing it leaves it,
// empty or with a copy it was checking.
void removeLeftTemporaryFiles(const std::string& folder, std::vector<std::string>& removed) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        long pid = 0;
        if (!platform::parseUniqueTempName(entry->d_name, pid) || !processIsGone(pid)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) removed.push_back(folder + "/" + entry->d_name);
    }
    ::closedir(dir);
}

}  // namespace

std::vector<LeftWorkingCopy> findLeftWorkingCopies(const std::string& folder) {
    return scan(folder, false);
}

std::vector<LeftWorkingCopy> findLeftWorkingCopies() {
    const auto folder = platform::privateTempDir();
    return folder.ok() ? findLeftWorkingCopies(folder.path) : std::vector<LeftWorkingCopy>{};
}

std::vector<LeftWorkingCopy> findLeftovers(const std::string& folder) {
    return scan(folder, true);
}

std::vector<std::string> removeLeftoversOf(const std::string& folder, const std::string& phonebook) {
    std::vector<std::string> removed;
    const std::string book = canonical(phonebook);
    for (const LeftWorkingCopy& copy : findLeftovers(folder)) {
        if (!copy.fullPath || copy.phonebook != book) continue;
        if ((copy.partial || copy.damaged || copy.scratch) && ::unlink(copy.path.c_str()) == 0) {
            removed.push_back(copy.path);
        }
    }
    removeSaveFilesBeside(book, removed);
    return removed;
}

std::vector<std::string> removeAllLeftovers(const std::string& folder, const std::vector<std::string>& phonebooks) {
    std::vector<std::string> removed;
    std::set<std::string> books;
    for (const std::string& book : phonebooks) books.insert(canonical(book));
    for (const LeftWorkingCopy& copy : findLeftovers(folder)) {
        if (copy.fullPath) books.insert(copy.phonebook);
        if (::unlink(copy.path.c_str()) == 0) removed.push_back(copy.path);
    }
    for (const std::string& book : books) removeSaveFilesBeside(book, removed);
    // What a compaction of a working copy was writing when its process ended.
    for (std::string& file : removeLeftoverSaveFilesIn(folder)) removed.push_back(std::move(file));
    removeLeftTemporaryFiles(folder, removed);
    return removed;
}

}  // namespace zentorix::store
