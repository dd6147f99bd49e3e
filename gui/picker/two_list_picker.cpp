/*
 * Builds the picker around one PickerRows that holds both lists; the two PickerListModels only
 * read it, and every change (setRows, a move, a sort) goes through rows_ before the affected model
 * is reset. Moves come from the buttons, double-clicks and the keys caught in eventFilter, and all
 * of them end in moveSelected, which shows a refusal through the prompt or else reselects rows,
 * updates the buttons and emits chosenChanged. The search selects the first candidate matching by
 * prefix, and the column widths are shared out again on every resize and show.
 */
#include "zentorix/picker/two_list_picker.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "picker_list_model.h"
#include "zentorix/fields/limited_edit.h"

namespace zentorix::picker {

namespace {

// The search edit takes 28 bytes.
constexpr std::size_t kSearchBytes = 28;

}  // namespace

// Only the labels, column titles and search hints are filled here; overLimit, overCapacity,
// refusedAdd and refusedDelete are left empty.
PickerTexts entryPickerTexts(const TextLookup& texts, StringId candidatesLabel, StringId chosenLabel,
                             bool withCompany) {
    PickerTexts shown;
    shown.searchLabel = texts(StringId::SearchBoxLabel);
    shown.candidatesLabel = texts(candidatesLabel);
    shown.chosenLabel = texts(chosenLabel);
    shown.addButton = texts(StringId::AddButton);
    shown.deleteButton = texts(StringId::RemoveButton);
    // Three titles, or four with the company column; their count becomes the column count of rows_
    // in the constructor.
    shown.columnTitles = {texts(StringId::NameColumn), texts(StringId::NicknameColumn),
                          texts(StringId::FaxNumberColumn)};
    if (withCompany) shown.columnTitles.push_back(texts(StringId::Company1Column));
    // The hint names the same byte limit that the constructor passes to limitEdit for the search
    // edit.
    shown.searchLimitHint = fields::limitHint(texts, kSearchBytes, false);
    shown.refusedCharacterHint = texts(StringId::FieldCharacterRefusedHint);
    return shown;
}

namespace {

// Width in pixels of the untitled icon column in both lists.
constexpr int kIconColumnWidth = 25;

}  // namespace

TwoListPicker::TwoListPicker(PickerTexts texts, core::Prompt& prompt, QWidget* parent)
    : QWidget(parent),
      texts_(std::move(texts)),
      prompt_(prompt),
      rows_(static_cast<int>(texts_.columnTitles.size())),
      search_(new QLineEdit(this)),
      candidateModel_(new PickerListModel(rows_, Side::Candidates, this)),
      chosenModel_(new PickerListModel(rows_, Side::Chosen, this)),
      candidates_(nullptr),
      chosen_(nullptr),
      add_(new QPushButton(texts_.addButton, this)),
      delete_(new QPushButton(texts_.deleteButton, this)) {
    candidateModel_->setColumnTitles(texts_.columnTitles);
    chosenModel_->setColumnTitles(texts_.columnTitles);
    candidates_ = makeView(candidateModel_, QStringLiteral("pickerCandidates"));
    chosen_ = makeView(chosenModel_, QStringLiteral("pickerChosen"));
    search_->setObjectName(QStringLiteral("pickerSearch"));
    fields::limitEdit(search_, kSearchBytes, texts_.searchLimitHint, texts_.refusedCharacterHint);
    add_->setObjectName(QStringLiteral("pickerAdd"));
    delete_->setObjectName(QStringLiteral("pickerDelete"));
    // Add points down and Delete points up because the chosen list sits below the candidates.
    add_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    delete_->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));

    auto* searchLabel = new QLabel(texts_.searchLabel, this);
    searchLabel->setBuddy(search_);
    auto* candidatesLabel = new QLabel(texts_.candidatesLabel, this);
    candidatesLabel->setBuddy(candidates_);
    auto* chosenLabel = new QLabel(texts_.chosenLabel, this);
    chosenLabel->setBuddy(chosen_);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(search_, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(add_);
    buttonRow->addWidget(delete_);
    buttonRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(searchRow);
    layout->addWidget(candidatesLabel);
    layout->addWidget(candidates_, 1);
    layout->addLayout(buttonRow);
    layout->addWidget(chosenLabel);
    layout->addWidget(chosen_, 1);

    setTabOrder(search_, candidates_);
    setTabOrder(candidates_, add_);
    setTabOrder(add_, delete_);
    setTabOrder(delete_, chosen_);

    // textChanged fires for changes by the user and by the picker alike, while textEdited fires
    // only for the user, hence the two separate connections.
    connect(search_, &QLineEdit::textChanged, this, &TwoListPicker::searchEdited);
    // The user emptying the search leaves nothing selected; the picker
    // emptying it (a sort) leaves the selection alone.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) selectRow(Side::Candidates, -1);
    });
    // The filter takes Enter and Delete on these three widgets before they or the dialog see them.
    search_->installEventFilter(this);
    candidates_->installEventFilter(this);
    chosen_->installEventFilter(this);
    connect(add_, &QPushButton::clicked, this, &TwoListPicker::addSelected);
    connect(delete_, &QPushButton::clicked, this, &TwoListPicker::deleteSelected);
    connect(candidates_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // Selecting just the clicked row first means a double-click inside a multiple selection
        // moves only that one row.
        if (!index.isValid() || readOnly_) return;
        selectRow(Side::Candidates, index.row());
        addSelected();
    });
    connect(chosen_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || readOnly_) return;
        selectRow(Side::Chosen, index.row());
        deleteSelected();
    });
    connect(candidates_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { titleClicked(Side::Candidates, section); });
    connect(chosen_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { titleClicked(Side::Chosen, section); });
    // Sets the buttons for the initial empty lists.
    updateButtons();
}

