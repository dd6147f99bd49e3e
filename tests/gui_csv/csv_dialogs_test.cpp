// The CSV dialogs on the offscreen platform, with the English module's texts
// and a scripted prompt; each leaves a screenshot under the build folder.
#include "zentorix/gui/csv_dialogs.h"

#include <cerrno>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "zentorix/gui/csv_log_dialog.h"
#include "zentorix/gui/import_item_dialog.h"
#include "zentorix/gui/import_modes_dialog.h"
#include "zentorix/interchange/csv/column_rules.h"
#include "zentorix/language/language_module.h"
#include "zentorix/language/system_reason.h"
#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::gui;
using zentorix::testing::ScriptedPrompt;

namespace {

// Each record the store callback received, as its index and a copy of its first 78 bytes;
// recordCount empties it, so it holds only the records handed over after the latest count.
std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> handedModes;
// The last count recordCount received; okHandsTheModesToTheStore expects 2 here after the dialog
// is accepted.
std::uint16_t handedCount = 0xFFFF;

// Installed as the store's count function: it remembers the count and clears the recorded modes,
// so the modes recorded afterwards all belong to this one hand-over.
uint16_t recordCount(uint16_t value) {
    handedCount = value;
    handedModes.clear();
    return value;
}
// Installed as the store's per-mode function. It copies a fixed 78 bytes from info, so the caller
// must pass at least that many; the assertions then read the name from byte 0 and the field count
// and codes from fixed offsets.
uint16_t recordMode(uint16_t index, const void* info) {
    const auto* bytes = static_cast<const std::uint8_t*>(info);
    handedModes.emplace_back(index, std::vector<std::uint8_t>(bytes, bytes + 78));
    return index;
}

// Unused code slots are zeroed and fieldCount is the number of codes given, so codes must not
// outnumber fieldCodes; mode("Suppliers", {5, 2, 9}) gives fieldCount 3 and codes 5, 2, 9, 0, ...
settings::CsvImportMode mode(const char* name, std::vector<std::uint16_t> codes) {
    settings::CsvImportMode m;
    m.name = name;
    m.fieldCodes.fill(0);
    m.fieldCount = static_cast<std::uint16_t>(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) m.fieldCodes[i] = codes[i];
    return m;
}

// Grabs the widget as it is rendered and saves it as name.png under ZENTORIX_SCREENSHOT_DIR,
// creating the folder first because saving does not create it.
void screenshot(QWidget& widget, const char* name) {
    QDir().mkpath(ZENTORIX_SCREENSHOT_DIR);
    widget.grab().save(QStringLiteral(ZENTORIX_SCREENSHOT_DIR "/%1.png").arg(QString::fromLatin1(name)));
}

// Runs f on the modal dialog that the next exec() shows.
template <typename Dialog, typename F>
void whenShown(F f) {
    // The zero-delay timer is queued before the caller starts exec(), so it fires inside the
    // dialog's own event loop, while that dialog is the active modal widget; a failing QVERIFY
    // only leaves this lambda.
    QTimer::singleShot(0, [f] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        f(*dialog);
    });
}

}  // namespace

class CsvDialogsTest : public QObject {
    Q_OBJECT

private:
    std::optional<language::LanguageModule> module_;
    TextLookup texts_;
    ScriptedPrompt prompt_;

private slots:
    // Runs once before the slots. texts_ captures this and reads module_ on each call, so every
    // dialog built afterwards gets the English texts; a failed load stops the run with the
    // loader's error.
    void initTestCase() {
        QString error;
        module_ =
            language::LanguageModule::load(QStringLiteral("LexpakEG"), QStringLiteral(ZENTORIX_MODULE_DIR), &error);
        QVERIFY2(module_.has_value(), qPrintable(error));
        texts_ = [this](int id) { return module_->text(id); };
    }

