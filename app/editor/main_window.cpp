/*
 * Shows the phonebook document in a window. The language module supplies the menu tree, the column
 * titles and the status text. The PhonebookDocument does the file work and calls back through the
 * DocumentHost methods to clear or refill the list, retitle the window and record recent files.
 * Menu actions are kept in actions_ by command id. Their enabled state is recomputed whenever a
 * menu is about to show and is checked again before a command runs.
 */
#include "main_window.h"

#include "application.h"
#include "entry_list_model.h"
#include "language_dialog.h"
#include "zentorix/ids/command_id.h"
#include "zentorix/language/language_module.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>

namespace zentorix::app {

namespace {
// Column titles of the simple list: kind, name, reading, fax number, company.
constexpr int kColumnTitles[] = {0, 62001, 62067, 65127, 65106};
// Status text template: updateStatus replaces XXX with the individual count and YYY with the group
// count.
constexpr int kStatusCounts = 62092;
}  // namespace

MainWindow::MainWindow(EditorApplication& application)
    : application_(application),
      model_(new EntryListModel(this)),
      list_(new QTableView(this)),
      status_(new QLabel(this)),
      progress_(new QProgressBar(this)) {
    // The text lookup calls app.texts() on each use, so the document always gets texts from
    // whichever language is current at that moment.
    document_ = std::make_unique<PhonebookDocument>(application.store(), application.prompt(), *this,
                                                    [&app = application_](int id) { return app.texts().text(id); },
                                                    application.versionWord(), application.temporaryPath());
    setObjectName(QStringLiteral("MainWindow"));
    setAcceptDrops(true);

    list_->setObjectName(QStringLiteral("control%1").arg(1000));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAlternatingRowColors(true);
    list_->setShowGrid(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->setColumnWidth(EntryListModel::Kind, 28);
    list_->setColumnWidth(EntryListModel::Name, 180);
    list_->setColumnWidth(EntryListModel::Reading, 180);
    list_->setColumnWidth(EntryListModel::FaxNumber, 150);
    setCentralWidget(list_);

    // The 0 to 20000 range lets refillList scale done/total into fine steps.
    progress_->setRange(0, 20000);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(240);
    progress_->hide();
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(progress_);

    const auto& placement = application.settings().window;
    setGeometry(placement.left(), placement.top(), placement.width(), placement.height());
}

MainWindow::~MainWindow() = default;

void MainWindow::applyLanguage() {
    const language::LanguageModule& texts = application_.texts();
    // The old menus and the actions_ map are dropped together, so no stale action pointer outlives
    // the rebuild.
    menuBar()->clear();
    actions_.clear();
    for (const language::MenuNode& popup : texts.menu().children) buildMenu(menuBar(), popup);
    QStringList titles;
    // An id of 0 gives an empty title for the kind column instead of a lookup.
    for (int id : kColumnTitles) titles << (id == 0 ? QString() : texts.text(id));
    model_->setHeaderTexts(titles);
    setWindowTitle(document_->title());
    updateStatus();
}

void MainWindow::buildMenu(QWidget* parent, const language::MenuNode& node) {
    using Kind = language::MenuNode::Kind;
    // Every popup, at any depth, refreshes the enabled state of all commands just before it shows.
    auto* menu = new QMenu(node.text, parent);
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::refreshCommandStates);
    // parent is either the menu bar or a menu made by this function, so the static_cast is reached
    // only for menus.
    if (auto* bar = qobject_cast<QMenuBar*>(parent)) {
        bar->addMenu(menu);
    } else {
        static_cast<QMenu*>(parent)->addMenu(menu);
    }
    for (const language::MenuNode& child : node.children) {
        switch (child.kind) {
        case Kind::Submenu: buildMenu(menu, child); break;
        case Kind::Separator: menu->addSeparator(); break;
        case Kind::RecentFiles: addRecentFileItems(menu, child.id); break;
        case Kind::ImportModes: break;  // no saved import modes until the CSV import exists
        case Kind::Command: {
            // When the text parses, its caption and portable-text shortcut are used; otherwise the
            // raw text is the caption and there is no shortcut.
            auto parsed = language::parseMenuText(child.text);
            auto* action = menu->addAction(parsed ? parsed->caption : child.text);
            if (parsed && !parsed->shortcut.isEmpty()) {
                action->setShortcut(QKeySequence(parsed->shortcut, QKeySequence::PortableText));
            }
            action->setStatusTip(application_.texts().commandPrompt(static_cast<CommandId>(child.id)));
            action->setData(child.id);
            // States are refreshed only when a menu shows, so a shortcut can fire on a stale
            // state; runCommand checks commandEnabled again.
            connect(action, &QAction::triggered, this, [this, id = child.id] { runCommand(id); });
            actions_.insert(child.id, action);
            break;
        }
        }
    }
}

void MainWindow::addRecentFileItems(QMenu* menu, int firstId) {
    const auto& recent = application_.settings().recentFiles;
    bool any = false;
    // Lists at most four slots, each numbered by its slot and given id firstId + slot; empty slots
    // are skipped but keep their number. For example, slots "a", "", "c" give "&1 a" and "&3 c".
    // The separators are added only when some item is shown.
    for (std::size_t i = 0; i < recent.size() && i < 4; ++i) {
        if (recent[i].empty()) continue;
        if (!any) menu->addSeparator();
        any = true;
        QString path = QString::fromStdString(recent[i]);
        auto* action = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        int id = firstId + static_cast<int>(i);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, i] { openRecent(static_cast<int>(i)); });
        actions_.insert(id, action);
    }
    if (any) menu->addSeparator();
}

