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

// Replaces the file at a path so that the path always holds either the old
// file or the complete new one: a temporary file in the same folder, written,
// flushed to disk and renamed over the path. A symbolic link at the path is
// followed, so its target is replaced. Until commit succeeds the path is as it
// was; a writer that is not committed removes its temporary file.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    bool begin(const std::string& path);
    // Writes at the given offset of the new file.
    bool writeAt(uint64_t offset, std::span<const uint8_t> bytes);
    bool commit();
    // Whether a write to the new file failed (as opposed to its content being refused).
    bool failed() const { return failed_; }

private:
    void abandon();

    std::string target_;
    std::string temp_;
    UniqueFd fd_;
    bool failed_ = false;
};

bool replaceFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

// Whether two paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace zentorix::store
