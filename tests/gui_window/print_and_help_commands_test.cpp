// The print commands in the File menu and on their keys, and the help: F1 in
// every window, and the help of a modal dialog usable beside it.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <vector>

#include "about_dialog.h"
#include "application.h"
#include "help_key.h"
#include "help_viewer.h"
#include "language_dialog.h"
#include "main_window.h"
#include "zentorix/entry/individual_entry_sheet.h"
#include "zentorix/gui/find_dialog.h"
#include "zentorix/language/language_module.h"
#include "zentorix/language/menu_description.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using namespace zentorix::gui;

// Each test starts from a fresh session with Japanese chosen in init(), so pages looked up without
// switching language come from the ZNHELPJ book and captions from the Japanese texts.
class PrintAndHelpCommandsTest : public QObject {
    Q_OBJECT
private:
    // The window on screen with the keyboard in its list, as a user starts.
    MainWindow* shownWithTheListFocused() {
        // Each step below returns nullptr on failure instead of asserting, so the caller's single
        // QVERIFY(window) catches any of them.
        MainWindow* window = session_.open(makeBook());
        if (!window) return nullptr;
        window->show();
        if (!QTest::qWaitForWindowActive(window)) return nullptr;
        window->list()->setFocus();
        // Focus is granted asynchronously once the window is active, so this polls until the list
        // really has it; key clicks sent before that could go elsewhere.
        return QTest::qWaitFor([window] { return window->list()->hasFocus(); }) ? window : nullptr;
    }

private slots:
    void init() {
        // begin() runs before every test slot, so no window, help viewer or file carries over from
        // the previous test.
        QVERIFY(session_.begin());
        QVERIFY(session_.chooseLanguage("Japanese"));
    }
    void cleanup() { session_.finish(); }

