/*
 * Builds and runs the individual entry sheet. The constructor builds the basic and detail pages,
 * then fills them from the setup's entry or from the defaults, depending on the mode. The basic
 * page is filled first because the communication modes on the detail page follow the address kind
 * it sets. While the sheet is open, changing the address kind, the send-mode radios or the tab
 * rebuilds the widgets that depend on them, and a focus filter on the two password fields asks
 * before a masked stored value is replaced. accept checks the pages, seals newly typed passwords
 * with the run key material and hands the record and group choice to the save callback; in
 * Defaults mode it writes the pages into the defaults instead.
 */
#include "zentorix/entry/individual_entry_sheet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

#include "zentorix/core/entry/entry_rules.h"
#include "zentorix/core/entry/field_rules.h"
#include "zentorix/fields/favourites_combo.h"
#include "zentorix/fields/limited_edit.h"
#include "zentorix/icons/entry_pictures.h"
#include "zentorix/ids/detail_value_ids.h"
#include "zentorix/language/mnemonic_text.h"
#include "zentorix/list/record_text.h"

namespace zentorix::entry {

using namespace core::entry;

namespace {

constexpr int kItemDataRole = Qt::UserRole;

// Turns record or defaults bytes in the code page into display text through the list's decoder, so
// the sheet shows text exactly as the list does.
QString fromBytes(std::string_view bytes) {
    return list::decodeText(bytes);
}

// Reads a fixed-size record buffer as bytes, using recordBytes to find where the text ends, then
// decodes it.
template <std::size_t N>
QString fromRecord(const char (&buffer)[N]) {
    return fromBytes(recordBytes(buffer));
}

// A line edit whose length and input limits come from the given record field, named so that it can
// be found by its object name.
QLineEdit* lineEdit(RecordField field, const QString& objectName, const TextLookup& texts) {
    auto* edit = new QLineEdit;
    fields::limitEdit(edit, field, texts);
    edit->setObjectName(objectName);
    return edit;
}

}  // namespace

IndividualEntrySheet::IndividualEntrySheet(EntrySheetSetup setup, const TextLookup& texts, core::Prompt& prompt,
                                           const interchange::RunKeyMaterial& keyMaterial, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), texts_(texts), prompt_(prompt), keyMaterial_(keyMaterial) {
    // The working copy is taken before the pages are built: the fill steps read and adjust
    // record_, for example the line type and address type set by the defaults.
    record_ = setup_.entry;
    tabs_ = new QTabWidget(this);
    tabs_->addTab(buildBasicPage(), texts_(StringId::IndividualSheetGeneralTab));
    tabs_->addTab(buildDetailPage(), texts_(StringId::IndividualSheetDetailTab));

    // Our own buttons, not the standard ones, which Qt retranslates with
    // its own texts (and without our access keys) when the language changes.
    auto* buttons = new QDialogButtonBox(this);
    // OK is the default button, so Enter in a field accepts. Help turns auto-default off so that
    // focusing it does not take Enter away from OK.
    buttons->addButton(texts_(StringId::OkButton), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(texts_(StringId::CancelButton), QDialogButtonBox::RejectRole);
    buttons->addButton(texts_(StringId::HelpButton), QDialogButtonBox::HelpRole)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &IndividualEntrySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &IndividualEntrySheet::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { emit helpRequested(helpContext()); });
    // Help is offered through the Help button and helpContext, not through the title bar's
    // question mark.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);

    // Basic before detail: fillBasicPage sets currentKind_, and fillCommModes, which runs at the
    // end of fillDetailPage, decides from it whether Overseas is offered.
    fillBasicPage();
    fillDetailPage();
    // Tab index 1 is the detail page. Showing it marks the detail fields as part of OK and
    // rebuilds the mode list for the address kind now chosen.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 1) return;
        detailShown_ = true;
        fillCommModes();  // follows the address kind chosen on the basic page
    });
    connect(name_, &QLineEdit::textChanged, this, [this] { updateTitle(); });
    updateTitle();
    (setup_.mode == EntrySheetMode::Defaults ? static_cast<QWidget*>(addressKind_) : name_)->setFocus();
}

// Picks the help topic from the mode and the current tab. For example, Defaults mode on tab 1
// gives kDefaultsDetailHelpContext.
int IndividualEntrySheet::helpContext() const {
    const bool detail = tabs_->currentIndex() == 1;
    if (setup_.mode == EntrySheetMode::Defaults) return detail ? kDefaultsDetailHelpContext : kDefaultsBasicHelpContext;
    return detail ? kDetailHelpContext : kBasicHelpContext;
}

