#pragma once

#include "zentorix/app/document.h"

#include <QHash>
#include <QMainWindow>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTableView;

namespace zentorix::language {
class LanguageModule;
struct MenuNode;
}  // namespace zentorix::language

namespace zentorix::app {

class EditorApplication;
class EntryListModel;

// The editor's window: the module's menu bar, the list of the phonebook's
// entries, a status bar, and files dropped on it open.
class MainWindow : public QMainWindow, public DocumentHost {
    Q_OBJECT
public:
    explicit MainWindow(EditorApplication& application);
    ~MainWindow() override;

    PhonebookDocument& document() { return *document_; }
    // Menu 128 of the current language, the list's column titles, the title.
    void applyLanguage();
    bool commandEnabled(int id) const;
    QAction* action(int id) const { return actions_.value(id); }
    QTableView* list() const { return list_; }
    void runCommand(int id);

    // DocumentHost
    void clearList() override;
    void refillList() override;
    void setWindowTitle(const QString& title) override;
    void addRecentFile(const QString& path) override;
    void oldFormatChanged(bool oldFormat) override;
    std::vector<uint16_t> listedIds() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenu(QWidget* parent, const language::MenuNode& node);
    void addRecentFileItems(QMenu* menu, int firstId);
    void refreshCommandStates();
    void openRecent(int index);
    void chooseLanguage();
    void updateStatus();

    EditorApplication& application_;
    std::unique_ptr<PhonebookDocument> document_;
    EntryListModel* model_;
    QTableView* list_;
    QLabel* status_;
    QProgressBar* progress_;
    QHash<int, QAction*> actions_;
};

}  // namespace zentorix::app
