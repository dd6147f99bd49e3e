/*
 * Checks the entry text rules: how two company lines join into one stored text and split back, how
 * typed text becomes code-page bytes under a byte limit, and which mailbox numbers, passwords,
 * relay lists, codes and fax numbers pass. The last two tests check compareEntries, which tells a
 * content change from a favourite-only change and ignores the registration date and any bytes
 * after a field's NUL.
 */
#include "zentorix/core/entry/entry_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

using namespace zentorix::core::entry;

namespace {

// One company case: the two typed lines and the single stored text expected from joinCompany.
struct JoinCase {
    std::string what;
    std::string company1;
    std::string company2;
    std::string joined;
};

class CompanyJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(CompanyJoin, JoinsAndSplitsBack) {
    const JoinCase& row = GetParam();
    EXPECT_EQ(joinCompany(row.company1, row.company2), row.joined);
    // splitCompany must undo joinCompany, with the one exception the next check allows for.
    auto [first, second] = splitCompany(row.joined);
    // A 39-byte first line comes back with its space, both lines otherwise unchanged.
    EXPECT_EQ(first, row.company1.size() == 39 && row.company2.empty() ? row.company1 + " " : row.company1);
    // For a 39-byte first line the padding space goes to the first half, so only other lengths
    // compare the second line here; the test below covers 39 bytes with a second line.
    if (row.company1.size() != 39) {
        EXPECT_EQ(second, row.company2);
    }
}

// The cases show the join rule by first-line length: up to 38 bytes the lines are joined by CRLF,
// and a line with no second line stays as it is; at 39 bytes a space follows the line, even with
// no second line; at 40 bytes the second line is appended directly.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompanyJoin,
    testing::Values(JoinCase{"ShortLines", "Tanaka Ltd", "B", "Tanaka Ltd\r\nB"},
                    JoinCase{"NoSecondLine", "Tanaka Ltd", "", "Tanaka Ltd"},
                    JoinCase{"ThirtyEight", std::string(38, 'a'), "x", std::string(38, 'a') + "\r\nx"},
                    JoinCase{"ThirtyNineEmpty", std::string(39, 'a'), "", std::string(39, 'a') + " "},
                    JoinCase{"Forty", std::string(40, 'a'), "xy", std::string(40, 'a') + "xy"}),
    [](const testing::TestParamInfo<JoinCase>& test) { return test.param.what; });

TEST(CompanySplit, ThirtyNineBytesAndASecondLineShareOneSpace) {
    std::string joined = joinCompany(std::string(39, 'a'), "Sales");
    // Here the one space both pads the 39-byte line and separates it from the second line, and
    // splitting keeps it on the first half.
    EXPECT_EQ(joined, std::string(39, 'a') + " Sales");
    auto [first, second] = splitCompany(joined);
    EXPECT_EQ(first, std::string(39, 'a') + " ");
    EXPECT_EQ(second, "Sales");
}

TEST(CompanySplit, NeverCutsThroughADoubleByteCharacter) {
    // 39 single bytes and then a kanji whose lead byte stands at 39.
    std::string text = std::string(39, 'a') + "\x8a\xbf" + "b";
    // The split point falls on the lead byte, so the whole two-byte character moves to the second
    // half and the first half stays at 39 bytes.
    auto [first, second] = splitCompany(text);
    EXPECT_EQ(first, std::string(39, 'a'));
    EXPECT_EQ(second,
              "\x8a\xbf"
              "b");
}

TEST(FieldText, CountsCodePageBytesAndCutsNoKanji) {
    // 20 kanji are 40 Shift-JIS bytes: a full name.
    std::string twenty;
    // The literal is UTF-8 in the source; fieldText converts it, so the byte count below is that
    // of the code-page form.
    for (int i = 0; i < 20; ++i) twenty += "漢";
    FieldText full = fieldText(twenty, kNameLimit);
    EXPECT_EQ(full.problem, FieldProblem::None);
    EXPECT_EQ(full.bytes.size(), 40u);
    // One more single byte makes 41: refused, not cut.
    EXPECT_EQ(fieldText(twenty + "a", kNameLimit).problem, FieldProblem::TooLong);
    // A record buffer of 41 keeps 40 bytes; 'a' + 20 kanji keeps 'a' + 19 kanji.
    KojinRecord record{};
    // setRecordText copies into the fixed name buffer, leaving room for the NUL.
    setRecordText(record.name, "a" + full.bytes);
    // 'a' plus 40 bytes is 41; the buffer keeps at most 40, and the 20th kanji would span bytes 39
    // and 40, so it is dropped whole, leaving 1 + 38 = 39 bytes.
    EXPECT_EQ(std::strlen(record.name), 39u);
    EXPECT_EQ(std::string(record.name), "a" + full.bytes.substr(0, 38));
}

TEST(FieldText, RefusesACharacterTheCodePageCannotHold) {
    // A text with characters outside the code page is refused with Unconvertible.
    EXPECT_EQ(fieldText("Caf\xc3\xa9 \xf0\x9f\x98\x80", kNameLimit).problem, FieldProblem::Unconvertible);
    // A convertible two-character name yields its four code-page bytes.
    EXPECT_EQ(fieldText("山田", kNameLimit).bytes, "\x8e\x52\x93\x63");
}

struct NumberCase {
    std::string text;
    bool valid;
};

// gtest calls this to print a parameter; long relay lists are cut to 24 characters with an
// ellipsis so failure output stays readable.
void PrintTo(const NumberCase& row, std::ostream* out) {
    *out << '"' << row.text.substr(0, 24) << (row.text.size() > 24 ? "..." : "") << '"';
}