// Creates every basic-page widget and lays them out in a form. Values are not set here;
// fillBasicPage sets them once both pages exist.
QWidget* IndividualEntrySheet::buildBasicPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    date_ = new QLabel;
    date_->setObjectName("dateValue");
    name_ = lineEdit(RecordField::Name, "name", texts_);
    reading_ = lineEdit(RecordField::Reading, "reading", texts_);
    addressKind_ = new QComboBox;
    addressKind_->setObjectName("addressKind");
    fax_ = lineEdit(RecordField::FaxNumber, "faxNumber", texts_);
    lineType_ = new QComboBox;
    lineType_->setObjectName("lineType");
    // The speed-dial number is a plain read-only edit with no frame, filled only from an opened or
    // pasted record.
    speedDial_ = new QLineEdit;
    speedDial_->setObjectName("speedDial");
    speedDial_->setReadOnly(true);
    speedDial_->setFrame(false);  // shown, never typed
    company1_ = lineEdit(RecordField::CompanyLine, "company1", texts_);
    company2_ = lineEdit(RecordField::CompanyLine, "company2", texts_);
    tel_ = lineEdit(RecordField::TelNumber, "telNumber", texts_);
    email_ = lineEdit(RecordField::Email, "email", texts_);
    memo_ = lineEdit(RecordField::Memo, "memo", texts_);
    favourites_ = new QComboBox;
    favourites_->setObjectName("favourites");
    addToGroup_ = new QPushButton(texts_(StringId::AddToGroupButton));
    addToGroup_->setObjectName("addToGroup");
    addToGroup_->setAutoDefault(false);
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(addToGroup_);
    groupRow->addStretch(1);

    // The line type sits on the fax number's row so it reads as a qualifier of that number.
    auto* faxRow = new QHBoxLayout;
    faxRow->addWidget(fax_, 1);
    auto* lineTypeLabel = new QLabel(texts_(StringId::LineTypeLabel));
    lineTypeLabel->setBuddy(lineType_);
    faxRow->addWidget(lineTypeLabel);
    faxRow->addWidget(lineType_);
    auto* faxLabel = new QLabel(texts_(StringId::FaxNumberLabel));
    faxLabel->setBuddy(fax_);

    dateCaption_ = new QLabel(texts_(StringId::DateOfEntryCaption));
    nameLabel_ = new QLabel(texts_(StringId::NameLabel));
    readingLabel_ = new QLabel(texts_(StringId::NicknameLabel));
    speedDialLabel_ = new QLabel(texts_(StringId::AddressNumberLabel));
    favouritesLabel_ = new QLabel(texts_(StringId::FavouritesLabel));
    // Alt and a label's key go to its field.
    nameLabel_->setBuddy(name_);
    readingLabel_->setBuddy(reading_);
    favouritesLabel_->setBuddy(favourites_);
    picture_ = new QLabel;
    picture_->setObjectName("entryPicture");
    // The entry picture is drawn at 48×48 logical pixels, scaled for the label's device pixel
    // ratio.
    picture_->setPixmap(icons::entryPicture().pixmap(QSize(48, 48), picture_->devicePixelRatioF()));
    form->addRow(picture_);
    form->addRow(dateCaption_, date_);
    form->addRow(nameLabel_, name_);
    form->addRow(readingLabel_, reading_);
    form->addRow(texts_(StringId::AddressTypeLabel), addressKind_);
    form->addRow(faxLabel, faxRow);
    form->addRow(speedDialLabel_, speedDial_);
    form->addRow(texts_(StringId::Company1Label), company1_);
    form->addRow(texts_(StringId::Company2Label), company2_);
    form->addRow(texts_(StringId::VoiceNumberLabel), tel_);
    form->addRow(texts_(StringId::EmailLabel), email_);
    form->addRow(texts_(StringId::MemoLabel), memo_);
    form->addRow(favouritesLabel_, favourites_);
    form->addRow(QString(), groupRow);

    // Top to bottom, the line type right after its fax number.
    QWidget::setTabOrder(name_, reading_);
    QWidget::setTabOrder(reading_, addressKind_);
    QWidget::setTabOrder(addressKind_, fax_);
    QWidget::setTabOrder(fax_, lineType_);
    QWidget::setTabOrder(lineType_, company1_);
    QWidget::setTabOrder(company1_, company2_);
    QWidget::setTabOrder(company2_, tel_);
    QWidget::setTabOrder(tel_, email_);
    QWidget::setTabOrder(email_, memo_);
    QWidget::setTabOrder(memo_, favourites_);
    QWidget::setTabOrder(favourites_, addToGroup_);
    // The speed-dial field is left out of the tab chain above and cannot take focus, so Tab passes
    // straight over it.
    speedDial_->setFocusPolicy(Qt::NoFocus);
    connect(addToGroup_, &QPushButton::clicked, this, &IndividualEntrySheet::chooseGroups);

    // Changing the address kind clears the fax field and changes its limits (see
    // addressKindChanged).
    connect(addressKind_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { addressKindChanged(); });
    connect(fax_, &QLineEdit::editingFinished, this, [this] {
        // Tabs pasted into a fax number are turned into spaces when editing ends. An IP fax
        // address (kind 1) is left untouched.
        if (currentKind_ != 0 || !fax_->text().contains('\t')) return;
        fax_->setText(fax_->text().replace('\t', ' '));
    });
    return page;
}

