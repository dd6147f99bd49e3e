/*
 * Checks the helpers that compare text while treating case, hiragana versus katakana, and full
 * versus half width as equal. They cover equality, prefix matching, substring matching and
 * three-way ordering. Voicing marks and small kana stay significant throughout. Each table test
 * runs one helper over its rows and reports a failing row by its index in the array. The mapped
 * prefix and substring helpers are also checked never to match half of a surrogate pair.
 */
#include <gtest/gtest.h>

#include <string>

#include "zentorix/platform/text_mapping.h"

using namespace zentorix::platform;

namespace {

// One table row. The helper is called with a as its first argument and b as its second, which
// decides which side is the prefix or the needle, and expected is its result.
struct Pair {
    std::u16string a;
    std::u16string b;
    bool expected;
};

}  // namespace

// Full-width letters equal ASCII letters. Half-width katakana with a separate voiced mark, as in
// ﾀﾞ, equal the single voiced hiragana だ. Voiced and plain kana, and small and large kana, remain
// different.
TEST(TextComparison, EqualityIgnoresCaseKanaAndWidth) {
    // clang-format off
    const Pair cases[] = {
        {u"ABC", u"abc", true},
        {u"ＡＢＣ", u"abc", true},
        {u"やまだ", u"ヤマダ", true},
        {u"ﾔﾏﾀﾞ", u"やまだ", true},
        {u"ﾗｰﾒﾝ", u"らーめん", true},
        {u"株式会社ＡＢＣ", u"株式会社abc", true},
        {u"やまだ", u"やまた", false},  // voicing is not width
        {u"カ", u"ガ", false},
        {u"ABC", u"ABD", false},
        {u"あ", u"ぁ", false},
    };
    // clang-format on
    for (const Pair& c : cases) EXPECT_EQ(equalsIgnoringCaseKanaWidth(c.a, c.b), c.expected) << &c - cases;
}

// The empty prefix matches any text. A prefix longer than the text, or one found only in the
// middle, does not match. ｶ does not begin ガス, because voicing still counts after width and kana
// are folded.
TEST(TextComparison, StartsWithForIncrementalSearch) {
    // clang-format off
    const Pair cases[] = {
        {u"山田太郎", u"山田", true},
        {u"ﾔﾏﾀﾞﾀﾛｳ", u"やまだ", true},
        {u"やまだたろう", u"ﾔﾏ", true},
        {u"Acme Corp", u"ACME", true},
        {u"ＡＣＭＥ", u"acm", true},
        {u"anything", u"", true},
        {u"やまだ", u"やまだたろう", false},
        {u"ガス", u"ｶ", false},
        {u"tokyo", u"kyo", false},
    };
    // clang-format on
    for (const Pair& c : cases) EXPECT_EQ(startsWithIgnoringCaseKanaWidth(c.a, c.b), c.expected) << &c - cases;
}

// The needle may sit anywhere, and an ideographic space in the haystack does not stop a match that
// lies after it.
TEST(TextComparison, ContainsForTheSearchDialog) {
    // clang-format off
    const Pair cases[] = {
        {u"株式会社ＡＢＣ商事", u"abc", true},
        {u"ｻﾄｳﾊﾅｺ", u"はな", true},
        {u"サトウ　ハナコ", u"ﾊﾅｺ", true},
        {u"Memo: call back", u"CALL", true},
        {u"abc", u"x", false},
        {u"はなこ", u"ばな", false},
    };
    // clang-format on
    for (const Pair& c : cases) EXPECT_EQ(containsIgnoringCaseKanaWidth(c.a, c.b), c.expected) << &c - cases;
}

// 𠮷 is one character stored as two UTF-16 units. Neither lone unit counts as a prefix or as
// contained, and only the whole pair matches, even after a leading character.
TEST(TextComparison, MatchesNeverSplitASurrogatePair) {
    const std::u16string yoshi = u"𠮷野";  // D842 DFB7 91CE
    EXPECT_FALSE(startsWithMapped(yoshi, yoshi.substr(0, 1)));
    EXPECT_TRUE(startsWithMapped(yoshi, yoshi.substr(0, 2)));
    EXPECT_FALSE(containsMapped(yoshi, yoshi.substr(1, 1)));
    EXPECT_FALSE(containsMapped(yoshi, yoshi.substr(0, 1)));
    EXPECT_TRUE(containsMapped(u"x" + yoshi, yoshi));
}

// Kana and width differences compare equal, and case is ignored so that the last letter decides
// abc against ABD. A voiced kana sorts after its plain form but before the next plain syllable.
TEST(TextComparison, OrderFollowsJapaneseCollation) {
    EXPECT_LT(compareIgnoringCaseKanaWidth(u"あ", u"い"), 0);
    EXPECT_GT(compareIgnoringCaseKanaWidth(u"ｲ", u"あ"), 0);
    EXPECT_EQ(compareIgnoringCaseKanaWidth(u"ア", u"ｱ"), 0);
    EXPECT_LT(compareIgnoringCaseKanaWidth(u"abc", u"ABD"), 0);
    EXPECT_LT(compareIgnoringCaseKanaWidth(u"かとう", u"がとう"), 0);
    EXPECT_LT(compareIgnoringCaseKanaWidth(u"がとう", u"きとう"), 0);
}
