// Every dialog of the editor, opened as the user opens it, in both
// languages: each button and each label of a field has an access key, no
// key is taken twice in what the dialog shows at once, and each key label
// leads to its field.

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include "application.h"
#include "main_window.h"
#include "zentorix/entry/individual_entry_sheet.h"
#include "zentorix/ids/command_id.h"
#include "zentorix/language/mnemonic_text.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using testing::runWithDialog;

namespace {

// A label whose trimmed text ends in a colon, ASCII or full-width, counts as naming a field even
// without a buddy.
bool namesAField(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.endsWith(u':') || trimmed.endsWith(QChar(0xFF1A));
}

// The problems of what the dialog shows now.
QStringList keyProblemsShown(QWidget* dialog, const QString& where) {
    QStringList problems;
    // Maps each key to the last text that took it: a second claim reports both texts and then
    // replaces the entry, so a third claim is reported against the second.
    QHash<QChar, QString> used;
    auto claim = [&](const QString& text) {
        const QChar key = language::mnemonicOf(text);
        if (key.isNull()) {
            problems << QStringLiteral("%1: no key in \"%2\"").arg(where, text);
            return;
        }
        if (used.contains(key))
            problems << QStringLiteral("%1: %2 in \"%3\" and \"%4\"").arg(where, key, used.value(key), text);
        used.insert(key, text);
    };
    // Only buttons that are visible within the dialog and carry text count, and they share one key
    // table with the labels.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        // Tool buttons are the widgets' own (a tab bar's arrows, an edit's clear button).
        if (qobject_cast<QToolButton*>(button) || !button->isVisibleTo(dialog) || button->text().isEmpty()) continue;
        claim(button->text());
    }
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(dialog)) continue;
        // Labels with a buddy, or ending in a colon, must have a key; a colon label without a
        // buddy is reported and still claims its key.
        if (!label->buddy() && !namesAField(label->text())) continue;  // a caption, a value or a note
        if (!label->buddy()) problems << QStringLiteral("%1: \"%2\" leads to no field").arg(where, label->text());
        claim(label->text());
    }
    return problems;
}

// A picture of each page for the reviewer, named by the dialog, its page and the language.
QString screenshotLanguage;
void saveScreenshot(QWidget* dialog, QString name) {
    // The short wait lets pending layout and paint events run, so the grab shows the page and
    // option just chosen.
    QTest::qWait(10);
    name.replace(u' ', u'_');
    QDir().mkpath(QStringLiteral(ZENTORIX_SCREENSHOT_DIR));
    dialog->grab().save(QStringLiteral(ZENTORIX_SCREENSHOT_DIR "/keys_%1_%2.png").arg(screenshotLanguage, name));
}

// Every page of a sheet, and every choice of its option buttons, since
// they show and hide fields.
QStringList keyProblems(QWidget* dialog, const QString& name) {
    QStringList problems;
    QList<QTabWidget*> tabs = dialog->findChildren<QTabWidget*>();
    // Only the first tab widget's pages are walked; a dialog without one is checked as a single
    // page.
    const int pages = tabs.isEmpty() ? 1 : tabs.first()->count();
    for (int page = 0; page < pages; ++page) {
        if (!tabs.isEmpty()) tabs.first()->setCurrentIndex(page);
        const QString where = tabs.isEmpty() ? name : QStringLiteral("%1 page %2").arg(name).arg(page + 1);
        problems << keyProblemsShown(dialog, where);
        saveScreenshot(dialog, QStringLiteral("%1_%2").arg(name).arg(page + 1));
        // Each visible, enabled option is clicked in turn and the dialog checked again; the clicks
        // are not undone, so the last option stays chosen for the next page.
        for (QRadioButton* option : dialog->findChildren<QRadioButton*>()) {
            if (!option->isVisibleTo(dialog) || !option->isEnabled()) continue;
            option->click();
            problems << keyProblemsShown(dialog, where + " with " + option->text());
        }
    }
    // The same fault shows on every page and option, so repeats are dropped.
    problems.removeDuplicates();
    return problems;
}