// Creates the detail page: the communication mode, the three send modes each with their own
// indented fields, and the F code / P code box.
QWidget* IndividualEntrySheet::buildDetailPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* top = new QFormLayout;
    commMode_ = new QComboBox;
    commMode_->setObjectName("commMode");
    top->addRow(texts_(StringId::CommModeLabel), commMode_);
    layout->addLayout(top);

    auto* kindBox = new QGroupBox(texts_(StringId::SendModeGroupCaption));
    auto* kindLayout = new QVBoxLayout(kindBox);
    none_ = new QRadioButton(texts_(StringId::SendModeNoneButton));
    secure_ = new QRadioButton(texts_(StringId::SendModeConfidentialButton));
    relay_ = new QRadioButton(texts_(StringId::SendModeRelayButton));
    auto* group = new QButtonGroup(page);
    // The button ids 0, 1 and 2 match the record's detailKind values: none, confidential mailbox
    // and relay.
    group->addButton(none_, 0);
    group->addButton(secure_, 1);
    group->addButton(relay_, 2);

    boxId_ = lineEdit(RecordField::MailboxNumber, "boxId", texts_);
    boxPassword_ = lineEdit(RecordField::MailboxPassword, "boxPassword", texts_);
    // Both passwords are shown masked. Stored values appear only as the mask constants, never in
    // the clear.
    boxPassword_->setEchoMode(QLineEdit::Password);
    relayId_ = lineEdit(RecordField::RelayStationId, "relayId", texts_);
    relayOutput_ = new QComboBox;
    relayOutput_->setObjectName("relayOutput");
    relayOutput_->addItem(texts_(StringId::RelayOutputDoNotPrint), 0);
    relayOutput_->addItem(texts_(StringId::RelayOutputPrint), 1);
    relayNumbers_ = lineEdit(RecordField::RelayNumbers, "relayNumbers", texts_);

    auto* mailboxForm = new QFormLayout;
    auto* boxIdLabel = new QLabel(texts_(StringId::MailboxNumberLabel));
    auto* boxPasswordLabel = new QLabel(texts_(StringId::MailboxPasswordLabel));
    mailboxForm->addRow(boxIdLabel, boxId_);
    mailboxForm->addRow(boxPasswordLabel, boxPassword_);
    auto* relayForm = new QFormLayout;
    auto* relayIdLabel = new QLabel(texts_(StringId::RelayStationIdLabel));
    auto* relayOutputLabel = new QLabel(texts_(StringId::RelayOutputLabel));
    auto* relayNumbersLabel = new QLabel(texts_(StringId::RelayNumbersLabel));
    boxIdLabel->setBuddy(boxId_);
    boxPasswordLabel->setBuddy(boxPassword_);
    relayIdLabel->setBuddy(relayId_);
    relayOutputLabel->setBuddy(relayOutput_);
    relayNumbersLabel->setBuddy(relayNumbers_);
    relayForm->addRow(relayIdLabel, relayId_);
    relayForm->addRow(relayOutputLabel, relayOutput_);
    relayForm->addRow(relayNumbersLabel, relayNumbers_);

    kindLayout->addWidget(none_);
    kindLayout->addWidget(secure_);
    auto* mailboxIndent = new QHBoxLayout;
    mailboxIndent->addSpacing(20);
    mailboxIndent->addLayout(mailboxForm);
    kindLayout->addLayout(mailboxIndent);
    kindLayout->addWidget(relay_);
    auto* relayIndent = new QHBoxLayout;
    relayIndent->addSpacing(20);
    relayIndent->addLayout(relayForm);
    kindLayout->addLayout(relayIndent);
    layout->addWidget(kindBox);

    auto* codeBox = new QGroupBox(texts_(StringId::FCodeGroupCaption));
    auto* codeForm = new QFormLayout(codeBox);
    fCode_ = lineEdit(RecordField::FCode, "fCode", texts_);
    pCode_ = lineEdit(RecordField::PCode, "pCode", texts_);
    pCode_->setEchoMode(QLineEdit::Password);
    codeForm->addRow(texts_(StringId::FCodeLabel), fCode_);
    codeForm->addRow(texts_(StringId::PCodeLabel), pCode_);
    layout->addWidget(codeBox);
    layout->addStretch(1);

    // These lists are enabled and disabled together by detailKindChanged, labels included, so each
    // indented block greys out as a whole.
    mailboxWidgets_ = {boxIdLabel, boxId_, boxPasswordLabel, boxPassword_};
    relayWidgets_ = {relayIdLabel, relayId_, relayOutputLabel, relayOutput_, relayNumbersLabel, relayNumbers_};

    QWidget::setTabOrder(commMode_, none_);
    QWidget::setTabOrder(none_, secure_);
    QWidget::setTabOrder(secure_, boxId_);
    QWidget::setTabOrder(boxId_, boxPassword_);
    QWidget::setTabOrder(boxPassword_, relay_);
    QWidget::setTabOrder(relay_, relayId_);
    QWidget::setTabOrder(relayId_, relayOutput_);
    QWidget::setTabOrder(relayOutput_, relayNumbers_);
    QWidget::setTabOrder(relayNumbers_, fCode_);
    QWidget::setTabOrder(fCode_, pCode_);

    // A click on any send-mode radio enables the chosen block and empties the fields of the other
    // two.
    connect(group, &QButtonGroup::idClicked, this, [this] { detailKindChanged(true); });
    // Each password field starts as neither replaced nor asked. The question text is what
    // askToReplace shows before a stored value is thrown away.
    boxPasswordField_ = {boxPassword_, false, false, StringId::ReplaceMailboxPasswordQuestion};
    pCodeField_ = {pCode_, false, false, StringId::ReplacePCodeQuestion};
    // The sheet watches focus on the two password edits to ask about replacing the masked value;
    // see eventFilter.
    boxPassword_->installEventFilter(this);
    pCode_->installEventFilter(this);
    return page;
}

