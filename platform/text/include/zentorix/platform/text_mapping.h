#pragma once

// Case, kana and width mappings of Japanese text, combinable as flags.

#include <string>
#include <string_view>

namespace zentorix::platform {

enum class TextMap : unsigned {
    None = 0,
    Lower = 1u << 0,      // letters to lower case (full-width letters stay full width)
    Hiragana = 1u << 1,   // katakana to hiragana
    Katakana = 1u << 2,   // hiragana to katakana
    HalfWidth = 1u << 3,  // full-width Latin, digits, punctuation and katakana to half width
    FullWidth = 1u << 4,  // half-width ones to full width; ｶﾞ becomes the single ガ
};

constexpr TextMap operator|(TextMap a, TextMap b) {
    return static_cast<TextMap>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr TextMap operator&(TextMap a, TextMap b) {
    return static_cast<TextMap>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool hasFlag(TextMap set, TextMap flag) {
    return (set & flag) != TextMap::None;
}

// The list's sort key and the Search dialog map this way before comparing.
inline constexpr TextMap kSortMapping = TextMap::Lower | TextMap::Katakana | TextMap::FullWidth;
// The incremental search and the comparisons below map this way.
inline constexpr TextMap kMatchMapping = TextMap::Lower | TextMap::Hiragana | TextMap::FullWidth;

// Maps text as the flags ask. Hiragana with Katakana, or HalfWidth with
// FullWidth, is a caller's error (std::invalid_argument). Kana flags leave
// half-width katakana as they are unless FullWidth is also given, as there is
// no half-width hiragana; the long-vowel mark ー belongs to both kana.
std::u16string mapText(std::u16string_view text, TextMap flags);

// Comparisons that ignore case, hiragana/katakana and half/full width.
bool equalsIgnoringCaseKanaWidth(std::u16string_view a, std::u16string_view b);
bool startsWithIgnoringCaseKanaWidth(std::u16string_view text, std::u16string_view prefix);
bool containsIgnoringCaseKanaWidth(std::u16string_view text, std::u16string_view needle);
// Order of the Japanese collation on the texts mapped with kSortMapping, as
// the dialog lists compare: <0, 0 or >0, the same order as their listSortKey
// (text_sort.h), so long lists can sort by precomputed keys instead.
int compareIgnoringCaseKanaWidth(std::u16string_view a, std::u16string_view b);

// For callers that match many rows against one typed text: map each row once
// with kMatchMapping (or kSortMapping) and test the mapped texts with these.
bool startsWithMapped(std::u16string_view mappedText, std::u16string_view mappedPrefix);
bool containsMapped(std::u16string_view mappedText, std::u16string_view mappedNeedle);

}  // namespace zentorix::platform
