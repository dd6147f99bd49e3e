#pragma once

// The choice of the main list's columns: which display items are shown, in
// which order, and which are still available. Name and fax number always
// stay, and never fewer than two items.

#include <array>
#include <vector>

namespace zentorix::show_fields {

// Every item that can be shown, in the order the available list offers them.
inline constexpr std::array kShowableItems = {2, 3, 5, 6, 7, 4, 9, 8, 18, 19};
// What Reset shows.
inline constexpr std::array kResetItems = {2, 3, 5, 4};
inline constexpr int kNameItem = 2;
inline constexpr int kFaxNumberItem = 5;
inline constexpr std::size_t kMinimumShown = 2;

class DisplayItemChoice {
public:
    // Unknown and repeated codes are dropped; name and fax number are added
    // when missing.
    explicit DisplayItemChoice(const std::vector<int>& shown);

    const std::vector<int>& shown() const { return shown_; }
    // The items not shown, in the order of kShowableItems.
    const std::vector<int>& available() const { return available_; }

    bool canAdd() const { return !available_.empty(); }
    bool canRemove(int shownRow) const;
    bool canMoveUp(int shownRow) const;
    bool canMoveDown(int shownRow) const;

    // Each returns the row to select afterwards in the list it changed, or -1
    // when nothing changed.
    int add(int availableRow);  // to the end of the shown items
    int remove(int shownRow);   // back into the available items, at its place
    int moveUp(int shownRow);
    int moveDown(int shownRow);
    void reset();

private:
    void rebuildAvailable();
    bool validShownRow(int row) const { return row >= 0 && row < static_cast<int>(shown_.size()); }

    std::vector<int> shown_;
    std::vector<int> available_;
};

// The sort after the columns changed. Column 0 is the kind column, column
// n the n-th shown item; -1 is no sort.
struct ListSort {
    int column = -1;
    bool ascending = true;
    friend bool operator==(const ListSort&, const ListSort&) = default;
};
// Kind or no sort stays; a sort item still shown moves to its new column
// with the same order; otherwise the list becomes unsorted, ascending.
ListSort sortAfterNewItems(const std::vector<int>& oldItems, ListSort old, const std::vector<int>& newItems);

}  // namespace zentorix::show_fields

namespace zentorix::show_fields {

// What the store keeps of the columns: ten 32-bit item codes (0 past the
// last) and the count as a 16-bit value, in the machine's byte order.
inline constexpr std::size_t kDisplayInfoSize = 42;
std::array<unsigned char, kDisplayInfoSize> displayInfoBytes(const std::vector<int>& items);

}  // namespace zentorix::show_fields
