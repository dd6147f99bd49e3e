// File > Reference > Import defaults: the line type of imported fax numbers,
// kept in the settings and handed to the store; and the writing of settings
// that a dialog's OK changes.
#include "application.h"
#include "main_window.h"
#include "zentorix/gui/import_defaults_dialog.h"

namespace zentorix::gui {

void MainWindow::saveSettingsNow(const std::function<void(settings::Profile&)>& write) {
    // Written at once, so that what a dialog's OK chose survives a process
    // that ends without its usual exit.
    application_.saveSettingsNow(write);
}

void MainWindow::runImportDefaults() {
    settings::EditorSettings& stored = application_.settings();
    ImportDefaultsDialog dialog([this](int id) { return application_.texts().text(id); }, stored.faxTypeReadMode,
                                this);
    connect(&dialog, &ImportDefaultsDialog::helpRequested, this, &MainWindow::showHelp);
    if (dialog.exec() != QDialog::Accepted) return;
    stored.faxTypeReadMode = dialog.faxTypeReadMode();
    application_.store().TL_IniInfoSetFaxTypReadInfo(stored.faxTypeReadMode);
    saveSettingsNow([&stored](settings::Profile& profile) { stored.writeFaxTypeReadMode(profile); });
}

}  // namespace zentorix::gui
