/*
 * Builds the dialog that moves entries between the candidates and one favourites list's members
 * through a TwoListPicker. Each entry row becomes a picker row with four texts, and the icon is
 * chosen from the id alone. Both sides start sorted like the main list when it sorts by one of the
 * picker's columns. After the dialog closes, members() and candidates() read the result back from
 * the picker. Picking one candidate by hand during a typed search clears the search text.
 */
#include "zentorix/gui/favourite_members_dialog.h"

#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "zentorix/core/entry_id.h"
#include "zentorix/favourites/favourites_edit.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/list/kind_images.h"
#include "zentorix/picker/two_list_picker.h"

namespace zentorix::gui {

namespace {

// Name, reading, fax number, company 1: the picker's text columns.
constexpr int kItems[] = {2, 3, 5, 4};
// The fax number item: group rows show the group fax text in its place.
constexpr int kFaxItem = 5;

// Builds one picker row per entry, in the same order, with its texts in kItems order.
std::vector<picker::PickerRow> pickerRows(const std::vector<list::EntryRow>& rows, const QString& groupFax) {
    std::vector<picker::PickerRow> shown;
    shown.reserve(rows.size());
    for (const list::EntryRow& row : rows) {
        picker::PickerRow pickerRow{row.id, {}};
        for (int item : kItems) {
            pickerRow.texts.push_back(item == kFaxItem && row.isGroup() ? groupFax : row.text(item));
        }
        shown.push_back(std::move(pickerRow));
    }
    return shown;
}

}  // namespace

FavouriteMembersDialog::FavouriteMembersDialog(const TextLookup& texts, const QString& language, int list,
                                               std::vector<list::EntryRow> candidates,
                                               std::vector<list::EntryRow> members,
                                               std::vector<std::uint16_t> memberOrder, core::Prompt& prompt,
                                               FavouriteListSort sort, QWidget* parent)
    : QDialog(parent),
      picker_(new picker::TwoListPicker(
          picker::entryPickerTexts(texts, StringId::EntriesInNoListLabel, StringId::MembersOfThisListLabel, true),
          prompt, this)),
      help_(new QPushButton(texts(StringId::HelpButton), this)) {
    setObjectName(QStringLiteral("favouriteMembersDialog"));
    QString caption = texts(favouritesListCaption(list));
    setWindowTitle(favourites::memberDialogTitle(language, texts(StringId::FavouritesMembersTitle), caption, caption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Groups have no fax number of their own, so the group text is shown in parentheses in that
    // column.
    QString groupFax = QStringLiteral("(%1)").arg(texts(StringId::GroupFaxNumberText));
    picker_->setRows(pickerRows(candidates, groupFax), pickerRows(members, groupFax), std::move(memberOrder));
    // Both kinds share these lists: the picture tells a group from a person.
    picker_->setIcons([individual = list::individualEntryIcon(), group = list::groupEntryIcon()](std::uint16_t id) {
        return core::isGroupId(id) ? group : individual;
    });
    // The lists start sorted as the main list when it sorts by one of their columns.
    for (int column = 0; column < static_cast<int>(std::size(kItems)); ++column) {
        if (kItems[column] != sort.item) continue;
        picker_->sortBy(picker::Side::Candidates, column, sort.ascending);
        picker_->sortBy(picker::Side::Chosen, column, sort.ascending);
    }

    auto* description = new QLabel(texts(StringId::FavouritesMembersExplanation), this);
    description->setObjectName(QStringLiteral("control1204"));
    description->setWordWrap(true);
    help_->setObjectName(QStringLiteral("control1142"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(texts(StringId::OkButton), QDialogButtonBox::AcceptRole);
    buttons->addButton(texts(StringId::CancelButton), QDialogButtonBox::RejectRole);
    buttons->addButton(help_, QDialogButtonBox::HelpRole);
    // setAutoDefault(false) keeps OK from becoming the default button when it gets the focus.
    ok->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help_, &QPushButton::clicked, this, [this] { emit helpRequested(kFavouriteMembersHelpContext); });
    // Only the candidates side is watched, because the search edit works on that side.
    connect(picker_->view(picker::Side::Candidates)->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FavouriteMembersDialog::candidateSelectionChanged);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addWidget(picker_, 1);
    layout->addWidget(buttons);
    resize(620, 560);
    // The focus starts in the search edit, so typing searches right away.
    picker_->searchEdit()->setFocus();
}

std::vector<std::uint16_t> FavouriteMembersDialog::members() const {
    return picker_->chosenIds();
}

std::vector<std::uint16_t> FavouriteMembersDialog::candidates() const {
    return picker_->candidateIds();
}

void FavouriteMembersDialog::candidateSelectionChanged() {
    // Typing moves the selection itself; a row the user picks ends that search.
    QLineEdit* search = picker_->searchEdit();
    // Nothing happens while the picker is moving the selection for typed text, or when there is no
    // search text to clear.
    if (picker_->selectingBySearch() || search->text().isEmpty()) return;
    // Only a selection of exactly one candidate ends the search; a wider selection keeps the text.
    if (picker_->selectedRows(picker::Side::Candidates).size() == 1) search->clear();
}

}  // namespace zentorix::gui
