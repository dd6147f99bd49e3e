/*
 * Shows core prompt requests as modal Qt dialogs, each parented to parent_ and, for message boxes,
 * titled with caption_. message translates the core icon and button sets into QMessageBox settings
 * and maps the pressed button back to a PromptAnswer. fileName builds a QFileDialog for opening or
 * saving from the request and returns the chosen path, or an empty string when nothing was chosen.
 */
#include "qt_prompt.h"

#include <QFileDialog>
#include <QMessageBox>

namespace zentorix::gui {

core::PromptAnswer QtPrompt::message(const QString& text, core::PromptButtons buttons, core::PromptIcon icon) {
    QMessageBox box(parent_);
    box.setWindowTitle(caption_);
    box.setText(text);
    switch (icon) {
        case core::PromptIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case core::PromptIcon::Warning:
        // Warning and Exclamation share the one Qt warning icon; None leaves the box without any
        // icon.
        case core::PromptIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case core::PromptIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case core::PromptIcon::None:
            break;
    }
    switch (buttons) {
        case core::PromptButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case core::PromptButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case core::PromptButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case core::PromptButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // Only Yes, No and Ok map to their own answers; any other result of the box reads as Cancel.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return core::PromptAnswer::Yes;
        case QMessageBox::No:
            return core::PromptAnswer::No;
        case QMessageBox::Ok:
            return core::PromptAnswer::Ok;
        default:
            return core::PromptAnswer::Cancel;
    }
}

QString QtPrompt::fileName(const core::FileDialogRequest& request) {
    QFileDialog dialog(parent_, request.title);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.directory.isEmpty()) dialog.setDirectory(request.directory);
    if (request.mode == core::FileDialogRequest::Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The overwrite question is asked only when the request sets confirmOverwrite; otherwise
        // an existing file is taken without asking.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Opening accepts only a file that already exists, so the caller never receives a path to
        // nothing.
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // A cancelled dialog or an empty selection gives an empty string; otherwise the first selected
    // path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace zentorix::gui