    void modesListDeletesMovesUpAndRefusesAnEleventh() {
        ImportModesDialog::Modes modes;
        modes[0] = mode("Sales list", {2, 5});
        modes[1] = mode("Branch offices", {2, 4, 5, 7});
        modes[2] = mode("Suppliers", {5, 2, 9});
        int edits = 0;
        ImportModeEditor editor = [&edits](QWidget*, const settings::CsvImportMode&) {
            ++edits;
            return std::optional<settings::CsvImportMode>(mode("Added", {2, 19}));
        };
        // Three of the array's modes are live; the editor returns a fresh mode on every call, and
        // edits counts how often an Add click reached it.
        ImportModesDialog dialog(modes, 3, texts_, prompt_, editor);
        dialog.show();
        screenshot(dialog, "csv_import_modes");
        QCOMPARE(dialog.windowTitle(), QStringLiteral("CSV Import Fields"));
        QCOMPARE(dialog.list()->count(), 3);

        // Deleting row 1 removes Branch offices: the later modes move up a slot, the list and its
        // selection stay on row 1, now Suppliers, and the slot past the new count holds two codes,
        // 2 then 5.
        dialog.list()->setCurrentRow(1);
        dialog.deleteButton()->click();
        QCOMPARE(dialog.count(), std::size_t{2});
        QCOMPARE(dialog.list()->item(1)->text(), QStringLiteral("Suppliers"));
        QCOMPARE(dialog.modes()[1].name, std::string("Suppliers"));
        QCOMPARE(dialog.modes()[2].fieldCount, std::uint16_t{2});
        QCOMPARE(dialog.modes()[2].fieldCodes[0], std::uint16_t{2});
        QCOMPARE(dialog.modes()[2].fieldCodes[1], std::uint16_t{5});
        QCOMPARE(dialog.list()->currentRow(), 1);

        while (dialog.count() < 10) dialog.addButton()->click();
        // Going from 2 modes to 10 takes 8 clicks, each calling the editor once and selecting the
        // added row, which ends as row 9.
        QCOMPARE(edits, 8);
        QCOMPARE(dialog.list()->currentRow(), 9);
        // An eleventh mode is refused before the editor is asked: edits stays 8 and the prompt
        // shows the module's text 63148.
        dialog.addButton()->click();
        QCOMPARE(edits, 8);
        QCOMPARE(prompt_.shown.last(), module_->text(63148));
    }

    void emptyModesListOffersOnlyAdd() {
        // With no modes and an empty editor nothing is clicked; only the enabled state of the
        // three buttons is checked.
        ImportModesDialog dialog({}, 0, texts_, prompt_, {});
        QVERIFY(dialog.addButton()->isEnabled());
        QVERIFY(!dialog.editButton()->isEnabled());
        QVERIFY(!dialog.deleteButton()->isEnabled());
    }

    void okHandsTheModesToTheStore() {
        settings::EditorSettings settings;
        settings.csvImportModes[0] = mode("First", {2, 5});
        settings.csvImportModeCount = 1;
        core::StoreApi store;
        // The store's two functions are plain function pointers, so the file-scope records above
        // receive what the dialog hands over.
        store.TL_IniInfoSetReadInfoNum = &recordCount;
        store.TL_IniInfoSetReadInfo = &recordMode;
        ImportModeEditor editor = [](QWidget*, const settings::CsvImportMode&) {
            return std::optional<settings::CsvImportMode>(mode("Second", {5, 2, 8}));
        };
        // Adds one mode through the editor and accepts; the run then returns true and writes both
        // modes into settings and to the store.
        whenShown<ImportModesDialog>([](ImportModesDialog& dialog) {
            dialog.addButton()->click();
            dialog.accept();
        });
        QVERIFY(runCsvImportModesDialog(nullptr, settings, texts_, prompt_, store, editor));
        QCOMPARE(settings.csvImportModeCount, std::uint16_t{2});
        QCOMPARE(settings.csvImportModes[1].name, std::string("Second"));
        QCOMPARE(handedCount, std::uint16_t{2});
        QCOMPARE(handedModes.size(), std::size_t{2});
        const std::vector<std::uint8_t>& second = handedModes[1].second;
        QCOMPARE(handedModes[1].first, std::uint16_t{1});
        // The record begins with the NUL-terminated name; byte 42 holds the field count 3 and
        // bytes 44, 46 and 48 the codes 5, 2 and 8, two bytes apart, of which the test reads each
        // first byte.
        QCOMPARE(std::string(reinterpret_cast<const char*>(second.data())), std::string("Second"));
        QCOMPARE(second[42], std::uint8_t{3});
        QCOMPARE(second[44], std::uint8_t{5});
        QCOMPARE(second[46], std::uint8_t{2});
        QCOMPARE(second[48], std::uint8_t{8});

        // Deleting and then rejecting makes the run return false and leaves settings with its two
        // modes, so edits reach settings only on accept.
        whenShown<ImportModesDialog>([](ImportModesDialog& dialog) {
            dialog.list()->setCurrentRow(0);
            dialog.deleteButton()->click();
            dialog.reject();
        });
        QVERIFY(!runCsvImportModesDialog(nullptr, settings, texts_, prompt_, store, editor));
        QCOMPARE(settings.csvImportModeCount, std::uint16_t{2});
    }

