#pragma once

// Conversion between the ANSI code page of record texts and Unicode.
// Characters the code page cannot hold are reported, never silently replaced,
// so that callers can refuse such text with a message naming the field.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/platform/code_page.h"

namespace zentorix::platform {

// A character that could not be converted: where it starts in the input (in
// the input's code units: UTF-16 units, UTF-8 bytes or code-page bytes) and
// what it is (U+FFFD for malformed input).
struct Unconvertible {
    std::size_t offset = 0;
    char32_t character = 0;

    friend bool operator==(const Unconvertible&, const Unconvertible&) = default;
};

// What to write in place of a character the code page cannot hold.
enum class Unmappable {
    Omit,        // nothing: the bytes hold only what could be converted
    Substitute,  // '?', as the system conversion does by default
};

struct EncodedText {
    std::string bytes;
    std::vector<Unconvertible> unconvertible;

    bool complete() const { return unconvertible.empty(); }
};

// Decoded text; bytes that are malformed or unassigned in the code page
// become U+FFFD and are listed by their byte offset.
template <typename String>
struct DecodedText {
    String text;
    std::vector<Unconvertible> unconvertible;

    bool complete() const { return unconvertible.empty(); }
};

// Whether the code page has a converter (e.g. 932, 1252); the conversions
// throw std::invalid_argument for one that has not.
bool isCodePageSupported(int codePage);

EncodedText encodeToCodePage(std::u16string_view text, int codePage, Unmappable unmappable = Unmappable::Omit);
EncodedText encodeUtf8ToCodePage(std::string_view utf8, int codePage, Unmappable unmappable = Unmappable::Omit);
DecodedText<std::u16string> decodeFromCodePage(std::string_view bytes, int codePage);
DecodedText<std::string> decodeCodePageToUtf8(std::string_view bytes, int codePage);

// The same in the code page of the setting (ansiCodePage()).
inline EncodedText encodeToCodePage(std::u16string_view text, Unmappable unmappable = Unmappable::Omit) {
    return encodeToCodePage(text, ansiCodePage(), unmappable);
}
inline EncodedText encodeUtf8ToCodePage(std::string_view utf8, Unmappable unmappable = Unmappable::Omit) {
    return encodeUtf8ToCodePage(utf8, ansiCodePage(), unmappable);
}
inline DecodedText<std::u16string> decodeFromCodePage(std::string_view bytes) {
    return decodeFromCodePage(bytes, ansiCodePage());
}
inline DecodedText<std::string> decodeCodePageToUtf8(std::string_view bytes) {
    return decodeCodePageToUtf8(bytes, ansiCodePage());
}

// Whether the bytes are text: every byte sequence is a character of the code
// page, and none is a control character other than tab, CR and LF. Binary
// data or a file in another encoding fails this almost at once.
bool isCodePageText(std::string_view bytes, int codePage);
// The same for UTF-8: well formed, no control character but tab, CR and LF.
bool isUtf8Text(std::string_view bytes);

// The lead-byte test itself is isLeadByte() of code_page.h.

// A control byte: below 0x20, or DEL. No code page used for records has one
// inside a double-byte character, so the test works byte by byte.
constexpr bool isControlByte(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
}
// Record texts hold no control bytes (a file must not drive a terminal or
// split a line of a listing): each becomes a space. How many were replaced.
std::size_t replaceControlBytes(std::string& text);

// The longest prefix of at most `limit` bytes that does not end in the middle
// of a double-byte character (a 40-byte name holds 20 kanji, not 19.5).
std::string_view cutToByteLimit(std::string_view bytes, std::size_t limit, int codePage);
inline std::string_view cutToByteLimit(std::string_view bytes, std::size_t limit) {
    return cutToByteLimit(bytes, limit, ansiCodePage());
}

}  // namespace zentorix::platform
