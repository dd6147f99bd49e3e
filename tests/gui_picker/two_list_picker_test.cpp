/*
 * Tests TwoListPicker, a widget with a candidate table, a chosen table, a search edit and Add and
 * Remove buttons. Rows enter through setRows, and each side can be sorted by sortBy or by a click
 * on a header section. Typing in the search selects the first candidate whose sorted column starts
 * with the text, and adding or deleting moves the selected rows between the sides. The limit and
 * row rules can refuse a move, and the refusal text goes to the ScriptedPrompt, which keeps it in
 * shown. Some tests put the picker in a dialog to check that keys never reach that dialog's
 * default button.
 */
#include "zentorix/picker/two_list_picker.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::picker;

namespace {

// The refusal texts are the strings the tests later expect in prompt.shown.
PickerTexts pickerTexts() {
    PickerTexts texts;
    texts.searchLabel = "Search:";
    texts.candidatesLabel = "Entries:";
    texts.chosenLabel = "Members:";
    texts.addButton = "Add";
    texts.deleteButton = "Remove";
    texts.columnTitles = {"Name", "Reading"};
    texts.overLimit = "over the limit";
    texts.overCapacity = "over the capacity";
    texts.refusedAdd = "cannot add";
    texts.refusedDelete = "cannot remove";
    return texts;
}

// A picker row is an id with two cells, name and reading, matching the two column titles.
PickerRow row(std::uint16_t id, const char* name, const char* reading) {
    return {id, {QString::fromUtf8(name), QString::fromUtf8(reading)}};
}

// View column 1 holds the name here; the header tests show view sections run one ahead of the
// rows' sort columns.
QPoint centreOf(QTableView* view, int row) {
    return view->visualRect(view->model()->index(row, 1)).center();
}

// A double-click as a user makes it: the press of the first click, then the second.
void doubleClick(QTableView* view, int row) {
    // A lone mouseDClick would skip the preceding press; sending both checks that the first click
    // does not move a row on its own.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(view, row));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centreOf(view, row));
}

// A picker inside a dialog whose OK is the default button, as in the sheets,
// so a key that reaches the dialog would end it.
TwoListPicker* pickerInDialogWithDefaultOk(QDialog& dialog, testing::ScriptedPrompt& prompt) {
    // The picker, buttons and layout are all parented to the dialog, which owns and deletes them.
    auto* picker = new TwoListPicker(pickerTexts(), prompt, &dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(picker);
    layout->addWidget(buttons);
    // With OK as default, a Return that the picker let through would accept the dialog, which the
    // spies then count.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    return picker;
}

}  // namespace

class TwoListPickerTest : public QObject {
    Q_OBJECT
private slots:
    void typingSelectsTheFirstCandidateOfTheSortedColumn() {
        testing::ScriptedPrompt prompt;
        TwoListPicker picker(pickerTexts(), prompt);
        picker.setRows({row(1, "Tanaka", "たなか"), row(2, "Sato", "さとう"), row(3, "Suzuki", "すずき")}, {});
        // Sorting by cell 1 makes the search compare against the reading.
        picker.sortBy(Side::Candidates, 1, true);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // The half-width typing matches the hiragana reading of id 3, and the selection follows it
        // in the sorted order.
        picker.searchEdit()->insert(QString::fromUtf8("ｽｽﾞ"));
        QCOMPARE(picker.selectedRows(Side::Candidates), std::vector<int>{picker.rows().rowOfId(Side::Candidates, 3)});
        // A click on a title sorts by it and empties the search.
        picker.view(Side::Candidates)->horizontalHeader()->sectionClicked(1);
        QVERIFY(picker.searchEdit()->text().isEmpty());
        QCOMPARE(picker.rows().sortColumn(Side::Candidates), 0);
        QCOMPARE(picker.candidateIds(), (std::vector<std::uint16_t>{2, 3, 1}));
        // A second click on the same section reverses the order to 1, 3, 2.
        picker.view(Side::Candidates)->horizontalHeader()->sectionClicked(1);
        QCOMPARE(picker.candidateIds(), (std::vector<std::uint16_t>{1, 3, 2}));
    }

