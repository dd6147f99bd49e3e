/*
 * Shows an address book's pickable contacts and lists in a two-column list, narrows the list by
 * searching mapped text, and reports the selected rows as book indices. Each row keeps its book
 * index under kIndexRole. searchable_ holds one mapped text per row in row order, so applySearch
 * reads it by row number, and the rows must never be sorted or reordered. updateCount touches ok_,
 * so it may run only after the buttons exist.
 */
#include "zentorix/gui/contact_picker_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "zentorix/ids/resource_id.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/platform/text_mapping.h"

namespace zentorix::gui {

namespace {

using interchange::vcard::Contact;

// Column 0 data role holding the contact's index in the book, read back by chosenContacts and
// rowOfContact.
constexpr int kIndexRole = Qt::UserRole;

// Passes the size explicitly, so the whole std::string is converted rather than stopping at a null
// byte.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Fax numbers come first in the contact's ordered fax order, then the IP fax addresses, joined
// with a comma and a space; two numbers and one address give "n1, n2, a1".
QString numbersOf(const Contact& contact) {
    QStringList numbers;
    for (const auto& fax : contact.orderedFaxNumbers()) numbers << fromUtf8(fax.number);
    for (const auto& address : contact.ipFaxAddresses) numbers << fromUtf8(address);
    return numbers.join(QStringLiteral(", "));
}

// Row texts and search text both go through this same mapping, so matching compares like with
// like.
std::u16string mapped(const QString& text) {
    return platform::mapText(text.toStdU16String(), platform::kMatchMapping);
}

}  // namespace

ContactPickerDialog::ContactPickerDialog(const interchange::vcard::ContactBook& book, TextLookup texts, QWidget* parent)
    : QDialog(parent),
      texts_(std::move(texts)),
      search_(new QLineEdit(this)),
      list_(new QTreeWidget(this)),
      count_(new QLabel(this)),
      ok_(nullptr) {
    setObjectName(QStringLiteral("contactPicker"));
    setWindowTitle(texts_(StringId::ContactPickerTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* prompt = new QLabel(texts_(StringId::ContactPickerPrompt), this);
    prompt->setWordWrap(true);

    auto* searchLabel = new QLabel(texts_(StringId::ContactPickerSearchLabel), this);
    searchLabel->setBuddy(search_);
    search_->setObjectName(QStringLiteral("contactSearch"));
    search_->setClearButtonEnabled(true);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(search_, 1);

    list_->setObjectName(QStringLiteral("contactList"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({texts_(StringId::ContactPickerNameColumn), texts_(StringId::ContactPickerFaxColumn)});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->setStretchLastSection(true);
    list_->header()->setSectionsMovable(false);

    // A row and its searchable_ entry are appended together, one per pickable contact, which keeps
    // them aligned by row.
    for (const auto& pickable : interchange::vcard::pickableContacts(book)) {
        const Contact& contact = book.contacts[pickable.index];
        QString name = fromUtf8(pickable.displayName);
        // A list shows its member fax count in place of numbers: with faxNumbers 4, the "%d" in
        // the text becomes "4".
        QString numbers = pickable.isList ? texts_(StringId::ContactPickerListMembers)
                                                .replace(QStringLiteral("%d"), QString::number(pickable.faxNumbers))
                                          : numbersOf(contact);
        auto* row = new QTreeWidgetItem(list_, {name, numbers});
        row->setData(0, kIndexRole, QVariant::fromValue<qulonglong>(pickable.index));
        row->setToolTip(1, numbers);
        // Fields are joined with line breaks, so a one-line search cannot match text that runs
        // from one field into the next.
        QString findable =
            name + u'\n' + fromUtf8(contact.reading) + u'\n' + fromUtf8(contact.organization) + u'\n' + numbers;
        searchable_.push_back(mapped(findable));
    }
    list_->resizeColumnToContents(0);
    // The content width plus 24 is held between 160 and 320: 100 gives 160, 200 gives 224 and 400
    // gives 320.
    list_->setColumnWidth(0, qBound(160, list_->columnWidth(0) + 24, 320));

    auto* selectAll = new QPushButton(texts_(StringId::ContactPickerSelectAll), this);
    selectAll->setObjectName(QStringLiteral("selectAllContacts"));
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(selectAll);
    countRow->addStretch(1);
    countRow->addWidget(count_);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(texts_(StringId::OkButton), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("pickerOk"));
    buttons->addButton(texts_(StringId::CancelButton), QDialogButtonBox::RejectRole);
    buttons->addButton(texts_(StringId::HelpButton), QDialogButtonBox::HelpRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(searchRow);
    layout->addWidget(list_, 1);
    layout->addLayout(countRow);
    layout->addWidget(buttons);

    connect(search_, &QLineEdit::textChanged, this, &ContactPickerDialog::applySearch);
    connect(selectAll, &QPushButton::clicked, this, &ContactPickerDialog::selectShown);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &ContactPickerDialog::updateCount);
    // Activating a row accepts only when that row is selected, so the dialog does not close on a
    // row outside the choice.
    connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row) {
        if (row && row->isSelected()) accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Help does nothing until setHelpHandler has given a handler.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (helpHandler_) helpHandler_(dialogHelpContext(DialogId::ContactPicker));
    });

    search_->setFocus();
    // Sets the label and disables OK before any row is selected; this relies on ok_ having been
    // assigned above.
    updateCount();
    resize(560, 420);
}

// Walks every row, hidden or not, so the result follows the list's row order.
std::vector<std::size_t> ContactPickerDialog::chosenContacts() const {
    std::vector<std::size_t> chosen;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list_->topLevelItem(row);
        if (item->isSelected()) chosen.push_back(static_cast<std::size_t>(item->data(0, kIndexRole).toULongLong()));
    }
    return chosen;
}

int ContactPickerDialog::shownCount() const {
    int shown = 0;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) shown += list_->topLevelItem(row)->isHidden() ? 0 : 1;
    return shown;
}

// Searches the rows in turn and returns nullptr when no row holds that index, as for a contact
// that pickableContacts left out.
QTreeWidgetItem* ContactPickerDialog::rowOfContact(std::size_t index) const {
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list_->topLevelItem(row);
        if (item->data(0, kIndexRole).toULongLong() == index) return item;
    }
    return nullptr;
}

