// The subcommands that move entries in and out: CSV, the fax data file,
// other phonebooks and vCard files. Each drives the editor's own interchange
// code; imports that add anything end with the store's save, as the
// editor's save in place.
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <string>

#include "cli_tool.h"
#include "zentorix/interchange/bfd/bfd_exchange.h"
#include "zentorix/interchange/csv/csv_commands.h"
#include "zentorix/interchange/phonebook_import/phonebook_import.h"
#include "zentorix/interchange/vcard/address_book_messages.h"
#include "zentorix/interchange/vcard/contact_import.h"
#include "zentorix/interchange/vcard/vcard_export.h"
#include "zentorix/platform/temp_dir.h"

namespace zentorix::cli::tool {

namespace {

std::string line(std::string_view key, std::size_t value) {
    return std::string(key) + '\t' + std::to_string(value) + '\n';
}

interchange::csv::CsvCommandContext csvContext(Tool& tool) {
    return {tool.store(), tool.prompt(), tool.texts(), tool.codePage()};
}

// A private copy of the phonebook for a trial run; removed with the object.
class TrialCopy {
public:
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
    ~TrialCopy() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TrialCopy(const TrialCopy&) = delete;
    TrialCopy& operator=(const TrialCopy&) = delete;

    QString path() const { return QFile::decodeName(path_.c_str()); }
    bool made() const { return !path_.empty(); }

private:
    std::string path_;
};

bool inputExists(Tool& tool, const QString& path) {
    if (QFileInfo(path).isFile()) return true;
    tool.fail(path, StringId::FileNotFound);
    return false;
}

}  // namespace

int runExportCsv(Tool& tool, const Arguments& arguments) {
    OpenBook book(tool, arguments.positional[0]);
    if (!book.open()) return kExitFailure;
    // The editor exports the entries of its list; here every entry, in the store's order.
    std::vector<std::uint16_t> ids = allEntryIds(tool.store());
    tool.prompt().setFileAnswer(QFileInfo(arguments.positional[1]).absoluteFilePath());
    return interchange::csv::runCsvExport(csvContext(tool), ids) ? kExitOk : kExitFailure;
}

int runImportCsv(Tool& tool, const Arguments& arguments) {
    using interchange::csv::CsvFileKind;
    const QString& csvPath = arguments.positional[1];
    interchange::csv::CsvImportOptions options;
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
            options.fieldCodes.assign(stored.fieldCodes.begin(), stored.fieldCodes.begin() + stored.fieldCount);
        } else {
            tool.fail(tool.text(StringId::CliBadOptionValue).arg(QStringLiteral("--mode"), mode));
            return kExitUsage;
        }
    }
    const bool dryRun = arguments.has("dry-run");
    if (!inputExists(tool, arguments.positional[0])) return kExitFailure;

    // A trial run imports into a private copy that is thrown away.
    std::optional<TrialCopy> trial;
    QString target = arguments.positional[0];
    if (dryRun) {
        // The phonebook itself must open, so a trial says what the import would meet.
        {
            OpenBook original(tool, target);
            if (!original.openForChange()) return kExitFailure;
        }
        trial.emplace(target);
        if (!trial->made()) {
            tool.fail(target, StringId::FileOpenFailed);
            return kExitFailure;
        }
        target = trial->path();
    }
    OpenBook book(tool, target);
    if (!(dryRun ? book.open() : book.openForChange())) return kExitFailure;

    options.sealWith = &tool.runKeyMaterial();
    options.writerVersion = tool.versionWord();
    options.codePage = tool.codePage();
    tool.prompt().setFileAnswer(QFileInfo(csvPath).absoluteFilePath());
    interchange::csv::CsvImportOutcome outcome = interchange::csv::runCsvImport(csvContext(tool), options);
    if (!outcome.started) return kExitFailure;
    const interchange::csv::CsvImportResult& result = outcome.result;

    std::string out;
    out += line(dryRun ? "would_add" : "added", result.written);
    out += line(dryRun ? "would_add_groups" : "groups_added", result.groupsWritten);
    out += line("refused", result.refused);
    out += line("duplicates", result.duplicates);
    out += line("respelled", result.respelled);
    out += line("rows_logged", result.rowsLogged);
    if (!outcome.logPath.isEmpty()) out += "log\t" + outcome.logPath.toUtf8().toStdString() + '\n';
    if (!writeOut(out)) return kExitFailure;

    if (!dryRun && (result.written > 0 || result.groupsWritten > 0) && !book.save()) return kExitFailure;
    return result.status == interchange::csv::CsvImportStatus::Completed ? kExitOk : kExitFailure;
}

int runConvert(Tool& tool, const Arguments& arguments) {
    return interchange::csv::convertCsvToPhonebook(csvContext(tool), tool.versionWord(), arguments.positional[0],
                                                   arguments.positional[1]);
}

