// Reading, writing and deleting individual entries by id.
#include <cstring>

#include "store_test_support.h"

namespace storetest {
namespace {

// Exercises single-entry operations on a fresh store created in SetUp. It covers ids taken from
// the lowest free slot up to 9,999, a byte-exact round trip of every field, text cutting, and the
// IP address carried in faxNumber. It also covers the per-kind counts, deletion that marks a slot
// but keeps its record until a save, TL_IsDeletedIndex over both id ranges, tab-only writes, and
// the correction of wrong tabs when an older file is opened. TL_writeKojin takes the id by
// pointer: 0 asks for a new slot and receives its id, while any other value rewrites that slot.
// count reads TL_readDataCount's three outputs by index: individuals, groups, then IP entries.
class Entries : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_EQ(TL_createDataBase(path("e.kdt").c_str()), 0);
    }
    static uint16_t count(int which) {
        // Zeroed so count gives 0 if the call leaves the array untouched, since its result is not
        // checked.
        uint16_t c[3] = {};
        TL_readDataCount(&c[0], &c[1], &c[2]);
        return c[which];
    }
};

TEST_F(Entries, NewEntriesTakeTheLowestFreeSlot) {
    ASSERT_EQ(addEntry(entry("A", "a")), 1);
    ASSERT_EQ(addEntry(entry("B", "b")), 2);
    ASSERT_EQ(addEntry(entry("C", "c")), 3);
    // Deleting 3 and adding reuses 3. Deleting 1 then reuses 1, so the slot chosen is the lowest
    // free one, not the most recently freed.
    ASSERT_EQ(TL_delKojin(3), 0);
    EXPECT_EQ(addEntry(entry("D", "d")), 3);
    ASSERT_EQ(TL_delKojin(1), 0);
    EXPECT_EQ(addEntry(entry("E", "e")), 1);
    EXPECT_EQ(count(0), 3);
}

TEST_F(Entries, TheStoreHolds9999Entries) {
    for (int i = 1; i <= 9999; ++i) ASSERT_EQ(addEntry(entry("N", "n")), i);
    KojinRecord r = entry("Full", "f");
    uint16_t id = 0;
    // On a full store the write returns 5 and leaves id at 0, while an explicit id of 10,000 is
    // out of range and gives -1.
    EXPECT_EQ(TL_writeKojin(&r, &id, 0xFFFF, 0), 5);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(count(0), 9999);
    id = 10000;
    EXPECT_EQ(TL_writeKojin(&r, &id, 0xFFFF, 0), -1);
}

TEST_F(Entries, ReadBackEveryField) {
    KojinRecord r = entry("Name", "\x82\xa0reading", "03-1111");
    std::strcpy(r.affiliation, "Affiliation");
    std::strcpy(r.speedDial, "12345");
    std::strcpy(r.telNumber, "tel");
    std::strcpy(r.email, "a@example.org");
    std::strcpy(r.memo, "memo");
    std::strcpy(r.fCode, "fcode");
    std::strcpy(r.pCode, "sealed-p");
    std::strcpy(r.boxId, "box");
    std::strcpy(r.boxPassword, "sealed-b");
    std::strcpy(r.reserved1, "r1");
    std::strcpy(r.relayId, "relay");
    std::strcpy(r.broadcastNumbers, "1,2,3");
    std::strcpy(r.reserved2, "r2");
    r.lineType = 2;
    r.favourite = 4;
    r.commMode = 3;
    r.reserved3 = 5;
    r.detailKind = 1;
    r.relayPrint = 1;
    const uint16_t id = addEntry(r);
    ASSERT_EQ(id, 1);
    KojinRecord back{};
    // Any byte the read fails to write keeps 0x55 and makes the memcmp fail.
    std::memset(&back, 0x55, sizeof back);
    ASSERT_EQ(TL_readKojin(&back, id), 0);
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0) << "every byte, padding of the texts included";
}

TEST_F(Entries, LongestTextsFitAndBufferWithoutNulIsCut) {
    KojinRecord r{};
    // No text in the record is NUL-terminated. The two numeric fields are reset to 0 so only the
    // texts are out of range, and the read shows each text cut to its field, for example 1,024
    // characters of email.
    std::memset(&r, 'x', sizeof r);
    r.addressType = 0;
    r.favourite = 0;
    const uint16_t id = addEntry(r);
    ASSERT_EQ(id, 1);
    KojinRecord back{};
    ASSERT_EQ(TL_readKojin(&back, id), 0);
    EXPECT_EQ(std::strlen(back.email), 1024u);
    EXPECT_EQ(std::strlen(back.pCode), 688u);
    EXPECT_EQ(std::strlen(back.name), 40u);
}

