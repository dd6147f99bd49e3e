#pragma once

// The rows of a two-list picker (candidates on one side, the chosen ones on
// the other) without widgets: each cell is folded once when the rows are
// set, so a keystroke in the search compares folded texts only; sorting by a
// column uses keys made once per column; moves keep the order in which
// entries were chosen and obey a limit rule.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zentorix::picker {

enum class Side { Candidates = 0, Chosen = 1 };

constexpr Side otherSide(Side side) {
    return side == Side::Candidates ? Side::Chosen : Side::Candidates;
}

struct PickerRow {
    std::uint16_t id = 0;
    std::vector<QString> texts;  // one per text column
};

// How many rows the chosen side may hold. Beyond `limit` only while the
// limit is lifted; beyond `capacity` never.
struct LimitRule {
    std::size_t limit = std::numeric_limits<std::size_t>::max();
    bool lifted = false;
    std::size_t capacity = std::numeric_limits<std::size_t>::max();

    // Whether `adding` more rows fit beside `chosen` ones.
    bool allows(std::size_t chosen, std::size_t adding) const;
    // Whether one more row would fit.
    bool hasRoom(std::size_t chosen) const { return allows(chosen, 1); }
    // Whether the capacity (not the limit) refuses the add.
    bool capacityReached(std::size_t chosen, std::size_t adding) const { return chosen + adding > capacity; }
};

enum class MoveRefusal {
    None,
    NothingSelected,
    OverLimit,     // the limit rule refused the add
    OverCapacity,  // the chosen side cannot hold that many at all
    RefusedRow,    // the row rule refused one of the rows
};

struct MoveResult {
    MoveRefusal refusal = MoveRefusal::None;
    std::uint16_t refusedId = 0;      // for RefusedRow
    std::vector<std::uint16_t> moved;  // in the source's display order
    int lastMovedRow = -1;             // its row on the destination side now
    int sourceRowToSelect = -1;        // where the first moved row stood, or the last row; -1 when empty
};

class PickerRows {
public:
    // Whether a row may leave `from`; true lets it go.
    using RowRule = std::function<bool(std::uint16_t id, Side from)>;

    explicit PickerRows(int columnCount);

    // chosenOrder: the ids of the chosen side in their order, including ids
    // without a row (entries that cannot be shown still count and stay in
    // place); empty takes the order of chosenRows.
    void setRows(std::vector<PickerRow> candidates, std::vector<PickerRow> chosenRows,
                 std::vector<std::uint16_t> chosenOrder = {});
    void setLimitRule(LimitRule rule) { limit_ = rule; }
    const LimitRule& limitRule() const { return limit_; }
    void setLimitLifted(bool lifted) { limit_.lifted = lifted; }
    void setRowRule(RowRule rule) { rowRule_ = std::move(rule); }

    int columnCount() const { return columns_; }
    std::size_t rowCount(Side side) const { return sides_[index(side)].size(); }
    const PickerRow& row(Side side, std::size_t displayRow) const { return sides_[index(side)][displayRow].row; }
    int rowOfId(Side side, std::uint16_t id) const;
    // The ids of the candidates in display order.
    std::vector<std::uint16_t> candidateIds() const;
    // The chosen ids in the order they were chosen (the member order).
    const std::vector<std::uint16_t>& chosenIds() const { return chosenOrder_; }
    std::size_t chosenCount() const { return chosenOrder_.size(); }

    // Sorts one side by a text column; -1 leaves the order as filled.
    void sort(Side side, int column, bool ascending);
    int sortColumn(Side side) const { return sort_[index(side)].column; }
    bool sortAscending(Side side) const { return sort_[index(side)].ascending; }

    // The first row (display order) whose text in the sorted column (the
    // first column when none is sorted) begins with the typed text, ignoring
    // case, kana type and width; -1 when none does or the text is empty.
    int findPrefix(Side side, const QString& typed) const;

    // Whether Add and Delete can do anything now.
    bool canAdd() const { return rowCount(Side::Candidates) > 0 && limit_.hasRoom(chosenCount()); }
    bool canDelete() const { return rowCount(Side::Chosen) > 0; }

    // Moves the given display rows of `from` to the other side, all or none.
    // Adds are measured against the limit rule first; each row then against
    // the row rule. The destination is sorted again.
    MoveResult move(Side from, std::vector<int> displayRows);

private:
    struct Entry {
        PickerRow row;
        std::vector<std::u16string> folded;          // per column, for the search
        mutable std::vector<std::string> sortKeys;    // per column, made on the first sort by it
        mutable std::vector<bool> sortKeyMade;
    };
    struct SortState {
        int column = -1;
        bool ascending = true;
    };
    static std::size_t index(Side side) { return side == Side::Candidates ? 0 : 1; }
    Entry makeEntry(PickerRow row) const;
    const std::string& sortKey(const Entry& entry, int column) const;
    void applySort(Side side);

    int columns_;
    std::vector<Entry> sides_[2];
    SortState sort_[2];
    std::vector<std::uint16_t> chosenOrder_;
    LimitRule limit_;
    RowRule rowRule_;
};

}  // namespace zentorix::picker
