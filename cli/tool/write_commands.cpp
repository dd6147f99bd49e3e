// The subcommands that move entries in and out: CSV, the fax data file,
// other phonebooks and vCard files. Each drives the editor's own interchange
// code; imports that add anything end with the store's save, as the
// editor's save in place.
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <string>

#include "cli_tool.h"
#include "entry_selection.h"
#include "zentorix/core/export_target.h"
#include "zentorix/interchange/bfd/bfd_exchange.h"
#include "zentorix/interchange/bfd/bfd_summary.h"
#include "zentorix/interchange/csv/csv_commands.h"
#include "zentorix/interchange/csv/error_log.h"
#include "zentorix/interchange/phonebook_import/phonebook_import.h"
#include "zentorix/interchange/vcard/address_book_messages.h"
#include "zentorix/interchange/vcard/contact_import.h"
#include "zentorix/interchange/vcard/contact_import_notes.h"
#include "zentorix/interchange/vcard/vcard_export.h"
#include "zentorix/platform/file_identity.h"
#include "zentorix/platform/temp_dir.h"

namespace zentorix::cli::tool {

namespace {

// Builds one tab-separated report line ending in a newline. For example, line("added", 3) gives
// "added\t3\n". Each subcommand joins these lines and hands the whole text to writeOut once.
std::string line(std::string_view key, std::size_t value) {
    return std::string(key) + '\t' + std::to_string(value) + '\n';
}

// Gathers the tool's store, prompt, texts and code page for the CSV interchange calls.
// runImportCsv copies the result and then sets the phonebook path on its copy.
interchange::csv::CsvCommandContext csvContext(Tool& tool) {
    return {tool.store(), tool.prompt(), tool.texts(), tool.codePage()};
}

// A private copy of the phonebook for a trial run; removed with the object.
class TrialCopy {
public:
    // Gets a unique file name in the private temporary folder, removes that file, then copies the
    // original to the name. The remove is needed because QFile::copy will not overwrite an
    // existing file. Any failure leaves path_ empty, so made() is false and the destructor unlinks
    // nothing.
    explicit TrialCopy(const QString& original) {
        platform::TempDirResult folder = platform::privateTempDir();
        if (!folder.ok()) return;
        path_ = platform::makeUniqueTempFile(folder.path);
        if (path_.empty()) return;
        QFile::remove(QFile::decodeName(path_.c_str()));
        if (!QFile::copy(original, QFile::decodeName(path_.c_str()))) {
            ::unlink(path_.c_str());
            path_.clear();
        }
    }
    // Unlinks the copy whenever the object goes away, including on each early return in
    // runImportCsv, so a trial run leaves no file behind.
    ~TrialCopy() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    // Copying is deleted so that exactly one object owns the file and unlinks it.
    TrialCopy(const TrialCopy&) = delete;
    TrialCopy& operator=(const TrialCopy&) = delete;

