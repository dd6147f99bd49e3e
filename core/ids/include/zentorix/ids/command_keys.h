/*
 * Holds the program's fixed key bindings and toolbar order as compile-time arrays built on
 * CommandId. kCommandKeys pairs key-sequence text with a command, and kToolbarLayout lists command
 * numbers with gaps in between.
 */
#pragma once

#include <array>
#include <string_view>

#include "zentorix/ids/command_id.h"

namespace zentorix {

// The program's key table. Keys are in portable key-sequence text
// ("Ctrl+N"), the form the menus also show after their tab.
struct CommandKey {
    // Each text here is in the form isShortcutText accepts; "Ctrl+Shift+P", for example, is two
    // modifiers and then one upper-case letter.
    std::string_view keys;
    CommandId command;
};

// Each key text appears once, but EditUndo, EditCut, EditCopy and EditPaste appear twice each. A
// lookup from command to key therefore finds two entries, and the Ctrl form comes first in each
// pair.
inline constexpr std::array kCommandKeys = {
    CommandKey{"Ctrl+A", CommandId::EditSelectAll},  CommandKey{"Ctrl+C", CommandId::EditCopy},
    CommandKey{"Ctrl+F", CommandId::EditFind},       CommandKey{"Ctrl+G", CommandId::CreateGroupEntry},
    CommandKey{"Ctrl+N", CommandId::FileNew},        CommandKey{"Ctrl+O", CommandId::FileOpen},
    CommandKey{"Ctrl+P", CommandId::FilePrint},      CommandKey{"Ctrl+R", CommandId::CreateIndividualEntry},
    CommandKey{"Ctrl+S", CommandId::FileSave},       CommandKey{"Ctrl+V", CommandId::EditPaste},
    CommandKey{"Ctrl+X", CommandId::EditCut},        CommandKey{"Ctrl+Y", CommandId::EditRedo},
    CommandKey{"Ctrl+Z", CommandId::EditUndo},       CommandKey{"Alt+Backspace", CommandId::EditUndo},
    CommandKey{"Shift+Del", CommandId::EditCut},     CommandKey{"Ctrl+Ins", CommandId::EditCopy},
    CommandKey{"Shift+Ins", CommandId::EditPaste},   CommandKey{"F6", CommandId::NextPane},
    CommandKey{"Shift+F6", CommandId::PreviousPane}, CommandKey{"Ctrl+Shift+P", CommandId::FilePrintPreview},
};

// Toolbar buttons in order (command ids); kToolbarSeparator marks a gap.
inline constexpr int kToolbarSeparator = 0;
// Holds plain ints rather than CommandId so that kToolbarSeparator (0) can stand among the
// commands; the element type is deduced as int from toInt's results.
inline constexpr std::array kToolbarLayout = {
    toInt(CommandId::FileNew),
    toInt(CommandId::FileOpen),
    toInt(CommandId::FileSave),
    kToolbarSeparator,
    toInt(CommandId::EditCut),
    toInt(CommandId::EditCopy),
    toInt(CommandId::EditPaste),
    toInt(CommandId::EditFind),
    kToolbarSeparator,
    toInt(CommandId::EditUndo),
    toInt(CommandId::EditRedo),
    kToolbarSeparator,
    toInt(CommandId::CreateIndividualEntry),
    toInt(CommandId::CreateGroupEntry),
    kToolbarSeparator,
    toInt(CommandId::HelpContents),
};

}  // namespace zentorix
