/*
 * Opens two CSV dialogs: the import-mode list editor and the CSV log viewer.
 * runCsvImportModesDialog copies the settings' mode array and count into ImportModesDialog. That
 * dialog calls an editor function for each add or edit; by default this is editImportMode, which
 * shows a single-mode dialog. Only on OK are the results written back to the settings and handed
 * to the store as 78-byte records built by importModeRecord. showCsvLogDialog reads a capped
 * prefix of a log file, decodes it from the ANSI code page and shows it, and runReferToCsvLog asks
 * the user for that file first.
 */
#include "zentorix/editing/csv_dialogs.h"

#include <QFile>
#include <cstring>

#include "csv_log_dialog.h"
#include "import_item_dialog.h"
#include "import_modes_dialog.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::editing {

namespace {
constexpr int kFileOpenFailed = 63017;
constexpr int kLogTooLarge = 63128;
}  // namespace

std::optional<settings::CsvImportMode> editImportMode(QWidget* parent, const settings::CsvImportMode& mode,
                                                      const TextLookup& texts, app::Prompt& prompt) {
    ImportItemDialog dialog(mode, texts, prompt, parent);
    // A cancelled dialog gives nullopt, so the caller keeps the mode it passed in.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.mode();
}

bool runCsvImportModesDialog(QWidget* parent, settings::EditorSettings& settings, const TextLookup& texts,
                             app::Prompt& prompt, const app::StoreApi& store, ImportModeEditor editor) {
    // An empty editor falls back to editImportMode; capturing texts and prompt by reference is
    // sound because the modal dialog that holds the lambda ends inside this call.
    if (!editor) {
        editor = [&texts, &prompt](QWidget* owner, const settings::CsvImportMode& mode) {
            return editImportMode(owner, mode, texts, prompt);
        };
    }
    ImportModesDialog dialog(settings.csvImportModes, settings.csvImportModeCount, texts, prompt, std::move(editor),
                             parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Settings change only when the dialog is accepted; a cancel leaves the array and count
    // untouched and sends nothing to the store.
    settings.csvImportModes = dialog.modes();
    settings.csvImportModeCount = static_cast<std::uint16_t>(dialog.count());
    handImportModesToStore(store, settings, platform::ansiCodePage());
    return true;
}

// The name is encoded into the code page and starts at byte 0, with unfilled bytes left zero.
// fieldCount sits at bytes 42–43, and the field codes follow from byte 44 as little-endian 16-bit
// words. For example, a fieldCount of 0x0102 gives record[42] = 0x02 and record[43] = 0x01.
std::array<std::uint8_t, 78> importModeRecord(const settings::CsvImportMode& mode, int codePage) {
    std::array<std::uint8_t, 78> record{};
    std::string name = platform::encodeUtf8ToCodePage(mode.name, codePage, platform::Unmappable::Substitute).bytes;
    std::string_view cut = platform::cutToByteLimit(name, settings::CsvImportMode::kMaxNameCharacters, codePage);
    std::memcpy(record.data(), cut.data(), cut.size());
    auto putWord = [&record](std::size_t at, std::uint16_t value) {
        record[at] = static_cast<std::uint8_t>(value & 0xFF);
        record[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    putWord(42, mode.fieldCount);
    for (std::size_t i = 0; i < mode.fieldCodes.size(); ++i) putWord(44 + 2 * i, mode.fieldCodes[i]);
    return record;
}

void handImportModesToStore(const app::StoreApi& store, const settings::EditorSettings& settings, int codePage) {
    // The store is told the count before the records, which then go in by index from 0 to count -
    // 1.
    store.TL_IniInfoSetReadInfoNum(settings.csvImportModeCount);
    for (std::uint16_t i = 0; i < settings.csvImportModeCount; ++i) {
        std::array<std::uint8_t, 78> record = importModeRecord(settings.csvImportModes[i], codePage);
        store.TL_IniInfoSetReadInfo(i, record.data());
    }
}

bool showCsvLogDialog(QWidget* parent, const QString& path, const TextLookup& texts, app::Prompt& prompt) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompt.message(texts(kFileOpenFailed), app::PromptButtons::Ok, app::PromptIcon::Warning);
        return false;
    }
    // Reading one byte past the limit tells a file of exactly kMaxShownBytes apart from a longer
    // one; a longer file is warned about, truncated and still shown.
    QByteArray bytes = file.read(CsvLogDialog::kMaxShownBytes + 1);
    file.close();
    if (bytes.size() > CsvLogDialog::kMaxShownBytes) {
        prompt.message(texts(kLogTooLarge), app::PromptButtons::Ok, app::PromptIcon::Warning);
        bytes.truncate(static_cast<qsizetype>(CsvLogDialog::kMaxShownBytes));
    }
    std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Drops a lead byte left dangling at the end by the cut, so the decoder never sees half a
    // double-byte character.
    view = view.substr(0, platform::lengthWithoutTrailingHalf(view, platform::ansiCodePage()));
    QString text = QString::fromStdU16String(platform::decodeFromCodePage(view).text);
    CsvLogDialog dialog(path, text, texts, parent);
    dialog.exec();
    return true;
}

void runReferToCsvLog(QWidget* parent, const interchange::csv::CsvCommandContext& context) {
    QString path = interchange::csv::chooseCsvLogFile(context);
    // An empty path means no file was chosen, and no dialog opens.
    if (!path.isEmpty()) showCsvLogDialog(parent, path, context.texts, context.prompt);
}

}  // namespace zentorix::editing
