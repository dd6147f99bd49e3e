#include "zentorix/interchange/csv/row_check.h"

#include <map>
#include <mutex>

#include "zentorix/interchange/csv/legacy_password.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::csv {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Dial characters: printable ASCII from space to "Z", "\" and "^" to "~".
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

// Digits only, at most nine of them, as a number; -1 otherwise.
long numberOf(std::string_view digits) {
    if (digits.empty() || digits.size() > 9) return -1;
    long value = 0;
    for (char c : digits) {
        if (!isDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool inRange(long value, const CsvColumnRule& rule) {
    if (rule.minValue >= 0 && value < rule.minValue) return false;
    if (rule.maxValue >= 0 && value > rule.maxValue) return false;
    return true;
}

// "K" (or "G") and a number without a leading zero; -1 when the form is wrong.
long idNumberOf(std::string_view value, char letter) {
    if (value.size() < 2 || value[0] != letter || value[1] == '0') return -1;
    return numberOf(value.substr(1));
}

std::size_t utf8Length(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

// Values are exchanged on export (1 and 2), so they are exchanged back here.
std::uint8_t commModeFromCsv(long value) {
    if (value == 1) return 2;
    if (value == 2) return 1;
    return static_cast<std::uint8_t>(value);
}

// A plain password as the entry sheet accepts it: P code up to 20 code
// characters, mailbox password up to 4 digits.
bool plainPasswordValid(int fieldCode, std::string_view value) {
    if (value.empty()) return false;
    if (fieldCode == kFieldPCode) return value.size() <= 20 && allOf(value, isCodeCharacter);
    return value.size() <= 4 && allOf(value, isDigit);
}

}  // namespace

bool CheckedRow::refused() const {
    for (const CodedColumn& coded : codes) {
        if (coded.code > kRefuse) return true;
    }
    return false;
}

bool CheckedGroupRow::refused() const {
    for (const CodedColumn& coded : codes) {
        if (coded.code > kRefuse) return true;
    }
    return false;
}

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
    if (text) {
        for (char& c : bytes) {
            if (c == '\0') {
                c = ' ';
                changed = true;
            }
        }
    }
    if (changed && text) state.add(rule.name, kCodeInvalidCharacters);
    return bytes;
}

void CsvRowCheck::applyColumn(const CsvColumnRule& rule, std::string_view raw, RowState& state) {
    if (rule.checkKind == kCheckRelayNumber && state.relayStopped) return;
    std::string value = toCodePage(raw, rule, state);
    const bool required = rule.mayBeEmpty == 0;
    const bool addressColumn = rule.fieldCode == kFieldFaxNumber || rule.fieldCode == kFieldIpFax;

    if (value.empty()) {
        // Which of fax number and IP fax address is required depends on the
        // address type; that is settled when the row is complete.
        if (required && !addressColumn) state.add(rule.name, kRefuse + kCodeRequiredValueMissing);
        return;
    }
    if (rule.fieldCode == kFieldFaxNumber && rule.checkKind == kCheckFaxWithLineType) {
        applyFax(rule, std::move(value), state);
        return;
    }
    if (rule.fieldCode == kFieldPCode || rule.fieldCode == kFieldBoxPassword) {
        applyPassword(rule, std::move(value), state);
        return;
    }
    if (value.size() > static_cast<std::size_t>(rule.maxLength)) {
        if (rule.tooLong == kTooLongRefuse) {
            state.add(rule.name, kRefuse + kCodeTooLong);
            return;
        }
        state.add(rule.name, kCodeTooLong);
        if (rule.tooLong == kTooLongDrop) {
            if (required) state.add(rule.name, kRefuse + kCodeRequiredValueMissing);
            return;
        }
        value =
            std::string(platform::cutToByteLimit(value, static_cast<std::size_t>(rule.maxLength), settings_.codePage));
    }

    KojinRecord& record = state.row.record;
    // A dropped value of a required column leaves the row without it.
    auto drop = [&](int code) { state.add(rule.name, required ? kRefuse + code : code); };

    switch (rule.checkKind) {
        case kCheckDial: {
            bool replaced = false;
            for (char& c : value) {
                if (!isDialCharacter(c)) {
                    c = ' ';
                    replaced = true;
                }
            }
            if (replaced) state.add(rule.name, kCodeInvalidCharacters);
            break;
        }
        case kCheckPrintableAscii:
            if (!allOf(value, [](char c) { return c >= 0x20 && c <= 0x7E; })) {
                state.add(rule.name, kRefuse + kCodeInvalidCharacters);
                return;
            }
            break;
        case kCheckDigits: {
            if (!allOf(value, [](char c) { return isDigit(c) || c == ' '; })) return drop(kCodeInvalidCharacters);
            value = withoutSpaces(value);
            if (value.empty()) {
                if (required) state.add(rule.name, kRefuse + kCodeRequiredValueMissing);
                return;
            }
            long number = numberOf(value);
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
            if (state.relayNumbers == kMaxRelayNumbers) {
                state.add(rule.name, kCodeTooManyRelayNumbers);
                state.relayStopped = true;
                return;
            }
            if (!allOf(value, isDigit)) return drop(kCodeInvalidCharacters);
            ++state.relayNumbers;
            break;
        case kCheckFCode:
            if (!allOf(value, isCodeCharacter)) return drop(kCodeInvalidCharacters);
            break;
        case kCheckDeviceReading:
            if (!allOf(value, [](char c) {
                    auto b = static_cast<unsigned char>(c);
                    return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
                })) {
                state.add(rule.name, kRefuse + kCodeInvalidCharacters);
                return;
            }
            break;
        default:
            break;
    }

    switch (rule.fieldCode) {
        case kFieldName:
            setField(record.name, value);
            break;
        case kFieldReading:
            setField(record.reading, value);
            break;
        case kFieldAffiliation:
            setField(record.affiliation, value);
            break;
        case kFieldFaxNumber:
            state.fax = value;
            break;
        case kFieldIpFax:
            state.ipFax = value;
            break;
        case kFieldSpeedDial:
            setField(record.speedDial, value);
            break;
        case kFieldTelNumber:
            setField(record.telNumber, value);
            break;
        case kFieldEmail:
            setField(record.email, value);
            break;
        case kFieldMemo:
            setField(record.memo, value);
            break;
        case kFieldCommMode:
            record.commMode = commModeFromCsv(numberOf(value));
            break;
        case kFieldFCode:
            setField(record.fCode, value);
            break;
        case kFieldBoxId:
            setField(record.boxId, value);
            break;
        case kFieldRelayId:
            setField(record.relayId, value);
            break;
        case kFieldRelayPrint:
            record.relayPrint = static_cast<std::uint8_t>(numberOf(value));
            break;
        case kFieldBroadcastNumbers: {
            std::string numbers(record.broadcastNumbers);
            if (!numbers.empty()) numbers.push_back(',');
            numbers += value;
            setField(record.broadcastNumbers, numbers);
            break;
        }
        case kFieldAddressType:
            record.addressType = static_cast<std::uint8_t>(numberOf(value));
            state.hasAddressType = true;
            break;
        case kFieldLineType:
            record.lineType = value == "1" ? 1 : value == "2" ? 2 : 0;
            state.hasLineType = true;
            break;
        default:
            break;
    }
}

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
            state.add(rule.name, kRefuse + kCodeInvalidCharacters);
            return;
        }
    }
    if (rest.size() > static_cast<std::size_t>(rule.maxLength)) {
        state.add(rule.name, kRefuse + kCodeTooLong);
        return;
    }
    if (!allOf(rest, isDialCharacter)) {
        state.add(rule.name, kRefuse + kCodeInvalidCharacters);
        return;
    }
    state.fax = std::string(rest);
}

