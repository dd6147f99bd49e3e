// The confirmed favourites edit reaching the store: names, list numbers,
// and what the document shows after a write failed.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

#include "zentorix/core/document.h"
#include "zentorix/favourites/favourites_edit.h"
#include "zentorix/test_support/favourite_of.h"
#include "zentorix/test_support/quiet_host.h"
#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::favourites;
using Ids = std::vector<std::uint16_t>;

namespace {

// Version word handed to every store call in these tests that takes one.
constexpr uint16_t kVersion = 0x5100;

using zentorix::testing::QuietHost;

// The store's own individual write, refused for one id.
decltype(&TL_writeKojin) realWriteKojin = nullptr;
// Shared with the wrapper below and reset in each SetUp.
uint16_t refusedId = 0;  // 0: none refused
// Replaces TL_writeKojin in the fixture's api. A write of the refused id returns TL_ERR_GENERAL
// without reaching the store, and every other call goes on to the library's function.
int16_t writeKojinRefusingOne(const KojinRecord* record, uint16_t* id, uint16_t tag, uint32_t tabOnly) {
    if (refusedId != 0 && id != nullptr && *id == refusedId) return TL_ERR_GENERAL;
    return realWriteKojin(record, id, tag, tabOnly);
}

class FavouritesWrite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ::setenv("TMPDIR", QFile::encodeName(dir.path()).constData(), 1);
        ASSERT_TRUE(library.load({QStringLiteral(ZENTORIX_STORE_LIBRARY)})) << library.error().toStdString();
        api = library.api();
        // Taken from the library before the swap below; read after it, the wrapper would call
        // itself.
        realWriteKojin = library.api().TL_writeKojin;
        refusedId = 0;
        // Only this copy of the api is swapped, so both the setup writes below and the document
        // pass through the wrapper.
        api.TL_writeKojin = &writeKojinRefusingOne;

        book = dir.filePath(QStringLiteral("book.kdt2"));
        ASSERT_EQ(api.TL_createDataBase(QFile::encodeName(book).constData()), 0);
        // The four entries get ids 1 to 4, as the checks after load confirm; only "four" is put in
        // list 1.
        for (const char* name : {"one", "two", "three", "four"}) {
            KojinRecord record{};
            std::strncpy(record.name, name, sizeof record.name - 1);
            std::strcpy(record.reading, "\xb1");
            std::strcpy(record.faxNumber, "03-1234-5678");
            record.regYear = 2021;
            // The same month-day value is read back unchanged after the favourites write in the
            // first test.
            record.regMonthDay = 3 * 256 + 4;
            if (std::strcmp(name, "four") == 0) record.favourite = 1;
            uint16_t id = 0;
            ASSERT_EQ(api.TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        }
        GroupRecord group{};
        std::strcpy(group.name, "team");
        std::strcpy(group.reading, "team");
        uint16_t members[] = {1, 2};
        uint16_t groupId = 0;
        // The group of 1 and 2 gets id 16385 and, like entries 1 to 3, starts in list 0.
        ASSERT_EQ(api.TL_writeGroup(&group, &groupId, 2, members, kVersion, 0, 0), 0);
        ASSERT_EQ(groupId, 16385);
        // The book is closed before the document opens it from the startup path.
        ASSERT_EQ(api.TL_closeDataBase(0, kVersion), 0);

        // Prompts record their text id as "T" followed by the number, which is what prompt.shown
        // is compared with.
        document = std::make_unique<PhonebookDocument>(
            api, prompt, host, [](int id) { return QStringLiteral("T%1").arg(id); }, kVersion,
            dir.filePath(QStringLiteral("work.kdt2")));
        document->setStartupPath(book);
        ASSERT_TRUE(document->load());
        ASSERT_EQ(document->categoryLists()[1], (Ids{4}));
        ASSERT_EQ(document->categoryLists()[0], (Ids{1, 2, 3, 16385}));
    }
    void TearDown() override {
        api.TL_closeDataBase(1, kVersion);
        ::unsetenv("TMPDIR");
    }

    int favouriteOf(uint16_t id) { return zentorix::testing::favouriteOf(api, id); }
    // The zeroed 17-byte buffer and strnlen to 16 still read a name that fills all 16 bytes
    // without a terminator.
    std::string storedName(int number) {
        char name[17] = {};
        EXPECT_EQ(api.TL_readOkonomi(static_cast<uint16_t>(number), name), 0);
        return std::string(name, ::strnlen(name, 16));
    }

    QTemporaryDir dir;
    StoreLibrary library;
    StoreApi api;
    zentorix::testing::ScriptedPrompt prompt;
    QuietHost host;
    QString book;
    std::unique_ptr<PhonebookDocument> document;
};

}  // namespace