// Runs body on the next modal dialog opened while start() runs.
void onNextDialog(QWidget* context, std::function<void(QDialog*)> body, const std::function<void()>& start) {
    // Started before start(), which opens a modal dialog and blocks in its exec(); the zero-delay
    // timeout then fires inside that loop. If no dialog, or context itself, is the active modal,
    // it does nothing; otherwise body runs and the dialog is rejected if still open, so start()
    // can return.
    QTimer nested;
    nested.setSingleShot(true);
    QObject::connect(&nested, &QTimer::timeout, context, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog == context) return;
        body(dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    nested.start(0);
    start();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class DialogKeysTest : public QObject {
    Q_OBJECT
private slots:
    // Each data row gets a fresh session, and cleanup ends it even after a failed check.
    void init() { QVERIFY(session_.begin()); }
    void cleanup() { session_.finish(); }

    void everyDialogHasItsKeys_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Japanese") << "Japanese";
    }

    void everyDialogHasItsKeys() {
        QFETCH(QString, language);
        const QString book = session_.filePath("book.kdt2");
        std::uint16_t limitedGroup = 0;
        // The book holds two individuals and a group of both; the group's id is kept so the window
        // can select it.
        QVERIFY(testing::createPhonebook(book, [&](const core::StoreApi& api) {
            const std::uint16_t first =
                testing::writeIndividual(api, testing::individual("Aoki", "aoki", "0311112222"));
            const std::uint16_t second =
                testing::writeIndividual(api, testing::individual("Baba", "baba", "0333334444"));
            GroupRecord group{};
            std::snprintf(group.name, sizeof group.name, "Sales");
            group.regYear = 2020;
            group.regMonthDay = 0x0401;
            limitedGroup = testing::writeGroup(api, group, {first, second});
            return first != 0 && second != 0 && limitedGroup != 0;
        }));
        const QString log = session_.filePath("import.log");
        // Both files exist so the log and contacts commands have something to open once the prompt
        // hands over their paths.
        QVERIFY(writeFile(log, "row 2: no fax number\r\n"));
        const QString vcf = session_.filePath("contacts.vcf");
        QVERIFY(writeFile(vcf, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nTEL;TYPE=FAX:0312345678\r\nEND:VCARD\r\n"));

        gui::MainWindow* window = session_.start(book);
        QVERIFY(window);
        // The language switches after the window starts, so every dialog opens with the switched
        // texts, and the screenshots carry the language's name.
        QVERIFY(session_.application()->switchLanguage(language));
        screenshotLanguage = language;
        QStringList problems;
        QStringList seen;
        // seen lists every dialog reached, so a nested dialog that never opened shows up as a
        // short count.
        auto check = [&](QWidget* dialog, const char* name) {
            seen << name;
            problems << keyProblems(dialog, name);
        };

        QVERIFY(runWithDialog<entry::IndividualEntrySheet>(
            window, CommandId::CreateIndividualEntry, [&](entry::IndividualEntrySheet* sheet) {
                check(sheet, "entry sheet");
                sheet->tabs()->setCurrentIndex(0);
                onNextDialog(
                    sheet, [&](QDialog* d) { check(d, "select groups"); }, [&] { sheet->chooseGroups(); });
            }));
        window->selectEntry(limitedGroup);  // the lift-limit box shows for a limited group
        QVERIFY(
            runWithDialog<QDialog>(window, CommandId::CreateOpenEntry, [&](QDialog* d) { check(d, "group sheet"); }));
        QVERIFY(runWithDialog<QDialog>(window, CommandId::CreateCategory, [&](QDialog* d) {
            check(d, "favourites");
            // The favourites dialog's members dialog opens through the button found by its object
            // name.
            auto* edit = d->findChild<QPushButton*>(QStringLiteral("control1189"));
            QVERIFY(edit);
            onNextDialog(
                d, [&](QDialog* members) { check(members, "favourite members"); }, [&] { edit->click(); });
        }));
        QVERIFY(runWithDialog<QDialog>(window, CommandId::EditFind, [&](QDialog* d) { check(d, "find"); }));
        QVERIFY(
            runWithDialog<QDialog>(window, CommandId::ViewShowFields, [&](QDialog* d) { check(d, "show fields"); }));
        QVERIFY(runWithDialog<QDialog>(window, CommandId::FileCsvImportFields, [&](QDialog* d) {
            check(d, "import modes");
            QPushButton* add = nullptr;
            // The Add button is found by its text in the current language, so the search follows
            // the switch.
            for (QPushButton* button : d->findChildren<QPushButton*>())
                if (button->text() == session_.application()->texts().text(StringId::AddImportModeButton)) add = button;
            QVERIFY(add);
            onNextDialog(
                d, [&](QDialog* item) { check(item, "import item"); }, [&] { add->click(); });
        }));
        QVERIFY(runWithDialog<QDialog>(window, CommandId::FileImportDefaults,
                                       [&](QDialog* d) { check(d, "import defaults"); }));
        // Queued answers for the next file prompt: the log for the log viewer, and later the vCard
        // file for the contacts import.
        session_.prompt.fileNames << log;
        QVERIFY(runWithDialog<QDialog>(window, CommandId::FileReferToCsvLog, [&](QDialog* d) { check(d, "csv log"); }));
        QVERIFY(
            runWithDialog<QDialog>(window, CommandId::FileLanguageSettings, [&](QDialog* d) { check(d, "language"); }));
        QVERIFY(runWithDialog<QDialog>(window, CommandId::HelpAbout, [&](QDialog* d) { check(d, "about"); }));
        session_.prompt.fileNames << vcf;
        QVERIFY(runWithDialog<QDialog>(window, CommandId::FileImportAddressBookFile,
                                       [&](QDialog* d) { check(d, "contacts"); }));

        // Fourteen names: eleven dialogs opened by commands and three opened from within them.
        QCOMPARE(seen.size(), 14);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // Clears the modified flag so close() meets an unmodified document and the test can
        // require it to succeed.
        window->document().setModified(false);
        QVERIFY(window->close());
    }

private:
    testing::WindowSession session_;
};

QTEST_MAIN(DialogKeysTest)
#include "dialog_keys_test.moc"
