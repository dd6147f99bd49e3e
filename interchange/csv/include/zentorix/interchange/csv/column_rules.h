#pragma once

// How each CSV column is checked and where its value is stored.

#include <array>
#include <span>
#include <string_view>

namespace zentorix::interchange::csv {

// Record fields a column can fill (the numbers of the import mappings).
enum FieldCode : int {
    kFieldId = -1,
    kFieldName = 2,
    kFieldReading = 3,
    kFieldAffiliation = 4,
    kFieldFaxNumber = 5,
    kFieldSpeedDial = 6,
    kFieldTelNumber = 7,
    kFieldEmail = 8,
    kFieldMemo = 9,
    kFieldCommMode = 10,
    kFieldFCode = 11,
    kFieldPCode = 12,
    kFieldBoxId = 13,
    kFieldBoxPassword = 14,
    kFieldRelayId = 15,
    kFieldRelayPrint = 16,
    kFieldBroadcastNumbers = 17,
    kFieldIpFax = 19,
    kFieldAddressType = 20,
    // Device address-book CSV only.
    kFieldLineType = 24,
    kFieldDeviceSendOption = 50,
    kFieldDeviceCodes = 51,
    kFieldDeviceOptionValue = 53,
};

// Which value check a column gets.
enum CheckKind : int {
    kCheckNone = 0,              // any bytes, double-byte characters included
    kCheckDial = 1,              // dial characters; others become spaces (code 7)
    kCheckDigits = 2,            // decimal digits and spaces within the range
    kCheckRelayNumber = 3,       // one relay number of at most 20 per row
    kCheckEntryId = 4,           // "K" followed by the row's number
    kCheckDeviceReading = 5,     // device CSV: ASCII or half-width katakana
    kCheckFCode = 10,            // digits, space, "#", "*"
    kCheckPCode = 11,            // the same; base64 characters for protected values
    kCheckSpeedDial = 12,        // digits within the range
    kCheckFaxWithLineType = 13,  // optional line-type word, then dial characters; errors refuse the row
    kCheckPrintableAscii = 14,   // device CSV fax number; errors refuse the row
    kCheckUnchecked = 15,        // above 14: no check
};

enum TooLong : int { kTooLongDrop = 0, kTooLongCut = 1, kTooLongRefuse = 2 };

struct CsvColumnRule {
    int maxLength = 0;
    int minValue = -1;
    int maxValue = -1;
    int checkKind = kCheckNone;
    int numeric = 0;
    int mayBeEmpty = 1;
    int fieldCode = kFieldId;
    int tooLong = kTooLongDrop;
    std::string_view name;  // the column's name in the error log
    // Columns without a name are named by their place in the file, from 1.
    std::size_t fileColumn = 0;
};

// The 19 rules of the phonebook CSV's individual rows, in column order; the
// twenty relay-number columns share the last one.
std::span<const CsvColumnRule> phonebookColumnRules();

inline constexpr std::size_t kPhonebookFixedColumns = 18;
inline constexpr std::size_t kMaxRelayNumbers = 20;

// The phonebook rule that fills a field (import mappings check their columns
// with it); nullptr for a code no rule has.
const CsvColumnRule* ruleForFieldCode(int fieldCode);

// The field codes an import mapping may use, in the order the Item Settings
// dialog offers them.
std::span<const int> mappableFieldCodes();

// Error codes and the language texts of their log messages. Code k and k + 1000
// share a message; codes above 1000 refuse the row.
inline constexpr int kRefuse = 1000;
enum RowCode : int {
    kCodeNumberOutOfRangeOrUsed = 1,
    kCodeTooLong = 2,
    kCodeOutOfRange = 3,
    kCodeInvalidId = 4,
    kCodeInvalidFaxNumber = 5,
    kCodeInvalidSpeedDial = 6,
    kCodeInvalidCharacters = 7,
    kCodeTooManyRelayNumbers = 8,
    kCodeNotANumber = 9,
    kCodeInvalidFCode = 10,
    kCodeInvalidPCode = 11,
    kCodeInvalidMailboxNumber = 12,
    kCodeTooFewColumns = 13,
    kCodeInvalidMailboxPassword = 14,
    kCodeInvalidRelayStation = 15,
    kCodeRequiredValueMissing = 16,
    kCodeFaxAndIpFax = 17,
    kCodeInvalidIpFax = 19,
    kCodePasswordUndecodable = 20,
    kCodeDuplicateFaxEntry = 21,
    kCodeDuplicateIpFaxEntry = 22,
    kCodeInvalidSealedPassword = 24,
};

// The string id of a code's message, 0 for codes with an empty message.
int messageIdForCode(int code);

}  // namespace zentorix::interchange::csv
