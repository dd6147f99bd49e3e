/*
 * Turns parsed CSV rows into checked KojinRecords, with coded notes per column, for the phonebook
 * layout and for mapped layouts whose columns are given by field codes. Each row first passes
 * firstNonTextField, then applyColumn handles each column under its CsvColumnRule. The value is
 * converted to the code page, checked by the rule's check kind and written to the record. Fax and
 * IP fax values are the exception: RowState holds them until finishRow picks the address type and
 * checks the required address. Used ids are remembered by the CsvRowCheck across all the rows it
 * checks.
 */
#include "zentorix/interchange/csv/row_check.h"

#include <map>
#include <mutex>
#include <optional>
#include <span>

#include "value_checks.h"
#include "zentorix/core/entry/field_rules.h"
#include "zentorix/interchange/csv/legacy_password.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::csv {

namespace {

// The record's text fields that a column fills as it stands.
struct RecordTextField {
    // The field code that the column rule carries.
    std::uint16_t fieldCode;
    // Returns that field's fixed char array in the record as a span.
    std::span<char> (*field)(KojinRecord&);
};

// Fields filled by setField with the checked value. Fields that need other handling are absent
// here and go to the switch in applyColumn.
constexpr RecordTextField kRecordTextFields[] = {
    {kFieldName, [](KojinRecord& r) { return std::span<char>(r.name); }},
    {kFieldReading, [](KojinRecord& r) { return std::span<char>(r.reading); }},
    {kFieldAffiliation, [](KojinRecord& r) { return std::span<char>(r.affiliation); }},
    {kFieldSpeedDial, [](KojinRecord& r) { return std::span<char>(r.speedDial); }},
    {kFieldTelNumber, [](KojinRecord& r) { return std::span<char>(r.telNumber); }},
    {kFieldEmail, [](KojinRecord& r) { return std::span<char>(r.email); }},
    {kFieldMemo, [](KojinRecord& r) { return std::span<char>(r.memo); }},
    {kFieldFCode, [](KojinRecord& r) { return std::span<char>(r.fCode); }},
    {kFieldBoxId, [](KojinRecord& r) { return std::span<char>(r.boxId); }},
    {kFieldRelayId, [](KojinRecord& r) { return std::span<char>(r.relayId); }},
};

// Linear search. nullopt means the field code is not a plain text field.
std::optional<std::span<char>> recordTextField(std::uint16_t fieldCode, KojinRecord& record) {
    for (const RecordTextField& entry : kRecordTextFields) {
        if (entry.fieldCode == fieldCode) return entry.field(record);
    }
    return std::nullopt;
}

}  // namespace

// A row is refused when any note is above kRefuse.
bool CheckedRow::refused() const {
    for (const CodedColumn& coded : codes) {
        if (coded.code > kRefuse) return true;
    }
    return false;
}

// The whole value is encoded in one go when it can be. Otherwise the runs between unconvertible
// characters are encoded one by one, and each such character becomes one replacement byte.
// Example: for "aXb", where a three-byte X at offset 1 is missing from the code page, "a" is
// encoded, the replacement is added, at moves to 4, and "b" follows. Reports out of order or past
// the end are skipped.
ConvertedField utf8ToCodePage(std::string_view utf8, int codePage, char replacement) {
    platform::EncodedText encoded = platform::encodeUtf8ToCodePage(utf8, codePage);
    if (encoded.complete()) return {std::move(encoded.bytes), false};
    ConvertedField out;
    out.lossy = true;
    std::size_t at = 0;
    for (const platform::Unconvertible& bad : encoded.unconvertible) {
        if (bad.offset < at || bad.offset > utf8.size()) continue;
        out.bytes += platform::encodeUtf8ToCodePage(utf8.substr(at, bad.offset - at), codePage).bytes;
        out.bytes.push_back(replacement);
        std::size_t length = utf8Length(bad.character);
        // Malformed bytes are reported as U+FFFD; skip one byte of them at a time.
        if (bad.character == 0xFFFD && utf8.substr(bad.offset, 3) != "\xEF\xBF\xBD") length = 1;
        at = std::min(utf8.size(), bad.offset + length);
    }
    out.bytes += platform::encodeUtf8ToCodePage(utf8.substr(at), codePage).bytes;
    return out;
}

