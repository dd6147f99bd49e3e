/*
 * Keeps the two lists of a column-choice dialog: the items shown, in display order, and the
 * showable items not shown, in kShowableItems order. Every change to the shown list is followed by
 * rebuildAvailable, so available_ holds exactly the showable items missing from shown_. Each edit
 * returns the row the item now occupies, or -1 when it is refused. sortAfterNewItems carries a
 * sort over to a new column set, and displayInfoBytes packs items into a fixed byte block.
 */
#include "zentorix/show_fields/display_item_choice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zentorix::show_fields {

namespace {

bool showable(int item) {
    return std::find(kShowableItems.begin(), kShowableItems.end(), item) != kShowableItems.end();
}

bool contains(const std::vector<int>& items, int item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

DisplayItemChoice::DisplayItemChoice(const std::vector<int>& shown) {
    for (int item : shown) {
        // Drops items that cannot be shown, and repeated items, keeping the first position of
        // each.
        if (showable(item) && !contains(shown_, item)) shown_.push_back(item);
    }
    // The name and fax number columns are appended when absent; canRemove then refuses to take
    // them out.
    for (int required : {kNameItem, kFaxNumberItem}) {
        if (!contains(shown_, required)) shown_.push_back(required);
    }
    rebuildAvailable();
}

void DisplayItemChoice::rebuildAvailable() {
    available_.clear();
    for (int item : kShowableItems) {
        if (!contains(shown_, item)) available_.push_back(item);
    }
}

bool DisplayItemChoice::canRemove(int shownRow) const {
    if (!validShownRow(shownRow) || shown_.size() <= kMinimumShown) return false;
    int item = shown_[static_cast<std::size_t>(shownRow)];
    return item != kNameItem && item != kFaxNumberItem;
}

bool DisplayItemChoice::canMoveUp(int shownRow) const {
    return validShownRow(shownRow) && shownRow > 0;
}

bool DisplayItemChoice::canMoveDown(int shownRow) const {
    return validShownRow(shownRow) && shownRow + 1 < static_cast<int>(shown_.size());
}

int DisplayItemChoice::add(int availableRow) {
    if (availableRow < 0 || availableRow >= static_cast<int>(available_.size())) return -1;
    shown_.push_back(available_[static_cast<std::size_t>(availableRow)]);
    rebuildAvailable();
    return static_cast<int>(shown_.size()) - 1;
}

int DisplayItemChoice::remove(int shownRow) {
    if (!canRemove(shownRow)) return -1;
    int item = shown_[static_cast<std::size_t>(shownRow)];
    shown_.erase(shown_.begin() + shownRow);
    rebuildAvailable();
    // Gives the removed item's row in the rebuilt available list, which keeps kShowableItems order
    // rather than putting the item last.
    return static_cast<int>(std::find(available_.begin(), available_.end(), item) - available_.begin());
}

int DisplayItemChoice::moveUp(int shownRow) {
    if (!canMoveUp(shownRow)) return -1;
    std::swap(shown_[static_cast<std::size_t>(shownRow)], shown_[static_cast<std::size_t>(shownRow - 1)]);
    return shownRow - 1;
}

int DisplayItemChoice::moveDown(int shownRow) {
    if (!canMoveDown(shownRow)) return -1;
    std::swap(shown_[static_cast<std::size_t>(shownRow)], shown_[static_cast<std::size_t>(shownRow + 1)]);
    return shownRow + 1;
}

void DisplayItemChoice::reset() {
    shown_.assign(kResetItems.begin(), kResetItems.end());
    rebuildAvailable();
}

ListSort sortAfterNewItems(const std::vector<int>& oldItems, ListSort old, const std::vector<int>& newItems) {
    // Columns count from 1, and 0 or below means no sort and passes through unchanged. For
    // example, old items {2,3,5,4} sorted on column 3 (item 5) with new items {2,5,4} give column
    // 2 in the same direction; an item that is gone gives the default ListSort.
    if (old.column <= 0) return old;
    std::size_t oldIndex = static_cast<std::size_t>(old.column - 1);
    if (oldIndex >= oldItems.size()) return {};
    auto found = std::find(newItems.begin(), newItems.end(), oldItems[oldIndex]);
    if (found == newItems.end()) return {};
    return {static_cast<int>(found - newItems.begin()) + 1, old.ascending};
}

}  // namespace zentorix::show_fields

namespace zentorix::show_fields {

std::array<unsigned char, kDisplayInfoSize> displayInfoBytes(const std::vector<int>& items) {
    std::array<unsigned char, kDisplayInfoSize> bytes{};
    // At most ten codes are stored, each as 4 bytes in native order at offsets 0 to 36, and the
    // count follows as 16 bits at offset 40, with the rest left zero. With twelve items, ten are
    // stored and the count is 10.
    std::size_t count = std::min<std::size_t>(items.size(), 10);
    for (std::size_t i = 0; i < count; ++i) {
        auto code = static_cast<std::uint32_t>(items[i]);
        std::memcpy(bytes.data() + i * 4, &code, sizeof code);
    }
    auto stored = static_cast<std::uint16_t>(count);
    std::memcpy(bytes.data() + 40, &stored, sizeof stored);
    return bytes;
}

}  // namespace zentorix::show_fields