TEST_F(Entries, IpAddressTravelsInFaxNumber) {
    // An IP entry is addressType 1 with the address in faxNumber, and the search summary carries
    // it the same way.
    KojinRecord r = entry("Ip", "ip", "192.0.2.10");
    r.addressType = 1;
    const uint16_t id = addEntry(r);
    KojinRecord back{};
    ASSERT_EQ(TL_readKojin(&back, id), 0);
    EXPECT_EQ(back.addressType, 1);
    EXPECT_STREQ(back.faxNumber, "192.0.2.10");
    EntrySummary s{};
    uint16_t total = 0;
    ASSERT_EQ(TL_beginSRCH(&total), 0);
    ASSERT_EQ(TL_readSrchData(&s), 0);
    EXPECT_STREQ(s.faxNumber, "192.0.2.10");
    EXPECT_EQ(s.addressType, 1);
}

TEST_F(Entries, IpAddressWinsOverAStoredFaxNumber) {
    TL_closeDataBase(1, 0);
    // A hand-built KDPL 0300 file whose record holds both a fax number and an IP address; with
    // addressType 1, the read fills faxNumber from the IP part.
    PhonebookImage image("KDPL", "0300");
    KojinBytes k;
    k.kind = 3;
    k.addressType = 1;
    k.name = "Both";
    k.fax = "0399";
    k.ip = "203.0.113.5";
    image.individual(1, 3, 11, k.build());
    image.counts(1, 0, 1);
    writeBytes(path("ip.kdt"), image.bytes);
    ASSERT_EQ(TL_openDataBase(path("ip.kdt").c_str()), 0);
    KojinRecord back{};
    ASSERT_EQ(TL_readKojin(&back, 1), 0);
    EXPECT_STREQ(back.faxNumber, "203.0.113.5");
}

TEST_F(Entries, AddressTypeChangesMoveTheIpCount) {
    KojinRecord r = entry("A", "a");
    uint16_t id = addEntry(r);
    EXPECT_EQ(count(2), 0);
    r.addressType = 1;
    // Switching to IP raises the third count, rewriting keeps it at 1, and switching back lowers
    // it, while the individual count stays 1 throughout.
    ASSERT_EQ(TL_writeKojin(&r, &id, 0xFFFF, 0), 0);
    EXPECT_EQ(count(2), 1);
    ASSERT_EQ(TL_writeKojin(&r, &id, 0xFFFF, 0), 0);
    EXPECT_EQ(count(2), 1) << "rewriting an IP entry does not count it twice";
    r.addressType = 0;
    ASSERT_EQ(TL_writeKojin(&r, &id, 0xFFFF, 0), 0);
    EXPECT_EQ(count(2), 0);
    EXPECT_EQ(count(0), 1);
}

TEST_F(Entries, DeletingTwiceCountsOnce) {
    for (int i = 0; i < 8; ++i) addEntry(entry("N", "n"));
    ASSERT_EQ(TL_delKojin(7), 0);
    EXPECT_EQ(count(0), 7);
    // A second delete returns 0 without lowering the count again; ids 0 and 10,000 lie outside
    // 1–9999 and are refused.
    EXPECT_EQ(TL_delKojin(7), 0);
    EXPECT_EQ(count(0), 7);
    EXPECT_EQ(TL_IsDeletedIndex(7), 1);
    EXPECT_EQ(TL_delKojin(0), -1);
    EXPECT_EQ(TL_delKojin(10000), -1);
}

