/*
 * Builds the Language Settings dialog: a combo of language names with a preselected entry, a label
 * tied to it, and OK, Cancel and Help buttons whose texts all come from the language module. The
 * Help button does not open help itself; it emits helpRequested with the dialog's help context for
 * the owner to act on. The chosen language is read back from the combo's text.
 */
#include "language_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "zentorix/ids/resource_id.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/language/language_module.h"
#include "zentorix/language/language_names.h"

namespace zentorix::gui {

// The current language wins when it is one of the three known names; otherwise the locale's
// language decides. For example, an unknown current language with an English locale gives English,
// and one with a German locale gives an empty string.
QString LanguageDialog::preselection(const QString& currentLanguage, const QLocale& locale) {
    const QStringList known = {QString::fromLatin1(language::kJapanese), QString::fromLatin1(language::kEnglish),
                               QString::fromLatin1(language::kChineseSimplified)};
    if (known.contains(currentLanguage)) return currentLanguage;
    switch (locale.language()) {
        case QLocale::Japanese:
            return QString::fromLatin1(language::kJapanese);
        case QLocale::Chinese:
            // Only simplified-script Chinese maps to a language; any other Chinese script gives an
            // empty string, that is, no preselection.
            return locale.script() == QLocale::SimplifiedHanScript ? QString::fromLatin1(language::kChineseSimplified)
                                                                   : QString();
        case QLocale::English:
            return QString::fromLatin1(language::kEnglish);
        default:
            return {};
    }
}

LanguageDialog::LanguageDialog(const language::LanguageModule& texts, const QString& currentLanguage, QWidget* parent)
    : QDialog(parent), combo_(new QComboBox(this)) {
    setObjectName(QStringLiteral("dialog%1").arg(static_cast<int>(DialogId::LanguageSettings)));
    setWindowTitle(texts.text(StringId::LanguageSettingsTitle));
    combo_->setObjectName(QStringLiteral("control%1").arg(static_cast<int>(LanguageSettingsControl::LanguageCombo)));
    combo_->addItems({QString::fromLatin1(language::kEnglish), QString::fromLatin1(language::kJapanese)});
    // The combo lists only English and Japanese, so a preselection of Chinese Simplified or an
    // empty string makes findText return -1 and leaves the combo with no current item.
    combo_->setCurrentIndex(combo_->findText(preselection(currentLanguage, QLocale::system())));

    auto* form = new QFormLayout(this);
    auto* label = new QLabel(texts.text(StringId::LanguageLabel), this);
    label->setBuddy(combo_);
    form->addRow(label, combo_);
    // Our own buttons: Qt retranslates standard ones with its own texts.
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(texts.text(StringId::OkButton), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(texts.text(StringId::CancelButton), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(texts.text(StringId::HelpButton), QDialogButtonBox::HelpRole);
    // Without auto-default, focusing Help does not make it the button that Enter presses, so Enter
    // stays with OK.
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(kLanguageSettingsHelpContext); });
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // About forty average characters wide, so the minimum follows the dialog's font.
    setMinimumWidth(fontMetrics().averageCharWidth() * 40);
}

// The item text is the language name itself; it is empty when the combo has no current item.
QString LanguageDialog::chosenLanguage() const {
    return combo_->currentText();
}

}  // namespace zentorix::gui
