// Groups: the open-group cursor, whole writes, member removal, the rebuild at save.
#include <cstring>

#include "store_test_support.h"

namespace storetest {
namespace {

// Every test starts from a new store holding entries E1 to E12 with ids 1 to 12.
class Groups : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_EQ(TL_createDataBase(path("g.kdt").c_str()), 0);
        for (int i = 1; i <= 12; ++i) ASSERT_EQ(addEntry(entry("E" + std::to_string(i), "e")), i);
    }
    // Returns the stored member count from the group's record. Per the checks below, a group
    // written with three members reports 4 here. It can also fill in the stamp.
    static uint16_t memberCount(uint16_t groupId, GroupStamp* stamp = nullptr) {
        GroupRecord g{};
        EXPECT_EQ(TL_openGroup(groupId), 0);
        EXPECT_EQ(TL_readGroupData(&g, stamp), 0);
        TL_closeGroup();
        return g.memberCount;
    }
};

using Ids = std::vector<uint16_t>;

TEST_F(Groups, WrittenMembersComeBackInOrder) {
    // The first group written gets id 16385; group ids start above 16384.
    const uint16_t id = addGroup(group("Team", "\x82\xa0"), {5, 9, 12});
    ASSERT_EQ(id, 16385);
    int16_t end = 0;
    EXPECT_EQ(groupMembers(id, &end), (Ids{5, 9, 12}));
    // -1 is the code the walk ended on after the last member.
    EXPECT_EQ(end, -1);
    GroupRecord g{};
    GroupStamp stamp{};
    ASSERT_EQ(TL_openGroup(id), 0);
    ASSERT_EQ(TL_readGroupData(&g, &stamp), 0);
    EXPECT_EQ(g.memberCount, 4);
    EXPECT_STREQ(g.name, "Team");
    EXPECT_EQ(g.regYear, 2010);
    EXPECT_EQ(stamp.magic, 0x7F1F);
    // The stamp is 15 bytes long; the rebuild tests below take the last 15 bytes of a saved group
    // as its stamp.
    EXPECT_EQ(stamp.length, 15);
    EXPECT_EQ(std::string(stamp.versionCode, 4), "0200");
    EXPECT_EQ(stamp.writerVersion, 0x5100);
    EXPECT_EQ(stamp.unlimited, 0);
}

TEST_F(Groups, MemberSummariesAreFilled) {
    const uint16_t id = addGroup(group("Team", "t"), {3});
    ASSERT_EQ(TL_openGroup(id), 0);
    EntrySummary s{};
    ASSERT_EQ(TL_readGroupMember(&s), 0);
    EXPECT_EQ(s.entryId, 3);
    EXPECT_STREQ(s.name, "E3");
    // The fax number is the one given by the entry() helper, not one set in this test.
    EXPECT_STREQ(s.faxNumber, "03-1234-5678");
}

TEST_F(Groups, RemovingAMemberInPlace) {
    const uint16_t id = addGroup(group("Team", "t"), {5, 9, 12});
    // Removing 9 keeps the order of 5 and 12 and lowers the stored count from 4 to 3.
    ASSERT_EQ(TL_DelMemberInGroup(9, id), 0);
    EXPECT_EQ(groupMembers(id), (Ids{5, 12}));
    EXPECT_EQ(memberCount(id), 3);
    EXPECT_EQ(TL_DelMemberInGroup(9, id), -1) << "no longer a member";
    EXPECT_EQ(TL_DelMemberInGroup(5, 16390), -1) << "no such group";
    // 100 lies below the group id range, so it names no group.
    EXPECT_EQ(TL_DelMemberInGroup(5, 100), -1);
}