// Returns the words that may open a fax number to give its line type 0, 1 or 2. The three English
// words are always present. The three further words are added only when the code page can hold
// each one whole. The list is built once per code page under the mutex and kept; std::map nodes
// never move and none is erased, so the returned reference stays valid.
const std::vector<LineTypeWord>& lineTypeWords(int codePage) {
    static std::mutex mutex;
    static std::map<int, std::vector<LineTypeWord>> cache;
    std::lock_guard lock(mutex);
    auto found = cache.find(codePage);
    if (found != cache.end()) return found->second;
    std::vector<LineTypeWord> words{{"[Outside Line]", 0}, {"[Extension]", 1}, {"[None]", 2}};
    const std::pair<const char*, std::uint8_t> japanese[] = {
        {"[\u5916\u7DDA]", 0}, {"[\u5185\u7DDA]", 1}, {"[\u3057\u306A\u3044]", 2}};
    for (const auto& [utf8, lineType] : japanese) {
        platform::EncodedText encoded = platform::encodeUtf8ToCodePage(utf8, codePage);
        if (encoded.complete()) words.push_back({encoded.bytes, lineType});
    }
    return cache.emplace(codePage, std::move(words)).first->second;
}

CsvRowCheck::CsvRowCheck(RowCheckSettings settings) : settings_(settings) {}

// Check kinds none and unchecked are treated as free text.
std::string CsvRowCheck::toCodePage(std::string_view value, const CsvColumnRule& rule, RowState& state) const {
    const bool text = rule.checkKind == kCheckNone || rule.checkKind == kCheckUnchecked;
    std::string bytes(value);
    bool changed = false;
    if (settings_.utf8) {
        // A character the code page cannot hold: "?" in free text, and a byte
        // every other check refuses, so those columns treat it as invalid.
        ConvertedField converted = utf8ToCodePage(value, settings_.codePage, text ? '?' : '\x7F');
        bytes = std::move(converted.bytes);
        changed = converted.lossy;
    }
    // NUL becomes a space only in free text. Other columns keep it so their own checks refuse it.
    if (text) {
        for (char& c : bytes) {
            if (c == '\0') {
                c = ' ';
                changed = true;
            }
        }
    }
    // Only free text gets this warning here. In other columns the substituted byte 0x7F fails the
    // column's own check.
    if (changed && text) state.add(rule, kCodeInvalidCharacters);
    return bytes;
}

