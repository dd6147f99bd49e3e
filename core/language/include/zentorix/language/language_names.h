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

// The language for a locale name: Japanese for "ja", "ja_JP.UTF-8" and the
// like, English for any other, the empty one and "C" included.
QString languageForLocale(const QString& locale);
// The language the user's locale asks for: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty decides, as for any program's messages.
QString languageFromEnvironment();

}  // namespace zentorix::language
