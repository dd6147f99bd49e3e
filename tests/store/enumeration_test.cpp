// The search enumeration of the open store and the sequential reader of another file.
#include <cstring>

#include "store_test_support.h"

namespace storetest {
namespace {

using Ids = std::vector<uint16_t>;

// Covers two readers. The search enumeration over the open store hands out entries by id, then
// groups by id, one search at a time, for as many calls as the header count states. The sequential
// reader opens a second file on its own and returns the nth in-use slot on request. Most files are
// built byte by byte with PhonebookImage, so header counts, versions and bad slots can be set
// freely. searchAll stops at the first non-zero code and stamps each buffer with 0xEEEE, so a call
// that returns 0 without filling the buffer is visible.
class Search : public StoreTest {
protected:
    static Ids searchAll(uint16_t* total, std::vector<int16_t>* codes = nullptr) {
        Ids ids;
        EXPECT_EQ(TL_beginSRCH(total), 0);
        // The cap of 100 ends the loop even if the enumeration never reports an end.
        for (int i = 0; i < 100; ++i) {
            EntrySummary s{};
            s.entryId = 0xEEEE;
            const int16_t code = TL_readSrchData(&s);
            if (codes != nullptr) codes->push_back(code);
            if (code != 0) break;
            ids.push_back(s.entryId);
        }
        TL_endSRCH();
        return ids;
    }
};

TEST_F(Search, EntriesByIdThenGroupsById) {
    ASSERT_EQ(TL_createDataBase(path("s.kdt").c_str()), 0);
    for (int i = 0; i < 7; ++i) addEntry(entry("E", "e"));
    // Entries 2 and 7 remain; with group 16385 deleted, only 16386 is left, so three ids are
    // handed out in all.
    for (uint16_t id : {1, 3, 4, 5, 6}) ASSERT_EQ(TL_delKojin(id), 0);
    addGroup(group("G1", "g"), {2});
    addGroup(group("G2", "g"), {7});
    ASSERT_EQ(TL_delGroupData(16385), 0);
    uint16_t total = 0;
    EXPECT_EQ(searchAll(&total), (Ids{2, 7, 16386}));
    EXPECT_EQ(total, 3);
}

TEST_F(Search, GroupSummaryLeavesTheRestOfTheBuffer) {
    ASSERT_EQ(TL_createDataBase(path("s.kdt").c_str()), 0);
    addGroup(group("Group", "reading"), {});
    uint16_t total = 0;
    ASSERT_EQ(TL_beginSRCH(&total), 0);
    EntrySummary s{};
    // Preset so the test can show a group summary writes only id, name and reading.
    std::strcpy(s.memo, "untouched");
    s.addressType = 9;
    ASSERT_EQ(TL_readSrchData(&s), 0);
    EXPECT_EQ(s.entryId, 16385);
    EXPECT_STREQ(s.name, "Group");
    EXPECT_STREQ(s.reading, "reading");
    EXPECT_STREQ(s.memo, "untouched");
    EXPECT_EQ(s.addressType, 9);
}

TEST_F(Search, OneSearchAtATime) {
    ASSERT_EQ(TL_createDataBase(path("s.kdt").c_str()), 0);
    uint16_t total = 5;
    ASSERT_EQ(TL_beginSRCH(&total), 0);
    // An empty store clears total from 5 to 0. A second begin fails while one search is open, and
    // reads fail both with nothing to hand out and after the end.
    EXPECT_EQ(total, 0);
    EXPECT_EQ(TL_beginSRCH(&total), -1);
    EntrySummary s{};
    EXPECT_EQ(TL_readSrchData(&s), -1) << "nothing to hand out";
    EXPECT_EQ(TL_endSRCH(), 0);
    EXPECT_EQ(TL_readSrchData(&s), -1);
    EXPECT_EQ(TL_beginSRCH(&total), 0);
}

TEST_F(Search, HeaderCountsDecideHowManyAreHandedOut) {
    // Entries sit at slots 2 and 5. A header count of 1 ends the search after slot 2. A count of 4
    // gives two further calls that return 0 but leave 0xEEEE, and only the fifth call fails. In
    // both cases total echoes the header count.
    struct Case {
        uint16_t headerCount;
        Ids ids;
        std::vector<int16_t> codes;
    } cases[] = {
        {1, {2}, {0, -1}},                              // undercount: the last entries are never handed out
        {4, {2, 5, 0xEEEE, 0xEEEE}, {0, 0, 0, 0, -1}},  // overcount: surplus calls leave the buffer
    };
    for (const Case& c : cases) {
        PhonebookImage image;
        KojinBytes k;
        k.name = "E";
        image.individual(2, 1, 11, k.build());
        image.individual(5, 1, 11, k.build());
        image.counts(c.headerCount, 0, 0);
        writeBytes(path("c.kdt"), image.bytes);
        ASSERT_EQ(TL_openDataBase(path("c.kdt").c_str()), 0);
        uint16_t total = 0;
        std::vector<int16_t> codes;
        EXPECT_EQ(searchAll(&total, &codes), c.ids);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(total, c.headerCount);
        TL_closeDataBase(1, 0);
    }
}

TEST_F(Search, UnreadableEntryFailsOnlyItsOwnCall) {
    PhonebookImage image;
    KojinBytes k;
    k.name = "E";
    image.individual(1, 1, 11, k.build());
    // Slot 2 points to offset 170,000,000, beyond this file, so only the second call fails and the
    // third still hands out entry 3; the calls are made directly because searchAll would stop at
    // the failure.
    image.rawSlot(false, 2, 1, 11, 50, 170000000);
    image.individual(3, 1, 11, k.build());
    image.counts(3, 0, 0);
    writeBytes(path("c.kdt"), image.bytes);
    ASSERT_EQ(TL_openDataBase(path("c.kdt").c_str()), 0);
    uint16_t total = 0;
    ASSERT_EQ(TL_beginSRCH(&total), 0);
    EntrySummary s{};
    EXPECT_EQ(TL_readSrchData(&s), 0);
    EXPECT_EQ(TL_readSrchData(&s), -1);
    EXPECT_EQ(TL_readSrchData(&s), 0);
    EXPECT_EQ(s.entryId, 3);
}

class Sequential : public StoreTest {};

TEST_F(Sequential, NthEntryCountsSlotsInUse) {
    PhonebookImage image;
    KojinBytes k;
    k.name = "First";
    // Tab byte 0x31 gives favourite 3, which is checked after the cases.
    image.individual(1, 1, 0x31, k.build());
    k.name = "Third";
    image.individual(3, 1, 11, k.build());
    k.name = "Far";
    image.individual(9000, 1, 11, k.build());
    image.group(2, 1, groupBytes(2001, {3, 0, 1}, 2, 1, "Grp", "grp", stampBytes(0x5100, 1)));
    image.counts(3, 1, 0);
    writeBytes(path("other.kdt"), image.bytes);
    uint16_t individuals = 0, groups = 0;
    ASSERT_EQ(TL_seqOpen(path("other.kdt").c_str(), &individuals, &groups), 0);
    EXPECT_EQ(individuals, 3);
    EXPECT_EQ(groups, 1);
    // A second open while the first reader is open fails.
    EXPECT_EQ(TL_seqOpen(path("other.kdt").c_str(), &individuals, &groups), -1) << "one reader at a time";
    // n counts in-use slots from 1: n = 1 is slot 1, 2 is slot 3 and 3 is slot 9000, while 0 and 4
    // fail. The calls jump back and forth, so each read stands alone.
    struct Case {
        uint16_t n;
        int16_t code;
        uint16_t slot;
        const char* name;
    } cases[] = {{2, 0, 3, "Third"}, {3, 0, 9000, "Far"}, {1, 0, 1, "First"}, {4, -1, 0, ""},
                 {2, 0, 3, "Third"}, {0, -1, 0, ""},      {3, 0, 9000, "Far"}};
    for (const Case& c : cases) {
        KojinRecord r{};
        uint16_t slot = 0;
        EXPECT_EQ(TL_seqReadKjn(0, c.n, &r, &slot), c.code) << c.n;
        if (c.code == 0) {
            EXPECT_EQ(slot, c.slot);
            EXPECT_STREQ(r.name, c.name);
        }
    }
    KojinRecord r{};
    uint16_t slot = 0;
    ASSERT_EQ(TL_seqReadKjn(0, 1, &r, &slot), 0);
    EXPECT_EQ(r.favourite, 3);

    GroupRecord g{};
    GroupStamp stamp{};
    uint16_t members[8];
    // Filled with 0xFF so that the element after the terminator shows whether the read wrote past
    // it.
    std::memset(members, 0xFF, sizeof members);
    ASSERT_EQ(TL_seqReadGrp(0, 1, &g, members, &stamp), 0);
    EXPECT_STREQ(g.name, "Grp");
    EXPECT_EQ(g.memberCount, 2);
    EXPECT_EQ(g.regYear, 2001);
    // The group's slots come back as stored, including the empty one, followed by a single 0.
    EXPECT_EQ((Ids(members, members + 5)), (Ids{3, 0, 1, 0, 0xFFFF})) << "all slots, then one 0";
    EXPECT_EQ(stamp.unlimited, 1);
    // The file has one group, so n = 2 fails, even with the stamp pointer left null.
    EXPECT_EQ(TL_seqReadGrp(0, 2, &g, members, nullptr), -1);
    EXPECT_EQ(TL_seqClose(0), 0);
    EXPECT_EQ(TL_seqReadKjn(0, 1, &r, &slot), -1);
}

TEST_F(Sequential, OlderVersionsLeaveFieldsTheyCannotHold) {
    // Where a version's record lacks a part, the preset buffer values stay. 0100 reads neither
    // speed dial nor address type, 0200 reads the speed dial only, and only 0300 replaces the fax
    // number with the IP address.
    struct Case {
        const char* magic;
        const char* version;
        bool firstGeneration;
        KojinBytes::Parts parts;
        bool speedDialRead;
        bool addressTypeRead;
    } cases[] = {
        {"KDTL", "0100", true, KojinBytes::Parts::None, false, false},
        {"KDTL", "0200", false, KojinBytes::Parts::Extension, true, false},
        {"KDPL", "0300", false, KojinBytes::Parts::ExtensionAndIp, true, true},
    };
    for (const Case& c : cases) {
        PhonebookImage image(c.magic, c.version, c.firstGeneration);
        KojinBytes k;
        k.parts = c.parts;
        k.kind = 1;
        k.name = "N";
        k.fax = "0311";
        k.ip = "192.0.2.9";
        k.addressType = 1;
        k.speedDial = "77";
        image.individual(1, 1, 11, k.build());
        image.counts(1, 0, 0);
        writeBytes(path("v.kdt"), image.bytes);
        uint16_t individuals = 0, groups = 0;
        ASSERT_EQ(TL_seqOpen(path("v.kdt").c_str(), &individuals, &groups), 0) << c.version;
        KojinRecord r{};
        std::strcpy(r.speedDial, "old");
        r.addressType = 9;
        uint16_t slot = 0;
        ASSERT_EQ(TL_seqReadKjn(0, 1, &r, &slot), 0);
        EXPECT_STREQ(r.speedDial, c.speedDialRead ? "77" : "old") << c.version;
        EXPECT_EQ(r.addressType, c.addressTypeRead ? 1 : 9) << c.version;
        EXPECT_STREQ(r.faxNumber, c.addressTypeRead ? "192.0.2.9" : "0311") << c.version;
        TL_seqClose(0);
    }
}

TEST_F(Sequential, FirstGenerationReaderWalksOnly1024Slots) {
    // The 01xx version makes the reader walk only the first 1,024 slots, so the single entry at
    // slot 2000 is never found.
    PhonebookImage image("KDTL", "0150");
    KojinBytes k;
    k.name = "Far";
    image.individual(2000, 1, 11, k.build());
    image.counts(1, 0, 0);
    writeBytes(path("v1.kdt"), image.bytes);
    uint16_t individuals = 0, groups = 0;
    ASSERT_EQ(TL_seqOpen(path("v1.kdt").c_str(), &individuals, &groups), 0);
    KojinRecord r{};
    uint16_t slot = 0;
    EXPECT_EQ(TL_seqReadKjn(0, 1, &r, &slot), -1);
}

TEST_F(Sequential, RefusesFilesThatAreNoPhonebook) {
    writeBytes(path("x.kdt"), Bytes(200000, 'x'));
    PhonebookImage bad("KDTL", "0300");
    writeBytes(path("bad.kdt"), bad.bytes);
    uint16_t individuals = 5, groups = 5;
    // No known magic gives -6 and resets the counts to 0, KDTL with version 0300 gives -5, and a
    // missing file gives -1.
    EXPECT_EQ(TL_seqOpen(path("x.kdt").c_str(), &individuals, &groups), -6);
    EXPECT_EQ(individuals, 0);
    EXPECT_EQ(TL_seqOpen(path("bad.kdt").c_str(), &individuals, &groups), -5);
    EXPECT_EQ(TL_seqOpen(path("none.kdt").c_str(), &individuals, &groups), -1);
    PhonebookImage good;
    writeBytes(path("good.kdt"), good.bytes);
    EXPECT_EQ(TL_seqOpen(path("good.kdt").c_str(), &individuals, &groups), 0) << "no reader was left open";
}

TEST_F(Sequential, ReaderLeavesTheOpenStoreAlone) {
    ASSERT_EQ(TL_createDataBase(path("store.kdt").c_str()), 0);
    ASSERT_EQ(addEntry(entry("Mine", "m")), 1);
    PhonebookImage image;
    KojinBytes k;
    k.name = "Theirs";
    image.individual(1, 1, 11, k.build());
    image.counts(1, 0, 0);
    writeBytes(path("other.kdt"), image.bytes);
    uint16_t individuals = 0, groups = 0;
    ASSERT_EQ(TL_seqOpen(path("other.kdt").c_str(), &individuals, &groups), 0);
    KojinRecord theirs{};
    uint16_t slot = 0;
    ASSERT_EQ(TL_seqReadKjn(0, 1, &theirs, &slot), 0);
    // A record read from the other file is written into the open store as entry 2, and the store's
    // own entry 1 is unchanged.
    ASSERT_EQ(addEntry(theirs), 2);
    KojinRecord mine{};
    ASSERT_EQ(TL_readKojin(&mine, 1), 0);
    EXPECT_STREQ(mine.name, "Mine");
    ASSERT_EQ(TL_seqClose(0), 0);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    // Byte 8 of the saved store holds its individual count.
    EXPECT_EQ(u16(readBytes(path("store.kdt")), 8), 2);
}

}  // namespace
}  // namespace storetest
