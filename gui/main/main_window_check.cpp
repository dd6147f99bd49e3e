// Edit > Check Phonebook: the dialog, with its merge and rewrite going into
// the list's undo history as one step each.
#include <QTimer>

#include "application.h"
#include "main_window.h"
#include "zentorix/gui/number_check_dialog.h"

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
        controller_->pushAction(
            numbers::mergeAction(store, *document_, std::move(plan), application_.versionWord(), changed));
    };
    actions.rewrite = [this, &store, changed](std::vector<numbers::NumberRewrite> rewrites) {
        controller_->pushAction(numbers::rewriteAction(store, *document_, std::move(rewrites), changed));
    };
    NumberCheckDialog dialog(application_.textLookup(), store, application_.prompt(), application_.profile(),
                             std::move(actions), this);
    connect(&dialog, &NumberCheckDialog::helpRequested, this, &MainWindow::showHelp);
    // The check starts once the dialog shows, so its progress can be seen.
    QTimer::singleShot(0, &dialog, &NumberCheckDialog::runCheck);
    dialog.exec();
}

}  // namespace zentorix::gui
