/*
 * Shows one log text read-only, in a fixed-width font without wrapping, and scrolls it to the end
 * each time the dialog is shown. Close accepts the dialog. Delete removes the file and then
 * accepts the dialog. If the removal fails, it warns with the path and a reason in the user's
 * language and keeps the dialog open. Help emits helpRequested with the log's help context.
 */
#include "zentorix/gui/csv_log_dialog.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "zentorix/ids/string_id.h"
#include "zentorix/language/system_reason.h"

namespace zentorix::gui {

CsvLogDialog::CsvLogDialog(const QString& path, const QString& text, const TextLookup& texts, core::Prompt& prompt,
                           QWidget* parent)
    : QDialog(parent), path_(path), texts_(texts), prompt_(prompt) {
    setWindowTitle(texts(StringId::CsvLogTitle));
    auto* label = new QLabel(texts(StringId::CsvLogContentsLabel), this);
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setPlainText(text);
    label->setBuddy(text_);
    auto* buttons = new QDialogButtonBox(this);
    delete_ = buttons->addButton(texts(StringId::DeleteLogFileButton), QDialogButtonBox::DestructiveRole);
    // Close is the default button, so Enter closes the dialog rather than deleting the log.
    QPushButton* close = buttons->addButton(texts(StringId::CloseButton), QDialogButtonBox::AcceptRole);
    help_ = buttons->addButton(texts(StringId::HelpButton), QDialogButtonBox::HelpRole);
    close->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(text_, 1);
    layout->addWidget(buttons);
    resize(640, 420);
    // A DestructiveRole button emits neither accepted nor rejected, so this connection is the only
    // thing the Delete button does.
    connect(delete_, &QPushButton::clicked, this, &CsvLogDialog::deleteLogFile);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { emit helpRequested(kCsvLogHelpContext); });
}

void CsvLogDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The scroll bar's maximum is set only once the view is laid out, so the scroll to the end
    // happens when the dialog is shown, not in the constructor.
    text_->moveCursor(QTextCursor::End);
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
}

void CsvLogDialog::deleteLogFile() {
    std::error_code failure;
    // std::filesystem::remove returns false without setting an error when no file exists. That
    // case is reported as ENOENT, and both kinds of failure keep the dialog open.
    if (!std::filesystem::remove(QFile::encodeName(path_).toStdString(), failure) || failure) {
        // The log stays, and so does the dialog that shows it; the reason comes in the user's language.
        const int error = failure ? failure.value() : ENOENT;
        prompt_.message(texts_(StringId::LogFileDeleteFailed).arg(QDir::toNativeSeparators(path_), systemReason(error, texts_)),
                        core::PromptButtons::Ok, core::PromptIcon::Warning);
        return;
    }
    accept();
}

}  // namespace zentorix::gui
