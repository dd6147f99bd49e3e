#pragma once

#include <QString>

namespace zentorix::language {

// The languages the program knows by name (the settings store this text).
inline constexpr char kJapanese[] = "Japanese";
inline constexpr char kEnglish[] = "English";
inline constexpr char kChineseSimplified[] = "Chinese(Simplified)";

// The Language Settings list, in its order. Chinese(Simplified) is known but
// not offered: its module is not shipped.
inline constexpr const char* kOfferedLanguages[] = {kEnglish, kJapanese};

// "Japanese" → "LexpakJP", "English" → "LexpakEG", "Chinese(Simplified)" →
// "LexpakSC" (not shipped: loading it fails); any other text, the empty one
// included, → empty (the Language Settings dialog takes an empty choice as
// Japanese).
QString moduleNameForLanguage(const QString& language);

}  // namespace zentorix::language
