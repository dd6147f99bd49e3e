#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "zentorix/core/prompt.h"
#include "zentorix/favourites/favourites_edit.h"
#include "zentorix/gui/favourite_member_list.h"
#include "zentorix/language/text_lookup.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zentorix::gui {

// Controls of Favorite Edit, by their numbers (object names "control<n>").
enum class FavouritesControl : int {
    NameLabel = 1039,
    Reset = 1004,
    Lists = 1140,
    Help = 1142,
    Edit = 1189,
    Name = 1199,
    ListsLabel = 1200,
    MembersLabel = 1201,
    Members = 1207,
};

// Help context of Favorite Edit.
inline constexpr int kFavouritesHelpContext = 20209;
// The longest name the edit takes, in characters; the bytes are cut later.
inline constexpr int kFavouriteNameLength = 16;

// Runs the member dialog of a list on copies of it and of list 0; true
// with the changed copies on OK.
using FavouriteMemberEditor =
    std::function<bool(int list, std::vector<std::uint16_t>& members, std::vector<std::uint16_t>& candidates)>;

// Create Category: the names of the five favourites lists, their members,
// Edit... (the member dialog) and Reset. Works on a copy of the lists; OK
// leaves the dialog only when the names pass their checks.
class FavouritesDialog : public QDialog {
    Q_OBJECT
public:
    FavouritesDialog(const TextLookup& texts, favourites::FavouritesEdit edit, FavouriteRowReader rows,
                     FavouriteMemberEditor memberEditor, core::Prompt& prompt, FavouriteListSort sort,
                     QWidget* parent = nullptr);

    const favourites::FavouritesEdit& edit() const { return edit_; }
    int selectedList() const { return current_; }

    QListWidget* listBox() const { return lists_; }
    QLineEdit* nameEdit() const { return name_; }
    QPushButton* editButton() const { return editButton_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* helpButton() const { return help_; }
    FavouriteMemberList& memberList() { return *members_; }

    void editMembers();
    void resetList();
    void accept() override;

signals:
    void helpRequested(int context);

private:
    void fillListBox();
    void showList(int list);
    void rowChosen(int row);
    void nameEdited(const QString& text);
    // The two name checks; on a problem the message is shown and the list
    // to mend is selected. False when a check failed.
    bool namesPass();

    TextLookup texts_;
    favourites::FavouritesEdit edit_;
    FavouriteRowReader rows_;
    FavouriteMemberEditor memberEditor_;
    core::Prompt& prompt_;
    QListWidget* lists_;
    QLineEdit* name_;
    QPushButton* editButton_;
    QPushButton* reset_;
    QPushButton* help_;
    FavouriteMemberList* members_;
    int current_ = 1;
    bool choosing_ = false;
};

}  // namespace zentorix::gui
