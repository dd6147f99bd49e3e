/*
 * Copies text into an output string with control bytes, and optionally backslashes and UTF-8 C1
 * controls, turned into visible escapes; one test decides each byte and the loop picks its escape
 * form.
 */
#include "zentorix/platform/control_escape.h"

#include <cstdio>

namespace zentorix::platform {

namespace {

// A 0xC2 counts only when a following byte 0x80..0x9F exists, so the escaper may read text[i + 1]
// without running past the end.
bool needsEscape(std::string_view text, std::size_t i, ControlEscapes escapes) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) return true;
    if (b == '\\') return escapes.backslash;
    return escapes.utf8C1 && b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

}  // namespace

void appendEscapedControls(std::string& out, std::string_view text, ControlEscapes escapes) {
    std::size_t i = 0;
    while (i < text.size() && !needsEscape(text, i, escapes)) ++i;
    out += text.substr(0, i);
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (!needsEscape(text, i, escapes)) {
            out += c;
            continue;
        }
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default: {
                char escaped[8];
                if (static_cast<unsigned char>(c) == 0xC2) {
                    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(text[++i]));
                } else {
                    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
                }
                out += escaped;
            }
        }
    }
}

}  // namespace zentorix::platform
