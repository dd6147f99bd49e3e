/*
 * A modal search dialog: the user types text, picks fields, and Start runs the search over the
 * store. startSearch checks the input, records the text in the search history kept in the settings
 * and rebuilds the combo from it, then calls findEntries. results_ holds the found ids after
 * accept, and is empty after an error or a cancel. Each control gets an object name derived from
 * its FindControl value.
 */
#include "zentorix/gui/find_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "zentorix/ids/string_id.h"
#include "zentorix/search/entry_search.h"
#include "zentorix/search/search_history.h"
#include "zentorix/fields/limited_edit.h"

namespace zentorix::gui {

namespace {

// The longest text a search takes from the combo.
constexpr int kSearchTextLimit = 1023;

QString controlName(FindControl control) {
    // Example: FindControl value 3 gives control3.
    return QStringLiteral("control%1").arg(static_cast<int>(control));
}

QCheckBox* fieldCheck(const QString& text, FindControl control, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(controlName(control));
    // Every field starts checked, so a new dialog searches all fields.
    box->setChecked(true);
    return box;
}

// "%d-%d" of the error message, filled with the operation and the step.
QString withNumbers(QString text, int first, int second) {
    // Fills the first %d with first and the second with second; with fewer placeholders the unused
    // numbers are dropped and the text is otherwise left as it is.
    for (int number : {first, second}) {
        qsizetype at = text.indexOf(QStringLiteral("%d"));
        if (at < 0) break;
        text.replace(at, 2, QString::number(number));
    }
    return text;
}

}  // namespace

FindDialog::FindDialog(const TextLookup& texts, settings::EditorSettings& settings, const core::StoreApi& store,
                       core::Prompt& prompt, QWidget* parent)
    : QDialog(parent),
      texts_(texts),
      settings_(settings),
      store_(store),
      prompt_(prompt),
      combo_(new QComboBox(this)),
      name_(fieldCheck(texts(StringId::SearchInNameCheck), FindControl::Name, this)),
      reading_(fieldCheck(texts(StringId::SearchInNicknameCheck), FindControl::Reading, this)),
      company_(fieldCheck(texts(StringId::SearchInCompanyCheck), FindControl::Company, this)),
      memo_(fieldCheck(texts(StringId::SearchInMemoCheck), FindControl::Memo, this)),
      numbers_(fieldCheck(texts(StringId::SearchInNumbersCheck), FindControl::Numbers, this)),
      start_(new QPushButton(texts(StringId::StartSearchButton), this)),
      help_(new QPushButton(texts(StringId::HelpButton), this)) {
    setObjectName(QStringLiteral("findDialog"));
    setWindowTitle(texts(StringId::FindTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    combo_->setObjectName(controlName(FindControl::TextCombo));
    combo_->setEditable(true);
    // NoInsert keeps typed text out of the list; only rememberText changes the items.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    fields::limitEdit(combo_, kFindTextLimit, texts);
    combo_->setMinimumContentsLength(32);
    // Loads at most searchHistoryCount entries, and never more than the stored vector holds.
    for (std::size_t i = 0; i < settings_.searchHistoryCount && i < settings_.searchHistory.size(); ++i) {
        combo_->addItem(QString::fromStdString(settings_.searchHistory[i]));
    }
    // No item is selected and the edit is blank, so the dialog opens with no text filled in.
    combo_->setCurrentIndex(-1);
    combo_->setEditText(QString());

    auto* label = new QLabel(texts(StringId::SearchForLabel), this);
    label->setObjectName(controlName(FindControl::TextLabel));
    label->setBuddy(combo_);

    auto* fields = new QGroupBox(texts(StringId::SearchInCaption), this);
    fields->setObjectName(controlName(FindControl::Fields));
    auto* grid = new QGridLayout(fields);
    grid->addWidget(name_, 0, 0);
    grid->addWidget(reading_, 0, 1);
    grid->addWidget(company_, 1, 0);
    grid->addWidget(memo_, 1, 1);
    grid->addWidget(numbers_, 2, 0, 1, 2);

    start_->setObjectName(controlName(FindControl::StartSearch));
    // The default button, so Enter in the combo starts the search.
    start_->setDefault(true);
    help_->setObjectName(controlName(FindControl::Help));
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(start_, QDialogButtonBox::ActionRole);
    buttons->addButton(texts(StringId::CancelButton), QDialogButtonBox::RejectRole);
    buttons->addButton(help_, QDialogButtonBox::HelpRole);
    connect(start_, &QPushButton::clicked, this, &FindDialog::startSearch);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help_, &QPushButton::clicked, this, [this] { emit helpRequested(kFindHelpContext); });

    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(combo_);
    left->addWidget(fields);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(buttons);
    combo_->setFocus();
}

// Maps the five field controls to their boxes; any other control gives nullptr.
QCheckBox* FindDialog::fieldBox(FindControl control) const {
    switch (control) {
        case FindControl::Name:
            return name_;
        case FindControl::Reading:
            return reading_;
        case FindControl::Company:
            return company_;
        case FindControl::Memo:
            return memo_;
        case FindControl::Numbers:
            return numbers_;
        default:
            return nullptr;
    }
}

void FindDialog::warn(int id, core::PromptIcon icon) {
    prompt_.message(texts_(id), core::PromptButtons::Ok, icon);
}

void FindDialog::rememberText(const QString& text) {
    // When rememberSearchText returns false the combo is left as it is; otherwise it is rebuilt
    // and its first item shown.
    if (!search::rememberSearchText(settings_, text.toStdString())) return;
    // The combo shows the history as it now is, newest first.
    combo_->clear();
    for (std::size_t i = 0; i < settings_.searchHistoryCount; ++i) {
        combo_->addItem(QString::fromStdString(settings_.searchHistory[i]));
    }
    combo_->setCurrentIndex(0);
}

void FindDialog::startSearch() {
    // Cleared first, so an early return leaves no results from an earlier search.
    results_.clear();
    // The text is cut to kSearchTextLimit characters before it is checked, stored or searched.
    QString text = combo_->currentText().left(kSearchTextLimit);
    if (text.isEmpty()) return warn(toInt(StringId::SearchTextMissing), core::PromptIcon::Warning);
    search::SearchFields fields{name_->isChecked(), reading_->isChecked(), company_->isChecked(), memo_->isChecked(),
                                numbers_->isChecked()};
    if (!fields.any()) return warn(toInt(StringId::NoSearchFieldSelected), core::PromptIcon::Warning);
    // The text is remembered before the search, so it enters the history even when the search
    // fails or finds nothing.
    rememberText(text);

    search::SearchOutcome outcome = search::findEntries(store_, text.toStdU16String(), fields);
    if (outcome.failed()) {
        // The error text's placeholders get the search operation number and the step that failed.
        prompt_.message(
            withNumbers(texts_(StringId::SearchError), search::kSearchOperation, static_cast<int>(*outcome.failedStep)),
            core::PromptButtons::Ok, core::PromptIcon::Warning);
        return;  // the dialog stays open
    }
    results_ = std::move(outcome.ids);
    // An empty result is reported, but the dialog still closes with accept.
    if (results_.empty()) warn(toInt(StringId::NothingFound), core::PromptIcon::Information);
    accept();
}

}  // namespace zentorix::gui