    QString path() const { return QFile::decodeName(path_.c_str()); }
    bool made() const { return !path_.empty(); }

private:
    // Native-encoded path of the copy; empty means no copy exists.
    std::string path_;
};

// QFileInfo::isFile is false for folders and for missing paths, and both are reported as
// FileNotFound.
bool inputExists(Tool& tool, const QString& path) {
    if (QFileInfo(path).isFile()) return true;
    tool.fail(path, StringId::FileNotFound);
    return false;
}

// An export never replaces the phonebook it reads (by any name or link), nor
// a file that another program holds open: the reason is written.
bool exportTargetUsable(Tool& tool, const QString& book, const QString& out) {
    const core::ExportTargetConflict conflict = core::exportTargetConflict(out, book);
    if (conflict == core::ExportTargetConflict::None) return true;
    tool.fail(out, core::exportTargetRefusal(conflict, tool.texts()));
    return false;
}

}  // namespace

// Positional 0 is the phonebook and positional 1 is the CSV file. The selection and the target are
// checked before the phonebook opens, so a refused request never opens it. The book is opened with
// open() rather than openForChange(), since an export only reads it.
int runExportCsv(Tool& tool, const Arguments& arguments) {
    std::optional<EntrySelection> selection = entrySelection(tool, arguments);
    if (!selection) return kExitUsage;
    if (!exportTargetUsable(tool, arguments.positional[0], arguments.positional[1])) return kExitFailure;
    OpenBook book(tool, arguments.positional[0]);
    if (!book.open()) return kExitFailure;
    // The editor exports the entries of its list; here those selected, in the store's order.
    std::vector<std::uint16_t> ids = selectedEntryIds(tool.store(), *selection);
    // Presets the answer to the export's file question with the absolute output path, so no one is
    // asked for a file name.
    tool.prompt().setFileAnswer(QFileInfo(arguments.positional[1]).absoluteFilePath());
    if (!interchange::csv::runCsvExport(csvContext(tool), ids)) return kExitFailure;
    // The export itself leaves nothing out here. Only the damage found while opening the phonebook
    // decides the left-out report.
    LeftOut leftOut;
    book.noteDamage(leftOut);
    return leftOut.exitStatus(tool, arguments.positional[1]);
}

// The order is: parse options, check that the phonebook exists, optionally make the trial copy,
// open the phonebook, import, print counts, save, then classify what was left out. The counts are
// printed before the save, so they appear even if the save then fails.
int runImportCsv(Tool& tool, const Arguments& arguments) {
    using interchange::csv::CsvFileKind;
    const QString& csvPath = arguments.positional[1];
    interchange::csv::CsvImportOptions options;
    // "device" picks the device address-book layout and "0" the plain phonebook layout. A number
    // from 1 to csvImportModeCount picks the saved mapping at index number-1, so 2 reads
    // csvImportModes[1]. Any other value, such as "abc", or 3 with two saved modes, is a usage
    // error. Without --mode the default options stand.
    if (arguments.has("mode")) {
        const QString mode = arguments.option("mode");
        bool ok = false;
        const int number = mode.toInt(&ok);
        const settings::EditorSettings& settings = tool.session().settings();
        if (mode == QStringLiteral("device")) {
            options.kind = CsvFileKind::DeviceAddressBook;
        } else if (ok && number == 0) {
            options.kind = CsvFileKind::Phonebook;
        } else if (ok && number >= 1 && static_cast<std::size_t>(number) <= settings.csvImportModeCount) {
            const auto& stored = settings.csvImportModes[static_cast<std::size_t>(number - 1)];
            options.kind = CsvFileKind::Mapped;
            // Only the first fieldCount codes of the stored mode are used. The rest of its array
            // is ignored.
            options.fieldCodes.assign(stored.fieldCodes.begin(), stored.fieldCodes.begin() + stored.fieldCount);
        } else {
            tool.fail(tool.text(StringId::CliBadOptionValue).arg(QStringLiteral("--mode"), mode));
            return kExitUsage;
        }
    }
    const bool dryRun = arguments.has("dry-run");
    // The mode is checked first, so a bad --mode is a usage error even when the phonebook path is
    // missing.
    if (!inputExists(tool, arguments.positional[0])) return kExitFailure;

    // A trial run imports into a private copy that is thrown away.
    std::optional<TrialCopy> trial;
    QString target = arguments.positional[0];
    if (dryRun) {
        // The phonebook itself must open, so a trial says what the import would meet.
        {
            // The inner block ends this OpenBook before the copy is made and opened, so the two
            // are never open together.
            OpenBook original(tool, target);
            if (!original.openForChange()) return kExitFailure;
        }
        trial.emplace(target);
        if (!trial->made()) {
            tool.fail(target, StringId::FileOpenFailed);
            return kExitFailure;
        }
        // From here on, target names the private copy. Positional 0 still names the real
        // phonebook.
        target = trial->path();
    }
    OpenBook book(tool, target);
    // The trial copy needs only open(), and the real phonebook needs openForChange(). Either way
    // the import writes into whichever store was opened.
    if (!(dryRun ? book.open() : book.openForChange())) return kExitFailure;

    options.sealWith = &tool.runKeyMaterial();
    options.writerVersion = tool.versionWord();
    options.codePage = tool.codePage();
    options.unmarkedLineType = tool.session().settings().importedFaxLineType();
    tool.prompt().setFileAnswer(QFileInfo(csvPath).absoluteFilePath());
    interchange::csv::CsvCommandContext context = csvContext(tool);
    // This is the real phonebook path even in a trial run, not the copy's.
    context.phonebookPath = arguments.positional[0];
    interchange::csv::CsvImportOutcome outcome = interchange::csv::runCsvImport(context, options);
    // If started is false, the import never began, so there are no counts to print.
    if (!outcome.started) return kExitFailure;
    const interchange::csv::CsvImportResult& result = outcome.result;

    std::string out;
    // In a trial run the keys for entries and groups are prefixed "would_", because nothing is
    // kept.
    out += line(dryRun ? "would_add" : "added", result.written);
    out += line(dryRun ? "would_add_groups" : "groups_added", result.groupsWritten);
    out += line("refused", result.refused);
    out += line("duplicates", result.duplicates);
    out += line("respelled", result.respelled);
    out += line("rows_logged", result.rowsLogged);
    // The log line appears only when the import wrote an error log.
    if (!outcome.logPath.isEmpty()) out += "log\t" + outcome.logPath.toUtf8().toStdString() + '\n';
    if (!writeOut(out)) return kExitFailure;

    // Adding an entry or a group counts as a change. Only a real run with a change is saved. The
    // trial copy is discarded when trial goes away.
    const bool added = result.written > 0 || result.groupsWritten > 0;
    if (!dryRun && added && !book.save()) return kExitFailure;
    using interchange::csv::CsvImportStatus;
    // A failure part of the way keeps (and has saved) what came before it.
    if (result.status != CsvImportStatus::Completed && result.status != CsvImportStatus::Empty &&
        result.status != CsvImportStatus::StoppedAtEntryLimit && !added)
        return kExitFailure;
    // Refused rows are always reported. Reaching the group limit is reported even when the status
    // is Completed.
    LeftOut leftOut;
    leftOut.add(StringId::CliLeftRefused, result.refused);
    if (result.status == CsvImportStatus::StoppedAtEntryLimit) leftOut.add(StringId::CliLeftEntryLimit);
    if (result.groupLimitReached) leftOut.add(StringId::CliLeftGroupLimit);
    // On a store failure, the logged rows count as not imported. If that still leaves the list
    // empty, for example with zero refused and zero logged rows, one not-imported item is added so
    // the failure shows up.
    if (result.status == CsvImportStatus::StoreFailed) leftOut.add(StringId::CliLeftNotImported, result.rowsLogged);
    if (result.status == CsvImportStatus::StoreFailed && leftOut.empty()) leftOut.add(StringId::CliLeftNotImported, 1);
    // Passes the log path and whether anything was added, so the exit status can tell a partial
    // import from one that added nothing.
    return leftOut.exitStatus(tool, csvPath, outcome.logPath, added);
}

// Converts the CSV at positional 0 into the phonebook at positional 1 in one call. Any status
// other than kExitOk is returned unchanged, and left-out items are only counted after success.
int runConvert(Tool& tool, const Arguments& arguments) {
    namespace csv = interchange::csv;
    csv::CsvImportResult result;
    const QString& csvPath = arguments.positional[0];
    const int status =
        csv::convertCsvToPhonebook(csvContext(tool), tool.versionWord(), csvPath, arguments.positional[1],
                                   tool.session().settings().importedFaxLineType(), &result);
    if (status != kExitOk) return status;
    LeftOut leftOut;
    leftOut.add(StringId::CliLeftRefused, result.refused);
    if (result.status == csv::CsvImportStatus::StoppedAtEntryLimit) leftOut.add(StringId::CliLeftEntryLimit);
    if (result.groupLimitReached) leftOut.add(StringId::CliLeftGroupLimit);
    // The log path is derived from the CSV path, not from the import.
    const std::string logPath = csv::csvLogPathFor(nativePath(csvPath));
    // A log is named only when something was left out and a log path could be derived. Otherwise
    // an empty QString is passed.
    return leftOut.exitStatus(tool, csvPath, leftOut.empty() || logPath.empty() ? QString() : QFile::decodeName(logPath.c_str()));
}

// The whole fax data file is read before the phonebook opens, so an unreadable file never opens
// the phonebook for change.
int runImportBfd(Tool& tool, const Arguments& arguments) {
    namespace bfd = interchange::bfd;
    const QString& bfdPath = arguments.positional[1];
    if (!inputExists(tool, bfdPath)) return kExitFailure;
    // errno is cleared so that any nonzero value after the read comes from the read itself.
    errno = 0;
    std::optional<std::string> bytes = bfd::readBfdFile(nativePath(bfdPath));
    if (!bytes) {
        tool.failWithReason(bfdPath, StringId::FileOpenFailed, errno);
        return kExitFailure;
    }
    OpenBook book(tool, arguments.positional[0]);
    if (!book.openForChange()) return kExitFailure;
    bfd::BfdImportOptions options;
    options.sealWith = &tool.runKeyMaterial();
    options.writerVersion = tool.versionWord();
    options.codePage = tool.codePage();
    // The file holds no line type: the Import defaults give it, as in the window.
    options.unmarkedLineType = tool.session().settings().importedFaxLineType();
    bfd::BfdImportResult result = bfd::importBfd(tool.store(), *bytes, options);
    // An empty file is reported but is not a failure: the exit status is kExitOk and nothing is
    // opened for saving.
    if (result.status == bfd::BfdImportStatus::Empty) {
        tool.fail(bfdPath, StringId::NothingToImport);
        return kExitOk;
    }
    if (result.status == bfd::BfdImportStatus::NotBfdFile) {
        tool.fail(bfdPath, StringId::CliNotBfdFile);
        return kExitFailure;
    }
    // Every message is reported against the fax data file, and the run continues to print its
    // counts.
    for (const auto& message : result.messages)
        tool.failWithContext(bfdPath, message.id, message.operation, message.step, message.systemError);
    // The format ends at its block: records after it are counted, never read.
    const std::size_t beyondBlock = bfd::recordsBeyondBlock(nativePath(bfdPath));
    if (beyondBlock != 0) tool.fail(bfdPath, tool.text(StringId::BfdRecordsBeyondBlock).arg(beyondBlock));

    std::string out;
    out += line("added", result.entriesAdded);
    out += line("groups_added", result.groupsAdded);
    out += line("duplicates", result.duplicates);
    out += line("respelled", result.respelled);
    out += line("group_duplicates", result.groupDuplicates);
    out += line("refused", result.refused);
    out += line("members_dropped", result.membersDropped);
    out += line("passwords_left_out", result.passwordsLeftOut);
    out += line("control_characters_replaced", result.controlBytesReplaced);
    out += line("beyond_block", beyondBlock);
    if (!writeOut(out)) return kExitFailure;
    // As with CSV, a new entry or group triggers the save. A store failure ends in failure only
    // when nothing was added and saved before it.
    const bool added = result.entriesAdded > 0 || result.groupsAdded > 0;
    if (added && !book.save()) return kExitFailure;
    if (result.status == bfd::BfdImportStatus::StoreFailed && !added) return kExitFailure;
    LeftOut leftOut;
    leftOut.add(StringId::CliLeftRefused, result.refused);
    leftOut.add(StringId::CliLeftMembers, result.membersDropped);
    leftOut.add(StringId::CliLeftPasswords, result.passwordsLeftOut);
    // Both entry-limit statuses lead to the same left-out reason.
    if (result.status == bfd::BfdImportStatus::StoppedAtEntryLimit || result.status == bfd::BfdImportStatus::EntriesFull)
        leftOut.add(StringId::CliLeftEntryLimit);
    if (result.groupLimitReached) leftOut.add(StringId::CliLeftGroupLimit);
    // Records past the block are counted as left out, using the count printed above.
    leftOut.add(StringId::CliLeftBeyondBlock, beyondBlock);
    if (result.status == bfd::BfdImportStatus::StoreFailed && leftOut.empty())
        leftOut.add(StringId::CliLeftNotImported, 1);
    return leftOut.exitStatus(tool, bfdPath, {}, added);
}

// The whole file is built in memory first. It is written only when the export completed, so a
// failed export never touches the output path.
int runExportBfd(Tool& tool, const Arguments& arguments) {
    namespace bfd = interchange::bfd;
    std::optional<EntrySelection> selection = entrySelection(tool, arguments);
    if (!selection) return kExitUsage;
    if (!exportTargetUsable(tool, arguments.positional[0], arguments.positional[1])) return kExitFailure;
    OpenBook book(tool, arguments.positional[0]);
    if (!book.open()) return kExitFailure;
    bfd::BfdExportOptions options;
    options.codePage = tool.codePage();
    options.sealWith = &tool.runKeyMaterial();
    bfd::BfdExportResult result = bfd::exportBfd(tool.store(), selectedEntryIds(tool.store(), *selection), options);
    const QString& out = arguments.positional[1];
    if (result.status != bfd::BfdExportStatus::Completed) {
        // Export failures come from reading the phonebook, so they are reported against the
        // phonebook path, not the output.
        tool.failWithContext(book.path(), result.message.id, result.message.operation, result.message.step);
        return kExitFailure;
    }
    // writeBfdFile returns a ReplaceResult. When that result is false, its error is given as the
    // reason.
    if (platform::ReplaceResult written = bfd::writeBfdFile(nativePath(out), result.bytes); !written) {
        tool.failWithReason(out, StringId::CliFileWriteFailed, written.error);
        return kExitFailure;
    }
    // What was left out or changed on the way, after the line naming the file.
    const QStringList said = bfd::bfdExportSummary(tool.texts(), result, out);
    // Index 0 is the summary's line naming the file, so the loop starts at 1.
    for (qsizetype i = 1; i < said.size(); ++i) tool.fail(out, said[i]);
    std::string summary = line("written", result.written) + line("left_out", result.notFitting) +
                          line("texts_cut", result.textsCut) + line("members_skipped", result.membersSkipped) +
                          line("passwords_not_sealed", result.passwordsNotSealed);
    if (!writeOut(summary)) return kExitFailure;
    LeftOut leftOut;
    book.noteDamage(leftOut);
    // Entries that did not fit and passwords that could not be sealed both count as left out,
    // together with the damage found while opening.
    leftOut.add(StringId::CliLeftOut, result.notFitting);
    leftOut.add(StringId::CliLeftPasswords, result.passwordsNotSealed);
    return leftOut.exitStatus(tool, out);
}

int runMerge(Tool& tool, const Arguments& arguments) {
    namespace pi = interchange::phonebook_import;
    const QString& other = arguments.positional[1];
    if (!inputExists(tool, other)) return kExitFailure;
    // The comparison uses file identity rather than names, so another spelling of the same file,
    // or a link to it, is refused as merging into itself.
    if (platform::sameFile(nativePath(arguments.positional[0]), nativePath(other))) {
        tool.fail(other, StringId::MergeIntoItself);
        return kExitFailure;
    }
    OpenBook book(tool, arguments.positional[0]);
    if (!book.openForChange()) return kExitFailure;
    pi::PhonebookImportOptions options;
    options.sealWith = &tool.runKeyMaterial();
    options.writerVersion = tool.versionWord();
    // The merge receives the other file's absolute native path.
    const std::string otherPath = nativePath(QFileInfo(other).absoluteFilePath());
    // The pre-check (precheckPhonebook) runs inside the merge, on a copy.
    pi::PhonebookImportResult result = pi::mergePhonebook(tool.store(), otherPath, options);
    // A message id of 0 means the merge had nothing to report.
    if (result.message.id != 0) {
        // A write that failed is the phonebook's (its working copy's), not the other file's.
        const bool writeFailed =
            result.message.systemError != 0 && result.message.id != toInt(StringId::TemporaryCopyFailed);
        tool.failWithContext(writeFailed ? book.path() : other, result.message.id, result.message.operation,
                             result.message.step, result.message.systemError);
    }
    std::string out;
    out += line("added", result.entriesAdded);
    out += line("groups_added", result.groupsAdded);
    out += line("duplicates", result.duplicates);
    out += line("respelled", result.respelled);
    out += line("group_duplicates", result.groupDuplicates);
    out += line("members_dropped", result.membersDropped);
    out += line("passwords_left_out", result.passwordsLeftOut);
    if (!writeOut(out)) return kExitFailure;
    // modified, rather than counts, decides the save. A merge that changed the store is saved even
    // if it then stopped.
    if (result.modified && !book.save()) return kExitFailure;
    using Status = pi::PhonebookImportStatus;
    // Any of the four entry and group limit statuses counts as a stop at a limit, not a failure.
    const bool atLimit = result.status == Status::StoppedAtEntryLimit || result.status == Status::EntriesFull ||
                         result.status == Status::StoppedAtGroupLimit || result.status == Status::GroupsFull;
    // Failure is returned only when the merge neither completed, nor stopped at a limit, nor
    // changed anything.
    if (result.status != Status::Completed && !atLimit && !result.modified) return kExitFailure;
    LeftOut leftOut;
    leftOut.add(StringId::CliLeftMembers, result.membersDropped);
    leftOut.add(StringId::CliLeftPasswords, result.passwordsLeftOut);
    if (result.status == Status::StoppedAtEntryLimit || result.status == Status::EntriesFull)
        leftOut.add(StringId::CliLeftEntryLimit);
    if (result.status == Status::StoppedAtGroupLimit || result.status == Status::GroupsFull)
        leftOut.add(StringId::CliLeftGroupLimit);
    // An unfinished merge that reached no limit and left nothing out still records one
    // not-imported item.
    if (!atLimit && result.status != Status::Completed && leftOut.empty()) leftOut.add(StringId::CliLeftNotImported, 1);
    return leftOut.exitStatus(tool, other, {}, result.modified);
}

int runImportVcard(Tool& tool, const Arguments& arguments) {
    namespace vcard = interchange::vcard;
    const QString& vcfPath = arguments.positional[1];
    if (!inputExists(tool, vcfPath)) return kExitFailure;
    // The whole vCard file is parsed into contacts before the phonebook opens, so a file that
    // cannot be read never opens the phonebook for change.
    vcard::ContactBook contacts = vcard::readVcardFile(nativePath(vcfPath), tool.codePage());
    // An empty file is reported but ends with kExitOk.
    if (contacts.status == vcard::VcardReadStatus::Empty) {
        tool.fail(vcfPath, StringId::NothingToImport);
        return kExitOk;
    }
    // A read failure gives the context message. The refusal text is reported only when it is
    // non-empty.
    if (!contacts.read()) {
        tool.failWithContext(vcfPath, contacts.messageId, vcard::kOperationFile, contacts.contextStep);
        if (const QString why = vcard::vcardFileRefusal(tool.texts(), contacts); !why.isEmpty())
            tool.fail(vcfPath, why);
        return kExitFailure;
    }
    OpenBook book(tool, arguments.positional[0]);
    if (!book.openForChange()) return kExitFailure;
    vcard::ContactImportOptions options;
    options.codePage = tool.codePage();
    options.operation = vcard::kOperationFile;
    options.unmarkedLineType = tool.session().settings().importedFaxLineType();
    // Every contact that was read is chosen for import.
    std::vector<std::size_t> chosen = vcard::allContacts(contacts);
    vcard::ContactImportResult result = vcard::importContacts(tool.store(), contacts, chosen, options);
    if (result.messageId != 0) {
        tool.failWithContext(vcfPath, result.messageId, result.contextOperation, result.contextStep);
    }
    // A notice id of 0 means no notice.
    if (result.noticeId != 0) tool.fail(vcfPath, tool.text(result.noticeId));
    for (const QString& note : vcard::contactImportNotes(tool.texts(), result, contacts)) tool.fail(vcfPath, note);
    std::string out;
    out += line("added", result.written);
    out += line("duplicates", result.duplicates);
    out += line("respelled", result.respelled);
    out += line("without_fax", result.contactsWithoutFax);
    out += line("refused", result.numbersRefused);
    out += line("not_imported", result.notImported);
    out += line("lists_expanded", result.listsVisited);
    out += line("control_characters_replaced", result.controlBytesReplaced);
    // This prints 1 when the file ended inside a card and 0 otherwise.
    out += line("unfinished_card_skipped", contacts.unfinishedCardLine != 0 ? 1 : 0);
    if (!writeOut(out)) return kExitFailure;
    // saveInPlace() decides both whether to save and, below, whether anything counts as added.
    if (result.saveInPlace() && !book.save()) return kExitFailure;
    using Status = vcard::ContactImportStatus;
    if (result.status != Status::Completed && result.status != Status::StoppedAtEntryLimit && !result.saveInPlace())
        return kExitFailure;
    LeftOut leftOut;
    leftOut.add(StringId::CliLeftRefused, result.numbersRefused);
    leftOut.add(StringId::CliLeftNotImported, result.notImported);
    leftOut.add(StringId::CliLeftWithoutFax, result.contactsWithoutFax);
    // A last card cut off before its end was skipped.
    if (contacts.unfinishedCardLine != 0) leftOut.add(StringId::CliLeftNotImported, 1);
    if (result.status == Status::StoppedAtEntryLimit) leftOut.add(StringId::CliLeftEntryLimit);
    // Any status other than Completed or the entry limit, with nothing else left out, still
    // records one not-imported item.
    if (result.status != Status::Completed && result.status != Status::StoppedAtEntryLimit && leftOut.empty())
        leftOut.add(StringId::CliLeftNotImported, 1);
    return leftOut.exitStatus(tool, vcfPath, {}, result.saveInPlace());
}

int runExportVcard(Tool& tool, const Arguments& arguments) {
    namespace vcard = interchange::vcard;
    std::optional<EntrySelection> selection = entrySelection(tool, arguments);
    if (!selection) return kExitUsage;
    if (!exportTargetUsable(tool, arguments.positional[0], arguments.positional[1])) return kExitFailure;
    OpenBook book(tool, arguments.positional[0]);
    if (!book.open()) return kExitFailure;
    // The selected ids are taken in the store's order, as in the CSV export.
    std::vector<std::uint16_t> ids = selectedEntryIds(tool.store(), *selection);
    // Export failures are reported against the phonebook. The output file is written only after a
    // complete export.
    vcard::VcardExportResult result = vcard::exportVcards(tool.store(), ids, tool.codePage());
    if (!result.ok()) {
        tool.failWithContext(book.path(), result.messageId, vcard::kOperationFile, result.contextStep);
        return kExitFailure;
    }
    const QString& out = arguments.positional[1];
    if (platform::ReplaceResult written = vcard::writeVcardFile(nativePath(out), result.bytes); !written) {
        tool.failWithReason(out, StringId::CliFileWriteFailed, written.error);
        return kExitFailure;
    }
    // The report counts individual and group cards separately.
    std::string summary = line("individuals", result.individuals) + line("groups", result.groups);
    if (!writeOut(summary)) return kExitFailure;
    LeftOut leftOut;
    book.noteDamage(leftOut);
    return leftOut.exitStatus(tool, out);
}

}  // namespace zentorix::cli::tool
