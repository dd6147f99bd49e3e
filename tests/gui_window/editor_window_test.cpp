#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "application.h"
#include "language_dialog.h"
#include "main_window.h"
#include "zentorix/ids/command_id.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::gui;

class EditorWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(home_.isValid());
        qputenv("TMPDIR", QFile::encodeName(home_.path()));
        qputenv("ZENTORIX_REGISTRY_DIR", QFile::encodeName(home_.filePath("registry")));
        QDir().mkpath(home_.filePath("registry"));
    }

    void firstStartIsAnUnnamedJapaneseDocument() {
        testing::ScriptedPrompt prompt;
        EditorApplication application(ZENTORIX_PROGRAM_DIR, prompt);
        QVERIFY(application.prepare());
        QVERIFY(application.showMainWindow({}));
        MainWindow* window = application.mainWindow();
        QCOMPARE(application.currentLanguage(), QString("Japanese"));
        QCOMPARE(window->windowTitle(), application.texts().text(57344) + " - " + application.texts().text(62255));
        QVERIFY(window->menuBar()->actions().size() >= 5);
        QVERIFY(window->action(CommandId::FileNew) != nullptr);
        QVERIFY(prompt.shown.isEmpty());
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
        window->resize(760, 420);

        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(book)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        QVERIFY2(window->document().currentPath() == book, qPrintable(prompt.shown.join("|")));
        QCOMPARE(window->list()->model()->rowCount(), 3);
        QVERIFY(window->windowTitle().endsWith(" - book.kdt2"));
        saveScreenshot(window, "main_window_ja.png");

        QString japaneseNew = window->action(CommandId::FileNew)->text();
        QVERIFY(application.switchLanguage("English"));
        QCOMPARE(application.currentLanguage(), QString("English"));
        QVERIFY(window->action(CommandId::FileNew)->text() != japaneseNew);
        QVERIFY(window->windowTitle().startsWith(application.texts().text(57344)));
        QCOMPARE(window->list()->model()->headerData(1, Qt::Horizontal).toString(), application.texts().text(62001));
        saveScreenshot(window, "main_window_en.png");

        {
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
        QVERIFY(application.showMainWindow({{}, {}, {}, book}));
        MainWindow* window = application.mainWindow();
        int before = window->list()->model()->rowCount();
        QVERIFY(window->commandEnabled(toInt(CommandId::FileImportCsv)));
        QVERIFY(!window->commandEnabled(toInt(CommandId::FileImportMode1)));  // no saved mode yet

        prompt.fileNames << QString(ZENTORIX_FIXTURES_DIR) + "/csv/new_book.csv";
        window->runCommand(toInt(CommandId::FileImportCsv));
        int after = window->list()->model()->rowCount();
        QVERIFY2(after > before, qPrintable(prompt.shown.join("|")));
        QVERIFY(!window->document().isModified());  // saved in place at once

        // The file itself holds the imported entries: read it beside the open store.
        window->document().closeMainWindow();
        uint16_t individuals = 0, groups = 0;
        QCOMPARE(application.store().TL_seqOpen(QFile::encodeName(book).constData(), &individuals, &groups), 0);
        application.store().TL_seqClose(0);
        QCOMPARE(int(individuals) + int(groups), after);
        window->document().setModified(false);
        QVERIFY(window->close());
        application.finish();
    }

    void missingLanguageModuleFailsStartUp() {
        QTemporaryDir program;
        QVERIFY(QFile::copy(QString(ZENTORIX_PROGRAM_DIR) + "/libzentorix.so", program.filePath("libzentorix.so")));
        testing::ScriptedPrompt prompt;
        EditorApplication application(program.path(), prompt);
        QVERIFY(!application.prepare());
        QCOMPARE(prompt.shown, QStringList{"Failed to load resource Dll."});
    }

private:
    QString makeBook() {
        testing::ScriptedPrompt prompt;
        StoreLibrary library;
        if (!library.load({QString(ZENTORIX_PROGRAM_DIR) + "/libzentorix.so"})) return {};
        QString path = home_.filePath("book.kdt2");
        const auto& api = library.api();
        if (api.TL_createDataBase(QFile::encodeName(path).constData()) != 0) return {};
        const char* names[][2] = {{"\x8e\x52\x93\x63\x20\x91\xbe\x98\x59", "\xd4\xcf\xc0\xde\x20\xc0\xdb\xb3"},
                                  {"\x8d\xb2\x93\xa1\x20\x89\xd4\x8e\x71", "\xbb\xc4\xb3\x20\xca\xc5\xba"},
                                  {"Acme Trading", "acme"}};
        for (auto& entry : names) {
            KojinRecord record{};
            std::strcpy(record.name, entry[0]);
            std::strcpy(record.reading, entry[1]);
            std::strcpy(record.faxNumber, "03-1234-5678");
            uint16_t id = 0;
            api.TL_writeKojin(&record, &id, 0xFFFF, 0);
        }
        api.TL_closeDataBase(0, 0x5100);
        return path;
    }
    void saveScreenshot(QWidget* window, const char* name) {
        QTest::qWait(20);  // let the layouts settle, as the event loop would
        QDir().mkpath(ZENTORIX_SCREENSHOT_DIR);
        QVERIFY(window->grab().save(QString(ZENTORIX_SCREENSHOT_DIR) + "/" + name));
    }

    QTemporaryDir home_;
};

QTEST_MAIN(EditorWindowTest)
#include "editor_window_test.moc"