TEST_F(Entries, DeletedEntryReadsUntilSavedAndComesBackWhenWritten) {
    KojinRecord r = entry("Old", "old");
    addEntry(r);
    ASSERT_EQ(TL_delKojin(1), 0);
    KojinRecord back{};
    // Until a save, a deleted slot still reads its old record, whereas a slot that was never
    // written fails.
    EXPECT_EQ(TL_readKojin(&back, 1), 0);
    EXPECT_STREQ(back.name, "Old");
    EXPECT_EQ(TL_readKojin(&back, 2), -1) << "never used";
    uint16_t id = 1;
    // Writing with the deleted id revives that slot instead of taking a new one, and it is counted
    // again.
    ASSERT_EQ(TL_writeKojin(&r, &id, 0xFFFF, 0), 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(TL_IsDeletedIndex(1), 0);
    EXPECT_EQ(count(0), 1);
}

TEST_F(Entries, IsDeletedIndexTable) {
    addEntry(entry("A", "a"));
    addGroup(group("G", "g"), {1});
    struct Case {
        uint16_t id;
        int16_t deleted;
    } cases[] = {{0, 0},     {1, 0},     {2, 1},     {9999, 1},  {10000, 0}, {16384, 0},
                 {16385, 0}, {16386, 1}, {26383, 1}, {26384, 0}, {0xFFFF, 0}};
    for (const Case& c : cases) EXPECT_EQ(TL_IsDeletedIndex(c.id), c.deleted) << c.id;
}

TEST_F(Entries, TabOnlyChangesTheFavouriteWithoutRewriting) {
    KojinRecord r = entry("A", "\x82\xa9");
    uint16_t id = addEntry(r);
    r.favourite = 3;
    std::strcpy(r.name, "Changed");
    uint16_t same = id;
    // A last argument of 1 updates only the favourite. The changed name is ignored, and tag 0x30
    // (favourite 3 in the high nibble of the tab byte) now counts this entry.
    ASSERT_EQ(TL_writeKojin(&r, &same, 0xFFFF, 1), 0);
    KojinRecord back{};
    ASSERT_EQ(TL_readKojin(&back, id), 0);
    EXPECT_STREQ(back.name, "A");
    EXPECT_EQ(back.favourite, 3);
    uint16_t n = 0;
    ASSERT_EQ(TL_openTag(0x30), 0);
    EXPECT_EQ(TL_readTagWeightCount(0x30, &n), 0);
    EXPECT_EQ(n, 1);
}

TEST_F(Entries, WriteMarksDoNotChangeResults) {
    KojinRecord r = entry("A", "a");
    uint16_t id = 0;
    // A mark of 7 instead of 0xFFFF does not change the result, and neither does TL_initKojinFlag
    // afterwards.
    ASSERT_EQ(TL_writeKojin(&r, &id, 7, 0), 0);
    EXPECT_EQ(TL_initKojinFlag(), 0);
    KojinRecord back{};
    EXPECT_EQ(TL_readKojin(&back, id), 0);
}

TEST_F(Entries, OlderWritersTab11IsCorrectedAtOpen) {
    TL_closeDataBase(1, 0);
    PhonebookImage image;
    KojinBytes ka;
    ka.name = "Ka";
    ka.reading = "\x82\xa9\x82\xc8";  // ka row
    KojinBytes latin;
    latin.name = "Latin";
    latin.reading = "abc";
    // All three records are stored with tab 11, though entry 1's reading and the group's reading
    // belong under other tabs. Entry 1 also carries favourite 2 in the high nibble.
    image.individual(1, 1, 0x20 | 11, ka.build());
    image.individual(2, 1, 11, latin.build());
    image.group(1, 11, groupBytes(2001, {1, 0}, 2, 0, "G", "\xb1"));
    image.counts(2, 1, 0);
    writeBytes(path("old.kdt"), image.bytes);
    struct Case {
        uint8_t tag;
        uint16_t count;
    } cases[] = {{2, 1}, {0x20, 1}, {11, 1}, {1, 1}};
    TL_setErrWeightOfNickNameFlag(0);
    ASSERT_EQ(TL_openDataBase(path("old.kdt").c_str()), 0);
    // The flag becomes 1 because at least one stored tab was corrected.
    EXPECT_EQ(TL_getErrWeightOfNickNameFlag(), 1u);
    for (const Case& c : cases) {
        uint16_t n = 0;
        ASSERT_EQ(TL_openTag(c.tag), 0);
        EXPECT_EQ(TL_readTagWeightCount(c.tag, &n), 0);
        EXPECT_EQ(n, c.count) << int(c.tag);
        TL_closeTag();
    }
    KojinRecord r{};
    ASSERT_EQ(TL_readKojin(&r, 1), 0);
    EXPECT_EQ(r.favourite, 2) << "the favourites nibble stays";
    // The corrected tabs reach the file at the next save.
    ASSERT_EQ(TL_setWriteFlag(), 0);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    const Bytes b = readBytes(path("old.kdt"));
    // Byte 129 is entry 1's tab byte, 0x22: favourite 2 kept and tab 2. Byte 8321 is the tab byte
    // of group slot 1, now 1.
    EXPECT_EQ(b[129], 0x22);
    EXPECT_EQ(b[8321], 1);
    TL_setErrWeightOfNickNameFlag(0);
    ASSERT_EQ(TL_openDataBase(path("old.kdt").c_str()), 0);
    // The saved file already has the right tabs, so the reopen corrects nothing and the flag stays
    // 0.
    EXPECT_EQ(TL_getErrWeightOfNickNameFlag(), 0u);
}

TEST_F(Entries, NullArgumentsAreRefused) {
    uint16_t id = 0;
    KojinRecord r = entry("A", "a");
    EXPECT_EQ(TL_writeKojin(nullptr, &id, 0xFFFF, 0), -1);
    EXPECT_EQ(TL_writeKojin(&r, nullptr, 0xFFFF, 0), -1);
    EXPECT_EQ(TL_readKojin(nullptr, 1), -1);
}

}  // namespace
}  // namespace storetest