TEST_F(FavouritesWrite, NamesAndListNumbersReachTheStore) {
    // With no names given, all five lists start unnamed.
    FavouritesEdit edit(document->categoryLists(), {});
    // Stored as "Fax", as the checks below show.
    edit.setTypedName(2, QStringLiteral("Fax A"));
    edit.setTypedName(4, QStringLiteral("Team"));
    MemberChoice two{edit.members(0), edit.members(2)};
    two.add({3, 1});
    edit.takeBack(2, two.members, two.candidates);
    MemberChoice four{edit.members(0), edit.members(4)};
    four.add({16385});
    edit.takeBack(4, four.members, four.candidates);
    // List 1 held only entry 4, so list 0 ends as {2, 4}, while list 2 holds {3, 1} and list 4
    // holds {16385}.
    edit.reset(1);  // 4 goes back to list 0
    ASSERT_EQ(edit.check().problem, NameProblem::None);

    // nameBlock packs the five names into the block whose data applyFavourites reads beside the
    // lists.
    auto block = nameBlock(edit.names());
    EXPECT_TRUE(document->applyFavourites(block.data(), edit.lists()));
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(storedName(1), "");
    EXPECT_EQ(storedName(2), "Fax");
    EXPECT_EQ(storedName(4), "Team");
    // favouriteOf gives the list number stored on an entry or group, with 0 for list 0.
    EXPECT_EQ(favouriteOf(1), 2);
    EXPECT_EQ(favouriteOf(3), 2);
    EXPECT_EQ(favouriteOf(2), 0);
    EXPECT_EQ(favouriteOf(4), 0);
    EXPECT_EQ(favouriteOf(16385), 4);

    // Only the list number changed: the date stays.
    KojinRecord record{};
    ASSERT_EQ(api.TL_readKojin(&record, 3), 0);
    EXPECT_EQ(record.regYear, 2021);
    EXPECT_EQ(record.regMonthDay, 3 * 256 + 4);

    // Copied before the reload, which hands the lists back in id order.
    Lists stored = document->categoryLists();
    document->reloadCategoryLists();
    EXPECT_EQ(document->categoryLists()[2], (Ids{1, 3}));
    EXPECT_EQ(document->categoryLists()[4], (Ids{16385}));
    EXPECT_EQ(document->categoryLists()[0], (Ids{2, 4}));
    EXPECT_EQ(stored[2], (Ids{3, 1}));  // the edit's order until the next reload
}

TEST_F(FavouritesWrite, AFailedWriteIsReportedAndTheListsFollowTheStore) {
    FavouritesEdit edit(document->categoryLists(), {});
    edit.setTypedName(1, QStringLiteral("Old"));
    edit.setTypedName(3, QStringLiteral("Three"));
    edit.setTypedName(5, QStringLiteral("Five"));
    MemberChoice three{edit.members(0), edit.members(3)};
    three.add({1, 2, 3});
    edit.takeBack(3, three.members, three.candidates);
    MemberChoice five{edit.members(0), edit.members(5)};
    five.add({16385});
    edit.takeBack(5, five.members, five.candidates);
    // Entry 2 will be refused, so of 1, 2 and 3 only 1 reaches list 3; entry 3, which comes after
    // it, is not written at all.
    refusedId = 2;

    auto block = nameBlock(edit.names());
    EXPECT_FALSE(document->applyFavourites(block.data(), edit.lists()));
    // The single prompt comes from the refused write.
    EXPECT_EQ(prompt.shown, QStringList{QStringLiteral("T64720")});
    // List 3 ended at its failed write; list 5 was still written.
    EXPECT_EQ(favouriteOf(1), 3);
    EXPECT_EQ(favouriteOf(2), 0);
    EXPECT_EQ(favouriteOf(3), 0);
    EXPECT_EQ(favouriteOf(16385), 5);
    // Entry 4 keeps list 1, since the edit never moved it.
    EXPECT_EQ(favouriteOf(4), 1);
    // The document shows what the store holds, not what was asked for.
    const auto& lists = document->categoryLists();
    // The lists are read back from the store: list 3 holds only entry 1, and entries 2 and 3 are
    // in list 0.
    EXPECT_EQ(lists[3], (Ids{1}));
    EXPECT_EQ(lists[5], (Ids{16385}));
    EXPECT_EQ(lists[1], (Ids{4}));
    EXPECT_EQ(lists[0], (Ids{2, 3}));
    EXPECT_EQ(storedName(3), "Three");
}

TEST_F(FavouritesWrite, AnEntryAwaitingDeletionIsReadButNotWritten) {
    // Entry 3 is marked for deletion before the edit is built, and the edit's hidden predicate
    // then asks the document.
    document->addPendingDeletion(3);
    FavouritesEdit edit(document->categoryLists(), {"Fax", "", "", "", ""},
                        [this](uint16_t id) { return document->isDeletionPending(id); });
    Lists lists = edit.lists();
    // The lists are set by hand, so entry 3 is put in list 1 directly.
    lists[1] = {4, 3};
    lists[0] = {1, 2, 16385};
    refusedId = 3;  // a write of 3 would fail and be reported
    auto block = nameBlock(edit.names());
    EXPECT_TRUE(document->applyFavourites(block.data(), lists));
    // No prompt and an unchanged list number show that entry 3 was skipped rather than refused.
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(favouriteOf(3), 0);
}
