/*
 * Lets the user choose and order the display items shown as columns, keeping the working list in a
 * DisplayItemChoice. Each button or double-click asks choice_ to change. On success, fill()
 * rebuilds both lists from choice_ and selects the affected rows, then updateButtons() enables
 * each button from choice_'s can-queries. Reset calls the caller's callback at once, so its effect
 * stands even if the dialog is then cancelled. shownItems() gives the edited order.
 */
#include "zentorix/gui/show_fields_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "zentorix/ids/string_id.h"
#include "zentorix/list/entry_columns.h"

namespace zentorix::gui {

namespace {

QString controlName(ShowFieldsControl control) {
    return QStringLiteral("control%1").arg(static_cast<int>(control));
}

// Every push button is parented to the dialog and named control<n>, so Help becomes "control1190".
QPushButton* namedButton(const QString& text, ShowFieldsControl control, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(controlName(control));
    return button;
}

}  // namespace

ShowFieldsDialog::ShowFieldsDialog(const TextLookup& texts, const std::vector<int>& shown, std::function<void()> reset,
                                   QWidget* parent)
    : QDialog(parent),
      texts_(texts),
      choice_(shown),
      reset_(std::move(reset)),
      available_(new QListWidget(this)),
      shown_(new QListWidget(this)),
      add_(namedButton(texts(StringId::ShowFieldsAddButton), ShowFieldsControl::Add, this)),
      remove_(namedButton(texts(StringId::ShowFieldsRemoveButton), ShowFieldsControl::Remove, this)),
      up_(namedButton(texts(StringId::MoveUpButton), ShowFieldsControl::Up, this)),
      down_(namedButton(texts(StringId::MoveDownButton), ShowFieldsControl::Down, this)),
      resetButton_(namedButton(texts(StringId::ShowFieldsResetButton), ShowFieldsControl::Reset, this)),
      help_(namedButton(texts(StringId::HelpButton), ShowFieldsControl::Help, this)) {
    setObjectName(QStringLiteral("showFieldsDialog"));
    setWindowTitle(texts(StringId::ShowFieldsTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    available_->setObjectName(controlName(ShowFieldsControl::Available));
    shown_->setObjectName(controlName(ShowFieldsControl::Shown));

    auto* availableLabel = new QLabel(texts(StringId::AvailableFieldsLabel), this);
    availableLabel->setObjectName(controlName(ShowFieldsControl::AvailableLabel));
    availableLabel->setBuddy(available_);
    auto* shownLabel = new QLabel(texts(StringId::ShownFieldsLabel), this);
    shownLabel->setObjectName(controlName(ShowFieldsControl::ShownLabel));
    shownLabel->setBuddy(shown_);

    // The stretches keep Add and Remove centred between the lists. The grid holds the available
    // list in column 0, these buttons in 1, the shown list in 2, and Up and Down in 3.
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(add_);
    middle->addWidget(remove_);
    middle->addStretch();
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(up_);
    order->addWidget(down_);
    order->addStretch();

    auto* grid = new QGridLayout;
    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(shownLabel, 0, 2);
    grid->addWidget(available_, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(shown_, 1, 2);
    grid->addLayout(order, 1, 3);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(resetButton_, QDialogButtonBox::ResetRole);
    buttons->addButton(texts(StringId::OkButton), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(texts(StringId::CancelButton), QDialogButtonBox::RejectRole);
    buttons->addButton(help_, QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help_, &QPushButton::clicked, this, [this] { emit helpRequested(kShowFieldsHelpContext); });
    connect(add_, &QPushButton::clicked, this, &ShowFieldsDialog::add);
    connect(remove_, &QPushButton::clicked, this, &ShowFieldsDialog::remove);
    connect(up_, &QPushButton::clicked, this, [this] { move(true); });
    connect(down_, &QPushButton::clicked, this, [this] { move(false); });
    // add() and remove() read each list's current row, not the item passed with the double-click.
    connect(available_, &QListWidget::itemDoubleClicked, this, &ShowFieldsDialog::add);
    connect(shown_, &QListWidget::itemDoubleClicked, this, &ShowFieldsDialog::remove);
    connect(available_, &QListWidget::currentRowChanged, this, &ShowFieldsDialog::updateButtons);
    connect(shown_, &QListWidget::currentRowChanged, this, &ShowFieldsDialog::updateButtons);
    // Restores choice_'s defaults, calls the caller's reset immediately, then selects the first
    // row of each list.
    connect(resetButton_, &QPushButton::clicked, this, [this] {
        choice_.reset();
        if (reset_) reset_();
        fill(0, 0);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    fill(0, 0);
}

// Only the six push buttons map; the lists, labels and any other value give nullptr.
QPushButton* ShowFieldsDialog::button(ShowFieldsControl control) const {
    switch (control) {
        case ShowFieldsControl::Add:
            return add_;
        case ShowFieldsControl::Remove:
            return remove_;
        case ShowFieldsControl::Up:
            return up_;
        case ShowFieldsControl::Down:
            return down_;
        case ShowFieldsControl::Reset:
            return resetButton_;
        case ShowFieldsControl::Help:
            return help_;
        default:
            return nullptr;
    }
}

// Rebuilds both lists from choice_. Rows past either end are clamped, so row 5 in a three-item
// list becomes 2 and -1 becomes 0; an empty list keeps no current row.
void ShowFieldsDialog::fill(int shownRow, int availableRow) {
    auto fillList = [this](QListWidget* list, const std::vector<int>& items, int row) {
        // Blocking the list's signals keeps clear() and setCurrentRow() from calling
        // updateButtons() halfway through; it runs once at the end instead.
        QSignalBlocker blocker(list);
        list->clear();
        for (int item : items) {
            auto* entry = new QListWidgetItem(texts_(list::displayItemTitle(item)), list);
            entry->setData(Qt::UserRole, item);
        }
        if (list->count() > 0) list->setCurrentRow(std::clamp(row, 0, list->count() - 1));
    };
    fillList(shown_, choice_.shown(), shownRow);
    fillList(available_, choice_.available(), availableRow);
    updateButtons();
}

// Up, Down and Remove depend on the shown list's current row, which is -1 when that list is empty;
// Add also needs a selected available row.
void ShowFieldsDialog::updateButtons() {
    int row = shown_->currentRow();
    up_->setEnabled(choice_.canMoveUp(row));
    down_->setEnabled(choice_.canMoveDown(row));
    remove_->setEnabled(choice_.canRemove(row));
    add_->setEnabled(choice_.canAdd() && available_->currentRow() >= 0);
}

// choice_.add() returns the row the item got in the shown list, negative when nothing was added.
// The available row is kept and clamped if that list got shorter: taking the last of four items
// turns row 3 into 2.
void ShowFieldsDialog::add() {
    int availableRow = available_->currentRow();
    int row = choice_.add(availableRow);
    if (row >= 0) fill(row, availableRow);  // the available selection keeps its place
}

// Here the returned row is where the item landed in the available list. It becomes the available
// selection, while the shown selection stays at its old row, clamped.
void ShowFieldsDialog::remove() {
    int row = choice_.remove(shown_->currentRow());
    if (row >= 0) fill(shown_->currentRow(), row);
}

// The selection follows the moved item to the row choice_ returns; a negative result leaves both
// lists untouched.
void ShowFieldsDialog::move(bool up) {
    int row = up ? choice_.moveUp(shown_->currentRow()) : choice_.moveDown(shown_->currentRow());
    if (row >= 0) fill(row, available_->currentRow());
}

}  // namespace zentorix::gui
