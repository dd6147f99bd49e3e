#pragma once

#include <QDialog>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "zentorix/interchange/vcard/vcard_reader.h"
#include "zentorix/language/text_lookup.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zentorix::gui {

// Chooses the contacts of an address book to import: the contacts that have
// a fax number (or an IP fax address) and the lists, in the book's order.
// The search box narrows the rows to those whose name, reading,
// organisation or numbers contain the typed text, ignoring case, kana and
// width; the selection of hidden rows is kept, so several searches can add
// to one choice.
class ContactPickerDialog : public QDialog {
    Q_OBJECT
public:
    ContactPickerDialog(const interchange::vcard::ContactBook& book, TextLookup texts, QWidget* parent = nullptr);

    // The chosen contacts as indices of the book, in the book's order.
    std::vector<std::size_t> chosenContacts() const;
    // Opens the help at the picker's context.
    void setHelpHandler(std::function<void(int contextId)> handler) { helpHandler_ = std::move(handler); }

    QLineEdit* searchBox() const { return search_; }
    QTreeWidget* contactList() const { return list_; }
    QPushButton* okButton() const { return ok_; }
    // Rows left by the search.
    int shownCount() const;
    // The row of a contact (by its index in the book), or nullptr.
    QTreeWidgetItem* rowOfContact(std::size_t index) const;

private:
    void applySearch(const QString& text);
    void selectShown();
    void updateCount();

    TextLookup texts_;
    std::function<void(int)> helpHandler_;
    QLineEdit* search_;
    QTreeWidget* list_;
    QLabel* count_;
    QPushButton* ok_;
    // Per row: the mapped text the search looks in.
    std::vector<std::u16string> searchable_;
};

}  // namespace zentorix::gui
