/*
 * Checks mapText, which rewrites UTF-16 text under a combination of TextMap flags: lower case,
 * hiragana or katakana, and half or full width. expectMappings runs each case table and names a
 * failing case by its index and its flags. The tests cover how voiced marks join or split when
 * width changes, and how kana and width flags combine. They also check that characters outside the
 * basic plane pass through untouched. A short path for ASCII text must agree with the general
 * path, and contradictory flag pairs must throw std::invalid_argument.
 */
#include "zentorix/platform/text_mapping.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace zentorix::platform;

namespace {

// One expected mapping: text under flags must give mapped.
struct MapCase {
    std::u16string text;
    TextMap flags;
    std::u16string mapped;
};

// The case index in the message is a pointer difference into the vector, so each case is checked
// in place rather than copied.
void expectMappings(const std::vector<MapCase>& cases) {
    for (const MapCase& c : cases) {
        EXPECT_EQ(mapText(c.text, c.flags), c.mapped)
            << "case " << (&c - cases.data()) << ", flags " << static_cast<unsigned>(c.flags);
    }
}

// Short aliases so the tables read as flag sets joined with |.
constexpr TextMap Lower = TextMap::Lower;
constexpr TextMap Hiragana = TextMap::Hiragana;
constexpr TextMap Katakana = TextMap::Katakana;
constexpr TextMap HalfWidth = TextMap::HalfWidth;
constexpr TextMap FullWidth = TextMap::FullWidth;

}  // namespace

// A half-width kana followed by a half-width voiced or semi-voiced mark becomes one full-width
// character, so the two units of ｶﾞ become the single ガ. A half-width space becomes an ideographic
// space, and kanji are untouched.
TEST(TextMapping, HalfWidthKatakanaWidenWithVoicingJoined) {
    expectMappings({
        {u"ｶﾞｷﾞｸﾞ ﾊﾟﾋﾟ", FullWidth, u"ガギグ　パピ"},
        {u"ｳﾞｧｲｵﾘﾝ", FullWidth, u"ヴァイオリン"},
        {u"ｦｯｰ", FullWidth, u"ヲッー"},
        {u"｡｢｣､･", FullWidth, u"。「」、・"},
        {u"ﾃｽﾄ株式会社", FullWidth, u"テスト株式会社"},
    });
}

// The reverse direction: one voiced katakana splits into a half-width kana plus a separate mark,
// so the text can grow. Characters with no half-width form stay as they are.
TEST(TextMapping, FullWidthNarrowsWithVoicingSplit) {
    expectMappings({
        {u"ガギグ　パピ", HalfWidth, u"ｶﾞｷﾞｸﾞ ﾊﾟﾋﾟ"},
        {u"ヴァイオリン", HalfWidth, u"ｳﾞｧｲｵﾘﾝ"},
        {u"ＡＢＣ１２３！＠（）", HalfWidth, u"ABC123!@()"},
        {u"。「」、・", HalfWidth, u"｡｢｣､･"},
        // Hiragana have no half-width form; the long-vowel mark has.
        {u"らーめん", HalfWidth, u"らｰめん"},
        {u"漢字", HalfWidth, u"漢字"},
    });
}

// Lower and a width flag apply together, as ＡＢＣ under Lower | HalfWidth gives abc. Accented
// capitals lower as well, ß is left as one character, and None returns the text unchanged.
TEST(TextMapping, LatinDigitsAndPunctuation) {
    expectMappings({
        {u"Abc 12!", FullWidth, u"Ａｂｃ　１２！"},
        {u"Acme Co., Ltd.", Lower | FullWidth, u"ａｃｍｅ　ｃｏ．，　ｌｔｄ．"},
        {u"ＡＢＣ", Lower, u"ａｂｃ"},
        {u"ÀÉÎ Straße", Lower, u"àéî straße"},
        {u"ＡＢＣ", Lower | HalfWidth, u"abc"},
        {u"ABC", TextMap::None, u"ABC"},
    });
}

