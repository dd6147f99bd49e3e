/*
 * Lists the CSV import modes held in modes_, where the first count_ entries are in use and
 * modes_.size() is the capacity, and lets the user add, edit and delete them. Adding and editing
 * go through the editor callback, which returns the edited mode or nothing when cancelled. Each
 * change rebuilds the list with refill, which reselects a row and refreshes the buttons. Deleting
 * shifts later entries down one slot and resets the freed slot.
 */
#include "zentorix/gui/import_modes_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "zentorix/ids/string_id.h"

namespace zentorix::gui {

ImportModesDialog::ImportModesDialog(const Modes& modes, std::size_t count, const TextLookup& texts,
                                     core::Prompt& prompt, ImportModeEditor editor, QWidget* parent)
    : QDialog(parent), modes_(modes), count_(count), texts_(texts), prompt_(prompt), editor_(std::move(editor)) {
    setWindowTitle(texts_(StringId::CsvImportFieldsTitle));
    auto* label = new QLabel(texts_(StringId::ImportModesLabel), this);
    list_ = new QListWidget(this);
    label->setBuddy(list_);
    add_ = new QPushButton(texts_(StringId::AddImportModeButton), this);
    edit_ = new QPushButton(texts_(StringId::EditButton), this);
    delete_ = new QPushButton(texts_(StringId::DeleteImportModeButton), this);
    auto* side = new QVBoxLayout;
    side->addWidget(add_);
    side->addWidget(edit_);
    side->addWidget(delete_);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 1);
    middle->addLayout(side);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(texts_(StringId::OkButton), QDialogButtonBox::AcceptRole);
    buttons->addButton(texts_(StringId::CancelButton), QDialogButtonBox::RejectRole);
    help_ = buttons->addButton(texts_(StringId::HelpButton), QDialogButtonBox::HelpRole);
    // Help only emits the context; the dialog stays open.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { emit helpRequested(kImportModesHelpContext); });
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
    // Clamps into range: after the last of three modes is deleted, row 2 becomes row 1.
    if (count_ > 0) list_->setCurrentRow(std::clamp(selectRow, 0, static_cast<int>(count_) - 1));
    updateButtons();
}

void ImportModesDialog::updateButtons() {
    const bool any = count_ > 0 && list_->currentRow() >= 0;
    edit_->setEnabled(any);
    delete_->setEnabled(any);
    add_->setEnabled(true);
    // With no modes, Add is the only useful button, so it takes focus.
    if (count_ == 0) add_->setFocus();
}

void ImportModesDialog::add() {
    // When every slot is in use, a warning is shown and no editor opens.
    if (count_ >= modes_.size()) {
        prompt_.message(texts_(StringId::ImportModeLimitReached), core::PromptButtons::Ok, core::PromptIcon::Warning);
        return;
    }
    // A new mode starts from default values; a cancelled editor adds nothing.
    std::optional<settings::CsvImportMode> mode = editor_(this, settings::CsvImportMode{});
    if (!mode) return;
    modes_[count_++] = *mode;
    // Selects the newly appended mode.
    refill(static_cast<int>(count_) - 1);
}

void ImportModesDialog::edit() {
    int row = list_->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= count_) return;
    std::optional<settings::CsvImportMode> mode = editor_(this, modes_[static_cast<std::size_t>(row)]);
    if (!mode) return;
    modes_[static_cast<std::size_t>(row)] = *mode;
    refill(row);
}

void ImportModesDialog::remove() {
    int row = list_->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= count_) return;
    // Closes the gap by shifting later modes down one slot, keeping the used entries contiguous.
    for (std::size_t i = static_cast<std::size_t>(row); i + 1 < count_; ++i) modes_[i] = modes_[i + 1];
    modes_[--count_] = settings::CsvImportMode{};  // a cleared entry holds the defaults
    refill(row);
}

}  // namespace zentorix::gui
