#pragma once

#include <QString>
#include <cstring>
#include <string_view>

#include "zentorix/platform/text_code_page.h"

namespace zentorix::list {

// Record texts are code-page bytes in fixed buffers; the interface shows
// QString. A buffer without its NUL is bounded by its size.
template <std::size_t N>
std::string_view recordBytes(const char (&buffer)[N]) {
    return std::string_view(buffer, ::strnlen(buffer, N));
}

inline QString decodeText(std::string_view bytes) {
    return QString::fromStdU16String(platform::decodeFromCodePage(bytes).text);
}

template <std::size_t N>
QString recordText(const char (&buffer)[N]) {
    return decodeText(recordBytes(buffer));
}

}  // namespace zentorix::list