// Fills the basic page according to the mode. Open and Paste show the record, while New and
// Defaults start from the defaults. It then builds the favourites, address kind and line type
// lists, and disables what the mode or the old format does not allow.
void IndividualEntrySheet::fillBasicPage() {
    const EntrySheetMode mode = setup_.mode;
    if (mode == EntrySheetMode::New || mode == EntrySheetMode::Paste) {
        // A new entry, pasted or not, is dated today.
        QDate today = QDateTime::currentDateTimeUtc().date();
        date_->setText(QString::asprintf("%04d/%02d/%02d", today.year(), today.month(), today.day()));
    } else if (mode == EntrySheetMode::Open) {
        // regMonthDay holds the month in its high byte and the day in its low byte. For example,
        // 0x0C1F shows as month 12, day 31.
        date_->setText(
            QString::asprintf("%04d/%02d/%02d", record_.regYear, record_.regMonthDay >> 8, record_.regMonthDay & 0xFF));
    }
    if (mode == EntrySheetMode::Open || mode == EntrySheetMode::Paste) {
        name_->setText(fromRecord(record_.name));
        reading_->setText(fromRecord(record_.reading));
        fax_->setText(fromRecord(record_.faxNumber));
        speedDial_->setText(fromRecord(record_.speedDial));
        tel_->setText(fromRecord(record_.telNumber));
        email_->setText(fromRecord(record_.email));
        memo_->setText(fromRecord(record_.memo));
        // The record keeps both company lines in one affiliation field; splitCompany gives back
        // the two lines shown.
        auto [company1, company2] = splitCompany(recordBytes(record_.affiliation));
        company1_->setText(fromBytes(company1));
        company2_->setText(fromBytes(company2));
    } else {
        applyBasicDefaults();
    }

    // A new entry and the defaults start on the favourites value 0. Opened and pasted entries show
    // the record's value.
    fields::fillFavouritesCombo(favourites_, setup_.favouriteNames, startsFromDefaults() ? 0 : record_.favourite,
                                texts_);

    {
        // Signals are blocked while the kind list is filled and set. Otherwise addressKindChanged
        // would run and clear the fax text just loaded when the kind is 1.
        QSignalBlocker block(addressKind_);
        addressKind_->addItem(icons::addressKindIcon(0), texts_(StringId::AddressTypeFax), 0);
        addressKind_->addItem(icons::addressKindIcon(1), texts_(StringId::AddressTypeIpFax), 1);
        // Any address type other than 1 is shown as fax (0).
        currentKind_ = record_.addressType == 1 ? 1 : 0;
        addressKind_->setCurrentIndex(currentKind_);
    }
    // The fax field's limits follow the kind: an IP fax address has its own field rules, separate
    // from a fax number's.
    fields::limitEdit(fax_, currentKind_ == 1 ? RecordField::IpFaxAddress : RecordField::FaxNumber, texts_);

    lineType_->addItem(texts_(StringId::LineTypeOutsideLine), 0);
    lineType_->addItem(texts_(StringId::LineTypeExtension), 1);
    // "None" is offered only to an entry that has it (a new one through the
    // defaults); it stands for the value the entry holds (2, or another that
    // a merged phonebook brought), so that OK without an edit leaves the
    // record as it was and a new entry gets the default it was promised.
    if (isNoLineType(record_.lineType)) lineType_->addItem(texts_(StringId::NoneValue), int(record_.lineType));
    // A line type that no item holds falls back to index 0, the outside line.
    lineType_->setCurrentIndex(std::max(lineType_->findData(int(record_.lineType)), 0));
    // An IP fax address has no line type: the list is held at its first item and cannot be
    // changed.
    if (currentKind_ == 1) {
        lineType_->setCurrentIndex(0);
        lineType_->setEnabled(false);
    }

    if (mode == EntrySheetMode::Defaults) {
        // Defaults hold no name, reading, date, number, list or groups.
        for (QWidget* widget :
             std::initializer_list<QWidget*>{dateCaption_, date_, nameLabel_, name_, readingLabel_, reading_,
                                             speedDialLabel_, speedDial_, favouritesLabel_, favourites_})
            widget->setEnabled(false);
    }
    // An entry in the old format is shown but cannot be edited. The edits become read-only and the
    // lists are disabled, so OK can only keep their values.
    if (setup_.oldFormat) {
        for (QLineEdit* edit : {name_, reading_, fax_, company1_, company2_, tel_, email_, memo_})
            edit->setReadOnly(true);
        addressKind_->setEnabled(false);
        lineType_->setEnabled(false);
        favourites_->setEnabled(false);
    }
    // Groups can be chosen only for an editable, non-Defaults entry, and only when the setup gives
    // a way to read the phonebook's groups.
    addToGroup_->setEnabled(!setup_.oldFormat && setup_.mode != EntrySheetMode::Defaults && bool(setup_.loadGroups));
}

// Public, so it checks the button state itself. The groups are read once per sheet, on the first
// open that succeeds.
void IndividualEntrySheet::chooseGroups() {
    if (!addToGroup_->isEnabled()) return;
    if (!groups_) {
        groups_ = setup_.loadGroups();
        // A failed read leaves groups_ empty, so the next click tries again. The loader has
        // already shown its message.
        if (!groups_) return;
    }
    // Opened again while the sheet is open, the lists are those of the last OK.
    SelectGroupsInput input = *groups_;
    input.previous = groupChoice_;
    SelectGroupsDialog dialog(std::move(input), texts_, prompt_, this);
    if (setup_.showHelp) connect(&dialog, &SelectGroupsDialog::helpRequested, this, setup_.showHelp);
    // Cancel keeps the earlier choice, or none. Only OK replaces groupChoice_, which accept then
    // passes to save.
    if (dialog.exec() == QDialog::Accepted) groupChoice_ = dialog.choice();
}

// Copies the default address texts into the fields. It also sets record_'s line type and address
// type, which fillBasicPage then uses to choose the list items.
void IndividualEntrySheet::applyBasicDefaults() {
    const settings::EntryDefaults& defaults = setup_.defaults;
    fax_->setText(fromBytes(defaults.faxNumber));
    tel_->setText(fromBytes(defaults.telNumber));
    email_->setText(fromBytes(defaults.email));
    memo_->setText(fromBytes(defaults.memo));
    auto [company1, company2] = splitCompany(defaults.affiliation);
    company1_->setText(fromBytes(company1));
    company2_->setText(fromBytes(company2));
    record_.lineType = lineTypeOfDefault(defaults.lineType);
    // An address-type default other than 1 becomes fax (0).
    record_.addressType = static_cast<uint8_t>(defaults.addressType == 1 ? 1 : 0);
}