    void aSearchWithoutAMatchLeavesNothingSelected() {
        testing::ScriptedPrompt prompt;
        TwoListPicker picker(pickerTexts(), prompt);
        picker.setRows({row(1, "abc", ""), row(2, "abd", ""), row(3, "b", "")}, {});
        picker.sortBy(Side::Candidates, 0, true);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QTest::keyClicks(picker.searchEdit(), "abd");
        // Sorted by name the rows are abc, abd, b, so "abd" selects row 1.
        QCOMPARE(picker.selectedRows(Side::Candidates), std::vector<int>{1});
        // "abdz" matches no name, and the selection is cleared, not kept on the last match.
        QTest::keyClicks(picker.searchEdit(), "z");
        QVERIFY(picker.selectedRows(Side::Candidates).empty());
        // With nothing selected addSelected returns false and chosenIds stays empty.
        QVERIFY(!picker.addSelected());  // Add has nothing to move
        QVERIFY(picker.chosenIds().empty());
        // Back to a text that matches, then emptied by the user: nothing stays selected.
        QTest::keyClick(picker.searchEdit(), Qt::Key_Backspace);
        QCOMPARE(picker.selectedRows(Side::Candidates), std::vector<int>{1});
        picker.searchEdit()->selectAll();
        // Clearing all the text selects nothing, not row 0.
        QTest::keyClick(picker.searchEdit(), Qt::Key_Backspace);
        QVERIFY(picker.selectedRows(Side::Candidates).empty());
    }

    void aTitleOfTheChosenListSortsItAndEmptiesTheSearch() {
        testing::ScriptedPrompt prompt;
        TwoListPicker picker(pickerTexts(), prompt);
        // The chosen side starts with ids 1, 2, 3 whose readings are "2", "3", "1".
        picker.setRows({row(4, "d", "")}, {row(1, "b", "2"), row(2, "a", "3"), row(3, "c", "1")});
        picker.sortBy(Side::Chosen, 0, true);
        picker.searchEdit()->insert("d");
        // Header section 2 sorts by row column 1, the reading: "1" (id 3), "2" (id 1), "3" (id 2).
        picker.view(Side::Chosen)->horizontalHeader()->sectionClicked(2);
        QVERIFY(picker.searchEdit()->text().isEmpty());
        QCOMPARE(picker.rows().sortColumn(Side::Chosen), 1);
        QCOMPARE(picker.rows().row(Side::Chosen, 0).id, std::uint16_t(3));
        QCOMPARE(picker.rows().row(Side::Chosen, 2).id, std::uint16_t(2));
        // The member order is the order of choosing, whatever the sort.
        QCOMPARE(picker.chosenIds(), (std::vector<std::uint16_t>{1, 2, 3}));
        // The candidates keep their own sort.
        QCOMPARE(picker.rows().sortColumn(Side::Candidates), -1);
    }

