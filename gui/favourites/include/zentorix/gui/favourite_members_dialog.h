#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "zentorix/core/prompt.h"
#include "zentorix/gui/favourite_member_list.h"
#include "zentorix/language/text_lookup.h"
#include "zentorix/list/entry_rows.h"

class QPushButton;

namespace zentorix::picker {
class TwoListPicker;
}

namespace zentorix::gui {

// Help context of the member dialog.
inline constexpr int kFavouriteMembersHelpContext = 20210;

// The members of one favourites list: the entries in no list as
// candidates, the list's members as the chosen ones. Works on copies; on
// OK members() and candidates() hold the result.
class FavouriteMembersDialog : public QDialog {
    Q_OBJECT
public:
    // memberOrder: the list's ids in their order, also those without a
    // row (they stay members).
    FavouriteMembersDialog(const TextLookup& texts, const QString& language, int list,
                           std::vector<list::EntryRow> candidates, std::vector<list::EntryRow> members,
                           std::vector<std::uint16_t> memberOrder, core::Prompt& prompt, FavouriteListSort sort,
                           QWidget* parent = nullptr);

    picker::TwoListPicker* picker() const { return picker_; }
    QPushButton* helpButton() const { return help_; }
    // The list's members in the order they were chosen.
    std::vector<std::uint16_t> members() const;
    std::vector<std::uint16_t> candidates() const;

signals:
    void helpRequested(int context);

private:
    void candidateSelectionChanged();

    picker::TwoListPicker* picker_;
    QPushButton* help_;
};

}  // namespace zentorix::gui