bool MainWindow::commandEnabled(int id) const {
    switch (static_cast<CommandId>(id)) {
    case CommandId::FileNew:
    case CommandId::FileOpen:
    case CommandId::FileSaveAs:
    case CommandId::FileLanguageSettings:
    case CommandId::FileExit:
    case CommandId::FileRecent1:
    case CommandId::FileRecent2:
    case CommandId::FileRecent3:
    case CommandId::FileRecent4:
        return true;
    case CommandId::FileSave:
        // Save is disabled while the document is in the old format; Save As stays available.
        return !document_->isOldFormat();
    default:
        return false;  // commands whose feature is not built yet
    }
}

void MainWindow::refreshCommandStates() {
    for (auto it = actions_.begin(); it != actions_.end(); ++it) it.value()->setEnabled(commandEnabled(it.key()));
}

void MainWindow::runCommand(int id) {
    if (!commandEnabled(id)) return;
    switch (static_cast<CommandId>(id)) {
    case CommandId::FileNew: document_->fileNew(); break;
    case CommandId::FileOpen: document_->fileOpen(); break;
    case CommandId::FileSave: document_->save(); break;
    case CommandId::FileSaveAs: document_->saveAs(); break;
    case CommandId::FileLanguageSettings: chooseLanguage(); break;
    case CommandId::FileExit: close(); break;
    default:
        // The recent-file slot is the id's distance from FileRecent1.
        if (isRecentFileCommand(id)) openRecent(id - toInt(CommandId::FileRecent1));
        break;
    }
}

void MainWindow::openRecent(int index) {
    const auto& recent = application_.settings().recentFiles;
    if (index < 0 || static_cast<std::size_t>(index) >= recent.size()) return;
    document_->openPath(QString::fromStdString(recent[static_cast<std::size_t>(index)]));
}

void MainWindow::chooseLanguage() {
    LanguageDialog dialog(application_.texts(), application_.currentLanguage(), this);
    // An accepted choice that fails to switch reopens the dialog; cancelling keeps the current
    // language.
    while (dialog.exec() == QDialog::Accepted) {
        if (application_.switchLanguage(dialog.chosenLanguage())) return;
        // The module is missing: the dialog stays and the old language with it.
    }
}

void MainWindow::clearList() {
    model_->clear();
    updateStatus();
}

void MainWindow::refillList() {
    progress_->show();
    model_->reload(application_.store(), [this](int done, int total) {
        // The 64-bit product cannot overflow int: 512 done of 2048 gives 5000. An empty store
        // shows a full bar.
        progress_->setValue(total == 0 ? 20000 : static_cast<int>(20000LL * done / total));
    });
    progress_->hide();
    updateStatus();
}

void MainWindow::updateStatus() {
    int groups = 0;
    // Groups are counted among the listed ids and individuals are the rest, so 10 rows with 3
    // groups show 7 and 3.
    for (uint16_t id : model_->ids()) groups += isGroupId(id) ? 1 : 0;
    QString text = application_.texts().text(kStatusCounts);
    text.replace(QStringLiteral("XXX"), QString::number(model_->rowCount() - groups));
    text.replace(QStringLiteral("YYY"), QString::number(groups));
    status_->setText(text);
}

void MainWindow::setWindowTitle(const QString& title) { QMainWindow::setWindowTitle(title); }

void MainWindow::addRecentFile(const QString& path) {
    application_.settings().addRecentFile(path.toStdString());
    // The whole menu bar is rebuilt so that the recent-file items show the new list.
    applyLanguage();
}

// The flag is ignored here because commandEnabled reads the format from the document.
void MainWindow::oldFormatChanged(bool) { refreshCommandStates(); }

std::vector<uint16_t> MainWindow::listedIds() const { return model_->ids(); }

void MainWindow::closeEvent(QCloseEvent* event) {
    // Placement is saved before the document is asked, so it is kept even when closing is refused.
    application_.settings().window.setRect(x(), y(), width(), height());
    if (document_->closeMainWindow()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL drag is accepted here; dropEvent then picks a local file.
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
    // The drop is accepted even when none of its URLs was a local file.
    event->acceptProposedAction();
}

}  // namespace zentorix::app
