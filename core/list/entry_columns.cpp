/*
 * Maps display item codes to their column title strings, and sort commands back to the display
 * item they sort by.
 */
#include "zentorix/list/entry_columns.h"

namespace zentorix::list {

int displayItemTitle(int item) {
    switch (item) {
        case 2:
            return 62001;
        case 3:
            return 62067;
        case 4:
            return 65106;
        case 5:
            return 65127;
        case 6:
            return 62132;
        case 7:
            return 62062;
        case 8:
            return 62063;
        case 9:
            return 62064;
        case 18:
            return 62130;
        case 19:
            return 65105;
        default:
            return 0;
    }
}

// Linear scan of kSortSlots; the kind slot yields kKindItem (0), so only a command outside the
// table gives -1.
int sortSlotItem(int commandId) {
    for (const SortSlot& slot : kSortSlots) {
        if (toInt(slot.command) == commandId) return slot.item;
    }
    return -1;
}

}  // namespace zentorix::list
