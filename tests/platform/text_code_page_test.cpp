#include "zentorix/platform/text_code_page.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace zentorix::platform;

namespace {

// 山田太郎, half-width ｶﾞｰ, ABC in Shift-JIS.
const std::string kYamadaBytes = std::string("\x8e\x52\x93\x63\x91\xbe\x98\x59\xb6\xde\xb0") + "ABC";
const std::u16string kYamada = u"山田太郎ｶﾞｰABC";

}  // namespace

TEST(TextCodePage, ShiftJisRoundTrip) {
    const EncodedText encoded = encodeToCodePage(kYamada, 932);
    EXPECT_TRUE(encoded.complete());
    EXPECT_EQ(encoded.bytes, kYamadaBytes);

    const auto decoded = decodeFromCodePage(kYamadaBytes, 932);
    EXPECT_TRUE(decoded.complete());
    EXPECT_EQ(decoded.text, kYamada);

    const auto utf8 = decodeCodePageToUtf8(kYamadaBytes, 932);
    EXPECT_EQ(utf8.text, "山田太郎ｶﾞｰABC");
    EXPECT_EQ(encodeUtf8ToCodePage(utf8.text, 932).bytes, kYamadaBytes);
}

TEST(TextCodePage, ReportsCharactersOutsideShiftJis) {
    // An emoji and 𠮷 lie outside the BMP and outside the code page; so does
    // the wave dash U+301C (the code page has the full-width tilde U+FF5E).
    const std::u16string text = u"A😀B𠮷C〜～";
    const std::vector<Unconvertible> expected = {{1, U'😀'}, {4, U'𠮷'}, {7, U'〜'}};

    const EncodedText omitted = encodeToCodePage(text, 932);
    EXPECT_FALSE(omitted.complete());
    EXPECT_EQ(omitted.unconvertible, expected);
    EXPECT_EQ(omitted.bytes, "ABC\x81\x60");

    const EncodedText substituted = encodeToCodePage(text, 932, Unmappable::Substitute);
    EXPECT_EQ(substituted.unconvertible, expected);
    EXPECT_EQ(substituted.bytes, "A?B?C?\x81\x60");
}

TEST(TextCodePage, ReportsUtf8OffsetsAndMalformedInput) {
    // "A" 0, 😀 1..4, "B" 5, 𠮷 6..9, a stray continuation byte 10, "C" 11.
    const EncodedText encoded = encodeUtf8ToCodePage(std::string("A😀B𠮷\x80") + "C", 932, Unmappable::Substitute);
    const std::vector<Unconvertible> expected = {{1, U'😀'}, {6, U'𠮷'}, {10, 0xFFFD}};
    EXPECT_EQ(encoded.unconvertible, expected);
    EXPECT_EQ(encoded.bytes, "A?B??C");
}

TEST(TextCodePage, ReportsLoneSurrogates) {
    const std::u16string text{u'a', char16_t(0xD842), u'b', char16_t(0xDFB7)};
    const EncodedText encoded = encodeToCodePage(text, 932);
    const std::vector<Unconvertible> expected = {{1, 0xFFFD}, {3, 0xFFFD}};
    EXPECT_EQ(encoded.unconvertible, expected);
    EXPECT_EQ(encoded.bytes, "ab");
}

TEST(TextCodePage, ReportsMalformedShiftJisBytes) {
    // clang-format off
    struct Case {
        std::string bytes;
        std::u16string text;
        std::vector<std::size_t> offsets;
    } cases[] = {
        {"a\x81", u"a\uFFFD", {1}},                 // lead byte without its trail byte
        {"\x81 b", u"\uFFFD b", {0}},                // lead byte followed by a non-trail byte
        {"x\x80\xa0\xfd", u"x\uFFFD\uFFFD\uFFFD", {1, 2, 3}},  // unassigned single bytes
        {"\x85\x40y", u"\uFFFDy", {0}},              // unassigned double-byte code
        {"\xb1\xb2\x88\x9f", u"ｱｲ亜", {}},
    };
    // clang-format on
    // The second pass finds the characters already converted once.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            const auto decoded = decodeFromCodePage(c.bytes, 932);
            EXPECT_EQ(decoded.text, c.text) << c.bytes << " pass " << pass;
            std::vector<std::size_t> offsets;
            for (const Unconvertible& bad : decoded.unconvertible) offsets.push_back(bad.offset);
            EXPECT_EQ(offsets, c.offsets) << c.bytes << " pass " << pass;
        }
    }
}

