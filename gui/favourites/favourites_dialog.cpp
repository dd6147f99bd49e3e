/*
 * Edits the names and members of the favourites lists held in a FavouritesEdit. The list box has
 * one row per list, from 1 to kListCount. Choosing a row shows that list's name and members. Name
 * edits are stored at once and refresh the row texts; member changes go through the injected
 * member editor; Reset clears a list after a Yes. Leaving a list and pressing OK both run the
 * edit's name check first, and on a problem the dialog returns to that list. QSignalBlocker keeps
 * row changes made in code from reaching rowChosen.
 */
#include "zentorix/gui/favourites_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "zentorix/ids/string_id.h"
#include "zentorix/list/record_text.h"
#include "zentorix/fields/limited_edit.h"

namespace zentorix::gui {

namespace {

// Object names are "control" followed by the enum's number.
QString controlName(FavouritesControl control) {
    return QStringLiteral("control%1").arg(static_cast<int>(control));
}

// The buddy lets the label's shortcut move the focus to its control.
QLabel* label(const QString& text, FavouritesControl control, QWidget* buddy, QWidget* parent) {
    auto* shown = new QLabel(text, parent);
    shown->setObjectName(controlName(control));
    shown->setBuddy(buddy);
    return shown;
}

}  // namespace

FavouritesDialog::FavouritesDialog(const TextLookup& texts, favourites::FavouritesEdit edit, FavouriteRowReader rows,
                                   FavouriteMemberEditor memberEditor, core::Prompt& prompt, FavouriteListSort sort,
                                   QWidget* parent)
    : QDialog(parent),
      texts_(texts),
      edit_(std::move(edit)),
      rows_(std::move(rows)),
      memberEditor_(std::move(memberEditor)),
      prompt_(prompt),
      lists_(new QListWidget(this)),
      name_(new QLineEdit(this)),
      editButton_(new QPushButton(texts(StringId::EditButton), this)),
      reset_(new QPushButton(texts(StringId::ResetFavouritesListButton), this)),
      help_(new QPushButton(texts(StringId::HelpButton), this)),
      members_(new FavouriteMemberList(static_cast<int>(FavouritesControl::Members), texts, sort, this)) {
    setObjectName(QStringLiteral("favouritesDialog"));
    setWindowTitle(texts(StringId::EditFavouritesTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lists_->setObjectName(controlName(FavouritesControl::Lists));
    lists_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The box fits every list without scrolling: font height + 4 per row, so a 16-pixel font gives
    // 20 pixels per list, plus two frame widths and 4 more pixels.
    int rowHeight = lists_->fontMetrics().height() + 4;
    lists_->setFixedHeight(rowHeight * favourites::kListCount + 2 * lists_->frameWidth() + 4);
    name_->setObjectName(controlName(FavouritesControl::Name));
    fields::limitEdit(name_, kFavouriteNameLength, texts);
    editButton_->setObjectName(controlName(FavouritesControl::Edit));
    reset_->setObjectName(controlName(FavouritesControl::Reset));
    help_->setObjectName(controlName(FavouritesControl::Help));
    members_->view()->setMinimumSize(480, 180);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(texts(StringId::OkButton), QDialogButtonBox::AcceptRole);
    buttons->addButton(texts(StringId::CancelButton), QDialogButtonBox::RejectRole);
    buttons->addButton(help_, QDialogButtonBox::HelpRole);
    ok->setDefault(true);
    // This goes to the overridden accept, so OK first checks the names.
    connect(buttons, &QDialogButtonBox::accepted, this, &FavouritesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help_, &QPushButton::clicked, this, [this] { emit helpRequested(kFavouritesHelpContext); });
    connect(editButton_, &QPushButton::clicked, this, &FavouritesDialog::editMembers);
    connect(reset_, &QPushButton::clicked, this, &FavouritesDialog::resetList);
    connect(lists_, &QListWidget::currentRowChanged, this, &FavouritesDialog::rowChosen);
    connect(name_, &QLineEdit::textEdited, this, &FavouritesDialog::nameEdited);

    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(editButton_);
    listButtons->addWidget(reset_);
    listButtons->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(label(texts(StringId::FavouritesListsLabel), FavouritesControl::ListsLabel, lists_, this), 0, 0, 1,
                    2);
    grid->addWidget(lists_, 1, 0, 1, 2);
    grid->addLayout(listButtons, 1, 2);
    grid->addWidget(label(texts(StringId::FavouritesListNameLabel), FavouritesControl::NameLabel, name_, this), 2, 0);
    grid->addWidget(name_, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(
        label(texts(StringId::FavouritesMembersLabel), FavouritesControl::MembersLabel, members_->view(), this));
    layout->addWidget(members_->view(), 1);
    layout->addWidget(buttons);
    // Top to bottom, as the controls stand.
    setTabOrder(lists_, editButton_);
    setTabOrder(editButton_, reset_);
    setTabOrder(reset_, name_);
    setTabOrder(name_, members_->view());

    // Row 0 is chosen with signals blocked, so rowChosen and its name check do not run yet; list 1
    // is then shown directly.
    fillListBox();
    {
        QSignalBlocker blocker(lists_);
        lists_->setCurrentRow(0);
    }
    showList(1);
    lists_->setFocus();
}

// Rebuilds every row from the edit's current names and keeps the chosen row, or row 0 if none was
// chosen. Signals are blocked, so clearing and refilling the box never calls rowChosen.
void FavouritesDialog::fillListBox() {
    QSignalBlocker blocker(lists_);
    int row = lists_->currentRow();
    lists_->clear();
    for (int list = 1; list <= favourites::kListCount; ++list) {
        lists_->addItem(favourites::listRowText(texts_(favouritesListCaption(list)), edit_.name(list),
                                                texts_(StringId::NoFavouritesList)));
    }
    lists_->setCurrentRow(row < 0 ? 0 : row);
}

void FavouritesDialog::showList(int list) {
    current_ = list;
    // Names are kept encoded in the edit and decoded only for the line edit. setText does not emit
    // textEdited, so showing a name does not store it again.
    name_->setText(list::decodeText(edit_.name(list)));
    // The rows come back in shownMembers order and setRows sorts them by the current key.
    members_->setRows(rows_(edit_.shownMembers(list)));
}

// On a name problem it warns, selects the offending list (row = list - 1), shows that list, clears
// the name when it is missing, puts the focus on the name and returns false.
bool FavouritesDialog::namesPass() {
    favourites::NameCheck check = edit_.check();
    if (check.problem == favourites::NameProblem::None) return true;
    prompt_.message(texts_(check.problem == favourites::NameProblem::Duplicate ? StringId::DuplicateFavouritesListName
                                                                               : StringId::FavouritesListNameMissing),
                    core::PromptButtons::Ok, core::PromptIcon::Warning);
    {
        QSignalBlocker blocker(lists_);
        lists_->setCurrentRow(check.list - 1);
    }
    showList(check.list);
    if (check.problem == favourites::NameProblem::Missing) name_->clear();
    name_->setFocus();
    return false;
}

void FavouritesDialog::rowChosen(int row) {
    // choosing_ drops a row change that arrives while an earlier one is still being handled, and
    // row -1 (no current row) is ignored. If the check fails, namesPass has already moved the box
    // to the offending list.
    if (choosing_ || row < 0) return;
    choosing_ = true;
    if (namesPass()) showList(row + 1);
    choosing_ = false;
}

void FavouritesDialog::nameEdited(const QString& text) {
    // Each edit is stored right away, and the box is refilled so the row text follows the typed
    // name.
    edit_.setTypedName(current_, text);
    fillListBox();
}

void FavouritesDialog::editMembers() {
    std::vector<std::uint16_t> members = edit_.shownMembers(current_);
    // List 0 gives the candidates.
    std::vector<std::uint16_t> candidates = edit_.shownMembers(0);
    // The editor receives both vectors. A missing editor or a false return leaves the edit
    // unchanged; on true the vectors go to takeBack.
    if (!memberEditor_ || !memberEditor_(current_, members, candidates)) return;
    edit_.takeBack(current_, std::move(members), std::move(candidates));
    members_->setRows(rows_(edit_.shownMembers(current_)));
}

void FavouritesDialog::resetList() {
    QString question = texts_(StringId::ResetFavouritesListQuestion);
    // The "[X]" marker in the question becomes the current list number.
    question.replace(QStringLiteral("[X]"), QString::number(current_));
    if (prompt_.message(question, core::PromptButtons::YesNo, core::PromptIcon::Question) != core::PromptAnswer::Yes) {
        return;
    }
    edit_.reset(current_);
    fillListBox();
    // After the reset, the members and name are cleared directly instead of being read back from
    // the edit.
    members_->setRows({});
    name_->clear();
}

void FavouritesDialog::accept() {
    // A failed name check keeps the dialog open on the offending list.
    if (!namesPass()) return;
    QDialog::accept();
}

}  // namespace zentorix::gui
