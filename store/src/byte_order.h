#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zentorix::store {

// Every number in a phonebook file is little-endian, whatever the host is.
inline uint16_t loadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t loadU32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline void storeU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void storeU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Builds a record: a fixed part patched in place, then texts appended.
class RecordBuilder {
public:
    explicit RecordBuilder(std::size_t fixedSize) : bytes_(fixedSize, 0) {}
    uint8_t* at(std::size_t offset) { return bytes_.data() + offset; }
    std::size_t size() const { return bytes_.size(); }
    void putU16(std::size_t offset, uint16_t v) { storeU16(at(offset), v); }
    void putBytes(std::size_t offset, std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) bytes_[offset + i] = static_cast<uint8_t>(text[i]);
    }
    // Appends text (TAB stored as space) and its NUL; returns where it starts.
    uint16_t appendText(std::string_view text) {
        const std::size_t start = bytes_.size();
        for (char c : text) bytes_.push_back(c == '\t' ? uint8_t{' '} : static_cast<uint8_t>(c));
        bytes_.push_back(0);
        return static_cast<uint16_t>(start);
    }
    void appendU16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void appendRaw(const uint8_t* data, std::size_t n) { bytes_.insert(bytes_.end(), data, data + n); }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace zentorix::store
