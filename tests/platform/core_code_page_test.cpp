#include "zentorix/platform/code_page.h"

#include <gtest/gtest.h>

using namespace zentorix::platform;

TEST(CodePage, ShiftJisLeadBytes) {
    for (int b : {0x81, 0x9F, 0xE0, 0xEF, 0xFA, 0xFC}) EXPECT_TRUE(isLeadByte(b, 932)) << b;
    for (int b : {0x00, 0x41, 0x80, 0xA0, 0xA6, 0xB0, 0xDF, 0xFD}) EXPECT_FALSE(isLeadByte(b, 932)) << b;
    EXPECT_FALSE(isLeadByte(0x81, 1252));
}

TEST(CodePage, CutsOnlyADanglingLeadByte) {
    struct Case {
        const char* text;
        std::size_t kept;
    } cases[] = {
        {"abc", 3},
        {"\x88\x9f", 2},          // one kanji
        {"\x88\x9f\x88", 2},      // kanji + half of one
        {"a\x81", 1},             // lone lead byte at the end
        {"\x81\x81", 2},          // lead byte followed by a trail byte that looks like a lead
        {"\x81\x81\x81", 2},
        {"\xb1\xb2", 2},          // half-width katakana are single bytes
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(lengthWithoutTrailingHalf(c.text, 932), c.kept) << c.text;
    EXPECT_EQ(lengthWithoutTrailingHalf("a\x81", 1252), 2u);
}
