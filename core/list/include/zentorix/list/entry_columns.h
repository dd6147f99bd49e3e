#pragma once

#include <array>

#include "zentorix/ids/command_id.h"

namespace zentorix::list {

// The kind column (images, no title) is column 0 and has no display item;
// the View > Sort by slot of the kind column uses this code for it.
inline constexpr int kKindItem = 0;

// Title string of a display item's column; 0 for an unknown code.
int displayItemTitle(int item);

// View > Sort by: each slot command sorts by one display item.
struct SortSlot {
    CommandId command;
    int item;
};
inline constexpr std::array kSortSlots = {
    SortSlot{CommandId::ViewSortByKind, kKindItem}, SortSlot{CommandId::ViewSortByName, 2},
    SortSlot{CommandId::ViewSortByFaxNumber, 5},    SortSlot{CommandId::ViewSortByNickname, 3},
    SortSlot{CommandId::ViewSortByCompany1, 4},     SortSlot{CommandId::ViewSortByVoiceNumber, 7},
    SortSlot{CommandId::ViewSortByEmail, 8},        SortSlot{CommandId::ViewSortByMemo, 9},
    SortSlot{CommandId::ViewSortByDateOfEntry, 18}, SortSlot{CommandId::ViewSortByAddressNumber, 6},
    SortSlot{CommandId::ViewSortByCompany2, 19},
};

// The display item a sort command stands for, or -1 when it is none.
int sortSlotItem(int commandId);

}  // namespace zentorix::list
