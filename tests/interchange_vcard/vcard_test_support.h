// Helpers of the vCard tests: code-page text and quoted-printable bytes.
#pragma once

#include <string>
#include <string_view>

#include "zentorix/platform/text_code_page.h"

namespace zentorix::vcard_testing {

// UTF-8 source text in Shift-JIS (code page 932).
inline std::string sjis(std::string_view utf8) {
    return platform::encodeUtf8ToCodePage(utf8, 932).bytes;
}

// Every byte as =XX, as phones write non-ASCII text.
inline std::string quotedPrintable(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += '=';
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

// Lines joined with CR LF, one after the last.
inline std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) {
        out.append(line);
        out += "\r\n";
    }
    return out;
}

}  // namespace zentorix::vcard_testing
