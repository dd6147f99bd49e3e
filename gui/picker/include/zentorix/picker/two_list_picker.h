#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "zentorix/core/prompt.h"
#include "zentorix/language/text_lookup.h"
#include "zentorix/picker/picker_rows.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zentorix::picker {

class PickerListModel;

// What the picker shows and says, in the user's language.
struct PickerTexts {
    QString searchLabel;
    QString candidatesLabel;
    QString chosenLabel;
    QString addButton;
    QString deleteButton;
    std::vector<QString> columnTitles;  // one per text column
    QString overLimit;                  // an Add beyond the limit
    QString overCapacity;               // an Add beyond what the chosen side can hold
    QString refusedAdd;                 // the row rule refused an Add
    QString refusedDelete;              // the row rule refused a Delete
    QString searchLimitHint;            // typing past the search edit's bytes
    QString refusedCharacterHint;       // a character no phonebook text holds
};

// What every picker of entries says alike: the search label, Add and
// Remove, and the columns Name, Reading and Fax Number (and Company 1 when
// withCompany), with the labels of its two lists.
PickerTexts entryPickerTexts(const TextLookup& texts, StringId candidatesLabel, StringId chosenLabel,
                             bool withCompany);

// Two report lists, candidates above and the chosen ones below, with Add
// and Delete between them and a search box above the candidates. Typing
// selects the first candidate whose text in the sorted column begins with
// the typed text, ignoring case, kana type and width; Enter in the search
// adds the row found. A double-click moves one row, and so do Enter on a
// candidate and Delete on a chosen row; a column title sorts its list
// (again: the other way round) and empties the search. A search that
// matches no row leaves no row selected.
class TwoListPicker : public QWidget {
    Q_OBJECT
public:
    TwoListPicker(PickerTexts texts, core::Prompt& prompt, QWidget* parent = nullptr);

    PickerRows& rows() { return rows_; }
    const PickerRows& rows() const { return rows_; }
    // Fills both lists; see PickerRows::setRows.
    void setRows(std::vector<PickerRow> candidates, std::vector<PickerRow> chosenRows,
                 std::vector<std::uint16_t> chosenOrder = {});
    // One picture for every row, or one chosen by each row's id (a person
    // or a group where both kinds are listed).
    void setIcon(const QIcon& icon);
    void setIcons(const std::function<QIcon(std::uint16_t id)>& iconOf);
    void setLimitRule(LimitRule rule);
    void setLimitLifted(bool lifted);
    void setRowRule(PickerRows::RowRule rule) { rows_.setRowRule(std::move(rule)); }
    void sortBy(Side side, int column, bool ascending);
    // Read-only: the search edit takes no text and the buttons stay off.
    void setReadOnly(bool readOnly);

    std::vector<std::uint16_t> chosenIds() const { return rows_.chosenIds(); }
    std::vector<std::uint16_t> candidateIds() const { return rows_.candidateIds(); }

    // Add or Delete of the selected rows; false when refused (after the
    // message) or nothing was selected.
    bool addSelected();
    bool deleteSelected();
    // Selects the row of an id alone (-1 clears the selection).
    void selectRow(Side side, int row);
    std::vector<int> selectedRows(Side side) const;

    QLineEdit* searchEdit() const { return search_; }
    // True while the search moves the candidates' selection, so that a
    // listener can tell that from a row the user picked.
    bool selectingBySearch() const { return searching_; }
    QTableView* view(Side side) const { return side == Side::Candidates ? candidates_ : chosen_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }

signals:
    void chosenChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* makeView(PickerListModel* model, const QString& name);
    bool moveSelected(Side from);
    void moveByKey(Side from);
    void addFound();
    void titleClicked(Side side, int section);
    void searchEdited(const QString& text);
    void updateButtons();
    void refreshViews();
    void shareColumnWidths();

    PickerTexts texts_;
    core::Prompt& prompt_;
    PickerRows rows_;
    bool readOnly_ = false;
    bool searching_ = false;
    QLineEdit* search_;
    PickerListModel* candidateModel_;
    PickerListModel* chosenModel_;
    QTableView* candidates_;
    QTableView* chosen_;
    QPushButton* add_;
    QPushButton* delete_;
};

}  // namespace zentorix::picker
