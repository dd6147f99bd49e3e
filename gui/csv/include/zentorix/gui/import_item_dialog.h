#pragma once

#include <QDialog>
#include <vector>

#include "zentorix/gui/csv_dialogs.h"

class QLineEdit;
class QTableWidget;
class QPushButton;
class QLabel;

namespace zentorix::gui {

// Item Settings: one import mode's name and its 1 to 17 columns, each a
// named field, with a preview of the first rows of a sample file.
class ImportItemDialog : public QDialog {
    Q_OBJECT
public:
    ImportItemDialog(const settings::CsvImportMode& mode, const TextLookup& texts, core::Prompt& prompt,
                     QWidget* parent = nullptr);

    settings::CsvImportMode mode() const;

    void addColumn(int fieldCode);
    void removeColumn();
    void moveColumn(int step);
    void setFieldOfColumn(int column, int fieldCode);
    // Shows the first rows of a CSV file under the chosen fields.
    bool loadSample(const QString& path);
    void chooseSample();

    QLineEdit* nameEdit() const { return name_; }
    QTableWidget* columns() const { return columns_; }
    QTableWidget* preview() const { return preview_; }
    QPushButton* okButton() const { return ok_; }

private:
    void updatePreviewHeaders();
    void updateButtons();
    int fieldOfColumn(int column) const;

    const TextLookup& texts_;
    core::Prompt& prompt_;
    QLineEdit* name_;
    QTableWidget* columns_;
    QTableWidget* preview_;
    QLabel* sampleLabel_;
    QPushButton* addColumn_;
    QPushButton* removeColumn_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* ok_;
};

}  // namespace zentorix::gui
