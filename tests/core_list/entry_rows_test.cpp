/*
 * Checks three entry-list helpers: splitting an affiliation into two company lines of at most 40
 * bytes without cutting a two-byte character, building a list row from an entry summary, and
 * writing a registration date. The split cases form a parameterized suite, and each generated test
 * is named after its case. PrintTo prints that name when a case fails.
 */
#include "zentorix/list/entry_rows.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zentorix::list;

namespace {

// One split case: the text given and the two lines it must yield. The name labels the generated
// test.
struct SplitCase {
    const char* name;
    std::string text;
    std::string first;
    std::string second;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.name;
}

class AffiliationSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(AffiliationSplit, GivesBothCompanyLines) {
    auto [first, second] = splitAffiliation(GetParam().text);
    EXPECT_EQ(first, GetParam().first);
    EXPECT_EQ(second, GetParam().second);
}

// These texts sit on either side of the 40-byte first line. The 39-byte case expects a space
// appended to its first line, while the 40-byte case is kept as it is.
const std::string k39(39, 'a');
const std::string k40(40, 'b');
// 38 single bytes, then a two-byte character over bytes 38 and 39, then one more.
const std::string kKanjiAt38 = std::string(38, 'c') + "\x8a\xbf" + "d";
// 39 single bytes, then a two-byte character that would start at byte 39.
const std::string kKanjiAt39 = std::string(39, 'e') + "\x8a\xbf" + "f";

// The two-byte cases hinge on byte 40. A character over bytes 38 and 39 stays on the first line.
// One starting at byte 39 would run past 40, so it moves whole to the second line and leaves a
// 39-byte first line.
INSTANTIATE_TEST_SUITE_P(
    Cases, AffiliationSplit,
    ::testing::Values(SplitCase{"CrLf", "Acme\r\nSales", "Acme", "Sales"},
                      SplitCase{"Lf", "Acme\nSales", "Acme", "Sales"}, SplitCase{"Cr", "Acme\rSales", "Acme", "Sales"},
                      SplitCase{"Short", "Acme", "Acme", ""}, SplitCase{"Exactly39", k39, k39 + " ", ""},
                      SplitCase{"Exactly40", k40, k40, ""}, SplitCase{"Long", k40 + "tail", k40, "tail"},
                      SplitCase{"KanjiEndingAt40", kKanjiAt38, std::string(38, 'c') + "\x8a\xbf", "d"},
                      SplitCase{"KanjiStartingAt39", kKanjiAt39, std::string(39, 'e'),
                                "\x8a\xbf"
                                "f"}),
    [](const auto& test) { return std::string(test.param.name); });

// The leftover faxNumber must not reach item 5, since a group row takes only the name and the
// reading.
TEST(EntryRow, SummaryOfAGroupTakesOnlyNameAndReading) {
    EntrySummary summary{};
    summary.entryId = 16390;
    std::strcpy(summary.name, "Team");
    std::strcpy(summary.reading, "team");
    std::strcpy(summary.faxNumber, "left over from the previous record");
    EntryRow row = rowFromSummary(summary);
    EXPECT_TRUE(row.isGroup());
    EXPECT_EQ(row.text(2), QStringLiteral("Team"));
    EXPECT_TRUE(row.text(5).isEmpty());
}

// The month and day share one value, month in the high byte and day in the low byte. So 3 * 256 +
// 7 gives 03/07, each padded to two digits.
TEST(EntryRow, RegistrationDateIsYearMonthDay) {
    EXPECT_EQ(registrationDate(2024, 3 * 256 + 7), QStringLiteral("2024/03/07"));
}

}  // namespace
