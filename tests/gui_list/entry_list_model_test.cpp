/*
 * Checks EntryListModel's sorting, prefix search and row removal with small hand-built rows. Each
 * test fills the model with setRows and then sorts, searches or takes rows; the fixture fixes the
 * shown column order and the group texts first. Rows come from two helpers, individuals with text
 * in several cells and groups with only a name. Sorting is asserted through the id order that
 * ids() returns, and the other tests read cells, sort keys and counts back from the model.
 */
#include "zentorix/list/entry_list_model.h"

#include <gtest/gtest.h>

using namespace zentorix::list;

namespace {

// Item numbers of the cells a row carries; the fixture shows them in another order, so a view
// column is always looked up through column().
constexpr int kName = 2, kReading = 3, kFax = 5, kAddress = 6;

// The reading cell gets the name too, so a row compares the same whether the name or the reading
// column is used.
EntryRow individual(uint16_t id, const QString& name, const QString& fax = {}, const QString& address = {}) {
    EntryRow row;
    row.id = id;
    row.setText(kName, name);
    row.setText(kReading, name);
    row.setText(kFax, fax);
    row.setText(kAddress, address);
    return row;
}

// Only the name is set: a group's fax cell is made by the model from the group texts, as the first
// test checks.
EntryRow group(uint16_t id, const QString& name) {
    EntryRow row;
    row.id = id;
    row.setText(kName, name);
    return row;
}

// Each test starts from a model with four columns in the order Name, Fax, Address, Reading and the
// group texts set.
class ListModel : public ::testing::Test {
protected:
    void SetUp() override {
        // View column 1 holds item kFax (5) and view column 3 holds kReading (3), so item number
        // and view column differ.
        model.setColumns({kName, kFax, kAddress, kReading}, {"Name", "Fax", "Address", "Reading"});
        // Group 16386 is given the marker, so its fax cell is prefixed with "[Check] " and group
        // 16385's is not.
        model.setGroupTexts("Group", "[Check] ", {16386});
    }
    int column(int item) { return model.columnOfItem(item); }
    // Sorts the view column of the item and returns the ids in the rows' new order.
    std::vector<uint16_t> sorted(int item, bool ascending) {
        model.sortByColumn(column(item), ascending);
        return model.ids();
    }
    EntryListModel model;
};

TEST_F(ListModel, FaxNumberListsIndividualsBeforeGroupsAndGroupsFirstWhenDescending) {
    model.setRows(
        {group(16385, "b team"), individual(2, "x", "03-2000"), group(16386, "a team"), individual(1, "y", "03-1000")});
    std::vector<uint16_t> ascending = sorted(kFax, true);
    // The individuals' faxes 03-1000 (id 1) and 03-2000 (id 2) come first ascending, ahead of both
    // groups.
    EXPECT_EQ(std::vector<uint16_t>(ascending.begin(), ascending.begin() + 2), (std::vector<uint16_t>{1, 2}));
    std::vector<uint16_t> descending = sorted(kFax, false);
    // Both group ids here, 16385 and 16386, are above 0x3FFF and the individual ids 1 and 2 are
    // not, so this checks that the two groups lead.
    EXPECT_TRUE(descending[0] > 0x3FFF && descending[1] > 0x3FFF);
    EXPECT_EQ(std::vector<uint16_t>(descending.begin() + 2, descending.end()), (std::vector<uint16_t>{2, 1}));
    // The group's cell is the group text in parentheses; a group whose check failed has the marker.
    EXPECT_EQ(model.cellText(model.rowOfId(16385), column(kFax)), QStringLiteral("(Group)"));
    EXPECT_EQ(model.cellText(model.rowOfId(16386), column(kFax)), QStringLiteral("[Check] (Group)"));
}

// Row 3's full-width digits sort after row 1's "10" ascending, which a character-wise comparison
// of "10" against "9" or "2" would not give.
TEST_F(ListModel, AddressNumbersSortAsDecimalNumbersInEitherWidth) {
    model.setRows({individual(1, "a", {}, "10"), individual(2, "b", {}, "9"), individual(3, "c", {}, "\uff11\uff11"),
                   individual(4, "d", {}, "2")});
    EXPECT_EQ(sorted(kAddress, true), (std::vector<uint16_t>{4, 2, 1, 3}));
    EXPECT_EQ(sorted(kAddress, false), (std::vector<uint16_t>{3, 1, 2, 4}));
}

TEST_F(ListModel, NamesSortIgnoringCaseKanaAndWidth) {
    model.setRows({individual(1, "banana"), individual(2, "\u30b5\u30c8\u30a6"), individual(3, "Apple"),
                   individual(4, "\uff23herry"), individual(5, "\u3042\u3044")});
    std::vector<uint16_t> order = sorted(kName, true);
    // Latin first, case and width aside: Apple, banana, Ｃherry; then the kana.
    EXPECT_EQ(std::vector<uint16_t>(order.begin(), order.begin() + 3), (std::vector<uint16_t>{3, 1, 4}));
    // The two kana rows follow the Latin ones, row 5 before row 2.
    EXPECT_EQ(std::vector<uint16_t>(order.begin() + 3, order.end()), (std::vector<uint16_t>{5, 2}));
    // The keys were made once per row and are kept for the next sort.
    for (int row = 0; row < model.rowCount(); ++row) EXPECT_NE(model.entryRow(row).sortKeysMade, 0);
}

// The half-width katakana, hiragana and katakana forms of one name must produce equal keys.
TEST_F(ListModel, KanaTypeAndWidthVariantsShareOneKey) {
    model.setRows({individual(1, "\uff7b\uff84\uff73"), individual(2, "\u3055\u3068\u3046"),
                   individual(3, "\u30b5\u30c8\u30a6")});
    // Builds the keys for the name column without sorting, so the rows stay in setRows order 0, 1,
    // 2.
    model.prepareSortKeys(column(kName));
    const auto& key = model.entryRow(0).sortKeys[0];
    EXPECT_EQ(model.entryRow(1).sortKeys[0], key);
    EXPECT_EQ(model.entryRow(2).sortKeys[0], key);
}

TEST_F(ListModel, IncrementalSearchMatchesTheStartIgnoringCaseKanaAndWidth) {
    model.setRows({individual(1, "\u5c71\u7530"), individual(2, "\u30b5\u30c8\u30a6 \u30cf\u30ca\u30b3"),
                   individual(3, "Acme"), individual(4, "\uff71\uff78\uff90")});
    struct Case {
        QString typed;
        int row;
    };
    const Case cases[] = {
        {"\u3055\u3068", 1},                             // hiragana finds katakana
        {"\uff7b\uff84", 1},                             // half-width katakana too
        {"ACM", 2},                                      // case
        {"\uff41\uff43", 2},                             // full-width Latin
        {"\u3042\u304f", 3},                             // hiragana finds half-width katakana
        {"\u5c71", 0},       {"x", -1}, {"\u30c8", -1},  // only the beginning counts
    };
    // findPrefix returns the matching row index or -1, and only the start of the name is compared.
    for (const Case& c : cases) EXPECT_EQ(model.findPrefix(column(kName), c.typed), c.row) << c.typed.toStdString();
    // Without a sort column the name column is searched.
    EXPECT_EQ(model.findPrefix(-1, "acm"), 2);
}

TEST_F(ListModel, TakenRowsComeBackWhereTheyWere) {
    model.setRows({individual(1, "a"), individual(2, "b"), group(16385, "g"), individual(3, "c")});
    // takeRows removes rows by id, an individual and a group, and returns them for restoreRows.
    auto taken = model.takeRows({2, 16385});
    EXPECT_EQ(model.ids(), (std::vector<uint16_t>{1, 3}));
    // The counts follow the removal: two individuals remain and no group.
    EXPECT_EQ(model.individualCount(), 2);
    EXPECT_EQ(model.groupCount(), 0);
    model.restoreRows(std::move(taken));
    // Restored rows go back to their former positions, not to the end.
    EXPECT_EQ(model.ids(), (std::vector<uint16_t>{1, 2, 16385, 3}));
    EXPECT_EQ(model.groupCount(), 1);
}

}  // namespace
