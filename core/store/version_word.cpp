/*
 * Parses "X.Y.Z" text into the store's version word, and gives the build's own version as word and
 * as text from the ZENTORIX_VERSION_* macros.
 */
#include "zentorix/core/version_word.h"

#include <charconv>

namespace zentorix::core {

uint16_t versionWordFromText(std::string_view version) {
    unsigned parts[3] = {0, 0, 0};
    std::size_t position = 0;
    for (int i = 0; i < 3; ++i) {
        const char* begin = version.data() + position;
        const char* end = version.data() + version.size();
        auto [next, error] = std::from_chars(begin, end, parts[i]);
        // from_chars takes no sign or spaces, so "v1.2.3" or "1.2" gives 0; text after the third
        // number is ignored, e.g. "1.2.3-beta" yields versionWord(1, 2, 3).
        if (error != std::errc() || next == begin) return 0;
        position = static_cast<std::size_t>(next - version.data());
        if (i < 2) {
            if (position >= version.size() || version[position] != '.') return 0;
            ++position;
        }
    }
    return versionWord(parts[0], parts[1], parts[2]);
}

uint16_t programVersionWord() {
    return versionWord(ZENTORIX_VERSION_MAJOR, ZENTORIX_VERSION_MINOR, ZENTORIX_VERSION_PATCH);
}

std::string programVersionText() {
    return std::to_string(ZENTORIX_VERSION_MAJOR) + "." + std::to_string(ZENTORIX_VERSION_MINOR) + "." +
           std::to_string(ZENTORIX_VERSION_PATCH);
}

}  // namespace zentorix::core