// Order matters here. Once the relay limit is reached, later relay columns are skipped. An empty
// value is settled before any other check. Fax, IP fax and password columns leave through their
// own handlers before the length rule applies.
void CsvRowCheck::applyColumn(const CsvColumnRule& rule, std::string_view raw, RowState& state) {
    if (rule.checkKind == kCheckRelayNumber && state.relayStopped) return;
    std::string value = toCodePage(raw, rule, state);
    const bool required = rule.mayBeEmpty == 0;
    const bool addressColumn = rule.fieldCode == kFieldFaxNumber || rule.fieldCode == kFieldIpFax;

    if (value.empty()) {
        // Which of fax number and IP fax address is required depends on the
        // address type; that is settled when the row is complete.
        if (required && !addressColumn) state.add(rule, kRefuse + kCodeRequiredValueMissing);
        return;
    }
    // These flags are set before the value is checked, so an address that was given but refused
    // still counts as given in finishRow.
    if (rule.fieldCode == kFieldFaxNumber) state.faxGiven = true;
    if (rule.fieldCode == kFieldIpFax) state.ipFaxGiven = true;
    if (rule.fieldCode == kFieldFaxNumber && rule.checkKind == kCheckFaxWithLineType) {
        applyFax(rule, std::move(value), state);
        return;
    }
    if (rule.fieldCode == kFieldPCode || rule.fieldCode == kFieldBoxPassword) {
        applyPassword(rule, std::move(value), state);
        return;
    }
    // Example with maxLength 20 and a 25-byte value: kTooLongRefuse refuses the row. kTooLongDrop
    // warns and leaves the value out, refusing only a required column. Any other setting warns and
    // keeps the first 20 bytes, as cut for the code page.
    if (value.size() > static_cast<std::size_t>(rule.maxLength)) {
        if (rule.tooLong == kTooLongRefuse) {
            state.add(rule, kRefuse + kCodeTooLong);
            return;
        }
        state.add(rule, kCodeTooLong);
        if (rule.tooLong == kTooLongDrop) {
            if (required) state.add(rule, kRefuse + kCodeRequiredValueMissing);
            return;
        }
        value =
            std::string(platform::cutToByteLimit(value, static_cast<std::size_t>(rule.maxLength), settings_.codePage));
    }

    KojinRecord& record = state.row.record;
    // A dropped value of a required column leaves the row without it.
    auto drop = [&](int code) { state.add(rule, required ? kRefuse + code : code); };

    switch (rule.checkKind) {
        // Each character that is not a dial character becomes a space, with a single warning, and
        // the value is kept.
        case kCheckDial: {
            bool replaced = false;
            for (char& c : value) {
                if (!isDialCharacter(c)) {
                    c = ' ';
                    replaced = true;
                }
            }
            if (replaced) state.add(rule, kCodeInvalidCharacters);
            break;
        }
        case kCheckPrintableAscii:
            // Only bytes 0x20 to 0x7E pass; any other byte refuses the row.
            if (!allOf(value, [](char c) { return c >= 0x20 && c <= 0x7E; })) {
                state.add(rule, kRefuse + kCodeInvalidCharacters);
                return;
            }
            break;
        case kCheckDigits: {
            // Only digits and spaces are allowed. The spaces are then removed, so a value of
            // spaces alone counts as empty.
            if (!allOf(value, [](char c) { return isDigit(c) || c == ' '; })) return drop(kCodeInvalidCharacters);
            value = withoutSpaces(value);
            if (value.empty()) {
                if (required) state.add(rule, kRefuse + kCodeRequiredValueMissing);
                return;
            }
            long number = numberOf(value);
            // numberOf gives a negative value for text that is not a number.
            if (number < 0 || !inRange(number, rule)) return drop(kCodeOutOfRange);
            break;
        }
        case kCheckSpeedDial: {
            long number = numberOf(value);
            if (number < 0 || !inRange(number, rule)) {
                // The device CSV refuses the row; the phonebook CSV drops the value.
                return drop(kCodeInvalidSpeedDial);
            }
            break;
        }
        case kCheckRelayNumber:
            // At kMaxRelayNumbers, the first extra column is noted and relayStopped ends relay
            // checks. phonebookRow stops reading columns, and applyColumn skips any later relay
            // columns of a mapped row.
            if (state.relayNumbers == kMaxRelayNumbers) {
                state.add(rule, kCodeTooManyRelayNumbers);
                state.relayStopped = true;
                return;
            }
            // One item of the entry sheet's relay list.
            switch (core::entry::checkField(core::entry::RecordField::RelayNumber, value)) {
                case core::entry::FieldVerdict::Accepted:
                    break;
                case core::entry::FieldVerdict::BadValue:
                    return drop(kCodeOutOfRange);
                default:
                    return drop(kCodeInvalidCharacters);
            }
            // Counted only when accepted, so dropped numbers do not use up the limit.
            ++state.relayNumbers;
            break;
        case kCheckFCode:
            if (!allOf(value, isCodeCharacter)) return drop(kCodeInvalidCharacters);
            break;
        case kCheckDeviceReading:
            if (!allOf(value, [](char c) {
                    auto b = static_cast<unsigned char>(c);
                    // Allows printable ASCII or bytes 0xA1 to 0xDF.
                    return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
                })) {
                state.add(rule, kRefuse + kCodeInvalidCharacters);
                return;
            }
            break;
        default:
            break;
    }

    // Plain text fields end here. Fax numbers, IP fax addresses and the coded fields go on to the
    // switch.
    if (auto field = recordTextField(rule.fieldCode, record)) {
        setField(*field, value);
        return;
    }
    switch (rule.fieldCode) {
        case kFieldFaxNumber:
            // Held so that finishRow can choose between this and the IP fax address for
            // record.faxNumber.
            state.fax = value;
            break;
        case kFieldIpFax:
            // The entry sheet takes an IP fax address of printable ASCII only.
            if (core::entry::checkField(core::entry::RecordField::IpFaxAddress, value) !=
                core::entry::FieldVerdict::Accepted) {
                state.add(rule, kRefuse + kCodeInvalidCharacters);
                return;
            }
            state.ipFax = value;
            break;
        case kFieldCommMode:
            record.commMode = commModeFromCsv(numberOf(value));
            break;
        case kFieldRelayPrint:
            record.relayPrint = static_cast<std::uint8_t>(numberOf(value));
            break;
        case kFieldBroadcastNumbers: {
            // Each broadcast column adds to what earlier ones wrote, separated by commas: "12"
            // then "34" give "12,34".
            std::string numbers(record.broadcastNumbers);
            if (!numbers.empty()) numbers.push_back(',');
            numbers += value;
            setField(std::span<char>(record.broadcastNumbers), numbers);
            break;
        }
        case kFieldAddressType:
            record.addressType = static_cast<std::uint8_t>(numberOf(value));
            state.hasAddressType = true;
            break;
        case kFieldLineType:
            // "1" and "2" give those line types; any other value gives 0.
            record.lineType = value == "1" ? 1 : value == "2" ? 2 : 0;
            state.hasLineType = true;
            break;
        default:
            break;
    }
}

