// Rows read as the list fills them: keys made from the bytes equal the keys
// of the decoded texts, and the sort of a long list (which sorts byte by
// byte from the front) gives the order of a plain comparison of the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "zentorix/list/sort_order.h"
#include "zentorix/test_support/phonebook_fixture.h"

using namespace zentorix;
using namespace zentorix::list;

namespace {

constexpr int kKind = 0, kName = 2, kFax = 5, kAddress = 6;
constexpr int kTextItems[] = {2, 3, 4, 5, 6, 7, 8, 9, 19};

std::vector<EntryRow> fixtureRows(int individuals, int groups) {
    std::vector<EntryRow> rows;
    for (int i = 0; i < individuals; ++i) {
        rows.push_back(rowFromIndividual(test_support::makeIndividual(i), static_cast<uint16_t>(i + 1)));
    }
    for (int g = 0; g < groups; ++g) {
        rows.push_back(rowFromGroup(test_support::makeGroup(g), static_cast<uint16_t>(0x4001 + g)));
    }
    return rows;
}

TEST(ListFill, KeysOfTheFullFixtureEqualTheKeysOfTheDecodedTexts) {
    const std::vector<EntryRow> rows = fixtureRows(TL_MAX_INDIVIDUALS, TL_MAX_GROUPS);
    int compared = 0;
    int differing = 0;
    for (const EntryRow& row : rows) {
        for (int item : kTextItems) {
            if (row.isGroup() && item != 2 && item != 3) continue;  // a group has a name and a reading
            ASSERT_TRUE(row.codePageText(item).has_value()) << row.id << " item " << item;
            const platform::SortKey fast = rowTextSortKey(row, item);
            const platform::SortKey slow = textSortKey(row.text(item));
            ++compared;
            if (fast != slow && ++differing <= 5) ADD_FAILURE() << "entry " << row.id << " item " << item;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(compared, TL_MAX_INDIVIDUALS * 9 + TL_MAX_GROUPS * 2);
}

TEST(ListFill, ATextSetLaterIsKeyedFromTheText) {
    EntryRow row = rowFromIndividual(test_support::makeIndividual(4), 5);
    row.setText(kName, QStringLiteral("\uff21cme"));
    EXPECT_FALSE(row.codePageText(kName).has_value());
    EXPECT_EQ(rowTextSortKey(row, kName), textSortKey(QStringLiteral("acme")));
    EXPECT_EQ(row.text(kName), QStringLiteral("\uff21cme"));
}

// The order a plain sort gives: rank (individuals before groups, where the
// item ranks them), the whole key, then the id, the key reversed when
// descending.
std::vector<uint16_t> referenceOrder(const std::vector<EntryRow>& rows, int item, bool ascending) {
    std::vector<const EntryRow*> sorted;
    for (const EntryRow& row : rows) sorted.push_back(&row);
    const int slot = itemSlot(item);
    std::sort(sorted.begin(), sorted.end(), [&](const EntryRow* x, const EntryRow* y) {
        int byItem = 0;
        if ((item == kKind || item == kFax) && x->isGroup() != y->isGroup()) {
            byItem = x->isGroup() ? 1 : -1;
        } else if (item == kAddress) {
            byItem = x->addressKey < y->addressKey ? -1 : x->addressKey > y->addressKey ? 1 : 0;
        } else if (item != kKind) {
            const auto& a = std::as_const(x->sortKeys)[static_cast<std::size_t>(slot)];
            const auto& b = std::as_const(y->sortKeys)[static_cast<std::size_t>(slot)];
            byItem = a.compare(b);
        }
        if (byItem != 0) return ascending ? byItem < 0 : byItem > 0;
        return x->id < y->id;
    });
    std::vector<uint16_t> ids;
    for (const EntryRow* row : sorted) ids.push_back(row->id);
    return ids;
}

TEST(ListFill, LongListsSortAsAPlainComparisonOfTheKeys) {
    std::vector<EntryRow> rows = fixtureRows(1500, 600);
    // Names that share long beginnings, are equal, or end where others go on.
    const QString shared = QStringLiteral("\u682a\u5f0f\u4f1a\u793e\u5c71\u7530\u5546\u4e8b\u55b6\u696d");
    for (int i = 0; i < 120; ++i) {
        EntryRow row;
        row.id = static_cast<uint16_t>(3000 + i);
        QString name = shared.left(i % 11) + (i % 3 == 0 ? QString() : QString::number(i % 7));
        row.setText(kName, name);
        row.setText(kFax, QString::number(i % 5));
        row.setText(kAddress, QString::number(i % 9));
        rows.push_back(std::move(row));
    }
    std::shuffle(rows.begin(), rows.end(), std::mt19937(20240307));
    for (int item : {kKind, kName, 3, 4, kFax, kAddress, 8, 9, 19}) {
        for (const EntryRow& row : rows) ensureTextSortKey(row, item);
        for (bool ascending : {true, false}) {
            std::vector<uint16_t> ids;
            for (std::size_t i : sortedPositions(rows, item, ascending)) ids.push_back(rows[i].id);
            EXPECT_EQ(ids, referenceOrder(rows, item, ascending)) << "item " << item << (ascending ? " up" : " down");
        }
    }
}

}  // namespace
