/*
 * Reads device address book CSV files into phonebook records. readDeviceHeader recognises the
 * first row, which must start with "*", and maps the code in its second field to a device kind;
 * three-digit codes mark sealed passwords. The kKind0 table ties file columns of kind 0 to
 * phonebook column rules. DeviceRowCheck::kind0Row runs each row through the shared CsvRowCheck,
 * applying the send-option, codes and option-value columns through their own helpers. speedDials_
 * remembers speed dials across rows, so one DeviceRowCheck should serve a whole import.
 */
#include "zentorix/interchange/csv/device_csv.h"

#include <algorithm>
#include <array>

#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::csv {

namespace {

// Columns without a phonebook counterpart are named by their place in the file.
constexpr std::size_t kLineTypeColumn = 2;
constexpr std::size_t kSendOptionColumn = 12;
constexpr std::size_t kCodesColumn = 13;
constexpr std::size_t kOptionValueColumn = 15;

// maxLength, minValue, maxValue, checkKind, numeric, mayBeEmpty, fieldCode, tooLong, name, fileColumn
constexpr std::array<DeviceColumn, 9> kKind0{{
    {1, {3, 1, 999, kCheckSpeedDial, 0, 0, kFieldSpeedDial, kTooLongRefuse, "FPBDN"}},
    {2, {1, -1, -1, kCheckUnchecked, 1, 1, kFieldLineType, kTooLongDrop, {}, kLineTypeColumn}},
    {3, {100, -1, -1, kCheckPrintableAscii, 0, 0, kFieldFaxNumber, kTooLongCut, "FPBFAX"}},
    {4, {36, -1, -1, kCheckNone, 0, 1, kFieldName, kTooLongRefuse, "FPBCN"}},
    {5, {2, -1, -1, kCheckDeviceReading, 0, 1, kFieldReading, kTooLongRefuse, "FPBNICKNAME"}},
    {7, {1, 0, 4, kCheckDigits, 1, 1, kFieldCommMode, kTooLongDrop, "FPBCMODE"}},
    {12, {12, -1, -1, kCheckUnchecked, 0, 1, kFieldDeviceSendOption, kTooLongRefuse, {}, kSendOptionColumn}},
    {13, {63, -1, -1, kCheckUnchecked, 0, 1, kFieldDeviceCodes, kTooLongRefuse, {}, kCodesColumn}},
    {15, {56, -1, -1, kCheckUnchecked, 0, 1, kFieldDeviceOptionValue, kTooLongRefuse, {}, kOptionValueColumn}},
}};

const CsvColumnRule& phonebookRule(int fieldCode) {
    // Device columns reuse the phonebook's rules, so they get the same checks and codes.
    return *ruleForFieldCode(fieldCode);
}

// Splits at a separator; an empty text gives no parts.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        // For example, "a//b" gives "a", "", "b", and "a/" gives "a", "".
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

std::optional<DeviceHeader> readDeviceHeader(const CsvRow& firstRow) {
    // A header row needs "*" in its first field and a kind code in its second.
    if (firstRow.fields.size() < 2 || firstRow.fields[0] != "*") return std::nullopt;
    const std::string& code = firstRow.fields[1];
    DeviceHeader header;
    if (code == "0")
        header.kind = 0;
    else if (code == "1" || code == "101")
        header.kind = 1;
    else if (code == "2")
        header.kind = 3;
    else if (code == "3" || code == "103")
        header.kind = 4;
    else if (code == "5" || code == "105")
        header.kind = 5;
    else if (code == "6" || code == "106")
        header.kind = 6;
    else
        return std::nullopt;
    // For example, "101" gives kind 1 with sealed passwords, while "1" gives kind 1 without.
    header.sealedPasswords = code.size() == 3;
    return header;
}

std::span<const DeviceColumn> deviceKind0Columns() {
    return kKind0;
}

void DeviceRowCheck::applySendOption(const std::string& value, CsvRowCheck::RowState& state, char& option) {
    // The option is cleared first, so an empty or bad value leaves no option for the option-value
    // column.
    option = 0;
    if (value.empty()) return;
    if (value[0] == 'B') {
        option = 'B';
        // After "B" comes the box id, checked by the phonebook box-id rule.
        check_.applyColumn(phonebookRule(kFieldBoxId), value.substr(1), state);
        return;
    }
    if (value[0] == 'R') {
        option = 'R';
        std::string id = value.substr(1);
        // For example, "R123P" gives relay id "123" and sets relayPrint to 1.
        if (!id.empty() && id.back() == 'P') {
            id.pop_back();
            state.row.record.relayPrint = 1;
        }
        check_.applyColumn(phonebookRule(kFieldRelayId), id, state);
        return;
    }
    // Any other first character is noted as invalid characters against column 12, without refusing
    // the row.
    state.row.codes.push_back(numberedColumn(kSendOptionColumn, kCodeInvalidCharacters));
}

// The part before the first '/' is the F code and the part after it the P code; a value with no
// slash is all F code.
void DeviceRowCheck::applyCodes(const std::string& value, CsvRowCheck::RowState& state) {
    if (value.empty()) return;
    std::size_t slash = value.find('/');
    std::size_t before = state.row.codes.size();
    check_.applyColumn(phonebookRule(kFieldFCode), value.substr(0, slash), state);
    if (slash != std::string::npos) check_.applyColumn(phonebookRule(kFieldPCode), value.substr(slash + 1), state);
    // Any error of the F code or P code refuses the row.
    for (std::size_t i = before; i < state.row.codes.size(); ++i) {
        int& code = state.row.codes[i].code;
        // Only codes added by these two checks are raised; codes above kRefuse already refuse the
        // row.
        if (code <= kRefuse) code += kRefuse;
    }
}

// Called after the column loop, so the send option is known whatever the column order: "B" makes
// the value a box password, "R" a '/'-separated list of broadcast numbers, and no option makes it
// an invalid-characters note.
void DeviceRowCheck::applyOptionValue(const std::string& value, char option, CsvRowCheck::RowState& state) {
    if (value.empty()) return;
    if (option == 'B') {
        check_.applyColumn(phonebookRule(kFieldBoxPassword), value, state);
    } else if (option == 'R') {
        for (const std::string& number : split(value, '/')) {
            check_.applyColumn(phonebookRule(kFieldBroadcastNumbers), number, state);
            // The list stops once the relay check sets relayStopped.
            if (state.relayStopped) break;
        }
    } else {
        state.row.codes.push_back(numberedColumn(kOptionValueColumn, kCodeInvalidCharacters));
    }
}

CheckedRow DeviceRowCheck::kind0Row(const CsvRow& row) {
    CsvRowCheck::RowState state;
    // A field that is not text refuses the row at once and nothing else is checked; the column is
    // named by its rule when the table lists it, otherwise by its number.
    if (std::optional<std::size_t> bad = check_.firstNonTextField(row)) {
        const std::size_t fileColumn = *bad + 1;
        auto listed = std::find_if(kKind0.begin(), kKind0.end(),
                                   [&](const DeviceColumn& column) { return column.column == fileColumn; });
        state.row.codes.push_back(listed != kKind0.end()
                                      ? codedColumn(listed->rule, kRefuse + kCodeInvalidCharacters)
                                      : numberedColumn(fileColumn, kRefuse + kCodeInvalidCharacters));
        return std::move(state.row);
    }
    // An unterminated quote refuses the row under the speed-dial column.
    if (row.unterminatedQuote) state.add("FPBDN", kRefuse + kCodeInvalidCharacters);
    char option = 0;
    std::string optionValue;
    for (const DeviceColumn& column : kKind0) {
        if (column.column > row.fields.size()) {
            // Too few columns refuses the row and stops the loop, since every later column is
            // missing as well.
            state.add(column.rule, kRefuse + kCodeTooFewColumns);
            break;
        }
        std::string value = row.fields[column.column - 1];
        const CsvColumnRule& rule = column.rule;
        switch (rule.fieldCode) {
            case kFieldDeviceSendOption:
            case kFieldDeviceCodes:
            case kFieldDeviceOptionValue: {
                // These three columns are converted to the code page first, so their length limit
                // counts bytes.
                std::string bytes = check_.toCodePage(value, rule, state);
                if (bytes.size() > static_cast<std::size_t>(rule.maxLength)) {
                    state.add(rule, kRefuse + kCodeTooLong);
                    continue;
                }
                if (rule.fieldCode == kFieldDeviceSendOption) applySendOption(bytes, state, option);
                if (rule.fieldCode == kFieldDeviceCodes) applyCodes(bytes, state);
                if (rule.fieldCode == kFieldDeviceOptionValue) optionValue = std::move(bytes);
                continue;
            }
            case kFieldCommMode:
                // Modes 3 and 4 of the device have no counterpart in the phonebook.
                if (value == "3" || value == "4") value = "0";
                break;
            case kFieldSpeedDial:
                // A non-empty speed dial already seen in an earlier row of this import refuses the
                // row; empty values are not tracked.
                if (!value.empty() && !speedDials_.insert(value).second) {
                    state.add(rule, kRefuse + kCodeNumberOutOfRangeOrUsed);
                    continue;
                }
                break;
            default:
                break;
        }
        check_.applyColumn(rule, std::move(value), state);
    }
    applyOptionValue(optionValue, option, state);
    // Speed-dial and fax-number errors refuse the row in this layout.
    for (CodedColumn& coded : state.row.codes) {
        if ((coded.column == "FPBDN" || coded.column == "FPBFAX") && coded.code <= kRefuse) coded.code += kRefuse;
    }
    KojinRecord& record = state.row.record;
    // A row with no name takes its fax number as the name, cut to fit the name field and its
    // terminator in the code page.
    if (record.name[0] == '\0' && !state.fax.empty()) {
        setField(record.name, platform::cutToByteLimit(state.fax, sizeof record.name - 1, check_.settings().codePage));
    }
    check_.finishRow(state, false);
    return std::move(state.row);
}

}  // namespace zentorix::interchange::csv
