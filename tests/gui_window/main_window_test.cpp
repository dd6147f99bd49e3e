/*
 * Qt Test suite that opens a MainWindow through a WindowSession on a small phonebook built by
 * makeBook, then checks status texts, incremental search, delete with undo and redo, copy,
 * sorting, the detail page file, layout, menus, help, the progress bar, the about box and
 * old-format files. Each slot gets fresh settings and the Japanese texts from init, and cleanup
 * ends the session, so no window state carries from one test to the next. Expected strings are
 * looked up by number in the application's text table, with XXX and YYY placeholders filled in by
 * the test. saveScreenshot writes window images to ZENTORIX_SCREENSHOT_DIR.
 */
#include "main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QtTest>
#include <cstring>

#include "about_dialog.h"
#include "application.h"
#include "help_viewer.h"
#include "status_progress.h"
#include "zentorix/core/entry_id.h"
#include "zentorix/core/version_word.h"
#include "zentorix/detail/detail_pane.h"
#include "zentorix/ids/command_keys.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/settings/list_controls.h"
#include "zentorix/settings/profile.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::gui;
using testing::sjis;

namespace {

// One test entry as plain C strings; makeBook writes each one as an individual record in array
// order, and the comment below gives the id each one gets.
struct Person {
    const char* name;  // UTF-8
    const char* reading;
    const char* fax;
    // Converted with sjis before it is copied into the record; entry 3 uses full-width digits
    // here.
    const char* speedDial;
    const char* memo;
};

// Rows by id: 1 山田 太郎, 2 サトウ ハナコ, 3 Acme Trading, 4 <b>, 5 a long name; then group 16385.
const Person kPeople[] = {
    {"山田 太郎", "やまだ たろう", "03-1111-0000", "10", ""},
    {"サトウ ハナコ", "ｻﾄｳ ﾊﾅｺ", "03-2222-0000", "9", ""},
    {"Acme Trading", "acme", "06-3333-0000", "１１", "&amp;"},
    {"<b>", "b", "045-444-0000", "2", ""},
    {"長い名前の会社名をここに書きます株式会社", "ながい", "011-555-0000", "", ""},
};

}  // namespace

