/*
 * Checks the import defaults dialog reached through the FileImportDefaults command: Cancel leaves
 * the read mode at 0, OK with the inline choice sets it to 1 and writes it to the settings store
 * at once, and the value survives a finished session and a newly prepared application. A second
 * test grabs the dialog in Japanese and English into the screenshot folder. Each test gets a fresh
 * session from init, which cleanup ends.
 */
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <cstring>
#include <functional>

#include "application.h"
#include "help_viewer.h"
#include "main_window.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/gui/import_defaults_dialog.h"
#include "zentorix/ids/command_id.h"
#include "zentorix/platform/registry.h"
#include "zentorix/settings/profile.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using namespace zentorix::gui;

namespace {

// Opens the dialog through its command and hands it to drive; a failed QVERIFY here marks the test
// failed but returns only from this helper.
void withDialog(MainWindow* window, std::function<void(ImportDefaultsDialog*)> drive) {
    QVERIFY(testing::runWithDialog(window, CommandId::FileImportDefaults, std::move(drive)));
}

}  // namespace

class ImportDefaultsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(session_.begin()); }
    void cleanup() { session_.finish(); }

    // The two radio buttons exclude each other: outline checked is mode 0, and inline checked is
    // mode 1.
    void theChoiceIsKeptAcrossARestart() {
        QString book = makeBook();
        {
            MainWindow* window = session_.start(book);
            QVERIFY(window);
            QVERIFY(window->commandEnabled(toInt(CommandId::FileImportDefaults)));
            // Cancel changes nothing.
            withDialog(window, [](ImportDefaultsDialog* dialog) {
                QVERIFY(dialog->outlineButton()->isChecked());
                QVERIFY(!dialog->inlineButton()->isChecked());
                dialog->inlineButton()->click();
                dialog->reject();
            });
            // The inline click before reject must not reach the settings.
            QCOMPARE(int(session_.application()->settings().faxTypeReadMode), 0);
            withDialog(window, [](ImportDefaultsDialog* dialog) {
                dialog->inlineButton()->click();
                QVERIFY(!dialog->outlineButton()->isChecked());  // one clears the other
                dialog->accept();
            });
            QCOMPARE(int(session_.application()->settings().faxTypeReadMode), 1);
            QCOMPARE(int(session_.application()->settings().importedFaxLineType()), 1);
            // In the settings file at OK: a process killed now keeps the choice.
            {
                // A separate Registry object reads the key, so the check sees what was stored
                // rather than the application's settings in memory.
                platform::Registry written;
                QCOMPARE(written.currentUserKey(settings::kSettingsRoot)
                             .openSubkey("FaxType")
                             .readDword("CurFaxType")
                             .value_or(9),
                         1u);
            }
            withDialog(window, [](ImportDefaultsDialog* dialog) {
                QVERIFY(dialog->inlineButton()->isChecked());
                // Help opens this dialog's page.
                dialog->helpButton()->click();
            });
            QVERIFY(window->helpViewer() != nullptr);
            QVERIFY(window->helpViewer()->shownPage().endsWith("20155.html"));
            QVERIFY(QFile::exists(window->helpViewer()->shownPage()));
            // Clearing the modified flag keeps close from stopping at a save question.
            window->document().setModified(false);
            QVERIFY(window->close());
            // The session ends inside the block, so the reads below start from stored data only.
            session_.finish();
        }
        platform::Registry raw;
        QCOMPARE(raw.currentUserKey(settings::kSettingsRoot).openSubkey("FaxType").readDword("CurFaxType").value_or(9),
                 1u);
        // prepare builds a new application without opening a window; its read mode can only come
        // from what the first session stored.
        EditorApplication* application = session_.prepare();
        QVERIFY(application);
        QCOMPARE(int(application->settings().faxTypeReadMode), 1);
    }

    void screenshotsInBothLanguages() {
        QString book = makeBook();
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        for (const char* language : {"Japanese", "English"}) {
            QVERIFY(session_.application()->switchLanguage(language));
            // Japanese gives "ja" and English gives "en", naming files such as
            // import_defaults_ja.png.
            QString suffix = QString(language) == "English" ? "en" : "ja";
            withDialog(window, [&](ImportDefaultsDialog* dialog) {
                // The short wait lets the dialog paint before grab copies it.
                QTest::qWait(20);
                QDir().mkpath(ZENTORIX_SCREENSHOT_DIR);
                QVERIFY(dialog->grab().save(QString(ZENTORIX_SCREENSHOT_DIR) + "/import_defaults_" + suffix + ".png"));
            });
        }
        window->document().setModified(false);
        QVERIFY(window->close());
    }

private:
    // Builds a phonebook with one individual and returns its path, or an empty string if creation
    // fails.
    QString makeBook() {
        QString path = session_.filePath("book.kdt2");
        const bool made = testing::createPhonebook(path, [](const core::StoreApi& api) {
            KojinRecord plain{};
            std::strcpy(plain.name, "Acme Trading");
            std::strcpy(plain.faxNumber, "03-1234-5678");
            // writeIndividual gives 0 on failure, and that aborts the creation.
            return testing::writeIndividual(api, plain) != 0;
        });
        return made ? path : QString();
    }

    testing::WindowSession session_;
};

QTEST_MAIN(ImportDefaultsTest)
#include "import_defaults_test.moc"
