/*
 * A dialog over a fixed array of import modes, of which only the first count() are in use. The
 * caller reads modes() and count() back after the dialog is accepted, as runCsvImportModesDialog
 * does. Editing a single mode goes through editor_, an ImportModeEditor that yields nothing when
 * it is cancelled. The getters expose the list and the buttons to callers.
 */
#pragma once

#include <QDialog>
#include <array>

#include "zentorix/gui/csv_dialogs.h"

class QListWidget;
class QPushButton;

namespace zentorix::gui {

// CSV Import Fields: the list of up to ten import modes, edited on a copy
// that becomes the program's modes only on OK.
class ImportModesDialog : public QDialog {
    Q_OBJECT
public:
    using Modes = std::array<settings::CsvImportMode, settings::EditorSettings::kMaxCsvImportModes>;

    ImportModesDialog(const Modes& modes, std::size_t count, const TextLookup& texts, core::Prompt& prompt,
                      ImportModeEditor editor, QWidget* parent = nullptr);

    const Modes& modes() const { return modes_; }
    std::size_t count() const { return count_; }

    void add();
    void edit();
    void remove();

    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* helpButton() const { return help_; }

signals:
    void helpRequested(int contextId);

private:
    void refill(int selectRow);
    void updateButtons();

    Modes modes_;
    std::size_t count_;
    const TextLookup& texts_;
    core::Prompt& prompt_;
    ImportModeEditor editor_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* help_;
};

inline constexpr int kImportModesHelpContext = 20135;

}  // namespace zentorix::gui
