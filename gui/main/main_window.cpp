/*
 * Hosts the editor's document: it builds the panes, toolbar, status bar and one action per
 * command, then creates the document with itself as host and a list controller over the shared
 * list model. applyLanguage must follow construction: it gives the actions their texts and
 * rebuilds the menus from the language module's menu tree, reusing the same actions, so keys and
 * the toolbar survive each rebuild. The document calls back through the DocumentHost methods,
 * which update the Ctrl+S shortcut, the recent-files menu and the title. While a progress bar
 * exists it takes the status label's place in the status bar.
 */
#include "main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include "application.h"
#include "help_key.h"
#include "help_viewer.h"
#include "list_form.h"
#include "status_progress.h"
#include "zentorix/detail/detail_pane.h"
#include "zentorix/icons/toolbar_icons.h"
#include "zentorix/ids/command_keys.h"
#include "zentorix/ids/resource_id.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/language/language_module.h"
#include "zentorix/list/entry_columns.h"
#include "zentorix/list/kind_images.h"
#include "zentorix/list/sortable_list_view.h"

namespace zentorix::gui {

namespace {
constexpr int kMinimumHeight = 400;
constexpr int kToolbarSlack = 80;
}  // namespace

// form_ is declared before oldFormatSaveKey_, so the list exists when the shortcut is attached to
// it; document_ is made in the body because it needs this window as its host.
MainWindow::MainWindow(EditorApplication& application)
    : application_(application),
      form_(new ListForm(this)),
      detailPane_(new detail::DetailPane(
          application.store(), [&app = application](int id) { return app.texts().text(id); }, this)),
      splitter_(new QSplitter(Qt::Vertical, this)),
      toolBar_(new QToolBar(this)),
      statusLabel_(new QLabel(this)),
      oldFormatSaveKey_(new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), form_->list())),
      checkpointTimer_(new QTimer(this)) {
    // Single-shot: each start gives one timeout after 2000 ms, and the checkpoint is skipped when
    // no store is open by then.
    checkpointTimer_->setSingleShot(true);
    checkpointTimer_->setInterval(kCheckpointDelayMs);
    connect(checkpointTimer_, &QTimer::timeout, this, [this] {
        if (document_->isStoreOpen()) application_.store().TL_checkpointWorkingCopy();
    });
    document_ = std::make_unique<core::PhonebookDocument>(
        application.store(), application.prompt(), *this,
        [&app = application_](int id) { return app.texts().text(id); }, application.versionWord(),
        application.temporaryPath());
    // The controller needs the document, so it is made after it.
    controller_ = std::make_unique<list::EntryListController>(application.store(), *document_, model_);
    controller_->setFillProgress([this] { stepProgress(); });
    controller_->setRemovalNamer([this](bool single, uint16_t id) { return removalLabel(single, id); });
    const settings::EditorSettings& stored = application.settings();
    // Any nonzero stored sort order passes true.
    controller_->setSortState(stored.sortColumn, stored.sortOrder != 0);

    setObjectName(QStringLiteral("MainWindow"));
    setAcceptDrops(true);

    model_.setKindIcons(list::individualEntryIcon(), list::groupEntryIcon());
    model_.setDateReader([&store = application.store()](uint16_t id) { return list::readEntryDate(store, id); });
    list()->setModel(&model_);
    list()->setSettingsProfile(&application.profile());
    list()->horizontalHeader()->setStretchLastSection(true);

    splitter_->setObjectName(QStringLiteral("paneSplitter"));
    splitter_->addWidget(form_);
    splitter_->addWidget(detailPane_);
    // A 4:3 stretch, the same ratio that showEvent uses for the first split.
    splitter_->setStretchFactor(0, 4);
    splitter_->setStretchFactor(1, 3);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(6);
    setCentralWidget(splitter_);

    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setIconSize(QSize(24, 24));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, toolBar_);

    statusLabel_->setObjectName(QStringLiteral("statusText"));
    statusLabel_->setContentsMargins(4, 0, 4, 0);
    statusBar()->addWidget(statusLabel_, 1);

    createActions();
    buildToolBar();  // the same actions in every language: only their texts change
    connect(list(), &list::SortableListView::titleClicked, this, [this](int column) { titleClicked(column); });
    connect(list(), &list::SortableListView::openRequested, this,
            [this] { runCommand(toInt(CommandId::CreateOpenEntry)); });
    connect(list(), &list::SortableListView::deleteRequested, this, [this] { deleteSelection(); });
    connect(list(), &list::SortableListView::tabPressed, this, [this] { detailPane_->setFocus(Qt::TabFocusReason); });
    connect(list(), &list::SortableListView::contextMenuAt, this, [this](const QPoint& at) {
        refreshCommandStates();
        // States are refreshed first so the context menu shows current enabling; editMenu_ is null
        // until a menu holding Undo has been built.
        if (editMenu_) editMenu_->exec(at);
    });
    connect(list()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    connect(list()->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // Resizes before the stored widths are applied are not saved, so the initial layout cannot
        // overwrite them.
        if (columnsSized_) storeColumnWidths();
    });
    connect(detailPane_, &detail::DetailPane::tabPressed, this, [this] { list()->setFocus(Qt::TabFocusReason); });
    connect(searchBox(), &QLineEdit::textEdited, this, [this](const QString& text) { searchTextEdited(text); });
    connect(form_, &ListForm::searchFocusChanged, this, [this] { updateStatus(); });
    connect(filterCombo(), qOverload<int>(&QComboBox::activated), this, [this](int index) { filterChosen(index); });

    // Save is greyed for an old-format or damaged file, yet Ctrl+S in the list still says why.
    oldFormatSaveKey_->setContext(Qt::WidgetShortcut);
    // Enabled only while the document is old-format, damaged or read-only; the three change
    // handlers below keep this in step.
    oldFormatSaveKey_->setEnabled(false);
    connect(oldFormatSaveKey_, &QShortcut::activated, this, [this] {
        // Read-only goes through save so that the document itself refuses and gives its reason;
        // otherwise the message names damage before old format.
        if (document_->isReadOnly()) {
            document_->save();  // refused, with the reason
            return;
        }
        StringId why = document_->isDamaged() ? StringId::DamagedPhonebookSaveRefused : StringId::OldFormatSaveRefused;
        application_.prompt().message(application_.texts().text(why), core::PromptButtons::Ok,
                                      core::PromptIcon::Warning);
    });

    new HelpKey(this, [this] { showHelp(kHelpContentsContext); });

    detailPane_->initialUpdate();
    const auto& placement = stored.window;
    // The stored placement is applied last, after every child widget exists.
    setGeometry(placement.left(), placement.top(), placement.width(), placement.height());
}