// Deleting an entry takes one occurrence out of each group that holds it. B held 3 twice: the
// first delete leaves one 3, which then reads as -4, and repeating the delete on the already
// deleted entry removes that one too.
TEST_F(Groups, DeletingAnEntryTakesItOutOfEveryGroup) {
    const uint16_t a = addGroup(group("A", "a"), {1, 2, 3});
    const uint16_t b = addGroup(group("B", "b"), {3, 4, 3});
    const uint16_t c = addGroup(group("C", "c"), {4});
    ASSERT_EQ(TL_delKojin(3), 0);
    EXPECT_EQ(groupMembers(a), (Ids{1, 2}));
    int16_t end = 0;
    EXPECT_EQ(groupMembers(b, &end), (Ids{4}));
    EXPECT_EQ(end, -4) << "a group that held it twice keeps one, which names no entry now";
    EXPECT_EQ(memberCount(b), 3);
    EXPECT_EQ(groupMembers(c), (Ids{4}));
    ASSERT_EQ(TL_delKojin(3), 0);
    EXPECT_EQ(groupMembers(b, &end), (Ids{4}));
    EXPECT_EQ(end, -1) << "the second delete took the other one";
    // Membership stays right after groups change.
    uint16_t again = b;
    GroupRecord g = group("B", "b");
    const uint16_t members[] = {5, 6};
    // The existing id is passed in, so this rewrites B in place with members 5 and 6.
    ASSERT_EQ(TL_writeGroup(&g, &again, 2, members, 0x5100, 0, 0), 0);
    ASSERT_EQ(TL_delKojin(4), 0);
    EXPECT_EQ(groupMembers(b), (Ids{5, 6}));
    EXPECT_EQ(groupMembers(c), Ids{});
    // Group A is deleted before entry 1. delKojin skips deleted groups, so 1 is still in A and
    // removing it by hand succeeds.
    ASSERT_EQ(TL_delGroupData(a), 0);
    ASSERT_EQ(TL_delKojin(1), 0);
    ASSERT_EQ(TL_openGroup(a), 0) << "a deleted group still reads until the save";
    TL_closeGroup();
    EXPECT_EQ(TL_DelMemberInGroup(1, a), 0) << "deleted groups are not visited";
    ASSERT_EQ(TL_DelMemberInGroup(5, b), 0);
    ASSERT_EQ(TL_delKojin(6), 0);
    EXPECT_EQ(groupMembers(b), Ids{});
}

// Group slot 2 points far past the end of the file. delKojin(1) fails there, after changing group
// 1 (id 16385) but before reaching group 3 (id 16387), and the entry itself is not deleted.
TEST_F(Groups, DeleteStopsAtAnUnreadableGroup) {
    TL_closeDataBase(1, 0);
    PhonebookImage image;
    KojinBytes k;
    k.name = "E";
    image.individual(1, 1, 1, k.build());
    image.group(1, 1, groupBytes(2001, {1, 0}, 2, 0, "A", "a"));
    image.rawSlot(true, 2, 2, 1, 40, 900000);  // points past the end of the file
    image.group(3, 1, groupBytes(2001, {1, 0}, 2, 0, "C", "c"));
    image.counts(1, 3, 0);
    writeBytes(path("bad.kdt"), image.bytes);
    ASSERT_EQ(TL_openDataBase(path("bad.kdt").c_str()), 0);
    EXPECT_EQ(TL_delKojin(1), -1);
    EXPECT_EQ(groupMembers(16385), Ids{}) << "groups before the bad one were changed";
    EXPECT_EQ(groupMembers(16387), Ids{1});
    EXPECT_EQ(TL_IsDeletedIndex(1), 0) << "the entry itself stays";
}

// Ids 100, 16384 and 26384 are refused, and 16386 has never been written. After 5000 new groups
// with ids 16385 to 21384, another new write returns 5 and the count stays 5000. Deleting 16390
// lets the next new group take that id again.
TEST_F(Groups, GroupIdsAndTheTableLimit) {
    GroupRecord g = group("G", "g");
    uint16_t id = 100;
    EXPECT_EQ(TL_writeGroup(&g, &id, 0, nullptr, 0, 0, 0), -1);
    id = 26384;
    EXPECT_EQ(TL_writeGroup(&g, &id, 0, nullptr, 0, 0, 0), -1);
    EXPECT_EQ(TL_openGroup(16384), -1);
    EXPECT_EQ(TL_openGroup(16386), -1) << "never used";
    for (int i = 1; i <= 5000; ++i) ASSERT_EQ(addGroup(g, {}), 16384 + i);
    id = 0;
    EXPECT_EQ(TL_writeGroup(&g, &id, 0, nullptr, 0, 0, 0), 5);
    uint16_t counts[3] = {};
    TL_readDataCount(&counts[0], &counts[1], &counts[2]);
    EXPECT_EQ(counts[1], 5000);
    ASSERT_EQ(TL_delGroupData(16390), 0);
    EXPECT_EQ(addGroup(g, {}), 16390);
    EXPECT_EQ(TL_delGroupData(16384), -1);
    EXPECT_EQ(TL_delGroupData(26384), -1);
}

// 9999 members are stored and read back with a count of 10000, one more, as with three members
// giving 4. 10000 members fail.
TEST_F(Groups, AGroupHoldsAtMost9999Members) {
    const std::vector<uint16_t> members(10000, 1);
    GroupRecord g = group("Big", "b");
    uint16_t id = 0;
    EXPECT_EQ(TL_writeGroup(&g, &id, 10000, members.data(), 0x5100, 1, 0), -1) << "the record could not be stored";
    EXPECT_EQ(TL_writeGroup(&g, &id, 9999, members.data(), 0x5100, 1, 0), 0);
    EXPECT_EQ(memberCount(id), 10000);
}

