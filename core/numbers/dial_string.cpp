#include "zentorix/numbers/dial_string.h"

namespace zentorix::numbers {

namespace {

// The longest outside-line or exchange code taken as a prefix.
constexpr std::size_t kMaxPrefixDigits = 4;

char16_t halfWidth(char16_t c) {
    return c >= u'\uFF01' && c <= u'\uFF5E' ? static_cast<char16_t>(c - 0xFEE0) : c;
}

bool isDigit(char16_t c) {
    c = halfWidth(c);
    return c >= u'0' && c <= u'9';
}

}  // namespace

bool isDialCharacter(char16_t c) {
    switch (halfWidth(c)) {
        case u',':
        case u'P':
        case u'p':
        case u'W':
        case u'w':
        case u'T':
        case u't':
        case u'!':
            return true;
        default:
            return false;
    }
}

DialString splitDialString(std::u16string_view text) {
    DialString parts;
    std::size_t start = 0;
    // Leading dial characters, or a few digits followed by them.
    std::size_t digits = 0;
    while (digits < text.size() && isDigit(text[digits])) ++digits;
    if (digits <= kMaxPrefixDigits && digits < text.size() && isDialCharacter(text[digits])) {
        start = digits;
        while (start < text.size() && isDialCharacter(text[start])) ++start;
    }
    std::size_t end = start;
    while (end < text.size() && !isDialCharacter(text[end])) ++end;
    parts.prefix = std::u16string(text.substr(0, start));
    parts.number = std::u16string(text.substr(start, end - start));
    parts.suffix = std::u16string(text.substr(end));
    return parts;
}

std::u16string withNumber(const DialString& parts, std::u16string_view number) {
    std::u16string text = parts.prefix;
    text += number;
    text += parts.suffix;
    return text;
}

}  // namespace zentorix::numbers
