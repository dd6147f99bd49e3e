/*
 * Runs the dialog side of each phonebook exchange: ask the prompt for a file, hand its path to the
 * interchange readers and writers, and show the outcome in message boxes. The store work of each
 * run sits between the context's begin and end progress callbacks. Imports that get that far build
 * an ImportSummary, show it through importSummaryText and return it flagged true in an
 * ExchangeImportOutcome. A cancelled or refused run returns the default outcome and shows no
 * summary. Every command keeps the same order: choose the path, check it, run the store work, then
 * show messages and write or summarise.
 */
#include "zentorix/gui/exchange_commands.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <string>

#include "zentorix/core/export_target.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/interchange/bfd/bfd_summary.h"
#include "zentorix/interchange/csv/csv_commands.h"
#include "zentorix/interchange/desktop_address_book/desktop_address_book.h"
#include "zentorix/interchange/vcard/address_book_messages.h"
#include "zentorix/interchange/vcard/contact_import_notes.h"
#include "zentorix/interchange/vcard/vcard_export.h"
#include "zentorix/language/system_reason.h"

namespace zentorix::gui {

namespace {

using core::PromptButtons;
using core::PromptIcon;
using interchange::csv::withContext;

// The step of the fax data file export whose file could not be written (the
// CSV export's number for the same failure).
constexpr int kStepWriteFile = 30;

// QFile::encodeName turns the path into the local 8-bit file name encoding, so the std::string
// readers and writers open the same file the dialog chose.
std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Every message box here has only an OK button; the icon is a warning unless the caller passes
// another one.
void show(const ExchangeContext& context, const QString& text, PromptIcon icon = PromptIcon::Warning) {
    context.prompt.message(text, PromptButtons::Ok, icon);
}

void show(const ExchangeContext& context, const interchange::phonebook_import::ImportMessage& message,
          PromptIcon icon = PromptIcon::Warning) {
    // A message id of 0 means the import has nothing to say, so no box appears.
    if (message.id == 0) return;
    QString text = context.texts(message.id);
    // An operation of 0 shows the bare text; otherwise withContext adds the operation and step
    // numbers to it.
    show(context, message.operation == 0 ? text : withContext(text, message.operation, message.step), icon);
}

// Runs the store's part between the progress bar's start and end.
template <typename Work>
auto withProgress(const ExchangeContext& context, StringId label, Work&& work) {
    // Either callback may be unset; the work still runs, just without the matching progress call.
    if (context.beginProgress) context.beginProgress(context.texts(label));
    auto result = work();
    if (context.endProgress) context.endProgress();
    return result;
}

// Fills one file dialog request and returns the prompt's answer; every caller treats an empty
// string as no choice.
QString chooseFile(const ExchangeContext& context, core::FileDialogRequest::Mode mode, StringId title,
                   QStringList filters, const QString& suffix) {
    core::FileDialogRequest request;
    request.mode = mode;
    request.title = context.texts(title);
    request.filters = std::move(filters);
    request.defaultSuffix = suffix;
    return context.prompt.fileName(request);
}

// An existing file chosen to import from, or empty (cancelled, or missing and told).
QString chooseImportFile(const ExchangeContext& context, StringId title, QStringList filters, const QString& suffix) {
    QString path = chooseFile(context, core::FileDialogRequest::Mode::Open, title, std::move(filters), suffix);
    if (path.isEmpty()) return {};
    // QFileInfo::isFile is false both for a missing path and for a directory, and both get the
    // file-not-found message.
    if (!QFileInfo(path).isFile()) {
        show(context, context.texts(StringId::FileNotFound));
        return {};
    }
    return path;
}

// This is the only place an outcome flagged true is built, so only runs that reach a summary
// report an import.
ExchangeImportOutcome finish(const ExchangeContext& context, const ImportSummary& summary) {
    show(context, importSummaryText(context.texts, summary), PromptIcon::Information);
    return {true, summary};
}

// The chosen contacts of a book imported, with the messages of the outcome.
ExchangeImportOutcome importChosen(const ExchangeContext& context, const interchange::vcard::ContactBook& book,
                                   const interchange::vcard::ContactImportOptions& options,
                                   const ContactChooser& choose) {
    namespace vcard = interchange::vcard;
    // If no contact in the book can be picked, the chooser is never shown and the run ends with
    // the default outcome.
    if (vcard::pickableContacts(book).empty()) {
        show(context, context.texts(StringId::NoContactsWithFaxNumber), PromptIcon::Information);
        return {};
    }
    std::optional<std::vector<std::size_t>> chosen = choose(book);
    // A cancelled chooser (nullopt) and an empty choice both end the run before the store is
    // touched.
    if (!chosen || chosen->empty()) return {};
    vcard::ContactImportResult result = withProgress(context, StringId::ReadingEntriesProgress, [&] {
        return vcard::importContacts(context.store, book, *chosen, options);
    });
    // The result carries at most one warning and one notice, each shown only when its id is
    // non-zero.
    if (result.messageId != 0) {
        QString text = context.texts(result.messageId);
        show(context,
             result.contextOperation == 0 ? text : withContext(text, result.contextOperation, result.contextStep));
    }
    if (result.noticeId != 0) show(context, context.texts(result.noticeId), PromptIcon::Information);
    ImportSummary summary;
    summary.entriesAdded = result.written;
    // Refused numbers and contacts that were not imported are reported as one refused count.
    summary.refused = result.numbersRefused + result.notImported;
    summary.duplicates = result.duplicates;
    summary.notes = vcard::contactImportNotes(context.texts, result, book);
    summary.respelled = result.respelled;
    return finish(context, summary);
}

}  // namespace

// Fills the ImportSummary text's %d markers from the start, in this order: entries added, groups
// added, refused, duplicates, passwords left out. The loop stops at the first missing marker, so
// spare values are dropped. For example, "Added %d, groups %d" with 3 entries and 1 group gives
// "Added 3, groups 1". Each note then follows after a blank line, and the respelling line follows
// after a single line break when respelled is above 0.
QString importSummaryText(const TextLookup& texts, const ImportSummary& summary) {
    QString text = texts(StringId::ImportSummary);
    for (std::size_t value :
         {summary.entriesAdded, summary.groupsAdded, summary.refused, summary.duplicates, summary.passwordsLeftOut}) {
        // The search restarts from the start each time; the numbers put in contain no %d, so it
        // finds the next marker that has not been filled.
        qsizetype at = text.indexOf(QStringLiteral("%d"));
        if (at < 0) break;
        text.replace(at, 2, QString::number(value));
    }
    for (const QString& note : summary.notes) text += QStringLiteral("\n\n") + note;
    if (summary.respelled > 0) text += QStringLiteral("\n") + texts(StringId::ImportSpellingSummary).arg(summary.respelled);
    return text;
}

// Reads the whole chosen BFD file into memory and then imports it into the store. Empty and
// not-a-BFD results end without a summary; any other status goes on to the summary.
ExchangeImportOutcome runBfdImport(const ExchangeContext& context, interchange::bfd::BfdImportOptions options) {
    namespace bfd = interchange::bfd;
    QString path = chooseImportFile(context, StringId::ImportBriskFaxDataFileTitle,
                                    {context.texts(StringId::BriskFaxDataFilter)}, QStringLiteral("bfd"));
    if (path.isEmpty()) return {};
    // A file that cannot be read ends the run before the progress bar starts.
    std::optional<std::string> file = bfd::readBfdFile(localPath(path));
    if (!file) {
        show(context, context.texts(StringId::FileOpenFailed));
        return {};
    }
    // options came in by value, so the context's code page and progress callback replace the
    // caller's values for this run only.
    options.codePage = context.codePage;
    options.progress = context.progress;
    bfd::BfdImportResult result = withProgress(context, StringId::ReadingEntriesProgress,
                                               [&] { return bfd::importBfd(context.store, *file, options); });
    // Neither is an import: the phonebook is unchanged and no summary follows.
    if (result.status == bfd::BfdImportStatus::Empty) {
        show(context, context.texts(StringId::NothingToImport), PromptIcon::Information);
        return {};
    }
    if (result.status == bfd::BfdImportStatus::NotBfdFile) {
        show(context, context.texts(StringId::CliNotBfdFile));
        return {};
    }
    for (const auto& message : result.messages) {
        // Every message the importer collected is shown in turn. The names-from-fax message is
        // informational and all others are warnings; ids of 0 are skipped inside show.
        show(context, message, message.id == bfd::kMessageNamesFromFax ? PromptIcon::Information : PromptIcon::Warning);
    }
    ImportSummary summary;
    summary.entriesAdded = result.entriesAdded;
    summary.groupsAdded = result.groupsAdded;
    summary.refused = result.refused;
    // The refused count appears both as a number in the summary line and as a note of its own.
    if (result.refused != 0) summary.notes << context.texts(StringId::BriskRecordsRefused).arg(result.refused);
    if (result.controlBytesReplaced != 0) {
        summary.notes << context.texts(StringId::ControlCharactersReplaced).arg(result.controlBytesReplaced);
    }
    // Entry and group duplicates are counted together.
    summary.duplicates = result.duplicates + result.groupDuplicates;
    summary.respelled = result.respelled;
    summary.passwordsLeftOut = result.passwordsLeftOut;
    return finish(context, summary);
}

// Builds the BFD bytes for the listed entries and writes them to the chosen path. It returns true
// only when the export status is Completed, so a stopped export can write a file and show its
// summary yet still return false.
bool runBfdExport(const ExchangeContext& context, const std::vector<std::uint16_t>& listedIds,
                  const interchange::RunKeyMaterial* sealWith) {
    namespace bfd = interchange::bfd;
    QString path = chooseFile(context, core::FileDialogRequest::Mode::Save, StringId::ExportBriskFaxDataFileTitle,
                              {context.texts(StringId::BriskFaxDataFilter)}, QStringLiteral("bfd"));
    if (path.isEmpty()) return false;
    // If exportTargetAccepted turns the path down, given the open phonebook, the run ends before
    // anything is exported.
    if (!core::exportTargetAccepted(context.prompt, context.texts, path, context.openPhonebook)) return false;
    bfd::BfdExportOptions options;
    options.codePage = context.codePage;
    options.sealWith = sealWith;
    options.progress = context.progress;
    bfd::BfdExportResult result = withProgress(context, StringId::WritingEntriesProgress,
                                               [&] { return bfd::exportBfd(context.store, listedIds, options); });
    // The export's own message comes before the file is written; an id of 0 shows nothing.
    show(context, result.message);
    // A stopped export still writes the block gathered so far.
    if (platform::ReplaceResult written = bfd::writeBfdFile(localPath(path), result.bytes); !written) {
        show(context,
             withSystemReason(withContext(context.texts(bfd::kMessageExportFailed), bfd::kExportOperation, kStepWriteFile),
                              path, written.error, context.texts));
        return false;
    }
    // The summary gets the information icon only when the block did not fill up and every password
    // was sealed; otherwise it gets the exclamation icon.
    const bool whole = !result.blockFull() && result.passwordsNotSealed == 0;
    show(context, bfd::bfdExportSummary(context.texts, result, path).join(QLatin1Char('\n')),
         whole ? PromptIcon::Information : PromptIcon::Exclamation);
    return result.status == bfd::BfdExportStatus::Completed;
}

// Merges a chosen phonebook file into the store. The importer's message is shown first, whatever
// the status.
ExchangeImportOutcome runPhonebookImport(const ExchangeContext& context,
                                         interchange::phonebook_import::PhonebookImportOptions options) {
    namespace phonebook = interchange::phonebook_import;
    QString path =
        chooseImportFile(context, StringId::ImportPhonebookFileTitle,
                         {context.texts(StringId::PhonebookFilter), context.texts(StringId::OldPhonebookFilter)},
                         QStringLiteral("kdt2"));
    if (path.isEmpty()) return {};
    options.progress = context.progress;
    phonebook::PhonebookImportResult result = withProgress(context, StringId::ReadingEntriesProgress, [&] {
        return phonebook::mergePhonebook(context.store, localPath(path), options);
    });
    show(context, result.message);
    // These three statuses mean nothing was read, so the run ends without a summary. Every other
    // status, including a partial merge, is summarised.
    switch (result.status) {
        case phonebook::PhonebookImportStatus::FileNotFound:
        case phonebook::PhonebookImportStatus::NotImportable:
        case phonebook::PhonebookImportStatus::OpenFailed:
            return {};  // refused before anything was read
        default:
            break;
    }
    // No refused count or notes apply to this kind of import; the fields left unset keep their
    // defaults.
    ImportSummary summary;
    summary.entriesAdded = result.entriesAdded;
    summary.groupsAdded = result.groupsAdded;
    summary.duplicates = result.duplicates + result.groupDuplicates;
    summary.respelled = result.respelled;
    summary.passwordsLeftOut = result.passwordsLeftOut;
    return finish(context, summary);
}

// Reads a vCard file in the context's code page and passes it to the shared contact chooser and
// importer.
ExchangeImportOutcome runAddressBookFileImport(const ExchangeContext& context,
                                               interchange::vcard::ContactImportOptions options,
                                               const ContactChooser& choose) {
    namespace vcard = interchange::vcard;
    QString path = chooseImportFile(context, StringId::ImportAddressBookFileTitle,
                                    {context.texts(StringId::AddressBookFileFilter)}, QStringLiteral("vcf"));
    if (path.isEmpty()) return {};
    vcard::ContactBook book = vcard::readVcardFile(localPath(path), context.codePage);
    // An empty file is not an error: it only says there is nothing to import.
    if (book.status == vcard::VcardReadStatus::Empty) {
        show(context, context.texts(StringId::NothingToImport), PromptIcon::Information);
        return {};
    }
    if (!book.read()) {
        // Any other unread book shows the book's own message, tagged as a file operation with the
        // step it failed at.
        show(context, withContext(context.texts(book.messageId), vcard::kOperationFile, book.contextStep));
        return {};
    }
    options.codePage = context.codePage;
    // The file operation tags the messages that importContacts reports later.
    options.operation = vcard::kOperationFile;
    return importChosen(context, book, options, choose);
}

// Reads every contact of the desktop address book and passes them to the shared contact chooser
// and importer.
ExchangeImportOutcome runDesktopAddressBookImport(const ExchangeContext& context,
                                                  interchange::vcard::ContactImportOptions options,
                                                  const ContactChooser& choose) {
    namespace vcard = interchange::vcard;
    namespace desktop = interchange::desktop_address_book;
    desktop::DesktopResult result;
    vcard::ContactBook book;
    {
        // Opening and reading both run under the progress bar. The lambda returns 0 only because
        // withProgress needs a value to pass back.
        auto reading = [&] {
            // open reports its failure through result. When it returns null, readAllContacts is
            // skipped and result keeps what open wrote.
            std::unique_ptr<desktop::DesktopAddressBook> addressBook = desktop::DesktopAddressBook::open(result);
            if (addressBook) result = addressBook->readAllContacts(book);
            return 0;
        };
        withProgress(context, StringId::ReadingAddressBookProgress, reading);
    }
    if (!result.ok()) {
        // The desktop result brings its own operation and step, unlike the file import, which
        // always uses kOperationFile.
        show(context, withContext(context.texts(result.messageId), result.contextOperation, result.contextStep));
        return {};
    }
    // A result that reports success but leaves the book unread gets the generic import-failed text
    // with the desktop open-failed step.
    if (!book.read()) {
        show(context, withContext(context.texts(vcard::kMessageImportFailed), vcard::kOperationDesktop,
                                  vcard::kStepDesktopOpenFailed));
        return {};
    }
    options.codePage = context.codePage;
    options.operation = vcard::kOperationDesktop;
    return importChosen(context, book, options, choose);
}

// Turns the listed entries into vCard bytes and writes them to the chosen path. It returns true
// only after the file is written and the confirmation is shown.
bool runAddressBookFileExport(const ExchangeContext& context, const std::vector<std::uint16_t>& listedIds) {
    namespace vcard = interchange::vcard;
    QString path = chooseFile(context, core::FileDialogRequest::Mode::Save, StringId::ExportAddressBookFileTitle,
                              {context.texts(StringId::AddressBookFileFilter)}, QStringLiteral("vcf"));
    if (path.isEmpty()) return false;
    if (!core::exportTargetAccepted(context.prompt, context.texts, path, context.openPhonebook)) return false;
    vcard::VcardExportResult result = withProgress(context, StringId::WritingEntriesProgress, [&] {
        return vcard::exportVcards(context.store, listedIds, context.codePage);
    });
    if (!result.ok()) {
        // Nothing is written from an export that could not read every entry.
        show(context, withContext(context.texts(result.messageId), vcard::kOperationFile, result.contextStep));
        return false;
    }
    // The file is written only once the whole export has succeeded. A failed write shows the
    // system's reason with the path.
    if (platform::ReplaceResult written = vcard::writeVcardFile(localPath(path), result.bytes); !written) {
        show(context, withSystemReason(context.texts(StringId::AddressBookFileWriteFailed), path, written.error,
                                       context.texts));
        return false;
    }
    // The confirmation counts individuals and groups together.
    show(context, interchange::csv::exportConfirmation(context.texts, result.individuals + result.groups, path),
         PromptIcon::Information);
    return true;
}

}  // namespace zentorix::gui