// Kana flags only swap hiragana and katakana, including ヴ and ゔ and the small kana. Half-width
// katakana keeps its width unless a width flag is given too; then ｶﾞｰ first widens and then
// becomes がー.
TEST(TextMapping, HiraganaKatakanaPairs) {
    expectMappings({
        {u"カタカナ", Hiragana, u"かたかな"},
        {u"ひらがな", Katakana, u"ヒラガナ"},
        {u"ヴ", Hiragana, u"ゔ"},
        {u"ゔ", Katakana, u"ヴ"},
        {u"ァィゥェォャュョッ", Hiragana, u"ぁぃぅぇぉゃゅょっ"},
        {u"山田タロウ", Hiragana, u"山田たろう"},
        // Kana flags alone leave the width of half-width katakana alone...
        {u"ｶﾀ", Hiragana, u"ｶﾀ"},
        {u"ｶﾀ", Katakana, u"ｶﾀ"},
        // ...and with a width flag the two steps combine.
        {u"ｶﾞｰﾃﾞﾝ", Hiragana | FullWidth, u"がーでん"},
        {u"ひらがな", Katakana | HalfWidth, u"ﾋﾗｶﾞﾅ"},
        {u"ﾔﾏﾀﾞ Taro", Lower | Hiragana | FullWidth, u"やまだ　ｔａｒｏ"},
        {u"やまだ Taro", Lower | Katakana | FullWidth, u"ヤマダ　ｔａｒｏ"},
    });
}

// The long-vowel mark ー is shared by both kana, so a kana flag leaves it as it is and only a width
// flag changes it.
TEST(TextMapping, LongVowelMarkBelongsToBothKana) {
    expectMappings({
        {u"ラーメン", Hiragana, u"らーめん"},
        {u"らーめん", Katakana, u"ラーメン"},
        {u"ﾗｰﾒﾝ", Hiragana | FullWidth, u"らーめん"},
        {u"ﾗｰﾒﾝ", Katakana | FullWidth, u"ラーメン"},
        {u"らーめん", Katakana | HalfWidth, u"ﾗｰﾒﾝ"},
    });
}

// Each flag set, including kSortMapping, leaves the surrogate pairs of 𠮷 and 😀 whole and
// unchanged.
TEST(TextMapping, CharactersOutsideTheBasicPlaneSurvive) {
    for (TextMap flags : {Lower, Hiragana | FullWidth, Katakana | HalfWidth, kSortMapping}) {
        EXPECT_EQ(mapText(u"𠮷野家😀", flags), u"𠮷野家😀") << static_cast<unsigned>(flags);
    }
}

TEST(TextMapping, AsciiShortcutMatchesIcu) {
    // 山 is changed by no mapping; appended, it sends the text through ICU.
    for (TextMap flags : {Lower, FullWidth, HalfWidth, Hiragana, Lower | HalfWidth, kSortMapping, kMatchMapping}) {
        // All 128 ASCII units, NUL and control characters included, are mapped alone and then with
        // 山 after them. The results agree only if the short path maps every unit exactly as the
        // general path does.
        for (char16_t c = 0; c < 0x80; ++c) {
            const std::u16string fast = mapText(std::u16string(1, c), flags);
            const std::u16string slow = mapText(std::u16string(1, c) + u"山", flags);
            EXPECT_EQ(fast + u"山", slow) << "U+" << std::hex << int(c) << " flags " << static_cast<unsigned>(flags);
        }
    }
}

// Each pair asks for two targets at once, and mapText throws rather than picking one.
TEST(TextMapping, ContradictoryFlagsAreRefused) {
    EXPECT_THROW(mapText(u"a", Hiragana | Katakana), std::invalid_argument);
    EXPECT_THROW(mapText(u"a", HalfWidth | FullWidth), std::invalid_argument);
}