// Fills the detail page. An opened or pasted entry shows its record values and masks its stored
// passwords, while New and Defaults start from the defaults. The mode list is built last, and the
// old format locks every field.
void IndividualEntrySheet::fillDetailPage() {
    relayOutput_->setCurrentIndex(0);
    // A relay output value of the record that neither item names gets its own item, so OK without
    // a change writes the same value back.
    if (!startsFromDefaults() && !isKnownRelayOutput(record_.relayPrint))
        relayOutput_->addItem(texts_(relayOutputTextId(record_.relayPrint)), int(record_.relayPrint));
    if (startsFromDefaults()) {
        applyDetailDefaults();
    } else {
        fCode_->setText(fromRecord(record_.fCode));
        // Only a mask is shown for a stored P code. takePassword keeps the stored sealed value
        // unless the field is marked replaced.
        if (record_.pCode[0] != '\0') pCode_->setText(QString::fromLatin1(kPCodeMask));
        relayOutput_->setCurrentIndex(std::max(relayOutput_->findData(int(record_.relayPrint)), 0));
        relayId_->setText(fromRecord(record_.relayId));
        relayNumbers_->setText(fromRecord(record_.broadcastNumbers));
        boxId_->setText(fromRecord(record_.boxId));
        if (record_.boxPassword[0] != '\0') boxPassword_->setText(QString::fromLatin1(kMailboxPasswordMask));
        QRadioButton* kind = record_.detailKind == 2 ? relay_ : record_.detailKind == 1 ? secure_ : none_;
        kind->setChecked(true);
        // The fields of the send modes not chosen are emptied, so the page holds only the chosen
        // mode's values.
        detailKindChanged(true);
    }
    fillCommModes();
    if (setup_.oldFormat) {
        for (QLineEdit* edit : {boxId_, boxPassword_, relayId_, relayNumbers_, fCode_, pCode_}) edit->setReadOnly(true);
        for (QWidget* widget : std::initializer_list<QWidget*>{commMode_, none_, secure_, relay_})
            widget->setEnabled(false);
    }
}

void IndividualEntrySheet::applyDetailDefaults() {
    const settings::EntryDefaults& defaults = setup_.defaults;
    boxId_->setText(fromBytes(defaults.boxId));
    relayId_->setText(fromBytes(defaults.relayId));
    relayNumbers_->setText(fromBytes(defaults.broadcastNumbers));
    fCode_->setText(fromBytes(defaults.fCode));
    // A sealed default stands behind its mask; OK takes it unless replaced.
    if (!defaults.boxPassword.empty()) boxPassword_->setText(QString::fromLatin1(kMailboxPasswordMask));
    if (!defaults.pCode.empty()) pCode_->setText(QString::fromLatin1(kPCodeMask));
    // Any relay output default other than 1 selects Do not print.
    relayOutput_->setCurrentIndex(defaults.relayPrint == 1 ? 1 : 0);
    QRadioButton* kind = defaults.detailKind == 2 ? relay_ : defaults.detailKind == 1 ? secure_ : none_;
    kind->setChecked(true);
    // The defaults may keep values for every send mode, so nothing is emptied here; the other
    // blocks are only disabled.
    detailKindChanged(false);
}

void IndividualEntrySheet::updateTitle() {
    if (setup_.mode == EntrySheetMode::Defaults) {
        setWindowTitle(texts_(StringId::IndividualDefaultsTitle));
        return;
    }
    // Open shows the properties suffix; New and Paste both show the new-entry suffix after the
    // name typed so far.
    StringId suffix = setup_.mode == EntrySheetMode::Open ? StringId::IndividualSheetPropertiesSuffix
                                                          : StringId::IndividualSheetNewSuffix;
    setWindowTitle(name_->text() + texts_(suffix));
}

// Applies a new address kind. The line type is locked for IP fax, the fax field gets the kind's
// limits, and the field is cleared because a number of one kind is not valid as the other.
void IndividualEntrySheet::addressKindChanged() {
    int kind = addressKind_->currentData().toInt();
    // Repeated notifications for the kind already shown change nothing and keep the text.
    if (kind == currentKind_) return;
    if (kind == 0) {
        // Back to fax, the line type becomes editable again unless the entry is in the old format.
        lineType_->setEnabled(!setup_.oldFormat);
        fields::limitEdit(fax_, RecordField::FaxNumber, texts_);
    } else {
        lineType_->setCurrentIndex(0);
        lineType_->setEnabled(false);
        fields::limitEdit(fax_, RecordField::IpFaxAddress, texts_);
    }
    fax_->clear();
    currentKind_ = kind;
}

// Rebuilds the communication mode list for the current address kind. Auto (0) and G3 (2) are
// always offered, and Overseas (1) only for fax.
void IndividualEntrySheet::fillCommModes() {
    // The current value survives a rebuild: the entry's at first, then the
    // one chosen.
    // A new entry starts from the default communication mode, as it does
    // from every other default of this page.
    int value = commMode_->count() > 0 ? commMode_->currentData().toInt()
                : startsFromDefaults() ? int(setup_.defaults.commMode)
                                       : int(record_.commMode);
    // Signals are silenced while the list is cleared and refilled, so its passing selections are
    // not reported.
    QSignalBlocker block(commMode_);
    commMode_->clear();
    commMode_->addItem(texts_(StringId::CommModeAuto), 0);
    if (currentKind_ == 0) commMode_->addItem(texts_(StringId::CommModeOverseas), 1);
    commMode_->addItem(texts_(StringId::CommModeG3), 2);
    // A value of the entry that no choice names stands as "None" for what
    // the entry holds, so that OK without a choice keeps it.
    const bool held = !startsFromDefaults() && value == int(record_.commMode) && !isKnownCommMode(record_.commMode);
    if (held) commMode_->addItem(texts_(commModeTextId(record_.commMode)), value);
    int index = commMode_->findData(value);
    // For a value with no item, fax uses the value itself as the position, capped at 2. For
    // example, 5 becomes index 2, which is G3. IP fax falls back to Auto.
    if (index < 0) index = currentKind_ == 0 ? std::min(value, 2) : 0;
    commMode_->setCurrentIndex(std::max(index, 0));
}

