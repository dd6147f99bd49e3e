#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "zentorix/platform/large_buffer.h"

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

// The bytes of a file held in memory, read in large blocks: records are then
// taken from here rather than with one read each. Whoever writes the file
// passes the same bytes to patch, so the image stays what the file holds.
class FileImage {
public:
    // Reads the first size bytes of the file; false (and empty) when that fails.
    bool load(int fd, uint64_t size);
    bool loaded() const { return loaded_; }
    void clear();
    uint64_t size() const { return size_; }
    std::span<const uint8_t> bytes() const { return {data_.data(), static_cast<std::size_t>(size_)}; }
    // The bytes [offset, offset + length); false when they are not all inside the image.
    bool slice(uint64_t offset, uint64_t length, std::span<const uint8_t>& out) const;
    // What a write of bytes at offset did to the file (growing it when it ends past the end).
    void patch(uint64_t offset, std::span<const uint8_t> bytes);

private:
    platform::LargeBuffer data_;
    uint64_t size_ = 0;
    uint64_t capacity_ = 0;
    bool loaded_ = false;
};
// Copies every byte of one open file into another, from their starts.
bool copyFileContents(int from, int to);

// The folder part of a path ("." when it has none).
std::string directoryOf(const std::string& path);

// Replaces the file at a path so that the path always holds either the old
// file or the complete new one: a temporary file in the same folder
// (".<name>.zentorix-save-XXXXXX", locked while in use), written, flushed to
// disk and renamed over the path. A symbolic link at the path is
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

// Removes the replacement files of target (see AtomicFileWriter) that no
// saver holds: those left by a process that ended mid-save. Their paths.
std::vector<std::string> removeLeftoverSaveFiles(const std::string& target);
// The same for every file of folder: the save files of whatever file they
// were to replace (a working copy being compacted among them).
std::vector<std::string> removeLeftoverSaveFilesIn(const std::string& folder);

bool replaceFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

// Whether two paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace zentorix::store
