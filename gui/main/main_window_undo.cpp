// Undo and Redo of what the store takes at once (new and edited entries and
// groups, pastes, imports), and the names the Edit menu gives the two
// commands.
#include <QAction>
#include <QRegularExpression>

#include "application.h"
#include "main_window.h"
#include "zentorix/core/entry_id.h"
#include "zentorix/core/undo/state_change.h"
#include "zentorix/language/language_module.h"

namespace zentorix::gui {

namespace {

// "Import from > &CSV File..." as a name in running text: "CSV File".
QString plainCommandName(QString caption) {
    // Only the part before the first tab is kept, which drops the shortcut column; a caption
    // without a tab comes back whole.
    caption = caption.section(u'\t', 0, 0);
    // A mnemonic in brackets such as "(&F)" is removed whole, brackets included, before single
    // ampersands are stripped.
    static const QRegularExpression mnemonicInBrackets(QStringLiteral("\\(&.\\)"));
    caption.remove(mnemonicInBrackets);
    // A doubled ampersand stands for a literal "&": it is parked as \x01 so that the removal of
    // single ampersands spares it, then restored as one "&". For example, "Save && &Close" becomes
    // "Save & Close".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    // The ellipsis goes in both forms, three dots or the single ellipsis character.
    caption.remove(QStringLiteral("..."));
    caption.remove(QStringLiteral("…"));
    return caption.trimmed();
}

}  // namespace

QString MainWindow::undoLabel(StringId what, const QString& name) const {
    return application_.texts().text(what).arg(name);
}

QString MainWindow::removalLabel(bool single, uint16_t id) const {
    // Several removed entries get the generic Delete label; a single one gets the Cut label filled
    // with that entry's name, read from its captured state.
    if (!single) return application_.texts().text(StringId::UndoWhatDelete);
    return undoLabel(StringId::UndoWhatCut,
                     core::undo::nameOf(core::undo::captureStates(application_.store(), {id}).front()));
}

QString MainWindow::importLabel(CommandId command) const {
    // The import command's own menu caption, stripped by plainCommandName, becomes the name in the
    // label.
    return undoLabel(StringId::UndoWhatImport, plainCommandName(application_.texts().commandCaption(command)));
}

void MainWindow::pushRecordedEdit(const core::undo::ChangeRecorder& recorder, core::UndoKind kind,
                                  const QString& label) {
    core::undo::RecordedChange change = recorder.finish();
    // A change with nothing recorded pushes nothing, so no empty step enters the history.
    if (change.empty()) return;
    controller_->pushStateChange(kind, label, std::move(change.before), std::move(change.after),
                                 application_.versionWord());
}

void MainWindow::nameUndoCommands() {
    const language::LanguageModule& texts = application_.texts();
    auto name = [&](CommandId command, StringId named, const core::UndoAction* action) {
        QAction* item = this->action(command);
        if (!item) return;
        const QString caption = texts.commandCaption(command);
        // With no action in that direction, or an action with an empty label, the item shows its
        // plain caption.
        if (!action || action->label.isEmpty()) {
            item->setText(caption);
            return;
        }
        // The key stays in its column after the name.
        const qsizetype tab = caption.indexOf(u'\t');
        // Example: the caption "&Undo\tCtrl+Z" and the label "Paste" give the named text filled
        // with "Paste", followed by "\tCtrl+Z".
        QString text = texts.text(named).arg(language::literalMenuText(action->label));
        if (tab >= 0) text += caption.mid(tab);
        item->setText(text);
    };
    // Undo is named after the history's current action and Redo after the following one.
    name(CommandId::EditUndo, StringId::UndoNamedCommand, controller_->history().current());
    name(CommandId::EditRedo, StringId::RedoNamedCommand, controller_->history().following());
}

void MainWindow::undo() {
    // The single selected entry is noted before the change and selected again afterwards; the
    // warning for a change not wholly written comes last, after the view and status are updated.
    uint16_t selected = singleSelectedEntry();
    bool whole = controller_->undo();
    selectEntry(selected);
    showSelectedEntry();
    updateStatus();
    if (!whole) warnUndoFailed();
}

void MainWindow::redo() {
    uint16_t selected = singleSelectedEntry();
    bool whole = controller_->redo();
    selectEntry(selected);
    showSelectedEntry();
    updateStatus();
    if (!whole) warnUndoFailed();
}

void MainWindow::warnUndoFailed() {
    application_.prompt().message(application_.texts().text(StringId::UndoWriteFailed), core::PromptButtons::Ok,
                                  core::PromptIcon::Warning);
}

}  // namespace zentorix::gui
