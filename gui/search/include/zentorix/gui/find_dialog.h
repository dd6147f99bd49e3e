#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "zentorix/core/prompt.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/language/text_lookup.h"
#include "zentorix/settings/editor_settings.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace zentorix::gui {

// Controls of the Search dialog, by their numbers (object names "control<n>").
enum class FindControl : int {
    TextCombo = 1120,
    StartSearch = 1121,
    Name = 1122,
    Reading = 1123,
    Company = 1124,
    Memo = 1125,
    Fields = 1126,
    TextLabel = 1127,
    Numbers = 1128,
    Help = 1150,
};

// Help context of the Search dialog.
inline constexpr int kFindHelpContext = 20152;
// The longest text the combo takes.
inline constexpr int kFindTextLimit = 80;

// Edit > Find: the text with its history, the fields, and Start Search.
// Ends with OK after a search ran (with or without hits); the result ids are
// then in results().
class FindDialog : public QDialog {
    Q_OBJECT
public:
    FindDialog(const TextLookup& texts, settings::EditorSettings& settings, const core::StoreApi& store,
               core::Prompt& prompt, QWidget* parent = nullptr);

    const std::vector<std::uint16_t>& results() const { return results_; }
    QComboBox* textCombo() const { return combo_; }
    QCheckBox* fieldBox(FindControl control) const;
    QPushButton* startButton() const { return start_; }
    QPushButton* helpButton() const { return help_; }

    void startSearch();

signals:
    void helpRequested(int context);

private:
    void rememberText(const QString& text);
    void warn(int id, core::PromptIcon icon);

    TextLookup texts_;
    settings::EditorSettings& settings_;
    const core::StoreApi& store_;
    core::Prompt& prompt_;
    QComboBox* combo_;
    QCheckBox* name_;
    QCheckBox* reading_;
    QCheckBox* company_;
    QCheckBox* memo_;
    QCheckBox* numbers_;
    QPushButton* start_;
    QPushButton* help_;
    std::vector<std::uint16_t> results_;
};

}  // namespace zentorix::gui