// Enables the mailbox block only for the confidential send mode and the relay block only for
// relay. With emptyOthers set, it also clears the values of the blocks not chosen.
void IndividualEntrySheet::detailKindChanged(bool emptyOthers) {
    bool mailbox = secure_->isChecked();
    bool relay = relay_->isChecked();
    for (QWidget* widget : mailboxWidgets_) widget->setEnabled(mailbox);
    for (QWidget* widget : relayWidgets_) widget->setEnabled(relay);
    if (!emptyOthers) return;
    if (!mailbox) {
        boxId_->clear();
        boxPassword_->clear();
    }
    if (!relay) {
        relayId_->clear();
        relayNumbers_->clear();
    }
}

// Watches focus on the two password fields. Focus in schedules the replace question; focus out
// resets asked, so coming back asks again. The old format never asks.
bool IndividualEntrySheet::eventFilter(QObject* watched, QEvent* event) {
    PasswordField* field = watched == boxPassword_ ? &boxPasswordField_ : watched == pCode_ ? &pCodeField_ : nullptr;
    if (field && event->type() == QEvent::FocusIn && !field->replace && !field->asked && !setup_.oldFormat) {
        // Asked once the focus has settled, as a posted message would.
        QTimer::singleShot(0, this, [this, field] { askToReplace(*field); });
    } else if (field && event->type() == QEvent::FocusOut) {
        field->asked = false;
    }
    return QDialog::eventFilter(watched, event);
}

// Decides whether the password field may be overwritten. An empty field becomes replaceable
// without a question. Otherwise OK clears the mask for new typing, and Cancel moves the focus on
// so the mask cannot be edited.
void IndividualEntrySheet::askToReplace(PasswordField& field) {
    if (field.replace || field.asked || !field.edit->hasFocus()) return;
    // asked is set before the prompt so that the focus events the prompt causes do not queue a
    // second question.
    field.asked = true;
    if (field.edit->text().isEmpty()) {
        field.replace = true;
        return;
    }
    if (prompt_.message(texts_(field.question), core::PromptButtons::OkCancel, core::PromptIcon::Exclamation) ==
        core::PromptAnswer::Ok) {
        field.replace = true;
        field.edit->clear();
    } else {
        field.edit->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    }
}

// Shows a warning, then switches to the tab that holds the refused widget and focuses it. Index 1
// is the detail page; anything else lands on the basic page.
void IndividualEntrySheet::refuse(QWidget* focus, StringId message) {
    prompt_.message(texts_(message), core::PromptButtons::Ok, core::PromptIcon::Warning);
    tabs_->setCurrentIndex(tabs_->widget(1)->isAncestorOf(focus) ? 1 : 0);
    focus->setFocus(Qt::OtherFocusReason);
}

// Converts the edit's text through fieldText with the byte limit. On any problem it shows the
// refusal built for that label, problem and limit, then brings the field into view and focus as
// refuse does.
std::optional<std::string> IndividualEntrySheet::takeText(QLineEdit* edit, StringId label, std::size_t limit) {
    FieldText taken = fieldText(edit->text().toStdString(), limit);
    if (taken.problem == FieldProblem::None) return std::move(taken.bytes);
    QString text = fields::fieldRefusal(texts_, label, taken.problem, limit);
    prompt_.message(text, core::PromptButtons::Ok, core::PromptIcon::Warning);
    tabs_->setCurrentIndex(tabs_->widget(1)->isAncestorOf(edit) ? 1 : 0);
    edit->setFocus(Qt::OtherFocusReason);
    return std::nullopt;
}

std::optional<IndividualEntrySheet::AddressTexts> IndividualEntrySheet::takeAddressTexts(int kind) {
    AddressTexts texts;
    auto take = [this](QLineEdit* edit, StringId label, std::size_t limit, std::string& into) {
        std::optional<std::string> taken = takeText(edit, label, limit);
        if (taken) into = std::move(*taken);
        return taken.has_value();
    };
    // The && chain stops at the first refusal, so at most one message is shown and later fields
    // are not checked. The fax limit depends on the kind passed in.
    if (take(fax_, StringId::FaxNumberLabel, kind == 1 ? kIpFaxAddressLimit : kFaxNumberLimit, texts.fax) &&
        take(company1_, StringId::Company1Label, kCompanyLineLimit, texts.company1) &&
        take(company2_, StringId::Company2Label, kCompanyLineLimit, texts.company2) &&
        take(tel_, StringId::VoiceNumberLabel, kTelNumberLimit, texts.tel) &&
        take(email_, StringId::EmailLabel, kEmailLimit, texts.email) &&
        take(memo_, StringId::MemoLabel, kMemoLimit, texts.memo))
        return texts;
    return std::nullopt;
}

