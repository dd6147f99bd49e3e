#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "zentorix/core/prompt.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/language/text_lookup.h"
#include "zentorix/numbers/number_actions.h"
#include "zentorix/settings/profile.h"

class QComboBox;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zentorix::gui {

class RegionCombo;

// Help context of the dialog.
inline constexpr int kNumberCheckHelpContext = 64385;

// What the dialog asks of the window: the changes go into the list's undo
// history there, one step each.
struct NumberCheckActions {
    std::function<void(std::uint16_t id)> openEntry;
    std::function<void(numbers::MergePlan plan)> merge;
    std::function<void(std::vector<numbers::NumberRewrite> rewrites)> rewrite;
    // Entries waiting for their deletion are no longer part of the phonebook.
    std::function<bool(std::uint16_t id)> isPending;
};

// Edit > Check Phonebook: the findings grouped by kind with their counts;
// a finding's entries under it. Reads only, until the user merges or
// rewrites.
class NumberCheckDialog : public QDialog {
    Q_OBJECT
public:
    NumberCheckDialog(const TextLookup& texts, const core::StoreApi& store, core::Prompt& prompt,
                      settings::Profile& profile, NumberCheckActions actions, QWidget* parent = nullptr);

    // Reads the phonebook and fills the tree; the progress bar shows the read.
    void runCheck();
    // The selected entry's finding: its other entries merged into it.
    void mergeIntoSelected();
    void rewriteNumbers();
    void openSelected();

    const numbers::CheckReport& report() const { return report_; }
    QTreeWidget* tree() const { return tree_; }
    RegionCombo* regionCombo() const { return region_; }
    QComboBox* formCombo() const { return form_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* mergeButton() const { return merge_; }
    QPushButton* rewriteButton() const { return rewrite_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* helpButton() const { return help_; }
    // The tree item of an entry under the index-th finding.
    QTreeWidgetItem* entryItem(std::size_t finding, std::uint16_t id) const;

signals:
    void helpRequested(int context);

private:
    void fill();
    void updateButtons();
    std::string chosenRegion();
    QString entryText(std::uint16_t id) const;
    const numbers::Finding* selectedFinding() const;
    std::uint16_t selectedEntry() const;

    TextLookup texts_;
    const core::StoreApi& store_;
    core::Prompt& prompt_;
    settings::Profile& profile_;
    NumberCheckActions actions_;
    numbers::PhonebookSnapshot book_;
    numbers::CheckReport report_;
    RegionCombo* region_;
    QComboBox* form_;
    QTreeWidget* tree_;
    QProgressBar* progress_;
    QPushButton* again_;
    QPushButton* open_;
    QPushButton* merge_;
    QPushButton* rewrite_;
    QPushButton* help_;
};

}  // namespace zentorix::gui
