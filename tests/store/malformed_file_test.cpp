// Damaged files: every offset and length is checked, a bad record is an error for its call.
#include <cstring>

#include "store_test_support.h"

namespace storetest {
namespace {

class Malformed : public StoreTest {
protected:
    // A phonebook whose entry 1 and group 16385 hold the given records.
    void open(const Bytes& individual, const Bytes& groupRecord) {
        PhonebookImage image;
        if (!individual.empty()) image.individual(1, 1, 11, individual);
        if (!groupRecord.empty()) image.group(1, 1, groupRecord);
        image.counts(individual.empty() ? 0 : 1, groupRecord.empty() ? 0 : 1, 0);
        writeBytes(path("m.kdt"), image.bytes);
        ASSERT_EQ(TL_openDataBase(path("m.kdt").c_str()), 0);
    }
};

Bytes goodEntry() {
    KojinBytes k;
    k.name = "Name";
    k.reading = "abc";
    return k.build();
}

TEST_F(Malformed, BrokenIndividualRecords) {
    // Each case damages a copy of goodEntry(), a 92-byte record whose 68-byte fixed part holds
    // little-endian text offsets at 2 to 26, the extension offset at 28, the IP part offset at 53
    // and the IP text offset at 62. For example, bytes 2 and 3 set to 0xF0 and 0x0F make the name
    // offset 0x0FF0 = 4080, far past the last byte, 91.
    struct Case {
        const char* what;
        void (*damage)(Bytes&);
        bool structural = true;  // the save cannot lay the record out again
    } cases[] = {
        {"name offset past the end", [](Bytes& b) { b[2] = 0xF0, b[3] = 0x0F; }},
        {"missing NUL", [](Bytes& b) { b.back() = 'x'; }},
        {"extension past the end", [](Bytes& b) { b[28] = 0xFF; }},
        {"IP part past the end", [](Bytes& b) { b[53] = 0xFE; }},
        {"IP text offset past the end", [](Bytes& b) { b[62] = 0xFE, b[63] = 0x7F; }},
        {"shorter than its fixed part", [](Bytes& b) { b.resize(30); }},
        {"name longer than its field",
         [](Bytes& b) {
             // Keeps only the fixed part and puts a 60-byte name and its NUL at offset 68, so the
             // NUL lands at 68 + 60 = 128.
             b.resize(68);
             b.insert(b.end(), 60, 'n');
             b.push_back(0);
             // Every other text offset from 4 to 26 points at that NUL. The low byte of the
             // extension offset, 43, is cleared.
             for (int f = 4; f <= 26; f += 2) b[f] = 68 + 60;
             b[28] = 0;
         },
         false},
    };
    // Each case writes and opens a fresh file, then expects the direct read, the search cursor, a
    // save and the sequential reader all to refuse the entry.
    for (const Case& c : cases) {
        Bytes record = goodEntry();
        c.damage(record);
        open(record, {});
        KojinRecord r{};
        EXPECT_EQ(TL_readKojin(&r, 1), -1) << c.what;
        uint16_t total = 0;
        ASSERT_EQ(TL_beginSRCH(&total), 0);
        EntrySummary s{};
        EXPECT_EQ(TL_readSrchData(&s), -1) << c.what;
        TL_endSRCH();
        if (c.structural) {
            ASSERT_EQ(TL_setWriteFlag(), 0);
            EXPECT_EQ(TL_closeDataBase(0, 0x5100), -1) << c.what << ": a save must not carry it on";
        }
        // A refused save leaves the store open, so it is closed here before the sequential reader
        // opens the same file.
        EXPECT_EQ(TL_closeDataBase(1, 0), 0);
        uint16_t a = 0, b = 0;
        ASSERT_EQ(TL_seqOpen(path("m.kdt").c_str(), &a, &b), 0);
        uint16_t slot = 0;
        EXPECT_EQ(TL_seqReadKjn(0, 1, &r, &slot), -1) << c.what;
        TL_seqClose(0);
    }
}

TEST_F(Malformed, BrokenGroupRecords) {
    // groupBytes writes the live and cleared counts as given. A live count of 900 with one slot
    // claims 1800 bytes of member ids where only 2 exist, and six raw bytes fall short of
    // groupBytes' 16-byte header.
    struct Case {
        const char* what;
        Bytes record;
        bool membersReadable = false;  // member removal needs only the member slots
    } cases[] = {
        {"member count past the end", groupBytes(2001, {1}, 900, 0, "G", "g")},
        {"cleared count past the end", groupBytes(2001, {1}, 1, 0xFFFF, "G", "g")},
        {"too short", Bytes{2, 0, 1, 0, 0, 0}},
        {"reading without NUL",
         [] {
             Bytes b = groupBytes(2001, {1}, 1, 0, "G", "g");
             b.back() = 'x';
             return b;
         }(),
         true},
    };
    for (const Case& c : cases) {
        open(goodEntry(), c.record);
        EXPECT_EQ(TL_openGroup(16385), -1) << c.what;
        GroupRecord g{};
        EXPECT_EQ(TL_readGroupData(&g, nullptr), -1) << c.what;
        // Only the case with intact member slots lets member removal and the entry delete through;
        // the others must fail both.
        const int16_t removal = c.membersReadable ? 0 : -1;
        EXPECT_EQ(TL_DelMemberInGroup(1, 16385), removal) << c.what;
        EXPECT_EQ(TL_delKojin(1), removal) << c.what << ": the walk over groups stops at an unreadable one";
        // The lists have 9999 and 5000 places, the values PhonebookImage writes at header offsets
        // 12 and 14; the only group listed is the damaged one.
        const std::vector<uint16_t> order(9999, 0);
        std::vector<uint16_t> groups(5000, 0);
        groups[0] = 16385;
        EXPECT_EQ(TL_CSVSortWrite(path("x.csv").c_str(), order.data(), groups.data(), ""), -1) << c.what;
        TL_closeDataBase(1, 0);
        uint16_t a = 0, b = 0;
        ASSERT_EQ(TL_seqOpen(path("m.kdt").c_str(), &a, &b), 0);
        uint16_t members[32];
        EXPECT_EQ(TL_seqReadGrp(0, 1, &g, members, nullptr), -1) << c.what;
        TL_seqClose(0);
    }
}

TEST_F(Malformed, SlotsPointingOutsideTheFile) {
    PhonebookImage image;
    // Slot 1 claims 100 bytes starting 50 before the end of the 160112-byte image, slot 2 the
    // largest length and offset, slot 3 a zero length at offset 0.
    image.rawSlot(false, 1, 1, 11, 100, static_cast<uint32_t>(image.bytes.size()) - 50);
    image.rawSlot(false, 2, 1, 11, 0xFFFF, 0xFFFFFFFF);
    image.rawSlot(false, 3, 1, 11, 0, 0);
    image.counts(3, 0, 0);
    writeBytes(path("m.kdt"), image.bytes);
    ASSERT_EQ(TL_openDataBase(path("m.kdt").c_str()), 0) << "the open only reads the front part";
    KojinRecord r{};
    for (uint16_t id : {1, 2, 3}) EXPECT_EQ(TL_readKojin(&r, id), -1) << id;
    // All three slots carry tag 11, and opening the enumeration of that tag still succeeds.
    EXPECT_EQ(TL_openTag(11), 0);
}

}  // namespace
}  // namespace storetest