// The record and member reads fail before any open and again after a close.
TEST_F(Groups, CursorNeedsAnOpenGroup) {
    GroupRecord g{};
    EntrySummary s{};
    EXPECT_EQ(TL_readGroupData(&g, nullptr), -1);
    EXPECT_EQ(TL_readGroupMember(&s), -1);
    const uint16_t id = addGroup(group("G", "g"), {1});
    ASSERT_EQ(TL_openGroup(id), 0);
    EXPECT_EQ(TL_closeGroup(), 0);
    EXPECT_EQ(TL_readGroupMember(&s), -1);
}

// Entry 2 is deleted first, and the group is then rewritten to name it again. The walk reports -4
// with id 2 and continues to 3. A later group names 12000, and that id stops the walk for good:
// every later call repeats -4.
TEST_F(Groups, MissingMembersReportMinus4) {
    const uint16_t id = addGroup(group("G", "g"), {1, 2, 3});
    ASSERT_EQ(TL_delKojin(2), 0);
    // Written afterwards, so the group names a free entry.
    uint16_t again = id;
    GroupRecord g = group("G", "g");
    const uint16_t members[] = {1, 2, 3};
    ASSERT_EQ(TL_writeGroup(&g, &again, 3, members, 0x5100, 0, 0), 0);
    ASSERT_EQ(TL_openGroup(id), 0);
    EntrySummary s{};
    EXPECT_EQ(TL_readGroupMember(&s), 0);
    EXPECT_EQ(TL_readGroupMember(&s), -4);
    EXPECT_EQ(s.entryId, 2) << "the missing member's id is handed out so it can be removed";
    EXPECT_EQ(TL_readGroupMember(&s), 0) << "the walk goes on after a missing member";
    EXPECT_EQ(s.entryId, 3);
    EXPECT_EQ(TL_readGroupMember(&s), -1);
    TL_closeGroup();

    const uint16_t members2[] = {1, 12000, 3};
    const uint16_t odd = addGroup(group("H", "h"), {});
    uint16_t oddId = odd;
    ASSERT_EQ(TL_writeGroup(&g, &oddId, 3, members2, 0x5100, 0, 0), 0);
    ASSERT_EQ(TL_openGroup(odd), 0);
    EXPECT_EQ(TL_readGroupMember(&s), 0);
    EXPECT_EQ(TL_readGroupMember(&s), -4);
    EXPECT_EQ(TL_readGroupMember(&s), -4) << "an id above 9999 before the next member blocks it";
}

// Each case writes one group with a different stamp tail. Only the first stamp is handed out. For
// the others, writerVersion and unlimited read as 0.
TEST_F(Groups, StampsHandedOutOnlyWhenValid) {
    TL_closeDataBase(1, 0);
    PhonebookImage image;
    struct Case {
        Bytes tail;
        uint16_t writer;
        uint8_t unlimited;
    } cases[] = {
        {stampBytes(0x5100, 1), 0x5100, 1},
        {stampBytes(0x5000, 1), 0, 0},          // writer too old
        {stampBytes(0x5100, 1, "0199"), 0, 0},  // version code too low
        {stampBytes(0x5100, 1, "02x0"), 0, 0},  // not digits
        {stampBytes(0x5100, 1, "0200", 0x1234), 0, 0},
        {Bytes(14, 0xAA), 0, 0},  // too short to hold a stamp
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Case i is stored in group slot i+1, which the read loop reaches as id 16385+i.
        image.group(static_cast<int>(i + 1), 1, groupBytes(2010, {0}, 1, 0, "G", "g", cases[i].tail));
    }
    image.counts(0, std::size(cases), 0);
    writeBytes(path("s.kdt"), image.bytes);
    ASSERT_EQ(TL_openDataBase(path("s.kdt").c_str()), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        GroupStamp stamp{};
        memberCount(static_cast<uint16_t>(16385 + i), &stamp);
        EXPECT_EQ(stamp.writerVersion, cases[i].writer) << i;
        EXPECT_EQ(stamp.unlimited, cases[i].unlimited) << i;
    }
}

