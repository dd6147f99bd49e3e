/*
 * Runs the CSV commands behind the user interface and the command line: exporting listed entries,
 * importing a chosen CSV into the open store, picking an import log, and converting a CSV into a
 * phonebook file. Every command works through one CsvCommandContext, which holds the text lookup,
 * the prompt (messages and file dialogs), the store and the code page. Export checks the listed
 * groups, then asks for a target and hands the ids to writePhonebookCsv. Import and conversion
 * read the whole file, pass it to importCsv and then report the CsvImportResult. Conversion also
 * opens or creates the output phonebook around the import and saves it only at the end.
 */
#include "zentorix/interchange/csv/csv_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/export_target.h"
#include "zentorix/core/group_check.h"
#include "zentorix/core/read_only_reason.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/interchange/csv/csv_export.h"
#include "zentorix/interchange/csv/header_check.h"
#include "zentorix/language/system_reason.h"
#include "zentorix/platform/safe_replace.h"
#include "zentorix/platform/temp_dir.h"

namespace zentorix::interchange::csv {

namespace {

using core::PromptButtons;
using core::PromptIcon;

// Both overloads forward to context.texts; the int form serves ids kept as plain ints, such as
// CsvImportResult::messageId.
QString text(const CsvCommandContext& context, int id) {
    return context.texts(id);
}
QString text(const CsvCommandContext& context, StringId id) {
    return context.texts(id);
}

// Every warning is a single-button Ok prompt with the warning icon.
void warn(const CsvCommandContext& context, const QString& message) {
    context.prompt.message(message, PromptButtons::Ok, PromptIcon::Warning);
}

void warn(const CsvCommandContext& context, StringId id) {
    warn(context, text(context, id));
}

// QFile::encodeName turns the path into the local 8-bit file-name encoding, which the byte-path
// calls below (readCsvFile, the store's TL_ functions, unlink) take.
std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The device kind number fills the first placeholder of the DeviceKindRefused text.
QString deviceKindRefusal(const CsvCommandContext& context, int kind) {
    return text(context, StringId::DeviceKindRefused).arg(kind);
}

// A message about the phonebook an import goes into, naming it when it is known.
QString aboutPhonebook(const CsvCommandContext& context, StringId id) {
    const QString message = text(context, id);
    return context.phonebookPath.isEmpty() ? message : aboutFile(message, context.phonebookPath);
}

// The CSV file to read is not a file: a folder is said to be one, anything
// else could not be found.
QString notAFile(const CsvCommandContext& context, const QString& path) {
    // No system call failed here, so the errno value given to withSystemReason is chosen to match
    // the case rather than read from errno.
    return QFileInfo(path).isDir()
               ? withSystemReason(text(context, StringId::CsvOpenFailed), path, EISDIR, context.texts)
               : withSystemReason(text(context, StringId::FileNotFound), path, ENOENT, context.texts);
}

// Tells the user how an import of the CSV file path ended; store failures
// and refusals are warnings, each naming the file it is about.
void showOutcome(const CsvCommandContext& context, const QString& path, const CsvImportResult& result) {
    // Completed shows nothing here, because the caller gives the summary; Empty is only
    // informational; the default branch covers the other statuses that carry a messageId, such as
    // a refused header or a file that is not a device address book.
    switch (result.status) {
        case CsvImportStatus::StoreFailed:
            // Operation 21 and the failing step fill the two %d slots of the import-error text,
            // and the saved errno from the failure adds the system's reason.
            warn(context, withTemporaryFolderReason(withContext(text(context, StringId::CsvImportError), 21, result.contextStep),
                                               result.systemError, context.texts));
            break;
        case CsvImportStatus::DeviceKindUnsupported:
            warn(context, deviceKindRefusal(context, result.deviceKind));
            break;
        case CsvImportStatus::Completed:
            break;
        case CsvImportStatus::Empty:
            context.prompt.message(aboutFile(text(context, result.messageId), path), PromptButtons::Ok,
                                   PromptIcon::Information);
            break;
        case CsvImportStatus::StoppedAtEntryLimit:
            // messageId is stored as an int, so it is cast back to a StringId for the
            // phonebook-naming helper.
            if (result.messageId != 0) warn(context, aboutPhonebook(context, static_cast<StringId>(result.messageId)));
            break;
        default:
            if (result.messageId != 0) warn(context, aboutFile(text(context, result.messageId), path));
            break;
    }
    // The group-limit flag is checked after the switch, so it can add a second warning on top of
    // any status.
    if (result.groupLimitReached) warn(context, aboutPhonebook(context, StringId::ImportGroupLimitReached));
}

}  // namespace

// Fills the first two "%d" slots in order, the operation first and then the step. For example,
// "Error %d-%d" with 21 and 37 gives "Error 21-37". A text with one slot keeps only the operation;
// a text with none comes back unchanged.
QString withContext(QString message, int operation, int step) {
    for (int value : {operation, step}) {
        qsizetype at = message.indexOf(QStringLiteral("%d"));
        if (at < 0) break;
        // The replacement digits never contain "%d", so searching again from the start always
        // finds the next unfilled slot.
        message.replace(at, 2, QString::number(value));
    }
    return message;
}

QString exportConfirmation(const TextLookup& texts, std::size_t entries, const QString& path) {
    // The entry count goes into the first placeholder and the path, with native separators, into
    // the second.
    return texts(StringId::ExportFinished).arg(entries).arg(QDir::toNativeSeparators(path));
}

// Returns true only when the file was written and confirmed. The group check comes before any
// dialog, so an inconsistent store is reported before the user chooses a target.
bool runCsvExport(const CsvCommandContext& context, const std::vector<std::uint16_t>& listedIds) {
    for (std::uint16_t id : listedIds) {
        // Only group ids are checked; one inconsistent listed group cancels the whole export.
        if (core::isGroupId(id) && !groupIsConsistent(context.store, id)) {
            warn(context, StringId::InconsistentGroupsBeforeExport);
            return false;
        }
    }
    context.prompt.message(text(context, StringId::SecretsNotExported), PromptButtons::Ok, PromptIcon::Information);
    core::FileDialogRequest request;
    request.mode = core::FileDialogRequest::Mode::Save;
    request.title = text(context, StringId::ExportCsvFileTitle);
    request.filters = {text(context, StringId::CsvFilter)};
    request.defaultSuffix = QStringLiteral("csv");
    QString path = context.prompt.fileName(request);
    // An empty name means the save dialog was cancelled, and nothing is reported.
    if (path.isEmpty()) return false;
    // When exportTargetAccepted returns false for this path and the open phonebook, the export
    // ends without writing.
    if (!core::exportTargetAccepted(context.prompt, context.texts, path, context.openPhonebook)) return false;
    std::string header = phonebookCsvHeaderText(context.texts, context.codePage);
    // errno is cleared so that the reason read after a failing write belongs to that write. It is
    // copied at once because the warning's own calls may change it.
    errno = 0;
    if (writePhonebookCsv(context.store, localPath(path), listedIds, header) != 0) {
        const int reason = errno;
        warn(context,
             withSystemReason(withContext(text(context, StringId::CsvWriteFailed), 26, 30), path, reason, context.texts));
        return false;
    }
    // The confirmation counts every listed id except 0 and 0xFFFF, groups included; for example,
    // ids {5, 0, 0x8001} count as 2 if 0x8001 is a group.
    const auto entries = static_cast<std::size_t>(
        std::count_if(listedIds.begin(), listedIds.end(), [](std::uint16_t id) { return id != 0 && id != 0xFFFF; }));
    context.prompt.message(exportConfirmation(context.texts, entries, path), PromptButtons::Ok,
                           PromptIcon::Information);
    return true;
}

// outcome.started stays false when the dialog is cancelled or the file cannot be read. It becomes
// true once the bytes are in memory, even if importCsv then refuses the header or fails.
CsvImportOutcome runCsvImport(const CsvCommandContext& context, const CsvImportOptions& options) {
    CsvImportOutcome outcome;
    core::FileDialogRequest request;
    request.title = text(context, StringId::ImportCsvFileTitle);
    request.filters = {
        text(context, options.kind == CsvFileKind::Mapped ? StringId::CustomCsvFilter : StringId::CsvFilter)};
    request.defaultSuffix = QStringLiteral("csv");
    QString path = context.prompt.fileName(request);
    if (path.isEmpty()) return outcome;
    if (!QFileInfo(path).isFile()) {
        warn(context, notAFile(context, path));
        return outcome;
    }
    errno = 0;
    auto file = readCsvFile(localPath(path));
    if (!file) {
        const int reason = errno;
        // A device address book that cannot be read is reported with the general open-failure
        // text; the other kinds use the CSV-specific one.
        warn(context, withSystemReason(text(context, options.kind == CsvFileKind::DeviceAddressBook
                                                         ? StringId::FileOpenFailed
                                                         : StringId::CsvOpenFailed),
                                       path, reason, context.texts));
        return outcome;
    }
    outcome.started = true;
    // The context's code page always replaces whatever code page the caller put in the options.
    CsvImportOptions withCodePage = options;
    withCodePage.codePage = context.codePage;
    outcome.result = importCsv(context.store, *file, withCodePage, context.texts);
    // A log is written beside the CSV only when the header passed. outcome.logPath is set only
    // when csvLogPathFor gave a path and replaceFile succeeded.
    if (outcome.result.headerAccepted()) {
        std::string logPath = csvLogPathFor(localPath(path));
        if (!logPath.empty() && platform::replaceFile(logPath, outcome.result.log)) {
            outcome.logPath = QFile::decodeName(logPath.c_str());
        }
    }
    showOutcome(context, path, outcome.result);
    return outcome;
}

// Builds the summary from four counts, in the order written, groups, refused, duplicates. A
// respelling line is added only when at least one number was respelled, and a saved line only when
// saved is true. For example, 5, 1, 2, 0 with respelled 0 and saved true gives the summary line
// plus the saved line.
QString importSummary(const TextLookup& texts, const CsvImportResult& result, bool saved) {
    QString summary = texts(toInt(StringId::CsvImportSummary))
                          .arg(result.written)
                          .arg(result.groupsWritten)
                          .arg(result.refused)
                          .arg(result.duplicates);
    if (result.respelled > 0)
        summary += QStringLiteral("\n") + texts(toInt(StringId::ImportSpellingSummary)).arg(result.respelled);
    if (saved) summary += QStringLiteral("\n") + texts(toInt(StringId::CsvImportSaved));
    return summary;
}

// The dialog starts in the folder csvLogFolder returns and offers log files; its result is passed
// back to the caller unchanged.
QString chooseCsvLogFile(const CsvCommandContext& context) {
    core::FileDialogRequest request;
    request.directory = QFile::decodeName(csvLogFolder().c_str());
    request.title = text(context, StringId::OpenFileTitle);
    request.filters = {text(context, StringId::LogFilter)};
    request.defaultSuffix = QStringLiteral("log");
    return context.prompt.fileName(request);
}

// Returns 0 when the phonebook was saved or the input holds nothing, and 1 on every failure. Each
// failure is reported through the prompt first. When imported is not null, it receives the import
// result as soon as importCsv returns, even if the later save fails.
int convertCsvToPhonebook(const CsvCommandContext& context, std::uint16_t versionWord, const QString& input,
                          const QString& output, std::uint8_t unmarkedLineType, CsvImportResult* imported) {
    const core::StoreApi& store = context.store;
    if (!QFileInfo(input).isFile()) {
        warn(context, notAFile(context, input));
        return 1;
    }
    errno = 0;
    auto file = readCsvFile(localPath(input));
    if (!file) {
        warn(context, withSystemReason(text(context, StringId::CsvOpenFailed), input, errno, context.texts));
        return 1;
    }
    std::string_view body = *file;
    // Returning 0 here leaves any existing output untouched and makes no new file.
    if (holdsNothing(body)) {
        // No phonebook is made or changed from a file that holds nothing.
        context.prompt.message(aboutFile(text(context, StringId::NothingToImport), input), PromptButtons::Ok,
                               PromptIcon::Information);
        return 0;
    }
    // The byte order mark is skipped only for this header check; importCsv gets the whole file and
    // removes the mark itself.
    if (hasUtf8ByteOrderMark(body)) body.remove_prefix(3);
    // The header is checked before any output is opened or created, so a wrong input never touches
    // the output file.
    if (!checkPhonebookHeader(body).accepted) {
        warn(context, aboutFile(text(context, StringId::NotPhonebookCsv), input));
        return 1;
    }

    // The output is written only at the end, through the store's
    // close-and-rename: an existing phonebook is opened in place (changes go
    // to the store's working copy), a new one is made under a temporary name
    // beside it.
    QFileInfo target(output);
    // An absolute path keeps the final rename independent of the working directory.
    const std::string outputPath = localPath(target.absoluteFilePath());
    const bool existed = target.exists();
    std::string temporary;
    int16_t opened = 0;
    // The output's own message, then the file and the system's reason.
    auto writeFailed = [&](int error) {
        warn(context, withSystemReason(text(context, StringId::OutputPhonebookWriteFailed), target.absoluteFilePath(),
                                       error, context.texts));
    };
    errno = 0;
    if (existed) {
        opened = store.TL_openDataBase(outputPath.c_str());
    } else {
        // A missing output folder is reported as ENOENT before any temporary file is tried.
        if (!target.absoluteDir().exists()) {
            writeFailed(ENOENT);
            return 1;
        }
        temporary = platform::makeUniqueTempFile(localPath(target.absolutePath()));
        // An empty name from makeUniqueTempFile means failure, and errno then holds the reason.
        if (temporary.empty()) {
            writeFailed(errno);
            return 1;
        }
        opened = store.TL_createDataBase(temporary.c_str());
    }
    // Used on every failure after the store has opened: it closes the store through
    // TL_closeDataBase and deletes the temporary file, if one was made.
    auto abandon = [&] {
        store.TL_closeDataBase(1, versionWord);
        if (!temporary.empty()) ::unlink(temporary.c_str());
    };
    if (opened != 0) {
        // errno is copied before unlink, which can overwrite it.
        const int error = errno;
        if (!temporary.empty()) ::unlink(temporary.c_str());
        // Only a file-level error carries a system reason; a version mismatch, a file in use or
        // any other code gets its own fixed text.
        if (opened == TL_ERR_FILE) {
            writeFailed(error);
            return 1;
        }
        const StringId refusal = opened == TL_ERR_VERSION  ? StringId::UnsupportedFileVersion
                                 : opened == TL_ERR_IN_USE ? StringId::FileInUse
                                                           : StringId::FileOpenFailed;
        warn(context, aboutFile(text(context, refusal), target.absoluteFilePath()));
        return 1;
    }

    // A phonebook the store could open only for reading is never changed.
    std::int32_t readOnly = 0;
    if (existed && store.TL_getReadOnlyReason(&readOnly) == TL_OK && readOnly != 0) {
        abandon();
        warn(
            context,
            aboutFile(
                text(context, StringId::CliPhonebookNotWritable).arg(text(context, core::readOnlyReasonText(readOnly))),
                target.absoluteFilePath()));
        return 1;
    }

    // A damaged phonebook is never saved over itself: the save would drop
    // what could not be read.
    StoreDamage damage{};
    if (existed && store.TL_checkDataBase(&damage) == 1) {
        abandon();
        // The warning reports readable against total entries and groups. For example, 40 of 42
        // entries and 3 of 3 groups.
        const core::DamageCounts counts = core::damageCounts(damage);
        warn(context, aboutFile(text(context, StringId::CliDamagedPhonebook)
                                    .arg(QString::number(counts.readableEntries), QString::number(counts.entries),
                                         QString::number(counts.readableGroups), QString::number(counts.groups)),
                                target.absoluteFilePath()));
        warn(context, StringId::CliDamagedNotChanged);
        return 1;
    }

    // Passwords are sealed as they are read, so none reaches the file plain.
    RunKeyMaterial material;
    MakeRunKeyMaterial(material);
    CsvImportOptions options;
    options.kind = CsvFileKind::Phonebook;
    options.sealWith = &material;
    options.writerVersion = versionWord;
    options.codePage = context.codePage;
    options.unmarkedLineType = unmarkedLineType;
    std::uint16_t fileVersion = 0;
    store.TL_getFileVersion(&fileVersion);
    CsvImportResult result = importCsv(store, *file, options, context.texts);
    // The result is copied before its status is checked, so a caller sees the counts and log even
    // when the conversion fails.
    if (imported != nullptr) *imported = result;

    if (result.status == CsvImportStatus::StoreFailed) {
        abandon();
        // Same import-error text as an interactive import, followed by the general conversion
        // failure.
        warn(context, withTemporaryFolderReason(withContext(text(context, StringId::CsvImportError), 21, result.contextStep),
                                               result.systemError, context.texts));
        warn(context, StringId::ConversionFailed);
        return 1;
    }
    // Reaching the entry limit or the group limit still saves what was imported; each is only a
    // warning.
    if (result.status == CsvImportStatus::StoppedAtEntryLimit)
        warn(context, aboutFile(text(context, StringId::ImportStoppedIndividualLimit), target.absoluteFilePath()));
    if (result.groupLimitReached)
        warn(context, aboutFile(text(context, StringId::ImportGroupLimitReached), target.absoluteFilePath()));

    // Every row refused: nothing is written, an existing phonebook stays as it was.
    if (result.written == 0 && result.groupsWritten == 0 && result.refused > 0) {
        abandon();
        warn(context, StringId::ConversionFailed);
        return 1;
    }
    errno = 0;
    // The second argument is 1 when an existing phonebook was opened in place and 0 when a new one
    // was made under the temporary name.
    int16_t saved = store.TL_closeAndFileName(outputPath.c_str(), existed ? 1 : 0, versionWord);
    if (saved != 0) {
        const int error = errno;
        abandon();
        writeFailed(error);
        return 1;
    }
    // The log beside the input is written only after a successful save; if writing it fails, the
    // conversion still returns 0.
    std::string logPath = csvLogPathFor(localPath(input));
    if (!logPath.empty()) platform::replaceFile(logPath, result.log);
    // One line, so a script's log keeps one line per conversion.
    context.prompt.message(text(context, StringId::CsvConversionSummary)
                               .arg(result.written)
                               .arg(result.groupsWritten)
                               .arg(result.refused)
                               .arg(result.duplicates),
                           PromptButtons::Ok, PromptIcon::Information);
    return 0;
}

}  // namespace zentorix::interchange::csv
