#pragma once

// The obfuscated form in which older CSV files carry passwords: base64 text
// whose letters are rotated by 13 places. It hides nothing; it is read only
// to seal the value it holds.

#include <optional>
#include <string>
#include <string_view>

namespace zentorix::interchange::csv {

inline constexpr std::size_t kMaxLegacyPasswordLength = 1024;

// True when every byte is a letter, digit, "+", "/" or "=".
bool isBase64Text(std::string_view text);

// The plain value, or nothing when the text is longer than 1024 characters,
// not a multiple of 4 long, holds other characters, fails to decode or
// decodes to nothing.
std::optional<std::string> decodeLegacyPassword(std::string_view text);

// The obfuscated form of a plain value (tests and fixtures write old files).
std::string encodeLegacyPassword(std::string_view plain);

}  // namespace zentorix::interchange::csv
