/*
 * Makes or finds a per-user temporary folder and checks it before use, then makes and recognises
 * temporary file names that carry the maker's process id. privateTempDir builds the path from
 * TMPDIR and the effective uid for ensurePrivateDir; makeUniqueTempFile's names are the ones
 * parseUniqueTempName reads back.
 */
#include "zentorix/platform/temp_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zentorix::platform {

TempDirResult ensurePrivateDir(const std::string& path) {
    // An existing folder is accepted here and judged by the checks that follow.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return {{}, "Cannot create the temporary folder " + path + ": " + std::strerror(errno)};
    }
    struct stat st {};
    // lstat rather than stat, so a symbolic link at the path fails the directory test instead of
    // being followed.
    if (::lstat(path.c_str(), &st) != 0) {
        return {{}, "Cannot examine the temporary folder " + path + ": " + std::strerror(errno)};
    }
    if (!S_ISDIR(st.st_mode)) {
        return {{}, "The temporary folder " + path + " is not a folder (it may be a link); refusing to use it"};
    }
    if (st.st_uid != ::geteuid()) {
        return {{}, "The temporary folder " + path + " belongs to another user; refusing to use it"};
    }
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
        return {{}, "The temporary folder " + path + " is open to other users (mode " + mode +
                        "); refusing to use it"};
    }
    return {path, {}};
}

TempDirResult privateTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string root = (base != nullptr && *base != '\0') ? base : "/tmp";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return ensurePrivateDir(root + "/zentorix-" + std::to_string(::geteuid()));
}

std::string makeUniqueTempFile(const std::string& dir) {
    // The maker's process id in the name tells a later clean-up whether it still runs.
    std::string pattern = dir + "/tel" + std::to_string(::getpid()) + "-XXXXXX.tmp";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // Suffix length 4 keeps ".tmp" fixed while the six X characters are replaced; the file is
    // created, then closed, and only its name is returned.
    int fd = ::mkstemps(buffer.data(), 4);
    if (fd < 0) return {};
    ::close(fd);
    return std::string(buffer.data());
}

bool parseUniqueTempName(std::string_view name, long& pid) {
    constexpr std::string_view kPrefix = "tel";
    constexpr std::string_view kSuffix = ".tmp";
    constexpr std::size_t kUnique = 6;
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
    name.remove_prefix(kPrefix.size());
    name.remove_suffix(kSuffix.size());
    const std::size_t dash = name.find('-');
    // For "tel1234-ab12cd.tmp" the middle "1234-ab12cd" has its dash at 4 and length 11, giving
    // pid 1234; at most ten digits keep the value within long.
    if (dash == 0 || dash > 10 || dash == std::string_view::npos || name.size() != dash + 1 + kUnique) return false;
    long value = 0;
    for (const char c : name.substr(0, dash)) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pid = value;
    return true;
}

}  // namespace zentorix::platform
