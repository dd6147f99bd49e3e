#pragma once

#include <QDialog>

class QComboBox;

namespace zentorix::language {
class LanguageModule;
}

namespace zentorix::gui {

// Help context of Language Settings.
inline constexpr int kLanguageSettingsHelpContext = 20136;

// Language Settings: choose the language of the program's texts.
class LanguageDialog : public QDialog {
    Q_OBJECT
public:
    LanguageDialog(const language::LanguageModule& texts, const QString& currentLanguage, QWidget* parent);
    QString chosenLanguage() const;

    // The language offered first: the current one, else the user's locale.
    static QString preselection(const QString& currentLanguage, const QLocale& locale);

signals:
    void helpRequested(int context);

private:
    QComboBox* combo_;
};

}  // namespace zentorix::gui
