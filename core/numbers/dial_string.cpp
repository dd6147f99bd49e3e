#include "zentorix/numbers/dial_string.h"

#include <QString>

namespace zentorix::numbers {

namespace {

// The longest outside-line or exchange code taken as a prefix.
constexpr std::size_t kMaxPrefixDigits = 4;

char16_t halfWidth(char16_t c) {
    if (c == u'\u3000') return u' ';
    return c >= u'\uFF01' && c <= u'\uFF5E' ? static_cast<char16_t>(c - 0xFEE0) : c;
}

bool isDigit(char16_t c) {
    c = halfWidth(c);
    return c >= u'0' && c <= u'9';
}

bool isLetter(char16_t c) {
    c = halfWidth(c);
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDialLetter(char16_t c) {
    switch (halfWidth(c)) {
        case u'P':
        case u'p':
        case u'W':
        case u'w':
        case u'T':
        case u't':
            return true;
        default:
            return false;
    }
}

// Written between the digits of a number: blanks, the hyphen and the dashes
// typed in its place, dots, slashes and brackets.
bool isNumberSeparator(char16_t c) {
    switch (halfWidth(c)) {
        case u' ':
        case u'-':
        case u'.':
        case u'/':
        case u'(':
        case u')':
        case u'\u30FC':
        case u'\u2010':
        case u'\u2011':
        case u'\u2015':
        case u'\u2212':
            return true;
        default:
            return false;
    }
}

// Where a number follows a caller-ID prefix ("184", "186") and the blanks
// or hyphens after it, or start when there is none.
std::size_t afterCallerIdPrefix(std::u16string_view text, std::size_t start) {
    std::size_t at = start;
    while (at < text.size() && halfWidth(text[at]) == u' ') ++at;
    if (text.size() - at < 3 || halfWidth(text[at]) != u'1' || halfWidth(text[at + 1]) != u'8' ||
        (halfWidth(text[at + 2]) != u'4' && halfWidth(text[at + 2]) != u'6'))
        return start;
    at += 3;
    while (at < text.size() && isNumberSeparator(text[at]) && halfWidth(text[at]) != u'(') ++at;
    // Only a number dialled with its trunk prefix follows, its area code
    // perhaps in brackets: no number of the Japanese plan begins 1840 or 1860.
    const std::size_t number = at;
    if (at < text.size() && halfWidth(text[at]) == u'(') ++at;
    return at < text.size() && halfWidth(text[at]) == u'0' ? number : start;
}

}  // namespace

bool isDialCharacterAt(std::u16string_view text, std::size_t index) {
    if (index >= text.size()) return false;
    const char16_t c = halfWidth(text[index]);
    if (c == u',' || c == u'!') return true;
    if (!isDialLetter(c)) return false;
    // The whole run of letters around it must be dial letters.
    std::size_t first = index;
    while (first > 0 && isLetter(text[first - 1])) --first;
    std::size_t last = index;
    while (last + 1 < text.size() && isLetter(text[last + 1])) ++last;
    for (std::size_t i = first; i <= last; ++i) {
        if (!isDialLetter(text[i])) return false;
    }
    return true;
}

DialString splitDialString(std::u16string_view text, std::string_view region) {
    DialString parts;
    std::size_t start = 0;
    // Leading dial characters, or a few digits followed by them.
    std::size_t digits = 0;
    while (digits < text.size() && isDigit(text[digits])) ++digits;
    if (digits <= kMaxPrefixDigits && isDialCharacterAt(text, digits)) {
        start = digits;
        while (isDialCharacterAt(text, start)) ++start;
    }
    if (region == "JP") start = afterCallerIdPrefix(text, start);
    // The number: a '+' first, then digits and separators; it ends at its
    // last digit, so blanks and brackets before a tail stay with the tail.
    std::size_t at = start;
    while (at < text.size() && halfWidth(text[at]) == u' ') ++at;
    if (at < text.size() && halfWidth(text[at]) == u'+') ++at;
    std::size_t end = start;
    for (; at < text.size() && (isDigit(text[at]) || isNumberSeparator(text[at])); ++at) {
        if (isDigit(text[at])) end = at + 1;
    }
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

std::string tailKey(std::u16string_view suffix) {
    if (suffix.empty()) return {};
    std::u16string key;
    for (char16_t c : suffix) {
        c = halfWidth(c);
        if (c != u' ') key += c;
    }
    return QString::fromStdU16String(key).toStdString();
}

}  // namespace zentorix::numbers
