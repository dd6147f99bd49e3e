// The group table against the open-group cursor: for every group the same
// record, stamp and members, with the same result for each member, on a
// phonebook with damaged entries and groups.
#include <cstring>

#include "store_test_support.h"

namespace storetest {
namespace {

// One reported member: its id and the code the read returned for it. The defaulted == lets whole
// member lists be compared in one expectation.
struct Member {
    uint16_t id;
    int16_t result;
    bool operator==(const Member&) const = default;
};

// What the cursor gives for one group: the open's and the data read's
// results, and the members until it ends or reaches an id that names no
// entry (after which it only repeats -4).
struct CursorGroup {
    int16_t result = 0;
    GroupRecord record{};
    GroupStamp stamp{};
    std::vector<Member> members;
};

// Reads one group through the open-group cursor: open, then the record and stamp only if the open
// succeeded, then members while every call so far has returned 0. The 100-call cap bounds the walk
// for a cursor that never ends.
CursorGroup throughCursor(uint16_t groupId) {
    CursorGroup read;
    read.result = TL_openGroup(groupId);
    if (read.result == 0) read.result = TL_readGroupData(&read.record, &read.stamp);
    for (int call = 0; read.result == 0 && call < 100; ++call) {
        EntrySummary s{};
        const int16_t code = TL_readGroupMember(&s);
        // The general error code marks the end of the walk and is not recorded as a member.
        if (code == TL_ERR_GENERAL) break;
        read.members.push_back({s.entryId, code});
        // After a missing member whose id is 0 or above TL_MAX_INDIVIDUALS, further calls would
        // only repeat -4, so the walk stops here instead of filling up to the cap.
        if (code == TL_ERR_MISSING_MEMBER && (s.entryId == 0 || s.entryId > TL_MAX_INDIVIDUALS)) break;
    }
    // Closed on every path, including a failed open, so the next group starts with no cursor left
    // open.
    TL_closeGroup();
    return read;
}

// The whole group table read in one call at construction. All rows share one pool of 1000 member
// slots, and each row names its slice of that pool by firstMember and memberTotal.
struct Table {
    int16_t result = 0;
    std::vector<GroupTableRow> rows = std::vector<GroupTableRow>(TL_MAX_GROUPS);
    std::vector<uint16_t> ids = std::vector<uint16_t>(1000);
    std::vector<int16_t> results = std::vector<int16_t>(1000);
    uint16_t rowCount = 0;
    uint32_t memberTotal = 0;

