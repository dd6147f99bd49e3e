/*
 * Builds and runs the group entry sheet. The general page holds name, reading, favourites list,
 * the lift-limit box and a view of the members, and the members page holds a two-list picker.
 * Members are chosen only in the picker: chosenChanged keeps edited_.members current, and
 * returning to the general page rebuilds the member view from the picker's rows under the view's
 * own sort. Both lift-limit boxes and the picker are kept in step through setLimitLifted. accept
 * converts the texts to code-page bytes, runs the group checks, then hands a copy to the save
 * callback and keeps that copy only when the save succeeds.
 */
#include "zentorix/group/group_entry_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "zentorix/core/entry/entry_rules.h"
#include "zentorix/fields/favourites_combo.h"
#include "zentorix/fields/limited_edit.h"
#include "zentorix/core/group/member_rows.h"
#include "zentorix/icons/entry_pictures.h"
#include "zentorix/list/record_text.h"
#include "zentorix/language/mnemonic_text.h"
#include "zentorix/picker/two_list_picker.h"

namespace zentorix::group {

namespace {

using core::group::kMemberCapacity;
using core::group::kMemberLimit;
using picker::Side;

// Zero-fills the fixed record field and copies at most N-1 bytes, so a terminating zero always
// remains; longer bytes are cut without notice.
template <std::size_t N>
void setRecordText(char (&buffer)[N], const std::string& bytes) {
    std::memset(buffer, 0, N);
    std::memcpy(buffer, bytes.data(), std::min(bytes.size(), N - 1));
}

// The column of the member lists that shows the main list's sort item.
int columnOfItem(int item) {
    const auto* begin = std::begin(core::group::kMemberListItems);
    const auto* end = std::end(core::group::kMemberListItems);
    const auto* found = std::find(begin, end, item);
    // The item's position in kMemberListItems is the column. An item that is not listed gives -1,
    // which the callers turn into column 0, ascending.
    return found == end ? -1 : static_cast<int>(found - begin);
}

}  // namespace

GroupEntrySheet::GroupEntrySheet(GroupSheetSetup setup, const TextLookup& texts, core::Prompt& prompt,
                                 QWidget* parent)
    : QDialog(parent),
      setup_(std::move(setup)),
      texts_(texts),
      prompt_(prompt),
      edited_(setup_.opened),
      limitLifted_(setup_.opened.limitLifted),
      tabs_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("groupEntrySheet"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The basic page must be built first, because buildMemberPage also sets up liftBasic_. Both
    // pages must exist before the connections and fills below, which use name_, memberView_ and
    // picker_.
    tabs_->addTab(buildBasicPage(), texts_(StringId::GroupSheetGeneralTab));
    tabs_->addTab(buildMemberPage(), texts_(StringId::GroupSheetMembersTab));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(texts_(StringId::OkButton), QDialogButtonBox::AcceptRole)->setObjectName("groupSheetOk");
    buttons->addButton(texts_(StringId::CancelButton), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(texts_(StringId::HelpButton), QDialogButtonBox::HelpRole);
    help->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &GroupEntrySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GroupEntrySheet::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (setup_.showHelp)
            setup_.showHelp(tabs_->currentIndex() == 0 ? kGroupGeneralHelpContext : kGroupMembersHelpContext);
    });
    // Returning to the general page refreshes its member view from the picker, whose choice may
    // have changed on the members page.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0) fillMemberView();
    });
    connect(name_, &QLineEdit::textChanged, this, [this] { updateTitle(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    // The currentChanged connection was made after the tabs were added, so the first fill is done
    // here.
    fillMemberView();
    updateTitle();
    resize(640, 560);
    name_->setFocus();
}

QWidget* GroupEntrySheet::buildBasicPage() {
    auto* page = new QWidget;
    const GroupRecord& record = setup_.opened.record;

    // regMonthDay holds the month in its high byte and the day in its low byte, so 0x0C1F shows as
    // month 12, day 31.
    date_ = new QLabel(QString::asprintf("%04d/%02d/%02d", record.regYear, record.regMonthDay >> 8,
                                         record.regMonthDay & 0xFF));
    date_->setObjectName("dateValue");
    name_ = new QLineEdit(list::recordText(record.name));
    name_->setObjectName("groupName");
    fields::limitEdit(name_, core::entry::RecordField::Name, texts_);
    reading_ = new QLineEdit(list::recordText(record.reading));
    reading_->setObjectName("groupReading");
    fields::limitEdit(reading_, core::entry::RecordField::Reading, texts_);
    favourites_ = new QComboBox;
    favourites_->setObjectName("favourites");
    // record.favourite selects its list; a number that is not offered falls back to the no-list
    // item.
    fields::fillFavouritesCombo(favourites_, setup_.favouriteNames, record.favourite, texts_);
    liftBasic_ = new QCheckBox(texts_(StringId::AllowMoreThan50MembersCheck));
    liftBasic_->setObjectName("liftLimit");

    memberView_ = new QTreeWidget;
    memberView_->setObjectName("memberView");
    memberView_->setRootIsDecorated(false);
    memberView_->setUniformRowHeights(true);
    memberView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    memberView_->setHeaderLabels({QString(), texts_(StringId::NameColumn), texts_(StringId::NicknameColumn),
                                  texts_(StringId::FaxNumberColumn), texts_(StringId::Company1Column)});
    memberView_->header()->setSectionsMovable(false);
    memberView_->header()->setStretchLastSection(true);
    memberView_->setColumnWidth(0, 25);
    for (int column = 1; column <= 3; ++column) memberView_->setColumnWidth(column, 140);
    memberView_->header()->setSectionsClickable(true);
    memberView_->header()->setSortIndicatorShown(true);
    // Title clicks sort only this view and leave the picker's order as it is.
    connect(memberView_->header(), &QHeaderView::sectionClicked, this, &GroupEntrySheet::memberTitleClicked);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // The picture tells at once whether the group was opened with its limit lifted.
    picture_ = new QLabel;
    picture_->setObjectName("groupPicture");
    picture_->setPixmap(
        icons::groupPicture(setup_.opened.limitLifted).pixmap(QSize(48, 48), picture_->devicePixelRatioF()));
    form->addRow(picture_);
    // A caption of a value, not of a field: no buddy, no key.
    form->addRow(new QLabel(texts_(StringId::DateOfEntryCaption)), date_);
    form->addRow(texts_(StringId::GroupNameLabel), name_);
    form->addRow(texts_(StringId::NicknameLabel), reading_);
    form->addRow(texts_(StringId::FavouritesLabel), favourites_);
    form->addRow(QString(), liftBasic_);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    auto* membersLabel = new QLabel(texts_(StringId::GroupMembersLabel));
    membersLabel->setBuddy(memberView_);
    layout->addWidget(membersLabel);
    layout->addWidget(memberView_, 1);

    QWidget::setTabOrder(name_, reading_);
    QWidget::setTabOrder(reading_, favourites_);
    QWidget::setTabOrder(favourites_, liftBasic_);
    QWidget::setTabOrder(liftBasic_, memberView_);
    // An old-format group opens read-only: name, reading and favourite cannot change, and the
    // picker is also made read-only below.
    if (setup_.oldFormat) {
        name_->setReadOnly(true);
        reading_->setReadOnly(true);
        favourites_->setEnabled(false);
    }
    connect(favourites_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        // The item data is the list number, with 0 for no list.
        edited_.record.favourite = static_cast<uint8_t>(favourites_->currentData().toInt());
    });
    return page;
}

QWidget* GroupEntrySheet::buildMemberPage() {
    auto* page = new QWidget;
    liftMembers_ = new QCheckBox(texts_(StringId::AllowMoreThan50MembersCheck));
    liftMembers_->setObjectName("memberPageLiftLimit");

    picker::PickerTexts pickerTexts = picker::entryPickerTexts(texts_, StringId::IndividualEntriesLabel,
                                                               StringId::GroupMembersLabel, true);
    pickerTexts.overLimit = texts_(StringId::GroupMemberLimitReached);
    pickerTexts.overCapacity = texts_(StringId::GroupMemberCapacityReached);
    picker_ = new picker::TwoListPicker(pickerTexts, prompt_, page);
    picker_->setIcon(setup_.individualIcon);
    // The picker gets the member limit, the current lift state and the capacity. Later,
    // setLimitLifted changes only the lift state.
    picker_->setLimitRule({kMemberLimit, limitLifted_, kMemberCapacity});

    // Members go below, in member order; members without a row (entries
    // that cannot be shown) stay in the member list all the same.
    std::vector<picker::PickerRow> candidates, chosen;
    std::vector<std::uint16_t> members = setup_.opened.members;
    // A sorted copy lets each individual be tested by binary search. Splitting n rows over m
    // members then costs about n log m instead of n times m.
    std::vector<std::uint16_t> sorted = members;
    std::sort(sorted.begin(), sorted.end());
    for (picker::PickerRow& row : setup_.individuals) {
        if (std::binary_search(sorted.begin(), sorted.end(), row.id)) {
            chosen.push_back(std::move(row));
        } else {
            candidates.push_back(std::move(row));
        }
    }
    // The rows were moved out above, so the list is cleared instead of being left with moved-from
    // rows.
    setup_.individuals.clear();
    // A member listed twice in a damaged group is shown once.
    std::vector<std::uint16_t> order;
    for (std::uint16_t id : members) {
        // Only the first place of each id is kept: members 7, 3, 7 give the order 7, 3.
        if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
    }
    picker_->setRows(std::move(candidates), std::move(chosen), std::move(order));
    const int column = columnOfItem(setup_.sortItem);
    // With no known sort item, both sides sort by column 0 ascending; otherwise they use the
    // item's column in the main list's direction. The member view starts from the same sort.
    picker_->sortBy(Side::Candidates, std::max(column, 0), column >= 0 ? setup_.ascending : true);
    picker_->sortBy(Side::Chosen, std::max(column, 0), column >= 0 ? setup_.ascending : true);
    memberSort_ = {std::max(column, 0), column >= 0 ? setup_.ascending : true};
    picker_->setReadOnly(setup_.oldFormat);
    connect(picker_, &picker::TwoListPicker::chosenChanged, this,
            [this] { edited_.members = picker_->chosenIds(); });
    // Set here as well, so that edited_.members matches the picker before anything is changed.
    edited_.members = picker_->chosenIds();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(liftMembers_);
    layout->addWidget(picker_, 1);

    // The box is offered only for a group opened with the limit in force.
    for (QCheckBox* box : {liftBasic_, liftMembers_}) {
        box->setChecked(limitLifted_);
        box->setVisible(!setup_.opened.limitLifted);
        // An old-format group shows the box but cannot change it.
        box->setEnabled(!setup_.opened.limitLifted && !setup_.oldFormat);
        // clicked comes only from the user, so the setChecked calls in setLimitLifted do not
        // re-enter it.
        connect(box, &QCheckBox::clicked, this, [this](bool checked) { setLimitLifted(checked); });
    }
    return page;
}

void GroupEntrySheet::setLimitLifted(bool lifted) {
    limitLifted_ = lifted;
    edited_.limitLifted = lifted;
    // Both boxes follow whichever one was clicked, with their signals blocked while they are set.
    for (QCheckBox* box : {liftBasic_, liftMembers_}) {
        QSignalBlocker block(box);
        box->setChecked(lifted);
    }
    picker_->setLimitLifted(lifted);
}

void GroupEntrySheet::memberTitleClicked(int section) {
    // Section 0 is the icon column and does not sort.
    if (section < 1) return;
    const int column = section - 1;
    // Clicking the sorted column again reverses the direction, and another column starts
    // ascending. The view's sections sit one to the right of the picker's columns, hence section -
    // 1.
    memberSort_ = {column, memberSort_.column == column ? !memberSort_.ascending : true};
    fillMemberView();
}

void GroupEntrySheet::fillMemberView() {
    memberView_->clear();
    // The page's own copy of the members, sorted by its own title clicks.
    const picker::PickerRows& chosen = picker_->rows();
    std::vector<picker::PickerRow> members;
    for (std::size_t at = 0; at < chosen.rowCount(Side::Chosen); ++at) members.push_back(chosen.row(Side::Chosen, at));
    // The sort runs on a separate PickerRows, so the picker's own chosen order is left untouched.
    picker::PickerRows rows(chosen.columnCount());
    rows.setRows({}, std::move(members));
    rows.sort(Side::Chosen, memberSort_.column, memberSort_.ascending);
    // Adding 1 maps the picker column back to the view's section past the icon column.
    memberView_->header()->setSortIndicator(memberSort_.column + 1,
                                            memberSort_.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    for (std::size_t at = 0; at < rows.rowCount(Side::Chosen); ++at) {
        const picker::PickerRow& row = rows.row(Side::Chosen, at);
        // The empty first text leaves column 0 free for the icon.
        QStringList texts{QString()};
        for (const QString& text : row.texts) texts << text;
        auto* item = new QTreeWidgetItem(memberView_, texts);
        item->setIcon(0, setup_.individualIcon);
    }
}

void GroupEntrySheet::updateTitle() {
    // Open gets the properties suffix; every other mode gets the new-group suffix.
    StringId suffix = setup_.mode == GroupSheetMode::Open ? StringId::GroupSheetPropertiesSuffix
                                                          : StringId::GroupSheetNewSuffix;
    setWindowTitle(name_->text() + texts_(suffix));
}

void GroupEntrySheet::refuse(StringId message) {
    prompt_.message(texts_(message), core::PromptButtons::Ok, core::PromptIcon::Warning);
    // Every refusal brings the general page forward with the name focused.
    tabs_->setCurrentIndex(0);
    name_->setFocus(Qt::OtherFocusReason);
}

std::optional<std::string> GroupEntrySheet::takeText(QLineEdit* edit, StringId label, std::size_t limit) {
    // Only FieldProblem::None yields bytes. Any other problem is shown with the field's label and
    // limit, and that edit is focused on the general page.
    core::entry::FieldText taken = core::entry::fieldText(edit->text().toStdString(), limit);
    if (taken.problem == core::entry::FieldProblem::None) return std::move(taken.bytes);
    QString text = fields::fieldRefusal(texts_, label, taken.problem, limit);
    prompt_.message(text, core::PromptButtons::Ok, core::PromptIcon::Warning);
    tabs_->setCurrentIndex(0);
    edit->setFocus(Qt::OtherFocusReason);
    return std::nullopt;
}

void GroupEntrySheet::accept() {
    // The name is checked before the reading. The first field that fails is reported and focused,
    // and nothing after it is checked.
    auto name = takeText(name_, StringId::GroupNameLabel, core::entry::kNameLimit);
    if (!name) return;
    auto reading = takeText(reading_, StringId::NicknameLabel, core::entry::kReadingLimit);
    if (!reading) return;
    const std::vector<std::uint16_t> members = picker_->chosenIds();
    // The duplicate lookup is wrapped in a lambda, which leaves checkGroup to decide whether to
    // run it. Without findDuplicate, the lambda returns a default DuplicateScan.
    const auto check = core::group::checkGroup(limitLifted_, *name, members.size(), [&] {
        return setup_.findDuplicate ? setup_.findDuplicate(*name, *reading) : core::entry::DuplicateScan{};
    });
    switch (check) {
        case core::group::GroupCheck::LimitNotLifted:
            refuse(StringId::GroupLimitedTo50Members);
            return;
        case core::group::GroupCheck::NameMissing:
            refuse(StringId::GroupNameMissing);
            return;
        case core::group::GroupCheck::Duplicate:
            refuse(StringId::DuplicateGroup);
            return;
        case core::group::GroupCheck::NoMembers:
            // An empty group is saved only after the user confirms; any answer other than OK keeps
            // the sheet open.
            if (prompt_.message(texts_(StringId::SaveEmptyGroupQuestion), core::PromptButtons::OkCancel,
                                core::PromptIcon::Information) != core::PromptAnswer::Ok) {
                return;
            }
            break;
        case core::group::GroupCheck::Passed:
            break;
    }
    // The changes are built on a copy, so a refused save leaves edited_ as it was.
    core::group::GroupState edited = edited_;
    setRecordText(edited.record.name, *name);
    setRecordText(edited.record.reading, *reading);
    // The favourite, members and lift flag are read again from the widgets here, not taken from
    // what the connections stored.
    edited.record.favourite = static_cast<uint8_t>(favourites_->currentData().toInt());
    edited.members = members;
    edited.limitLifted = limitLifted_;
    // A refused write keeps the sheet and what was chosen; the save has said why.
    if (setup_.save && !setup_.save(edited)) return;
    edited_ = std::move(edited);
    // edited_ is set before the dialog closes, so edited() returns what was saved.
    QDialog::accept();
}

}  // namespace zentorix::group
