#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "zentorix/platform/large_buffer.h"

namespace zentorix::platform {

// A whole file's bytes, held in a LargeBuffer.
class FileBytes {
public:
    std::string_view view() const { return {reinterpret_cast<const char*>(buffer_.data()), size_}; }
    operator std::string_view() const { return view(); }  // NOLINT: stands in for the text it holds
    std::size_t size() const { return size_; }

private:
    friend std::optional<FileBytes> readWholeFile(const std::string& path, std::size_t maxBytes);
    LargeBuffer buffer_;
    std::size_t size_ = 0;
};

// Nothing when the path is not a regular file, cannot be read or holds more
// than maxBytes. A file that shrinks while it is read gives what was there.
std::optional<FileBytes> readWholeFile(const std::string& path, std::size_t maxBytes);

}  // namespace zentorix::platform
