// The window's CSV commands: they bring the list to rest, run the
// interchange code with the window's prompt, and show the outcome.
#include <QTableView>

#include "application.h"
#include "main_window.h"
#include "zentorix/gui/csv_dialogs.h"
#include "zentorix/ids/command_id.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/interchange/csv/csv_commands.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/platform/code_page.h"

namespace zentorix::gui {

namespace {

interchange::csv::CsvCommandContext csvContext(EditorApplication& application) {
    return {application.store(), application.prompt(), [&application](int id) { return application.texts().text(id); },
            platform::ansiCodePage()};
}

}  // namespace

void MainWindow::importCsv(int commandId) {
    using interchange::csv::CsvFileKind;
    interchange::csv::CsvImportOptions options;
    if (commandId == toInt(CommandId::FileImportDeviceCsv)) {
        options.kind = CsvFileKind::DeviceAddressBook;
    } else if (isImportModeCommand(commandId)) {
        const auto& settings = application_.settings();
        std::size_t mode = static_cast<std::size_t>(commandId - toInt(CommandId::FileImportMode1));
        if (mode >= settings.csvImportModeCount) return;
        const auto& stored = settings.csvImportModes[mode];
        options.kind = CsvFileKind::Mapped;
        options.fieldCodes.assign(stored.fieldCodes.begin(), stored.fieldCodes.begin() + stored.fieldCount);
    }
    options.sealWith = &application_.runKeyMaterial();
    options.writerVersion = application_.versionWord();
    options.codePage = platform::ansiCodePage();
    options.unmarkedLineType = application_.settings().importedFaxLineType();
    options.takeDeletedId = [this] { return document_->takeLatestDeletedIndividual(); };
    options.progress = [this](std::size_t done, std::size_t total) {
        if (total > 0) setProgressPosition(static_cast<int>(100 * done / total));
    };

    list()->clearSelection();
    // The whole import is one step of Undo.
    core::undo::ChangeRecorder recorder(application_.store(), {});
    createProgress(application_.texts().text(StringId::ReadingEntriesProgress), 70);
    interchange::csv::CsvImportOutcome outcome = interchange::csv::runCsvImport(csvContext(application_), options);
    destroyProgress();
    if (!outcome.started) return;
    bool saved = false;
    if (outcome.result.written > 0 || outcome.result.groupsWritten > 0) {
        // Imported entries reach the file at once, as a save in place would.
        saved = document_->saveInPlace() && !document_->isUnnamed();
        document_->reloadCategoryLists();
        // After the save, which empties the history: the import can still be taken back.
        pushRecordedEdit(recorder, core::UndoKind::Import, importLabel(static_cast<CommandId>(commandId)));
    }
    refillList();
    if (outcome.result.headerAccepted()) showImportSummary(outcome, saved);
}

void MainWindow::showImportSummary(const interchange::csv::CsvImportOutcome& outcome, bool saved) {
    auto texts = [this](int id) { return application_.texts().text(id); };
    QString summary = interchange::csv::importSummary(texts, outcome.result, saved);
    core::Prompt& prompt = application_.prompt();
    // The log is offered only when it names a row: an empty one has nothing to show.
    if (outcome.logPath.isEmpty() || outcome.result.rowsLogged == 0) {
        prompt.message(summary, core::PromptButtons::Ok, core::PromptIcon::Information);
        return;
    }
    QString question = summary + QStringLiteral("\n\n") + texts(toInt(StringId::CsvImportShowLogQuestion));
    if (prompt.message(question, core::PromptButtons::YesNo, core::PromptIcon::Information) == core::PromptAnswer::Yes)
        gui::showCsvLogDialog(this, outcome.logPath, texts, prompt, [this](int contextId) { showHelp(contextId); });
}

void MainWindow::exportCsv() {
    interchange::csv::CsvCommandContext context = csvContext(application_);
    context.openPhonebook = document_->currentPath();
    interchange::csv::runCsvExport(context, listedIds());
}

void MainWindow::referToCsvLog() {
    gui::runReferToCsvLog(this, csvContext(application_), [this](int contextId) { showHelp(contextId); });
}

void MainWindow::editCsvImportFields() {
    auto& settings = application_.settings();
    auto texts = [this](int id) { return application_.texts().text(id); };
    if (gui::runCsvImportModesDialog(this, settings, texts, application_.prompt(), application_.store(), {},
                                     [this](int contextId) { showHelp(contextId); })) {
        buildMenus();  // the Import from items follow the saved modes
        refreshCommandStates();
    }
}

}  // namespace zentorix::gui
