#pragma once

#include <QDialog>
#include <QIcon>
#include <functional>
#include <optional>
#include <vector>

#include "zentorix/core/group/group_choice.h"
#include "zentorix/core/prompt.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::picker {
class TwoListPicker;
}

namespace zentorix::entry {

// What the Select Groups dialog starts from.
struct SelectGroupsInput {
    std::vector<core::group::ChoosableGroup> groups;  // every group of the phonebook, read whole
    // The choice of the last OK while the same sheet is open; the lists are
    // rebuilt from it instead of from the groups' members.
    std::optional<core::group::GroupChoice> previous;
    int sortItem = -1;  // the main list's sort item, -1 when it is not sorted
    bool ascending = true;
    QString groupText;  // what a group shows in the fax number column
    QIcon groupIcon;
};

// Select Groups: the groups of the phonebook against those the entry is in.
// Add and Delete refuse a group that is limited to 50 members or whose
// member list is not consistent, since rewriting it could lose members.
class SelectGroupsDialog : public QDialog {
    Q_OBJECT
public:
    SelectGroupsDialog(SelectGroupsInput input, const TextLookup& texts, core::Prompt& prompt,
                       QWidget* parent = nullptr);

    // The two lists as OK left them.
    core::group::GroupChoice choice() const;
    picker::TwoListPicker* picker() const { return picker_; }

signals:
    void helpRequested(int contextId);

private:
    SelectGroupsInput input_;
    picker::TwoListPicker* picker_;
};

// Help context of the dialog.
inline constexpr int kSelectGroupsHelpContext = 10010;

}  // namespace zentorix::entry