int runImportBfd(Tool& tool, const Arguments& arguments) {
    namespace bfd = interchange::bfd;
    const QString& bfdPath = arguments.positional[1];
    if (!inputExists(tool, bfdPath)) return kExitFailure;
    std::optional<std::string> bytes = bfd::readBfdFile(nativePath(bfdPath));
    if (!bytes) {
        tool.fail(bfdPath, StringId::FileOpenFailed);
        return kExitFailure;
    }
    OpenBook book(tool, arguments.positional[0]);
    if (!book.openForChange()) return kExitFailure;
    bfd::BfdImportOptions options;
    options.sealWith = &tool.runKeyMaterial();
    options.writerVersion = tool.versionWord();
    options.codePage = tool.codePage();
    bfd::BfdImportResult result = bfd::importBfd(tool.store(), *bytes, options);
    if (result.status == bfd::BfdImportStatus::NotBfdFile) {
        tool.fail(bfdPath, StringId::CliNotBfdFile);
        return kExitFailure;
    }
    for (const auto& message : result.messages)
        tool.failWithContext(bfdPath, message.id, message.operation, message.step);

    std::string out;
    out += line("added", result.entriesAdded);
    out += line("groups_added", result.groupsAdded);
    out += line("duplicates", result.duplicates);
    out += line("respelled", result.respelled);
    out += line("group_duplicates", result.groupDuplicates);
    out += line("refused", result.refused);
    out += line("members_dropped", result.membersDropped);
    out += line("passwords_left_out", result.passwordsLeftOut);
    if (!writeOut(out)) return kExitFailure;
    if ((result.entriesAdded > 0 || result.groupsAdded > 0) && !book.save()) return kExitFailure;
    return result.status == bfd::BfdImportStatus::Completed ? kExitOk : kExitFailure;
}

int runExportBfd(Tool& tool, const Arguments& arguments) {
    namespace bfd = interchange::bfd;
    OpenBook book(tool, arguments.positional[0]);
    if (!book.open()) return kExitFailure;
    bfd::BfdExportOptions options;
    options.codePage = tool.codePage();
    bfd::BfdExportResult result = bfd::exportBfd(tool.store(), allEntryIds(tool.store()), options);
    const QString& out = arguments.positional[1];
    if (result.status != bfd::BfdExportStatus::Completed) {
        tool.failWithContext(book.path(), result.message.id, result.message.operation, result.message.step);
        return kExitFailure;
    }
    if (result.blockFull()) tool.fail(out, QString::fromLatin1(bfd::kBlockFullText.data(), bfd::kBlockFullText.size()));
    if (!bfd::writeBfdFile(nativePath(out), result.bytes)) {
        tool.fail(out, StringId::CliFileWriteFailed);
        return kExitFailure;
    }
    std::string summary = line("written", result.written) + line("left_out", result.notFitting);
    return writeOut(summary) ? kExitOk : kExitFailure;
}

int runMerge(Tool& tool, const Arguments& arguments) {
    namespace pi = interchange::phonebook_import;
    const QString& other = arguments.positional[1];
    if (!inputExists(tool, other)) return kExitFailure;
    OpenBook book(tool, arguments.positional[0]);
    if (!book.openForChange()) return kExitFailure;
    pi::PhonebookImportOptions options;
    options.sealWith = &tool.runKeyMaterial();
    options.writerVersion = tool.versionWord();
    const std::string otherPath = nativePath(QFileInfo(other).absoluteFilePath());
    // The pre-check (precheckPhonebook) runs inside the merge, on a copy.
    pi::PhonebookImportResult result = pi::mergePhonebook(tool.store(), otherPath, options);
    if (result.message.id != 0) {
        tool.failWithContext(other, result.message.id, result.message.operation, result.message.step);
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
    if (result.modified && !book.save()) return kExitFailure;
    return result.status == pi::PhonebookImportStatus::Completed ? kExitOk : kExitFailure;
}

int runImportVcard(Tool& tool, const Arguments& arguments) {
    namespace vcard = interchange::vcard;
    const QString& vcfPath = arguments.positional[1];
    if (!inputExists(tool, vcfPath)) return kExitFailure;
    vcard::ContactBook contacts = vcard::readVcardFile(nativePath(vcfPath), tool.codePage());
    if (!contacts.read()) {
        tool.failWithContext(vcfPath, contacts.messageId, vcard::kOperationFile, contacts.contextStep);
        return kExitFailure;
    }
    OpenBook book(tool, arguments.positional[0]);
    if (!book.openForChange()) return kExitFailure;
    vcard::ContactImportOptions options;
    options.codePage = tool.codePage();
    options.operation = vcard::kOperationFile;
    std::vector<std::size_t> chosen = vcard::allContacts(contacts);
    vcard::ContactImportResult result = vcard::importContacts(tool.store(), contacts, chosen, options);
    if (result.messageId != 0) {
        tool.failWithContext(vcfPath, result.messageId, result.contextOperation, result.contextStep);
    }
    if (result.noticeId != 0) tool.fail(vcfPath, tool.text(result.noticeId));
    std::string out;
    out += line("added", result.written);
    out += line("duplicates", result.duplicates);
    out += line("respelled", result.respelled);
    out += line("without_fax", result.contactsWithoutFax);
    out += line("refused", result.numbersRefused);
    out += line("not_imported", result.notImported);
    if (!writeOut(out)) return kExitFailure;
    if (result.saveInPlace() && !book.save()) return kExitFailure;
    return result.status == vcard::ContactImportStatus::Completed ? kExitOk : kExitFailure;
}

int runExportVcard(Tool& tool, const Arguments& arguments) {
    namespace vcard = interchange::vcard;
    OpenBook book(tool, arguments.positional[0]);
    if (!book.open()) return kExitFailure;
    std::vector<std::uint16_t> ids = allEntryIds(tool.store());
    vcard::VcardExportResult result = vcard::exportVcards(tool.store(), ids, tool.codePage());
    if (!result.ok()) {
        tool.failWithContext(book.path(), result.messageId, vcard::kOperationFile, result.contextStep);
        return kExitFailure;
    }
    const QString& out = arguments.positional[1];
    if (!vcard::writeVcardFile(nativePath(out), result.bytes)) {
        tool.fail(out, StringId::CliFileWriteFailed);
        return kExitFailure;
    }
    std::string summary = line("individuals", result.individuals) + line("groups", result.groups);
    return writeOut(summary) ? kExitOk : kExitFailure;
}

}  // namespace zentorix::cli::tool
