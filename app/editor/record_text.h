#pragma once

#include "zentorix/platform/text_code_page.h"

#include <QString>
#include <cstring>

namespace zentorix::app {

// Record texts are code-page bytes in fixed buffers; the interface shows
// QString. A buffer without its NUL is bounded by its size.
template <std::size_t N>
QString recordText(const char (&buffer)[N]) {
    std::string_view bytes(buffer, ::strnlen(buffer, N));
    return QString::fromStdU16String(platform::decodeFromCodePage(bytes).text);
}

}  // namespace zentorix::app