MainWindow::~MainWindow() = default;

list::SortableListView* MainWindow::list() const {
    return form_->list();
}
QLineEdit* MainWindow::searchBox() const {
    return form_->searchBox();
}
QComboBox* MainWindow::filterCombo() const {
    return form_->filterCombo();
}

// One action per command id, holding the id as its data. Shortcuts are gathered per command first,
// so a command listed several times in kCommandKeys gets all of its sequences in one setShortcuts
// call.
void MainWindow::createActions() {
    for (CommandId command : kAllCommandIds) {
        int id = toInt(command);
        auto* created = new QAction(this);
        created->setData(id);
        created->setIcon(icons::toolbarIcon(id));
        created->setIconVisibleInMenu(false);
        connect(created, &QAction::triggered, this, [this, id] { runCommand(id); });
        actions_.emplace(command, created);
        addAction(created);  // keys work whatever menu is rebuilt
    }
    std::map<CommandId, QList<QKeySequence>> keys;
    for (const CommandKey& key : kCommandKeys) {
        keys[key.command] << QKeySequence(QString::fromLatin1(key.keys.data(), qsizetype(key.keys.size())),
                                          QKeySequence::PortableText);
    }
    for (const auto& [command, sequences] : keys) action(command)->setShortcuts(sequences);
    // The sort field and the direction are each one of many: radio items.
    auto* sortFields = new QActionGroup(this);
    // Each group makes its checkable actions exclusive, so checking one sort field or direction
    // unchecks the other.
    for (const list::SortSlot& slot : list::kSortSlots) sortFields->addAction(action(slot.command))->setCheckable(true);
    auto* sortOrders = new QActionGroup(this);
    for (CommandId order : {CommandId::ViewSortAscending, CommandId::ViewSortDescending}) {
        sortOrders->addAction(action(order))->setCheckable(true);
    }
    action(CommandId::FileRecent1)->setCheckable(true);
}

