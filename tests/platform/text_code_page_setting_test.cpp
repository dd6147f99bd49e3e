#include <gtest/gtest.h>

#include <cstdlib>

#include "zentorix/platform/text_code_page.h"

using namespace zentorix::platform;

namespace {

// The setting is read once, on first use; set it before any test runs.
const bool kWesternSetting = [] { return setenv("ZENTORIX_CODEPAGE", "1252", 1) == 0; }();

}  // namespace

TEST(TextCodePageSetting, ConversionsFollowTheSetting) {
    ASSERT_TRUE(kWesternSetting);
    ASSERT_EQ(ansiCodePage(), 1252);

    const EncodedText encoded = encodeToCodePage(u"Müller €");
    EXPECT_TRUE(encoded.complete());
    EXPECT_EQ(encoded.bytes, "M\xfcller \x80");
    EXPECT_EQ(decodeFromCodePage("M\xfcller \x80").text, u"Müller €");
    EXPECT_EQ(decodeCodePageToUtf8("\xe9").text, "é");

    const EncodedText japanese = encodeUtf8ToCodePage("山田");
    EXPECT_EQ(japanese.unconvertible.size(), 2u);

    // No double-byte characters: 0x81 is a character of its own.
    EXPECT_EQ(cutToByteLimit("ab\x81\x40", 3), "ab\x81");
}
