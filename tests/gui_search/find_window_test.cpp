// Edit > Find and View > Show Fields in the window: the dialogs driven as a
// user would, their results in the list.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <cstring>

#include "application.h"
#include "main_window.h"
#include "zentorix/gui/find_dialog.h"
#include "zentorix/gui/show_fields_dialog.h"
#include "zentorix/language/language_module.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/platform/registry.h"
#include "zentorix/settings/profile.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::gui;
using testing::sjis;
using testing::whenOpen;

namespace {

// One individual entry that makeBook writes to the test phonebook. The name and reading are UTF-8
// literals, company goes through sjis before it is stored, and memo is copied byte for byte.
struct Person {
    const char* name;  // UTF-8
    // The fourth entry's reading is half-width katakana, so a half-width search text can match it
    // directly.
    const char* reading;
    const char* company;
    const char* memo;
};

// Ids 1 … 4, then the group 16385 "サトウ班".
const Person kPeople[] = {
    {"山田 太郎", "やまだ たろう", "山田商事", ""},
    {"サトウ ハナコ", "さとう はなこ", "", "satou"},
    {"Acme Trading", "acme", "ACME Ltd", ""},
    {"佐藤 一郎", "ｻﾄｳ ｲﾁﾛｳ", "", ""},
};

}  // namespace

// Each test runs between session_.begin() in init and session_.finish() in cleanup. The tests
// drive the Find and Show Fields dialogs through the window's commands, then check the list
// controller, the list model, the session's record of shown prompts and the application settings.
class FindWindowTest : public QObject {
    Q_OBJECT
private slots:
    // A session that cannot begin fails the test before its body runs.
    void init() { QVERIFY(session_.begin()); }
    void cleanup() { session_.finish(); }