class GroupRebuild : public StoreTest {
protected:
    // A file with 60 entries and one group of the given year holding all 60 (and some repeats and gaps).
    void writeFile(uint16_t year, const Bytes& tail) {
        PhonebookImage image;
        for (int i = 1; i <= 60; ++i) {
            KojinBytes k;
            k.name = "E" + std::to_string(i);
            image.individual(i, 1, 1, k.build());
        }
        // Slots hold a leading 0, entry 1 twice, entries 2 to 60, and a trailing 0: 63 slots in
        // all.
        std::vector<uint16_t> slots{0, 1, 1};
        for (uint16_t i = 2; i <= 60; ++i) slots.push_back(i);
        slots.push_back(0);
        image.group(1, 1, groupBytes(year, slots, static_cast<uint16_t>(slots.size() - 2), 2, "G", "g", tail));
        image.counts(60, 1, 0);
        writeBytes(path("r.kdt"), image.bytes);
    }
    // Opens the file, marks it written, and saves it with writer version 0x5210. It then cuts
    // group 1's bytes out of the saved file, using the offset (u32) and length (u16) stored at
    // 8320+4 and 8320+2.
    Bytes savedGroup() {
        EXPECT_EQ(TL_openDataBase(path("r.kdt").c_str()), 0);
        EXPECT_EQ(TL_setWriteFlag(), 0);
        EXPECT_EQ(TL_closeDataBase(0, 0x5210), 0);
        const Bytes b = readBytes(path("r.kdt"));
        return Bytes(b.begin() + u32(b, 8320 + 4), b.begin() + u32(b, 8320 + 4) + u16(b, 8320 + 2));
    }
};

// Without a stamp, a 2010 group keeps its first 50 distinct members, dropping the leading 0 and
// the repeated 1, plus one empty slot: count 51. The members take 2*51 bytes from offset 16, so
// they end at 118, the value at offset 6. A stamp with writer 0x5210 follows, giving 118+2+2+15 =
// 137 bytes.
TEST_F(GroupRebuild, GroupFrom2004OnKeepsItsFirst50DistinctMembersAndGetsAStamp) {
    writeFile(2010, {});
    const Bytes g = savedGroup();
    EXPECT_EQ(u16(g, 12), 51);
    EXPECT_EQ(u16(g, 14), 0);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(u16(g, 16 + 2 * i), i + 1) << i;
    EXPECT_EQ(u16(g, 116), 0) << "the trailing empty slot";
    EXPECT_EQ(u16(g, 6), 118);
    const Bytes stamp(g.end() - 15, g.end());
    EXPECT_EQ(stamp, stampBytes(0x5210, 0, "0200"));
    EXPECT_EQ(g.size(), 118u + 2 + 2 + 15);
}

// An unlimited stamp keeps all 63 slots unchanged (0, then 1 twice). The stamp is kept as it was,
// still with writer 0x5100 rather than the saving writer.
TEST_F(GroupRebuild, UnlimitedStampKeepsEveryMemberSlot) {
    writeFile(2010, stampBytes(0x5100, 1));
    const Bytes g = savedGroup();
    EXPECT_EQ(u16(g, 12), 63) << "live + cleared, zeros included";
    EXPECT_EQ(u16(g, 14), 0);
    EXPECT_EQ(u16(g, 16), 0);
    EXPECT_EQ(u16(g, 18), 1);
    EXPECT_EQ(u16(g, 20), 1);
    EXPECT_EQ(Bytes(g.end() - 15, g.end()), stampBytes(0x5100, 1));
}

// A 2001 group keeps all 63 slots and gets no stamp: 16+126+2+2 = 146 bytes.
TEST_F(GroupRebuild, GroupBefore2004KeepsItsSlotsAndGetsNoStamp) {
    writeFile(2001, {});
    const Bytes g = savedGroup();
    EXPECT_EQ(u16(g, 12), 63);
    EXPECT_EQ(u16(g, 16), 0);
    EXPECT_EQ(g.size(), 16u + 2 * 63 + 2 + 2) << "no stamp";
}

// With a limited stamp, member 2 (no entry in the image) and 12000 are dropped. What remains is 1,
// 3 and the trailing 0, a count of 3.
TEST_F(GroupRebuild, LimitedGroupDropsMembersThatNameNoEntry) {
    PhonebookImage image;
    KojinBytes k;
    k.name = "E";
    image.individual(1, 1, 1, k.build());
    image.individual(3, 1, 1, k.build());
    image.group(1, 1, groupBytes(2012, {1, 2, 12000, 3, 0}, 5, 0, "G", "g", stampBytes(0x5100, 0)));
    image.counts(2, 1, 0);
    writeBytes(path("r.kdt"), image.bytes);
    const Bytes g = savedGroup();
    EXPECT_EQ(u16(g, 12), 3);
    EXPECT_EQ(u16(g, 16), 1);
    EXPECT_EQ(u16(g, 18), 3);
    EXPECT_EQ(u16(g, 20), 0);
}

}  // namespace
}  // namespace storetest
