#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "zentorix/core/command_states.h"
#include "zentorix/core/document.h"
#include "zentorix/core/undo/state_change.h"
#include "zentorix/entry/select_groups_dialog.h"
#include "zentorix/ids/command_id.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/list/entry_list_controller.h"
#include "zentorix/list/entry_list_model.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QShortcut;
class QSplitter;
class QToolBar;

namespace zentorix::language {
struct MenuNode;
}

namespace zentorix::list {
class SortableListView;
}

namespace zentorix::interchange::csv {
struct CsvImportOutcome;
}

namespace zentorix::detail {
class DetailPane;
}

namespace zentorix::entry {
enum class EntrySheetMode : uint16_t;
}

namespace zentorix::settings {
struct EntryDefaults;
class Profile;
}

namespace zentorix::gui {

class EditorApplication;
class HelpViewer;
class ListForm;
class StatusProgress;

// The editor's window: menu bar, toolbar, the list of entries above the
// detail pane, and a one-pane status bar. Commands are actions keyed by
// their ids; their states come from one table.
class MainWindow : public QMainWindow, public core::DocumentHost {
    Q_OBJECT
public:
    static constexpr int kCheckpointDelayMs = 2000;

    explicit MainWindow(EditorApplication& application);
    ~MainWindow() override;

    core::PhonebookDocument& document() { return *document_; }
    // Menu 128 of the current language and every other text on screen.
    void applyLanguage();
    core::CommandState commandState(int id) const;
    bool commandEnabled(int id) const { return commandState(id).enabled; }
    QAction* action(CommandId command) const {
        auto found = actions_.find(command);
        return found == actions_.end() ? nullptr : found->second;
    }
    void runCommand(int id);
    void refreshCommandStates();

    list::SortableListView* list() const;
    list::EntryListModel& listModel() { return model_; }
    list::EntryListController& listController() { return *controller_; }
    detail::DetailPane* detailPane() const { return detailPane_; }
    QLineEdit* searchBox() const;
    QComboBox* filterCombo() const;
    QToolBar* toolBar() const { return toolBar_; }
    QSplitter* splitter() const { return splitter_; }
    QString statusText() const;
    StatusProgress* progress() const { return progress_; }
    HelpViewer* helpViewer() const { return helpViewer_; }
    // Opens the help of the current language at a context id.
    void showHelp(int contextId);

    // The selected entry when exactly one row is selected, else 0.
    uint16_t singleSelectedEntry() const;
    void selectEntry(uint16_t id);

    // Progress bar operations of the status bar; one bar at a time.
    void createProgress(const QString& label, int widthPercent);
    void stepProgress();
    void setProgressPosition(int percent);
    void destroyProgress();

    // core::DocumentHost
    void clearList() override;
    void refillList() override;
    void setWindowTitle(const QString& title) override;
    void addRecentFile(const QString& path) override;
    void oldFormatChanged(bool oldFormat) override;
    std::vector<uint16_t> listedIds() const override;
    void resetSortAfterGroupTrouble() override;
    void undoHistoryCleared() override;
    void documentReplaced() override;
    void damagedChanged(bool damaged) override;
    void readOnlyChanged(bool readOnly) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Frame
    void createActions();
    void buildMenus();
    void buildMenu(QWidget* parent, const language::MenuNode& node);
    void addRecentFileItems(QMenu* menu, const language::MenuNode& node);
    void addImportModeItems(QMenu* menu, int firstId);
    void buildToolBar();
    void applyMinimumSize();
    void openRecent(int index);
    void chooseLanguage();
    void showAbout();
    void switchPane(bool forward);

