/*
 * Checks the writer of the HTML detail pages for individual and group entries, and its helpers for
 * escaping text, fitting text to a pixel width and splitting a company name onto two lines. Each
 * DetailPageWriter is built from a label function, a width measure, a pane width and a background
 * colour. The tests pass label, which turns each string id into "L" and its number, and
 * sevenPerByte, so every expected string can be written out by hand. Pages are either compared
 * whole or searched for exact rows built by row().
 */
#include "zentorix/detail/detail_page.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zentorix::detail;

namespace {

// Seven pixels a byte: a double-byte character is twice as wide as a letter.
int sevenPerByte(std::string_view bytes) {
    // Width grows with the byte count, so a double-byte character costs 14 pixels and a letter 7.
    return static_cast<int>(bytes.size()) * 7;
}
std::string label(zentorix::StringId id) {
    // Uses the id's number instead of real text, so expected markup names each label as L followed
    // by the id.
    return "L" + std::to_string(zentorix::toInt(id));
}

const std::string kKanji = "\x8a\xbf";  // one double-byte character

TEST(DetailEscaping, FollowsTheThreeStepsInOrder) {
    // The cases show & escaped when letters follow it, even in a complete entity such as &amp; or
    // &lt;, while an & between spaces stays; the two bytes of the double-byte character pass
    // unchanged before the escaped <.
    const std::pair<std::string, std::string> cases[] = {
        {"<b>", "&lt;b&gt;"},
        {"&amp;", "&amp;amp;"},
        {"&lt;", "&amp;lt;"},
        {"x&gt", "x&amp;gt"},
        {"a & b", "a & b"},
        {"&ampere", "&amp;ampere"},
        {kKanji + "<", kKanji + "&lt;"},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(escapeDetailText(text), escaped) << text;
}

TEST(DetailFitting, CutsWholeCharactersAndAppendsDots) {
    EXPECT_EQ(fitToWidth("short", 70, sevenPerByte), "short");
    EXPECT_EQ(fitToWidth("abcdefghij", 70, sevenPerByte), "abcdefghij");  // exactly fits
    // 70 pixels are 10 bytes: 11 letters do not fit, so 7 letters and three dots fill exactly 10.
    EXPECT_EQ(fitToWidth("abcdefghijk", 70, sevenPerByte), "abcdefg...");
    // 7 bytes would split the fourth character: three characters and the dots.
    std::string kanji;
    for (int i = 0; i < 8; ++i) kanji += kKanji;
    EXPECT_EQ(fitToWidth(kanji, 70, sevenPerByte), kKanji + kKanji + kKanji + "...");
    // Even the dots alone are 21 pixels, wider than 10, and they are still what is returned.
    EXPECT_EQ(fitToWidth("abc", 10, sevenPerByte), "...");
}

TEST(DetailCompanySplit, AtACarriageReturnOrAfterFortyBytes) {
    struct Case {
        std::string text, first, second;
    };
    const std::string k39(39, 'a');
    const std::string k40(40, 'b');
    // A carriage return splits and is dropped while a line feed after it starts the second line;
    // 39 bytes gain a trailing space, exactly 40 stay whole, and a double-byte character crossing
    // byte 40 goes whole onto the first line, which then holds 41 bytes.
    const Case cases[] = {
        {"Acme\rSales", "Acme", "Sales"},
        {"Acme\r\nSales", "Acme", "\nSales"},
        {"Acme", "Acme", ""},
        {k39, k39 + " ", ""},
        {k40, k40, ""},
        {k40 + "xyz", k40, "xyz"},
        {std::string(39, 'c') + kKanji + "d", std::string(39, 'c') + kKanji, "d"},
    };
    for (const Case& c : cases) {
        auto [first, second] = splitCompanyLines(c.text);
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(second, c.second) << c.text;
    }
}

// The page opens with the head, the body in the writer's colour and the first table tag; expected
// strings must match the writer's output byte for byte, spacing included.
const std::string kSkeleton =
    "<head><meta http-equiv=Content-Type charset=shift_jis></head>"
    "<html>\r\n<body bgcolor=\"#D4D0C8\">\r"
    "<table border=\"0\" cellspacing=\"0\"cellpadding=\"0\" style=\"border-collapse: "
    "collapse; mso-padding-alt: 0in 5.4pt 0in 5.4pt\" width=550>";
const std::string kTableStart =
    "<table border=\"0\" cellspacing=\"0\"cellpadding=\"0\" style=\"border-collapse: "
    "collapse; mso-padding-alt: 0in 5.4pt 0in 5.4pt\" width=550>";
const std::string kEnd = "</table></body></html>\r\n";

// One detail row as the writer emits it: the label cell of the given width holding L and the id,
// then the value cell.
std::string row(int id, const std::string& value, int width = 100) {
    return "<tr><td width=" + std::to_string(width) + " valign=top align=left font face=Arial size=1><font size=2>L" +
           std::to_string(id) + "</b></td><td valign=top align=left font face=Arial size=1><font size=2>" + value +
           "</td> </tr>\r\n";
}

class DetailPage : public ::testing::Test {
protected:
    // A 600-pixel pane; the colour 0xD4D0C8 is what appears as #D4D0C8 in kSkeleton's body tag.
    DetailPageWriter writer{label, sevenPerByte, 600, 0xD4D0C8};
};

TEST_F(DetailPage, NoEntryIsTheSkeletonAndTheEnd) {
    // An entry with nothing to show gives only the opening and closing markup, with no rows.
    EXPECT_EQ(writer.emptyPage(), kSkeleton + kEnd);
}

TEST_F(DetailPage, IndividualPageHasTheExactMarkupWithEscapedValues) {
    KojinRecord record{};
    record.regYear = 2024;
    // Month in the high byte and day in the low byte, so 3 * 256 + 7 prints as 2024/03/07.
    record.regMonthDay = 3 * 256 + 7;
    std::strcpy(record.name, "<b>");
    std::strcpy(record.reading, "yomi");
    std::strcpy(record.faxNumber, "03-1234");
    record.lineType = 1;
    std::strcpy(record.memo, "&amp;");
    record.commMode = 2;
    record.detailKind = 1;
    std::strcpy(record.pCode, "sealed");
    record.favourite = 2;
    // favourite 2 picks the second name, Clients, for the fourth cell of the header block.
    writer.setFavouriteNames({"One", "Clients", "", "", ""});

    std::string expected = kSkeleton;
    // Header block: the name with its date, the reading with its favourites list, then a rule and
    // the detail table.
    expected +=
        "<tr><td width=100 valign=top align = left font face=Arial size=1><font size=2><b>L62139</b></td>"
        "<td valign=top align =left font face=Arial size=1><font size=2>&lt;b&gt;</td>"
        "<td width=100 valign=top align=left font face=Arial size=1><font size=2><b>L62000</b></td>"
        "<td width = 120 valign=top align=left font face=Arial size=1><font size=2>2024/03/07</td></tr>"
        "<tr><td width=100 valign=top align = left font face=Arial size=1><font size=2><b>L62140</b></td>"
        "<td valign=top align =left font face=Arial size=1><font size=2>yomi</td>"
        "<td width=100 valign=top align=left font face=Arial size=1><font size=2><b>L62147</b></td>"
        "<td width =120 valign=top align=left font face=Arial size=1><font size=2>Clients</td></tr>"
        "</table><hr>" +
        kTableStart;
    // The name "<b>" is escaped, lineType 1 adds a label in brackets after the fax number, the
    // memo's & is escaped, and the six-character pCode prints as ten asterisks.
    expected += row(65115, "L65112");
    expected += row(62141, "03-1234(L62004)");
    expected += row(62146, "&amp;amp;");
    expected += row(62148, "L62014");
    expected += row(62149, "L62087");
    expected += row(62150, "L62089");  // no mailbox number
    expected += row(62151, "L62093");  // no password
    expected += row(62156, "**********");
    expected += kEnd;
    EXPECT_EQ(writer.individualPage(record), expected);
}

TEST_F(DetailPage, RelayModeRowsAndTheCompanyOnTwoRows) {
    KojinRecord record{};
    std::strcpy(record.faxNumber, "03-1");
    record.lineType = 0;  // an outside-line number carries no mark
    std::strcpy(record.affiliation, "Acme\rSales");
    record.detailKind = 2;
    std::strcpy(record.relayId, "R1");
    record.relayPrint = 1;
    // With no name there is no header block and no rule; the company split at its carriage return
    // fills two rows under different labels, and detailKind 2 adds the relay rows, with relayPrint
    // 1 giving L62022.
    std::string page = writer.individualPage(record);
    EXPECT_EQ(page.find("<hr>"), std::string::npos);  // no name, no header block
    EXPECT_NE(page.find(row(62141, "03-1")), std::string::npos);
    EXPECT_NE(page.find(row(62143, "Acme") + row(62157, "Sales")), std::string::npos);
    EXPECT_NE(page.find(row(62152, "R1") + row(62153, "L62022")), std::string::npos);
    EXPECT_EQ(page.find("L62154"), std::string::npos);  // empty relay numbers are left out
}

// A mode or relay output no choice names is "None", as the entry sheet shows
// it, never one of the known choices.
TEST_F(DetailPage, CommModeAndRelayOutputNameWhatTheEntryHolds) {
    struct Case {
        uint8_t commMode, relayPrint;
        const char *mode, *output;
    } cases[] = {{0, 0, "L62012", "L62023"}, {1, 1, "L62013", "L62022"}, {2, 0, "L62014", "L62023"},
                 {3, 2, "L62089", "L62089"}, {7, 3, "L62089", "L62089"}, {255, 255, "L62089", "L62089"}};
    for (const Case& c : cases) {
        KojinRecord record{};
        std::strcpy(record.faxNumber, "03-1");
        record.detailKind = 2;
        std::strcpy(record.relayId, "R1");
        record.commMode = c.commMode;
        record.relayPrint = c.relayPrint;
        std::string page = writer.individualPage(record);
        EXPECT_NE(page.find(row(62148, c.mode)), std::string::npos) << int(c.commMode);
        EXPECT_NE(page.find(row(62153, c.output)), std::string::npos) << int(c.relayPrint);
    }
}

TEST_F(DetailPage, ALongNameInANarrowPaneEndsInDotsWithoutABrokenCharacter) {
    DetailPageWriter narrow{label, sevenPerByte, 500, 0xFFFFFF};
    KojinRecord record{};
    // Twenty double-byte characters, 40 bytes, far wider than a header cell.
    for (int i = 0; i < 20; ++i) std::strcat(record.name, kKanji.c_str());
    std::strcpy(record.memo, std::string(60, 'm').c_str());
    std::string page = narrow.individualPage(record);
    // Header values get 450 - 340 = 110 pixels, 15 bytes: six characters and the dots.
    std::string six;
    for (int i = 0; i < 6; ++i) six += kKanji;
    EXPECT_NE(page.find("<font size=2>" + six + "...</td>"), std::string::npos);
    // Detail values get 500 - 150 = 350 pixels, 50 bytes; the label cell widens.
    EXPECT_NE(page.find(row(62146, std::string(47, 'm') + "...", 160)), std::string::npos);
}

TEST_F(DetailPage, GroupPageListsTheMembersWithTheirFaxNumbers) {
    GroupRecord record{};
    std::strcpy(record.name, "Team");
    // Members are joined as name(fax) with "; " between them and each name escaped, so B&lt
    // becomes B&amp;lt; favourite 0 in the zeroed record gives L62049.
    std::string page = writer.groupPage(record, {{"A", "03-1"}, {"B&lt", "03-2"}});
    EXPECT_NE(page.find("<b>L62166</b>"), std::string::npos);
    EXPECT_NE(page.find(row(62129, "A(03-1); B&amp;lt(03-2)")), std::string::npos);
    EXPECT_NE(page.find("<font size=2>L62049</td></tr>"), std::string::npos);  // in no favourites list
}

TEST(DetailFavourites, TheCellNamesTheListOrItsNumberWhenItHasNone) {
    auto labels = [](zentorix::StringId id) {
        return id == zentorix::StringId::UnnamedFavouritesList ? std::string("List %1") : label(id);
    };
    DetailPageWriter writer{labels, sevenPerByte, 800, 0xFFFFFF};
    // Lists 3 and 4 have empty names and fall back to List %1 with their number, the 16-character
    // name shows whole, and 0 and 6 lie outside the five lists and give L62049.
    writer.setFavouriteNames({"One", "Clients", "", "", std::string(16, 'x')});
    struct Case {
        std::uint8_t favourite;
        std::string shown;
    };
    const Case cases[] = {
        {2, "Clients"}, {3, "List 3"}, {4, "List 4"}, {5, std::string(16, 'x')}, {0, "L62049"}, {6, "L62049"},
    };
    for (const Case& c : cases) {
        GroupRecord record{};
        std::strcpy(record.name, "Team");
        record.favourite = c.favourite;
        std::string page = writer.groupPage(record, {});
        EXPECT_NE(page.find("<font size=2>" + c.shown + "</td></tr>"), std::string::npos) << int(c.favourite);
    }
}

TEST_F(DetailPage, EveryMemberOfALongGroupIsShownAndWraps) {
    GroupRecord record{};
    std::strcpy(record.name, "Everyone");
    std::vector<GroupMemberLine> members;
    std::string expected;
    // Forty members with distinct names build the exact joined text the row must hold.
    for (int i = 0; i < 40; ++i) {
        members.push_back({"Member" + std::to_string(i), "03-" + std::to_string(1000 + i)});
        expected += (i ? "; " : "") + members.back().name + "(" + members.back().faxNumber + ")";
    }
    // Far wider than the pane (7 pixels a byte): whole, and spaced so it wraps.
    ASSERT_GT(sevenPerByte(expected), 600);
    std::string page = writer.groupPage(record, members);
    EXPECT_NE(page.find(row(62129, expected)), std::string::npos);
    // The member list is never fitted, so no dots appear anywhere on the page.
    EXPECT_EQ(page.find("..."), std::string::npos);
}

}  // namespace