    void itemSettingsEditsColumnsAndPreviewsASample() {
        ImportItemDialog dialog(mode("Customers", {2, 5, 3}), texts_, prompt_);
        dialog.show();
        // Every caption comes from the language module.
        QCOMPARE(dialog.windowTitle(), texts_(StringId::ItemSettingsTitle));
        bool sampleButton = false;
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            sampleButton = sampleButton || button->text() == texts_(StringId::ItemSampleButton);
        }
        QVERIFY(sampleButton);
        QCOMPARE(dialog.columns()->rowCount(), 3);
        // Row 2 holds code 3; moving it up one gives 2, 3, 5, and adding the memo field appends
        // code 9, four codes in all.
        dialog.columns()->selectRow(2);
        dialog.moveColumn(-1);
        dialog.addColumn(interchange::csv::kFieldMemo);
        settings::CsvImportMode edited = dialog.mode();
        QCOMPARE(edited.fieldCount, std::uint16_t{4});
        QCOMPARE(edited.fieldCodes[1], std::uint16_t{3});
        QCOMPARE(edited.fieldCodes[2], std::uint16_t{5});
        QCOMPARE(edited.fieldCodes[3], std::uint16_t{9});

        QTemporaryDir dir;
        QFile sample(dir.filePath("sample.csv"));
        QVERIFY(sample.open(QIODevice::WriteOnly));
        // Shift-JIS: a name in kanji and its reading in half-width katakana.
        sample.write(
            "\x8e\x52\x93\x63\x91\xbe\x98\x59,\xd4\xcf\xc0\xde,03-1234-5678,first\r\nSato,sato,06-1111-2222,\r\n");
        sample.close();
        // The scripted prompt answers the next file request with the sample's path, so
        // chooseSample() reads it without a real file dialog.
        prompt_.fileNames.enqueue(sample.fileName());
        dialog.chooseSample();
        // Both CSV lines become preview rows with the Shift-JIS bytes decoded; the headers follow
        // the edited order, so column 2, code 5, reads Fax Number and column 3 reads Memo.
        QCOMPARE(dialog.preview()->rowCount(), 2);
        QCOMPARE(dialog.preview()->item(0, 0)->text(), QString::fromUtf8("山田太郎"));
        QCOMPARE(dialog.preview()->item(0, 1)->text(), QString::fromUtf8("ﾔﾏﾀﾞ"));
        QCOMPARE(dialog.preview()->horizontalHeaderItem(2)->text(), QStringLiteral("Fax Number"));
        QCOMPARE(dialog.preview()->horizontalHeaderItem(3)->text(), QStringLiteral("Memo"));
        screenshot(dialog, "csv_item_settings");