// Captions are set on the shared actions before buildMenus, where a menu item's own text then
// replaces the caption. The single selected entry is kept across rebuildColumns and selected
// again.
void MainWindow::applyLanguage() {
    const language::LanguageModule& texts = application_.texts();
    for (const auto& [command, commandAction] : actions_) {
        commandAction->setText(texts.commandCaption(command));
        commandAction->setStatusTip(texts.commandPrompt(command));
        commandAction->setToolTip(texts.commandTooltip(command));
    }
    buildMenus();
    toolBar_->setWindowTitle(texts.text(StringId::ToolbarTitle));
    form_->setTexts(texts.text(StringId::SearchBoxLabel), texts.text(StringId::ShowFilterLabel));
    uint16_t selected = singleSelectedEntry();
    rebuildColumns();  // resets the rows' view: the selection comes back below
    selectEntry(selected);
    // The filter choices are rebuilt only when a store is open.
    if (document_->isStoreOpen()) rebuildFilterCombo();
    model_.setGroupTexts(texts.text(StringId::GroupFaxNumberText), texts.text(StringId::MemberCheckMarker), document_->troubledGroups());
    detailPane_->showEntry(detailPane_->shownEntry());
    setWindowTitle(document_->title());
    applyMinimumSize();
    refreshCommandStates();
    updateStatus();
}

void MainWindow::buildToolBar() {
    // kToolbarLayout lists command ids in order; kToolbarSeparator marks a separator in place of
    // an action.
    toolBar_->clear();
    for (int id : kToolbarLayout) {
        if (id == kToolbarSeparator) {
            toolBar_->addSeparator();
        } else {
            toolBar_->addAction(action(static_cast<CommandId>(id)));
        }
    }
}

// Example: a toolbar hint of 520 pixels gives a minimum of 600 by 400.
void MainWindow::applyMinimumSize() {
    // Never narrower than the whole toolbar and a little more, never lower than 400.
    setMinimumSize(toolBar_->sizeHint().width() + kToolbarSlack, kMinimumHeight);
}

void MainWindow::buildMenus() {
    menuBar()->clear();
    // Clearing the bar leaves its old menus as its children; they are deleted later so that none
    // remains after a language change.
    for (QMenu* old : menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
    // Reset so that only a menu of the new tree that holds Undo becomes the context menu.
    editMenu_ = nullptr;
    for (const language::MenuNode& popup : application_.texts().menu().children) buildMenu(menuBar(), popup);
}

// Builds one menu from a node and recurses into submenus; parent is either the menu bar or a menu,
// and anything that is not a menu bar is treated as a menu.
void MainWindow::buildMenu(QWidget* parent, const language::MenuNode& node) {
    using Kind = language::MenuNode::Kind;
    auto* menu = new QMenu(node.text, parent);
    menu->setSeparatorsCollapsible(true);
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::refreshCommandStates);
    if (auto* bar = qobject_cast<QMenuBar*>(parent)) {
        bar->addMenu(menu);
    } else {
        static_cast<QMenu*>(parent)->addMenu(menu);
    }
    for (const language::MenuNode& child : node.children) {
        switch (child.kind) {
            case Kind::Submenu:
                buildMenu(menu, child);
                break;
            case Kind::Separator:
                menu->addSeparator();
                break;
            case Kind::RecentFiles:
                addRecentFileItems(menu, child);
                break;
            case Kind::ImportModes:
                addImportModeItems(menu, child.id);
                break;
            case Kind::Command: {
                QAction* commandAction = action(static_cast<CommandId>(child.id));
                if (!commandAction) {
                    // A command the program does not know stays visible and disabled.
                    menu->addAction(child.text)->setEnabled(false);
                    break;
                }
                // The menu's own text replaces the caption on the shared action.
                commandAction->setText(child.text);
                menu->addAction(commandAction);
                // Whichever menu holds Undo is the one shown as the list's context menu.
                if (child.id == toInt(CommandId::EditUndo)) editMenu_ = menu;
                break;
            }
        }
    }
}

// Shows at most kRecentFileCommandCount entries; empty paths are skipped but keep their position,
// so stored paths "a", "", "c" become items numbered 1 and 3.
void MainWindow::addRecentFileItems(QMenu* menu, const language::MenuNode& node) {
    const auto& recent = application_.settings().recentFiles;
    std::vector<std::pair<int, QString>> items;
    for (int i = 0; i < kRecentFileCommandCount && static_cast<std::size_t>(i) < recent.size(); ++i) {
        std::string path = recent.value(static_cast<std::size_t>(i));
        if (!path.empty()) items.emplace_back(i, QString::fromStdString(path));
    }
    if (items.empty()) {
        // No separators around an empty list; its placeholder shows greyed.
        if (!node.text.isEmpty()) menu->addAction(node.text)->setEnabled(false);
        return;
    }
    menu->addSeparator();
    for (const auto& [index, path] : items) {
        QAction* item = action(recentFileCommand(index));
        // The number after the ampersand is the item's mnemonic and matches the position the path
        // is stored at.
        item->setText(QStringLiteral("&%1 %2").arg(index + 1).arg(language::literalMenuText(path)));
        item->setStatusTip(path);
        menu->addAction(item);
    }
    menu->addSeparator();
}

