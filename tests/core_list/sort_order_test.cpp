#include "zentorix/list/sort_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "zentorix/platform/text_mapping.h"

using namespace zentorix;
using namespace zentorix::list;

namespace {

constexpr int kKind = 0, kName = 2, kFax = 5, kAddress = 6;

EntryRow row(uint16_t id, const QString& name, const QString& fax = {}, const QString& address = {}) {
    EntryRow entry;
    entry.id = id;
    entry.setText(kName, name);
    entry.setText(kFax, fax);
    entry.setText(kAddress, address);
    return entry;
}

std::vector<uint16_t> idsSortedBy(const std::vector<EntryRow>& rows, int item, bool ascending) {
    for (const EntryRow& entry : rows) ensureTextSortKey(entry, item);
    std::vector<uint16_t> ids;
    for (std::size_t i : sortedPositions(rows, item, ascending)) ids.push_back(rows[i].id);
    return ids;
}

QString text(const char16_t* utf16) {
    return QString::fromStdU16String(utf16);
}

// Pairs that the Japanese collation orders the other way round: it weighs
// voiced marks, small kana and the long-vowel mark only after the letters
// that follow, while the code page's order settles them at once.
TEST(ListSortOrder, NamesFollowTheCodePageWhereTheCollationDiffers) {
    struct Case {
        const char16_t* first;  // listed first
        const char16_t* second;
    };
    const Case cases[] = {
        {u"カウ", u"ガイ"},      // カ before ガ
        {u"ﾊﾁ", u"ばか"},        // ハ before バ, in either width and kana
        {u"ｷｮｳ", u"きよ"},       // small ョ before ヨ
        {u"コーヒー", u"こう"},  // the long-vowel mark comes before every kana
        {u"うい", u"ヴァ"},      // ウ before ヴ
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.first).toStdString() + " / " + text(c.second).toStdString());
        EXPECT_GT(platform::compareIgnoringCaseKanaWidth(c.first, c.second), 0) << "not a pair that differs";
        std::vector<EntryRow> rows{row(1, text(c.second)), row(2, text(c.first))};
        EXPECT_EQ(idsSortedBy(rows, kName, true), (std::vector<uint16_t>{2, 1}));
        EXPECT_EQ(idsSortedBy(rows, kName, false), (std::vector<uint16_t>{1, 2}));
    }
}

TEST(ListSortOrder, CaseKanaAndWidthAsideTheOrderIsTheCodePageOrder) {
    std::vector<EntryRow> rows{
        row(1, text(u"やまだ")), row(2, text(u"Ｂanana")), row(3, text(u"apple")), row(4, text(u"佐藤")),
        row(5, text(u"ｻｲﾄｳ")),   row(6, text(u"(株)ア")),  row(7, text(u"")),      row(8, text(u"サトウ")),
    };
    // Empty first; full-width punctuation, then Latin, then katakana, then kanji.
    EXPECT_EQ(idsSortedBy(rows, kName, true), (std::vector<uint16_t>{7, 6, 3, 2, 5, 8, 1, 4}));
}

TEST(ListSortOrder, EqualKeysKeepTheirIdOrderInBothDirectionsAndAfterAReload) {
    std::vector<EntryRow> rows{row(7, text(u"やまだ")), row(3, text(u"ヤマダ")), row(9, text(u"Abe")),
                               row(5, text(u"ﾔﾏﾀﾞ")),   row(4, text(u"ABE")),    row(8, text(u"かとう"))};
    const std::vector<uint16_t> ascending{4, 9, 8, 3, 5, 7};
    const std::vector<uint16_t> descending{3, 5, 7, 8, 4, 9};
    EXPECT_EQ(idsSortedBy(rows, kName, true), ascending);
    EXPECT_EQ(idsSortedBy(rows, kName, false), descending);
    // A reload reads the rows in another order; the sorted list is the same.
    std::mt19937 shuffle(20240307);
    for (int reload = 0; reload < 5; ++reload) {
        std::shuffle(rows.begin(), rows.end(), shuffle);
        EXPECT_EQ(idsSortedBy(rows, kName, true), ascending);
        EXPECT_EQ(idsSortedBy(rows, kName, false), descending);
    }
}

TEST(ListSortOrder, KindFaxAndAddressColumns) {
    std::vector<EntryRow> rows{row(16390, text(u"team")), row(2, text(u"b"), text(u"03-2000"), text(u"10")),
                               row(16385, text(u"crew")), row(1, text(u"a"), text(u"03-1000"), text(u"９")),
                               row(3, text(u"c"), text(u"03-1000"), text(u"9"))};
    EXPECT_EQ(idsSortedBy(rows, kKind, true), (std::vector<uint16_t>{1, 2, 3, 16385, 16390}));
    EXPECT_EQ(idsSortedBy(rows, kKind, false), (std::vector<uint16_t>{16385, 16390, 1, 2, 3}));
    // Groups have no fax number here (the list model gives them a text of its own).
    EXPECT_EQ(idsSortedBy(rows, kFax, true), (std::vector<uint16_t>{1, 3, 2, 16385, 16390}));
    EXPECT_EQ(idsSortedBy(rows, kFax, false), (std::vector<uint16_t>{16385, 16390, 2, 1, 3}));
    // Address numbers as numbers, full width too; groups have none (0).
    EXPECT_EQ(idsSortedBy(rows, kAddress, true), (std::vector<uint16_t>{16385, 16390, 1, 3, 2}));
}

TEST(ListSortOrder, KeysAreMadeOncePerRow) {
    std::vector<EntryRow> rows{row(1, text(u"b")), row(2, text(u"a"))};
    idsSortedBy(rows, kName, true);
    ASSERT_NE(rows[0].sortKeysMade & 1u, 0u);
    rows[0].sortKeys[0] = "\x01";  // a key kept from before is not made again
    EXPECT_EQ(idsSortedBy(rows, kName, true), (std::vector<uint16_t>{1, 2}));
    rows[0].setText(kName, text(u"c"));  // a new text drops it
    EXPECT_EQ(idsSortedBy(rows, kName, true), (std::vector<uint16_t>{2, 1}));
}

}  // namespace
