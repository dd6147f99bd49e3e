#pragma once

#include <QDialog>
#include <cstdint>

#include "zentorix/language/text_lookup.h"

class QRadioButton;
class QPushButton;

namespace zentorix::gui {

enum class ImportDefaultsControl : int {
    Outline = 1131,
    Inline = 1132,
    LineTypeGroup = 1133,
    Information = 1147,
    Help = 1148,
};

inline constexpr int kImportDefaultsHelpContext = 20155;

// File > Reference > Import defaults: whether the fax numbers that imported
// files give without a line type of their own are outside-line (0) or
// extension (1) numbers.
class ImportDefaultsDialog : public QDialog {
    Q_OBJECT
public:
    ImportDefaultsDialog(const TextLookup& texts, std::uint16_t faxTypeReadMode, QWidget* parent = nullptr);

    // 0 while Outside line is chosen, else 1.
    std::uint16_t faxTypeReadMode() const;
    QRadioButton* outlineButton() const { return outline_; }
    QRadioButton* inlineButton() const { return inline_; }
    QPushButton* helpButton() const { return help_; }

signals:
    void helpRequested(int context);

private:
    QRadioButton* outline_;
    QRadioButton* inline_;
    QPushButton* help_;
};

}  // namespace zentorix::gui