    // Enter on a candidate adds it, Delete on a chosen row removes it; the
    // keyboard stays in its list and the dialog around it stays open.
    void keysMoveRowsAndTheFocusStaysInTheList() {
        testing::ScriptedPrompt prompt;
        QDialog dialog;
        TwoListPicker* picker = pickerInDialogWithDefaultOk(dialog, prompt);
        picker->setRows({row(1, "a", ""), row(2, "b", ""), row(3, "c", "")}, {});
        picker->sortBy(Side::Candidates, 0, true);
        picker->sortBy(Side::Chosen, 0, true);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTableView* candidates = picker->view(Side::Candidates);
        QTableView* chosen = picker->view(Side::Chosen);
        candidates->setFocus();
        // Row 0 holds "a", since both sides are sorted by name ascending.
        picker->selectRow(Side::Candidates, 0);

        // Return adds "a"; the selection stays on row 0, which now holds "b".
        QTest::keyClick(candidates, Qt::Key_Return);
        QCOMPARE(picker->chosenIds(), std::vector<std::uint16_t>{1});
        QVERIFY(candidates->hasFocus());
        QCOMPARE(picker->selectedRows(Side::Candidates), std::vector<int>{0});  // "b" took its place
        QTest::keyClick(candidates, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(picker->chosenIds(), (std::vector<std::uint16_t>{1, 2}));
        QVERIFY(candidates->hasFocus());
        QTest::keyClick(candidates, Qt::Key_Delete);  // Delete means nothing among the candidates
        QCOMPARE(picker->chosenIds(), (std::vector<std::uint16_t>{1, 2}));
        // This adds "c", the last candidate, so the candidate list is empty and focus and
        // selection move to the new row 2 of the chosen list.
        QTest::keyClick(candidates, Qt::Key_Return);
        // The last candidate gone, the keyboard follows the rows.
        QCOMPARE(picker->chosenIds(), (std::vector<std::uint16_t>{1, 2, 3}));
        QVERIFY(chosen->hasFocus());
        QCOMPARE(picker->selectedRows(Side::Chosen), std::vector<int>{2});

        // In the chosen list sorted by name, row 1 is "b".
        picker->selectRow(Side::Chosen, 1);
        QTest::keyClick(chosen, Qt::Key_Delete);
        // After "b" is removed the selection stays on row 1, now "c".
        QCOMPARE(picker->chosenIds(), (std::vector<std::uint16_t>{1, 3}));
        QVERIFY(chosen->hasFocus());
        QCOMPARE(picker->selectedRows(Side::Chosen), std::vector<int>{1});
        // These two Deletes remove "c" and then "a"; the empty chosen list sends focus back to the
        // candidates.
        QTest::keyClick(chosen, Qt::Key_Delete);
        QTest::keyClick(chosen, Qt::Key_Delete);
        QVERIFY(picker->chosenIds().empty());
        QVERIFY(candidates->hasFocus());
        QCOMPARE(accepted.count(), 0);
        QVERIFY(dialog.isVisible());
    }

    // Enter in the search adds the row the typing found and empties the
    // search for the next name; without a find it does nothing. The dialog's
    // default button is never pressed from the search.
    void enterInTheSearchAddsTheFoundRowAndNeverEndsTheDialog() {
        testing::ScriptedPrompt prompt;
        QDialog dialog;
        TwoListPicker* picker = pickerInDialogWithDefaultOk(dialog, prompt);
        // "Person 11" and "Person 12" share a prefix, so the full text decides the match.
        picker->setRows({row(1, "Person 11", ""), row(2, "Person 12", ""), row(3, "Card", "")}, {});
        picker->sortBy(Side::Candidates, 0, true);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QLineEdit* search = picker->searchEdit();
        search->setFocus();

        struct Step {
            const char* typed;
            Qt::Key key;
            std::vector<std::uint16_t> chosen;
        };
        // The chosen ids are the total after each step, not the ids added by that step.
        const Step steps[] = {
            {"Person 12", Qt::Key_Return, {2}},
            {"", Qt::Key_Return, {2}},         // an empty search adds nothing
            {"nobody", Qt::Key_Enter, {2}},    // nor does one without a match
            {"car", Qt::Key_Enter, {2, 3}},    // the keypad's Enter adds too
        };
        for (const Step& step : steps) {
            // The search is cleared first, so each step types into an empty edit.
            search->clear();
            QTest::keyClicks(search, step.typed);
            // Keypad Enter is sent with KeypadModifier, as the keyboard delivers it.
            QTest::keyClick(search, step.key, step.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QCOMPARE(picker->chosenIds(), step.chosen);
            QVERIFY(search->hasFocus());
            QCOMPARE(accepted.count(), 0);
            QVERIFY(dialog.isVisible());
        }
        // Added from the search: the search is empty and nothing is selected,
        // so a second Enter adds nothing more.
        QVERIFY(search->text().isEmpty());
        QVERIFY(picker->selectedRows(Side::Candidates).empty());
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(picker->chosenIds(), (std::vector<std::uint16_t>{2, 3}));
        QCOMPARE(accepted.count(), 0);
    }

    void aDoubleClickMovesOneRowEachWay() {
        testing::ScriptedPrompt prompt;
        TwoListPicker picker(pickerTexts(), prompt);
        picker.setRows({row(1, "a", ""), row(2, "b", "")}, {});
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QSignalSpy changed(&picker, &TwoListPicker::chosenChanged);
        QTableView* candidates = picker.view(Side::Candidates);
        // Without sorting, candidate row 1 is "b", id 2.
        doubleClick(candidates, 1);
        QCOMPARE(picker.chosenIds(), std::vector<std::uint16_t>{2});
        // One chosenChanged for the whole double-click shows the first click did not move a row.
        QCOMPARE(changed.count(), 1);
        QTableView* chosen = picker.view(Side::Chosen);
        doubleClick(chosen, 0);
        QVERIFY(picker.chosenIds().empty());
        // With the chosen list empty Remove is disabled, and Add is enabled again.
        QVERIFY(!picker.deleteButton()->isEnabled());
        QVERIFY(picker.addButton()->isEnabled());
    }

    void anAddBeyondTheLimitIsRefusedWithItsMessage() {
        testing::ScriptedPrompt prompt;
        TwoListPicker picker(pickerTexts(), prompt);
        // With this rule two rows may be chosen and three may not, as the steps below show.
        picker.setLimitRule({2, false, 10});
        picker.setRows({row(1, "a", ""), row(2, "b", ""), row(3, "c", "")}, {});
        for (int at = 0; at < 3; ++at)
            picker.view(Side::Candidates)->selectionModel()->select(
                picker.view(Side::Candidates)->model()->index(at, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The three selected rows are refused together: none is added and the limit message is
        // shown once.
        QVERIFY(!picker.addSelected());
        QCOMPARE(prompt.shown, QStringList{"over the limit"});
        QVERIFY(picker.chosenIds().empty());
        // After each add, candidate row 0 is the next remaining row, so the same index is selected
        // twice.
        picker.selectRow(Side::Candidates, 0);
        QVERIFY(picker.addSelected());
        picker.selectRow(Side::Candidates, 0);
        QVERIFY(picker.addSelected());
        // With two chosen the limit is reached, so Add is disabled without waiting for a refusal.
        QVERIFY(!picker.addButton()->isEnabled());  // the limit is reached
        // Lifting the limit enables Add again while the two rows stay chosen.
        picker.setLimitLifted(true);
        QVERIFY(picker.addButton()->isEnabled());
    }

    void aRefusedRowNamesTheDirection() {
        testing::ScriptedPrompt prompt;
        TwoListPicker picker(pickerTexts(), prompt);
        picker.setRows({row(1, "a", "")}, {row(2, "b", "")});
        // The rule refuses every id in both directions, so each move gives the message for its own
        // side.
        picker.setRowRule([](std::uint16_t, Side) { return false; });
        picker.selectRow(Side::Candidates, 0);
        QVERIFY(!picker.addSelected());
        picker.selectRow(Side::Chosen, 0);
        QVERIFY(!picker.deleteSelected());
        // The messages come in the order of the attempts, add first and remove second.
        QCOMPARE(prompt.shown, (QStringList{"cannot add", "cannot remove"}));
    }

    void readOnlyMovesNothing() {
        testing::ScriptedPrompt prompt;
        TwoListPicker picker(pickerTexts(), prompt);
        picker.setRows({row(1, "a", "")}, {});
        // Read-only disables Add, keeps addSelected from moving a selected row and makes the
        // search edit read-only too.
        picker.setReadOnly(true);
        QVERIFY(!picker.addButton()->isEnabled());
        picker.selectRow(Side::Candidates, 0);
        QVERIFY(!picker.addSelected());
        QVERIFY(picker.searchEdit()->isReadOnly());
    }
};

// QTEST_MAIN builds the application object that the widget tests need.
QTEST_MAIN(TwoListPickerTest)
#include "two_list_picker_test.moc"
