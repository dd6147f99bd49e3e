/*
 * Asks which line type, outside line or extension, applies to fax numbers in imported files that
 * carry none of their own. An exclusive pair of radio buttons starts on the value passed in, and
 * faxTypeReadMode() reads the choice back. Any value other than 1 starts on Outside line, so a 2
 * passed in comes back as 0 if the user leaves the choice alone. Help does not close the dialog;
 * it emits helpRequested with the dialog's help context.
 */
#include "zentorix/gui/import_defaults_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "zentorix/ids/string_id.h"

namespace zentorix::gui {

namespace {

// Object names follow the control<n> pattern of the enum numbers, so Outline is named
// "control1131".
QString controlName(ImportDefaultsControl control) {
    return QStringLiteral("control%1").arg(static_cast<int>(control));
}

}  // namespace

ImportDefaultsDialog::ImportDefaultsDialog(const TextLookup& texts, std::uint16_t faxTypeReadMode, QWidget* parent)
    : QDialog(parent),
      outline_(new QRadioButton(texts(StringId::ImportDefaultsOutsideLine))),
      inline_(new QRadioButton(texts(StringId::ImportDefaultsExtension))),
      help_(new QPushButton(texts(StringId::HelpButton))) {
    setObjectName(QStringLiteral("importDefaultsDialog"));
    setWindowTitle(texts(StringId::ImportDefaultsTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* information = new QLabel(texts(StringId::ImportDefaultsExplanation), this);
    information->setObjectName(controlName(ImportDefaultsControl::Information));
    information->setWordWrap(true);

    auto* group = new QGroupBox(texts(StringId::ImportLineTypeCaption), this);
    group->setObjectName(controlName(ImportDefaultsControl::LineTypeGroup));
    outline_->setObjectName(controlName(ImportDefaultsControl::Outline));
    inline_->setObjectName(controlName(ImportDefaultsControl::Inline));
    help_->setObjectName(controlName(ImportDefaultsControl::Help));
    // One of the two, always: choosing one clears the other.
    auto* choice = new QButtonGroup(this);
    // The ids 0 and 1 match the returned values, but faxTypeReadMode() reads the checked state,
    // not the group ids.
    choice->addButton(outline_, 0);
    choice->addButton(inline_, 1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(outline_);
    groupLayout->addWidget(inline_);
    (faxTypeReadMode == 1 ? inline_ : outline_)->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(texts(StringId::OkButton), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(texts(StringId::CancelButton), QDialogButtonBox::RejectRole);
    buttons->addButton(help_, QDialogButtonBox::HelpRole);
    // The dialog stores no setting itself; whoever opened it reads faxTypeReadMode() after an
    // accept.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help_, &QPushButton::clicked, this, [this] { emit helpRequested(kImportDefaultsHelpContext); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(information);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // The explanation wraps to the dialog's width rather than widening it.
    setMinimumWidth(fontMetrics().averageCharWidth() * 56);
    (faxTypeReadMode == 1 ? inline_ : outline_)->setFocus();
}

// Only the Outside line button is checked: the group is exclusive and one button is checked from
// the start, so every other state counts as extension (1).
std::uint16_t ImportDefaultsDialog::faxTypeReadMode() const {
    return outline_->isChecked() ? 0 : 1;
}

}  // namespace zentorix::gui