    // Searches the half-width text over every field but Memo. It expects hits on individuals 2 and
    // 4 and on group 16385, and no hit on ids 1 and 3, whose names and readings hold no form of
    // that text.
    void findShowsItsResultsAsTheSearchResultFilter() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        QVERIFY(window->commandEnabled(toInt(CommandId::EditFind)));
        // The callback is registered before runCommand shows the modal dialog, so it can fill in
        // and submit the dialog while runCommand waits.
        whenOpen<FindDialog>([](FindDialog* dialog) {
            dialog->textCombo()->setEditText(QStringLiteral("ｻﾄｳ"));  // half width finds サトウ, さとう and ｻﾄｳ
            // Memo is left out of the search, so the three expected hits must come from the name,
            // reading or group fields.
            dialog->fieldBox(FindControl::Memo)->setChecked(false);
            dialog->startButton()->click();
        });
        window->runCommand(toInt(CommandId::EditFind));
        QCOMPARE(window->listController().filter().kind, list::FilterKind::SearchResults);
        // Index 1 of the filter combo is expected to show the search-result filter, so the combo
        // follows the controller's filter kind.
        QCOMPARE(window->filterCombo()->currentIndex(), 1);
        // Ids are in ascending order: 2 is サトウ ハナコ, 4 is 佐藤 一郎, and 16385 is the group サトウ班 that
        // makeBook writes last.
        std::vector<uint16_t> expected{2, 4, 16385};
        QCOMPARE(window->listController().searchResults(), expected);
        QCOMPARE(window->listModel().rowCount(), 3);
        for (uint16_t id : expected) QVERIFY(window->listModel().rowOfId(id) >= 0);
        // A search with hits shows no message at all.
        QVERIFY(session_.prompt.shown.isEmpty());
        // The text is stored in the history as typed, half width, and the count rises from 0 to 1.
        QCOMPARE(session_.application()->settings().searchHistoryCount, uint16_t(1));
        QCOMPARE(QString::fromStdString(session_.application()->settings().searchHistory[0]), QStringLiteral("ｻﾄｳ"));
    }

    void aSearchWithoutHitsSaysSoAndEmptiesTheResults() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        // Seeding an old result, id 1, shows that a search without hits replaces the results with
        // an empty list instead of keeping the old one.
        window->listController().setSearchResults({1});
        whenOpen<FindDialog>([](FindDialog* dialog) {
            dialog->textCombo()->setEditText(QStringLiteral("nobody"));
            dialog->startButton()->click();
        });
        window->runCommand(toInt(CommandId::EditFind));
        // The NothingFound text is the only prompt, yet the filter still switches to search
        // results, which now show zero rows.
        QCOMPARE(session_.prompt.shown, QStringList{session_.application()->texts().text(StringId::NothingFound)});
        QCOMPARE(window->listController().filter().kind, list::FilterKind::SearchResults);
        QCOMPARE(window->listModel().rowCount(), 0);
    }

    // Two invalid starts are made in one dialog session. The first has empty text and gives
    // SearchTextMissing. The second has the text "acme" but all five field boxes cleared, and
    // gives NoSearchFieldSelected. Neither closes the dialog or records history.
    void emptyTextAndNoFieldKeepTheDialogOpen() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        bool stillOpen = false;
        whenOpen<FindDialog>([&stillOpen](FindDialog* dialog) {
            dialog->startButton()->click();  // no text
            for (FindControl box : {FindControl::Name, FindControl::Reading, FindControl::Company, FindControl::Memo,
                                    FindControl::Numbers}) {
                dialog->fieldBox(box)->setChecked(false);
            }
            dialog->textCombo()->setEditText(QStringLiteral("acme"));
            dialog->startButton()->click();  // no field
            // Visibility is read before reject(), because reject() closes the dialog and lets
            // runCommand return.
            stillOpen = dialog->isVisible();
            dialog->reject();
        });
        window->runCommand(toInt(CommandId::EditFind));
        QVERIFY(stillOpen);
        const auto& texts = session_.application()->texts();
        QCOMPARE(session_.prompt.shown,
                 (QStringList{texts.text(StringId::SearchTextMissing), texts.text(StringId::NoSearchFieldSelected)}));
        // No search ran, so the list keeps its starting AllEntries filter.
        QCOMPARE(window->listController().filter().kind, list::FilterKind::AllEntries);
        QCOMPARE(session_.application()->settings().searchHistoryCount, uint16_t(0));
    }

    // Removing the nickname column must also clear a sort on it, both in memory and in the
    // registry-backed settings file.
    void showFieldsRebuildsTheColumnsAndDropsARemovedSort() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        auto& model = window->listModel();
        window->runCommand(toInt(CommandId::ViewSortByNickname));
        // Item 3 is the nickname, as the later Remove click on row 1 and the check that item 3 has
        // no column afterwards show.
        int nickname = model.columnOfItem(3);
        QCOMPARE(window->listController().effectiveSortColumn(), nickname);
        whenOpen<ShowFieldsDialog>([](ShowFieldsDialog* dialog) {
            // Remove is disabled while row 0 is current; selecting row 1 enables it.
            QVERIFY(!dialog->button(ShowFieldsControl::Remove)->isEnabled());  // name is selected
            dialog->shownList()->setCurrentRow(1);                             // nickname
            QVERIFY(dialog->button(ShowFieldsControl::Remove)->isEnabled());
            dialog->button(ShowFieldsControl::Remove)->click();
            // The last row of the available list is picked, and Add appends it to the end of the
            // shown list.
            dialog->availableList()->setCurrentRow(dialog->availableList()->count() - 1);  // company 2
            dialog->button(ShowFieldsControl::Add)->click();
            dialog->accept();
        });
        window->runCommand(toInt(CommandId::ViewShowFields));
        // Removing row 1 (item 3) and appending item 19 gives {2, 5, 4, 19}, so the shown list
        // must have started as {2, 3, 5, 4}.
        QCOMPARE(model.columnItems(), (std::vector<int>{2, 5, 4, 19}));
        QCOMPARE(model.columnOfItem(3), -1);
        QCOMPARE(session_.application()->settings().displayItemCount, uint16_t(4));
        QCOMPARE(session_.application()->settings().displayItems[3], uint16_t(19));
        QCOMPARE(session_.application()->settings().sortColumn, -1);  // the nickname sort is gone
        QVERIFY(!window->action(CommandId::ViewSortByNickname)->isEnabled());
        // Five rows are 4 individuals plus 1 group; changing the columns leaves the rows as they
        // were.
        QCOMPARE(model.rowCount(), 5);

        // In the settings file at once, not only at a normal exit.
        platform::Registry raw;
        // A separate Registry object reads what was written to storage, not the application's
        // in-memory settings.
        platform::RegKey root = raw.currentUserKey(settings::kSettingsRoot);
        platform::RegKey shown = root.openSubkey("DispMember");
        QCOMPARE(shown.readDword("DispNum").value_or(0), 4u);
        std::vector<int> stored;
        // Each column is stored as DispInfo0 to DispInfo3, in display order.
        for (int d = 0; d < 4; ++d) stored.push_back(int(shown.readDword("DispInfo" + std::to_string(d)).value_or(0)));
        QCOMPARE(stored, (std::vector<int>{2, 5, 4, 19}));
        // The fallback is 99, not 0, so a missing DispCol0 value fails the comparison instead of
        // passing as 0.
        QCOMPARE(shown.readDword("DispCol0").value_or(99), 0u);
        // The sort column of -1 is stored as a 32-bit DWORD, which reads back as 0xFFFFFFFF.
        QCOMPARE(root.openSubkey("SortBy").readDword("Column").value_or(0), 0xFFFFFFFFu);
    }

    // Builds both dialogs directly, with no main window, once for each language module, and saves
    // a screenshot of each. The search history is seeded with two entries so the combo has items
    // to show.
    void screenshotsOfTheDialogs() {
        settings::EditorSettings settings;
        settings.searchHistoryCount = 2;
        settings.searchHistory[0] = "ｻﾄｳ";
        settings.searchHistory[1] = "acme";
        StoreApi noStore;
        for (const char* language : {"LexpakEG", "LexpakJP"}) {
            auto module = language::LanguageModule::load(language, ZENTORIX_PROGRAM_DIR);
            QVERIFY(module.has_value());
            // The lookup captures module by reference. Both dialogs are created and destroyed
            // inside the same loop pass, so the module outlives them.
            TextLookup texts = [&module](int id) { return module->text(id); };
            FindDialog find(texts, settings, noStore, session_.prompt);
            find.textCombo()->setEditText(QStringLiteral("ｻﾄｳ"));
            find.show();
            saveScreenshot(&find, QStringLiteral("find_%1.png").arg(language));
            // The dialog is given the shown items {2, 3, 5, 4} and an empty second list.
            ShowFieldsDialog fields(texts, {2, 3, 5, 4}, {});
            fields.show();
            saveScreenshot(&fields, QStringLiteral("show_fields_%1.png").arg(language));
        }
    }