void CsvRowCheck::applyPassword(const CsvColumnRule& rule, std::string value, RowState& state) {
    if (value.size() > static_cast<std::size_t>(rule.maxLength)) {
        state.add(rule.name, kCodeTooLong);
        return;
    }
    std::string stored;
    bool plain = true;
    switch (settings_.passwords) {
        case PasswordForm::Sealed:
            if (!isBase64Text(value)) {
                state.add(rule.name, kCodeInvalidCharacters);
                return;
            }
            stored = std::move(value);
            plain = false;
            break;
        case PasswordForm::Legacy: {
            if (settings_.sealWith == nullptr) {
                // Kept as the file gives it, obfuscated.
                if (!isBase64Text(value)) {
                    state.add(rule.name, kCodeInvalidCharacters);
                    return;
                }
                stored = std::move(value);
                plain = false;
                break;
            }
            // Old files hold the legacy form or, from older writers, the plain value.
            std::optional<std::string> decoded = decodeLegacyPassword(value);
            if (decoded && plainPasswordValid(rule.fieldCode, *decoded)) {
                stored = std::move(*decoded);
            } else if (plainPasswordValid(rule.fieldCode, value)) {
                stored = std::move(value);
            } else {
                state.add(rule.name, kRefuse + kCodePasswordUndecodable);
                return;
            }
            break;
        }
        case PasswordForm::Plain:
            if (!plainPasswordValid(rule.fieldCode, value)) {
                state.add(rule.name, kCodeInvalidCharacters);
                return;
            }
            stored = std::move(value);
            break;
    }
    if (plain && settings_.sealWith != nullptr) {
        SealedValue sealed = SealValue(stored, *settings_.sealWith);
        if (sealed.status != SealStatus::Success || sealed.text.empty()) {
            // Never stored in the clear: without a seal the value is left out.
            state.add(rule.name, kCodePasswordUndecodable);
            return;
        }
        stored = std::move(sealed.text);
    }
    KojinRecord& record = state.row.record;
    if (rule.fieldCode == kFieldPCode) {
        if (stored.size() >= sizeof record.pCode) {
            state.add(rule.name, kCodeTooLong);
            return;
        }
        setField(record.pCode, stored);
    } else {
        if (stored.size() >= sizeof record.boxPassword) {
            state.add(rule.name, kCodeTooLong);
            return;
        }
        setField(record.boxPassword, stored);
    }
}

