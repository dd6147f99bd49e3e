// Japanese names, companies and memos as CP932 byte strings.
#pragma once

#include <span>

namespace zentorix::test_support {

struct NamePart {
    const char* text;      // kanji
    const char* halfKana;  // reading in half-width katakana
    const char* fullKana;  // reading in full-width katakana
    const char* hiragana;  // reading in hiragana
};

extern const std::span<const NamePart> surnames;
extern const std::span<const NamePart> givenNames;
extern const std::span<const NamePart> companies;
extern const std::span<const char* const> departments;
extern const std::span<const char* const> memos;
extern const char* const fullWidthSpace;

}  // namespace zentorix::test_support
