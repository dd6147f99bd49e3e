// The window's exchange commands beyond CSV: they bring the list to rest,
// run the command with the window's prompt and progress bar, and after an
// import that added something save the document in place, as the CSV import
// does, and refill the list.
#include "application.h"
#include "main_window.h"
#include "zentorix/gui/contact_picker_dialog.h"
#include "zentorix/gui/exchange_commands.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/platform/code_page.h"

namespace zentorix::gui {

void MainWindow::runExchangeCommand(CommandId command) {
    auto progress = [this](std::size_t done, std::size_t total) {
        if (total > 0) setProgressPosition(static_cast<int>(100 * done / total));
    };
    ExchangeContext context{application_.store(),
                            application_.prompt(),
                            [this](int id) { return application_.texts().text(id); },
                            platform::ansiCodePage(),
                            [this](const QString& label) { createProgress(label, 70); },
                            progress,
                            [this] { destroyProgress(); },
                            document_->currentPath()};

    auto takeDeletedId = [this] { return document_->takeLatestDeletedIndividual(); };
    ContactChooser choose =
        [this](const interchange::vcard::ContactBook& book) -> std::optional<std::vector<std::size_t>> {
        ContactPickerDialog picker(
            book, [this](int id) { return application_.texts().text(id); }, this);
        picker.setHelpHandler([this](int contextId) { showHelp(contextId); });
        if (picker.exec() != QDialog::Accepted) return std::nullopt;
        return picker.chosenContacts();
    };

    ExchangeImportOutcome outcome;
    // The whole import is one step of Undo.
    core::undo::ChangeRecorder recorder(application_.store(), {});
    switch (command) {
        case CommandId::FileExportBriskFaxData:
            runBfdExport(context, listedIds(), &application_.runKeyMaterial());
            return;
        case CommandId::FileExportAddressBookFile:
            runAddressBookFileExport(context, listedIds());
            return;
        case CommandId::FileImportBriskFaxData: {
            list()->clearSelection();
            interchange::bfd::BfdImportOptions options;
            options.sealWith = &application_.runKeyMaterial();
            options.writerVersion = application_.versionWord();
            options.unmarkedLineType = application_.settings().importedFaxLineType();
            options.takeDeletedId = takeDeletedId;
            outcome = runBfdImport(context, options);
            break;
        }
        case CommandId::FileImportPhonebook: {
            list()->clearSelection();
            interchange::phonebook_import::PhonebookImportOptions options;
            options.sealWith = &application_.runKeyMaterial();
            // Imports are offered only for .kdt2 documents, whose passwords are sealed.
            options.documentHoldsPlainPasswords = document_->isOldFormat();
            options.writerVersion = application_.versionWord();
            options.takeDeletedId = takeDeletedId;
            outcome = runPhonebookImport(context, options);
            break;
        }
        case CommandId::FileImportAddressBookFile:
        case CommandId::FileImportDesktopAddressBook: {
            list()->clearSelection();
            interchange::vcard::ContactImportOptions options;
            options.unmarkedLineType = application_.settings().importedFaxLineType();
            options.takeDeletedId = takeDeletedId;
            outcome = command == CommandId::FileImportAddressBookFile
                          ? runAddressBookFileImport(context, options, choose)
                          : runDesktopAddressBookImport(context, options, choose);
            break;
        }
        default:
            return;
    }
    if (!outcome.ran) return;
    if (outcome.added()) {
        // Imported entries reach the file at once, as a save in place would.
        document_->saveInPlace();
        document_->reloadCategoryLists();
        // After the save, which empties the history: the import can still be taken back.
        pushRecordedEdit(recorder, core::UndoKind::Import, importLabel(command));
    }
    refillList();
}

}  // namespace zentorix::gui
