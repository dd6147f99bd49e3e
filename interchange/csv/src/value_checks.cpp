/*
 * Small character, number and password checks shared by the CSV row checks: character-class tests
 * combine with allOf, and numberOf, inRange and withoutSpaces combine in
 * plainPasswordByColumnRule, which reports the reason a value is dropped through its code
 * argument.
 */
#include "value_checks.h"

namespace zentorix::interchange::csv {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isDialCharacter(char c) {
    auto b = static_cast<unsigned char>(c);
    return (b >= 0x20 && b <= 0x5A) || b == 0x5C || (b >= 0x5E && b <= 0x7E);
}

bool isCodeCharacter(char c) {
    return isDigit(c) || c == ' ' || c == '#' || c == '*';
}

bool allOf(std::string_view text, bool (*test)(char)) {
    for (char c : text) {
        if (!test(c)) return false;
    }
    return true;
}

std::string withoutSpaces(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') out.push_back(c);
    }
    return out;
}

// At most nine digits keeps every result below 1,000,000,000, so the loop cannot overflow a long.
// Leading zeros are accepted: "007" gives 7, while "" or "12a" give -1.
long numberOf(std::string_view digits) {
    if (digits.empty() || digits.size() > 9) return -1;
    long value = 0;
    for (char c : digits) {
        if (!isDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A negative bound means that side has no limit; with minValue -1 and maxValue 9999, 12000 fails
// and 0 passes.
bool inRange(long value, const CsvColumnRule& rule) {
    if (rule.minValue >= 0 && value < rule.minValue) return false;
    if (rule.maxValue >= 0 && value > rule.maxValue) return false;
    return true;
}

long idNumberOf(std::string_view value, char letter) {
    // The second character is the first digit, so "K07" and "K" give -1 while "K12" gives 12
    // through numberOf.
    if (value.size() < 2 || value[0] != letter || value[1] == '0') return -1;
    return numberOf(value.substr(1));
}

std::size_t utf8Length(char32_t c) {
    // Bytes that a code point takes in UTF-8, by its range; for example 0x20AC falls below 0x10000
    // and takes 3.
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

std::uint8_t commModeFromCsv(long value) {
    if (value == 1) return 2;
    if (value == 2) return 1;
    return static_cast<std::uint8_t>(value);
}

bool plainPasswordValid(int fieldCode, std::string_view value) {
    if (value.empty()) return false;
    // Any other field code falls through to the mailbox rule.
    if (fieldCode == kFieldPCode)
        return value.size() <= static_cast<std::size_t>(kPCodeMaxPlain) && allOf(value, isCodeCharacter);
    return value.size() <= static_cast<std::size_t>(kBoxPasswordMaxPlain) && allOf(value, isDigit);
}

std::optional<std::string> plainPasswordByColumnRule(const CsvColumnRule& rule, std::string_view value, int& code) {
    code = 0;
    // The length limit applies to the raw value, spaces included, before they are stripped.
    if (value.size() > static_cast<std::size_t>(rule.maxLength)) {
        code = kCodeTooLong;
        return std::nullopt;
    }
    if (rule.checkKind == kCheckDigits) {
        if (!allOf(value, [](char c) { return isDigit(c) || c == ' '; })) {
            code = kCodeInvalidCharacters;
            return std::nullopt;
        }
        std::string digits = withoutSpaces(value);
        // Only spaces: dropped with code still 0, which callers read as no password rather than an
        // error.
        if (digits.empty()) return std::nullopt;
        long number = numberOf(digits);
        if (number < 0 || !inRange(number, rule)) {
            code = kCodeOutOfRange;
            return std::nullopt;
        }
        return digits;
    }
    // The code-character path keeps spaces and does no range check.
    if (!allOf(value, isCodeCharacter)) {
        code = kCodeInvalidCharacters;
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace zentorix::interchange::csv
