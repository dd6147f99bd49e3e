// Edit > Check Phonebook: the dialog, with its merge and rewrite going into
// the list's undo history as one step each.
#include <QTimer>

#include "application.h"
#include "main_window.h"
#include "zentorix/core/undo/entry_states.h"
#include "zentorix/gui/number_check_dialog.h"
#include "zentorix/language/language_module.h"

namespace zentorix::gui {

void MainWindow::runCheckPhonebook() {
    const core::StoreApi& store = application_.store();
    auto changed = [this] {
        refillList();
        showSelectedEntry();
        updateStatus();
        refreshCommandStates();
    };
    NumberCheckActions actions;
    actions.isPending = [this](std::uint16_t id) { return document_->isDeletionPending(id); };
    actions.openEntry = [this](std::uint16_t id) {
        selectEntry(id);
        openIndividualEntry(id);
    };
    actions.merge = [this, &store, changed](numbers::MergePlan plan) {
        // Named by the entry kept, as it is called before the merge.
        const QString kept = core::undo::nameOf(core::undo::captureStates(store, {plan.keep}).front());
        core::UndoAction action =
            numbers::mergeAction(store, *document_, std::move(plan), application_.versionWord(), changed);
        action.label = undoLabel(StringId::UndoWhatMerge, kept);
        controller_->pushAction(std::move(action));
    };
    actions.rewrite = [this, &store, changed](std::vector<numbers::NumberRewrite> rewrites) {
        const std::size_t count = rewrites.size();
        core::UndoAction action = numbers::rewriteAction(store, *document_, std::move(rewrites), changed);
        action.label = count == 1 ? application_.texts().text(StringId::UndoWhatRewriteOne)
                                  : undoLabel(StringId::UndoWhatRewriteMany, QString::number(count));
        controller_->pushAction(std::move(action));
    };
    NumberCheckDialog dialog(application_.textLookup(), store, application_.prompt(), application_.profile(),
                             std::move(actions), this);
    connect(&dialog, &NumberCheckDialog::helpRequested, this, &MainWindow::showHelp);
    // The check starts once the dialog shows, so its progress can be seen.
    QTimer::singleShot(0, &dialog, &NumberCheckDialog::runCheck);
    dialog.exec();
    // Without a window manager nobody hands the keyboard back once the dialog
    // is gone, and the next Alt+E would reach no window at all.
    activateWindow();
}

}  // namespace zentorix::gui