// A value that opens with "[" must start with one of lineTypeWords. The word sets the line type
// and is removed: "[Extension]123" gives line type 1 and fax "123". An unknown word, an over-long
// remainder or a non-dial character refuses the row. The length limit applies only to the part
// after the word.
void CsvRowCheck::applyFax(const CsvColumnRule& rule, std::string value, RowState& state) {
    std::string_view rest = value;
    if (!rest.empty() && rest.front() == '[') {
        bool known = false;
        for (const LineTypeWord& word : lineTypeWords(settings_.codePage)) {
            if (rest.starts_with(word.text)) {
                rest.remove_prefix(word.text.size());
                state.row.record.lineType = word.lineType;
                state.hasLineType = true;
                known = true;
                break;
            }
        }
        if (!known) {
            state.add(rule, kRefuse + kCodeInvalidCharacters);
            return;
        }
    }
    if (rest.size() > static_cast<std::size_t>(rule.maxLength)) {
        state.add(rule, kRefuse + kCodeTooLong);
        return;
    }
    if (!allOf(rest, isDialCharacter)) {
        state.add(rule, kRefuse + kCodeInvalidCharacters);
        return;
    }
    state.fax = std::string(rest);
}

// hasAddressTypeColumn is true for the phonebook layout and for a mapped layout that maps that
// column. Without the column and without a value, the type is 1 only when an IP fax address was
// given and no fax number.
void CsvRowCheck::finishRow(RowState& state, bool hasAddressTypeColumn) {
    KojinRecord& record = state.row.record;
    if (!hasAddressTypeColumn && !state.hasAddressType) {
        record.addressType = !state.faxGiven && state.ipFaxGiven ? 1 : 0;
    }
    // A refused column leaves its value empty; it has been logged already.
    const bool refused = state.row.refused();
    // Both columns filled: the address type says which one the entry is, and
    // the other value is left out with a note. The row itself is refused for
    // that only when it turns out to repeat an existing entry.
    state.row.bothAddresses = state.faxGiven && state.ipFaxGiven;
    // Type 1 stores the IP fax address in faxNumber; any other type stores the fax number. A
    // filled column of the other kind is only noted.
    if (record.addressType == 1) {
        if (state.faxGiven) state.add("FPBFAX", kCodeFaxAndIpFax);
        if (core::entry::isAddressMissing(state.ipFax, 1) && !refused)
            state.add("FPBIPFAX", kRefuse + kCodeRequiredValueMissing);
        setField(record.faxNumber, state.ipFax);
    } else {
        if (state.ipFaxGiven) state.add("FPBIPFAX", kCodeFaxAndIpFax);
        // As on the entry sheet, a number with nothing to dial (a line-type
        // word alone, spaces, pauses) is no number.
        if (core::entry::isAddressMissing(state.fax, 0) && !refused)
            state.add("FPBFAX", kRefuse + kCodeRequiredValueMissing);
        setField(record.faxNumber, state.fax);
    }
    // Checked after the address notes, so a refusal there also suppresses this note.
    if (core::entry::isNameMissing(record.name) && !state.row.refused()) {
        state.add("FPBCN", kRefuse + kCodeRequiredValueMissing);
    }
    // Only the settings of one sending option are kept by the entry sheet;
    // the CSV has no column for the option itself.
    record.detailKind = record.relayId[0] != '\0' ? 2 : record.boxId[0] != '\0' ? 1 : 0;
    // An IP fax entry keeps no line type, and communication mode 1 falls back to 0.
    if (record.addressType == 1) {
        record.lineType = 0;
        if (record.commMode == 1) record.commMode = 0;
    }
    record.favourite = 0;
}

