/*
 * Runs the whole editor application against a temporary home directory and checks start-up,
 * language choice, opening files, CSV import, settings written to the registry, and file dialog
 * requests. Each test builds its own EditorApplication with a ScriptedPrompt, which records the
 * messages and file dialog requests it receives and returns the file names and answers queued in
 * it. prepare() must succeed before showMainWindow(). makeBook writes a phonebook through the
 * store library itself before the application is created. Settings are checked by reading the
 * registry directory chosen in init with a separate platform::Registry object.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstring>

#include "application.h"
#include "language_dialog.h"
#include "main_window.h"
#include "qt_prompt.h"
#include "zentorix/ids/command_id.h"
#include "zentorix/platform/registry.h"
#include "zentorix/settings/profile.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/test_support/scripted_prompt.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::gui;

// QTEST_MAIN creates one object of this class and runs every slot on it. home_, its registry hive
// and book.kdt2 are therefore shared by all tests unless a test removes them.
class EditorWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test. The temporary directory and the registry directory point into home_,
    // and LANG is set to Japanese with LC_ALL and LC_MESSAGES unset. Without a stored choice, the
    // locale then selects Japanese.
    void init() {
        QVERIFY(home_.isValid());
        qputenv("TMPDIR", QFile::encodeName(home_.path()));
        qputenv("ZENTORIX_REGISTRY_DIR", QFile::encodeName(home_.filePath("registry")));
        QDir().mkpath(home_.filePath("registry"));
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", "ja_JP.UTF-8");
    }

    void firstStartIsAnUnnamedJapaneseDocument() {
        testing::ScriptedPrompt prompt;
        EditorApplication application(ZENTORIX_PROGRAM_DIR, prompt);
        QVERIFY(application.prepare());
        QVERIFY(application.showMainWindow({}));
        MainWindow* window = application.mainWindow();
        QCOMPARE(application.currentLanguage(), QString("Japanese"));
        // The title is text 57344, " - ", text 62255 and Qt's "[*]" placeholder, which is shown
        // only while the window is marked modified.
        QCOMPARE(window->windowTitle(),
                 application.texts().text(57344) + " - " + application.texts().text(62255) + "[*]");
        QVERIFY(!window->isWindowModified());
        QVERIFY(window->menuBar()->actions().size() >= 5);
        QVERIFY(window->action(CommandId::FileNew) != nullptr);
        QVERIFY(prompt.shown.isEmpty());
        // close() returns true because the unmodified document raises no question, as the empty
        // prompt record after it confirms.
        QVERIFY(window->close());  // unmodified: closes without a question
        QVERIFY(prompt.shown.isEmpty());
        application.finish();
    }

    void droppedFileOpensAndLanguageSwitchRetitles() {
        QString book = makeBook();  // before start-up: the process has one store
        QVERIFY(!book.isEmpty());
        testing::ScriptedPrompt prompt;
        EditorApplication application(ZENTORIX_PROGRAM_DIR, prompt);
        QVERIFY(application.prepare());
        QVERIFY(application.showMainWindow({}));
        MainWindow* window = application.mainWindow();
        // A fixed size keeps the screenshots below the same from run to run.
        window->resize(760, 420);

        QVERIFY(zentorix::testing::dropFile(window, book));
        // On failure, the recorded prompts are printed, joined with "|", to show why the drop did
        // not open the book.
        QVERIFY2(window->document().currentPath() == book, qPrintable(prompt.shown.join("|")));
        // Three rows are the three records that makeBook writes.
        QCOMPARE(window->list()->model()->rowCount(), 3);
        QVERIFY(window->windowTitle().endsWith(" - book.kdt2[*]"));
        saveScreenshot(window, "main_window_ja.png");

        // Qt's own texts follow the language: buttons and file dialogs.
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        // With Japanese loaded, the Qt translator must change Qt's own "Cancel" and file-dialog
        // texts.
        QVERIFY2(cancel != "Cancel", qPrintable(cancel));
        QVERIFY(QCoreApplication::translate("QFileDialog", "File &name:") != "File &name:");
        QString japaneseNew = window->action(CommandId::FileNew)->text();
        QVERIFY(application.switchLanguage("English"));
        // After the switch to English, the Qt translation gives back the untranslated source text.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
        QCOMPARE(application.currentLanguage(), QString("English"));
        QVERIFY(window->action(CommandId::FileNew)->text() != japaneseNew);
        QVERIFY(window->windowTitle().startsWith(application.texts().text(57344)));
        // Header column 1 must use the English module's text 62001, so the list headers are
        // rebuilt on the switch.
        QCOMPARE(window->list()->model()->headerData(1, Qt::Horizontal).toString(), application.texts().text(62001));
        saveScreenshot(window, "main_window_en.png");

        {
            // The inner scope destroys the dialog before the next language check.
            LanguageDialog dialog(application.texts(), application.currentLanguage(), window);
            QCOMPARE(dialog.chosenLanguage(), QString("English"));  // the current language comes first
            QCOMPARE(dialog.windowTitle(), application.texts().text(62217));
            dialog.adjustSize();
            saveScreenshot(&dialog, "language_dialog_en.png");
        }

        QVERIFY(!application.switchLanguage("Chinese(Simplified)"));  // not shipped: nothing changes
        QCOMPARE(application.currentLanguage(), QString("English"));
        QVERIFY(window->close());
        application.finish();
    }

    void csvImportFillsTheListAndReachesTheFile() {
        QString book = makeBook();
        QVERIFY(!book.isEmpty());
        testing::ScriptedPrompt prompt;
        EditorApplication application(ZENTORIX_PROGRAM_DIR, prompt);
        QVERIFY(application.prepare());
        // opening(book) passes the book on the command line, so the window starts with it open.
        QVERIFY(application.showMainWindow(opening(book)));
        MainWindow* window = application.mainWindow();
        int before = window->list()->model()->rowCount();
        QVERIFY(window->commandEnabled(toInt(CommandId::FileImportCsv)));
        // FileImportMode1 stays disabled until an import mode has been saved.
        QVERIFY(!window->commandEnabled(toInt(CommandId::FileImportMode1)));  // no saved mode yet

        // The next file dialog returns the fixture's path, and the next yes/no question gets Yes.
        prompt.fileNames << QString(ZENTORIX_FIXTURES_DIR) + "/csv/new_book.csv";
        prompt.answers << PromptAnswer::Yes;  // show the log
        QString logShown;
        // Answering Yes opens the log in a modal window. The timer fires inside that modal loop,
        // records the window's title and closes it, so that runCommand can return.
        QTimer::singleShot(50, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                logShown = dialog->windowTitle();
                dialog->close();
            }
        });
        window->runCommand(toInt(CommandId::FileImportCsv));
        int after = window->list()->model()->rowCount();
        QVERIFY2(after > before, qPrintable(prompt.shown.join("|")));
        // The import ends with what it did and the way to its log.
        const language::LanguageModule& texts = application.texts();
        QCOMPARE(prompt.shown.size(), 1);
        // The summary is text 64001 filled with the four numbers 2, 1, 1 and 0, then text 64002, a
        // blank line and text 64003, which goes with the offer to show the log.
        QCOMPARE(prompt.shown[0],
                 texts.text(64001).arg(2).arg(1).arg(1).arg(0) + "\n" + texts.text(64002) + "\n\n" + texts.text(64003));
        QCOMPARE(logShown, texts.text(62250));
        QVERIFY(!window->document().isModified());  // saved in place at once

        // The file itself holds the imported entries: read it beside the open store.
        window->document().closeMainWindow();
        uint16_t individuals = 0, groups = 0;
        QCOMPARE(application.store().TL_seqOpen(QFile::encodeName(book).constData(), &individuals, &groups), 0);
        application.store().TL_seqClose(0);
        QCOMPARE(int(individuals) + int(groups), after);
        // Marked unmodified so that close() asks no question.
        window->document().setModified(false);
        QVERIFY(window->close());
        application.finish();
    }

    // An import that refused nothing has an empty log: the summary does not offer it.
    void aCsvImportWithNothingLoggedDoesNotOfferTheLog() {
        QString book = makeBook();
        QVERIFY(!book.isEmpty());
        QFile fixture(QString(ZENTORIX_FIXTURES_DIR) + "/csv/new_book.csv");
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QList<QByteArray> kept;
        // Without the row of an unknown line type and the group naming it, every row is taken.
        for (const QByteArray& line : fixture.readAll().split('\n')) {
            // Every line that starts with "K2," or "G1," is dropped, and every other line is kept
            // in its order.
            if (!line.startsWith("K2,") && !line.startsWith("G1,")) kept << line;
        }
        const QString clean = home_.filePath("clean.csv");
        QFile cleanFile(clean);
        QVERIFY(cleanFile.open(QIODevice::WriteOnly));
        cleanFile.write(kept.join('\n'));
        cleanFile.close();

        testing::ScriptedPrompt prompt;
        EditorApplication application(ZENTORIX_PROGRAM_DIR, prompt);
        QVERIFY(application.prepare());
        QVERIFY(application.showMainWindow(opening(book)));
        MainWindow* window = application.mainWindow();
        prompt.fileNames << clean;
        window->runCommand(toInt(CommandId::FileImportCsv));
        const language::LanguageModule& texts = application.texts();
        // With nothing refused, the summary's numbers are 2, 0, 0 and 0, and text 64003 with its
        // blank line is left out. Only one prompt is shown.
        QCOMPARE(prompt.shown, QStringList{texts.text(64001).arg(2).arg(0).arg(0).arg(0) + "\n" + texts.text(64002)});
        QVERIFY(prompt.answers.isEmpty());
        window->document().setModified(false);
        QVERIFY(window->close());
        application.finish();
    }

    // The language chosen at OK and a file added to the recent list are in
    // the settings file at once: a process killed right after keeps both.
    void languageAndRecentFilesReachTheSettingsFileAtOnce() {
        // A name no other test opens, so that only this open can have put it in the file.
        const QString book = home_.filePath("recent-check.kdt2");
        // makeBook writes book.kdt2, which is then copied under the unique name.
        QVERIFY(QFile::copy(makeBook(), book));
        testing::ScriptedPrompt prompt;
        EditorApplication application(ZENTORIX_PROGRAM_DIR, prompt);
        QVERIFY(application.prepare());
        QVERIFY(application.showMainWindow({}));
        MainWindow* window = application.mainWindow();
        // Each call opens a new Registry object, so it reads what has reached storage. A value
        // that is missing reads as an empty string.
        auto stored = [](const char* section, const char* name) {
            platform::Registry written;
            return QString::fromStdString(
                written.currentUserKey(settings::kSettingsRoot).openSubkey(section).readString(name).value_or(""));
        };

        QVERIFY(window->document().openPath(book));
        // Entry 0 of the recent list is the file just opened.
        const QString recent = QString::fromStdString(application.settings().recentFiles.value(0));
        QVERIFY2(recent.endsWith("/recent-check.kdt2"), qPrintable(recent));
        // The registry must already hold File1 while the application is still running.
        QCOMPARE(stored("Recent File List", "File1"), recent);

        // The target is whichever of English and Japanese is not current, so the test changes the
        // language whatever language it starts in.
        const QString other = application.currentLanguage() == "English" ? "Japanese" : "English";
        QVERIFY(testing::runWithDialog<LanguageDialog>(window, CommandId::FileLanguageSettings, [&](LanguageDialog* dialog) {
            auto* combo = dialog->findChild<QComboBox*>();
            QVERIFY(combo);
            // The combo is found as the dialog's QComboBox child, and the target language is
            // chosen by its shown text.
            combo->setCurrentIndex(combo->findText(other));
            dialog->accept();
        }));
        QCOMPARE(application.currentLanguage(), other);
        QCOMPARE(stored("Language", "CurLang"), other);
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.shown.join("|")));
        QVERIFY(window->close());
        application.finish();
    }

    // Removing the hive clears any stored language. LANG is set to English, so the first start
    // follows the locale and stores Japanese. The second start must take that stored choice over
    // the English locale. The hive is then removed again and LC_MESSAGES is set to Japanese while
    // LANG stays English.
    void startsInTheStoredLanguageOrTheLocales() {
        QFile::remove(home_.filePath("registry/current-user.hive"));
        qputenv("LANG", "en_US.UTF-8");
        {
            testing::ScriptedPrompt prompt;
            EditorApplication application(ZENTORIX_PROGRAM_DIR, prompt);
            QVERIFY(application.prepare());
            QCOMPARE(application.currentLanguage(), QString("English"));  // none stored: the locale
            QVERIFY(application.showMainWindow({}));
            QVERIFY(application.switchLanguage("Japanese"));
            QVERIFY(application.mainWindow()->close());
            application.finish();
        }
        {
            testing::ScriptedPrompt prompt;
            EditorApplication application(ZENTORIX_PROGRAM_DIR, prompt);
            QVERIFY(application.prepare());
            QCOMPARE(application.currentLanguage(), QString("Japanese"));  // the stored choice wins
            // The Japanese module's text 63118 is compared with its literal Japanese string.
            QCOMPARE(application.texts().text(63118), QString::fromUtf8("ファイルが見つかりません。"));
            application.finish();
        }
        QFile::remove(home_.filePath("registry/current-user.hive"));
        qputenv("LC_MESSAGES", "ja_JP.UTF-8");
        {
            testing::ScriptedPrompt prompt;
            EditorApplication application(ZENTORIX_PROGRAM_DIR, prompt);
            QVERIFY(application.prepare());
            QCOMPARE(application.currentLanguage(), QString("Japanese"));  // LC_MESSAGES before LANG
        }
    }

    // The first run leaves the book as the last phonebook. The second run names a missing file,
    // which must give one 63118 message and an unnamed, empty document, not the last book. The
    // missing file must not be created.
    void aMissingNamedFileOpensANewDocumentNotTheLastOne() {
        QString book = makeBook();
        QVERIFY(!book.isEmpty());
        {
            testing::ScriptedPrompt prompt;
            EditorApplication application(ZENTORIX_PROGRAM_DIR, prompt);
            QVERIFY(application.prepare());
            QVERIFY(application.showMainWindow(opening(book)));
            QCOMPARE(application.mainWindow()->document().currentPath(), book);
            QVERIFY(application.mainWindow()->close());
            application.finish();  // the book is the last phonebook now
        }
        testing::ScriptedPrompt prompt;
        EditorApplication application(ZENTORIX_PROGRAM_DIR, prompt);
        QVERIFY(application.prepare());
        QVERIFY(application.showMainWindow(opening(home_.filePath("missing.kdt2"))));
        MainWindow* window = application.mainWindow();
        QCOMPARE(prompt.shown, QStringList{application.texts().text(63118)});
        QVERIFY(window->document().isUnnamed());
        QCOMPARE(window->list()->model()->rowCount(), 0);
        QVERIFY(!QFile::exists(home_.filePath("missing.kdt2")));
        QVERIFY(window->close());
        application.finish();
    }

    void fileDialogsStartInTheirFoldersWithTheirFilters() {
        QString book = makeBook();
        QVERIFY(!book.isEmpty());
        // Without a stored language, init's Japanese LANG makes the texts Japanese, which the
        // filter texts depend on.
        QFile::remove(home_.filePath("registry/current-user.hive"));
        testing::ScriptedPrompt prompt;
        EditorApplication application(ZENTORIX_PROGRAM_DIR, prompt);
        QVERIFY(application.prepare());
        QCOMPARE(application.currentLanguage(), QString("Japanese"));
        QVERIFY(application.showMainWindow(opening(book)));
        MainWindow* window = application.mainWindow();
        const QString phonebooks = application.texts().text(62170);
        const QString oldPhonebooks = application.texts().text(62161);

        window->runCommand(toInt(CommandId::FileOpen));
        QCOMPARE(prompt.dialogs.size(), 1);
        QCOMPARE(prompt.dialogs[0].filters, (QStringList{phonebooks, oldPhonebooks}));
        // Text 62170 must already end with "(*.kdt2)", and no second pattern may be appended after
        // it.
        QVERIFY(prompt.dialogs[0].filters[0].endsWith("(*.kdt2)") &&
                !prompt.dialogs[0].filters[0].endsWith(") (*.kdt2)"));
        QVERIFY(prompt.dialogs[0].filters[1].endsWith(" (*.kdt)"));

        window->runCommand(toInt(CommandId::FileSaveAs));
        QCOMPARE(prompt.dialogs.size(), 2);
        // Save As starts in the open book's folder and offers only the current phonebook filter,
        // not the old one.
        QCOMPARE(prompt.dialogs[1].mode, FileDialogRequest::Mode::Save);
        QCOMPARE(prompt.dialogs[1].directory, QFileInfo(book).absolutePath());
        QCOMPARE(prompt.dialogs[1].filters, QStringList{phonebooks});

        window->runCommand(toInt(CommandId::FileReferToCsvLog));
        QCOMPARE(prompt.dialogs.size(), 3);
        // The CSV log dialog starts in a folder named "Dialvane Tool" that exists on disk.
        QVERIFY2(prompt.dialogs[2].directory.endsWith("/Dialvane Tool"), qPrintable(prompt.dialogs[2].directory));
        QVERIFY(QFileInfo(prompt.dialogs[2].directory).isDir());

        // The dialog on screen starts in the asked folder, in Japanese.
        QtPrompt onScreen(window);
        // The recorded Save As request is replayed through a real QtPrompt. The timer captures the
        // open file dialog's folder and filters, then rejects it, so fileName() returns an empty
        // string.
        FileDialogRequest request = prompt.dialogs[1];
        QString startedIn;
        QStringList filters;
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            startedIn = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            dialog->resize(640, 420);
            saveScreenshot(dialog, "file_dialog_ja.png");
            dialog->reject();
        });
        QCOMPARE(onScreen.fileName(request), QString());
        QCOMPARE(startedIn, QFileInfo(book).absolutePath());
        QCOMPARE(filters, QStringList{phonebooks});
        QVERIFY(window->close());
        application.finish();
    }

    // The program directory holds only the store library, with no language modules. prepare()
    // fails, and the only message is a fixed English string, because no language texts are loaded.
    void missingLanguageModuleFailsStartUp() {
        QTemporaryDir program;
        QVERIFY(QFile::copy(QString(ZENTORIX_PROGRAM_DIR) + "/libzentorix.so", program.filePath("libzentorix.so")));
        testing::ScriptedPrompt prompt;
        EditorApplication application(program.path(), prompt);
        QVERIFY(!application.prepare());
        QCOMPARE(prompt.shown, QStringList{"Failed to load resource Dll."});
    }

private:
    // Builds a command line whose only setting is the file to open.
    static CommandLine opening(const QString& path) {
        CommandLine line;
        line.fileToOpen = path;
        return line;
    }
    // Loads the store library on its own, creates book.kdt2 in home_, writes three individuals
    // with the same fax number, and closes the database. It returns an empty path only when the
    // library does not load or the create call returns nonzero.
    QString makeBook() {
        testing::ScriptedPrompt prompt;
        StoreLibrary library;
        if (!library.load({QString(ZENTORIX_PROGRAM_DIR) + "/libzentorix.so"})) return {};
        QString path = home_.filePath("book.kdt2");
        const auto& api = library.api();
        if (api.TL_createDataBase(QFile::encodeName(path).constData()) != 0) return {};
        // Each pair is a name and a reading given as raw bytes and copied into the record
        // unchanged. The third pair is plain ASCII.
        const char* names[][2] = {{"\x8e\x52\x93\x63\x20\x91\xbe\x98\x59", "\xd4\xcf\xc0\xde\x20\xc0\xdb\xb3"},
                                  {"\x8d\xb2\x93\xa1\x20\x89\xd4\x8e\x71", "\xbb\xc4\xb3\x20\xca\xc5\xba"},
                                  {"Acme Trading", "acme"}};
        for (auto& entry : names) {
            // Value-initialised, so the fields that are not set stay zero.
            KojinRecord record{};
            std::strcpy(record.name, entry[0]);
            std::strcpy(record.reading, entry[1]);
            std::strcpy(record.faxNumber, "03-1234-5678");
            uint16_t id = 0;
            api.TL_writeKojin(&record, &id, 0xFFFF, 0);
        }
        // The database is closed before the path is returned, so the records are written to the
        // file before the application opens it.
        api.TL_closeDataBase(0, 0x5100);
        return path;
    }
    void saveScreenshot(QWidget* window, const char* name) {
        QTest::qWait(20);  // let the layouts settle, as the event loop would
        QDir().mkpath(ZENTORIX_SCREENSHOT_DIR);
        QVERIFY(window->grab().save(QString(ZENTORIX_SCREENSHOT_DIR) + "/" + name));
    }

    // Created once with the test object, so it lives through every test, and is removed when the
    // object is destroyed.
    QTemporaryDir home_;
};

QTEST_MAIN(EditorWindowTest)
#include "editor_window_test.moc"
