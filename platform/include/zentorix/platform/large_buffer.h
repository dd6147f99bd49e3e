#pragma once

#include <cstddef>
#include <cstdint>

namespace zentorix::platform {

// Bytes for a whole file or a long output. A fresh process pays for every
// 4 KB page it touches the first time (a fault each); a buffer of a megabyte
// or more is therefore placed in memory that the kernel may back with 2 MB
// pages, which turns about 750 faults for a 3 MB phonebook into two; the
// last such buffer given back is kept for the next one. Smaller
// buffers, or a kernel without such pages, get ordinary memory. The contents
// start undefined.
class LargeBuffer {
public:
    LargeBuffer() = default;
    explicit LargeBuffer(std::size_t size);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    // False when the memory could not be had.
    explicit operator bool() const { return data_ != nullptr || size_ == 0; }
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void release();

    uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;  // the whole mapping when the bytes live in one
    std::size_t mappingSize_ = 0;
};

}  // namespace zentorix::platform
