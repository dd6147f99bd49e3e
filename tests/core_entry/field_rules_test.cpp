/*
 * Checks checkField, which judges a field's code-page bytes as Accepted, TooLong, BadCharacters or
 * BadValue, together with the byte limits, full-width folding, the name and address presence
 * checks, and clearRefusedNumbers for imported records. The text suite probes each field at its
 * limit and one byte past it; the number suite probes the digit fields, where the cases show
 * length being judged before content.
 */
#include "zentorix/core/entry/field_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

using namespace zentorix::core::entry;

namespace {

struct FieldCase {
    RecordField field;
    std::string bytes;  // code-page bytes
    FieldVerdict verdict;
};

// Prints the field as its number and the first 24 bytes, so long cases stay readable in failure
// output.
void PrintTo(const FieldCase& row, std::ostream* out) {
    *out << "field " << static_cast<int>(row.field) << " \"" << row.bytes.substr(0, 24)
         << (row.bytes.size() > 24 ? "..." : "") << '"';
}

class FieldRule : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldRule, JudgesTheBytes) {
    EXPECT_EQ(checkField(GetParam().field, GetParam().bytes), GetParam().verdict);
}

const std::string kKanji = "\x8A\xBF";  // one full-width character: two bytes
std::string repeat(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}
using F = RecordField;
using V = FieldVerdict;

// Limits seen here: name 40 bytes, reading and affiliation 80, telephone 32, email 256, memo 64,
// fax 100, IP fax address 128. Affiliation's 38 + 2 + 40 = 80 shows the CRLF between its lines
// counts. Fax numbers refuse brackets and two-byte characters; the IP fax address allows brackets
// but not a tab.
INSTANTIATE_TEST_SUITE_P(
    Texts, FieldRule,
    testing::Values(
        FieldCase{F::Name, repeat(kKanji, 20), V::Accepted}, FieldCase{F::Name, repeat(kKanji, 20) + "a", V::TooLong},
        FieldCase{F::Name, std::string(40, 'a'), V::Accepted}, FieldCase{F::Name, "a\x01", V::BadCharacters},
        FieldCase{F::Reading, std::string(80, '\xB1'), V::Accepted},
        FieldCase{F::Reading, std::string(81, '\xB1'), V::TooLong},
        FieldCase{F::Affiliation, std::string(38, 'a') + "\r\n" + std::string(40, 'b'), V::Accepted},
        FieldCase{F::Affiliation, std::string(81, 'a'), V::TooLong},
        FieldCase{F::TelNumber, std::string(32, '1'), V::Accepted},
        FieldCase{F::TelNumber, std::string(33, '1'), V::TooLong},
        FieldCase{F::Email, std::string(256, 'e'), V::Accepted}, FieldCase{F::Email, std::string(257, 'e'), V::TooLong},
        FieldCase{F::Memo, repeat(kKanji, 32), V::Accepted}, FieldCase{F::Memo, repeat(kKanji, 32) + " ", V::TooLong},
        FieldCase{F::FaxNumber, std::string(100, '9'), V::Accepted},
        FieldCase{F::FaxNumber, std::string(101, '9'), V::TooLong}, FieldCase{F::FaxNumber, "[03]", V::BadCharacters},
        FieldCase{F::FaxNumber, "03" + kKanji, V::BadCharacters},
        FieldCase{F::IpFaxAddress, "[192.0.2.1]", V::Accepted},
        FieldCase{F::IpFaxAddress, std::string(129, 'a'), V::TooLong},
        FieldCase{F::IpFaxAddress, "a\tb", V::BadCharacters}));

// Where both fail, length wins: 1000 is TooLong for the 3-byte mailbox number, and the two-byte
// character after 1 makes a relay station id TooLong rather than BadCharacters. Values out of
// range or breaking the list rules give BadValue, as 0, 00, #0 and 1,,2 show.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FieldRule,
    testing::Values(
        FieldCase{F::MailboxNumber, "999", V::Accepted}, FieldCase{F::MailboxNumber, "1", V::Accepted},
        FieldCase{F::MailboxNumber, "0", V::BadValue}, FieldCase{F::MailboxNumber, "1000", V::TooLong},
        FieldCase{F::MailboxNumber, "12a", V::BadCharacters},
        FieldCase{F::MailboxNumber, "1\x83\x41", V::BadCharacters},  // "1ア"
        FieldCase{F::MailboxNumber, "1 2", V::BadCharacters}, FieldCase{F::MailboxPassword, "0000", V::Accepted},
        FieldCase{F::MailboxPassword, "123", V::BadValue}, FieldCase{F::RelayStationId, "99", V::Accepted},
        FieldCase{F::RelayStationId, "00", V::BadValue},
        FieldCase{F::RelayStationId, "1\x82\xA0", V::TooLong},  // "1あ"
        FieldCase{F::RelayStationId, "1a", V::BadCharacters}, FieldCase{F::RelayNumbers, "1,2,#3,**,", V::Accepted},
        FieldCase{F::RelayNumbers,
                  "1,2\x81\x43"
                  "3",
                  V::BadCharacters},  // a full-width comma
        FieldCase{F::RelayNumbers, "1,,2", V::BadValue},
        FieldCase{F::RelayNumbers, "99,98,97,96,95,94,93,92,91,90,89,88,87,86,85,84,83,82,81,80", V::Accepted},
        FieldCase{F::RelayNumbers, "099", V::BadValue}, FieldCase{F::RelayNumber, "#9", V::Accepted},
        FieldCase{F::RelayNumber, "0*", V::Accepted}, FieldCase{F::RelayNumber, "#0", V::BadValue},
        FieldCase{F::RelayNumber, "100", V::TooLong}, FieldCase{F::RelayNumber, "1,", V::BadValue},
        FieldCase{F::FCode, "12 #*", V::Accepted}, FieldCase{F::FCode, std::string(21, '1'), V::TooLong},
        FieldCase{F::PCode, "1a", V::BadCharacters}));

