/*
 * Tests PickerRows, which holds a candidates side and a chosen side, sorts and searches a column
 * of each, and moves rows between them under a limit rule and an optional per-row rule. Each test
 * fills both sides with setRows, may sort a side, then calls findPrefix or move and checks ids,
 * counts and refusals. Moves are given as display row indexes, so tests look rows up with rowOfId
 * after any sort. chosenIds keeps the order of choosing, which can differ from the order shown.
 */
#include "zentorix/picker/picker_rows.h"

#include <gtest/gtest.h>

using namespace zentorix::picker;

namespace {

// The first column text is the name and the second the reading.
PickerRow row(std::uint16_t id, const char* name, const char* reading = "") {
    return {id, {QString::fromUtf8(name), QString::fromUtf8(reading)}};
}

// Rows with ids first to first+count-1 that all share one name; numbered(1000, 5) gives 1000 to
// 1004.
std::vector<PickerRow> numbered(std::uint16_t first, std::uint16_t count) {
    std::vector<PickerRow> rows;
    for (std::uint16_t id = first; id < first + count; ++id) rows.push_back(row(id, "entry", ""));
    return rows;
}

// Display indexes 0 to count-1; a count of 0 gives an empty selection, used for the
// NothingSelected case.
std::vector<int> firstRows(int count) {
    std::vector<int> rows;
    for (int at = 0; at < count; ++at) rows.push_back(at);
    return rows;
}

}  // namespace

TEST(PickerSearch, TheTypedTextMatchesIgnoringCaseKanaTypeAndWidth) {
    PickerRows rows(2);
    rows.setRows({row(1, "Suzuki", "すずき"), row(2, "佐藤", "サトウ"), row(3, "ＡＢＣ商事", "ｴｰﾋﾞｰｼｰ")}, {});
    // After this sort, findPrefix looks in the reading column.
    rows.sort(Side::Candidates, 1, true);  // by reading
    struct Case {
        const char* typed;
        std::uint16_t expected;  // 0: no row
    };
    for (const Case& c : {Case{"さと", 2}, Case{"ｻﾄｳ", 2}, Case{"ス", 1}, Case{"スズキ", 1}, Case{"えーびー", 3},
                          Case{"エービー", 3}, Case{"たなか", 0}, Case{"", 0}}) {
        int found = rows.findPrefix(Side::Candidates, QString::fromUtf8(c.typed));
        // findPrefix returns a display row index, or a negative value when nothing matches; the
        // empty text matches nothing.
        std::uint16_t id = found < 0 ? 0 : rows.row(Side::Candidates, static_cast<std::size_t>(found)).id;
        EXPECT_EQ(id, c.expected) << c.typed;
    }
}

// Unsorted, the search uses column 0; once column 1 is sorted, only readings are searched. The
// descending sort shows id 2 ("abd") after id 1 ("xyz"), so the expected rows are looked up with
// rowOfId.
TEST(PickerSearch, ItLooksInTheSortedColumnOrTheFirstOne) {
    PickerRows rows(2);
    rows.setRows({row(1, "abc", "xyz"), row(2, "XYLO", "abd")}, {});
    EXPECT_EQ(rows.findPrefix(Side::Candidates, "ab"), rows.rowOfId(Side::Candidates, 1));  // unsorted: names
    EXPECT_EQ(rows.findPrefix(Side::Candidates, "xy"), rows.rowOfId(Side::Candidates, 2));
    rows.sort(Side::Candidates, 1, false);
    EXPECT_EQ(rows.findPrefix(Side::Candidates, "AB"), rows.rowOfId(Side::Candidates, 2));
    EXPECT_EQ(rows.findPrefix(Side::Candidates, "ＸＹ"), rows.rowOfId(Side::Candidates, 1));
    EXPECT_EQ(rows.findPrefix(Side::Candidates, "xylo"), -1);  // the names are not looked at now
}

TEST(PickerSort, SortingIgnoresCaseKanaAndWidthAndReversesOnRequest) {
    PickerRows rows(1);
    // "Ａ" and "a" sort as equal keys. Ascending gives 2, 4, 1, 3 with 2 before 4 as entered;
    // descending gives c, b, then the equal pair still as 2, 4.
    rows.setRows({row(1, "b"), row(2, "Ａ"), row(3, "c"), row(4, "a")}, {});
    rows.sort(Side::Candidates, 0, true);
    EXPECT_EQ(rows.candidateIds(), (std::vector<std::uint16_t>{2, 4, 1, 3}));  // equal keys keep their order
    rows.sort(Side::Candidates, 0, false);
    EXPECT_EQ(rows.candidateIds(), (std::vector<std::uint16_t>{3, 1, 2, 4}));
}

TEST(PickerLimit, AddsAreMeasuredAgainstTheLimitUnlessItIsLifted) {
    struct Case {
        std::size_t chosen;
        int adding;
        bool lifted;
        MoveRefusal expected;
    };
    // The rule holds a limit of 50, whether it is lifted, and a capacity of 100. 48+3=51 is over
    // the limit but 48+2=50 fits. With the limit lifted, 99+2=101 is still over capacity while
    // 98+2=100 fits. A refused move leaves both sides as they were.
    for (const Case& c : {Case{48, 3, false, MoveRefusal::OverLimit}, Case{48, 2, false, MoveRefusal::None},
                          Case{50, 1, false, MoveRefusal::OverLimit}, Case{48, 3, true, MoveRefusal::None},
                          Case{99, 2, true, MoveRefusal::OverCapacity}, Case{98, 2, true, MoveRefusal::None},
                          Case{0, 0, false, MoveRefusal::NothingSelected}}) {
        PickerRows rows(2);
        rows.setLimitRule({50, c.lifted, 100});
        rows.setRows(numbered(1000, 5), numbered(1, static_cast<std::uint16_t>(c.chosen)));
        MoveResult result = rows.move(Side::Candidates, firstRows(c.adding));
        EXPECT_EQ(result.refusal, c.expected) << c.chosen << "+" << c.adding << (c.lifted ? " lifted" : "");
        const bool moved = c.expected == MoveRefusal::None;
        EXPECT_EQ(rows.chosenCount(), c.chosen + (moved ? std::size_t(c.adding) : 0));
        EXPECT_EQ(rows.rowCount(Side::Candidates), moved ? 5 - std::size_t(c.adding) : 5);
    }
}

