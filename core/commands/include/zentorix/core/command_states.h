#pragma once

#include <cstddef>
#include <vector>

namespace zentorix::core {

// Everything the enabled and checked states of the commands depend on.
struct CommandContext {
    bool oldFormat = false;
    bool damaged = false;  // the phonebook is written only under a new name
    bool readOnly = false;  // the phonebook cannot be written: only under a new name
    int rowCount = 0;
    int selectedCount = 0;
    bool canUndo = false;
    bool canRedo = false;
    bool canPaste = false;
    std::vector<int> shownItems;  // display items of the list's columns
    int sortItem = -1;            // display item of the sort column (0 = kind), -1 for none
    bool ascending = true;
    bool firstRecentFileNamed = false;  // the first recent file has text and a phonebook is named
    std::size_t importModeCount = 0;    // saved CSV import modes
};

struct CommandState {
    bool enabled = false;
    bool checked = false;
};

// The one table of command states, asked before a menu opens and after
// every command. Commands whose feature is not built yet stay disabled.
CommandState commandState(int commandId, const CommandContext& context);

}  // namespace zentorix::core
