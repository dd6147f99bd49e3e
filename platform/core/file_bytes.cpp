/*
 * Reads a regular file whole into a FileBytes whose buffer is sized from fstat before reading;
 * opening, the size check or allocation failing gives nothing.
 */
#include "zentorix/platform/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zentorix::platform {

std::optional<FileBytes> readWholeFile(const std::string& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    FileBytes file;
    file.buffer_ = LargeBuffer(static_cast<std::size_t>(info.st_size));
    if (!file.buffer_) {
        ::close(fd);
        return std::nullopt;
    }
    while (file.size_ < file.buffer_.size()) {
        const ssize_t n = ::read(fd, file.buffer_.data() + file.size_, file.buffer_.size() - file.size_);
        if (n < 0 && errno == EINTR) continue;
        // End of file or an error ends the loop; size_ keeps the bytes actually read, so a file
        // that shrank yields a shorter view.
        if (n <= 0) break;
        file.size_ += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return file;
}

}  // namespace zentorix::platform