TEST(PickerLimit, AddIsOfferedOnlyWhileThereIsRoom) {
    PickerRows rows(2);
    rows.setLimitRule({50, false, 5000});
    rows.setRows(numbered(1000, 5), numbered(1, 48));
    EXPECT_TRUE(rows.canAdd());
    // Two adds take the chosen count from 48 to the limit of 50, so Add is no longer offered until
    // the limit is lifted; the capacity of 5000 still leaves room.
    ASSERT_EQ(rows.move(Side::Candidates, {0, 1}).refusal, MoveRefusal::None);
    EXPECT_FALSE(rows.canAdd());
    rows.setLimitLifted(true);
    EXPECT_TRUE(rows.canAdd());
    EXPECT_TRUE(rows.canDelete());
}

TEST(PickerLimit, ChosenIdsWithoutARowCountAndKeepTheirPlace) {
    PickerRows rows(1);
    rows.setLimitRule({3, false, 10});
    // Member 7 cannot be shown (its entry is unreadable) but stays a member.
    rows.setRows({row(5, "e"), row(6, "f")}, {row(1, "a"), row(2, "b")}, {1, 7, 2});
    EXPECT_EQ(rows.rowCount(Side::Chosen), 2u);
    EXPECT_EQ(rows.move(Side::Candidates, {0, 1}).refusal, MoveRefusal::OverLimit);
    ASSERT_EQ(rows.move(Side::Chosen, {rows.rowOfId(Side::Chosen, 1)}).refusal, MoveRefusal::None);
    ASSERT_EQ(rows.move(Side::Candidates, {rows.rowOfId(Side::Candidates, 1)}).refusal, MoveRefusal::None);
    EXPECT_EQ(rows.chosenIds(), (std::vector<std::uint16_t>{7, 2, 1}));  // taken out and back: at the end
}

TEST(PickerMove, TheChosenOrderIsTheOrderOfChoosingNotOfDisplay) {
    PickerRows rows(1);
    rows.setRows({row(1, "c"), row(2, "a"), row(3, "b")}, {});
    rows.sort(Side::Chosen, 0, true);
    rows.move(Side::Candidates, {rows.rowOfId(Side::Candidates, 1)});
    // Ids 3 and 2 are passed in that order, but the candidates are unsorted (2 then 3 after id 1
    // left), so moved lists them in display order. lastMovedRow is the chosen-side row of id 3,
    // the last one moved.
    MoveResult second = rows.move(Side::Candidates, {rows.rowOfId(Side::Candidates, 3), rows.rowOfId(Side::Candidates, 2)});
    EXPECT_EQ(second.moved, (std::vector<std::uint16_t>{2, 3}));  // in display order
    EXPECT_EQ(rows.chosenIds(), (std::vector<std::uint16_t>{1, 2, 3}));
    EXPECT_EQ(rows.row(Side::Chosen, 0).id, 2);  // shown sorted: a, b, c
    EXPECT_EQ(second.lastMovedRow, rows.rowOfId(Side::Chosen, 3));
}

TEST(PickerMove, TheSourceSelectionStaysWhereTheFirstMovedRowStood) {
    struct Case {
        std::vector<int> moved;
        int expected;
    };
    // Removing rows 1 and 2 of four selects row 1, now d. Removing the last row selects the new
    // last row, 2. Removing every row gives -1.
    for (const Case& c : {Case{{1, 2}, 1}, Case{{3}, 2}, Case{{0}, 0}, Case{{0, 1, 2, 3}, -1}}) {
        PickerRows rows(1);
        rows.setRows({row(1, "a"), row(2, "b"), row(3, "c"), row(4, "d")}, {});
        EXPECT_EQ(rows.move(Side::Candidates, c.moved).sourceRowToSelect, c.expected);
    }
}

TEST(PickerMove, ARefusedRowStopsTheWholeMove) {
    PickerRows rows(1);
    rows.setRows({row(1, "a"), row(2, "b"), row(3, "c")}, {row(9, "z")});
    // The rule refuses id 2 only when it leaves the candidates, so the whole move of three rows is
    // refused and nothing changes, while a move out of the chosen side still passes.
    rows.setRowRule([](std::uint16_t id, Side from) { return !(id == 2 && from == Side::Candidates); });
    MoveResult refused = rows.move(Side::Candidates, {0, 1, 2});
    EXPECT_EQ(refused.refusal, MoveRefusal::RefusedRow);
    EXPECT_EQ(refused.refusedId, 2);
    EXPECT_EQ(rows.rowCount(Side::Candidates), 3u);
    EXPECT_EQ(rows.chosenIds(), (std::vector<std::uint16_t>{9}));
    EXPECT_EQ(rows.move(Side::Chosen, {0}).refusal, MoveRefusal::None);
}