        // An empty name disables OK, and any text enables it again.
        dialog.nameEdit()->clear();
        QVERIFY(!dialog.okButton()->isEnabled());
        dialog.nameEdit()->setText(QStringLiteral("x"));
        QVERIFY(dialog.okButton()->isEnabled());
        // Twenty more name columns on top of the four stop at 17 rows, the most the dialog keeps.
        for (int i = 0; i < 20; ++i) dialog.addColumn(interchange::csv::kFieldName);
        QCOMPARE(dialog.columns()->rowCount(), 17);
    }

    // The Help buttons of the modes list and of the log open pages that
    // exist in both languages.
    void helpButtonsOpenTheirPages() {
        QList<int> asked;
        // Records each context id asked for, in order, so the final comparison checks both ids and
        // the order of the two clicks.
        HelpHandler showHelp = [&asked](int contextId) { asked << contextId; };
        settings::EditorSettings settings;
        core::StoreApi store;
        whenShown<ImportModesDialog>([](ImportModesDialog& dialog) {
            QVERIFY(dialog.helpButton()->isEnabled());
            dialog.helpButton()->click();
            dialog.reject();
        });
        // Rejected, the modes dialog makes the run return false even though help was opened.
        QVERIFY(!runCsvImportModesDialog(nullptr, settings, texts_, prompt_, store, {}, showHelp));

        QTemporaryDir dir;
        QString path = dir.filePath("import.log");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<2> line of the CSV file:\r\n");
        file.close();
        whenShown<CsvLogDialog>([](CsvLogDialog& dialog) {
            QVERIFY(dialog.helpButton()->isEnabled());
            dialog.helpButton()->click();
            dialog.accept();
        });
        // The log dialog returns true when accepted, and the file is still there afterwards, so
        // opening help leaves it alone.
        QVERIFY(showCsvLogDialog(nullptr, path, texts_, prompt_, showHelp));
        QVERIFY(QFile::exists(path));

        QCOMPARE(asked, (QList<int>{kImportModesHelpContext, kCsvLogHelpContext}));
        // Each recorded id must name an HTML page in both help books under ZENTORIX_MODULE_DIR.
        for (const char* book : {"ZNHELPE", "ZNHELPJ"}) {
            for (int contextId : asked) {
                const QString page = QStringLiteral(ZENTORIX_MODULE_DIR "/help/%1/%2.html").arg(book).arg(contextId);
                QVERIFY2(QFile::exists(page), qPrintable(page));
            }
        }
    }

    void logViewerWarnsAboveTheLimitAndDeletes() {
        QTemporaryDir dir;
        QString path = dir.filePath("big.log");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray line =
            "<12> line of the CSV file:\r\nK1,Name,,,0\r\nWarning (value adjusted): [FPBCN]The value is too "
            "long.\r\n\r\n";
        QByteArray content;
        while (content.size() < 70'000) content += line;
        file.write(content);
        file.close();

        prompt_.shown.clear();
        whenShown<CsvLogDialog>([](CsvLogDialog& dialog) {
            // The view starts at the first entry, so the excess is cut from the end; it holds more
            // than 60,000 and at most 65,536 characters and is read-only, with the cursor after
            // the last character.
            const QString shown = dialog.textView()->toPlainText();
            QVERIFY(shown.startsWith(QStringLiteral("<12> line of the CSV file:")));
            QVERIFY(shown.size() > 60'000 && shown.size() <= 65'536);
            QVERIFY(dialog.textView()->isReadOnly());
            QCOMPARE(dialog.textView()->textCursor().position(), dialog.textView()->toPlainText().size());
            screenshot(dialog, "csv_log");
            dialog.deleteButton()->click();
        });
        // Delete inside the dialog removes the file and shows exactly one prompt, text 63128, and
        // the call still returns true.
        QVERIFY(showCsvLogDialog(nullptr, path, texts_, prompt_));
        QCOMPARE(prompt_.shown, QStringList{module_->text(63128)});
        QVERIFY(!QFile::exists(path));

        // A path that does not exist returns false, with text 63017 as the last prompt.
        QVERIFY(!showCsvLogDialog(nullptr, dir.filePath("missing.log"), texts_, prompt_));
        QCOMPARE(prompt_.shown.last(), module_->text(63017));
    }

    // A log that cannot be deleted (here: gone before the click) is said so,
    // with the file and the system's reason, and the dialog stays.
    void aFailedDeletionOfTheLogIsReported() {
        // Japanese, so a reason taken from the system in English would show.
        QString error;
        auto japanese =
            language::LanguageModule::load(QStringLiteral("LexpakJP"), QStringLiteral(ZENTORIX_MODULE_DIR), &error);
        QVERIFY2(japanese.has_value(), qPrintable(error));
        // The dialog gets this Japanese lookup rather than texts_, so both the message and the
        // reason come from the Japanese module.
        TextLookup texts = [&japanese](int id) { return japanese->text(id); };
        QTemporaryDir dir;
        QString path = dir.filePath("gone.log");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<1> line\r\n");
        file.close();

        prompt_.shown.clear();
        bool stayed = false;
        // Removes the file while the dialog shows it, so the delete fails with ENOENT; the dialog
        // is still visible right after the click and is rejected after that.
        whenShown<CsvLogDialog>([&](CsvLogDialog& dialog) {
            QVERIFY(QFile::remove(path));
            dialog.deleteButton()->click();
            stayed = dialog.isVisible();
            dialog.reject();
        });
        // Returns true although the dialog is rejected, as in the accepted and deleted cases,
        // while only the missing file returned false.
        QVERIFY(showCsvLogDialog(nullptr, path, texts, prompt_));
        QVERIFY(stayed);
        QCOMPARE(prompt_.shown.size(), 1);
        // The single prompt opens with the first line of text 64825, names the path with native
        // separators and ends with the reason systemReason gives for ENOENT; English system
        // wording must not appear.
        QVERIFY(prompt_.shown[0].startsWith(japanese->text(64825).section('\n', 0, 0)));
        QVERIFY2(prompt_.shown[0].contains(QDir::toNativeSeparators(path)), qPrintable(prompt_.shown[0]));
        QVERIFY2(prompt_.shown[0].endsWith(systemReason(ENOENT, texts)), qPrintable(prompt_.shown[0]));
        QVERIFY2(!prompt_.shown[0].contains(QStringLiteral("No such file")), qPrintable(prompt_.shown[0]));
    }
};

// QTEST_MAIN supplies main with the application object the widgets need; the moc include builds
// the Q_OBJECT code of this class, which is defined in a .cpp.
QTEST_MAIN(CsvDialogsTest)
#include "csv_dialogs_test.moc"
