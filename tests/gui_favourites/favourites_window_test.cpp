// Create > Favorites Lists in the window: Favorite Edit driven as a user
// would, then the names in the filter, the members in the list and both in
// the saved file.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <cstring>

#include "application.h"
#include "main_window.h"
#include "zentorix/gui/favourite_members_dialog.h"
#include "zentorix/gui/favourites_dialog.h"
#include "zentorix/language/language_module.h"
#include "zentorix/list/kind_images.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/picker/two_list_picker.h"
#include "zentorix/test_support/favourite_of.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::gui;
using testing::whenOpen;

namespace {

struct Person {
    const char* name;  // UTF-8
    const char* reading;
    const char* fax;
    int favourite;
};

// Ids 1 … 5, then the group 16385 "Team" in list 3.
const Person kPeople[] = {
    {"山田 太郎", "やまだ たろう", "03-1111-0000", 0}, {"サトウ ハナコ", "ｻﾄｳ ﾊﾅｺ", "03-2222-0000", 3},
    {"Acme Trading", "acme", "06-3333-0000", 0},       {"Bolt Works", "bolt", "045-444-0000", 1},
    {"北島 健", "きたじま けん", "011-555-0000", 0},
};

// Selecting all first makes the typed text replace the current name instead of being added to it,
// as when a user types over a selection.
void typeName(FavouritesDialog* dialog, const QString& name) {
    dialog->nameEdit()->selectAll();
    QTest::keyClicks(dialog->nameEdit(), name);
}

}  // namespace

class FavouritesWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts its own session and opens a fresh book from makeBook, so no test sees
    // another's edits.
    void init() { QVERIFY(session_.begin()); }
    void cleanup() { session_.finish(); }

    // Rows are a per-row text, eight spaces, then the stored name; an empty name shows the same
    // shared text on every row. The first row starts selected, so its name is in the edit and its
    // members are in the list.
    void theDialogShowsTheStoredNamesAndTheFirstListsMembers() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        QVERIFY(window->commandEnabled(toInt(CommandId::CreateCategory)));
        const auto& texts = session_.application()->texts();
        QStringList rows;
        std::vector<uint16_t> firstMembers;
        // The handler is registered before runCommand opens the dialog; it copies what it sees
        // into locals, and those are checked after the command returns.
        whenOpen<FavouritesDialog>([&](FavouritesDialog* dialog) {
            for (int i = 0; i < dialog->listBox()->count(); ++i) rows << dialog->listBox()->item(i)->text();
            firstMembers = dialog->memberList().ids();
            QCOMPARE(dialog->nameEdit()->text(), QStringLiteral("Clients"));
            dialog->reject();
        });
        window->runCommand(toInt(CommandId::CreateCategory));
        QString gap(8, QLatin1Char(' '));
        QCOMPARE(rows, (QStringList{texts.text(62040) + gap + "Clients", texts.text(62041) + gap + texts.text(62049),
                                    texts.text(62042) + gap + "Suppliers", texts.text(62043) + gap + texts.text(62049),
                                    texts.text(62044) + gap + texts.text(62049)}));
        // Only Bolt Works (id 4) has favourite 1, so list 1 holds just that id.
        QCOMPARE(firstMembers, std::vector<uint16_t>{4});
        // Rejecting must leave the document unmodified.
        QVERIFY(!window->document().isModified());
    }

    void renamedListsReachTheFilterAndTheSavedFile() {
        QString book = makeBook();
        MainWindow* window = session_.open(book);
        QVERIFY(window);
        whenOpen<FavouritesDialog>([](FavouritesDialog* dialog) {
            // Renaming row 1 and then row 0 checks that the name typed on one row is kept when the
            // selection moves to another.
            dialog->listBox()->setCurrentRow(1);
            typeName(dialog, QStringLiteral("Partners"));
            dialog->listBox()->setCurrentRow(0);
            typeName(dialog, QStringLiteral("Customers"));
            dialog->accept();
        });
        window->runCommand(toInt(CommandId::CreateCategory));
        // An empty prompt list means no warning was shown on accept.
        QVERIFY(session_.prompt.shown.isEmpty());
        QVERIFY(window->document().isModified());
        QComboBox* combo = window->filterCombo();
        QStringList offered;
        // The list names start at index 2 of the filter, and unnamed lists are not offered, so
        // only three names appear.
        for (int i = 2; i < combo->count(); ++i) offered << combo->itemText(i);
        QCOMPARE(offered, (QStringList{"Customers", "Partners", "Suppliers"}));

        // The renamed list 1 still lists its member.
        chooseFilter(combo, 2);
        // Index 2 is the first list, now "Customers"; renaming it keeps Bolt Works (id 4) as its
        // member.
        QCOMPARE(window->listModel().ids(), std::vector<uint16_t>{4});

        window->runCommand(toInt(CommandId::FileSave));
        QVERIFY(!window->document().isModified());
        // Each of the five stored slots is read back; lists 4 and 5 stay unnamed.
        QCOMPARE(storedNames(), (QStringList{"Customers", "Partners", "Suppliers", "", ""}));
    }

    // Candidates are ids in no list: 2 and the group 16385 are in list 3 and 4 is in list 1, which
    // leaves 1, 3 and 5.
    void membersChosenInTheMemberDialogAreSavedAndListedByTheFilter() {
        QString book = makeBook();
        MainWindow* window = session_.open(book);
        QVERIFY(window);
        window->listController().setSortState(-1, true);
        QString title;
        std::vector<uint16_t> offered;
        std::vector<uint16_t> shownAfterEdit;
        whenOpen<FavouritesDialog>([&](FavouritesDialog* dialog) {
            dialog->listBox()->setCurrentRow(1);
            typeName(dialog, QStringLiteral("Partners"));
            whenOpen<FavouriteMembersDialog>([&](FavouriteMembersDialog* members) {
                title = members->windowTitle();
                offered = members->candidates();
                picker::TwoListPicker* picker = members->picker();
                // Typing "ACME" selects Acme Trading (id 3) although its reading is "acme", so
                // addSelected has one row to add.
                QTest::keyClicks(picker->searchEdit(), QStringLiteral("ACME"));  // case does not matter
                QVERIFY(picker->addSelected());
                // Ids 5 and 1 are picked by row, which is looked up from the id because rows need
                // not follow id order.
                for (uint16_t id : {uint16_t(5), uint16_t(1)}) {
                    picker->selectRow(picker::Side::Candidates, picker->rows().rowOfId(picker::Side::Candidates, id));
                    QVERIFY(picker->addSelected());
                }
                members->accept();
            });
            // The members handler is registered before the Edit click that opens the members
            // dialog; after it is accepted, the favourites dialog's member list already shows the
            // new members.
            dialog->editButton()->click();
            shownAfterEdit = dialog->memberList().ids();
            dialog->accept();
        });
        window->runCommand(toInt(CommandId::CreateCategory));
        QVERIFY(session_.prompt.shown.isEmpty());
        // The members dialog's title is one text followed by the selected row's own label text,
        // here row 1's.
        QCOMPARE(title, session_.application()->texts().text(62135) + session_.application()->texts().text(62041));
        std::sort(offered.begin(), offered.end());
        QCOMPARE(offered, (std::vector<uint16_t>{1, 3, 5}));
        std::sort(shownAfterEdit.begin(), shownAfterEdit.end());
        QCOMPARE(shownAfterEdit, (std::vector<uint16_t>{1, 3, 5}));
        // Before saving, list 2 keeps the order in which the members were added: 3, 5, then 1.
        QCOMPARE(window->document().categoryLists()[2], (std::vector<uint16_t>{3, 5, 1}));

        // The filter offers the new list and shows its members.
        QComboBox* combo = window->filterCombo();
        int partners = combo->findText(QStringLiteral("Partners"));
        QVERIFY(partners >= 2);
        chooseFilter(combo, partners);
        std::vector<uint16_t> listed = window->listModel().ids();
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, (std::vector<uint16_t>{1, 3, 5}));

        // Saved and opened again, the file holds the name and the members.
        window->runCommand(toInt(CommandId::FileSave));
        // Reopening the saved file from disk shows what the store kept: list 2 comes back in id
        // order and list 1 is now empty, because Bolt Works moved.
        QVERIFY(window->document().openPath(book));
        QCOMPARE(storedNames(), (QStringList{"Clients", "Partners", "Suppliers", "", ""}));
        QCOMPARE(window->document().categoryLists()[2], (std::vector<uint16_t>{1, 3, 5}));
        QCOMPARE(window->document().categoryLists()[0], std::vector<uint16_t>{});
        // Each added member now has favourite 2.
        for (uint16_t id : {1, 3, 5}) QCOMPARE(favouriteOf(id), 2);
    }

    // Persons and groups share the member lists: each row shows its kind's
    // picture. Enter in the search adds the row found, and the dialog stays.
    void theMemberListsShowKindPicturesAndEnterInTheSearchAdds() {
        // List 3 (row 2) holds person 2 and group 16385, so both kinds of picture can be compared
        // on the chosen side.
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        const QImage person = list::individualEntryIcon().pixmap(16).toImage();
        const QImage group = list::groupEntryIcon().pixmap(16).toImage();
        // If the two icons were equal, the later comparison of pictures could not tell kinds
        // apart.
        QVERIFY(person != group);
        QList<QImage> pictures;  // list 3's entry 2 and group 16385, then the candidate 3
        bool stillOpen = false;
        std::vector<uint16_t> chosen;
        whenOpen<FavouritesDialog>([&](FavouritesDialog* dialog) {
            dialog->listBox()->setCurrentRow(2);
            whenOpen<FavouriteMembersDialog>([&](FavouriteMembersDialog* members) {
                picker::TwoListPicker* picker = members->picker();
                // Reads the decoration of an id's row, in the given side's model, as a 16-pixel
                // image so it can be compared with the kind icons.
                auto pictureOf = [picker](picker::Side side, uint16_t id) {
                    QAbstractItemModel* model = picker->view(side)->model();
                    const int row = picker->rows().rowOfId(side, id);
                    return model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
                };
                pictures << pictureOf(picker::Side::Chosen, 2) << pictureOf(picker::Side::Chosen, 16385)
                         << pictureOf(picker::Side::Candidates, 3);
                QTest::keyClicks(picker->searchEdit(), QStringLiteral("acme"));
                // Return in the search field adds the match (Acme, id 3) instead of accepting the
                // dialog, so the dialog is still visible right after.
                QTest::keyClick(picker->searchEdit(), Qt::Key_Return);
                stillOpen = members->isVisible();
                chosen = members->members();
                members->reject();
            });
            dialog->editButton()->click();
            dialog->reject();
        });
        window->runCommand(toInt(CommandId::CreateCategory));
        QCOMPARE(pictures, (QList<QImage>{person, group, person}));
        QVERIFY(stillOpen);
        std::sort(chosen.begin(), chosen.end());
        // The chosen side now has the two original members plus Acme.
        QCOMPARE(chosen, (std::vector<uint16_t>{2, 3, 16385}));
    }

    // Once list 3 has been reset with a Yes answer, its members 2 and 16385 are offered as
    // candidates when list 5 (row 4) is edited; 4 stays out because it is still in list 1.
    void aResetListsMembersAreCandidatesOfAnotherList() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        // The queued answer is given to the confirmation that the reset button asks.
        session_.prompt.answers << PromptAnswer::Yes;
        std::vector<uint16_t> offered;
        whenOpen<FavouritesDialog>([&](FavouritesDialog* dialog) {
            dialog->listBox()->setCurrentRow(2);
            dialog->resetButton()->click();
            dialog->listBox()->setCurrentRow(4);
            whenOpen<FavouriteMembersDialog>([&](FavouriteMembersDialog* members) {
                offered = members->candidates();
                members->reject();
            });
            dialog->editButton()->click();
            dialog->reject();
        });
        window->runCommand(toInt(CommandId::CreateCategory));
        std::sort(offered.begin(), offered.end());
        QCOMPARE(offered, (std::vector<uint16_t>{1, 2, 3, 5, 16385}));
    }

    // "Fax A" and "Fax B" are shown cut to the same "Fax", so accepting warns, stays open and
    // selects list 4, the later of the two.
    void twoNamesTheStoreWouldCutAlikeKeepTheDialogOpen() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        bool stillOpen = false;
        int selected = 0;
        QString shownRow;
        whenOpen<FavouritesDialog>([&](FavouritesDialog* dialog) {
            dialog->listBox()->setCurrentRow(1);
            typeName(dialog, QStringLiteral("Fax A"));
            dialog->listBox()->setCurrentRow(3);
            typeName(dialog, QStringLiteral("Fax B"));
            shownRow = dialog->listBox()->item(3)->text();
            dialog->accept();
            // Read right after accept to see that the dialog did not close.
            stillOpen = dialog->isVisible();
            selected = dialog->selectedList();
            // Rejecting after the refused accept stores nothing, so names and the modified flag
            // stay as they were opened.
            dialog->reject();
        });
        window->runCommand(toInt(CommandId::CreateCategory));
        QVERIFY(stillOpen);
        QCOMPARE(selected, 4);  // the second of the two
        QVERIFY(shownRow.endsWith(QStringLiteral("        Fax")));
        QCOMPARE(session_.prompt.shown, QStringList{session_.application()->texts().text(63123)});
        QCOMPARE(storedNames(), (QStringList{"Clients", "", "Suppliers", "", ""}));
        QVERIFY(!window->document().isModified());
    }

    // A name of only a space counts as no name; list 3 still has members, so moving to row 0 is
    // refused with a warning.
    void aListWithMembersButNoNameCannotBeLeft() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        int selected = 0;
        bool focused = false;
        whenOpen<FavouritesDialog>([&](FavouritesDialog* dialog) {
            dialog->listBox()->setCurrentRow(2);  // Suppliers: the group and entry 2
            typeName(dialog, QStringLiteral(" "));
            dialog->listBox()->setCurrentRow(0);
            selected = dialog->selectedList();
            // The selection stays on row 2 and the edit is left empty, which shows that the space
            // was stripped.
            focused = dialog->listBox()->currentRow() == 2 && dialog->nameEdit()->text().isEmpty();
            dialog->reject();
        });
        window->runCommand(toInt(CommandId::CreateCategory));
        QCOMPARE(selected, 3);
        QVERIFY(focused);
        QCOMPARE(session_.prompt.shown, QStringList{session_.application()->texts().text(63142)});
    }

    // The first reset is answered No and must leave both members; the second is answered Yes and
    // clears the list.
    void resetAsksAndMovesTheMembersOutOfTheList() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        std::vector<uint16_t> membersAfterNo;
        session_.prompt.answers << PromptAnswer::No << PromptAnswer::Yes;
        whenOpen<FavouritesDialog>([&](FavouritesDialog* dialog) {
            dialog->listBox()->setCurrentRow(2);
            dialog->resetButton()->click();
            membersAfterNo = dialog->memberList().ids();
            dialog->resetButton()->click();
            dialog->accept();
        });
        window->runCommand(toInt(CommandId::CreateCategory));
        std::sort(membersAfterNo.begin(), membersAfterNo.end());
        QCOMPARE(membersAfterNo, (std::vector<uint16_t>{2, 16385}));
        QString question = session_.application()->texts().text(63050);
        // The question names its list by number: "[X]" is replaced with "3" for list 3.
        question.replace("[X]", "3");
        QCOMPARE(session_.prompt.shown, (QStringList{question, question}));
        // Resetting list 3 also clears its name "Suppliers".
        QCOMPARE(storedNames(), (QStringList{"Clients", "", "", "", ""}));
        QCOMPARE(window->document().categoryLists()[3], std::vector<uint16_t>{});
        QCOMPARE(favouriteOf(2), 0);
        QCOMPARE(favouriteOf(16385), 0);
        // "Suppliers" is gone from the filter.
        QCOMPARE(window->filterCombo()->count(), 3);
    }

    // Changes made in the dialog, a rename and a confirmed reset, are all dropped on reject: the
    // name is unchanged and id 2 is still in list 3.
    void cancelChangesNothing() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        session_.prompt.answers << PromptAnswer::Yes;
        whenOpen<FavouritesDialog>([](FavouritesDialog* dialog) {
            typeName(dialog, QStringLiteral("Other"));
            dialog->listBox()->setCurrentRow(2);
            dialog->resetButton()->click();
            dialog->reject();
        });
        window->runCommand(toInt(CommandId::CreateCategory));
        QVERIFY(!window->document().isModified());
        QCOMPARE(storedNames(), (QStringList{"Clients", "", "Suppliers", "", ""}));
        QCOMPARE(favouriteOf(2), 3);
    }

    // The loop switches the language and grabs both dialogs with list 3 selected, one file per
    // language with its lowercased name.
    void screenshotsOfTheDialog() {
        MainWindow* window = session_.open(makeBook());
        QVERIFY(window);
        for (const char* language : {"English", "Japanese"}) {
            QVERIFY(session_.application()->switchLanguage(language));
            QString name = QStringLiteral("favourites_%1.png").arg(QString::fromLatin1(language).toLower());
            QString membersName =
                QStringLiteral("favourite_members_%1.png").arg(QString::fromLatin1(language).toLower());
            whenOpen<FavouritesDialog>([this, name, membersName](FavouritesDialog* dialog) {
                dialog->listBox()->setCurrentRow(2);
                saveScreenshot(dialog, name);
                whenOpen<FavouriteMembersDialog>([this, membersName](FavouriteMembersDialog* members) {
                    saveScreenshot(members, membersName);
                    members->reject();
                });
                dialog->editButton()->click();
                dialog->reject();
            });
            window->runCommand(toInt(CommandId::CreateCategory));
        }
    }

