#include "zentorix/interchange/csv/csv_commands.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "zentorix/interchange/csv/csv_export.h"
#include "zentorix/interchange/csv/header_check.h"
#include "zentorix/platform/temp_dir.h"

namespace zentorix::interchange::csv {

namespace {

using app::PromptButtons;
using app::PromptIcon;

constexpr int kOpenLogTitle = 62109;
constexpr int kImportTitle = 62111;
constexpr int kExportTitle = 62116;
constexpr int kCsvFilter = 62162;
constexpr int kLogFilter = 62164;
constexpr int kMappedCsvFilter = 62165;
constexpr int kFileOpenFailed = 63017;
constexpr int kFileInUse = 63019;
constexpr int kStoreFailed = 63021;
constexpr int kCsvWriteFailed = 63026;
constexpr int kCsvOpenFailed = 63115;
constexpr int kFileNotFound = 63118;
constexpr int kEntryLimit = 63129;
constexpr int kGroupLimit = 63130;
constexpr int kInconsistentGroups = 63157;
constexpr int kSecretsNotExported = 63161;
constexpr int kUnsupportedVersion = 65125;
constexpr int kNotPhonebookCsv = 65137;
constexpr int kOutputWriteFailed = 65142;
constexpr int kConversionFailed = 65143;

QString text(const CsvCommandContext& context, int id) {
    return context.texts ? context.texts(id) : QString();
}

void warn(const CsvCommandContext& context, const QString& message) {
    context.prompt.message(message, PromptButtons::Ok, PromptIcon::Warning);
}

void warn(const CsvCommandContext& context, int id) {
    warn(context, text(context, id));
}

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString deviceKindRefusal(int kind) {
    return QStringLiteral("Address-book CSV files of kind %1 cannot be imported: their layout is not known.").arg(kind);
}

// Tells the user how an import ended; store failures and refusals are warnings.
void showOutcome(const CsvCommandContext& context, const CsvImportResult& result) {
    switch (result.status) {
        case CsvImportStatus::StoreFailed:
            warn(context, withContext(text(context, kStoreFailed), 21, result.contextStep));
            break;
        case CsvImportStatus::DeviceKindUnsupported:
            warn(context, deviceKindRefusal(result.deviceKind));
            break;
        case CsvImportStatus::Completed:
            break;
        default:
            if (result.messageId != 0) warn(context, result.messageId);
            break;
    }
    if (result.groupLimitReached) warn(context, kGroupLimit);
}

}  // namespace

QString withContext(QString message, int operation, int step) {
    for (int value : {operation, step}) {
        qsizetype at = message.indexOf(QStringLiteral("%d"));
        if (at < 0) break;
        message.replace(at, 2, QString::number(value));
    }
    return message;
}

bool runCsvExport(const CsvCommandContext& context, const std::vector<std::uint16_t>& listedIds) {
    for (std::uint16_t id : listedIds) {
        if (id >= TL_GROUP_ID_BASE && id != 0xFFFF && !groupIsConsistent(context.store, id)) {
            warn(context, kInconsistentGroups);
            return false;
        }
    }
    context.prompt.message(text(context, kSecretsNotExported), PromptButtons::Ok, PromptIcon::Information);
    app::FileDialogRequest request;
    request.mode = app::FileDialogRequest::Mode::Save;
    request.title = text(context, kExportTitle);
    request.filters = {text(context, kCsvFilter)};
    request.defaultSuffix = QStringLiteral("csv");
    QString path = context.prompt.fileName(request);
    if (path.isEmpty()) return false;
    std::string header = phonebookCsvHeaderText(context.texts, context.codePage);
    if (writePhonebookCsv(context.store, localPath(path), listedIds, header) != 0) {
        warn(context, withContext(text(context, kCsvWriteFailed), 26, 30));
        return false;
    }
    return true;
}

CsvImportOutcome runCsvImport(const CsvCommandContext& context, const CsvImportOptions& options) {
    CsvImportOutcome outcome;
    app::FileDialogRequest request;
    request.title = text(context, kImportTitle);
    request.filters = {text(context, options.kind == CsvFileKind::Mapped ? kMappedCsvFilter : kCsvFilter)};
    request.defaultSuffix = QStringLiteral("csv");
    QString path = context.prompt.fileName(request);
    if (path.isEmpty()) return outcome;
    if (!QFileInfo(path).isFile()) {
        warn(context, kFileNotFound);
        return outcome;
    }
    std::optional<std::string> file = readCsvFile(localPath(path));
    if (!file) {
        warn(context, options.kind == CsvFileKind::DeviceAddressBook ? kFileOpenFailed : kCsvOpenFailed);
        return outcome;
    }
    outcome.started = true;
    CsvImportOptions withCodePage = options;
    withCodePage.codePage = context.codePage;
    outcome.result = importCsv(context.store, *file, withCodePage, context.texts);
    if (outcome.result.headerAccepted()) {
        std::string logPath = csvLogPathFor(localPath(path));
        if (!logPath.empty() && writeFileAtomically(logPath, outcome.result.log)) {
            outcome.logPath = QFile::decodeName(logPath.c_str());
        }
    }
    showOutcome(context, outcome.result);
    return outcome;
}

QString chooseCsvLogFile(const CsvCommandContext& context) {
    csvLogFolder();
    app::FileDialogRequest request;
    request.title = text(context, kOpenLogTitle);
    request.filters = {text(context, kLogFilter)};
    request.defaultSuffix = QStringLiteral("log");
    return context.prompt.fileName(request);
}

int convertCsvToPhonebook(const CsvCommandContext& context, std::uint16_t versionWord, const QString& input,
                          const QString& output) {
    const app::StoreApi& store = context.store;
    if (!QFileInfo(input).isFile()) {
        warn(context, kFileNotFound);
        return 1;
    }
    std::optional<std::string> file = readCsvFile(localPath(input));
    if (!file) {
        warn(context, kCsvOpenFailed);
        return 1;
    }
    std::string_view body = *file;
    if (hasUtf8ByteOrderMark(body)) body.remove_prefix(3);
    if (!checkPhonebookHeader(body).accepted) {
        warn(context, kNotPhonebookCsv);
        return 1;
    }

    // The output is written only at the end, through the store's
    // close-and-rename: an existing phonebook is opened in place (changes go
    // to the store's working copy), a new one is made under a temporary name
    // beside it.
    QFileInfo target(output);
    const std::string outputPath = localPath(target.absoluteFilePath());
    const bool existed = target.exists();
    std::string temporary;
    int16_t opened = 0;
    if (existed) {
        opened = store.TL_openDataBase(outputPath.c_str());
    } else {
        if (!target.absoluteDir().exists()) {
            warn(context, kOutputWriteFailed);
            return 1;
        }
        temporary = platform::makeUniqueTempFile(localPath(target.absolutePath()));
        if (temporary.empty()) {
            warn(context, kOutputWriteFailed);
            return 1;
        }
        opened = store.TL_createDataBase(temporary.c_str());
    }
    auto abandon = [&] {
        store.TL_closeDataBase(1, versionWord);
        if (!temporary.empty()) ::unlink(temporary.c_str());
    };
    if (opened != 0) {
        if (!temporary.empty()) ::unlink(temporary.c_str());
        warn(context, opened == TL_ERR_FILE      ? kOutputWriteFailed
                      : opened == TL_ERR_VERSION ? kUnsupportedVersion
                      : opened == TL_ERR_IN_USE  ? kFileInUse
                                                 : kFileOpenFailed);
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
    std::uint16_t fileVersion = 0;
    store.TL_getFileVersion(&fileVersion);
    CsvImportResult result = importCsv(store, *file, options, context.texts);

    if (result.status == CsvImportStatus::StoreFailed) {
        abandon();
        warn(context, withContext(text(context, kStoreFailed), 21, result.contextStep));
        warn(context, kConversionFailed);
        return 1;
    }
    if (result.status == CsvImportStatus::StoppedAtEntryLimit) warn(context, kEntryLimit);
    if (result.groupLimitReached) warn(context, kGroupLimit);

    int16_t saved = store.TL_closeAndFileName(outputPath.c_str(), existed ? 1 : 0, versionWord);
    if (saved != 0) {
        abandon();
        warn(context, kOutputWriteFailed);
        return 1;
    }
    std::string logPath = csvLogPathFor(localPath(input));
    if (!logPath.empty()) writeFileAtomically(logPath, result.log);
    return 0;
}

}  // namespace zentorix::interchange::csv