    void fileMenuOffersPreviewAndSetupRightAfterPrint() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        // The menu is read again after each switch, so order, captions and enabled state must hold
        // in both languages, not just the one the window opened in.
        for (const char* language : {"Japanese", "English"}) {
            QVERIFY(session_.application()->switchLanguage(language));
            const language::LanguageModule& texts = session_.application()->texts();
            QList<QAction*> items = fileMenu(window)->actions();
            qsizetype print = items.indexOf(window->action(CommandId::FilePrint));
            // print + 2 < size guarantees that both neighbours indexed below exist before they are
            // compared.
            QVERIFY(print >= 0 && print + 2 < items.size());
            QCOMPARE(items[print + 1], window->action(CommandId::FilePrintPreview));
            QCOMPARE(items[print + 2], window->action(CommandId::FilePrintSetup));
            for (CommandId command : {CommandId::FilePrintPreview, CommandId::FilePrintSetup}) {
                QCOMPARE(window->action(command)->text(), texts.commandCaption(command));
                QVERIFY(window->commandEnabled(toInt(command)));
            }
        }
        QVERIFY(window->action(CommandId::FilePrintPreview)->shortcuts().contains(QKeySequence("Ctrl+Shift+P")));
        // The caption carries the key after a tab, the form a menu shows in its shortcut column;
        // the shortcut alone would not put it there.
        QVERIFY(window->action(CommandId::FilePrintPreview)->text().endsWith("\tCtrl+Shift+P"));
    }

    void previewKeyAndSetupItemOpenTheirDialogs() {
        MainWindow* window = shownWithTheListFocused();
        QVERIFY(window);

        QString previewTitle;
        // The watcher is armed before the key click because the dialog runs modally; its timer
        // fires inside the dialog's own event loop, and the comparison right after relies on the
        // click returning only once reject() has closed it.
        closeWhenOpen<QPrintPreviewDialog>(
            window, [&](QPrintPreviewDialog* preview) { previewTitle = preview->windowTitle(); });
        QTest::keyClick(window->list(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        // The title is compared with a string of the loaded language module, not a fixed word, so
        // it follows whichever language is chosen.
        QCOMPARE(previewTitle, session_.application()->texts().text(57344));

        bool setupShown = false;
        // Same pattern as the preview: arm first, then trigger, then check the flag the callback
        // set.
        closeWhenOpen<QPageSetupDialog>(window, [&](QPageSetupDialog*) { setupShown = true; });
        window->action(CommandId::FilePrintSetup)->trigger();  // what the menu item does
        QVERIFY(setupShown);
    }

    void f1OpensTheHelpOfTheFocusedWindow() {
        MainWindow* window = shownWithTheListFocused();
        QVERIFY(window);
        QTest::keyClick(window->list(), Qt::Key_F1);
        QVERIFY(window->helpViewer() && window->helpViewer()->isVisible());
        QVERIFY(window->helpViewer()->shownPage().endsWith("/help/ZNHELPJ/10000.html"));
        window->helpViewer()->close();
        // Focus moves to the search box and is awaited, so the second F1 shows that the key works
        // from another widget of the same window.
        window->searchBox()->setFocus();
        QTRY_VERIFY(window->searchBox()->hasFocus());
        QTest::keyClick(window->searchBox(), Qt::Key_F1);
        QVERIFY(window->helpViewer()->isVisible());
        window->helpViewer()->close();

        // The entry sheet: the page of the tab shown.
        QStringList sheetPages;
        QVERIFY(testing::runWithDialog<entry::IndividualEntrySheet>(
            window, CommandId::CreateIndividualEntry, [&](entry::IndividualEntrySheet* sheet) {
                // Both tabs are visited with focus left in nameEdit, so the page chosen depends on
                // the tab shown, not on the focused widget: tab 0 gives 10008.html and tab 1 gives
                // 10009.html.
                for (int tab : {0, 1}) {
                    sheet->tabs()->setCurrentIndex(tab);
                    QTest::keyClick(sheet->nameEdit(), Qt::Key_F1);
                    sheetPages << QFileInfo(window->helpViewer()->shownPage()).fileName();
                }
            }));
        QCOMPARE(sheetPages, (QStringList{"10008.html", "10009.html"}));

        // Find: its own page.
        QString findPage;
        QVERIFY(testing::runWithDialog<FindDialog>(window, CommandId::EditFind, [&](FindDialog* find) {
            find->textCombo()->setFocus();
            QTest::keyClick(find->textCombo(), Qt::Key_F1);
            findPage = QFileInfo(window->helpViewer()->shownPage()).fileName();
        }));
        QCOMPARE(findPage, QString("20152.html"));

        // A dialog without help: F1 opens nothing.
        window->helpViewer()->close();
        QVERIFY(testing::runWithDialog<AboutDialog>(window, CommandId::HelpAbout,
                                                    [&](AboutDialog* about) { QTest::keyClick(about, Qt::Key_F1); }));
        QVERIFY(!window->helpViewer()->isVisible());
    }

    // Asked from a modal dialog, the help takes keys and clicks while the
    // dialog stays open, and stands beside the dialog.
    void helpOfAModalDialogIsUsableBesideIt() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Opened once from the window first: the dialog must not keep it blocked.
        window->runCommand(toInt(CommandId::HelpContents));
        // A small viewer next to a dialog moved to the top-left corner leaves room on its right,
        // so "beside" can be met without overlap.
        window->helpViewer()->resize(300, 400);
        bool closedByEscape = false;
        bool dialogStillOpen = false;
        // Results are kept in flags and checked after runWithDialog returns, since a QVERIFY
        // failing inside the callback would only leave the callback.
        bool besideDialog = false;
        QVERIFY(testing::runWithDialog<FindDialog>(window, CommandId::EditFind, [&](FindDialog* find) {
            find->move(0, 0);
            find->helpButton()->click();
            HelpViewer* help = window->helpViewer();
            QVERIFY(QTest::qWaitForWindowExposed(help));
            QVERIFY(help->shownPage().endsWith("/help/ZNHELPJ/20152.html"));
            besideDialog = !help->frameGeometry().intersects(find->frameGeometry());
            // Keys reach the help through the window system, as the user's do:
            // a window blocked by the dialog would drop them.
            QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
            closedByEscape = !help->isVisible();
            // Escape must close only the help: the Find dialog stays visible and remains the
            // active modal widget.
            dialogStillOpen = find->isVisible() && QApplication::activeModalWidget() == find;
        }));
        QVERIFY(besideDialog);
        QVERIFY(closedByEscape);
        QVERIFY(dialogStillOpen);
    }

    void placeBesideKeepsTheAnchorUncovered() {
        // A fixed screen rectangle makes placeBeside a pure calculation, independent of the real
        // display.
        const QRect screen(0, 0, 1280, 900);
        struct Case {
            QRect anchor;
            QSize size;
            QRect expected;
        };
        // Traced: anchor 100..500 wide leaves room on the right, so x = 500 + 8 = 508. Anchor
        // 700..1200 leaves 72 on the right, so the help goes left and ends at 692, 8 short of the
        // anchor. Anchor 300..900: right room 1280 - 908 = 372, left 292, so the right side is
        // taken at width 372. Anchor 400..1000: left room 392 wins. A bottom at 800 + 500 exceeds
        // 900, so y becomes 400; a height of 1200 is cut to 900.
        const Case cases[] = {
            // Room on the right.
            {{100, 100, 400, 300}, {500, 600}, {508, 100, 500, 600}},
            // None on the right, enough on the left.
            {{700, 50, 500, 300}, {600, 500}, {92, 50, 600, 500}},
            // Neither side holds it: the wider one, narrowed.
            {{300, 0, 600, 300}, {500, 400}, {908, 0, 372, 400}},
            {{400, 0, 600, 300}, {500, 400}, {0, 0, 392, 400}},
            // Too narrow even for the least width: as little overlap as may be.
            {{100, 0, 1100, 300}, {500, 400}, {0, 0, 360, 400}},
            // Near the bottom it moves up; taller than the screen it is cut.
            {{100, 800, 300, 90}, {400, 500}, {408, 400, 400, 500}},
            {{100, 0, 300, 90}, {400, 1200}, {408, 0, 400, 900}},
        };
        for (const Case& c : cases) {
            QRect placed = placeBeside(c.anchor, c.size, screen, HelpViewer::kMinimumWidth);
            QCOMPARE(placed, c.expected);
            // Every result, however it is narrowed or moved, must lie fully on the screen.
            QVERIFY(screen.contains(placed));
        }
    }

    // On a screen too narrow for the help beside its dialog, the help covers
    // part of the dialog but not its buttons, wherever that can be done.
    void placeBesideLeavesTheButtonsUncovered() {
        const QRect screen(0, 0, 1280, 900);
        struct Case {
            const char* what;
            QRect anchor;
            std::vector<QRect> buttons;
            QSize size;
            QRect expected;
            bool buttonsClear;
        };
        // Check dialog traced: the anchor spans 274..987, too wide for the help to fit beside it,
        // so the help sits at the right edge, 920..1280. Its height is cut to 385, ending at y 567
        // above the button row at 575, whose button 864..976 it would otherwise cover.
        const Case cases[] = {
            {"the check dialog: at the right edge, ending above the buttons it would cover", {274, 182, 713, 456},
             {{395, 193, 83, 22}, {285, 575, 80, 22}, {371, 575, 215, 22}, {864, 575, 112, 22}, {810, 605, 80, 22},
              {897, 605, 80, 22}},
             {640, 520}, {920, 182, 360, 385}, true},
            {"buttons on the left only: the other side, whole", {200, 100, 900, 500}, {{210, 550, 100, 30}},
             {640, 520}, {920, 100, 360, 520}, true},
            {"low on the screen: moved up to end above the buttons", {300, 700, 700, 190}, {{310, 720, 680, 30}},
             {640, 300}, {0, 412, 360, 300}, true},
            {"buttons at the dialog's top: covering them cannot be helped", {300, 100, 700, 300},
             {{310, 140, 680, 30}}, {640, 520}, {0, 100, 360, 520}, false},
            {"room beside the dialog: the buttons play no part", {100, 100, 400, 300}, {{110, 350, 380, 40}},
             {500, 600}, {508, 100, 500, 600}, true},
        };
        // Unlike the previous test, this overload also receives the dialog's button rectangles and
        // a minimum height.
        for (const Case& c : cases) {
            QRect placed =
                placeBeside(c.anchor, c.size, screen, HelpViewer::kMinimumWidth, c.buttons, HelpViewer::kMinimumHeight);
            QVERIFY2(placed == c.expected, c.what);
            QVERIFY2(screen.contains(placed), c.what);
            const bool covered = std::any_of(c.buttons.begin(), c.buttons.end(),
                                             [&](const QRect& button) { return placed.intersects(button); });
            // A button is covered exactly when the case says covering cannot be avoided; in the
            // top-button case a help at least kMinimumHeight tall starting at y 100 cannot end
            // above y 140.
            QVERIFY2(covered != c.buttonsClear, c.what);
            // Shortening to clear the buttons never goes below the minimum height: in the low case
            // the help ends at 712, 8 above the buttons at 720, and is still 300 tall.
            QVERIFY2(placed.height() >= HelpViewer::kMinimumHeight, c.what);
        }
    }

    // Each help page names the fields of its dialog the way the dialog labels
    // them, in both languages (mnemonics, colons and ellipses aside).
    void helpPagesNameTheFieldsAsTheDialogsDo() {
        struct Page {
            int context;
            std::vector<int> labels;
        };
        // Pages 10009 and 10002 describe the same set of detail fields, so they share one list.
        const std::vector<int> detailLabels = {62011, 62015, 62016, 62017, 62031, 62032,
                                               62033, 62021, 62036, 62034, 62035};
        const Page pages[] = {
            {20152, {62230, 62231, 62050, 62051, 62052, 62053, 62232}},
            {20130, {62201, 62202, 62203, 62204, 62205, 62206, 62207, 62001, 62067, 65127, 65106}},
            {20155, {62249, 62246, 62247}},
            {10008, {62059, 62045, 65114, 62060, 62076, 62002, 62038, 62008, 62009, 62010, 62046, 62077}},
            {10001, {65114, 62076, 62060, 62002, 62038, 62008, 62009, 62010}},
            {10009, detailLabels},
            {10002, detailLabels},
            {10010, {62121, 62133, 62084, 62101, 62124}},
            {10011, {62119, 62045, 62046, 62083, 62099}},
            {10012, {62090, 62083, 62084, 62101, 62124, 62099}},
            {20209, {62070, 62047, 62108, 62126}},
            {20210, {62127, 62268, 62101, 62124, 62084}},
            {131492, {64312, 64317}},
        };
        for (const char* language : {"English", "Japanese"}) {
            QString error;
            // The modules are loaded straight from the program folder for each language,
            // independent of the session's current language.
            auto module = language::LanguageModule::load(QString(language) == "English" ? "LexpakEG" : "LexpakJP",
                                                         ZENTORIX_PROGRAM_DIR, &error);
            QVERIFY2(module.has_value(), qPrintable(error));
            const QString book = helpBookFolder(ZENTORIX_PROGRAM_DIR, language);
            for (const Page& page : pages) {
                const QString path = helpPagePath(book, page.context);
                // helpPagePath must resolve a context to the file named after it,
                // "<context>.html", within the book.
                QVERIFY2(path.endsWith(QString("/%1.html").arg(page.context)), qPrintable(path));
                const QString text = pageText(path);
                for (int id : page.labels) {
                    const QString label = fieldName(module->text(id));
                    // An empty label would match any text, so a string that strips to nothing must
                    // fail rather than pass silently.
                    QVERIFY(!label.isEmpty());
                    QVERIFY2(text.contains(label), qPrintable(QString("%1 page %2 lacks \"%3\" (string %4)")
                                                                  .arg(language)
                                                                  .arg(page.context)
                                                                  .arg(label)
                                                                  .arg(id)));
                }
            }
        }
    }

    // Language Settings has its page on F1 and on its Help button; the
    // contents of each book link every topic, and each link has its page.
    void languageSettingsHelpAndTheContentsOfEveryBook() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        QStringList pages;
        QVERIFY(testing::runWithDialog<LanguageDialog>(window, CommandId::FileLanguageSettings, [&](LanguageDialog* dialog) {
            // The first combo box found serves as a focus target inside the dialog for F1.
            auto* combo = dialog->findChild<QComboBox*>();
            QVERIFY(combo);
            QTest::keyClick(combo, Qt::Key_F1);
            QVERIFY(window->helpViewer());
            pages << QFileInfo(window->helpViewer()->shownPage()).fileName();
            window->helpViewer()->close();
            QPushButton* help = windowHelpButton(dialog);
            QVERIFY(help);
            help->click();
            pages << QFileInfo(window->helpViewer()->shownPage()).fileName();
            // The dialog is rejected from inside the callback so runWithDialog can return.
            dialog->reject();
        }));
        QCOMPARE(pages, (QStringList{"20136.html", "20136.html"}));

        // Only hrefs without a '#' match; a link with a fragment fails the closing quote and is
        // skipped entirely, as are in-page anchors.
        static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)\""));
        const QStringList topics = {"20136.html", "123143.html", "98342.html", "98436.html", "98321.html"};
        for (const char* language : {"English", "Japanese"}) {
            const QDir book(helpBookFolder(ZENTORIX_PROGRAM_DIR, language));
            QFile index(book.filePath("index.html"));
            QVERIFY(index.open(QIODevice::ReadOnly));
            QStringList linked;
            for (const auto& match : link.globalMatch(QString::fromUtf8(index.readAll()))) linked << match.captured(1);
            for (const QString& topic : topics) QVERIFY2(linked.contains(topic), qPrintable(language + (" " + topic)));
            for (const QString& page : linked) {
                QVERIFY2(book.exists(page), qPrintable(book.filePath(page)));
                // An existing but empty or unreadable page yields empty text from pageText and
                // fails here.
                QVERIFY2(!pageText(book.filePath(page)).isEmpty(), qPrintable(book.filePath(page)));
            }
            // Every page of the book is reachable from its contents.
            for (const QString& page : book.entryList({"*.html"}, QDir::Files)) {
                // The reverse check: any page file in the book that the contents do not link
                // fails, index.html itself excepted.
                if (page != "index.html") QVERIFY2(linked.contains(page), qPrintable(language + (" " + page)));
            }
        }
        // The document is marked unmodified before cleanup's finish(), so the end of the test does
        // not depend on how unsaved changes are handled.
        window->document().setModified(false);
    }

