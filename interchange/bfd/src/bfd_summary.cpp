/*
 * Turns an export result into the lines shown to the user: the confirmation with the written count
 * comes first, then one line for each kind of loss whose count is not zero.
 */
#include "zentorix/interchange/bfd/bfd_summary.h"

#include "zentorix/interchange/csv/csv_commands.h"

namespace zentorix::interchange::bfd {

QStringList bfdExportSummary(const TextLookup& texts, const BfdExportResult& result, const QString& path) {
    QStringList lines{csv::exportConfirmation(texts, result.written, path)};
    if (result.blockFull()) {
        // Written, listed and not-fitting counts fill the text's placeholders in that order.
        lines << texts(StringId::BriskExportLeftOut).arg(result.written).arg(result.listed()).arg(result.notFitting);
    }
    if (result.textsCut != 0) lines << texts(StringId::BriskExportNamesCut).arg(result.textsCut);
    if (result.fieldsDropped != 0) lines << texts(StringId::BriskExportFieldsDropped);
    if (result.membersSkipped != 0) lines << texts(StringId::BriskExportMembersSkipped).arg(result.membersSkipped);
    if (result.passwordsNotSealed != 0) {
        lines << texts(StringId::ExportPasswordsNotSealed).arg(result.passwordsNotSealed);
    }
    return lines;
}

}  // namespace zentorix::interchange::bfd