// Checks the basic page and writes it into record. Text limits come first, then the fax
// characters, a missing name or address, and finally the duplicate scan. record may be partly
// written when this returns false, and accept passes in a copy.
bool IndividualEntrySheet::checkBasicPage(KojinRecord& record) {
    int kind = addressKind_->currentData().toInt();
    auto name = takeText(name_, StringId::NameLabel, kNameLimit);
    if (!name) return false;
    auto reading = takeText(reading_, StringId::NicknameLabel, kReadingLimit);
    if (!reading) return false;
    std::optional<AddressTexts> texts = takeAddressTexts(kind);
    if (!texts) return false;

    setRecordText(record.name, *name);
    setRecordText(record.reading, *reading);
    setRecordText(record.faxNumber, texts->fax);
    setRecordText(record.affiliation, joinCompany(texts->company1, texts->company2));
    setRecordText(record.telNumber, texts->tel);
    setRecordText(record.email, texts->email);
    setRecordText(record.memo, texts->memo);
    const std::string& fax = texts->fax;
    // The line type, address type and favourite are taken from the items' data, not their
    // positions, so a held None line type writes back its original value.
    record.lineType = static_cast<uint8_t>(lineType_->currentData().toInt());
    record.addressType = static_cast<uint8_t>(kind);
    record.favourite = static_cast<uint8_t>(favourites_->currentData().toInt());

    if (!isFaxNumberAcceptable(fax, record.addressType)) {
        refuse(fax_, StringId::FaxNumberInvalidCharacters);
        return false;
    }
    const bool noAddress = isAddressMissing(fax, record.addressType);
    // When the name and the address are both missing, one message names both and the focus goes to
    // the name.
    if (isNameMissing(*name)) {
        refuse(name_, noAddress ? StringId::NameAndFaxNumberMissing : StringId::NameMissing);
        return false;
    }
    if (noAddress) {
        refuse(fax_, StringId::FaxNumberMissing);
        return false;
    }
    // The duplicate scan runs on the record as filled above, so it sees the key fields as they
    // will be saved.
    if (setup_.findDuplicate) {
        DuplicateScan scan = setup_.findDuplicate(record);
        if (scan.failed) {
            // A failed scan shows the phonebook read error and the sheet stays open. The focus is
            // not moved because no field is at fault.
            prompt_.message(texts_(StringId::PhonebookReadError).replace("%d-%d", "20-37"), core::PromptButtons::Ok,
                            core::PromptIcon::Warning);
            return false;
        }
        // A nonzero duplicateId means another entry has the same key fields; the name field takes
        // the focus.
        if (scan.duplicateId != 0) {
            refuse(name_, StringId::DuplicateIndividualEntry);
            return false;
        }
    }
    return true;
}

std::optional<std::string> IndividualEntrySheet::takeNumber(QLineEdit* edit, StringId label, RecordField field) {
    // Digits typed through an input method arrive full width; the field
    // keeps them as the half-width digits every reader of the record expects.
    const QString folded = QString::fromStdString(foldFullWidthDigits(edit->text().toStdString()));
    // The edit is rewritten only when folding changed something, so the user sees the digits that
    // will be stored.
    if (folded != edit->text()) edit->setText(folded);
    return takeText(edit, label, fieldByteLimit(field));
}

// Checks the detail page and writes it into record. All six fields are first taken within their
// byte limits. Then only the chosen send mode's fields are checked, the F code and P code are
// always checked, and the passwords are sealed last.
bool IndividualEntrySheet::checkDetailPage(KojinRecord& record) {
    auto boxId = takeNumber(boxId_, StringId::MailboxNumberLabel, RecordField::MailboxNumber);
    if (!boxId) return false;
    auto boxPassword = takeNumber(boxPassword_, StringId::MailboxPasswordLabel, RecordField::MailboxPassword);
    if (!boxPassword) return false;
    auto relayId = takeNumber(relayId_, StringId::RelayStationIdLabel, RecordField::RelayStationId);
    if (!relayId) return false;
    auto relayNumbers = takeNumber(relayNumbers_, StringId::RelayNumbersLabel, RecordField::RelayNumbers);
    if (!relayNumbers) return false;
    auto fCode = takeNumber(fCode_, StringId::FCodeLabel, RecordField::FCode);
    if (!fCode) return false;
    auto pCode = takeNumber(pCode_, StringId::PCodeLabel, RecordField::PCode);
    if (!pCode) return false;
    if (secure_->isChecked()) {
        if (!isMailboxNumberValid(*boxId)) {
            refuse(boxId_, StringId::MailboxNumberInvalid);
            return false;
        }
        if (!isMailboxPasswordValid(*boxPassword)) {
            refuse(boxPassword_, StringId::MailboxPasswordInvalid);
            return false;
        }
    }
    if (relay_->isChecked()) {
        // With both relay fields empty, two warnings are shown, the relay station ID message and
        // then the relay numbers message. The focus ends on the relay station ID.
        if (relayId->empty() && relayNumbers->empty()) {
            prompt_.message(texts_(StringId::RelayStationIdInvalid), core::PromptButtons::Ok,
                            core::PromptIcon::Warning);
            refuse(relayId_, StringId::RelayNumbersInvalid);
            relayId_->setFocus();
            return false;
        }
        if (!isRelayIdValid(*relayId)) {
            refuse(relayId_, StringId::RelayStationIdInvalid);
            return false;
        }
        if (!isRelayListValid(*relayNumbers)) {
            refuse(relayNumbers_, StringId::RelayNumbersInvalid);
            return false;
        }
    }
    // The codes are checked whatever the send mode, since an F code can go with any of them.
    if (!isCodeTextValid(*fCode)) {
        refuse(fCode_, StringId::FCodeInvalid);
        return false;
    }
    if (!isCodeTextValid(*pCode)) {
        refuse(pCode_, StringId::PCodeInvalid);
        return false;
    }
    setRecordText(record.boxId, *boxId);
    setRecordText(record.relayId, *relayId);
    setRecordText(record.broadcastNumbers, *relayNumbers);
    setRecordText(record.fCode, *fCode);
    // The plain fields are written before sealing. A sealing failure therefore leaves record
    // partly filled, and the caller drops it by returning.
    if (!takePassword(boxPasswordField_, kMailboxPasswordLimit, record.boxPassword, sizeof record.boxPassword))
        return false;
    if (!takePassword(pCodeField_, kCodeLimit, record.pCode, sizeof record.pCode)) return false;
    record.commMode = static_cast<uint8_t>(commMode_->currentData().toInt());
    record.relayPrint = static_cast<uint8_t>(relayOutput_->currentData().toInt());
    // detailKind uses the same 0, 1 and 2 as the radio button ids.
    record.detailKind = secure_->isChecked() ? 1 : relay_->isChecked() ? 2 : 0;
    return true;
}

