#pragma once

// The value checks that the CSV row checks share: character classes, numbers
// and the plain password rules.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zentorix/interchange/csv/column_rules.h"
#include "zentorix/interchange/seal.h"

namespace zentorix::interchange::csv {

bool isDigit(char c);
// Dial characters: printable ASCII from space to "Z", the backslash, and "^" to "~".
bool isDialCharacter(char c);
bool isCodeCharacter(char c);
bool allOf(std::string_view text, bool (*test)(char));
std::string withoutSpaces(std::string_view text);
// Digits only, at most nine of them, as a number; -1 otherwise.
long numberOf(std::string_view digits);
bool inRange(long value, const CsvColumnRule& rule);
// "K" (or "G") and a number without a leading zero; -1 when the form is wrong.
long idNumberOf(std::string_view value, char letter);
std::size_t utf8Length(char32_t c);
// Values are exchanged on export (1 and 2), so they are exchanged back here.
std::uint8_t commModeFromCsv(long value);
// A plain password as the entry sheet accepts it: P code up to 20 code
// characters, mailbox password up to 4 digits.
bool plainPasswordValid(int fieldCode, std::string_view value);
// A plain password checked by its column's rule: the P code's code characters,
// the mailbox password's digits and spaces within the range (spaces left out).
// Nothing when the value is dropped, with the code to log (0: the value was
// only spaces, which is no password).
std::optional<std::string> plainPasswordByColumnRule(const CsvColumnRule& rule, std::string_view value, int& code);

}  // namespace zentorix::interchange::csv
