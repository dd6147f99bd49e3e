#pragma once

#include <QDialog>
#include <QIcon>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "zentorix/core/entry/entry_save.h"
#include "zentorix/core/group/group_rules.h"
#include "zentorix/core/prompt.h"
#include "zentorix/language/text_lookup.h"
#include "zentorix/picker/picker_rows.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTreeWidget;

namespace zentorix::picker {
class TwoListPicker;
}

namespace zentorix::group {

enum class GroupSheetMode : uint16_t { None = 0, New = 1, Open = 2, Paste = 3 };

struct GroupSheetSetup {
    GroupSheetMode mode = GroupSheetMode::New;
    // The group as opened: date, name, reading, favourite, members and the
    // limit flag (a new group starts dated today, exempt and empty).
    core::group::GroupState opened;
    std::array<std::string, 5> favouriteNames;  // code-page bytes, empty for an unnamed list
    bool oldFormat = false;
    // Every individual entry that may be a member (name, reading, fax
    // number, company 1).
    std::vector<picker::PickerRow> individuals;
    // The duplicate test of OK over the name and reading (code-page bytes).
    std::function<core::entry::DuplicateScan(const std::string& name, const std::string& reading)> findDuplicate;
    int sortItem = -1;  // the main list's sort item, -1 when it is not sorted
    bool ascending = true;
    QIcon individualIcon;
    std::function<void(int contextId)> showHelp;
    // Writes the group OK left; false after its own message when the store
    // refused it, and the sheet then stays open with what was chosen.
    // Without it OK only closes.
    std::function<bool(const core::group::GroupState& edited)> save;
};

// The group entry sheet. The general page holds name, reading, favourites
// list, the lift-limit box and the members for viewing; the members page
// chooses them from the phonebook's individual entries, at most 50 while
// the limit is not lifted. OK checks the group and leaves it in edited().
class GroupEntrySheet : public QDialog {
    Q_OBJECT
public:
    GroupEntrySheet(GroupSheetSetup setup, const TextLookup& texts, core::Prompt& prompt, QWidget* parent = nullptr);

    // The group as OK left it (the date as opened; the save dates it).
    const core::group::GroupState& edited() const { return edited_; }
    void accept() override;

    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* readingEdit() const { return reading_; }
    QComboBox* favouritesCombo() const { return favourites_; }
    QCheckBox* liftLimitBox() const { return liftBasic_; }
    QCheckBox* memberPageLiftLimitBox() const { return liftMembers_; }
    QTreeWidget* memberView() const { return memberView_; }
    QLabel* picture() const { return picture_; }
    picker::TwoListPicker* picker() const { return picker_; }
    bool limitLifted() const { return limitLifted_; }

private:
    QWidget* buildBasicPage();
    QWidget* buildMemberPage();
    void fillMemberView();
    void memberTitleClicked(int section);
    void setLimitLifted(bool lifted);
    void updateTitle();
    std::optional<std::string> takeText(QLineEdit* edit, StringId label, std::size_t limit);
    void refuse(StringId message);

    GroupSheetSetup setup_;
    TextLookup texts_;
    core::Prompt& prompt_;
    core::group::GroupState edited_;
    bool limitLifted_;
    struct MemberSort {
        int column = 0;
        bool ascending = true;
    } memberSort_;

    QTabWidget* tabs_;
    QLabel* picture_ = nullptr;
    QLabel* date_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* reading_ = nullptr;
    QComboBox* favourites_ = nullptr;
    QCheckBox* liftBasic_ = nullptr;
    QCheckBox* liftMembers_ = nullptr;
    QTreeWidget* memberView_ = nullptr;
    picker::TwoListPicker* picker_ = nullptr;
};

// Help contexts of the two pages.
inline constexpr int kGroupGeneralHelpContext = 10011;
inline constexpr int kGroupMembersHelpContext = 10012;

}  // namespace zentorix::group