    Table() {
        // The capacities passed are the sizes of the vectors above; rowCount and memberTotal come
        // back filled.
        result = TL_readGroupTable(rows.data(), TL_MAX_GROUPS, &rowCount, ids.data(), results.data(), 1000,
                                   &memberTotal);
    }
    // Copies one row's slice of the shared pool. For example, firstMember 4 and memberTotal 5 give
    // pool indices 4 to 8.
    std::vector<Member> members(const GroupTableRow& row) const {
        std::vector<Member> out;
        for (uint32_t i = row.firstMember; i < row.firstMember + row.memberTotal; ++i) out.push_back({ids[i], results[i]});
        return out;
    }
};

// Checks the table against the cursor for every row. Rows must rise in group id, and their member
// slices must lie end to end from index 0. A row whose open or data read failed must hold no
// members.
void expectSameAsCursor(const Table& table) {
    ASSERT_EQ(table.result, 0);
    uint32_t nextMember = 0;
    for (uint16_t at = 0; at < table.rowCount; ++at) {
        const GroupTableRow& row = table.rows[at];
        // Tags every failure below with the group it came from.
        SCOPED_TRACE(row.groupId);
        if (at > 0) {
            EXPECT_LT(table.rows[at - 1].groupId, row.groupId) << "rows in slot order";
        }
        // nextMember is the running sum of earlier rows' memberTotal, so a gap or overlap between
        // slices fails here.
        EXPECT_EQ(row.firstMember, nextMember);
        nextMember += row.memberTotal;
        const CursorGroup cursor = throughCursor(row.groupId);
        EXPECT_EQ(row.result, cursor.result);
        // For a failed group, the record and stamp are not compared; only the empty member slice
        // is checked.
        if (cursor.result != 0) {
            EXPECT_EQ(row.memberTotal, 0u);
            continue;
        }
        EXPECT_STREQ(row.record.name, cursor.record.name);
        EXPECT_STREQ(row.record.reading, cursor.record.reading);
        EXPECT_EQ(row.record.regYear, cursor.record.regYear);
        EXPECT_EQ(row.record.regMonthDay, cursor.record.regMonthDay);
        EXPECT_EQ(row.record.memberCount, cursor.record.memberCount);
        EXPECT_EQ(row.record.favourite, cursor.record.favourite);
        EXPECT_EQ(row.stamp.magic, cursor.stamp.magic);
        EXPECT_EQ(row.stamp.writerVersion, cursor.stamp.writerVersion);
        EXPECT_EQ(row.stamp.unlimited, cursor.stamp.unlimited);
        // versionCode is compared as four raw bytes, since it is not handled as a terminated
        // string.
        EXPECT_EQ(std::memcmp(row.stamp.versionCode, cursor.stamp.versionCode, 4), 0);
        EXPECT_EQ(table.members(row), cursor.members);
    }
    // The slices must add up to the total that the call reported.
    EXPECT_EQ(nextMember, table.memberTotal);
}

// Fixture that builds, on demand, a phonebook whose entries and groups are damaged in the ways the
// group cursor reports differently, then opens it.
class GroupTableTest : public StoreTest {
protected:
    // Entries 1..6 sound, 7 outside the file, 8 with a name too long for a
    // summary, 9 free; groups naming them in every way the cursor tells apart.
    void writeDamagedBook() {
        // Entries 1 to 6 each get a name and a distinct fax number, so their summaries differ.
        PhonebookImage image;
        for (int i = 1; i <= 6; ++i) {
            KojinBytes k;
            k.name = "E" + std::to_string(i);
            k.fax = "03-0000-000" + std::to_string(i);
            image.individual(i, 1, 1, k.build());
        }
        // Entry slot 7 points at an offset far past the end of the written image.
        image.rawSlot(false, 7, 1, 1, 200, 0x7FFFFFF0);
        KojinBytes tooLong;
        tooLong.name = std::string(60, 'N');
        // A 60-character name; the spot check expects the group cursor to report this member with
        // -4.
        image.individual(8, 1, 1, tooLong.build());

        image.group(1, 0x21, groupBytes(2010, {1, 2, 3, 0}, 4, 0, "Plain", "p", stampBytes(0x5100, 0)));
        // Members 7, 8 and 9 sit between sound entries 1 and 4; the spot check expects all three
        // with -4 and the walk still reaching 4 afterwards.
        image.group(2, 1, groupBytes(2010, {1, 7, 8, 9, 4, 0}, 6, 0, "Unreadable", "u"));
        // 12000 is above any entry id, so the walk ends there and member 3 is never reported.
        image.group(3, 1, groupBytes(2003, {1, 12000, 3, 0}, 4, 0, "Beyond", "b"));
        // The spot check expects the 0xFFFF slot reported as id 0 with -4, after which member 3 is
        // never reached.
        image.group(4, 1, groupBytes(2003, {2, 0xFFFF, 3, 0}, 4, 0, "Empty mark", "e"));
        image.group(5, 1, groupBytes(2003, {0, 5, 0, 6, 0}, 3, 2, "Cleared", "c"));
        image.rawSlot(true, 6, 2, 1, 40, 0x7FFFFFF0);  // a group outside the file
        // The row for this group is expected to fail with -1 (rows[6]).
        image.group(7, 1, groupBytes(2010, {1, 0}, 2, 0, std::string(50, 'G'), "l"));  // name too long to hand out
        // Entry 1 listed twice; the cursor comparison checks that both occurrences come back the
        // same way in the table.
        image.group(8, 1, groupBytes(2010, {1, 1, 2, 0}, 4, 0, "Repeats", "r", stampBytes(0x5100, 1)));
        // The record claims 900 members but holds only two slots, so the table must follow the
        // slots rather than the count.
        image.group(9, 1, groupBytes(2010, {1, 2}, 900, 0, "Overcounted", "o"));
        // Three bytes are too short for a group record; slot 10 is left unwritten, so this group
        // lands in the tenth row.
        image.group(11, 1, Bytes{2, 0, 1});  // too short to be a group record
        // Ten group slots are filled (1 to 9 and 11), which is where the expected row count of 10
        // comes from.
        image.counts(8, 10, 0);
        writeBytes(path("t.kdt"), image.bytes);
        ASSERT_EQ(TL_openDataBase(path("t.kdt").c_str()), 0);
    }
};

TEST_F(GroupTableTest, EveryGroupAsTheCursorReadsIt) {
    writeDamagedBook();
    const Table table;
    // Spot-check indices follow slot order: rows[0] to rows[8] are slots 1 to 9, and rows[9] is
    // slot 11.
    ASSERT_EQ(table.rowCount, 10);
    expectSameAsCursor(table);
    // Spot checks of what the cursor comparison relies on.
    EXPECT_EQ(table.members(table.rows[1]),
              (std::vector<Member>{{1, 0}, {7, -4}, {8, -4}, {9, -4}, {4, 0}}));
    EXPECT_EQ(table.members(table.rows[2]), (std::vector<Member>{{1, 0}, {12000, -4}}));
    EXPECT_EQ(table.members(table.rows[3]), (std::vector<Member>{{2, 0}, {0, -4}}));
    EXPECT_EQ(table.rows[0].record.favourite, 2);
    EXPECT_EQ(table.rows[5].result, -1) << "the group outside the file";
    EXPECT_EQ(table.rows[6].result, -1) << "the name too long";
    EXPECT_EQ(table.rows[9].result, -1) << "the record too short";
}

// A's member 2 is removed, entry 5 is deleted, and group B is deleted. Only A and the empty C
// remain as rows, and A keeps 1, 3 and 4 in order.
TEST_F(GroupTableTest, GroupsChangedByDeletionsAndWritesAreReadAsTheyAreNow) {
    ASSERT_EQ(TL_createDataBase(path("w.kdt").c_str()), 0);
    for (int i = 1; i <= 12; ++i) ASSERT_EQ(addEntry(entry("E" + std::to_string(i), "e")), i);
    const uint16_t a = addGroup(group("A", "a"), {1, 2, 3, 4});
    const uint16_t b = addGroup(group("B", "b"), {4, 5, 6});
    addGroup(group("C", "c"), {});
    ASSERT_EQ(TL_DelMemberInGroup(2, a), 0);
    ASSERT_EQ(TL_delKojin(5), 0);
    ASSERT_EQ(TL_delGroupData(b), 0);
    const Table table;
    ASSERT_EQ(table.rowCount, 2);
    expectSameAsCursor(table);
    EXPECT_EQ(table.members(table.rows[0]), (std::vector<Member>{{1, 0}, {3, 0}, {4, 0}}));
}

// With zero capacity and null buffers the call fails, yet still reports the row count and member
// total it would need. Then one member slot short fails, the exact size succeeds, and a null
// row-count pointer fails.
TEST_F(GroupTableTest, TooLittleRoomSaysWhatTheTableNeeds) {
    writeDamagedBook();
    uint16_t rowCount = 0;
    uint32_t memberTotal = 0;
    EXPECT_EQ(TL_readGroupTable(nullptr, 0, &rowCount, nullptr, nullptr, 0, &memberTotal), -1);
    EXPECT_EQ(rowCount, 10);
    const Table whole;
    EXPECT_EQ(memberTotal, whole.memberTotal);

    std::vector<GroupTableRow> rows(rowCount);
    std::vector<uint16_t> ids(memberTotal);
    std::vector<int16_t> results(memberTotal);
    EXPECT_EQ(TL_readGroupTable(rows.data(), rowCount, &rowCount, ids.data(), results.data(), memberTotal - 1,
                                &memberTotal),
              -1);
    EXPECT_EQ(TL_readGroupTable(rows.data(), rowCount, &rowCount, ids.data(), results.data(), memberTotal,
                                &memberTotal),
              0);
    // The exactly sized read yields the same ids, in the same order, as the roomy read.
    EXPECT_EQ(ids, std::vector<uint16_t>(whole.ids.begin(), whole.ids.begin() + memberTotal));
    EXPECT_EQ(TL_readGroupTable(rows.data(), rowCount, nullptr, ids.data(), results.data(), memberTotal, &memberTotal),
              -1);
}

// No database has been opened in this test, so the read must fail even with room for one row and
// one member.
TEST_F(GroupTableTest, NothingWithoutAnOpenStore) {
    uint16_t rowCount = 7;
    uint32_t memberTotal = 7;
    GroupTableRow row{};
    uint16_t id = 0;
    int16_t result = 0;
    EXPECT_EQ(TL_readGroupTable(&row, 1, &rowCount, &id, &result, 1, &memberTotal), -1);
}

}  // namespace
}  // namespace storetest
