#pragma once

#include <QString>

namespace zentorix::language {

// The languages the program knows by name (the settings store this text).
inline constexpr char kJapanese[] = "Japanese";
inline constexpr char kEnglish[] = "English";
inline constexpr char kChineseSimplified[] = "Chinese(Simplified)";

// "Japanese" → "LexpakJP", "English" → "LexpakEG", "Chinese(Simplified)" →
// "LexpakSC" (not shipped: loading it fails); any other text → empty.
QString moduleNameForLanguage(const QString& language);

}  // namespace zentorix::language
