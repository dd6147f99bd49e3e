/*
 * Maps a command id and a snapshot of the editor's state to whether that command's menu item is
 * enabled and checked. Sort-column, import-mode and recent-file ids are recognised by range
 * helpers before the switch, so they never reach it. Any id the switch does not list falls to the
 * default and stays disabled. Save and the imports are enabled only when the open phonebook is in
 * the current format, undamaged and writable. Creating entries and checking the phonebook need
 * only the current format.
 */
#include "zentorix/core/command_states.h"

#include <algorithm>

#include "zentorix/ids/command_id.h"
#include "zentorix/list/entry_columns.h"

namespace zentorix::core {

CommandState commandState(int commandId, const CommandContext& context) {
    bool selected = context.selectedCount > 0;
    // Save and the imports (which end with a save in place) write the open file.
    bool writesInPlace = !context.oldFormat && !context.damaged && !context.readOnly;
    // A non-negative item marks a sort-column command. The kind item is always shown. For example,
    // with shownItems {1,3} and sortItem 3, item 3 gives {true, true}, while item 5 gives {false,
    // false}.
    if (int item = list::sortSlotItem(commandId); item >= 0) {
        bool shown = item == list::kKindItem ||
                     std::find(context.shownItems.begin(), context.shownItems.end(), item) != context.shownItems.end();
        return {shown, shown && context.sortItem == item};
    }
    if (isImportModeCommand(commandId)) {
        // The offset from FileImportMode1 is the mode's index. With two saved modes, indices 0 and
        // 1 can be enabled, and index 2 never is.
        std::size_t mode = static_cast<std::size_t>(commandId - toInt(CommandId::FileImportMode1));
        return {writesInPlace && mode < context.importModeCount, false};
    }
    if (isRecentFileCommand(commandId)) {
        // Recent-file commands are always enabled. Only the first is checked, and only when
        // firstRecentFileNamed is set.
        return {true, commandId == toInt(CommandId::FileRecent1) && context.firstRecentFileNamed};
    }
    switch (static_cast<CommandId>(commandId)) {
        case CommandId::FileNew:
        case CommandId::FileOpen:
        case CommandId::FileSaveAs:
        case CommandId::FileLanguageSettings:
        case CommandId::FileExit:
        case CommandId::HelpContents:
        case CommandId::HelpAbout:
        case CommandId::NextPane:
        case CommandId::PreviousPane:
            return {true, false};
        case CommandId::FileSave:
        case CommandId::FileImportCsv:
        case CommandId::FileImportDeviceCsv:
        case CommandId::FileImportPhonebook:
        case CommandId::FileImportBriskFaxData:
        case CommandId::FileImportDesktopAddressBook:
        case CommandId::FileImportAddressBookFile:
            return {writesInPlace, false};
        case CommandId::CreateIndividualEntry:
        case CommandId::CreateGroupEntry:
        case CommandId::EditCheckPhonebook:  // its merge and rewrite change entries
            // Damaged or read-only phonebooks still allow these, because their changes can be
            // saved under a new name.
            return {!context.oldFormat, false};
        case CommandId::CreateOpenEntry:
            // Opening an entry needs exactly one selected row.
            return {context.selectedCount == 1, false};
        case CommandId::FileExportCsv:
        case CommandId::FileExportBriskFaxData:
        case CommandId::FileExportAddressBookFile:
        case CommandId::FilePrint:
        case CommandId::FilePrintDirect:
        case CommandId::FilePrintPreview:
            return {context.rowCount > 0, false};
        case CommandId::FilePrintSetup:
            return {true, false};
        case CommandId::FileReferToCsvLog:
        case CommandId::FileCsvImportFields:
        case CommandId::FileIndividualEntryDefaults:
        case CommandId::FileImportDefaults:
        case CommandId::EditFind:
        case CommandId::ViewShowFields:
        case CommandId::CreateCategory:
            return {true, false};
        case CommandId::EditUndo:
            return {context.canUndo, false};
        case CommandId::EditRedo:
            return {context.canRedo, false};
        // Cut needs only a selection, while Copy and Delete also need the current format.
        case CommandId::EditCut:
            return {selected, false};
        case CommandId::EditCopy:
        case CommandId::EditDelete:
            return {selected && !context.oldFormat, false};
        case CommandId::EditPaste:
            return {context.canPaste, false};
        case CommandId::EditSelectAll:
            return {context.rowCount > 0, false};
        case CommandId::ViewSortAscending:
            // Neither sort direction is checked while no sort column is set (sortItem -1).
            return {true, context.sortItem >= 0 && context.ascending};
        case CommandId::ViewSortDescending:
            return {true, context.sortItem >= 0 && !context.ascending};
        default:
            // The settings dialogs other than Show Fields and the group sheet
            // come with their own features.
            return {false, false};
    }
}

}  // namespace zentorix::core
