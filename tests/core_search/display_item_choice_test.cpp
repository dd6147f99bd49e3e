/*
 * Tests DisplayItemChoice, which keeps the ordered list of shown column codes and the codes still
 * available, and sortAfterNewItems, which carries a list sort over to a new set of columns. Each
 * edit returns the row or index it touched, or -1 when it is refused, and the can* checks predict
 * which edits are refused. The list is mended on construction, so a stored list with gaps or
 * strange codes still opens with a name and a fax column.
 */
#include "zentorix/show_fields/display_item_choice.h"

#include <gtest/gtest.h>

using namespace zentorix::show_fields;

namespace {

using Items = std::vector<int>;

TEST(DisplayItemChoice, OpensWithTheRestInTableOrder) {
    DisplayItemChoice choice({2, 3, 5, 4});
    EXPECT_EQ(choice.shown(), (Items{2, 3, 5, 4}));
    // The codes not shown become the available list in their fixed table order, not in numeric
    // order.
    EXPECT_EQ(choice.available(), (Items{6, 7, 9, 8, 18, 19}));
}

TEST(DisplayItemChoice, NameAndFaxStayAndTwoColumnsRemain) {
    struct Case {
        Items shown;
        int row;
        bool removable;
    };
    // Each case checks that canRemove and remove agree: name and fax rows are refused, and so are
    // rows outside 0 to size - 1.
    const Case cases[] = {
        {{2, 3, 5, 4}, 0, false},                                               // name
        {{2, 3, 5, 4}, 2, false},                                               // fax number
        {{2, 3, 5, 4}, 1, true},                                                // nickname
        {{2, 5}, 0, false},                                                     // two left
        {{2, 5}, 1, false},       {{2, 3, 5}, 1, true}, {{2, 3, 5}, 3, false},  // no such row
        {{2, 3, 5}, -1, false},
    };
    for (const Case& c : cases) {
        DisplayItemChoice choice(c.shown);
        EXPECT_EQ(choice.canRemove(c.row), c.removable) << c.row;
        EXPECT_EQ(choice.remove(c.row) >= 0, c.removable) << c.row;
        EXPECT_EQ(choice.shown().size(), c.shown.size() - (c.removable ? 1 : 0));
    }
}

TEST(DisplayItemChoice, MissingNameOrFaxAndUnknownCodesAreMended) {
    // The duplicate 3 and the unknown 77 are dropped, then the missing name (2) and fax (5) are
    // appended in that order.
    DisplayItemChoice choice({3, 3, 77, 4});
    EXPECT_EQ(choice.shown(), (Items{3, 4, 2, 5}));
}

TEST(DisplayItemChoice, AddRemoveMoveAndReset) {
    DisplayItemChoice choice({2, 3, 5, 4});
    EXPECT_EQ(choice.add(0), 4);  // address number to the end
    EXPECT_EQ(choice.shown(), (Items{2, 3, 5, 4, 6}));
    // remove returns the index in available where the code went back, here the front, because
    // nickname comes first in the table order.
    EXPECT_EQ(choice.remove(1), 0);  // nickname goes back to its table place
    EXPECT_EQ(choice.available().front(), 3);
    EXPECT_FALSE(choice.canMoveUp(0));
    EXPECT_FALSE(choice.canMoveDown(3));
    // After the remove the list is {2, 5, 4, 6}; moveUp swaps row 3 with row 2 and returns the row
    // the item lands on.
    EXPECT_EQ(choice.moveUp(3), 2);
    EXPECT_EQ(choice.shown(), (Items{2, 5, 6, 4}));
    EXPECT_EQ(choice.moveDown(0), 1);
    EXPECT_EQ(choice.shown(), (Items{5, 2, 6, 4}));
    // Ten adds are more than the six codes then available, so the list ends full and a further add
    // returns -1.
    for (int i = 0; i < 10; ++i) choice.add(0);
    EXPECT_FALSE(choice.canAdd());
    EXPECT_EQ(choice.add(0), -1);
    choice.reset();
    EXPECT_EQ(choice.shown(), (Items{2, 3, 5, 4}));
}

TEST(SortAfterNewItems, FollowsTheSortItemOrDropsTheSort) {
    struct Case {
        ListSort old;
        Items after;
        ListSort expected;
    };
    const Items before{2, 3, 5, 4};
    // Column 0 is the kind column, so item i of the list is sort column i + 1, and {-1, true}
    // means unsorted.
    const Case cases[] = {
        {{0, false}, {2, 5}, {0, false}},        // kind column stays
        {{-1, true}, {2, 5}, {-1, true}},        // no sort stays
        {{2, false}, {4, 2, 3, 5}, {3, false}},  // nickname moved to column 3
        {{2, false}, {2, 5}, {-1, true}},        // nickname removed: unsorted
        {{9, true}, {2, 5}, {-1, true}},         // a column that was not there
    };
    for (const Case& c : cases) EXPECT_EQ(sortAfterNewItems(before, c.old, c.after), c.expected);
}

}  // namespace