class MailboxNumber : public testing::TestWithParam<NumberCase> {};
TEST_P(MailboxNumber, MustLieInOneTo999) {
    // The cases accept 1 and 999, and refuse 0, 1000, empty text and any non-digit, leading or
    // trailing.
    EXPECT_EQ(isMailboxNumberValid(GetParam().text), GetParam().valid) << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(Cases, MailboxNumber,
                         testing::Values(NumberCase{"0", false}, NumberCase{"1000", false}, NumberCase{"999", true},
                                         NumberCase{"1", true}, NumberCase{"", false}, NumberCase{"12x", false},
                                         NumberCase{"x1", false}));

class MailboxPassword : public testing::TestWithParam<NumberCase> {};
TEST_P(MailboxPassword, EmptyOrFourDigits) {
    // Empty passes, as does exactly four digits; three digits or a letter fails.
    EXPECT_EQ(isMailboxPasswordValid(GetParam().text), GetParam().valid) << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(Cases, MailboxPassword,
                         testing::Values(NumberCase{"", true}, NumberCase{"123", false}, NumberCase{"1234", true},
                                         NumberCase{"12a4", false}, NumberCase{"4343", true}));

std::string items(int count) {
    std::string text;
    // Numbers cycle through 1 to 99 and never reach 100, which the rules refuse: items(3) gives
    // "1,2,3".
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(i % 99 + 1);
    return text;
}

class RelayList : public testing::TestWithParam<NumberCase> {};
TEST_P(RelayList, FollowsTheItemRules) {
    EXPECT_EQ(isRelayListValid(GetParam().text), GetParam().valid) << GetParam().text;
}
// The cases show at most 20 items, one trailing comma allowed but no other empty item, # followed
// by one digit from 1 to 9, numbers up to 99 with no leading zero except a lone 0, and stars
// accepted alone, doubled or after a number.
INSTANTIATE_TEST_SUITE_P(Cases, RelayList,
                         testing::Values(NumberCase{"1,2,#3,**", true}, NumberCase{"1,2,#3,**,", true},
                                         NumberCase{",,", false}, NumberCase{",1", false}, NumberCase{"1,,2", false},
                                         NumberCase{"1,2,,", false}, NumberCase{"#01", false}, NumberCase{"#10", false},
                                         NumberCase{"#9", true}, NumberCase{"#3x", false}, NumberCase{"100", false},
                                         NumberCase{"9*", true}, NumberCase{"05*", false}, NumberCase{"0*", true},
                                         NumberCase{"*", true}, NumberCase{"", false}, NumberCase{items(20), true},
                                         NumberCase{items(21), false}, NumberCase{items(20) + ",", true}));

TEST(Codes, DigitsSpaceHashAndStarOnly) {
    EXPECT_TRUE(isCodeTextValid("12 #*"));
    // The mask constants must themselves pass the checks of their fields.
    EXPECT_TRUE(isCodeTextValid(kPCodeMask));
    EXPECT_FALSE(isCodeTextValid("12a"));
    EXPECT_TRUE(isMailboxPasswordValid(kMailboxPasswordMask));
}

TEST(FaxNumber, BracketsOnlyInAnIpFaxAddress) {
    // The same bracketed address is refused for address type 0 and accepted for type 1.
    EXPECT_FALSE(isFaxNumberAcceptable("[192.168.0.1]", 0));
    EXPECT_TRUE(isFaxNumberAcceptable("[192.168.0.1]", 1));
    // A tab makes a fax number unacceptable; tabsToSpaces turns each tab into one space.
    EXPECT_FALSE(isFaxNumberAcceptable("03\t1234", 0));
    EXPECT_EQ(tabsToSpaces("03\t1234"), "03 1234");
}

KojinRecord sample() {
    KojinRecord record{};
    std::strcpy(record.name, "Yamada");
    std::strcpy(record.faxNumber, "0312345678");
    return record;
}

TEST(EntryChanges, AnEditOnlyOnTheDetailPageIsAChange) {
    KojinRecord opened = sample();
    // Unary plus turns each captureless lambda into a plain function pointer, so the braced list
    // has one element type.
    for (auto edit : {+[](KojinRecord& r) { std::strcpy(r.fCode, "12"); }, +[](KojinRecord& r) { r.detailKind = 2; },
                      +[](KojinRecord& r) { std::strcpy(r.broadcastNumbers, "1,2"); },
                      +[](KojinRecord& r) { std::strcpy(r.boxPassword, "AAAA"); },
                      +[](KojinRecord& r) { r.commMode = 1; }, +[](KojinRecord& r) { r.relayPrint = 1; }}) {
        KojinRecord edited = opened;
        edit(edited);
        // Each of these detail-page fields on its own must count as a content change.
        EXPECT_EQ(compareEntries(opened, edited), EntryChange::Content);
    }
}

TEST(EntryChanges, TheDateAndBytesAfterTheEndAreNoChange) {
    KojinRecord opened = sample();
    KojinRecord edited = opened;
    // The registration year is not compared.
    edited.regYear = 2031;
    edited.name[30] = 'z';  // after the NUL
    EXPECT_EQ(compareEntries(opened, edited), EntryChange::None);
    edited.favourite = 3;
    // A change to favourite alone is reported apart from a content change.
    EXPECT_EQ(compareEntries(opened, edited), EntryChange::FavouriteOnly);
}

}  // namespace
