/*
 * Turns an import's result and its book into the lines shown after the import. First come lists
 * expanded, texts with replaced control characters and an unfinished last card. Then the contacts
 * left out, each with its BEGIN line, name and reason; the first kContactsNamedNotImported are
 * named and the rest summed in one line. vcardFileRefusal picks the sentence for a refused file
 * from its context step.
 */
#include "zentorix/interchange/vcard/contact_import_notes.h"

#include <optional>

#include "zentorix/interchange/vcard/address_book_messages.h"

namespace zentorix::interchange::vcard {

namespace {

// A name from the file as a message may show it: no control character
// reaches the user's terminal or message box.
QString shownName(const std::string& utf8) {
    QString name = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (QChar& c : name) {
        // Example: "A\tB" is shown as "A?B".
        if (c.category() == QChar::Other_Control) c = u'?';
    }
    return name;
}

// Why the note left its contact or list out, when it did; nothing for a
// value adjusted or refused while the entry was still made.
std::optional<StringId> notImportedReason(const ImportNote& note) {
    // Only refused notes can name a contact left out. Characters refused in other fields,
    // over-long numbers and duplicates drop a value or an entry but give no reason here.
    if (!note.refused) return std::nullopt;
    switch (note.reason) {
        case NoteReason::BadCharacters:
            if (note.field == "name") return StringId::VcardNameCharacters;
            return std::nullopt;
        case NoteReason::NoName:
            return StringId::VcardNoName;
        case NoteReason::UnknownMember:
            return StringId::VcardUnknownMember;
        case NoteReason::ListLimit:
            return StringId::VcardListLimit;
        default:
            return std::nullopt;
    }
}

}  // namespace

QStringList contactImportNotes(const TextLookup& texts, const ContactImportResult& result, const ContactBook& book) {
    QStringList notes;
    if (result.listsVisited != 0) {
        notes << texts(StringId::DistributionListsExpanded).arg(result.listsVisited).arg(result.listMembers);
    }
    if (result.controlBytesReplaced != 0) {
        notes << texts(StringId::ControlCharactersReplaced).arg(result.controlBytesReplaced);
    }
    if (book.unfinishedCardLine != 0) {
        notes << texts(StringId::VcardUnfinishedCardSkipped)
                     .arg(book.unfinishedCardLine)
                     .arg(shownName(book.unfinishedCardName));
    }
    std::size_t notImported = 0;
    for (const ImportNote& note : result.notes) {
        const std::optional<StringId> why = notImportedReason(note);
        if (!why) continue;
        // Counting goes on past the named ones; with eight reasons, five are named and one line
        // says three more.
        if (++notImported > kContactsNamedNotImported) continue;
        const std::string& name =
            note.contact < book.contacts.size() ? book.contacts[note.contact].displayName() : std::string();
        notes << texts(StringId::VcardContactNotImported).arg(note.line).arg(shownName(name), texts(*why));
    }
    if (notImported > kContactsNamedNotImported) {
        notes << texts(StringId::VcardMoreNotImported).arg(notImported - kContactsNamedNotImported);
    }
    return notes;
}

QString vcardFileRefusal(const TextLookup& texts, const ContactBook& book) {
    switch (book.contextStep) {
        case kStepNotVcard:
            return texts(StringId::VcardFileNotVcard);
        case kStepTruncated:
            return texts(StringId::VcardFileCardUnfinished);
        case kStepBeyondLimits:
            return texts(StringId::VcardFileBeyondLimits);
        // Steps without a sentence of their own, such as an unreadable file, give an empty string.
        default:
            return {};
    }
}

}  // namespace zentorix::interchange::vcard