// Import modes use consecutive command ids starting at firstId; the count is limited by both the
// stored modes and kImportModeCommandCount, and an id without an action is skipped.
void MainWindow::addImportModeItems(QMenu* menu, int firstId) {
    const auto& stored = application_.settings();
    int count = std::min<int>(stored.csvImportModeCount, kImportModeCommandCount);
    for (int i = 0; i < count; ++i) {
        QAction* mode = action(static_cast<CommandId>(firstId + i));
        if (!mode) continue;
        mode->setText(language::literalMenuText(QString::fromStdString(stored.csvImportModes[i].name)));
        menu->addAction(mode);
    }
}

void MainWindow::setWindowTitle(const QString& title) {
    // The placeholder shows unsaved changes the way the desktop does.
    QMainWindow::setWindowTitle(title + QStringLiteral("[*]"));
}

// Only the recent-files part of the settings is written and saved at once, then the menus are
// rebuilt so the list shows.
void MainWindow::addRecentFile(const QString& path) {
    settings::EditorSettings& stored = application_.settings();
    stored.addRecentFile(path.toStdString());
    saveSettingsNow([&stored](settings::Profile& profile) { stored.writeRecentFiles(profile); });
    buildMenus();
}

// Each of the three handlers combines its new value with the other two flags read from the
// document, so the shortcut stays enabled while any of them holds.
void MainWindow::oldFormatChanged(bool oldFormat) {
    oldFormatSaveKey_->setEnabled(oldFormat || document_->isDamaged() || document_->isReadOnly());
    refreshCommandStates();
}

void MainWindow::damagedChanged(bool damaged) {
    oldFormatSaveKey_->setEnabled(damaged || document_->isOldFormat() || document_->isReadOnly());
    refreshCommandStates();
}

void MainWindow::readOnlyChanged(bool readOnly) {
    oldFormatSaveKey_->setEnabled(readOnly || document_->isOldFormat() || document_->isDamaged());
    refreshCommandStates();
}

std::vector<uint16_t> MainWindow::listedIds() const {
    return model_.ids();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Done on the first show only, when the splitter has its real height: a 706-pixel splitter
    // with a 6-pixel handle splits into 400 and 300.
    if (!splitterSized_) {
        splitterSized_ = true;
        int height = splitter_->height() - splitter_->handleWidth();
        splitter_->setSizes({height * 4 / 7, height * 3 / 7});
    }
    // The stored column widths are applied on each show until columnsSized_ is set.
    if (!columnsSized_) applyColumnWidths();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Geometry and column widths are stored even when the document then refuses the close.
    application_.settings().window.setRect(x(), y(), width(), height());
    storeColumnWidths();
    if (document_->closeMainWindow()) {
        // The help viewer is closed only when the window really closes.
        if (helpViewer_) helpViewer_->close();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted; dropEvent looks for a local file among them.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            document_->openPath(url.toLocalFile());
            break;  // one document at a time
        }
    }
    // The drop is accepted even when no URL was a local file.
    event->acceptProposedAction();
}

namespace {

// The status bar hides its message widgets while a status tip is shown and
// shows them again when the tip goes; a widget shown in between would be
// painted under the tip. Such a widget is left to the status bar instead.
void showInStatusBar(QStatusBar* bar, QWidget* widget) {
    if (bar->currentMessage().isEmpty()) {
        widget->show();
        return;
    }
    widget->hide();
    // With the explicit flag cleared, the hide does not count as the program's own, so the status
    // bar shows the widget again when the tip goes.
    widget->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

}  // namespace

void MainWindow::createProgress(const QString& label, int widthPercent) {
    // Only one bar at a time: a second call while a bar exists is ignored.
    if (progress_) return;
    statusLabel_->hide();
    progress_ = new StatusProgress(label, widthPercent, statusBar());
    statusBar()->addWidget(progress_, 1);
    showInStatusBar(statusBar(), progress_);
}

// Without a bar these calls do nothing; the list controller's fill progress comes here.
void MainWindow::stepProgress() {
    if (progress_) progress_->step();
}

void MainWindow::setProgressPosition(int percent) {
    if (progress_) progress_->setPosition(percent);
}

// Removes the bar, brings back the status label and refreshes its text.
void MainWindow::destroyProgress() {
    if (!progress_) return;
    statusBar()->removeWidget(progress_);
    progress_->deleteLater();
    progress_ = nullptr;
    showInStatusBar(statusBar(), statusLabel_);
    updateStatus();
}

}  // namespace zentorix::gui
