/*
 * Checks the sort keys. listSortKey gives equal keys to text that differs only in case, kana or
 * width, and collationKey is also tested. addressNumberKey reads a leading decimal number, and
 * codePageSortKey maps text and then encodes it in a code page. Keys compare as plain values, so
 * std::sort over key and row pairs yields list order. The pairwise compareIgnoringCaseKanaWidth is
 * checked to give that same order.
 */
#include "zentorix/platform/text_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "zentorix/platform/text_mapping.h"

using namespace zentorix::platform;

TEST(TextSort, KeysIgnoreCaseKanaAndWidth) {
    const std::vector<std::vector<std::u16string>> sameKey = {
        {u"やまだ", u"ヤマダ", u"ﾔﾏﾀﾞ"},
        {u"ABC", u"abc", u"ＡＢＣ", u"ａｂｃ"},
        {u"ラーメン", u"らーめん", u"ﾗｰﾒﾝ"},
        {u"Acme Co.", u"ＡＣＭＥ　ＣＯ．"},
    };
    // Every text in a group must get the key of the group's first text, and a failure names the
    // group by its index.
    for (const auto& group : sameKey) {
        for (const auto& text : group)
            EXPECT_EQ(listSortKey(text), listSortKey(group.front())) << &group - sameKey.data();
    }
    // Voicing and different kanji still give different keys.
    EXPECT_NE(listSortKey(u"かとう"), listSortKey(u"がとう"));
    EXPECT_NE(listSortKey(u"山田"), listSortKey(u"山本"));
}

TEST(TextSort, SmallTableSortsInJapaneseOrder) {
    // Latin before kana, kana in syllabary order with voiced after plain, kanji last.
    const std::vector<std::u16string> expected = {
        u"abe", u"Suzuki", u"アベ", u"ｲﾄｳ", u"かとう", u"がとう", u"きむら", u"ｻｲﾄｳ", u"さとう", u"やまだ", u"渡辺",
    };
    // The rows start reversed and are then rotated by four, so the sort has to move rows and
    // cannot pass by keeping the input order.
    std::vector<std::u16string> rows(expected.rbegin(), expected.rend());
    std::rotate(rows.begin(), rows.begin() + 4, rows.end());
    std::vector<std::pair<SortKey, std::u16string>> keyed;
    for (const auto& row : rows) keyed.emplace_back(listSortKey(row), row);
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::u16string> sorted;
    for (const auto& [key, row] : keyed) sorted.push_back(row);
    EXPECT_EQ(sorted, expected);

    // Dialog lists that compare pairwise get the same order.
    for (std::size_t i = 1; i < expected.size(); ++i) {
        // Both directions are checked, so the comparison is antisymmetric for each neighbouring
        // pair.
        EXPECT_LT(compareIgnoringCaseKanaWidth(expected[i - 1], expected[i]), 0) << i;
        EXPECT_GT(compareIgnoringCaseKanaWidth(expected[i], expected[i - 1]), 0) << i;
    }
}

// A key for 500 kanji is longer than 500 bytes, and a proper prefix sorts first. The empty text's
// list key equals its collation key and sorts before a.
TEST(TextSort, LongAndUnusualTextsGetKeys) {
    const std::u16string longText(500, u'漢');
    const SortKey longKey = collationKey(longText);
    EXPECT_GT(longKey.size(), 500u);
    EXPECT_LT(collationKey(longText.substr(0, 499)), longKey);
    EXPECT_LT(listSortKey(u"𠮷"), listSortKey(u"𠮷野家"));
    EXPECT_EQ(listSortKey(u""), collationKey(u""));
    EXPECT_LT(listSortKey(u""), listSortKey(u"a"));
}

// The number key skips ASCII or ideographic spaces, takes an optional minus sign and ASCII or
// full-width digits, and stops at the first non-digit. Text without digits gives 0. A number past
// the int64 range clamps to the maximum, as the 23 nines give kMax.
TEST(TextSort, AddressNumbersCompareAsDecimalNumbers) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // clang-format off
    const struct {
        std::u16string text;
        std::int64_t key;
    } cases[] = {
        {u"9", 9},
        {u"10", 10},
        {u"１０", 10},
        {u"００９", 9},
        {u"  42abc", 42},
        {u"　７", 7},
        {u"-3", -3},
        {u"", 0},
        {u"abc", 0},
        {u"99999999999999999999999", kMax},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(addressNumberKey(c.text), c.key) << &c - cases;
    // As numbers 9 precedes １０, whereas comparing the digit strings as text puts 1 before 9.
    EXPECT_LT(addressNumberKey(u"9"), addressNumberKey(u"１０"));
}

TEST(TextSort, CodePageKeysAreTheMappedTextAsCodePageBytes) {
    // Lower case, katakana, full width, then Shift-JIS bytes.
    EXPECT_EQ(codePageSortKey(u"ｶｳ", 932), "\x83\x4A\x83\x45");
    // Kana, case and width fold to one form before encoding, so these pairs give the same bytes.
    EXPECT_EQ(codePageSortKey(u"かう", 932), codePageSortKey(u"カウ", 932));
    EXPECT_EQ(codePageSortKey(u"Abc", 932), codePageSortKey(u"ａｂｃ", 932));
    // Keys compare byte by byte, so カウ comes before ガイ.
    EXPECT_LT(codePageSortKey(u"カウ", 932), codePageSortKey(u"ガイ", 932));
    EXPECT_EQ(codePageSortKey(u"", 932), "");
    // What the code page cannot hold: the lower-cased text, with "?" for the rest.
    EXPECT_EQ(codePageSortKey(u"𠮷野", 932), "?\x96\xEC");
    // A code page without full-width forms keys the lower-cased text.
    EXPECT_EQ(codePageSortKey(u"ABC", 1252), "abc");
    EXPECT_EQ(codePageSortKey(u"Äb", 1252),
              "\xE4"
              "b");
}
