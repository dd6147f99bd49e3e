#pragma once

#include <QDialog>

#include "zentorix/gui/csv_dialogs.h"

class QPlainTextEdit;
class QPushButton;

namespace zentorix::gui {

// Display error log: one import log, read-only, scrolled to its end.
class CsvLogDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kMaxShownBytes = 65'536;

    CsvLogDialog(const QString& path, const QString& text, const TextLookup& texts, core::Prompt& prompt,
                 QWidget* parent = nullptr);

    // Deletes the file and closes the dialog.
    void deleteLogFile();

    QPlainTextEdit* textView() const { return text_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* helpButton() const { return help_; }

signals:
    void helpRequested(int contextId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString path_;
    TextLookup texts_;
    core::Prompt& prompt_;
    QPlainTextEdit* text_;
    QPushButton* delete_;
    QPushButton* help_;
};

inline constexpr int kCsvLogHelpContext = 20154;

}  // namespace zentorix::gui