// Characters are decoded one by one and remembered; every character of the
// code page must decode as it does inside a text the converter takes whole.
TEST(TextCodePage, CharacterByCharacterDecodingMatchesTheWholeText) {
    for (int codePage : {932, 1252}) {
        std::string all;
        std::u16string oneByOne;
        auto add = [&](const std::string& character) {
            const auto alone = decodeFromCodePage(character, codePage);
            if (!alone.complete() || alone.text.size() != 1) return;
            EXPECT_EQ(decodeFromCodePage(character, codePage).text, alone.text);  // now from memory
            all += character;
            oneByOne += alone.text;
        };
        for (int first = 0x01; first <= 0xFF; ++first) {
            const auto lead = static_cast<char>(first);
            if (codePage == 932 && ((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC))) {
                for (int trail = 0x40; trail <= 0xFC; ++trail) add(std::string{lead, static_cast<char>(trail)});
            } else {
                add(std::string(1, lead));
            }
        }
        ASSERT_GT(oneByOne.size(), codePage == 932 ? 7000u : 200u) << codePage;
        // A malformed last character sends the whole text through the converter.
        const auto whole = decodeFromCodePage(all + "\x81", codePage);
        ASSERT_EQ(whole.text.size(), oneByOne.size() + 1) << codePage;
        EXPECT_EQ(whole.text.substr(0, oneByOne.size()), oneByOne) << codePage;
        EXPECT_EQ(decodeFromCodePage(all, codePage).text, oneByOne) << codePage;
    }
}

TEST(TextCodePage, AsciiShortcutMatchesTheConverter) {
    std::u16string ascii;
    for (char16_t c = 0; c < 0x80; ++c) ascii.push_back(c);
    for (int codePage : {932, 1252}) {
        const std::string fast = encodeToCodePage(ascii, codePage).bytes;
        // A trailing é sends the text through ICU.
        const std::string slow = encodeToCodePage(ascii + u"é", codePage, Unmappable::Substitute).bytes;
        ASSERT_EQ(fast.size(), 128u);
        EXPECT_EQ(slow.substr(0, 128), fast) << codePage;
        EXPECT_EQ(decodeFromCodePage(fast, codePage).text, ascii) << codePage;
        const std::string nonAscii = codePage == 932 ? "\x88\x9f" : "\xe9";  // 亜 or é
        EXPECT_EQ(decodeFromCodePage(fast + nonAscii, codePage).text.substr(0, 128), ascii) << codePage;
    }
}

TEST(TextCodePage, WesternCodePage) {
    const EncodedText encoded = encodeToCodePage(u"café €山", 1252);
    EXPECT_EQ(encoded.bytes, "caf\xe9 \x80");
    const std::vector<Unconvertible> expected = {{6, U'山'}};
    EXPECT_EQ(encoded.unconvertible, expected);
    EXPECT_EQ(decodeFromCodePage("caf\xe9 \x80", 1252).text, u"café €");
}

TEST(TextCodePage, UnsupportedCodePages) {
    EXPECT_TRUE(isCodePageSupported(932));
    EXPECT_TRUE(isCodePageSupported(1252));
    EXPECT_FALSE(isCodePageSupported(1200));  // UTF-16 is not an 8-bit code page
    EXPECT_FALSE(isCodePageSupported(12345));
    EXPECT_THROW(encodeToCodePage(u"a", 12345), std::invalid_argument);
    EXPECT_THROW(decodeFromCodePage("a", 12345), std::invalid_argument);
}

TEST(TextCodePage, CutsAtByteLimitWithoutSplittingDoubleByteCharacters) {
    std::string twentyKanji;
    for (int i = 0; i < 20; ++i) twentyKanji += "\x8a\xbf";  // 漢
    const std::string oddStart = "A" + twentyKanji;          // 41 bytes: byte 40 is a lead byte

    // clang-format off
    struct Case {
        std::string bytes;
        std::size_t limit;
        std::size_t kept;
    } cases[] = {
        {twentyKanji, 40, 40},
        {oddStart, 40, 39},          // the cut would fall through the twentieth kanji
        {oddStart, 41, 41},
        {oddStart, 100, 41},
        {"\xb6\xde\xb0xyz", 3, 3},   // half-width katakana are single bytes
        {"\x81\x81\x81", 2, 2},      // a trail byte that looks like a lead byte
        {"abc", 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(cutToByteLimit(c.bytes, c.limit, 932), std::string_view(c.bytes).substr(0, c.kept))
            << c.bytes.size() << " bytes, limit " << c.limit;
    }
    EXPECT_EQ(cutToByteLimit(oddStart, 40, 1252).size(), 40u);
}

TEST(TextCodePage, TextOfTheCodePageAndOfUtf8) {
    struct Case {
        std::string bytes;
        bool shiftJis;
        bool utf8;
    };
    const Case cases[] = {
        {"", true, true},
        {"Tab\tCR\rLF\n", true, true},
        {"\x8E\x52\x93\x63 \xB1", true, false},  // 山田 and half-width ｱ
        {"\xE5\xB1\xB1", true, true},            // 山 in UTF-8 reads as 螻ｱ in Shift-JIS
        {std::string("a\0b", 3), false, false},
        {"\x1B", false, false},
        {"\x7F", false, false},
        {"\x80", false, false},
        {"\x82", false, false},      // a lead byte at the end
        {"\x82\x0A", false, false},  // a lead byte before a line end
        {"\xC2\x85", false, false},  // a C1 control in UTF-8; ﾂ and a lone lead byte in Shift-JIS
        {"\xC3\x28", true, false},   // ﾃ and "(": no UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(isCodePageText(c.bytes, 932), c.shiftJis);
        EXPECT_EQ(isUtf8Text(c.bytes), c.utf8);
    }
}
