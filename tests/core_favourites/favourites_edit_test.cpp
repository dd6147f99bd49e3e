/*
 * Exercises FavouritesEdit and MemberChoice on in-memory lists, with no store behind them. An edit
 * holds member ids per list number, where list 0 holds the ids in no list, plus names for lists 1
 * to 5 and an optional predicate that hides ids. MemberChoice moves ids between a candidate vector
 * and a member vector, and takeBack returns the dialog's result to the edit. The last two tests
 * cover the text for list rows and for the member dialog title.
 */
#include "zentorix/favourites/favourites_edit.h"

#include <gtest/gtest.h>

using namespace zentorix::favourites;
using Ids = std::vector<std::uint16_t>;

namespace {

// Lists 1 and 4 stay empty. The name vectors passed beside this start at list 1, so "Home" at
// index 2 below belongs to list 3.
Lists sample() {
    Lists lists;
    lists[0] = {1, 5, 16385};
    lists[2] = {4, 2};
    lists[3] = {3, 16386};
    return lists;
}

}  // namespace

TEST(FavouritesEdit, ResetMovesTheMembersIntoListZeroInIdOrderAndDropsTheName) {
    FavouritesEdit edit(sample(), {"", "Fax", "Home", "", ""});
    // List 0 {1, 5, 16385} and list 3 {3, 16386} merge, sorted by id, into {1, 3, 5, 16385,
    // 16386}; list 2 keeps its own order.
    edit.reset(3);
    EXPECT_EQ(edit.members(0), (Ids{1, 3, 5, 16385, 16386}));
    EXPECT_TRUE(edit.members(3).empty());
    EXPECT_EQ(edit.name(3), "");
    EXPECT_EQ(edit.name(2), "Fax");
    EXPECT_EQ(edit.members(2), (Ids{4, 2}));
    EXPECT_EQ(edit.check().problem, NameProblem::None);
}

TEST(FavouritesEdit, HiddenEntriesAreNotShownAndStayWhereTheyWere) {
    auto hidden = [](std::uint16_t id) { return id == 4 || id == 5; };
    FavouritesEdit edit(sample(), {"", "Fax", "", "", ""}, hidden);
    EXPECT_EQ(edit.shownMembers(2), (Ids{2}));
    EXPECT_EQ(edit.shownMembers(0), (Ids{1, 16385}));

    // The member dialog saw only the shown ones: 1 in, 2 out.
    MemberChoice choice{edit.shownMembers(0), edit.shownMembers(2)};
    choice.add({1});
    choice.remove({2});
    // takeBack appends each list's hidden ids after the shown ones: list 2 becomes {1} then hidden
    // 4, and list 0 becomes {16385, 2} then hidden 5.
    edit.takeBack(2, choice.members, choice.candidates);
    EXPECT_EQ(edit.members(2), (Ids{1, 4}));
    EXPECT_EQ(edit.members(0), (Ids{16385, 2, 5}));
}

TEST(FavouritesEdit, AListWhoseOnlyMembersAreHiddenNeedsNoName) {
    auto hidden = [](std::uint16_t id) { return id == 3 || id == 16386; };
    FavouritesEdit edit(sample(), {"", "Fax", "", "", ""}, hidden);
    // Both members of list 3 are hidden, so it counts as empty and needs no name. List 2 still
    // holds 4 and 2, so clearing its name is what check reports.
    EXPECT_FALSE(edit.hasMembers(3));
    EXPECT_EQ(edit.check().problem, NameProblem::None);
    edit.setTypedName(2, QString());
    EXPECT_EQ(edit.check().problem, NameProblem::Missing);
    EXPECT_EQ(edit.check().list, 2);
}

TEST(FavouritesEdit, TypedNamesAreStoredCut) {
    FavouritesEdit edit(sample(), {});
    edit.setTypedName(1, QStringLiteral("Customers in Tokyo"));
    // Names are kept to 16 characters.
    EXPECT_EQ(edit.name(1), "Customers in Tok");
    edit.setTypedName(4, QStringLiteral("Customers"));
    edit.setTypedName(1, QStringLiteral("Customers abroad"));
    EXPECT_EQ(edit.check().problem, NameProblem::Duplicate);
    EXPECT_EQ(edit.check().list, 4);
}

TEST(FavouritesEdit, MovingKeepsEachIdOnceAndIgnoresIdsNotInTheSource) {
    MemberChoice choice{{1, 2, 3}, {7}};
    // 9 is not a candidate, so it is skipped; 3 and 1 leave the candidates and are appended in the
    // order given.
    choice.add({3, 1, 9});
    EXPECT_EQ(choice.candidates, (Ids{2}));
    EXPECT_EQ(choice.members, (Ids{7, 3, 1}));
    // 3 is no longer a candidate, so adding it again leaves the members as they were.
    choice.add({3});
    EXPECT_EQ(choice.members, (Ids{7, 3, 1}));
    choice.remove({7});
    EXPECT_EQ(choice.candidates, (Ids{2, 7}));
}

TEST(FavouritesEdit, ListRowsShowTheCaptionAndTheKeptName) {
    // A row is the caption cut to 15 characters, eight spaces, then the kept name, or the
    // placeholder when the name is empty.
    EXPECT_EQ(listRowText(QStringLiteral("Favorites 1"), "Fax A", QStringLiteral("(None)")),
              QStringLiteral("Favorites 1        Fax"));
    EXPECT_EQ(listRowText(QStringLiteral("Favorites 2"), "", QStringLiteral("(None)")),
              QStringLiteral("Favorites 2        (None)"));
    EXPECT_EQ(listRowText(QStringLiteral("A caption of twenty"), "x", QStringLiteral("-")),
              QStringLiteral("A caption of tw        x"));
}

TEST(FavouritesEdit, TheMemberDialogTitleFollowsTheLanguage) {
    struct Case {
        const char* language;
        QString title;
    } cases[] = {
        {"English", QStringLiteral("Members of Favorites 2")},
        {"Japanese", QStringLiteral("Favorites 2Members of ")},
        {"Chinese(Simplified)", QStringLiteral("Own")},
        {"", QStringLiteral("Own")},
    };
    // English puts the prefix before the caption and Japanese puts it after. The other two
    // languages shown take the fallback title whole.
    for (const Case& c : cases) {
        EXPECT_EQ(memberDialogTitle(QString::fromLatin1(c.language), QStringLiteral("Members of "),
                                    QStringLiteral("Favorites 2"), QStringLiteral("Own")),
                  c.title)
            << c.language;
    }
}