void CsvRowCheck::finishRow(RowState& state, bool hasAddressTypeColumn) {
    KojinRecord& record = state.row.record;
    if (!hasAddressTypeColumn && !state.hasAddressType) {
        record.addressType = state.fax.empty() && !state.ipFax.empty() ? 1 : 0;
    }
    // A refused column leaves its value empty; it has been logged already.
    const bool refused = state.row.refused();
    if (!state.fax.empty() && !state.ipFax.empty()) {
        state.add("FPBIPFAX", kRefuse + kCodeFaxAndIpFax);
    } else if (record.addressType == 1) {
        if (state.ipFax.empty() && !refused) state.add("FPBIPFAX", kRefuse + kCodeRequiredValueMissing);
        setField(record.faxNumber, state.ipFax);
    } else {
        if (state.fax.empty() && !refused) state.add("FPBFAX", kRefuse + kCodeRequiredValueMissing);
        setField(record.faxNumber, state.fax);
    }
    if (record.name[0] == '\0' && !state.row.refused()) {
        state.add("FPBCN", kRefuse + kCodeRequiredValueMissing);
    }
    // Only the settings of one sending option are kept by the entry sheet;
    // the CSV has no column for the option itself.
    record.detailKind = record.relayId[0] != '\0' ? 2 : record.boxId[0] != '\0' ? 1 : 0;
    if (record.addressType == 1) {
        record.lineType = 0;
        if (record.commMode == 1) record.commMode = 0;
    }
    record.favourite = 0;
}

CheckedRow CsvRowCheck::phonebookRow(const CsvRow& row) {
    RowState state;
    std::span<const CsvColumnRule> rules = phonebookColumnRules();
    if (row.unterminatedQuote) state.add("FPBID", kRefuse + kCodeInvalidCharacters);

    const std::string& id = row.fields.empty() ? std::string() : row.fields[0];
    if (!id.empty()) {
        long number = idNumberOf(id, 'K');
        if (id.size() > static_cast<std::size_t>(rules[0].maxLength)) {
            state.add(rules[0].name, kCodeTooLong);
        } else if (number < 0) {
            state.add(rules[0].name, kCodeInvalidCharacters);
        } else if (number < 1 || number > TL_MAX_INDIVIDUALS || !usedIds_.insert(static_cast<int>(number)).second) {
            state.add(rules[0].name, kCodeNumberOutOfRangeOrUsed);
        } else {
            state.row.idNumber = static_cast<int>(number);
        }
    }
    for (std::size_t column = 1; column < row.fields.size(); ++column) {
        const CsvColumnRule& rule = rules[std::min(column, rules.size() - 1)];
        applyColumn(rule, row.fields[column], state);
        if (state.relayStopped) break;
    }
    if (row.fields.size() < kPhonebookFixedColumns) {
        state.add(rules[row.fields.size()].name, kRefuse + kCodeTooFewColumns);
    }
    finishRow(state, true);
    return std::move(state.row);
}