private:
    // As a user picks an entry of the filter.
    static void chooseFilter(QComboBox* combo, int index) {
        // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so
        // the signal is sent by hand to reach the window's filter handling.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    void saveScreenshot(QWidget* widget, const QString& name) {
        // The short wait lets pending events run before the widget is grabbed.
        QTest::qWait(20);
        // mkpath creates the directory if it does not exist, so save can write the file there.
        QDir().mkpath(ZENTORIX_SCREENSHOT_DIR);
        QVERIFY(widget->grab().save(QString(ZENTORIX_SCREENSHOT_DIR) + "/" + name));
    }

    // Writes five persons in kPeople order, which gives them ids 1 to 5, then the group "Team"
    // with members 1 and 2 in list 3. Any write that fails makes the result an empty path.
    QString makeBook() {
        QString path = session_.filePath("people.kdt2");
        const bool made = testing::createPhonebook(path, [](const StoreApi& api) {
            for (const Person& person : kPeople) {
                KojinRecord record = testing::individual(person.name, person.reading, person.fax);
                record.favourite = static_cast<uint8_t>(person.favourite);
                // A zero result from writeIndividual is treated as failure.
                if (testing::writeIndividual(api, record) == 0) return false;
            }
            GroupRecord group{};
            std::strcpy(group.name, "Team");
            std::strcpy(group.reading, "team");
            group.favourite = 3;
            if (testing::writeGroup(api, group, {1, 2}) == 0) return false;
            // Names sit in 16-byte slots as storedNames reads them, so "Clients" at offset 0 is
            // list 1 and "Suppliers" at offset 32 is list 3.
            char names[81] = {};
            std::strcpy(names, "Clients");
            std::strcpy(names + 32, "Suppliers");
            // TL_writeOkonomi succeeds here only when it returns 0.
            return api.TL_writeOkonomi(0, names) == 0;
        });
        return made ? path : QString();
    }

    // Reads the five 16-byte name slots from the application's store, each up to its first zero
    // byte or 16 bytes, as Latin-1; a failed read gives an empty list.
    QStringList storedNames() {
        char names[88] = {};
        if (session_.application()->store().TL_readOkonomi(0, names) != 0) return {};
        QStringList result;
        for (int i = 0; i < 5; ++i) result << QString::fromLatin1(names + i * 16, int(::strnlen(names + i * 16, 16)));
        return result;
    }

    // Returns the list number that the store holds as id's favourite, 0 when it is in none.
    int favouriteOf(uint16_t id) { return zentorix::testing::favouriteOf(session_.application()->store(), id); }

    // Begun in init and finished in cleanup; it opens the window, records prompts shown and gives
    // queued answers.
    testing::WindowSession session_;
};

// Generates the main that runs each private slot as a test, each one wrapped by init and cleanup.
QTEST_MAIN(FavouritesWindowTest)
#include "favourites_window_test.moc"
