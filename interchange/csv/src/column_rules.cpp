/*
 * Holds the fixed column rules of the phonebook CSV and answers lookups on them. The rule table
 * lists the 19 individual columns in header order, each with its length limit, value range, check
 * kind, field code, what to do with an overlong value, and its header name; its last rule,
 * FPBRLYNUM, stands for the broadcast number columns. A mapping may choose any field code of the
 * table except the id. Result codes of the row check are turned into log message ids here.
 */
#include "zentorix/interchange/csv/column_rules.h"

namespace zentorix::interchange::csv {

namespace {

// maxLength, minValue, maxValue, checkKind, numeric, mayBeEmpty, fieldCode, tooLong, name
constexpr std::array<CsvColumnRule, 19> kPhonebookRules{{
    {5, -1, -1, kCheckEntryId, 0, 1, kFieldId, kTooLongDrop, "FPBID"},
    {40, -1, -1, kCheckNone, 0, 0, kFieldName, kTooLongCut, "FPBCN"},
    {80, -1, -1, kCheckNone, 0, 1, kFieldReading, kTooLongCut, "FPBNICKNAME"},
    {80, -1, -1, kCheckNone, 0, 1, kFieldAffiliation, kTooLongCut, "FPBCOM"},
    {1, 0, 1, kCheckDigits, 1, 0, kFieldAddressType, kTooLongDrop, "FPBADDRT"},
    {100, -1, -1, kCheckFaxWithLineType, 0, 0, kFieldFaxNumber, kTooLongRefuse, "FPBFAX"},
    {128, -1, -1, kCheckUnchecked, 0, 0, kFieldIpFax, kTooLongCut, "FPBIPFAX"},
    {4, 1, 5000, kCheckSpeedDial, 0, 1, kFieldSpeedDial, kTooLongCut, "FPBDN"},
    {32, -1, -1, kCheckNone, 0, 1, kFieldTelNumber, kTooLongCut, "FPBVNUM"},
    {256, -1, -1, kCheckNone, 0, 1, kFieldEmail, kTooLongCut, "FPBEMAIL"},
    {64, -1, -1, kCheckNone, 0, 1, kFieldMemo, kTooLongCut, "FPBMEMO"},
    {1, 0, 2, kCheckDigits, 1, 1, kFieldCommMode, kTooLongDrop, "FPBCMODE"},
    {20, -1, -1, kCheckFCode, 0, 1, kFieldFCode, kTooLongDrop, "FPBFCODE"},
    {688, -1, -1, kCheckPCode, 0, 1, kFieldPCode, kTooLongDrop, "FPBPCODE"},
    {3, 1, 999, kCheckDigits, 0, 1, kFieldBoxId, kTooLongDrop, "FPBMBOXID"},
    {664, 0, 9999, kCheckDigits, 0, 1, kFieldBoxPassword, kTooLongDrop, "FPBMBOXPS"},
    {2, 1, 99, kCheckDigits, 0, 1, kFieldRelayId, kTooLongDrop, "FPBRLYID"},
    {1, 0, 1, kCheckDigits, 1, 1, kFieldRelayPrint, kTooLongDrop, "FPBRLYPRN"},
    {2, -1, -1, kCheckRelayNumber, 0, 1, kFieldBroadcastNumbers, kTooLongDrop, "FPBRLYNUM"},
}};

// The table's field codes in table order without kFieldId, so a mapped file can never set an
// entry's id.
constexpr std::array<int, 18> kMappable{
    kFieldName,      kFieldReading,   kFieldAffiliation, kFieldAddressType, kFieldFaxNumber,  kFieldIpFax,
    kFieldSpeedDial, kFieldTelNumber, kFieldEmail,       kFieldMemo,        kFieldCommMode,   kFieldFCode,
    kFieldPCode,     kFieldBoxId,     kFieldBoxPassword, kFieldRelayId,     kFieldRelayPrint, kFieldBroadcastNumbers};

}  // namespace

// The span views namespace-scope constexpr data, so it stays valid for the whole run.
std::span<const CsvColumnRule> phonebookColumnRules() {
    return kPhonebookRules;
}

// The id is refused even though the table has a rule for it; unknown codes give nullptr too, and
// any pointer returned points into the static table.
const CsvColumnRule* ruleForFieldCode(int fieldCode) {
    if (fieldCode == kFieldId) return nullptr;
    for (const CsvColumnRule& rule : kPhonebookRules) {
        if (rule.fieldCode == fieldCode) return &rule;
    }
    return nullptr;
}

std::span<const int> mappableFieldCodes() {
    return kMappable;
}

// A refusing code above kRefuse is folded onto its base code, so kRefuse + 5 gives the same 65056
// as 5.
int messageIdForCode(int code) {
    if (code > kRefuse) code -= kRefuse;
    switch (code) {
        // Codes 1 to 17 map onto the consecutive ids 65052 to 65068.
        case 1:
            return 65052;
        case 2:
            return 65053;
        case 3:
            return 65054;
        case 4:
            return 65055;
        case 5:
            return 65056;
        case 6:
            return 65057;
        case 7:
            return 65058;
        case 8:
            return 65059;
        case 9:
            return 65060;
        case 10:
            return 65061;
        case 11:
            return 65062;
        case 12:
            return 65063;
        case 13:
            return 65064;
        case 14:
            return 65065;
        case 15:
            return 65066;
        case 16:
            return 65067;
        case 17:
            return 65068;
        // Code 18 has no case, so 19 maps to 65070 and 18 falls through to 0.
        case 19:
            return 65070;
        // From 20 on the ids are no longer consecutive; 23 and every unlisted code return 0.
        case 20:
            return 65111;
        case 21:
            return 65122;
        case 22:
            return 65123;
        case 24:
            return 65145;
        default:
            return 0;
    }
}

}  // namespace zentorix::interchange::csv
