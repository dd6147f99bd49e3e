/*
 * Tests the legacy password form: encodeLegacyPassword and decodeLegacyPassword round-trip plain
 * values, and decoding refuses text outside that form.
 */
#include "zentorix/interchange/csv/legacy_password.h"

#include <gtest/gtest.h>

using namespace zentorix::interchange::csv;

namespace {

TEST(LegacyPassword, RotatedBase64DecodesToThePlainValue) {
    // "1234" is "MTIzNA==" in base64; its letters rotated by 13 places.
    EXPECT_EQ(encodeLegacyPassword("1234"), "ZGVmAN==");
    EXPECT_EQ(decodeLegacyPassword("ZGVmAN=="), std::optional<std::string>("1234"));
    for (const char* plain : {"1", "#*0", "12345678901234567890"}) {
        EXPECT_EQ(decodeLegacyPassword(encodeLegacyPassword(plain)), std::optional<std::string>(plain)) << plain;
    }
}

TEST(LegacyPassword, RefusesWhatIsNotTheForm) {
    const std::string tooLong(1028, 'A');
    // Besides broken padding and stray characters, the list holds padding alone and 1028 valid
    // base64 letters, which can be refused only for their length.
    for (const std::string& text : {std::string(), std::string("ZGVmAN="), std::string("ZGVm AN="),
                                    std::string("ZG-mAN=="), std::string("===="), tooLong}) {
        EXPECT_FALSE(decodeLegacyPassword(text)) << text;
    }
    EXPECT_TRUE(isBase64Text("Az09+/="));
    EXPECT_FALSE(isBase64Text("a b"));
}

}  // namespace
