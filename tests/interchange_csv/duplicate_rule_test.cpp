/*
 * Tests the duplicate rule. duplicateCheckValue turns a key's bytes into a 16-bit check value.
 * IndividualDuplicates and GroupDuplicates map keys to entry ids, match on every key field rather
 * than on the check value alone, and the individual table stops taking keys at 10,000.
 */
#include "zentorix/interchange/csv/duplicate_rule.h"

#include <gtest/gtest.h>

#include <cstring>

#include "csv_test_support.h"

using namespace zentorix::interchange::csv;
using zentorix::csv_testing::sjis;

namespace {

TEST(DuplicateCheckValue, TakesBytesAsSigned) {
    struct Case {
        std::string key;
        std::uint16_t value;
    };
    // Worked out by hand: a byte of 0xFF is -1, so the first step wraps
    // through 2^32 before the modulo.
    for (const Case& c : {Case{"", 0}, Case{"A", 65}, Case{"AB", 16706}, Case{"\xff", 224}, Case{"\x82\xa0", 25248},
                          Case{"ABCDEFG", 57331}}) {
        EXPECT_EQ(duplicateCheckValue(c.key), c.value) << c.key;
    }
    // The key is given as code-page bytes rather than UTF-8, so the expected value holds only for
    // text encoded with code page 932.
    EXPECT_EQ(duplicateCheckValue(sjis("山田") + "0"), 36007);
}

// Builds a record holding only a name, a fax number and an address type; strcpy needs each text to
// fit its array in the record.
KojinRecord entry(const char* name, const char* fax, std::uint8_t addressType = 0) {
    KojinRecord record{};
    std::strcpy(record.name, name);
    std::strcpy(record.faxNumber, fax);
    record.addressType = addressType;
    return record;
}

// A difference in any one of name, fax number or address type is enough for find to return
// nothing; 7 is simply the id given to add.
TEST(DuplicateTable, FindsOnlyEntriesWithAllKeyFieldsEqual) {
    IndividualDuplicates table;
    table.add(7, keyOf(entry("Yamada", "0312345678")));
    EXPECT_EQ(table.find(keyOf(entry("Yamada", "0312345678"))), std::optional<std::uint16_t>(7));
    EXPECT_FALSE(table.find(keyOf(entry("Yamada", "0312345679"))));
    EXPECT_FALSE(table.find(keyOf(entry("Yamada", "0312345678", 1))));
    // Same concatenation, different fields: not the same entry.
    EXPECT_FALSE(table.find(keyOf(entry("Yamada0", "312345678"))));
}

TEST(DuplicateTable, KeysWithTheSameCheckValueStayApart) {
    // "AB" + "" and "" + ... collide only by value; find the pair by brute force.
    IndividualDuplicates table;
    IndividualKey first{"A", "", "", "x", 0};
    IndividualKey second;
    // The loop has no bound and ends at the first i whose key shares first's check value; the two
    // keys still differ in name, so a table that matched on the value alone would report id 1 for
    // second.
    for (int i = 0;; ++i) {
        second = IndividualKey{"B" + std::to_string(i), "", "", "x", 0};
        if (duplicateCheckValue(second.concatenated()) == duplicateCheckValue(first.concatenated())) break;
    }
    table.add(1, first);
    EXPECT_FALSE(table.find(second));
    table.add(2, second);
    EXPECT_EQ(table.find(first), std::optional<std::uint16_t>(1));
    EXPECT_EQ(table.find(second), std::optional<std::uint16_t>(2));
}

// Ids 1 to 10,005 are added, but only the first 10,000 are kept. So "9999" (id 10,000) is found,
// while "10000" (id 10,001) is dropped rather than pushing out an earlier key.
TEST(DuplicateTable, HoldsAtMostTenThousandValues) {
    IndividualDuplicates table;
    for (int i = 0; i < 10'005; ++i)
        table.add(static_cast<std::uint16_t>(i + 1), IndividualKey{std::to_string(i), "", "", "1", 0});
    EXPECT_EQ(table.size(), 10'000u);
    EXPECT_TRUE(table.find(IndividualKey{"9999", "", "", "1", 0}));
    EXPECT_FALSE(table.find(IndividualKey{"10000", "", "", "1", 0}));
}

TEST(DuplicateTable, GroupsCompareNameAndReading) {
    GroupDuplicates table;
    table.add(16385, GroupKey{"Sales", "sales"});
    EXPECT_TRUE(table.find(GroupKey{"Sales", "sales"}));
    EXPECT_FALSE(table.find(GroupKey{"Sales", ""}));
}

}  // namespace