private:
    // A label as a help text names it: "&Search:" is "Search", "検索(&S):" is "検索".
    static QString fieldName(QString label) {
        static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)"));
        // The "(&X)" group must go before single '&' signs; in the other order a Japanese label
        // would keep "(X)".
        label.remove(mnemonic).remove(QLatin1Char('&'));
        label = label.trimmed();
        // Ellipsis first, then colons: "Find &Next..." becomes "Find Next", and "Name:" or "名前："
        // loses the ASCII colon or the full-width one (U+FF1A).
        if (label.endsWith(QStringLiteral("..."))) label.chop(3);
        while (label.endsWith(QLatin1Char(':')) || label.endsWith(QChar(0xFF1A))) label.chop(1);
        return label.trimmed();
    }

    // The words of a page as a reader sees them, without the markup.
    static QString pageText(const QString& path) {
        QFile file(path);
        // An unreadable file yields an empty string, which then contains no label and fails the
        // callers' checks.
        if (!file.open(QIODevice::ReadOnly)) return QString();
        QTextDocument document;
        document.setHtml(QString::fromUtf8(file.readAll()));
        // simplified() collapses whitespace and line breaks from the HTML, so a label still
        // matches when the page wraps it across lines.
        return document.toPlainText().simplified();
    }

    QString makeBook() {
        QString path = session_.filePath("help.kdt2");
        // The phonebook holds one individual entry; the callback reports success only when
        // writeIndividual returns nonzero.
        const bool made = testing::createPhonebook(path, [](const core::StoreApi& api) {
            KojinRecord record = testing::individual("山田 太郎", "やまだ たろう", "03-1111-0000");
            return testing::writeIndividual(api, record) != 0;
        });
        // On failure an empty path is returned instead of asserting, leaving the check to the
        // caller.
        return made ? path : QString();
    }

    // The first entry of the menu bar is taken as the File menu.
    QMenu* fileMenu(MainWindow* window) { return window->menuBar()->actions().first()->menu(); }

    // Calls seen on the dialog of type Dialog once it is the modal window,
    // then closes it; other modal windows on the way (the pagination's
    // progress) are left to finish.
    template <typename Dialog>
    void closeWhenOpen(QObject* context, std::function<void(Dialog*)> seen) {
        // The timer is a child of the context, so it is destroyed with it if still polling.
        auto* poll = new QTimer(context);
        // The counter is shared through a pointer because the lambda is copied by value and not
        // mutable, yet must count across timeouts.
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, context, [poll, tries, seen] {
            // qobject_cast gives null for any other modal widget, such as the pagination's
            // progress dialog, so polling continues past it.
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                // After 500 misses at 20 ms, about ten seconds, the timer removes itself; the test
                // then fails on its unset flag or empty title.
                if (++*tries > 500) poll->deleteLater();
                return;
            }
            // Deleted before the callback runs, so the dialog is handled once even if the callback
            // spins the event loop.
            poll->deleteLater();
            seen(dialog);
            // reject() ends the dialog's modal loop, which lets the key click or trigger that
            // opened it return.
            dialog->reject();
        });
        poll->start(20);
    }

    testing::WindowSession session_;
};

QTEST_MAIN(PrintAndHelpCommandsTest)
#include "print_and_help_commands_test.moc"