CheckedRow CsvRowCheck::mappedRow(const CsvRow& row, std::span<const std::uint16_t> fieldCodes) {
    RowState state;
    bool hasAddressType = false;
    if (row.unterminatedQuote) state.add("FPBCN", kRefuse + kCodeInvalidCharacters);
    for (std::size_t column = 0; column < fieldCodes.size(); ++column) {
        const CsvColumnRule* rule = ruleForFieldCode(fieldCodes[column]);
        if (rule == nullptr) continue;
        if (rule->fieldCode == kFieldAddressType) hasAddressType = true;
        if (column >= row.fields.size()) {
            state.add(rule->name, kRefuse + kCodeTooFewColumns);
            break;
        }
        applyColumn(*rule, row.fields[column], state);
    }
    finishRow(state, hasAddressType);
    return std::move(state.row);
}

CheckedGroupRow CsvRowCheck::groupRow(const CsvRow& row) {
    CheckedGroupRow group;
    auto add = [&](std::string_view column, int code) { group.codes.push_back({std::string(column), code}); };
    auto field = [&](std::size_t i) -> std::string {
        if (i >= row.fields.size()) return {};
        std::string value = row.fields[i];
        if (settings_.utf8) {
            ConvertedField converted = utf8ToCodePage(value, settings_.codePage, '?');
            if (converted.lossy) add(i == 1 ? "FPBGCN" : "FPBGNICKNAME", kCodeInvalidCharacters);
            value = std::move(converted.bytes);
        }
        for (char& c : value) {
            if (c == '\0') c = ' ';
        }
        return value;
    };
    if (row.unterminatedQuote) add("FPBGID", kRefuse + kCodeInvalidCharacters);

    long number = idNumberOf(row.fields.empty() ? std::string_view() : std::string_view(row.fields[0]), 'G');
    if (number < 0) {
        add("FPBGID", kCodeInvalidCharacters);
    } else if (number < 1 || number > 10000 || !usedGroupIds_.insert(static_cast<int>(number)).second) {
        add("FPBGID", kCodeNumberOutOfRangeOrUsed);
    } else {
        group.idNumber = static_cast<int>(number);
    }
    if (row.fields.size() < 4) {
        add(row.fields.size() < 2   ? "FPBGCN"
            : row.fields.size() < 3 ? "FPBGNICKNAME"
                                    : "FPBGMEMCOUNT",
            kRefuse + kCodeTooFewColumns);
        return group;
    }
    std::string name = field(1);
    if (name.empty()) add("FPBGCN", kRefuse + kCodeRequiredValueMissing);
    if (name.size() > 40) {
        add("FPBGCN", kCodeTooLong);
        name = std::string(platform::cutToByteLimit(name, 40, settings_.codePage));
    }
    std::string reading = field(2);
    if (reading.size() > 80) {
        add("FPBGNICKNAME", kCodeTooLong);
        reading = std::string(platform::cutToByteLimit(reading, 80, settings_.codePage));
    }
    setField(group.record.name, name);
    setField(group.record.reading, reading);
    const std::string& count = row.fields[3];
    if (!count.empty() && numberOf(count) < 0) add("FPBGMEMCOUNT", kCodeNotANumber);

    std::unordered_set<int> seen;
    bool malformed = false;
    for (std::size_t i = 4; i < row.fields.size(); ++i) {
        if (row.fields[i].empty()) continue;
        long member = idNumberOf(row.fields[i], 'K');
        if (member < 1 || member > TL_MAX_INDIVIDUALS) {
            malformed = true;
            continue;
        }
        if (seen.insert(static_cast<int>(member)).second) group.memberNumbers.push_back(static_cast<int>(member));
    }
    if (malformed) add("FPBGMEMID", kCodeInvalidId);
    return group;
}

}  // namespace zentorix::interchange::csv