    // List
    void rebuildColumns();
    void applyColumnWidths();
    void storeColumnWidths();
    void rebuildFilterCombo();
    void filterChosen(int index);
    void sortCommand(int id);
    void sortByColumn(int column, bool ascending);
    void titleClicked(int column);
    void searchTextEdited(const QString& text);
    void selectionChanged();
    void updateStatus();
    void showSelectedEntry();
    void selectAll();
    void deleteSelection();
    void cutSelection();
    void copySelection();
    void paste();
    // Undo and Redo, with the names the Edit menu gives them
    // (main_window_undo.cpp).
    void undo();
    void redo();
    void warnUndoFailed();
    void nameUndoCommands();
    QString undoLabel(StringId what, const QString& name) const;
    QString removalLabel(bool single, uint16_t id) const;
    QString importLabel(CommandId command) const;
    // Pushes what the store took since the recorder was made, when anything.
    void pushRecordedEdit(const core::undo::ChangeRecorder& recorder, core::UndoKind kind, const QString& label);
    void selectRowAfterEdit(int row);
    void readFavouriteNames();
    core::CommandContext commandContext() const;

    // File > Import from / Export to / Refer to CSV log / CSV Import Fields.
    void importCsv(int commandId);
    // How the import went, with the way to its log.
    void showImportSummary(const interchange::csv::CsvImportOutcome& outcome, bool saved);
    void exportCsv();
    void referToCsvLog();
    void editCsvImportFields();
    // Edit > Find and View > Show Fields (main_window_find.cpp).
    void runFind();
    void runShowFields();
    // Edit > Check Phonebook (main_window_check.cpp).
    void runCheckPhonebook();
    // Create > Favorites Lists (main_window_favourites.cpp).
    void runCreateCategory();
    std::function<bool(int, std::vector<uint16_t>&, std::vector<uint16_t>&)> favouriteMemberEditor();

    // The other exchange commands: the fax data file, another phonebook,
    // address books (main_window_exchange.cpp).
    void runExchangeCommand(CommandId command);
    // Create New Individual Entry (id 0) and Open Entry of an individual entry.
    void openIndividualEntry(uint16_t id);
    // The individual entry sheet in any mode: id is the entry opened or the
    // entry copied (Paste); none for New and Defaults.
    void runIndividualSheet(entry::EntrySheetMode mode, uint16_t id);
    // OK of the sheet in Defaults mode: into the settings at once, all or
    // nothing; a failure is shown.
    void storeEntryDefaults(const settings::EntryDefaults& defaults);
    // File > Reference > Import defaults: the line type of imported fax numbers.
    void runImportDefaults();
    // Writes settings through write and saves them to the settings file at
    // once; a failure is shown with the system's reason.
    void saveSettingsNow(const std::function<void(settings::Profile&)>& write);
    // Create New Group Entry (id 0) and Open Entry of a group
    // (main_window_group.cpp).
    void openGroupEntry(uint16_t id);
    // The groups of the phonebook for the individual sheet's Select Groups;
    // nullopt after the message when they cannot be read.
    std::optional<entry::SelectGroupsInput> groupsForEntry(uint16_t entryId);
    // The read-failure message of the group sheet with its step number.
    void showGroupReadFailure(int step);
    // After an entry or group was written: list, pane and commands follow.
    void showSavedEntry(uint16_t id);

    EditorApplication& application_;
    std::unique_ptr<core::PhonebookDocument> document_;
    list::EntryListModel model_;
    std::unique_ptr<list::EntryListController> controller_;
    ListForm* form_;
    detail::DetailPane* detailPane_;
    QSplitter* splitter_;
    QToolBar* toolBar_;
    QLabel* statusLabel_;
    StatusProgress* progress_ = nullptr;
    HelpViewer* helpViewer_ = nullptr;
    std::map<CommandId, QAction*> actions_;
    QPointer<QMenu> editMenu_;
    QShortcut* oldFormatSaveKey_;
    // A moment after the last change the working copy is brought up to date,
    // so the changes survive an editor that ends without saving.
    QTimer* checkpointTimer_;
    std::array<std::string, 5> favouriteNames_;
    bool columnsSized_ = false;
    bool splitterSized_ = false;
};

}  // namespace zentorix::gui
