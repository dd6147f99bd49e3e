#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zentorix::core {

// The 16-bit version word handed to every store close and group write:
// high byte (major * 16) | minor, low byte patch mod 256.
constexpr uint16_t versionWord(unsigned major, unsigned minor, unsigned patch) {
    return static_cast<uint16_t>((((major * 16u) | minor) * 256u + (patch % 256u)) & 0xFFFFu);
}

// The same from a "X.Y.Z" product version text; 0 when it has no such form.
uint16_t versionWordFromText(std::string_view version);

// This program's own word, from the project version it was built with.
uint16_t programVersionWord();
// This program's version as people read it, "X.Y.Z".
std::string programVersionText();

}  // namespace zentorix::core
