/*
 * Checks the favourites list names: typed text cut to 16 code-page bytes, the part of a name the
 * store keeps, the checks for duplicate and missing names, the 16-byte-per-place name block, and
 * the lists offered in the filter. checkNames and filterChoices name lists by 1-based number, with
 * 0 when there is nothing to report.
 */
#include "zentorix/favourites/favourite_names.h"

#include <gtest/gtest.h>

#include "zentorix/platform/text_code_page.h"

using namespace zentorix::favourites;

namespace {

// Encodes UTF-8 into code page 932 bytes to build expected values.
std::string sjis(const char* utf8) {
    return zentorix::platform::encodeUtf8ToCodePage(utf8, 932).bytes;
}

}  // namespace

TEST(FavouriteNames, TypedNamesAreCutTo16BytesWithoutHalfACharacter) {
    struct Case {
        const char* typed;  // UTF-8
        std::string bytes;
    } cases[] = {
        {"Fax A", "Fax A"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        // The kanji would take bytes 16 and 17: it goes whole.
        {"ABCDEFGHIJKLMNO漢", "ABCDEFGHIJKLMNO"},
        {"お気に入り取引先一覧表", sjis("お気に入り取引先")},
        {"ｶﾅ", sjis("ｶﾅ")},
        {"", ""},
    };
    // Cutting counts code-page bytes, so eight two-byte characters fill the 16 bytes and a
    // character that would straddle the limit is dropped whole.
    for (const Case& c : cases) {
        EXPECT_EQ(nameFromTyped(QString::fromUtf8(c.typed)), c.bytes) << c.typed;
    }
}

TEST(FavouriteNames, TheStoreKeepsANameUpToItsFirstSpaceOrControlByte) {
    struct Case {
        std::string name;
        std::string kept;
    } cases[] = {
        {"Fax A", "Fax"},
        {"Fax\tB", "Fax"},
        {"Fax\x7f", "Fax"},
        {" Fax", ""},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP"},  // never more than the 16-byte place
        {sjis("取引先 東京"), sjis("取引先")},
        // The full-width space is two bytes at or above 33: kept.
        {sjis("取引先　東京"), sjis("取引先　東京")},
    };
    // A name is kept up to its first byte below 33 or equal to 127, never beyond 16 bytes; a
    // leading space keeps nothing.
    for (const Case& c : cases) EXPECT_EQ(keptName(c.name), c.kept) << c.name;
}

TEST(FavouriteNames, ChecksLookAtTheNamesAsTheStoreWillKeepThem) {
    // none gives no list members; second gives members to list 2 only.
    std::array<bool, kListCount> none{};
    std::array<bool, kListCount> second{false, true, false, false, false};
    struct Case {
        const char* what;
        Names names;
        std::array<bool, kListCount> members;
        NameProblem problem;
        int list;
    } cases[] = {
        {"distinct", {"Fax", "Home", "Work", "", ""}, none, NameProblem::None, 0},
        {"all empty", {"", "", "", "", ""}, none, NameProblem::None, 0},
        {"same name", {"Fax", "Home", "Fax", "", ""}, none, NameProblem::Duplicate, 3},
        {"same first word", {"Fax A", "Fax B", "", "", ""}, none, NameProblem::Duplicate, 2},
        {"same 16-byte cut inside a kanji",
         {nameFromTyped(QStringLiteral(u"ABCDEFGHIJKLMNO漢")), "", "", "",
          nameFromTyped(QStringLiteral(u"ABCDEFGHIJKLMNO字"))},
         none,
         NameProblem::Duplicate,
         5},
        {"case differs", {"fax", "Fax", "", "", ""}, none, NameProblem::None, 0},
        {"members without a name", {"Fax", "", "", "", ""}, second, NameProblem::Missing, 2},
        {"members, name only a space and a word", {"Fax", " Home", "", "", ""}, second, NameProblem::Missing, 2},
        {"empty names are no duplicates", {"", "", "Fax", "", ""}, none, NameProblem::None, 0},
        {"duplicates come first", {"Fax", "", "Fax", "", ""}, second, NameProblem::Duplicate, 3},
    };
    for (const Case& c : cases) {
        // Names are compared as keptName leaves them, so Fax A and Fax B clash, and so do two
        // typed names whose 16-byte cut drops differing kanji. The cases show a duplicate reported
        // at the later list, case kept in the comparison, empty names never clashing, and a
        // duplicate reported before a list that has members but no kept name.
        NameCheck check = checkNames(c.names, c.members);
        EXPECT_EQ(check.problem, c.problem) << c.what;
        EXPECT_EQ(check.list, c.list) << c.what;
    }
}

TEST(FavouriteNames, TheNameBlockHasSixteenBytesAPlace) {
    Names names{"ABCDEFGHIJKLMNOP", "Fax", "", "", "Z"};
    auto block = nameBlock(names);
    EXPECT_EQ(std::string(block.data(), 16), "ABCDEFGHIJKLMNOP");  // no NUL in a full place
    EXPECT_EQ(std::string(block.data() + 16, 16), std::string("Fax") + std::string(13, '\0'));
    EXPECT_EQ(std::string(block.data() + 32, 32), std::string(32, '\0'));
    // Each place starts 16 bytes after the previous one, so the fifth starts at 64.
    EXPECT_EQ(block[64], 'Z');
    EXPECT_EQ(block[80], '\0');
}

TEST(FavouriteNames, TheFilterOffersNamedListsAndUnnamedOnesWithMembers) {
    const Names names{"Clients", "", "", "Partners", ""};
    struct Case {
        std::array<bool, kListCount> hasMembers;
        std::vector<int> offered;
    };
    const Case cases[] = {
        {{false, false, false, false, false}, {1, 4}},
        {{true, false, true, false, false}, {1, 3, 4}},  // list 3 holds entries without a name
        {{false, true, false, true, true}, {1, 2, 4, 5}},
    };
    for (const Case& c : cases) {
        std::vector<int> offered;
        // filterChoices offers, in list order, each list that has a name or has members, paired
        // with that list's name, which may be empty.
        for (const ListChoice& choice : filterChoices(names, c.hasMembers)) {
            offered.push_back(choice.list);
            EXPECT_EQ(choice.name, names[static_cast<std::size_t>(choice.list - 1)]);
        }
        EXPECT_EQ(offered, c.offered);
    }
}
