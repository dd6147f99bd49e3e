/*
 * Gives tests a private temporary directory and small POSIX file helpers. ScratchDir makes a fresh
 * directory under $TMPDIR (or /tmp). It can point TMPDIR at that directory while the object lives,
 * and on destruction it restores the previous TMPDIR and removes the whole tree. The byte helpers
 * open files with O_CLOEXEC, retry reads and writes interrupted by EINTR, and hold each descriptor
 * in Fd so that every early return closes it. readWholeFile and writeWholeFile wrap the byte
 * versions for strings and drop their error results.
 */
#include "zentorix/test_support/scratch_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zentorix::test_support {

namespace {

// Closes a descriptor when it leaves scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the result, which the destructor cannot do; fd_ becomes -1 first so
    // the destructor does not close the descriptor a second time.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Loops because write may accept fewer bytes than asked: 100 written of 300 advances data by 100
// and leaves 200. A zero or failed write, other than EINTR, returns false.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ScratchDir::ScratchDir(bool redirectTmpdir) {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the trailing XXXXXX in place,
    // so pattern becomes the created path.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zentorix-test-XXXXXX";
    // On failure path_ stays empty, and the destructor then removes nothing.
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    if (redirectTmpdir) {
        // An unset TMPDIR leaves previousTmpdir_ empty, so the destructor unsets the variable
        // instead of restoring a value.
        if (base != nullptr) previousTmpdir_ = base;
        ::setenv("TMPDIR", path_.c_str(), 1);
        redirected_ = true;
    }
}

ScratchDir::~ScratchDir() {
    if (redirected_) {
        if (previousTmpdir_) {
            ::setenv("TMPDIR", previousTmpdir_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    if (!path_.empty()) {
        // Removal errors go to an ignored error_code rather than being thrown from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

std::string ScratchDir::file(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

std::optional<std::vector<char>> readFileBytes(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;
    std::vector<char> bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

bool writeFileBytes(const std::string& path, const std::vector<char>& bytes) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0) return false;
    // fd.close() runs only after a complete write, and its result counts because a write error can
    // surface at close.
    return writeAll(fd.get(), bytes.data(), bytes.size()) && fd.close();
}

bool copyFileBytes(const std::string& from, const std::string& to, bool flush) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return false;
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.get() < 0) return false;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (!writeAll(out.get(), buffer, static_cast<std::size_t>(n))) return false;
    }
    // With flush set, the copy is synced to storage before close; a failed read or write returns
    // early and leaves a partial copy at to.
    if (flush && ::fsync(out.get()) != 0) return false;
    return out.close();
}

std::string readWholeFile(const std::string& path) {
    std::optional<std::vector<char>> bytes = readFileBytes(path);
    // An unreadable file gives an empty string, the same result as an empty file.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void writeWholeFile(const std::string& path, const std::string& content) {
    // The write result is dropped.
    writeFileBytes(path, std::vector<char>(content.begin(), content.end()));
}

}  // namespace zentorix::test_support
