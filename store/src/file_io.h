#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zentorix::store {

// Owns one file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

bool preadAll(int fd, void* buffer, std::size_t size, uint64_t offset);
bool pwriteAll(int fd, const void* buffer, std::size_t size, uint64_t offset);

// Copies a file to a new name; refuses to overwrite an existing file.
bool copyToNewFile(const std::string& from, const std::string& to);

// The folder part of a path ("." when it has none).
std::string directoryOf(const std::string& path);

// Replaces the file at path with bytes so that path always holds either the
// old file or the complete new one: a temporary file in the same folder,
// written, flushed to disk and renamed over path. A symbolic link at path is
// followed, so its target is replaced. False on any failure; path is then as
// it was and no temporary file remains.
bool replaceFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

// Whether two paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace zentorix::store
