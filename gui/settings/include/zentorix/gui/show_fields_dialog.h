#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "zentorix/language/text_lookup.h"
#include "zentorix/show_fields/display_item_choice.h"

class QListWidget;
class QPushButton;

namespace zentorix::gui {

enum class ShowFieldsControl : int {
    Reset = 1000,
    Available = 1001,
    Shown = 1002,
    Add = 1003,
    Remove = 1004,
    Up = 1005,
    Down = 1006,
    AvailableLabel = 1007,
    ShownLabel = 1008,
    Help = 1190,
};

inline constexpr int kShowFieldsHelpContext = 20130;

// View > Show Fields: two lists, the shown items in column order and the
// rest. The rules live in show_fields::DisplayItemChoice.
class ShowFieldsDialog : public QDialog {
    Q_OBJECT
public:
    // reset is called at once when Reset is clicked (the settings change then,
    // whatever the dialog ends with).
    ShowFieldsDialog(const TextLookup& texts, const std::vector<int>& shown, std::function<void()> reset,
                     QWidget* parent = nullptr);

    const std::vector<int>& shownItems() const { return choice_.shown(); }
    QListWidget* shownList() const { return shown_; }
    QListWidget* availableList() const { return available_; }
    QPushButton* button(ShowFieldsControl control) const;

signals:
    void helpRequested(int context);

private:
    void fill(int shownRow, int availableRow);
    void updateButtons();
    void add();
    void remove();
    void move(bool up);

    TextLookup texts_;
    show_fields::DisplayItemChoice choice_;
    std::function<void()> reset_;
    QListWidget* available_;
    QListWidget* shown_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* resetButton_;
    QPushButton* help_;
};

}  // namespace zentorix::gui