private:
    // Writes people.kdt2 in the session's directory: four individuals from kPeople, then one
    // group. It returns an empty path if any write fails.
    QString makeBook() {
        QString path = session_.filePath("people.kdt2");
        const bool made = testing::createPhonebook(path, [](const StoreApi& api) {
            for (const Person& person : kPeople) {
                KojinRecord record = testing::individual(person.name, person.reading, "03-1111-0000");
                // strncpy copies at most size - 1 bytes, so the field's last byte is never
                // overwritten by a long source.
                std::strncpy(record.affiliation, sjis(person.company).c_str(), sizeof record.affiliation - 1);
                std::strncpy(record.memo, person.memo, sizeof record.memo - 1);
                // A zero result from writeIndividual counts as a failed write and stops the
                // phonebook creation.
                if (testing::writeIndividual(api, record) == 0) return false;
            }
            // Value-initialised, so every field not set below is zero.
            GroupRecord group{};
            std::strncpy(group.name, sjis("サトウ班").c_str(), sizeof group.name - 1);
            std::strcpy(group.reading, "team");
            // The group's members are ids 2 and 4, the two entries whose names are written in
            // katakana and kanji forms of サトウ.
            return testing::writeGroup(api, group, {2, 4}) != 0;
        });
        return made ? path : QString();
    }

    void saveScreenshot(QWidget* widget, const QString& name) {
        // A short wait lets the dialog lay out before grab() captures it.
        QTest::qWait(20);
        QDir().mkpath(ZENTORIX_SCREENSHOT_DIR);
        // grab() renders the widget into a pixmap; a failed save fails the calling test.
        QVERIFY(widget->grab().save(QString(ZENTORIX_SCREENSHOT_DIR) + "/" + name));
    }

    testing::WindowSession session_;
};

QTEST_MAIN(FindWindowTest)
#include "find_window_test.moc"
