/*
 * Implements the prompt in two ways. QtPrompt shows modal message boxes and file dialogs under the
 * widget it was given, using the caption that was set. ConsolePrompt writes each message to
 * standard error and answers it without any user.
 */
#include "qt_prompt.h"

#include <QFileDialog>
#include <QMessageBox>
#include <cstdio>

namespace zentorix::app {

PromptAnswer QtPrompt::message(const QString& text, PromptButtons buttons, PromptIcon icon) {
    QMessageBox box(parent_);
    box.setWindowTitle(caption_);
    box.setText(text);
    switch (icon) {
        case PromptIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case PromptIcon::Warning:
        // Warning and Exclamation share Qt's warning icon.
        case PromptIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case PromptIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case PromptIcon::None:
            break;
    }
    switch (buttons) {
        case PromptButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case PromptButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case PromptButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // Any other result, such as closing the box, counts as Cancel.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        default:
            return PromptAnswer::Cancel;
    }
}

QString QtPrompt::fileName(const FileDialogRequest& request) {
    QFileDialog dialog(parent_, request.title);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Save mode takes any file name, while open mode takes only an existing file.
    if (request.mode == FileDialogRequest::Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);  // asks before overwriting
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Cancelling or selecting nothing yields an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

PromptAnswer ConsolePrompt::message(const QString& text, PromptButtons buttons, PromptIcon) {
    std::fprintf(stderr, "zentorix: %s\n", text.toLocal8Bit().constData());
    // Nobody is there to answer: a question is declined.
    return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::No;
}

}  // namespace zentorix::app
