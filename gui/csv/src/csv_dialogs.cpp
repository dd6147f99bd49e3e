/*
 * Entry points that run the CSV dialogs modally. editImportMode runs the Item Settings dialog and
 * gives nothing on cancel. runCsvImportModesDialog edits a copy of the settings' modes; only on OK
 * does it write them back and hand them to the store. showCsvLogDialog reads at most one byte past
 * the display limit, which is how it detects an oversized log. It warns, cuts the text to the
 * limit, trims a trailing partial character for the ANSI code page, decodes, and shows the text.
 * runReferToCsvLog lets the user choose a log file and shows it only when one is chosen.
 */
#include "zentorix/gui/csv_dialogs.h"

#include <QFile>
#include <cstring>

#include "zentorix/gui/csv_log_dialog.h"
#include "zentorix/gui/import_item_dialog.h"
#include "zentorix/gui/import_modes_dialog.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/interchange/csv/import_modes.h"
#include "zentorix/platform/code_page.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::gui {

std::optional<settings::CsvImportMode> editImportMode(QWidget* parent, const settings::CsvImportMode& mode,
                                                      const TextLookup& texts, core::Prompt& prompt) {
    ImportItemDialog dialog(mode, texts, prompt, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.mode();
}

bool runCsvImportModesDialog(QWidget* parent, settings::EditorSettings& settings, const TextLookup& texts,
                             core::Prompt& prompt, const core::StoreApi& store, ImportModeEditor editor,
                             HelpHandler showHelp) {
    if (!editor) {
        // The default editor captures texts and prompt by reference; it is only used while the
        // dialog runs inside this call.
        editor = [&texts, &prompt](QWidget* owner, const settings::CsvImportMode& mode) {
            return editImportMode(owner, mode, texts, prompt);
        };
    }
    ImportModesDialog dialog(settings.csvImportModes, settings.csvImportModeCount, texts, prompt, std::move(editor),
                             parent);
    // Using the dialog as the context object ends the connection when the dialog is destroyed.
    if (showHelp) QObject::connect(&dialog, &ImportModesDialog::helpRequested, &dialog, showHelp);
    if (dialog.exec() != QDialog::Accepted) return false;
    settings.csvImportModes = dialog.modes();
    // The settings keep the count as a 16-bit value.
    settings.csvImportModeCount = static_cast<std::uint16_t>(dialog.count());
    interchange::csv::handImportModesToStore(store, settings, platform::ansiCodePage());
    return true;
}

bool showCsvLogDialog(QWidget* parent, const QString& path, const TextLookup& texts, core::Prompt& prompt,
                      HelpHandler showHelp) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompt.message(texts(StringId::FileOpenFailed), core::PromptButtons::Ok, core::PromptIcon::Warning);
        return false;
    }
    // Reading one byte past the limit shows whether the file is larger. For example, a 70,000-byte
    // log reads 65,537 bytes, which is over 65,536, so the user is warned and the text is cut to
    // 65,536 bytes.
    QByteArray bytes = file.read(CsvLogDialog::kMaxShownBytes + 1);
    file.close();
    if (bytes.size() > CsvLogDialog::kMaxShownBytes) {
        prompt.message(texts(StringId::LogFileTooLarge), core::PromptButtons::Ok, core::PromptIcon::Warning);
        bytes.truncate(static_cast<qsizetype>(CsvLogDialog::kMaxShownBytes));
    }
    std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Cutting the text at the limit can split a character of the ANSI code page; the view is
    // shortened to exclude the split part before decoding.
    view = view.substr(0, platform::lengthWithoutTrailingHalf(view, platform::ansiCodePage()));
    QString text = QString::fromStdU16String(platform::decodeFromCodePage(view).text);
    CsvLogDialog dialog(path, text, texts, prompt, parent);
    if (showHelp) QObject::connect(&dialog, &CsvLogDialog::helpRequested, &dialog, showHelp);
    // The dialog's result is ignored; true only means the log could be opened.
    dialog.exec();
    return true;
}

void runReferToCsvLog(QWidget* parent, const interchange::csv::CsvCommandContext& context, HelpHandler showHelp) {
    QString path = interchange::csv::chooseCsvLogFile(context);
    if (!path.isEmpty()) showCsvLogDialog(parent, path, context.texts, context.prompt, std::move(showHelp));
}

}  // namespace zentorix::gui