// Writes a password field into a fixed record buffer. An empty field zero-fills it. A field not
// marked replaced leaves the buffer as it was, holding the sealed value that its mask stands for.
// A newly typed value is sealed with the run key material and copied in.
bool IndividualEntrySheet::takePassword(PasswordField& field, std::size_t limit, char* target, std::size_t targetSize) {
    // The typed text is cut to limit characters before sealing.
    std::string plain = field.edit->text().left(int(limit)).toStdString();
    if (plain.empty()) {
        std::memset(target, 0, targetSize);
        return true;
    }
    if (!field.replace) return true;  // the mask stands for the stored value
    interchange::SealedValue sealed = interchange::SealValue(plain, keyMaterial_);
    // The sealed text must be non-empty and shorter than the buffer, which leaves at least one
    // zero byte after it once the buffer is cleared and the text copied in.
    if (sealed.status != interchange::SealStatus::Success || sealed.text.empty() || sealed.text.size() >= targetSize) {
        refuse(field.edit, StringId::PasswordSealFailed);
        return false;
    }
    std::memset(target, 0, targetSize);
    std::memcpy(target, sealed.text.data(), sealed.text.size());
    return true;
}

// OK in Defaults mode. The address texts are always taken. The detail values are taken only when
// the detail page was shown; otherwise the earlier defaults are kept as they were.
bool IndividualEntrySheet::takeDefaults() {
    const int kind = addressKind_->currentData().toInt();
    std::optional<AddressTexts> texts = takeAddressTexts(kind);
    if (!texts) return false;

    // The defaults are replaced only at the end, so a refusal part-way leaves setup_.defaults as
    // it was.
    settings::EntryDefaults taken = setup_.defaults;
    taken.faxNumber = std::move(texts->fax);
    taken.affiliation = joinCompany(texts->company1, texts->company2);
    taken.telNumber = std::move(texts->tel);
    taken.email = std::move(texts->email);
    taken.memo = std::move(texts->memo);
    taken.lineType = static_cast<uint16_t>(lineType_->currentData().toInt());
    taken.addressType = static_cast<uint16_t>(kind);
    if (detailShown_) {
        // The detail page's checks and sealing work on a record; the sealed
        // defaults stand behind the masks.
        KojinRecord detail{};
        // The sealed default passwords are placed in the scratch record, so that takePassword
        // keeps them when their masks were not replaced.
        setRecordText(detail.boxPassword, taken.boxPassword);
        setRecordText(detail.pCode, taken.pCode);
        if (!checkDetailPage(detail)) return false;
        taken.boxId = std::string(recordBytes(detail.boxId));
        taken.boxPassword = std::string(recordBytes(detail.boxPassword));
        taken.relayId = std::string(recordBytes(detail.relayId));
        taken.broadcastNumbers = std::string(recordBytes(detail.broadcastNumbers));
        taken.fCode = std::string(recordBytes(detail.fCode));
        taken.pCode = std::string(recordBytes(detail.pCode));
        taken.commMode = detail.commMode;
        taken.relayPrint = detail.relayPrint;
        taken.detailKind = detail.detailKind;
    }
    setup_.defaults = std::move(taken);
    return true;
}

// OK. Nothing is accepted while any check or the save fails: each failure returns here with the
// sheet open and the fields as typed.
void IndividualEntrySheet::accept() {
    if (setup_.mode == EntrySheetMode::Defaults) {
        if (!takeDefaults()) return;
    } else {
        // The pages are checked into a copy. record_ changes only after the save succeeds.
        KojinRecord edited = record_;
        if (!checkBasicPage(edited)) return;
        // A new entry takes every default, whether its page was shown or not;
        // an opened or pasted entry whose detail page was never shown keeps
        // its detail fields as read.
        const bool isNew = setup_.mode == EntrySheetMode::New;
        // The detail page of a new entry is checked and written even when it was never shown, so a
        // new entry gets every default.
        if (detailShown_ || isNew) {
            // The modes offered follow the address kind chosen on the basic page.
            if (!detailShown_) fillCommModes();
            if (isNew) {
                // The sealed default passwords stand behind the masks.
                setRecordText(edited.boxPassword, setup_.defaults.boxPassword);
                setRecordText(edited.pCode, setup_.defaults.pCode);
            }
            // For an opened or pasted entry, edited already holds the record's sealed passwords,
            // so unreplaced masks keep them.
            if (!checkDetailPage(edited)) return;
        }
        // A refused write keeps the sheet and what was typed; the save has
        // said why.
        if (setup_.save && !setup_.save(edited, groupChoice_)) return;
        record_ = edited;
    }
    // Nothing typed stays in a widget once the passwords are sealed.
    for (PasswordField* field : {&boxPasswordField_, &pCodeField_}) {
        if (!field->replace) continue;
        field->replace = false;
        field->edit->setText(field->edit->text().isEmpty()
                                 ? QString()
                                 : QString::fromLatin1(field == &pCodeField_ ? kPCodeMask : kMailboxPasswordMask));
    }
    QDialog::accept();
}

}  // namespace zentorix::entry