QTableView* TwoListPicker::makeView(PickerListModel* model, const QString& name) {
    auto* view = new QTableView(this);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets several rows move in one Add or Delete.
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    // Tab leaves the list instead of stepping between its cells, keeping the tab order set in the
    // constructor.
    view->setTabKeyNavigation(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionsClickable(true);
    // The sort indicator stays hidden until sortBy shows it for a sorted column.
    view->horizontalHeader()->setSortIndicatorShown(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // No horizontal bar because shareColumnWidths fits the columns to the width; the vertical bar
    // is always shown so that its width can always be subtracted.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setMinimumHeight(120);
    return view;
}

void TwoListPicker::setRows(std::vector<PickerRow> candidates, std::vector<PickerRow> chosenRows,
                            std::vector<std::uint16_t> chosenOrder) {
    rows_.setRows(std::move(candidates), std::move(chosenRows), std::move(chosenOrder));
    refreshViews();
    updateButtons();
}

void TwoListPicker::setIcon(const QIcon& icon) {
    setIcons([icon](std::uint16_t) { return icon; });
}

void TwoListPicker::setIcons(const std::function<QIcon(std::uint16_t id)>& iconOf) {
    candidateModel_->setIcons(iconOf);
    chosenModel_->setIcons(iconOf);
}

void TwoListPicker::setLimitRule(LimitRule rule) {
    rows_.setLimitRule(rule);
    updateButtons();
}

void TwoListPicker::setLimitLifted(bool lifted) {
    rows_.setLimitLifted(lifted);
    updateButtons();
}

void TwoListPicker::sortBy(Side side, int column, bool ascending) {
    rows_.sort(side, column, ascending);
    QHeaderView* header = view(side)->horizontalHeader();
    // A column below 0 hides the indicator; the header section is column + 1 because of the icon
    // column.
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0) header->setSortIndicator(column + 1, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    (side == Side::Candidates ? candidateModel_ : chosenModel_)->refresh();
}

void TwoListPicker::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // Read-only stops typing in the search, and updateButtons turns both buttons off.
    search_->setReadOnly(readOnly);
    updateButtons();
}

void TwoListPicker::refreshViews() {
    candidateModel_->refresh();
    chosenModel_->refresh();
}

std::vector<int> TwoListPicker::selectedRows(Side side) const {
    std::vector<int> rows;
    for (const QModelIndex& index : view(side)->selectionModel()->selectedRows()) rows.push_back(index.row());
    // Sorted into list order whatever order the rows were selected in, before they are handed to
    // rows_.move.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TwoListPicker::selectRow(Side side, int row) {
    QTableView* list = view(side);
    QItemSelectionModel* selection = list->selectionModel();
    // A negative row or one past the end clears the selection, which is how -1 deselects.
    if (row < 0 || row >= list->model()->rowCount()) {
        selection->clearSelection();
        return;
    }
    // Column 1, the first text column, becomes the current index; the whole row is selected with
    // it.
    QModelIndex index = list->model()->index(row, 1);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(index);
}

bool TwoListPicker::addSelected() {
    return moveSelected(Side::Candidates);
}

bool TwoListPicker::deleteSelected() {
    return moveSelected(Side::Chosen);
}

bool TwoListPicker::moveSelected(Side from) {
    if (readOnly_) return false;
    MoveResult result = rows_.move(from, selectedRows(from));
    const QString* message = nullptr;
    switch (result.refusal) {
        case MoveRefusal::None:
            break;
        // With nothing selected the call simply returns false, without any message.
        case MoveRefusal::NothingSelected:
            return false;
        case MoveRefusal::OverLimit:
            message = &texts_.overLimit;
            break;
        case MoveRefusal::OverCapacity:
            message = &texts_.overCapacity;
            break;
        case MoveRefusal::RefusedRow:
            message = from == Side::Candidates ? &texts_.refusedAdd : &texts_.refusedDelete;
            break;
    }
    // A refusal shows its warning and returns before any refresh, reselection or signal.
    if (message) {
        prompt_.message(*message, core::PromptButtons::Ok, core::PromptIcon::Warning);
        return false;
    }
    refreshViews();
    // The destination list selects the last row moved there, and the source list then selects the
    // row the result names, so either list is ready for the next move.
    selectRow(otherSide(from), result.lastMovedRow);
    selectRow(from, result.sourceRowToSelect);
    updateButtons();
    emit chosenChanged();
    return true;
}

void TwoListPicker::titleClicked(Side side, int section) {
    // Section 0, the icon column, does not sort.
    if (section < 1) return;
    const int column = section - 1;
    // Clicking the column already sorted reverses its order; any other column starts ascending.
    const bool ascending = rows_.sortColumn(side) == column ? !rows_.sortAscending(side) : true;
    sortBy(side, column, ascending);
    // The search matched in the old order and column; it starts afresh.
    search_->clear();
}

void TwoListPicker::searchEdited(const QString& text) {
    // An empty search selects nothing here; the textEdited handler clears the selection when the
    // user empties it.
    if (text.isEmpty()) return;
    // No match selects nothing, so that Add never moves a row the text
    // does not describe.
    searching_ = true;
    // A result outside the candidate rows, as for no match, makes selectRow clear the selection.
    selectRow(Side::Candidates, rows_.findPrefix(Side::Candidates, text));
    searching_ = false;
}

bool TwoListPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != search_ && watched != candidates_ && watched != chosen_))
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than the keypad passes the key on, so for example Shift+Enter is not
    // taken by the picker.
    if (key->modifiers() & ~(Qt::KeypadModifier)) return QWidget::eventFilter(watched, event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool remove = key->key() == Qt::Key_Delete;
    if (watched == search_ && enter) {
        // The user typed to find a row: Enter adds it, and never reaches the
        // dialog's default button.
        addFound();
        return true;
    }
    if (watched == candidates_ && enter) {
        // Taken here, so that Enter moves a row and does not end the dialog.
        moveByKey(Side::Candidates);
        return true;
    }
    // Delete is taken only on the chosen list, where it removes the selected rows.
    if (watched == chosen_ && remove) {
        moveByKey(Side::Chosen);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TwoListPicker::addFound() {
    // Enter in an empty search, or one with no match selected, moves nothing but is still consumed
    // by eventFilter.
    if (search_->text().isEmpty() || selectedRows(Side::Candidates).empty()) return;
    if (!moveSelected(Side::Candidates)) return;
    // Ready for the next name: the search starts afresh and nothing is
    // selected, so a second Enter adds nothing the user did not find.
    search_->clear();
    selectRow(Side::Candidates, -1);
}

void TwoListPicker::moveByKey(Side from) {
    if (!moveSelected(from)) return;
    // The keyboard stays in the list it works on, at the row that took the
    // moved one's place, so the next key moves the next row; once the list
    // is empty it goes where the rows went.
    QTableView* list = rows_.rowCount(from) > 0 ? view(from) : view(otherSide(from));
    list->setFocus(Qt::OtherFocusReason);
}

void TwoListPicker::updateButtons() {
    // The focus is noted before setEnabled, because disabling a focused button moves the focus
    // elsewhere.
    const bool hadFocus = add_->hasFocus() || delete_->hasFocus();
    const bool addOn = !readOnly_ && rows_.canAdd();
    const bool deleteOn = !readOnly_ && rows_.canDelete();
    QPushButton* focused = add_->hasFocus() ? add_ : delete_->hasFocus() ? delete_ : nullptr;
    add_->setEnabled(addOn);
    delete_->setEnabled(deleteOn);
    // A button that goes off hands the focus to the other one.
    if (hadFocus && focused && !focused->isEnabled()) {
        QPushButton* other = focused == add_ ? delete_ : add_;
        // When both buttons are off, the focus is left where Qt puts it.
        if (other->isEnabled()) other->setFocus(Qt::OtherFocusReason);
    }
}

void TwoListPicker::shareColumnWidths() {
    for (QTableView* list : {candidates_, chosen_}) {
        const int columns = rows_.columnCount();
        const int scrollBar = list->verticalScrollBar()->sizeHint().width();
        // The larger of the viewport width and the view width less scroll bar and frames is used,
        // covering a viewport that is not yet laid out.
        const int width = std::max(list->viewport()->width(), list->width() - scrollBar - 2 * list->frameWidth());
        list->setColumnWidth(0, kIconColumnWidth);
        // Example: width 425 minus the 25-pixel icon column over 4 columns gives 100 each; each
        // column is at least 40 wide even when that overflows the list.
        const int each = std::max((width - kIconColumnWidth) / columns, 40);
        for (int column = 1; column <= columns; ++column) list->setColumnWidth(column, each);
    }
}

void TwoListPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    shareColumnWidths();
}

void TwoListPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Widths are shared again once the picker is shown, when the views have their real sizes.
    shareColumnWidths();
}

}  // namespace zentorix::picker
