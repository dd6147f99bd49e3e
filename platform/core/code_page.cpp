/*
 * Takes the code page for byte texts from the environment once, and walks texts from their start
 * with that page's lead-byte ranges, so a cut never keeps half of a double-byte character.
 */
#include "zentorix/platform/code_page.h"

#include <cstdlib>

namespace zentorix::platform {

int ansiCodePage() {
    static const int codePage = [] {
        const char* value = std::getenv("ZENTORIX_CODEPAGE");
        if (value == nullptr || *value == '\0') return 932;
        char* end = nullptr;
        long number = std::strtol(value, &end, 10);
        // Only a whole decimal number from 1 to 65535 is taken; "936x", "0" or "70000" fall back
        // to 932.
        return (end != value && *end == '\0' && number > 0 && number < 65536) ? static_cast<int>(number) : 932;
    }();
    return codePage;
}

bool isLeadByte(unsigned char byte, int codePage) {
    switch (codePage) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;  // single-byte code pages
    }
}

std::size_t lengthWithoutTrailingHalf(std::string_view text, int codePage) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (isLeadByte(static_cast<unsigned char>(text[i]), codePage)) {
            // With 932, "ab\x82" stops here at 2, dropping the lone lead byte.
            if (i + 1 >= text.size()) return i;  // lead byte without its trail byte
            i += 2;
        } else {
            ++i;
        }
    }
    return text.size();
}

}  // namespace zentorix::platform
