#include "zentorix/interchange/vcard/contact_import_notes.h"

namespace zentorix::interchange::vcard {

QStringList contactImportNotes(const TextLookup& texts, const ContactImportResult& result, const ContactBook& book) {
    QStringList notes;
    if (result.listsVisited != 0) {
        notes << texts(StringId::DistributionListsExpanded).arg(result.listsVisited).arg(result.listMembers);
    }
    if (result.controlBytesReplaced != 0) {
        notes << texts(StringId::ControlCharactersReplaced).arg(result.controlBytesReplaced);
    }
    if (book.unfinishedCardLine != 0) {
        const QString name =
            QString::fromUtf8(book.unfinishedCardName.data(), static_cast<qsizetype>(book.unfinishedCardName.size()));
        notes << texts(StringId::VcardUnfinishedCardSkipped).arg(book.unfinishedCardLine).arg(name);
    }
    return notes;
}

}  // namespace zentorix::interchange::vcard
