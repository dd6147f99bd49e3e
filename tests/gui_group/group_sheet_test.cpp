/*
 * Drives the group entry sheet and the select-groups dialog through a real main window, on
 * phonebook files the tests build with the store library. Each slot starts from init(), which
 * begins a WindowSession. The slot then makes a book with makeBook(), sometimes adds groups with
 * addGroup(), starts the window on the book and runs a sheet through runWithDialog(), whose
 * callback acts on the open sheet. Results are read back from the widgets, from the prompts the
 * session recorded and, after a save, from the store through storedMembers(). The ids_ vector ties
 * entry ids to the book made last.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>
#include <cstring>

#include "application.h"
#include "main_window.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/detail/detail_pane.h"
#include "zentorix/entry/individual_entry_sheet.h"
#include "zentorix/entry/select_groups_dialog.h"
#include "zentorix/group/group_entry_sheet.h"
#include "zentorix/ids/command_id.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/picker/two_list_picker.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::gui;
using picker::Side;
using testing::runWithDialog;

namespace {

// Writer version word passed to the store when writing groups and closing the file; addGroup falls
// back to it when given a writer version of zero.
constexpr uint16_t kVersion = 0x5100;

// Selects rows of one side of the picker by their ids.
void selectIds(picker::TwoListPicker* picker, Side side, const std::vector<uint16_t>& ids) {
    // Clears the side's selection first, so only the given ids end up selected; each id must be
    // listed on that side. A failed QVERIFY here only leaves this helper, and the calling slot
    // goes on with the failure recorded.
    QItemSelectionModel* selection = picker->view(side)->selectionModel();
    selection->clearSelection();
    for (uint16_t id : ids) {
        int row = picker->rows().rowOfId(side, id);
        QVERIFY(row >= 0);
        // The Rows flag selects every column of the row, not just column 0.
        selection->select(picker->view(side)->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Reads a group's member ids back from the store in the order the reader returns them; when stamp
// is given, it receives the group's stamp. A group that cannot be read gives an empty vector.
std::vector<uint16_t> storedMembers(const StoreApi& store, uint16_t groupId, GroupStamp* stamp = nullptr) {
    std::vector<uint16_t> members;
    GroupReader reader(store, groupId);
    GroupRecord record{};
    if (reader.readRecord(record, stamp) != 0) return members;
    EntrySummary member{};
    while (reader.readMember(member) == 0) members.push_back(member.entryId);
    return members;
}

}  // namespace

class GroupSheetTest : public QObject {
    Q_OBJECT
private slots:
    // Each slot gets a fresh session; a failing begin() stops the slot before it touches a window.
    void init() { QVERIFY(session_.begin()); }
    void cleanup() { session_.finish(); }

    // Adds two of four entries to a new group, then checks the saved file and the reopened sheet,
    // and checks that a second group with the same name and reading is refused.
    void aNewGroupIsSavedAndReopensWithItsMembers() {
        QString book = makeBook(4, {});
        QVERIFY(!book.isEmpty());
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        QVERIFY(window->commandEnabled(toInt(CommandId::CreateGroupEntry)));

        QVERIFY(runWithDialog<zentorix::group::GroupEntrySheet>(window, CommandId::CreateGroupEntry, [&](zentorix::group::GroupEntrySheet* sheet) {
            QVERIFY(!sheet->liftLimitBox()->isVisibleTo(sheet));  // a new group is exempt
            sheet->nameEdit()->setText("Sales");
            sheet->readingEdit()->setText("eigyo");
            sheet->tabs()->setCurrentIndex(1);
            // The ids are picked as ids_[3], ids_[1]; after the save the store reads them back as
            // ids_[1], ids_[3].
            selectIds(sheet->picker(), Side::Candidates, {ids_[3], ids_[1]});
            QVERIFY(sheet->picker()->addSelected());
            sheet->tabs()->setCurrentIndex(0);
            // Back on page 0, the member view must already show both chosen entries.
            QCOMPARE(sheet->memberView()->topLevelItemCount(), 2);
            sheet->accept();
            QVERIFY(!sheet->isVisible());
        }));
        QVERIFY2(session_.prompt.shown.isEmpty(), qPrintable(session_.prompt.shown.join("|")));
        // After OK the window selects the new entry, and its id must pass isGroupId().
        const uint16_t groupId = window->singleSelectedEntry();
        QVERIFY(isGroupId(groupId));
        QVERIFY(window->document().isModified());
        // Four individuals plus the new group.
        QCOMPARE(window->list()->model()->rowCount(), 5);

        // Saved, the store reopens the file: the group is in it.
        QVERIFY(window->document().save());
        QCOMPARE(storedMembers(session_.application()->store(), groupId), (std::vector<uint16_t>{ids_[1], ids_[3]}));

        window->selectEntry(groupId);
        QVERIFY(runWithDialog<zentorix::group::GroupEntrySheet>(window, CommandId::CreateOpenEntry, [&](zentorix::group::GroupEntrySheet* sheet) {
            QCOMPARE(sheet->nameEdit()->text(), QString("Sales"));
            QCOMPARE(sheet->picker()->chosenIds(), (std::vector<uint16_t>{ids_[1], ids_[3]}));
            QCOMPARE(sheet->memberView()->topLevelItemCount(), 2);
            // Only the two entries not chosen remain candidates: 4 − 2 = 2.
            QCOMPARE(sheet->picker()->rows().rowCount(Side::Candidates), std::size_t(2));
            // The same name and reading once more is refused as a duplicate only for another group.
            sheet->accept();
        }));
        QVERIFY2(session_.prompt.shown.isEmpty(), qPrintable(session_.prompt.shown.join("|")));

        // A second group of the same name and reading is refused.
        QVERIFY(runWithDialog<zentorix::group::GroupEntrySheet>(window, CommandId::CreateGroupEntry, [&](zentorix::group::GroupEntrySheet* sheet) {
            sheet->nameEdit()->setText("Sales");
            sheet->readingEdit()->setText("eigyo");
            sheet->accept();
            // The duplicate is refused at accept(): the sheet stays visible, and the only prompt
            // recorded is DuplicateGroup.
            QVERIFY(sheet->isVisible());
        }));
        QCOMPARE(session_.prompt.shown, QStringList{session_.application()->texts().text(StringId::DuplicateGroup)});
        // Marks the document unmodified so the window closes with nothing unsaved; the test
        // asserts only that close() succeeds.
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    // A group in a list without a name keeps it; a write the store refuses
    // is said and leaves the sheet open with what was chosen.
    void anUnnamedListStaysAndARefusedWriteKeepsTheSheet() {
        // The group is written with a name and with favourite 4, so favourites list 4 is the list
        // without a name.
        QString path = session_.filePath("listed.kdt2");
        uint16_t member = 0, groupId = 0;
        QVERIFY(testing::createPhonebook(path, [&](const StoreApi& api) {
            member = testing::writeIndividual(api, testing::individual("Aoki", "aoki", "03-1111-0000"));
            GroupRecord group{};
            std::strcpy(group.name, "Listed");
            group.regYear = 2003;
            group.regMonthDay = 0x0401;
            group.favourite = 4;
            groupId = testing::writeGroup(api, group, {member});
            return member != 0 && groupId != 0;
        }));
        MainWindow* window = session_.start(path);
        QVERIFY(window);
        const language::LanguageModule& texts = session_.application()->texts();
        // store() is const; the cast lets the test swap TL_writeGroup in the store's function
        // table, and write keeps the real function so it can be put back.
        auto& api = const_cast<StoreApi&>(session_.application()->store());
        const auto write = api.TL_writeGroup;

        // The pane under the list and the list filter name the list by its number, as the sheet does.
        const QString listFour = texts.text(StringId::UnnamedFavouritesList).arg(4);
        window->selectEntry(groupId);
        QVERIFY2(window->detailPane()->toPlainText().contains(listFour), qPrintable(window->detailPane()->toPlainText()));
        const int filterItem = window->filterCombo()->findData(4);
        // The list's filter item is found by its data 4, at index 2 or later.
        QVERIFY(filterItem >= 2);
        QCOMPARE(window->filterCombo()->itemText(filterItem), listFour);

        QVERIFY(runWithDialog<zentorix::group::GroupEntrySheet>(window, CommandId::CreateOpenEntry, [&](zentorix::group::GroupEntrySheet* sheet) {
            QCOMPARE(sheet->favouritesCombo()->currentData().toInt(), 4);
            QCOMPARE(sheet->favouritesCombo()->currentText(), texts.text(StringId::UnnamedFavouritesList).arg(4));
            sheet->accept();
            QVERIFY(!sheet->isVisible());
        }));
        QVERIFY2(session_.prompt.shown.isEmpty(), qPrintable(session_.prompt.shown.join("|")));
        // Accepting the sheet with no change leaves the document unmodified and shows no prompt.
        QVERIFY(!window->document().isModified());

        QVERIFY(runWithDialog<zentorix::group::GroupEntrySheet>(window, CommandId::CreateOpenEntry, [&](zentorix::group::GroupEntrySheet* sheet) {
            sheet->nameEdit()->setText("Renamed");
            // Only this accept() meets the failing write. Restoring the pointer straight after
            // lets the second accept() succeed, so the single GroupWriteFailed prompt comes from
            // the first.
            api.TL_writeGroup = &testing::Failing<decltype(api.TL_writeGroup)>::call;
            sheet->accept();
            api.TL_writeGroup = write;
            QVERIFY(sheet->isVisible());
            // The refused write keeps the sheet open with the edited name still in it.
            QCOMPARE(sheet->nameEdit()->text(), QString("Renamed"));
            sheet->accept();
            QVERIFY(!sheet->isVisible());
        }));
        QCOMPARE(session_.prompt.shown, QStringList{texts.text(StringId::GroupWriteFailed)});
        GroupRecord stored{};
        // The renamed group is read straight from the store: the name has changed and favourite 4
        // is kept.
        GroupReader reader(session_.application()->store(), window->singleSelectedEntry());
        QCOMPARE(reader.readRecord(stored), 0);
        QCOMPARE(QByteArray(stored.name), QByteArray("Renamed"));
        QCOMPARE(int(stored.favourite), 4);
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    // Enter in the members page's search adds the entry found; it never
    // presses OK, which would ask about a group without members.
    void enterInTheMembersSearchAddsAndKeepsTheSheet() {
        QString book = makeBook(4, {});
        QVERIFY(!book.isEmpty());
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        bool stillOpen = false;
        std::vector<uint16_t> chosen;
        QVERIFY(runWithDialog<zentorix::group::GroupEntrySheet>(window, CommandId::CreateGroupEntry, [&](zentorix::group::GroupEntrySheet* sheet) {
            sheet->nameEdit()->setText("Sales");
            sheet->tabs()->setCurrentIndex(1);
            QLineEdit* search = sheet->picker()->searchEdit();
            // "Chiba" matches only "Chiba 02", which is ids_[2]; Return adds it to the chosen side
            // while the sheet stays visible.
            QTest::keyClicks(search, "Chiba");
            QTest::keyClick(search, Qt::Key_Return);
            stillOpen = sheet->isVisible();
            chosen = sheet->picker()->chosenIds();
            // The state is captured before reject() closes the sheet without saving.
            sheet->reject();
        }));
        QVERIFY(stillOpen);
        QCOMPARE(chosen, std::vector<uint16_t>{ids_[2]});
        QVERIFY2(session_.prompt.shown.isEmpty(), qPrintable(session_.prompt.shown.join("|")));
        QVERIFY(window->close());
    }

    // A title of either member list sorts it; on the members page it also
    // empties the search.
    void titlesSortTheMemberLists() {
        QString book = makeBook(4, {});
        QVERIFY(!book.isEmpty());
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        QVERIFY(runWithDialog<zentorix::group::GroupEntrySheet>(window, CommandId::CreateGroupEntry, [&](zentorix::group::GroupEntrySheet* sheet) {
            sheet->tabs()->setCurrentIndex(1);
            picker::TwoListPicker* picker = sheet->picker();
            // Chooses Aoki 00, Chiba 02 and Doi 03.
            selectIds(picker, Side::Candidates, {ids_[2], ids_[0], ids_[3]});
            QVERIFY(picker->addSelected());
            // A search typed before the title click lets the test see that the click empties it.
            QTest::keyClicks(picker->searchEdit(), "Baba");
            picker->view(Side::Chosen)->horizontalHeader()->sectionClicked(1);  // Name, again: descending
            QVERIFY(picker->searchEdit()->text().isEmpty());
            // Descending by name puts Doi 03, which is ids_[3], first.
            QCOMPARE(picker->rows().row(Side::Chosen, 0).id, ids_[3]);

            sheet->tabs()->setCurrentIndex(0);
            QTreeWidget* view = sheet->memberView();
            auto names = [view] {
                QStringList shown;
                // Column 1 of the member view holds the name.
                for (int at = 0; at < view->topLevelItemCount(); ++at) shown << view->topLevelItem(at)->text(1);
                return shown;
            };
            // The member view keeps its own order, ascending by name, not the picker's descending
            // order.
            QCOMPARE(names(), (QStringList{"Aoki 00", "Chiba 02", "Doi 03"}));
            view->header()->sectionClicked(1);
            QCOMPARE(names(), (QStringList{"Doi 03", "Chiba 02", "Aoki 00"}));
            view->header()->sectionClicked(3);  // fax number
            // The fax numbers are 03-1234-0000, -0002 and -0003, so ascending by fax gives the
            // same order as by name.
            QCOMPARE(names(), (QStringList{"Aoki 00", "Chiba 02", "Doi 03"}));
            QCOMPARE(view->header()->sortIndicatorSection(), 3);
            // Coming back to the page keeps the order the user chose.
            view->header()->sectionClicked(3);
            sheet->tabs()->setCurrentIndex(1);
            sheet->tabs()->setCurrentIndex(0);
            QCOMPARE(names(), (QStringList{"Doi 03", "Chiba 02", "Aoki 00"}));
            sheet->reject();
        }));
        QVERIFY(window->close());
    }

    // A group of 48 written with unlimited 0 can grow to the limit of 50 and no further until its
    // limit is lifted.
    void aLimitedGroupOf48TakesTwoMoreNotThree() {
        std::vector<uint16_t> members;
        QString book = makeBook(52, {});
        for (int i = 0; i < 48; ++i) members.push_back(ids_[std::size_t(i)]);
        // Writer version 0 with unlimited 0 makes a limited group, as the note in addGroup
        // describes.
        uint16_t groupId = addGroup(book, "Team", 2020, members, 0, 0);
        QVERIFY(groupId != 0);
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        window->selectEntry(groupId);
        const QString over = session_.application()->texts().text(StringId::GroupMemberLimitReached);
        const QString limited = session_.application()->texts().text(StringId::GroupLimitedTo50Members);
        QVERIFY(runWithDialog<zentorix::group::GroupEntrySheet>(window, CommandId::CreateOpenEntry, [&](zentorix::group::GroupEntrySheet* sheet) {
            QVERIFY(sheet->liftLimitBox()->isVisibleTo(sheet));
            QVERIFY(!sheet->liftLimitBox()->isChecked());
            sheet->tabs()->setCurrentIndex(1);
            picker::TwoListPicker* picker = sheet->picker();
            selectIds(picker, Side::Candidates, {ids_[48], ids_[49], ids_[50]});
            // 48 + 3 = 51 is over 50, so nothing is added and the limit prompt is shown.
            QVERIFY(!picker->addSelected());
            QCOMPARE(session_.prompt.shown, QStringList{over});
            selectIds(picker, Side::Candidates, {ids_[48], ids_[49]});
            // 48 + 2 = 50 fits, and at 50 the add button turns off.
            QVERIFY(picker->addSelected());
            QVERIFY(!picker->addButton()->isEnabled());
            sheet->accept();  // limited: refused until the box is ticked
            QVERIFY(sheet->isVisible());
            // The second recorded prompt, at index 1, is the one about a group limited to 50.
            QCOMPARE(session_.prompt.shown.value(1), limited);
            // The box on the members page and the box on the first page share one state; ticking
            // it enables adding again.
            sheet->memberPageLiftLimitBox()->click();
            QVERIFY(sheet->liftLimitBox()->isChecked());
            QVERIFY(picker->addButton()->isEnabled());
            sheet->accept();
            QVERIFY(!sheet->isVisible());
        }));
        QCOMPARE(session_.prompt.shown.size(), 2);
        GroupStamp stamp{};
        std::vector<uint16_t> stored = storedMembers(session_.application()->store(), groupId, &stamp);
        QCOMPARE(stored.size(), std::size_t(50));
        // The last stored member is the last one added, ids_[49].
        QCOMPARE(stored.back(), ids_[49]);
        // Saving with the limit lifted stamps the group as unlimited, with this program's version
        // word.
        QCOMPARE(int(stamp.unlimited), 1);
        QCOMPARE(int(stamp.writerVersion), int(session_.application()->versionWord()));
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    void aGroupThatCannotBeReadWholeIsNotOpened() {
        QString book = makeBook(2, {});
        // A damaged group: one entry named more times than a group can hold.
        uint16_t groupId = addGroup(book, "Damaged", 2001, std::vector<uint16_t>(5001, ids_[0]), kVersion, 1);
        QVERIFY(groupId != 0);
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        window->selectEntry(groupId);
        // runWithDialog returns false because the sheet never opens.
        QVERIFY(!runWithDialog<zentorix::group::GroupEntrySheet>(window, CommandId::CreateOpenEntry, [](zentorix::group::GroupEntrySheet*) {}));
        QCOMPARE(session_.prompt.shown.size(), 1);
        QVERIFY(session_.prompt.shown.first().contains("8-68"));
        // Refusing to open leaves the damaged group in the store untouched, with all 5001 members.
        QCOMPARE(storedMembers(session_.application()->store(), groupId).size(), std::size_t(5001));
        QVERIFY(!window->document().isModified());
        QVERIFY(window->close());
    }

    void selectGroupsPutsTheEntryIntoAGroupAtSave() {
        QString book = makeBook(3, {});
        // "Open" is written with kVersion and unlimited 1, "Limited" with kVersion and unlimited
        // 0; each holds only ids_[0].
        uint16_t open = addGroup(book, "Open", 2020, {ids_[0]}, kVersion, 1);
        uint16_t limited = addGroup(book, "Limited", 2020, {ids_[0]}, kVersion, 0);
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        window->selectEntry(ids_[2]);
        const QString cannotAdd = session_.application()->texts().text(StringId::CannotAddToGroup);
        QVERIFY(runWithDialog<zentorix::entry::IndividualEntrySheet>(
            window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
                QVERIFY(sheet->addToGroupButton()->isEnabled());
                bool chosen = false;
                // chooseGroups() runs a modal dialog and returns only once it closes. A zero-delay
                // single-shot timer, started just before the call, fires inside that loop and
                // drives the dialog, which it finds as the active modal widget.
                QTimer nested;
                nested.setSingleShot(true);
                QObject::connect(&nested, &QTimer::timeout, sheet, [&] {
                    auto* dialog = qobject_cast<zentorix::entry::SelectGroupsDialog*>(QApplication::activeModalWidget());
                    if (!dialog) return;
                    picker::TwoListPicker* picker = dialog->picker();
                    // Both groups are candidates for ids_[2].
                    QCOMPARE(picker->rows().rowCount(Side::Candidates), std::size_t(2));
                    selectIds(picker, Side::Candidates, {limited});
                    QVERIFY(!picker->addSelected());  // limited to 50 members: refused
                    selectIds(picker, Side::Candidates, {open});
                    QVERIFY(picker->addSelected());
                    chosen = true;
                    dialog->accept();
                });
                nested.start(0);
                sheet->chooseGroups();
                QVERIFY(chosen);
                // groupChoice() holds the choice until the sheet is accepted.
                QVERIFY(sheet->groupChoice().has_value());
                // Nothing is written before the sheet's OK.
                QCOMPARE(storedMembers(session_.application()->store(), open), std::vector<uint16_t>{ids_[0]});
                sheet->accept();
            }));
        // The one prompt in this slot comes from the refused add to the limited group.
        QCOMPARE(session_.prompt.shown, QStringList{cannotAdd});
        QVERIFY(window->document().isModified());
        QVERIFY(window->document().save());
        // The entry joins the open group only at the document's save, after ids_[0]; the limited
        // group keeps ids_[0] alone.
        QCOMPARE(storedMembers(session_.application()->store(), open), (std::vector<uint16_t>{ids_[0], ids_[2]}));
        QCOMPARE(storedMembers(session_.application()->store(), limited), std::vector<uint16_t>{ids_[0]});
        QVERIFY(window->close());
    }

    void bothDialogsInBothLanguages() {
        QString book = makeBook(6, {});
        // The name bytes go to the store as they are.
        uint16_t groupId = addGroup(book, "\x89\x63\x8b\xc6\x95\x94", 2020, {ids_[0], ids_[1], ids_[2]}, 0, 0);
        addGroup(book, "Support", 2015, {ids_[3]}, kVersion, 1);
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        // Each language is switched in before its dialogs are shown, and each screenshot name ends
        // in en or ja.
        for (const char* language : {"Japanese", "English"}) {
            QVERIFY(session_.application()->switchLanguage(language));
            QString suffix = QString(language) == "English" ? "en" : "ja";
            window->selectEntry(groupId);
            QVERIFY(runWithDialog<zentorix::group::GroupEntrySheet>(window, CommandId::CreateOpenEntry, [&](zentorix::group::GroupEntrySheet* sheet) {
                saveScreenshot(sheet, "group_sheet_general_" + suffix);
                sheet->tabs()->setCurrentIndex(1);
                saveScreenshot(sheet, "group_sheet_members_" + suffix);
                sheet->reject();
            }));
            window->selectEntry(ids_[0]);
            QVERIFY(runWithDialog<zentorix::entry::IndividualEntrySheet>(
                window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
                    QTimer nested;
                    nested.setSingleShot(true);
                    // Same timer pattern as in selectGroupsPutsTheEntryIntoAGroupAtSave, used here
                    // only to capture the dialog and close it.
                    QObject::connect(&nested, &QTimer::timeout, sheet, [&] {
                        auto* dialog = qobject_cast<zentorix::entry::SelectGroupsDialog*>(QApplication::activeModalWidget());
                        if (!dialog) return;
                        saveScreenshot(dialog, "select_groups_" + suffix);
                        dialog->reject();
                    });
                    nested.start(0);
                    sheet->chooseGroups();
                    sheet->reject();
                }));
        }
        QVERIFY(window->close());
    }

private:
    // A phonebook of `individuals` entries (ids in ids_).
    QString makeBook(int individuals, const std::vector<uint16_t>&) {
        // Every book goes to the same path in the session, so a new book replaces the last one,
        // and ids_ is cleared to match.
        QString path = session_.filePath("book.kdt2");
        ids_.clear();
        const bool made = testing::createPhonebook(path, [&](const StoreApi& api) {
            // Names cycle every six entries: i = 8 gives "Chiba 08" with reading "Chiba", fax
            // "03-1234-0008" and affiliation "Company 2".
            static const char* const kNames[] = {"Aoki", "Baba", "Chiba", "Doi", "Endo", "Fujii"};
            for (int i = 0; i < individuals; ++i) {
                KojinRecord record{};
                std::snprintf(record.name, sizeof record.name, "%s %02d", kNames[i % 6], i);
                std::snprintf(record.reading, sizeof record.reading, "%s", kNames[i % 6]);
                std::snprintf(record.faxNumber, sizeof record.faxNumber, "03-1234-%04d", i);
                std::snprintf(record.affiliation, sizeof record.affiliation, "Company %d", i % 3);
                ids_.push_back(testing::writeIndividual(api, record));
                // A zero id means the write failed; returning false makes createPhonebook fail, so
                // makeBook returns an empty path.
                if (ids_.back() == 0) return false;
            }
            return true;
        });
        return made ? path : QString();
    }
    uint16_t addGroup(const QString& path, const char* name, uint16_t year, const std::vector<uint16_t>& members,
                      uint16_t writerVersion, uint8_t unlimited) {
        // Loads its own copy of the store library and opens the file directly, outside the window
        // session; callers use it before session_.start(). Any failed load, open or write gives 0.
        StoreLibrary library;
        if (!library.load({QString(ZENTORIX_PROGRAM_DIR) + "/libzentorix.so"})) return 0;
        const auto& api = library.api();
        if (api.TL_openDataBase(QFile::encodeName(path).constData()) != 0) return 0;
        GroupRecord record{};
        std::snprintf(record.name, sizeof record.name, "%s", name);
        record.regYear = year;
        record.regMonthDay = 0x0401;
        uint16_t id = 0;
        // members.size() is narrowed to uint16_t; the largest group here, 5001 members, fits.
        int16_t result = api.TL_writeGroup(&record, &id, static_cast<uint16_t>(members.size()), members.data(),
                                           writerVersion, unlimited, 0);
        // Without a writer version the save gives a limited group its first 50 members.
        api.TL_closeDataBase(0, writerVersion == 0 ? kVersion : writerVersion);
        return result == 0 ? id : 0;
    }
    void saveScreenshot(QWidget* widget, const QString& name) {
        // The short wait lets the widget paint before grab().
        QTest::qWait(20);
        QDir().mkpath(ZENTORIX_SCREENSHOT_DIR);
        QVERIFY(widget->grab().save(QString(ZENTORIX_SCREENSHOT_DIR) + "/" + name + ".png"));
    }

    // Owns the window, the application and the recorded prompts for the current slot; begin() in
    // init() and finish() in cleanup() bound its life.
    testing::WindowSession session_;
    // Ids of the individuals in the last book made, in writing order; index i holds the entry
    // whose name carries the number i.
    std::vector<uint16_t> ids_;
};

QTEST_MAIN(GroupSheetTest)
#include "group_sheet_test.moc"
