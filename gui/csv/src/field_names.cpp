/*
 * Gives each CSV field code a display name for the import dialogs. It prefers the language text
 * chosen by labelId, cleaned by labelFieldName and trimmed. When there is no lookup or that text
 * is empty, it uses the column rule's Latin-1 name, and failing that the code's decimal digits.
 */
#include "zentorix/gui/csv_dialogs.h"
#include "zentorix/interchange/csv/column_rules.h"
#include "zentorix/language/mnemonic_text.h"

namespace zentorix::gui {

namespace {

// The entry sheet's labels and the list's titles, which users know.
int labelId(int fieldCode) {
    using namespace interchange::csv;
    switch (fieldCode) {
        case kFieldName:
            return 62001;
        case kFieldReading:
            return 62067;
        case kFieldAffiliation:
            return 65106;
        case kFieldFaxNumber:
            return 65127;
        case kFieldSpeedDial:
            return 62132;
        case kFieldTelNumber:
            return 62062;
        case kFieldEmail:
            return 62063;
        case kFieldMemo:
            return 62064;
        case kFieldCommMode:
            return 62011;
        case kFieldFCode:
            return 62034;
        case kFieldPCode:
            return 62035;
        case kFieldBoxId:
            return 62031;
        case kFieldBoxPassword:
            return 62032;
        case kFieldRelayId:
            return 62033;
        case kFieldRelayPrint:
            return 62021;
        case kFieldBroadcastNumbers:
            return 62036;
        case kFieldIpFax:
            return 65120;
        case kFieldAddressType:
            return 65114;
        // Codes outside this list get 0, so the name comes from texts(0); only when that text is
        // empty does fieldName fall back to the column rule.
        default:
            return 0;
    }
}

}  // namespace

QString fieldName(int fieldCode, const TextLookup& texts) {
    // The lookup is used only when texts is set; an empty result moves on to the column rule.
    QString name = texts ? language::labelFieldName(texts(labelId(fieldCode))) : QString();
    if (!name.isEmpty()) return name.trimmed();
    const interchange::csv::CsvColumnRule* rule = interchange::csv::ruleForFieldCode(fieldCode);
    // A code with no column rule is shown as its number, so code 123 gives "123".
    return rule ? QString::fromLatin1(rule->name.data(), static_cast<qsizetype>(rule->name.size()))
                : QString::number(fieldCode);
}

}  // namespace zentorix::gui