// Each slot opens its own window through session_; helpers below build the phonebook files and
// read the files the window writes.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test slot. The download page variable is the value the about box test
    // later expects its opener to receive.
    void init() {
        // Each test starts with settings of its own (no recent files).
        QVERIFY(session_.begin());
        qputenv("ZENTORIX_DOWNLOAD_PAGE", "https://downloads.example.net/zentorix");
        // The tests read the Japanese texts.
        QVERIFY(session_.chooseLanguage("Japanese"));
    }
    // Ends the session begun in init, so the next slot starts from fresh settings.
    void cleanup() { session_.finish(); }

    void statusTextsFollowTheSearchBoxFocus() {
        MainWindow* window = session_.open(makeBook());
        const auto& texts = session_.application()->texts();
        // Text 62092 carries two placeholders; makeBook writes five individuals and one group, so
        // XXX becomes 5 and YYY becomes 1.
        QString counts = texts.text(62092);
        counts.replace("XXX", "5").replace("YYY", "1");
        QCOMPARE(window->statusText(), counts);
        window->searchBox()->setFocus();
        // Focus changes arrive through the event loop, so the QTRY forms poll until they take
        // effect.
        QTRY_VERIFY(window->searchBox()->hasFocus());
        QString prompt = texts.text(62091);
        // While the search box has focus, the status text is prompt 62091 naming the current sort
        // field.
        prompt.replace("XXX", texts.text(62001));  // sorted by name
        QCOMPARE(window->statusText(), prompt);
        window->list()->setFocus();
        // Leaving the search box brings back the counts text.
        QTRY_COMPARE(window->statusText(), counts);
    }

    // A status tip shown while the list refills (the mouse over a toolbar
    // button) stays alone in the status bar; the counts come back when it goes.
    void theCountsNeverShowUnderAStatusTip() {
        MainWindow* window = session_.open(makeBook());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The counts are a QLabel child of the status bar, found by its object name.
        auto* counts = window->statusBar()->findChild<QLabel*>(QStringLiteral("statusText"));
        QVERIFY(counts);
        QVERIFY(counts->isVisible());
        // A temporary status bar message hides the permanent counts label.
        window->statusBar()->showMessage(QStringLiteral("a status tip"));
        QVERIFY(!counts->isVisible());
        // A progress bar created while the tip shows must stay hidden too.
        window->createProgress(QStringLiteral("Reading"), 50);
        QVERIFY(!window->progress()->isVisible());
        window->destroyProgress();
        // The tip is still showing, so removing the progress bar must not bring the counts back
        // yet.
        QVERIFY(!counts->isVisible());
        window->statusBar()->clearMessage();
        QVERIFY(counts->isVisible());
        // Without a tip, the bar and the counts take turns as before.
        window->createProgress(QStringLiteral("Reading"), 50);
        QVERIFY(window->progress()->isVisible());
        QVERIFY(!counts->isVisible());
        window->destroyProgress();
        QVERIFY(counts->isVisible());
    }

    void incrementalSearchIgnoresCaseKanaAndWidth() {
        MainWindow* window = session_.open(makeBook());
        // Each case pairs typed text with the id that should end up selected; 0 means no match.
        struct Case {
            QString typed;
            uint16_t id;
        };
        // Hiragana, half-width and full-width katakana all reach entry 2, whose reading is
        // half-width katakana. Upper case and full-width Latin reach entry 3 (reading "acme"). A
        // kanji reaches entry 1, and "zz" matches nothing.
        const Case cases[] = {{"さと", 2}, {"ｻﾄ", 2}, {"サ", 2}, {"ACME", 3}, {"ａｃ", 3}, {"山", 1}, {"zz", 0}};
        for (const Case& c : cases) {
            window->searchBox()->clear();
            // One key event per character, as an input method delivers them.
            for (QChar ch : c.typed) {
                // Sends each character as text with no key code, so the box sees committed text
                // rather than a key press.
                QTest::sendKeyEvent(QTest::Click, window->searchBox(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
            }
            QCOMPARE(window->singleSelectedEntry(), c.id);
            // With no match the detail pane shows no entry, reported as -1.
            QCOMPARE(window->detailPane()->shownEntry(), c.id == 0 ? -1 : int(c.id));
        }
    }

    void deleteUndoRedoAndANewDelete() {
        MainWindow* window = session_.open(makeBook());
        auto* list = window->list();
        // Index of the last row; with five entries and one group it is 5.
        int last = window->listModel().rowCount() - 1;
        uint16_t lastId = window->listModel().idAt(last);
        uint16_t before = window->listModel().idAt(last - 1);
        list->selectSingleRow(last);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        // One row fewer, so the count equals the old last index.
        QCOMPARE(window->listModel().rowCount(), last);
        QCOMPARE(window->singleSelectedEntry(), before);  // the row before the deleted last one
        QVERIFY(window->document().isModified());
        QVERIFY(window->commandEnabled(toInt(CommandId::EditUndo)));

        // Undo, redo and undo again leave the deleted entry back in place and the document still
        // modified, which the title checks below rely on.
        window->runCommand(toInt(CommandId::EditUndo));
        QCOMPARE(window->listModel().rowCount(), last + 1);
        QVERIFY(window->listModel().rowOfId(lastId) >= 0);
        window->runCommand(toInt(CommandId::EditRedo));
        QCOMPARE(window->listModel().rowOfId(lastId), -1);
        window->runCommand(toInt(CommandId::EditUndo));

        // Unsaved changes show in the title; a save clears the mark.
        QVERIFY(window->isWindowModified());
        QVERIFY(window->windowTitle().endsWith("[*]"));
        // Saving clears both the document's modified flag and the window's title mark.
        window->runCommand(toInt(CommandId::FileSave));
        QVERIFY(!window->document().isModified());
        QVERIFY(!window->isWindowModified());

        // Selecting every row shows the empty detail page, reported as -1.
        window->runCommand(toInt(CommandId::EditSelectAll));
        QCOMPARE(window->detailPane()->shownEntry(), -1);
        window->runCommand(toInt(CommandId::EditDelete));
        QCOMPARE(window->listModel().rowCount(), 0);
        QVERIFY(list->selectedRowNumbers().empty());
        // The new delete discards the redo step left from the earlier undo.
        QVERIFY(!window->commandEnabled(toInt(CommandId::EditRedo)));  // the undone delete is gone
        QString counts = session_.application()->texts().text(62092);
        // With no rows left both placeholders of the counts text become 0.
        QCOMPARE(window->statusText(), counts.replace("XXX", "0").replace("YYY", "0"));
    }

    void copyWithSeveralRowsTakesTheLastSelectedRow() {
        MainWindow* window = session_.open(makeBook());
        auto* list = window->list();
        // Row 0 and then row 2 are added to the selection, so row 2 is the last one selected.
        list->selectionModel()->select(window->listModel().index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->selectionModel()->select(window->listModel().index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(window->detailPane()->shownEntry(), -1);  // two rows: the empty page
        window->runCommand(toInt(CommandId::EditCopy));
        // Copy takes the entry of the last selected row, not the first.
        QCOMPARE(window->listController().clipboardEntry(), window->listModel().idAt(2));
        // In all entries a copied individual entry becomes a new entry through
        // the entry sheet; a copied group waits for the group sheet.
        QCOMPARE(window->commandEnabled(toInt(CommandId::EditPaste)),
                 core::isIndividualId(window->listModel().idAt(2)));
    }

    void sortingBySlotsTitlesAndOrder() {
        MainWindow* window = session_.open(makeBook());
        auto& model = window->listModel();
        // Sorting by fax number checks that menu item and puts individuals before groups, so group
        // 16385 is last in ascending order.
        window->runCommand(toInt(CommandId::ViewSortByFaxNumber));
        QVERIFY(window->action(CommandId::ViewSortByFaxNumber)->isChecked());
        QCOMPARE(model.idAt(model.rowCount() - 1), uint16_t(16385));  // individuals first
        window->runCommand(toInt(CommandId::ViewSortDescending));
        // Descending order reverses the list, so the group comes first.
        QCOMPARE(model.idAt(0), uint16_t(16385));
        QVERIFY(window->action(CommandId::ViewSortDescending)->isChecked());
        // Field and direction are one-of-many choices: radio items, one checked each.
        for (CommandId one : {CommandId::ViewSortByFaxNumber, CommandId::ViewSortDescending}) {
            // Each sort action must belong to an exclusive action group whose checked member is
            // that action.
            QActionGroup* group = window->action(one)->actionGroup();
            QVERIFY(group != nullptr);
            QCOMPARE(group->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
            QCOMPARE(group->checkedAction(), window->action(one));
        }
        // Sort by kind shares the field group with sort by fax, so choosing one unchecks the
        // other.
        QVERIFY(window->action(CommandId::ViewSortByKind)->actionGroup() ==
                window->action(CommandId::ViewSortByFaxNumber)->actionGroup());
        QVERIFY(!window->action(CommandId::ViewSortAscending)->isChecked());
        window->runCommand(toInt(CommandId::ViewSortByKind));
        QVERIFY(window->action(CommandId::ViewSortByKind)->isChecked());
        QVERIFY(!window->action(CommandId::ViewSortByFaxNumber)->isChecked());
        window->runCommand(toInt(CommandId::ViewSortByFaxNumber));
        // Memo is not a column: its slot is not offered.
        QVERIFY(!window->commandEnabled(toInt(CommandId::ViewSortByMemo)));
        QVERIFY(window->commandEnabled(toInt(CommandId::ViewSortByKind)));

        // A click on a new column title sorts ascending, a second click reverses.
        int name = model.columnOfItem(2);
        emit window->list()->titleClicked(name, false);
        QCOMPARE(window->listController().ascending(), true);
        QCOMPARE(session_.application()->settings().sortColumn, name);
        QCOMPARE(session_.application()->settings().sortOrder, 1);
        // A second click on the same title reverses the order to sortOrder 0 and leaves a single
        // descending key in the control.
        emit window->list()->titleClicked(name, false);
        QCOMPARE(session_.application()->settings().sortOrder, 0);
        QCOMPARE(window->list()->sortKeys().size(), std::size_t(1));
        QVERIFY(window->list()->sortKeys().front().descending);
        // The control wrote its layout and key.
        QCOMPARE(session_.application()->profile().readString("ListControls", settings::listSortEntry(1000), ""),
                 settings::formatListSort({{name, true}}));
    }

    // Runs the pure key-update function without a window: starting empty, a click on 2 gives [2];
    // a Ctrl click on 3 gives [2, 3]; a plain click on 2 keeps both keys and reverses the first; a
    // plain click on 4 gives [4].
    void sortKeysOfTheControlFollowCtrlClicks() {
        using list::SortableListView;
        auto keys = SortableListView::keysAfterClick({}, 2, false);
        keys = SortableListView::keysAfterClick(keys, 3, true);  // Ctrl keeps the first key
        QCOMPARE(keys.size(), std::size_t(2));
        keys = SortableListView::keysAfterClick(keys, 2, false);  // a key's own column reverses it
        QCOMPARE(keys.size(), std::size_t(2));
        QVERIFY(keys[0].descending);
        keys = SortableListView::keysAfterClick(keys, 4, false);  // a new column without Ctrl starts over
        QCOMPARE(keys.size(), std::size_t(1));
        QCOMPARE(keys[0].column, 4);
    }

    void detailPaneFileEscapesAndEmptiesForSeveralRows() {
        MainWindow* window = session_.open(makeBook());
        // The detail pane renders through an HTML file named Dialvane.htm in the session's home
        // folder.
        QString file = window->detailPane()->pageFilePath();
        QVERIFY(file.endsWith("/Dialvane.htm"));
        QVERIFY(file.startsWith(session_.homePath()));  // the private folder below TMPDIR
        window->selectEntry(4);
        // Entry 4's name "<b>" is escaped in the page file, and the pane shows it as text rather
        // than markup.
        QVERIFY(readFile(file).contains("<font size=2>&lt;b&gt;</td>"));
        QVERIFY(window->detailPane()->toPlainText().contains("<b>"));  // shown literally
        window->selectEntry(3);
        // Entry 3's memo "&amp;" is escaped once more in the file, so the pane shows the literal
        // five characters.
        QVERIFY(readFile(file).contains("&amp;amp;"));
        QVERIFY(window->detailPane()->toPlainText().contains("&amp;"));
        window->runCommand(toInt(CommandId::EditSelectAll));
        // With every row selected the page has no separator rule and ends with the closing tags
        // and a CRLF.
        QVERIFY(!readFile(file).contains("<hr>"));
        QVERIFY(readFile(file).endsWith("</table></body></html>\r\n"));
    }

    void longNameInANarrowPaneEndsInDots() {
        MainWindow* window = session_.open(makeBook());
        // Makes the window as narrow as allowed, then narrows the pane to 420 pixels so entry 5's
        // long name cannot fit.
        window->resize(window->minimumWidth(), 500);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->detailPane()->resize(420, 200);
        window->selectEntry(5);
        QByteArray page = readFile(window->detailPane()->pageFilePath());
        // The cut name ends in "..." just before its cell closes.
        qsizetype dots = page.indexOf("...</td>");
        QVERIFY(dots > 0);
        // 13 is the length of "<font size=2>", so start points at the first byte of the shown
        // name.
        qsizetype start = page.lastIndexOf("<font size=2>", dots) + 13;
        QByteArray shown = page.mid(start, dots - start);
        QVERIFY(!shown.isEmpty());
        // What is left of the name is whole characters of it.
        QVERIFY(platform::decodeFromCodePage(shown.toStdString()).complete());
        // The shown bytes must be a prefix of the full encoded name.
        QVERIFY(sjis(kPeople[4].name).starts_with(shown.toStdString()));
    }

    void frameLayoutToolbarAndKeys() {
        MainWindow* window = session_.open(makeBook());
        window->resize(900, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QList<int> sizes = window->splitter()->sizes();
        // The splitter parts are in a 4:3 ratio, within 14 units of tolerance; for example, 400
        // and 300 give 1200 on both sides.
        QVERIFY(qAbs(sizes[0] * 3 - sizes[1] * 4) <= 14);  // 4/7 and 3/7
        QCOMPARE(window->minimumHeight(), 400);
        // Minimum width is the toolbar's preferred width plus 80 pixels.
        QCOMPARE(window->minimumWidth(), window->toolBar()->sizeHint().width() + 80);

        QList<QAction*> buttons = window->toolBar()->actions();
        // The toolbar follows kToolbarLayout slot by slot. Separator slots are separators, and
        // every other slot carries its command id as data, the command's tooltip and an icon.
        QCOMPARE(buttons.size(), qsizetype(kToolbarLayout.size()));
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            int id = kToolbarLayout[static_cast<std::size_t>(i)];
            if (id == kToolbarSeparator) {
                QVERIFY(buttons[i]->isSeparator());
            } else {
                QCOMPARE(buttons[i]->data().toInt(), id);
                QCOMPARE(buttons[i]->toolTip(), session_.application()->texts().commandTooltip(static_cast<CommandId>(id)));
                QVERIFY(!buttons[i]->icon().isNull());
            }
        }
        // Every command id in kAllCommandIds has an action in the window.
        for (CommandId command : kAllCommandIds) QVERIFY(window->action(command) != nullptr);
        // Print is enabled only when the list has rows.
        QCOMPARE(window->commandEnabled(toInt(CommandId::FilePrint)), window->listModel().rowCount() > 0);
        // Undo is bound to two shortcuts.
        QCOMPARE(window->action(CommandId::EditUndo)->shortcuts().size(), qsizetype(2));

        window->list()->setFocus();
        QTRY_VERIFY(window->list()->hasFocus());
        // NextPane and PreviousPane move focus between the list and the detail pane.
        window->runCommand(toInt(CommandId::NextPane));
        QTRY_VERIFY(window->detailPane()->hasFocus());
        window->runCommand(toInt(CommandId::PreviousPane));
        QTRY_VERIFY(window->list()->hasFocus());
    }

    void recentFilesGetSeparatorsOnlyWhenThereAreSome() {
        // Opens the window with no phonebook, so the recent list starts empty.
        MainWindow* window = session_.open({});
        int moduleSeparators = 0;
        // Counts separators in the first top-level menu of the language's menu tree; with no
        // recent files the File menu has exactly these.
        for (const auto& node : session_.application()->texts().menu().children.front().children) {
            moduleSeparators += node.kind == language::MenuNode::Kind::Separator ? 1 : 0;
        }
        QCOMPARE(separatorsIn(fileMenu(window)), moduleSeparators);
        window->addRecentFile(session_.filePath("one.kdt2"));
        // The first recent file adds two separators, one on each side of the recent entries.
        QCOMPARE(separatorsIn(fileMenu(window)), moduleSeparators + 2);
        QVERIFY(window->action(CommandId::FileRecent1)->text().contains("one.kdt2"));
    }

    void helpOpensTheBookOfTheCurrentLanguage() {
        MainWindow* window = session_.open({});
        window->runCommand(toInt(CommandId::HelpContents));
        // The help book folder depends on the language: ZNHELPJ for Japanese and ZNHELPE for
        // English.
        QVERIFY(window->helpViewer()->shownPage().endsWith("/help/ZNHELPJ/10000.html"));
        QVERIFY(session_.application()->switchLanguage("English"));
        window->runCommand(toInt(CommandId::HelpContents));
        QVERIFY(window->helpViewer()->shownPage().endsWith("/help/ZNHELPE/10000.html"));
        QVERIFY(!window->helpViewer()->browser()->toPlainText().isEmpty());
        saveScreenshot(window->helpViewer(), "help_en.png");
        // For page number 424242 the resolved path is the English book's index.html.
        QVERIFY(helpPagePath(helpBookFolder(ZENTORIX_PROGRAM_DIR, "English"), 424242).endsWith("ZNHELPE/index.html"));
    }

    void progressBarDrawsAPercentageOnlyWhenSet() {
        // A bar limited to 70 percent of the widget's width.
        StatusProgress progress("Reading", 70);
        progress.resize(400, 20);
        progress.show();
        // Stepping past any position leaves the raw value at 150 and draws no percentage text.
        for (int i = 0; i < 150; ++i) progress.step();
        QCOMPARE(progress.value(), 150);
        QVERIFY(progress.shownText().isEmpty());
        // Setting a position shows "100%" and moves the value to kMaximum.
        progress.setPosition(100);
        QCOMPARE(progress.shownText(), QString("100%"));
        QCOMPARE(progress.value(), StatusProgress::kMaximum);
        // Example: with the bar at x 0, its width is at most 400 * 70 / 100 + 1 = 281 pixels.
        QVERIFY(progress.bar()->width() <= (400 - progress.bar()->x()) * 70 / 100 + 1);
    }

    void aboutBoxOpensTheConfiguredDownloadPage() {
        session_.open({});
        AboutDialog about(session_.application()->texts(), downloadPageAddress());
        QUrl opened;
        // The opener is replaced, so clicking the button only records the URL.
        about.setUrlOpener([&](const QUrl& url) { opened = url; });
        QCOMPARE(about.windowTitle(), session_.application()->texts().text(62260));
        QCOMPARE(about.downloadButton()->text(), session_.application()->texts().text(62269));
        auto* version = about.findChild<QLabel*>("aboutVersion");
        QVERIFY(version != nullptr);
        // Text 64000 receives the program version as its argument, and the result must contain
        // three dot-separated numbers.
        QCOMPARE(version->text(),
                 session_.application()->texts().text(64000).arg(QString::fromStdString(core::programVersionText())));
        QVERIFY(QRegularExpression("\\d+\\.\\d+\\.\\d+").match(version->text()).hasMatch());
        about.downloadButton()->click();
        // The same address that init put into ZENTORIX_DOWNLOAD_PAGE.
        QCOMPARE(opened, QUrl("https://downloads.example.net/zentorix"));
        about.show();
        saveScreenshot(&about, "about_box_ja.png");
    }

    void oldFormatGreysEditingAndCtrlSInTheListSaysWhy() {
        // The same bytes copied under the .kdt extension open as the old format.
        QString modern = makeBook();
        QString old = session_.filePath("people.kdt");
        QVERIFY(QFile::copy(modern, old));
        MainWindow* window = session_.open(old);
        QVERIFY(window->document().isOldFormat());
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->list()->selectSingleRow(0);
        // In the old format Save, Copy and Delete are greyed even with a row selected.
        for (CommandId greyed : {CommandId::FileSave, CommandId::EditCopy, CommandId::EditDelete}) {
            QVERIFY(!window->commandEnabled(toInt(greyed)));
        }
        window->list()->setFocus();
        QTRY_VERIFY(window->list()->hasFocus());
        session_.prompt.shown.clear();
        // Ctrl+S pressed in the list shows prompt 65153 instead of saving.
        QTest::keyClick(window->list(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(session_.prompt.shown, QStringList{session_.application()->texts().text(65153)});
        QTest::keyClick(window->list(), Qt::Key_Delete);
        // The list still holds all five entries and the group.
        QCOMPARE(window->listModel().rowCount(), 6);  // Delete does nothing
    }

    void screenshotsWithARealPhonebook() {
        QString book = session_.filePath("full.kdt2");
        // Builds a phonebook with 400 individuals and 40 groups, which the row count below checks
        // as 440.
        QVERIFY(test_support::buildFullPhonebook(book.toStdString(), 400, 40, 8));
        // Names the favourite slots, so the filter combo below has at least four items.
        QVERIFY(nameFavourites(book));
        MainWindow* window = session_.open(book);
        window->resize(1100, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->listModel().rowCount(), 440);
        QVERIFY(window->filterCombo()->count() >= 4);
        window->selectEntry(window->listModel().idAt(3));
        saveScreenshot(window, "main_window_full_ja.png");
        uint16_t selected = window->singleSelectedEntry();
        QVERIFY(session_.application()->switchLanguage("English"));
        // Switching language must keep both the selected row and the entry shown in the pane.
        QCOMPARE(window->singleSelectedEntry(), selected);  // the switch keeps the selection
        QCOMPARE(window->detailPane()->shownEntry(), int(selected));
        window->selectEntry(window->listModel().idAt(5));
        saveScreenshot(window, "main_window_full_en.png");
        window->runCommand(toInt(CommandId::ViewSortByFaxNumber));
        // After the fax sort the groups come last, so the last row selects a group.
        window->selectEntry(window->listModel().idAt(window->listModel().rowCount() - 1));
        saveScreenshot(window, "main_window_groups_en.png");
    }

private:
    // Writes the five kPeople entries and one group "Team" with members 1 and 2 into people.kdt2.
    // Returns an empty string if any write fails.
    QString makeBook() {
        QString path = session_.filePath("people.kdt2");
        const bool made = testing::createPhonebook(path, [](const StoreApi& api) {
            for (const Person& person : kPeople) {
                KojinRecord record = testing::individual(person.name, person.reading, person.fax);
                // Copies at most the field size minus one, so the speed dial cannot run past its
                // field.
                std::strncpy(record.speedDial, sjis(person.speedDial).c_str(), sizeof record.speedDial - 1);
                std::strncpy(record.memo, person.memo, sizeof record.memo - 1);
                // A zero id from the write means it failed, and the whole build fails.
                if (testing::writeIndividual(api, record) == 0) return false;
            }
            GroupRecord group{};
            std::strcpy(group.name, "Team");
            std::strcpy(group.reading, "team");
            // The group's id is the 16385 the tests expect.
            return testing::writeGroup(api, group, {1, 2}) != 0;
        });
        return made ? path : QString();
    }

    // Writes five favourite names straight through the store library, opening and closing the
    // database itself. Returns true only when the load, the open, the write and the close all
    // succeed.
    bool nameFavourites(const QString& path) {
        StoreLibrary library;
        if (!library.load({QString(ZENTORIX_PROGRAM_DIR) + "/libzentorix.so"})) return false;
        const auto& api = library.api();
        if (api.TL_openDataBase(QFile::encodeName(path).constData()) != 0) return false;
        // Five 16-byte slots plus a final zero byte; the third slot is left empty.
        char names[81] = {};
        const char* chosen[] = {"取引先", "営業部", "", "支店", "海外"};
        for (int i = 0; i < 5; ++i) std::strncpy(names + i * 16, sjis(chosen[i]).c_str(), 16);
        bool written = api.TL_writeOkonomi(0, names) == 0;
        // The close runs even when the write failed, so the file is never left open.
        return api.TL_closeDataBase(0, testing::kBookVersion) == 0 && written;
    }

    // The File menu is taken as the first menu on the menu bar.
    QMenu* fileMenu(MainWindow* window) { return window->menuBar()->actions().first()->menu(); }
    int separatorsIn(QMenu* menu) {
        int count = 0;
        for (QAction* action : menu->actions()) count += action->isSeparator() ? 1 : 0;
        return count;
    }
    QByteArray readFile(const QString& path) {
        QFile file(path);
        // Returns an empty array when the file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void saveScreenshot(QWidget* window, const char* name) {
        // Waits briefly for pending layout events before grabbing the image.
        QTest::qWait(20);  // let the layouts settle, as the event loop would
        QDir().mkpath(ZENTORIX_SCREENSHOT_DIR);
        // Creates the screenshot folder if needed, and fails the test if the image cannot be
        // saved.
        QVERIFY(window->grab().save(QString(ZENTORIX_SCREENSHOT_DIR) + "/" + name));
    }

    // Provides the window, application, prompt recorder and file paths for each test.
    testing::WindowSession session_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
