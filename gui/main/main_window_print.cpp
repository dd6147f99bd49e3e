// The window's print commands: the rows the list shows, in its order, with
// the window's prompt and the current language.
#include "main_window_print.h"

#include "application.h"
#include "main_window.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/print/print_commands.h"

namespace zentorix::gui {

// Print Setup needs no entries, so it returns before anything is collected.
void runPrintCommand(MainWindow& window, EditorApplication& application, int commandId) {
    if (commandId == toInt(CommandId::FilePrintSetup)) {
        print::runPrintSetup(window);
        return;
    }
    print::PrintSource source;
    source.store = &application.store();
    // All listed ids come in the list's order; the selected ids follow in the order
    // selectedRowNumbers returns them.
    source.ids = window.listedIds();
    for (int row : window.list()->selectedRowNumbers()) source.selectedIds.push_back(window.listModel().idAt(row));
    source.texts = [&application](int id) { return application.texts().text(id); };
    source.language = application.currentLanguage();
    // An unnamed document is passed an empty path, not its current one.
    source.currentPath = window.document().isUnnamed() ? QString() : window.document().currentPath();
    source.applicationTitle = application.applicationTitle();
    // Preview and direct print are chosen by their ids; every other id prints with the dialog.
    print::PrintCommand command = commandId == toInt(CommandId::FilePrintPreview)  ? print::PrintCommand::Preview
                                  : commandId == toInt(CommandId::FilePrintDirect) ? print::PrintCommand::PrintDirect
                                                                                   : print::PrintCommand::Print;
    print::runPrintCommand(window, source, application.prompt(), command);
}

}  // namespace zentorix::gui
