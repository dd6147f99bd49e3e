/*
 * Checks that version words are built from dotted text and from the build's version macros, and
 * that malformed text gives 0.
 */
#include "zentorix/core/version_word.h"

#include <gtest/gtest.h>

using namespace zentorix::core;

TEST(VersionWord, FromProductVersion) {
    struct Case {
        const char* text;
        uint16_t word;
    } cases[] = {
        {"5.1.0", 0x5100}, {"3.2.1", 0x3201}, {"2.10.300", 0x2A2C}, {"1.17.0", 0x1100},
        {"", 0},           {"5.1", 0},        {"a.b.c", 0},
    };
    // The expected words put major in the top four bits, minor in the next four and patch in the
    // low byte, each cut to fit: patch 300 keeps 44 (0x2C) and minor 17 keeps 1.
    for (const auto& c : cases) EXPECT_EQ(versionWordFromText(c.text), c.word) << c.text;
}

TEST(VersionWord, ProgramWordComesFromTheProjectVersion) {
    EXPECT_EQ(programVersionWord(),
              versionWord(ZENTORIX_VERSION_MAJOR, ZENTORIX_VERSION_MINOR, ZENTORIX_VERSION_PATCH));
    EXPECT_GE(programVersionWord(), 0x5100);  // groups stamped by us must count as valid
}