// Returns the index of the first field that is not valid text for the file's encoding, whether
// UTF-8 or the code page.
std::optional<std::size_t> CsvRowCheck::firstNonTextField(const CsvRow& row) const {
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
        const std::string& field = row.fields[i];
        if (!(settings_.utf8 ? platform::isUtf8Text(field) : platform::isCodePageText(field, settings_.codePage))) {
            return i;
        }
    }
    return std::nullopt;
}

// Column 0 is the id, which may be empty. A bad id only draws a note, and the row is still made
// without idNumber.
CheckedRow CsvRowCheck::phonebookRow(const CsvRow& row) {
    RowState state;
    std::span<const CsvColumnRule> rules = phonebookColumnRules();
    if (std::optional<std::size_t> bad = firstNonTextField(row)) {
        // Indexes past the end of the rules use the last rule.
        state.add(rules[std::min(*bad, rules.size() - 1)], kRefuse + kCodeInvalidCharacters);
        return std::move(state.row);
    }
    if (row.unterminatedQuote) state.add("FPBID", kRefuse + kCodeInvalidCharacters);

    const std::string& id = row.fields.empty() ? std::string() : row.fields[0];
    if (!id.empty()) {
        long number = idNumberOf(id, 'K');
        if (id.size() > static_cast<std::size_t>(rules[0].maxLength)) {
            state.add(rules[0], kCodeTooLong);
        } else if (number < 0) {
            state.add(rules[0], kCodeInvalidCharacters);
        } else if (number < 1 || number > TL_MAX_INDIVIDUALS || !usedIds_.insert(static_cast<int>(number)).second) {
            state.add(rules[0], kCodeNumberOutOfRangeOrUsed);
        } else {
            state.row.idNumber = static_cast<int>(number);
        }
    }
    for (std::size_t column = 1; column < row.fields.size(); ++column) {
        // Columns past the end of the rules all share the last rule.
        const CsvColumnRule& rule = rules[std::min(column, rules.size() - 1)];
        applyColumn(rule, row.fields[column], state);
        if (state.relayStopped) break;
    }
    // The note names the first missing column; for example, a row of 10 fields is noted on
    // rules[10].
    if (row.fields.size() < kPhonebookFixedColumns) {
        state.add(rules[row.fields.size()], kRefuse + kCodeTooFewColumns);
    }
    // A row whose line type came from neither a fax word nor a line-type column takes the line
    // type from the settings.
    if (!state.hasLineType) state.row.record.lineType = settings_.unmarkedLineType;
    // The phonebook layout always has an address type column.
    finishRow(state, true);
    return std::move(state.row);
}

CheckedRow CsvRowCheck::mappedRow(const CsvRow& row, std::span<const std::uint16_t> fieldCodes) {
    RowState state;
    bool hasAddressType = false;
    if (std::optional<std::size_t> bad = firstNonTextField(row)) {
        // A bad field past the mapping, or one whose code has no rule, is named by its 1-based
        // column number.
        const CsvColumnRule* rule = *bad < fieldCodes.size() ? ruleForFieldCode(fieldCodes[*bad]) : nullptr;
        state.row.codes.push_back(rule != nullptr ? codedColumn(*rule, kRefuse + kCodeInvalidCharacters)
                                                  : numberedColumn(*bad + 1, kRefuse + kCodeInvalidCharacters));
        return std::move(state.row);
    }
    if (row.unterminatedQuote) state.add("FPBCN", kRefuse + kCodeInvalidCharacters);
    // Columns whose field code has no rule are ignored. The first mapped column that the row lacks
    // refuses it and ends the loop.
    for (std::size_t column = 0; column < fieldCodes.size(); ++column) {
        const CsvColumnRule* rule = ruleForFieldCode(fieldCodes[column]);
        if (rule == nullptr) continue;
        if (rule->fieldCode == kFieldAddressType) hasAddressType = true;
        if (column >= row.fields.size()) {
            state.add(*rule, kRefuse + kCodeTooFewColumns);
            break;
        }
        applyColumn(*rule, row.fields[column], state);
    }
    if (!state.hasLineType) state.row.record.lineType = settings_.unmarkedLineType;
    finishRow(state, hasAddressType);
    return std::move(state.row);
}

}  // namespace zentorix::interchange::csv
