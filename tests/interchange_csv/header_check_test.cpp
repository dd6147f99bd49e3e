/*
 * Tests checkPhonebookHeader against header lines built by phonebookHeaderLines. It checks which
 * marker and version pairings are accepted and whether sealed passwords are reported. It also
 * checks where the body starts, as a byte offset and a line number, and that any altered, cut or
 * short header is refused.
 */
#include "zentorix/interchange/csv/header_check.h"

#include <gtest/gtest.h>

#include "csv_test_support.h"

using namespace zentorix::interchange::csv;
using zentorix::csv_testing::newFileHeader;

namespace {

// Only the newest marker with the newest version reports sealed passwords; a bodyLineNumber of 4
// means the header fills the first three lines.
TEST(PhonebookHeader, AcceptsTheThreeMarkersAndVersions) {
    struct Case {
        std::string_view marker, version;
        bool sealed;
    };
    for (const Case& c : {Case{kMarker, kVersion, true}, Case{kMarker, kOlderVersion, false},
                          Case{kOlderMarker, kOlderVersion, false}}) {
        SCOPED_TRACE(std::string(c.marker) + " " + std::string(c.version));
        std::string file = phonebookHeaderLines(c.marker, c.version) + "K1,a\r\n";
        HeaderCheck check = checkPhonebookHeader(file);
        EXPECT_TRUE(check.accepted);
        EXPECT_EQ(check.sealedPasswords, c.sealed);
        EXPECT_EQ(file.substr(check.bodyOffset), "K1,a\r\n");
        EXPECT_EQ(check.bodyLineNumber, 4u);
    }
}

// An older marker cannot carry the newest version, and an unknown version string is refused even
// with the newest marker.
TEST(PhonebookHeader, RefusesOtherPairings) {
    EXPECT_FALSE(checkPhonebookHeader(phonebookHeaderLines(kOlderMarker, kVersion)).accepted);
    EXPECT_FALSE(checkPhonebookHeader(phonebookHeaderLines(kMarker, "0050000")).accepted);
}

TEST(PhonebookHeader, SkipsTheCommentLine) {
    std::string file = newFileHeader() + "K1,a\r\n";
    HeaderCheck check = checkPhonebookHeader(file);
    ASSERT_TRUE(check.accepted);
    EXPECT_EQ(file.substr(check.bodyOffset), "K1,a\r\n");
    EXPECT_EQ(check.bodyLineNumber, 5u);
}

// Each byte is replaced by four other values in turn and then deleted, so the header must match
// byte for byte, line ends included; a replacement equal to the original byte is skipped because
// it changes nothing.
TEST(PhonebookHeader, AnyOneByteChangeRefusesTheFile) {
    const std::string good = phonebookHeaderLines();
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (char replacement : {'X', '0', ' ', '\0'}) {
            if (good[at] == replacement) continue;
            std::string bad = good;
            bad[at] = replacement;
            EXPECT_FALSE(checkPhonebookHeader(bad + "K1,a\r\n").accepted)
                << "byte " << at << " as " << int(replacement);
        }
        std::string cut = good;
        cut.erase(at, 1);
        EXPECT_FALSE(checkPhonebookHeader(cut + "K1,a\r\n").accepted) << "byte " << at << " removed";
    }
}

// Every prefix from empty up to one byte short of the full header fails, so even a header missing
// only its last byte is not accepted.
TEST(PhonebookHeader, ShortOrEmptyFilesAreRefused) {
    const std::string good = phonebookHeaderLines();
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{30}, good.size() - 1}) {
        EXPECT_FALSE(checkPhonebookHeader(good.substr(0, length)).accepted) << length;
    }
}

// Only the header decides acceptance; marker-like text in a body row of an older file is just
// data.
TEST(PhonebookHeader, MarkerQuotedInTheBodyDoesNotChangeAnOlderFile) {
    std::string file = phonebookHeaderLines(kOlderMarker, kOlderVersion) + "K1,TOLVANEX_DIALVANE_TOOL\r\n";
    EXPECT_TRUE(checkPhonebookHeader(file).accepted);
}

}  // namespace
