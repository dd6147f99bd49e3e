/*
 * Builds the dialog that picks the groups an entry belongs to, as a two-list picker of candidate
 * and chosen groups, and reads the result back through choice(). The constructor fills both lists
 * either from an earlier choice or from each group's own state. It then sets a rule, looked up by
 * group id, that decides which rows may move, and sorts both sides alike before adding the
 * buttons.
 */
#include "zentorix/entry/select_groups_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_map>

#include "zentorix/list/record_text.h"
#include "zentorix/picker/two_list_picker.h"

namespace zentorix::entry {

namespace {

using core::group::ChoosableGroup;
using picker::PickerRow;
using picker::Side;

// The display items the lists show: name, reading and fax number.
constexpr int kShownItems[] = {2, 3, 5};

}  // namespace

SelectGroupsDialog::SelectGroupsDialog(SelectGroupsInput input, const TextLookup& texts, core::Prompt& prompt,
                                       QWidget* parent)
    : QDialog(parent), input_(std::move(input)), picker_(nullptr) {
    setObjectName(QStringLiteral("selectGroupsDialog"));
    setWindowTitle(texts(StringId::SelectGroupsTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    picker::PickerTexts pickerTexts =
        picker::entryPickerTexts(texts, StringId::GroupsLabel, StringId::MemberOfLabel, false);
    pickerTexts.refusedAdd = texts(StringId::CannotAddToGroup);
    pickerTexts.refusedDelete = texts(StringId::CannotRemoveFromGroup);
    picker_ = new picker::TwoListPicker(pickerTexts, prompt, this);
    picker_->setIcon(input_.groupIcon);

    // Duplicate ids keep the first group, since emplace does not overwrite. The pointers point
    // into the member input_.groups, so they stay usable only while those groups are left
    // unchanged.
    std::unordered_map<std::uint16_t, const ChoosableGroup*> byId;
    for (const ChoosableGroup& group : input_.groups) byId.emplace(group.id, &group);
    auto rowOf = [&](const ChoosableGroup& group) {
        // The third text is input_.groupText for every group, filling the column that shows the
        // fax number for entries.
        return PickerRow{group.id, {list::recordText(group.record.name), list::recordText(group.record.reading), input_.groupText}};
    };
    std::vector<PickerRow> candidates, chosen;
    // A previous choice is restored as it was; ids it names that are not among the current groups
    // are dropped without any message.
    if (input_.previous) {
        for (std::uint16_t id : input_.previous->available)
            if (auto found = byId.find(id); found != byId.end()) candidates.push_back(rowOf(*found->second));
        for (std::uint16_t id : input_.previous->memberOf)
            if (auto found = byId.find(id); found != byId.end()) chosen.push_back(rowOf(*found->second));
    } else {
        // Otherwise groups already holding the entry start as chosen and other offered groups as
        // candidates, while a group that is neither appears in neither list.
        for (const ChoosableGroup& group : input_.groups) {
            if (group.holdsEntry) {
                chosen.push_back(rowOf(group));
            } else if (group.offered()) {
                candidates.push_back(rowOf(group));
            }
        }
    }
    picker_->setRows(std::move(candidates), std::move(chosen));
    // The map is captured by copy so the rule outlives this constructor. A row may move only when
    // its id is known and its group allows the change, whichever side it is on.
    picker_->setRowRule([byId](std::uint16_t id, Side) {
        auto found = byId.find(id);
        return found != byId.end() && found->second->mayChange();
    });
    // Sorted as the main list when it is sorted by a shown item, else by name.
    const auto* shown = std::find(std::begin(kShownItems), std::end(kShownItems), input_.sortItem);
    const bool followsMain = shown != std::end(kShownItems);
    const int column = followsMain ? static_cast<int>(shown - std::begin(kShownItems)) : 0;
    const bool ascending = followsMain ? input_.ascending : true;
    picker_->sortBy(Side::Candidates, column, ascending);
    picker_->sortBy(Side::Chosen, column, ascending);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(texts(StringId::OkButton), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("selectGroupsOk"));
    buttons->addButton(texts(StringId::CancelButton), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(texts(StringId::HelpButton), QDialogButtonBox::HelpRole);
    // Keeps Help from becoming the default button when it has focus, so Enter does not open help.
    help->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { emit helpRequested(kSelectGroupsHelpContext); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picker_, 1);
    layout->addWidget(buttons);
    resize(560, 520);
    picker_->searchEdit()->setFocus();
}

// The ids are read from the picker at the time of the call: the chosen ids first, then the ids
// still offered.
core::group::GroupChoice SelectGroupsDialog::choice() const {
    return {picker_->chosenIds(), picker_->candidateIds()};
}

}  // namespace zentorix::entry
