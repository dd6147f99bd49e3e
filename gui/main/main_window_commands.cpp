// The frame's commands: the state table and where each command goes.
#include <QAction>
#include <QApplication>

#include "about_dialog.h"
#include "application.h"
#include "help_viewer.h"
#include "language_dialog.h"
#include "list_form.h"
#include "main_window.h"
#include "zentorix/entry/individual_entry_sheet.h"
#include "main_window_print.h"
#include "zentorix/detail/detail_pane.h"
#include "zentorix/ids/resource_id.h"
#include "zentorix/list/entry_columns.h"
#include "zentorix/list/sortable_list_view.h"

namespace zentorix::gui {

// Builds one snapshot of document flags, list counts, undo and paste availability, sort order and
// recent-file settings, which core::commandState turns into each command's enabled and checked
// state.
core::CommandContext MainWindow::commandContext() const {
    core::CommandContext context;
    context.oldFormat = document_->isOldFormat();
    context.damaged = document_->isDamaged();
    context.readOnly = document_->isReadOnly();
    context.rowCount = model_.rowCount();
    context.selectedCount = static_cast<int>(list()->selectedRowNumbers().size());
    context.canUndo = controller_->canUndo();
    context.canRedo = controller_->canRedo();
    context.canPaste = controller_->canPaste();
    context.shownItems = model_.columnItems();
    // A negative effective sort column means the list has no sort column, and the sort item then
    // becomes -1.
    int column = controller_->effectiveSortColumn();
    context.sortItem = column >= 0 ? model_.itemOfColumn(column) : -1;
    context.ascending = controller_->ascending();
    context.importModeCount = application_.settings().csvImportModeCount;
    // True only when the first recent-file slot holds a path and the open document has a name, so
    // an unnamed document clears it even if the recent list is filled.
    context.firstRecentFileNamed = !application_.settings().recentFiles.value(0).empty() && !document_->isUnnamed();
    return context;
}

// Builds a fresh context on every call, so asking about several commands this way rebuilds the
// snapshot each time.
core::CommandState MainWindow::commandState(int id) const {
    return core::commandState(id, commandContext());
}

// Builds the context once and applies it to every registered action; the checked state is only
// written to checkable actions, so plain actions keep their own.
void MainWindow::refreshCommandStates() {
    core::CommandContext context = commandContext();
    for (const auto& [command, commandAction] : actions_) {
        core::CommandState state = core::commandState(toInt(command), context);
        commandAction->setEnabled(state.enabled);
        if (commandAction->isCheckable()) commandAction->setChecked(state.checked);
    }
    nameUndoCommands();
    setWindowModified(document_->isModified());
    // Nothing stops the timer when the document is unmodified; it is only started.
    if (document_->isModified()) checkpointTimer_->start();  // restarted by every further change
}

// A disabled command returns at once, without the closing refresh; any other command, including
// ids that fall to default, ends with refreshCommandStates so the menus follow the command's
// result.
void MainWindow::runCommand(int id) {
    if (!commandEnabled(id)) return;
    // Sort slots, recent files and import modes are ranges of ids rather than single enum cases,
    // so they are tested before the switch.
    if (list::sortSlotItem(id) >= 0 || id == toInt(CommandId::ViewSortAscending) ||
        id == toInt(CommandId::ViewSortDescending)) {
        sortCommand(id);
    } else if (isRecentFileCommand(id)) {
        // The index is the offset from FileRecent1, so FileRecent1 + 2 opens the third stored
        // path.
        openRecent(id - toInt(CommandId::FileRecent1));
    } else if (isImportModeCommand(id)) {
        importCsv(id);
    } else {
        switch (static_cast<CommandId>(id)) {
            case CommandId::FileNew:
                document_->fileNew();
                break;
            case CommandId::FileOpen:
                document_->fileOpen();
                break;
            case CommandId::FileSave:
                document_->save();
                break;
            case CommandId::FileSaveAs:
                document_->saveAs();
                break;
            case CommandId::FileLanguageSettings:
                chooseLanguage();
                break;
            case CommandId::FileExit:
                close();
                break;
            case CommandId::EditSelectAll:
                selectAll();
                break;
            case CommandId::EditDelete:
                deleteSelection();
                break;
            case CommandId::EditCut:
                cutSelection();
                break;
            case CommandId::EditCopy:
                copySelection();
                break;
            case CommandId::EditPaste:
                paste();
                break;
            case CommandId::EditUndo:
                undo();
                break;
            case CommandId::EditRedo:
                redo();
                break;
            case CommandId::EditCheckPhonebook:
                runCheckPhonebook();
                break;
            case CommandId::FileImportCsv:
            case CommandId::FileImportDeviceCsv:
                importCsv(id);
                break;
            case CommandId::FileExportCsv:
                exportCsv();
                break;
            case CommandId::FileImportPhonebook:
            case CommandId::FileImportBriskFaxData:
            case CommandId::FileImportDesktopAddressBook:
            case CommandId::FileImportAddressBookFile:
            case CommandId::FileExportBriskFaxData:
            case CommandId::FileExportAddressBookFile:
                runExchangeCommand(static_cast<CommandId>(id));
                break;
            case CommandId::FileReferToCsvLog:
                referToCsvLog();
                break;
            case CommandId::FileCsvImportFields:
                editCsvImportFields();
                break;
            case CommandId::CreateIndividualEntry:
                // Id 0 makes openIndividualEntry open the sheet in New mode.
                openIndividualEntry(0);
                break;
            case CommandId::FileIndividualEntryDefaults:
                runIndividualSheet(entry::EntrySheetMode::Defaults, 0);
                break;
            case CommandId::FileImportDefaults:
                runImportDefaults();
                break;
            case CommandId::CreateGroupEntry:
                openGroupEntry(0);
                break;
            case CommandId::CreateOpenEntry:
                // With no single individual or group selected, neither test holds and no sheet
                // opens.
                if (uint16_t entry = singleSelectedEntry(); core::isIndividualId(entry)) {
                    openIndividualEntry(entry);
                } else if (core::isGroupId(entry)) {
                    openGroupEntry(entry);
                }
                break;
            case CommandId::EditFind:
                runFind();
                break;
            case CommandId::ViewShowFields:
                runShowFields();
                break;
            case CommandId::CreateCategory:
                runCreateCategory();
                break;
            case CommandId::FilePrint:
            case CommandId::FilePrintDirect:
            case CommandId::FilePrintPreview:
            case CommandId::FilePrintSetup:
                runPrintCommand(*this, application_, id);
                break;
            case CommandId::HelpContents:
                showHelp(kHelpContentsContext);
                break;
            case CommandId::HelpAbout:
                showAbout();
                break;
            case CommandId::NextPane:
                switchPane(true);
                break;
            case CommandId::PreviousPane:
                switchPane(false);
                break;
            default:
                break;  // disabled until its feature exists
        }
    }
    refreshCommandStates();
}

// An empty stored path opens nothing.
void MainWindow::openRecent(int index) {
    std::string path = application_.settings().recentFiles.value(static_cast<std::size_t>(index));
    if (!path.empty()) document_->openPath(QString::fromStdString(path));
}

// The dialog comes back after each failed switch; Cancel ends the loop with the old language, and
// the choice is written to settings only after the switch succeeded.
void MainWindow::chooseLanguage() {
    LanguageDialog dialog(application_.texts(), application_.currentLanguage(), this);
    connect(&dialog, &LanguageDialog::helpRequested, this, &MainWindow::showHelp);
    while (dialog.exec() == QDialog::Accepted) {
        if (application_.switchLanguage(dialog.chosenLanguage())) {
            settings::EditorSettings& stored = application_.settings();
            stored.currentLanguage = dialog.chosenLanguage().toStdString();
            saveSettingsNow([&stored](settings::Profile& profile) { stored.writeLanguage(profile); });
            return;
        }
        // The module is missing: the dialog stays and the old language with it.
    }
}

// The viewer is made once, parented to the window, and reused; the page comes from the help book
// of the current language under the resource directory.
void MainWindow::showHelp(int contextId) {
    if (!helpViewer_) helpViewer_ = new HelpViewer(this);
    QString book = helpBookFolder(application_.resourceDirectory(), application_.currentLanguage());
    helpViewer_->showPage(helpPagePath(book, contextId));
    // A Help button of a modal dialog asks while that dialog is the modal one.
    helpViewer_->showFor(QApplication::activeModalWidget());
}

void MainWindow::showAbout() {
    AboutDialog dialog(application_.texts(), downloadPageAddress(), this);
    dialog.exec();
}

// Focus on the list form or anything inside it counts as the list, so it moves to the detail pane;
// focus anywhere else moves to the list.
void MainWindow::switchPane(bool forward) {
    // Two panes: either key moves to the other one.
    Q_UNUSED(forward);
    bool inList =
        form_->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == static_cast<QWidget*>(form_);
    if (inList) {
        detailPane_->setFocus(Qt::OtherFocusReason);
    } else {
        list()->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace zentorix::gui
