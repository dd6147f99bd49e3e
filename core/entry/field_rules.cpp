/*
 * Holds one byte limit and one character class per RecordField and judges code-page values against
 * them. checkField accepts an empty value first. Otherwise it checks the length, then every byte
 * through takes, then any field-specific value rule: the mailbox range, password length, relay ID,
 * relay list or relay item. The other functions build on these rules: the missing-name and
 * missing-address tests, folding full-width digits in UTF-8, and clearRefusedNumbers, which runs
 * checkField over four number buffers of a KojinRecord and empties the ones it refuses.
 */
#include "zentorix/core/entry/field_rules.h"

#include <algorithm>

namespace zentorix::core::entry {

namespace {

using Characters = FieldCharacters;

// The rule ruleOf returns. bytes is the maximum length checkField allows, and characters picks the
// class used by takes.
struct FieldRule {
    std::size_t bytes;
    Characters characters;
};

FieldRule ruleOf(RecordField field) {
    switch (field) {
        case RecordField::Name:
            return {40, Characters::Text};
        case RecordField::Reading:
            return {80, Characters::Text};
        case RecordField::Affiliation:
            // Two lines of 40 joined by CR LF never need more than 80.
            return {80, Characters::Text};
        case RecordField::CompanyLine:
            return {40, Characters::Text};
        case RecordField::FaxNumber:
            return {100, Characters::Dial};
        case RecordField::IpFaxAddress:
            return {128, Characters::PrintableAscii};
        case RecordField::TelNumber:
            return {32, Characters::Text};
        case RecordField::Email:
            return {256, Characters::Text};
        case RecordField::Memo:
            return {64, Characters::Text};
        case RecordField::FCode:
        case RecordField::PCode:
            return {20, Characters::Code};
        case RecordField::MailboxNumber:
            return {3, Characters::Digits};
        case RecordField::MailboxPassword:
            return {4, Characters::Digits};
        case RecordField::RelayStationId:
            return {2, Characters::Digits};
        case RecordField::RelayNumbers:
            // Twenty items of two characters and nineteen commas.
            return {59, Characters::Relay};
        case RecordField::RelayNumber:
            return {2, Characters::Relay};
    }
    // This is reached only for a value outside the enum. Its limit of 0 makes checkField answer
    // TooLong for any non-empty value.
    return {0, Characters::Text};
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool takes(Characters characters, char c) {
    // Bytes are compared unsigned, so the bytes of double-byte characters (0x80 and above) pass
    // the >= 0x20 test instead of going negative.
    auto byte = static_cast<unsigned char>(c);
    switch (characters) {
        case Characters::Text:
            // Control bytes (a TAB is stored as a space by the store) never
            // belong in a record text.
            return byte >= 0x20 || c == '\t' || c == '\r' || c == '\n';
        case Characters::Dial:
            return byte >= 0x20 && byte <= 0x7E && c != '[' && c != ']';
        case Characters::PrintableAscii:
            return byte >= 0x20 && byte <= 0x7E;
        case Characters::Code:
            return isDigit(c) || c == ' ' || c == '#' || c == '*';
        case Characters::Digits:
            return isDigit(c);
        case Characters::Relay:
            return isDigit(c) || c == ',' || c == '#' || c == '*';
    }
    return false;
}

long digitsValue(std::string_view digits) {
    long value = 0;
    // Callers pass only bytes already checked as digits, so each c - '0' is 0..9. For example,
    // "042" gives 42.
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// Splits the list on commas and checks each item. "1,#2,5*," gives "1", "#2" and "5*", then stops
// because the last comma ends the text. "1,,2" fails on its empty item, and "," alone fails on its
// empty first item.
bool isRelayListValid(std::string_view text) {
    std::size_t items = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        if (!isRelayItemValid(item)) return false;
        // The count is checked after each item, so a 21st valid item refuses the list.
        if (++items > 20) return false;
        if (comma == std::string_view::npos || comma + 1 == text.size()) return true;  // one trailing comma is ignored
        start = comma + 1;
    }
}

}  // namespace

std::size_t fieldByteLimit(RecordField field) {
    return ruleOf(field).bytes;
}

FieldCharacters fieldCharacters(RecordField field) {
    return ruleOf(field).characters;
}

bool takesCharacters(RecordField field, std::string_view bytes) {
    const Characters characters = ruleOf(field).characters;
    return std::all_of(bytes.begin(), bytes.end(), [&](char c) { return takes(characters, c); });
}

bool isRelayItemValid(std::string_view item) {
    // Items of 0 or 3+ characters are refused here, before any digit test.
    if (item.empty() || item.size() > 2) return false;
    if (item == "*" || item == "**") return true;
    std::string digits(item);
    if (digits.front() == '#') {
        // Only "#1".."#9" are accepted: "#0" is refused, and "#" alone already failed the "#" plus
        // digit test by length.
        return digits.size() == 2 && digits[1] >= '1' && digits[1] <= '9';
    }
    if (digits.back() == '*') {
        // "0*" is accepted directly because its reading, "00", would be 0 and fail the 1..99
        // range.
        if (digits.size() == 2 && digits.front() == '0') return true;
        // After this, "9*" is read as "90" and accepted as 90. A star elsewhere, as in "*5", fails
        // the digit test below.
        digits.back() = '0';  // 5* stands for 50
    }
    if (!std::all_of(digits.begin(), digits.end(), isDigit)) return false;
    long value = digitsValue(digits);
    return value >= 1 && value <= 99;
}

FieldVerdict checkField(RecordField field, std::string_view bytes) {
    // Empty is accepted before any rule is looked up, so even a field with a limit of 0 takes it.
    if (bytes.empty()) return FieldVerdict::Accepted;
    const FieldRule rule = ruleOf(field);
    if (bytes.size() > rule.bytes) return FieldVerdict::TooLong;
    if (!takesCharacters(field, bytes)) return FieldVerdict::BadCharacters;
    switch (field) {
        case RecordField::MailboxNumber: {
            // Only digits and at most 3 bytes reach this point, so the value is 0..999 and only
            // "0", "00" or "000" are refused.
            long value = digitsValue(bytes);
            return value >= 1 && value <= 999 ? FieldVerdict::Accepted : FieldVerdict::BadValue;
        }
        case RecordField::MailboxPassword:
            // The password must fill the limit exactly: "123" is BadValue and "1234" is accepted.
            return bytes.size() == rule.bytes ? FieldVerdict::Accepted : FieldVerdict::BadValue;
        case RecordField::RelayStationId:
            // At most two digits arrive here, so only "0" and "00" are refused.
            return digitsValue(bytes) >= 1 ? FieldVerdict::Accepted : FieldVerdict::BadValue;
        case RecordField::RelayNumbers:
            return isRelayListValid(bytes) ? FieldVerdict::Accepted : FieldVerdict::BadValue;
        case RecordField::RelayNumber:
            return isRelayItemValid(bytes) ? FieldVerdict::Accepted : FieldVerdict::BadValue;
        default:
            return FieldVerdict::Accepted;
    }
}

bool isNameMissing(std::string_view bytes) {
    // An empty value also counts as missing, since all_of over no bytes is true.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' '; });
}

bool isAddressMissing(std::string_view bytes, std::uint8_t addressType) {
    // A nonzero type only needs one non-space byte; type 0 needs at least one ASCII digit, so "P-
    // " is missing.
    if (addressType != 0) return isNameMissing(bytes);
    return std::none_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isNumberField(RecordField field) {
    switch (field) {
        case RecordField::FCode:
        case RecordField::PCode:
        case RecordField::MailboxNumber:
        case RecordField::MailboxPassword:
        case RecordField::RelayStationId:
        case RecordField::RelayNumbers:
        case RecordField::RelayNumber:
            return true;
        default:
            return false;
    }
}

std::string foldFullWidthDigits(std::string_view utf8) {
    // U+FF03 "#", U+FF0A "*", U+FF0C ",", U+FF10..U+FF19 digits: EF BC 83,
    // EF BC 8A, EF BC 8C, EF BC 90..99 in UTF-8.
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        // at + 2 < size guarantees all three bytes exist. Full-width "１２" (EF BC 91 EF BC 92)
        // becomes "12".
        if (at + 2 < utf8.size() && utf8[at] == '\xEF' && utf8[at + 1] == '\xBC') {
            auto third = static_cast<unsigned char>(utf8[at + 2]);
            char folded = '\0';
            if (third >= 0x90 && third <= 0x99) folded = static_cast<char>('0' + (third - 0x90));
            if (third == 0x83) folded = '#';
            if (third == 0x8A) folded = '*';
            if (third == 0x8C) folded = ',';
            // Other EF BC sequences, and a truncated one at the end, are copied byte by byte
            // unchanged.
            if (folded != '\0') {
                out.push_back(folded);
                at += 2;
                continue;
            }
        }
        out.push_back(utf8[at]);
    }
    return out;
}

std::vector<RecordField> clearRefusedNumbers(KojinRecord& record) {
    struct NumberField {
        RecordField field;
        char* buffer;
        std::size_t size;
    };
    const NumberField fields[] = {
        {RecordField::FCode, record.fCode, sizeof record.fCode},
        {RecordField::MailboxNumber, record.boxId, sizeof record.boxId},
        {RecordField::RelayStationId, record.relayId, sizeof record.relayId},
        {RecordField::RelayNumbers, record.broadcastNumbers, sizeof record.broadcastNumbers},
    };
    std::vector<RecordField> cleared;
    for (const NumberField& number : fields) {
        // The length stops at the first NUL or at the buffer's size, so a full buffer without a
        // NUL is still bounded.
        std::string_view bytes(number.buffer,
                               std::find(number.buffer, number.buffer + number.size, '\0') - number.buffer);
        // Empty buffers count as Accepted, so they are never reported as cleared.
        if (checkField(number.field, bytes) == FieldVerdict::Accepted) continue;
        std::fill(number.buffer, number.buffer + number.size, '\0');
        cleared.push_back(number.field);
    }
    // Kind 1 relies on boxId and kind 2 on relayId. If that buffer is empty, whether it was just
    // cleared or empty already, the kind drops to 0.
    if (record.detailKind == 1 && record.boxId[0] == '\0') record.detailKind = 0;
    if (record.detailKind == 2 && record.relayId[0] == '\0') record.detailKind = 0;
    return cleared;
}

}  // namespace zentorix::core::entry
