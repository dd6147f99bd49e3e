/*
 * Edits a fixed-capacity array of CSV import modes, held as a copy with a live count; slots past
 * the count hold default modes. Add, Edit, double-click and Delete change that copy, and the
 * editor callback supplies a mode's contents. After each change, refill rebuilds the list,
 * reselects a row and updates the buttons. The caller reads modes() and count() once the dialog is
 * accepted.
 */
#include "import_modes_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentorix::editing {

namespace {
constexpr int kTitle = 62213;
constexpr int kListLabel = 62208;
constexpr int kAdd = 62128;
constexpr int kEdit = 62108;
constexpr int kDelete = 62102;
constexpr int kOk = 62103;
constexpr int kCancel = 62104;
constexpr int kHelp = 62122;
constexpr int kTooManyModes = 63148;
}  // namespace

ImportModesDialog::ImportModesDialog(const Modes& modes, std::size_t count, const TextLookup& texts,
                                     app::Prompt& prompt, ImportModeEditor editor, QWidget* parent)
    : QDialog(parent), modes_(modes), count_(count), texts_(texts), prompt_(prompt), editor_(std::move(editor)) {
    setWindowTitle(texts_(kTitle));
    auto* label = new QLabel(texts_(kListLabel), this);
    list_ = new QListWidget(this);
    label->setBuddy(list_);
    add_ = new QPushButton(texts_(kAdd), this);
    edit_ = new QPushButton(texts_(kEdit), this);
    delete_ = new QPushButton(texts_(kDelete), this);
    auto* side = new QVBoxLayout;
    side->addWidget(add_);
    side->addWidget(edit_);
    side->addWidget(delete_);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 1);
    middle->addLayout(side);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(texts_(kOk), QDialogButtonBox::AcceptRole);
    buttons->addButton(texts_(kCancel), QDialogButtonBox::RejectRole);
    // Help is shown but cannot be pressed.
    buttons->addButton(texts_(kHelp), QDialogButtonBox::HelpRole)->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(middle, 1);
    layout->addWidget(buttons);

    connect(add_, &QPushButton::clicked, this, &ImportModesDialog::add);
    connect(edit_, &QPushButton::clicked, this, &ImportModesDialog::edit);
    connect(delete_, &QPushButton::clicked, this, &ImportModesDialog::remove);
    connect(list_, &QListWidget::itemDoubleClicked, this, &ImportModesDialog::edit);
    connect(list_, &QListWidget::currentRowChanged, this, &ImportModesDialog::updateButtons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Selects the first mode when there is one.
    refill(0);
}

void ImportModesDialog::refill(int selectRow) {
    list_->clear();
    for (std::size_t i = 0; i < count_; ++i) list_->addItem(QString::fromStdString(modes_[i].name));
    // The clamp keeps the selection inside 0..count-1; deleting the last of three modes (row 2)
    // leaves a count of 2, so refill(2) selects row 1.
    if (count_ > 0) list_->setCurrentRow(std::clamp(selectRow, 0, static_cast<int>(count_) - 1));
    updateButtons();
}

void ImportModesDialog::updateButtons() {
    // currentRow is -1 when nothing is selected, which disables Edit and Delete.
    const bool any = count_ > 0 && list_->currentRow() >= 0;
    edit_->setEnabled(any);
    delete_->setEnabled(any);
    add_->setEnabled(true);
    // With no modes, Add is the only action left, so it takes the focus.
    if (count_ == 0) add_->setFocus();
}

void ImportModesDialog::add() {
    // The array size is the capacity; a full list warns instead of opening the editor.
    if (count_ >= modes_.size()) {
        prompt_.message(texts_(kTooManyModes), app::PromptButtons::Ok, app::PromptIcon::Warning);
        return;
    }
    // A new mode starts from default values; cancelling the editor leaves the list unchanged.
    std::optional<settings::CsvImportMode> mode = editor_(this, settings::CsvImportMode{});
    if (!mode) return;
    modes_[count_++] = *mode;
    refill(static_cast<int>(count_) - 1);
}

void ImportModesDialog::edit() {
    int row = list_->currentRow();
    // Guards against having no selection, since the double-click and button paths both arrive
    // here.
    if (row < 0 || static_cast<std::size_t>(row) >= count_) return;
    std::optional<settings::CsvImportMode> mode = editor_(this, modes_[static_cast<std::size_t>(row)]);
    if (!mode) return;
    modes_[static_cast<std::size_t>(row)] = *mode;
    refill(row);
}

void ImportModesDialog::remove() {
    int row = list_->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= count_) return;
    // Shifts later modes down one slot. With count 4 and row 1, modes 2 and 3 move to slots 1 and
    // 2, slot 3 is reset and the count becomes 3. Row 1 then shows the mode that was in row 2.
    for (std::size_t i = static_cast<std::size_t>(row); i + 1 < count_; ++i) modes_[i] = modes_[i + 1];
    modes_[--count_] = settings::CsvImportMode{};  // a cleared entry holds the defaults
    refill(row);
}

}  // namespace zentorix::editing
