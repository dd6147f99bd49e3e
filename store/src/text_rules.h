#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zentorix::store {

// Shift-JIS byte classes the library applies to stored texts, whatever the
// system code page is.
bool isSjisLeadByte(uint8_t b);
bool isSjisTrailByte(uint8_t b);

// The text without a last lead byte that has lost its trail byte.
std::string_view withoutTrailingHalf(std::string_view text);

// Index tab 1..11 (kana row, 11 = other) from the first character of a reading.
uint8_t tabOfReading(std::string_view reading);

// Text of a caller's fixed buffer: up to its NUL, never more than size - 1 bytes.
std::string_view bufferText(const char* buffer, std::size_t size);

// Copies text and a NUL into a fixed buffer; false when it does not fit.
bool copyToBuffer(std::string_view text, char* buffer, std::size_t size);

template <std::size_t N>
std::string_view bufferText(const char (&buffer)[N]) {
    return bufferText(buffer, N);
}
template <std::size_t N>
bool copyToBuffer(std::string_view text, char (&buffer)[N]) {
    return copyToBuffer(text, buffer, N);
}

}  // namespace zentorix::store