TEST(FieldRules, LimitsAreTheRecordsBytes) {
    EXPECT_EQ(fieldByteLimit(RecordField::Name), 40u);
    EXPECT_EQ(fieldByteLimit(RecordField::MailboxNumber), 3u);
    // 59 is 20 two-digit items plus 19 commas, the longest list the number suite accepts.
    EXPECT_EQ(fieldByteLimit(RecordField::RelayNumbers), 59u);
}

TEST(FieldRules, FullWidthDigitsCommaHashAndStarFoldToHalfWidth) {
    EXPECT_EQ(foldFullWidthDigits("\xEF\xBC\x91,\xEF\xBC\x92\xEF\xBC\x8C\xEF\xBC\x83\xEF\xBC\x93\xEF\xBC\x8A"),
              "1,2,#3*");  // "１,２，＃３＊"
    // Other full-width characters and kana stay as they are.
    EXPECT_EQ(foldFullWidthDigits("\xEF\xBC\xA1\xE3\x81\x82"), "\xEF\xBC\xA1\xE3\x81\x82");  // "Ａあ"
    EXPECT_EQ(foldFullWidthDigits("\xEF\xBC"), "\xEF\xBC");  // a cut sequence is left alone
    // isNumberField tells the digit fields, such as the relay list, from text fields such as the
    // name.
    EXPECT_TRUE(isNumberField(RecordField::RelayNumbers));
    EXPECT_FALSE(isNumberField(RecordField::Name));
}

// Every entry, typed or imported, needs a name and something to dial.
TEST(FieldRules, AnEntryNeedsANameAndAnAddressToDial) {
    EXPECT_TRUE(isNameMissing(""));
    EXPECT_TRUE(isNameMissing("   "));
    // Only blank or all-space names count as missing; any other byte makes the name present.
    EXPECT_FALSE(isNameMissing(" a "));
    struct Case {
        const char* bytes;
        std::uint8_t addressType;
        bool missing;
    } cases[] = {
        {"", 0, true},          {"   ", 0, true},      {"P", 0, true},          {",", 0, true},
        {"P,,T !", 0, true},    {"#*", 0, true},      {"0", 0, false},         {"0,03-1234", 0, false},
        {"P 9", 0, false},      {"", 1, true},        {"   ", 1, true},        {"fax@example.com", 1, false},
        {"P", 1, false},
    };
    // With address type 0 the cases treat an address as present only when it holds a digit; with
    // type 1 any non-blank text counts.
    for (const Case& c : cases) {
        EXPECT_EQ(isAddressMissing(c.bytes, c.addressType), c.missing) << c.bytes << " " << int(c.addressType);
    }
}

TEST(FieldRules, AnImportedEntryLosesOnlyTheNumbersTheSheetWouldRefuse) {
    KojinRecord record{};
    std::strcpy(record.fCode, "12#");
    std::strcpy(record.boxId, "12a");
    std::strcpy(record.relayId, "5");
    std::strcpy(record.broadcastNumbers, "1,100");
    record.detailKind = 1;
    // Only the fields whose checks refuse them are cleared and returned, here the lettered mailbox
    // number and the list holding 100; the valid codes and relay id are kept.
    EXPECT_EQ(clearRefusedNumbers(record), (std::vector<RecordField>{F::MailboxNumber, F::RelayNumbers}));
    EXPECT_STREQ(record.fCode, "12#");
    EXPECT_STREQ(record.boxId, "");
    EXPECT_STREQ(record.relayId, "5");
    EXPECT_STREQ(record.broadcastNumbers, "");
    EXPECT_EQ(record.detailKind, 0);  // a mailbox without its number is no mailbox
}

}  // namespace
