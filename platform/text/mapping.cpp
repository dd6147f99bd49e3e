#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <stdexcept>

#include "icu_services.h"
#include "zentorix/platform/text_mapping.h"

namespace zentorix::platform {

namespace {

using detail::Transform;

void checkFlags(TextMap flags) {
    if (hasFlag(flags, TextMap::Hiragana) && hasFlag(flags, TextMap::Katakana)) {
        throw std::invalid_argument("text mapping: hiragana and katakana together");
    }
    if (hasFlag(flags, TextMap::HalfWidth) && hasFlag(flags, TextMap::FullWidth)) {
        throw std::invalid_argument("text mapping: half width and full width together");
    }
}

// Most list texts in Latin company names, numbers and addresses are plain
// ASCII; they skip ICU. The results equal ICU's (the tests compare both).
std::u16string mapAscii(std::u16string_view text, TextMap flags) {
    std::u16string mapped(text);
    const bool lower = hasFlag(flags, TextMap::Lower);
    const bool fullWidth = hasFlag(flags, TextMap::FullWidth);
    for (char16_t& unit : mapped) {
        if (lower && unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
        if (fullWidth) {
            if (unit == u' ') {
                unit = u'\u3000';
            } else if (unit > u' ' && unit < 0x7F) {
                unit = static_cast<char16_t>(unit - u'!' + u'\uFF01');
            }
        }
    }
    return mapped;
}

}  // namespace

std::u16string mapText(std::u16string_view text, TextMap flags) {
    checkFlags(flags);
    if (std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; })) {
        return mapAscii(text, flags);
    }
    icu::UnicodeString mapped(text.data(), detail::icuLength(text.size()));
    auto& services = detail::TextServices::forThisThread();
    // Widening first joins ｶﾞ into ガ, so the kana step sees whole letters.
    if (hasFlag(flags, TextMap::FullWidth)) services.apply(Transform::HalfToFull, mapped);
    if (hasFlag(flags, TextMap::Hiragana)) services.apply(Transform::KatakanaToHiragana, mapped);
    if (hasFlag(flags, TextMap::Katakana)) services.apply(Transform::HiraganaToKatakana, mapped);
    // Narrowing last, so hiragana made katakana above can become half width.
    if (hasFlag(flags, TextMap::HalfWidth)) services.apply(Transform::FullToHalf, mapped);
    if (hasFlag(flags, TextMap::Lower)) mapped.toLower(icu::Locale::getRoot());
    return std::u16string(mapped.getBuffer(), static_cast<std::size_t>(mapped.length()));
}

}  // namespace zentorix::platform