void ContactPickerDialog::applySearch(const QString& text) {
    // Surrounding spaces are trimmed before mapping, and an empty result shows every row.
    const std::u16string needle = mapped(text.trimmed());
    QTreeWidgetItem* first = nullptr;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list_->topLevelItem(row);
        const bool shown =
            needle.empty() || platform::containsMapped(searchable_[static_cast<std::size_t>(row)], needle);
        item->setHidden(!shown);
        if (shown && !first) first = item;
    }
    // Scrolls the first match into view; with no match nothing scrolls.
    if (first) list_->scrollToItem(first);
    updateCount();
}

// Adds the visible rows to the selection without clearing rows selected under an earlier search
// that are now hidden.
void ContactPickerDialog::selectShown() {
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list_->topLevelItem(row);
        if (!item->isHidden()) item->setSelected(true);
    }
}

void ContactPickerDialog::updateCount() {
    const std::size_t chosen = chosenContacts().size();
    QString text = texts_(StringId::ContactPickerChosenCount);
    // Fills the first "%d" with the chosen count and the next with the number of all rows, not
    // just shown rows. With "%d of %d" and 3 of 40 chosen, the label reads "3 of 40". A text
    // without "%d" is left as it is.
    for (qsizetype value : {static_cast<qsizetype>(chosen), static_cast<qsizetype>(list_->topLevelItemCount())}) {
        qsizetype at = text.indexOf(QStringLiteral("%d"));
        if (at >= 0) text.replace(at, 2, QString::number(value));
    }
    count_->setText(text);
    // OK is enabled only while at least one row is chosen, so accepting through it never yields an
    // empty choice.
    ok_->setEnabled(chosen > 0);
}

}  // namespace zentorix::gui
