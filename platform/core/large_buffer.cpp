#include "zentorix/platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

namespace zentorix::platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

// The last mapping given back, kept for the next buffer it can hold: a
// program that opens phonebook after phonebook then reuses pages already
// made instead of having new ones cleared and faulted in each time.
struct SpareMapping {
    std::mutex lock;
    void* mapping = nullptr;
    std::size_t size = 0;
};

SpareMapping& spare() {
    static SpareMapping kept;
    return kept;
}

// The spare when it holds length bytes without wasting more than as much again.
void* takeSpare(std::size_t length, std::size_t& size) {
    SpareMapping& kept = spare();
    std::lock_guard guard(kept.lock);
    if (kept.mapping == nullptr || kept.size < length || kept.size > 2 * length) return nullptr;
    size = kept.size;
    kept.size = 0;
    return std::exchange(kept.mapping, nullptr);
}

// Keeps the mapping as the spare, in place of (and unmapping) an older one.
void giveBack(void* mapping, std::size_t size) {
    SpareMapping& kept = spare();
    std::lock_guard guard(kept.lock);
    if (kept.mapping != nullptr) ::munmap(kept.mapping, kept.size);
    kept.mapping = mapping;
    kept.size = size;
}

}  // namespace

LargeBuffer::LargeBuffer(std::size_t size) : size_(size) {
    if (size == 0) return;
    if (size >= kMappedFrom && size <= SIZE_MAX - 2 * kHugePage) {
        // One spare huge page lets the bytes start on a 2 MB boundary, where
        // the kernel can use a huge page from the first fault.
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        std::size_t length = rounded + kHugePage;
        void* mapping = takeSpare(length, length);
        if (mapping == nullptr) {
            mapping = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapping == MAP_FAILED) mapping = nullptr;
        }
        if (mapping != nullptr) {
            auto start = reinterpret_cast<std::uintptr_t>(mapping);
            auto aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
            data_ = reinterpret_cast<uint8_t*>(aligned);
#ifdef MADV_HUGEPAGE
            ::madvise(data_, rounded, MADV_HUGEPAGE);  // advice only: without it the pages are ordinary
#endif
            mapping_ = mapping;
            mappingSize_ = length;
            return;
        }
    }
    data_ = new (std::nothrow) uint8_t[size];
}

LargeBuffer::~LargeBuffer() {
    release();
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mappingSize_(std::exchange(other.mappingSize_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappingSize_ = std::exchange(other.mappingSize_, 0);
    }
    return *this;
}

void LargeBuffer::release() {
    if (mapping_ != nullptr) {
        giveBack(mapping_, mappingSize_);
    } else {
        delete[] data_;
    }
    data_ = nullptr;
    size_ = 0;
    mapping_ = nullptr;
    mappingSize_ = 0;
}

}  // namespace zentorix::platform
