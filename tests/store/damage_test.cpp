// Damaged files: a phonebook cut short or with bytes changed in its index
// tables is found out by the check, and the salvage keeps what can be read.
#include <algorithm>
#include <cstring>
#include <functional>

#include "store_test_support.h"

namespace storetest {
namespace {

// Builds a saved book of 300 entries and four five-member groups, then damages copies of its
// bytes, either by cutting the file at chosen lengths or by overwriting bytes of the index tables.
// Each case checks three things: TL_checkDataBase reports the damage; TL_salvageDataBase keeps
// just the records still readable; and saving the salvage under another name leaves the damaged
// file as it was. slotsOf reads each record's position straight from the saved index, so a test
// can work out in advance which ids must survive. The store is a single global one, so each case
// opens its file before checking, salvaging or enumerating, and closes it afterwards.
constexpr int kEntries = 300;
constexpr int kGroups = 4;
// Byte offset of the individual index table. Each slot is 8 bytes, read here as the length at +2
// and the offset at +4 (the kind byte at +0 and the tab byte at +1 are set by other tests). Id n
// therefore has its slot at 128 + 8 × (n − 1).
constexpr std::size_t kIndividualSlots = 128;
// Group slots use the same 8-byte layout from this offset, and group id 16385 takes the first of
// them.
constexpr std::size_t kGroupSlots = 8320;
// Size of the front part that a new, empty file consists of; every record of the saved book lies
// at or past this offset.
constexpr std::size_t kFrontPart = 160112;

// Where one record is expected to lie: id follows from the slot's position, while length and
// offset are copied from the slot.
struct SlotView {
    uint16_t id;
    uint16_t length;
    uint32_t offset;
};

class Damage : public StoreTest {
protected:
    // 300 entries and four groups of five members, saved.
    Bytes makeBook() {
        const std::string book = path("book.kdt2");
        EXPECT_EQ(TL_createDataBase(book.c_str()), 0);
        for (int i = 0; i < kEntries; ++i) {
            EXPECT_NE(addEntry(entry("Entry " + std::to_string(i), "e", "03-0000-" + std::to_string(1000 + i))), 0);
        }
        for (int g = 0; g < kGroups; ++g) {
            std::vector<uint16_t> members;
            // Ids come from the lowest free slot, so entry i has id i + 1 and group g lists ids
            // g·5+1 to g·5+5; group 0, for example, holds 1 to 5.
            for (int m = 1; m <= 5; ++m) members.push_back(static_cast<uint16_t>(g * 5 + m));
            EXPECT_NE(addGroup(group("Group " + std::to_string(g), "g"), members), 0);
        }
        // Closing with 0 saves, so the returned bytes are the layout of a full save, with records
        // packed from kFrontPart onward.
        EXPECT_EQ(TL_closeDataBase(0, 0x5100), 0);
        return readBytes(book);
    }

    // Entries and groups of the saved book with where their records lie (from its index).
    static std::vector<SlotView> slotsOf(const Bytes& file) {
        std::vector<SlotView> slots;
        for (int i = 0; i < kEntries; ++i) {
            // Id 1 is read at byte 128 and id 300 at 128 + 8·299 = 2520, so all 300 individual
            // slots lie in the first 2,528 bytes.
            std::size_t at = kIndividualSlots + 8 * static_cast<std::size_t>(i);
            slots.push_back({static_cast<uint16_t>(i + 1), u16(file, at + 2), u32(file, at + 4)});
        }
        for (int i = 0; i < kGroups; ++i) {
            std::size_t at = kGroupSlots + 8 * static_cast<std::size_t>(i);
            slots.push_back({static_cast<uint16_t>(16385 + i), u16(file, at + 2), u32(file, at + 4)});
        }
        return slots;
    }

    // Every id handed out by the search enumeration, failed reads skipped.
    static std::vector<uint16_t> listed() {
        std::vector<uint16_t> ids;
        uint16_t total = 0;
        EXPECT_EQ(TL_beginSRCH(&total), 0);
        // Reads exactly total times and skips a failed read or a zero id rather than stopping, so
        // one unreadable record does not hide the ones after it.
        for (uint16_t i = 0; i < total; ++i) {
            EntrySummary s{};
            if (TL_readSrchData(&s) == 0 && s.entryId != 0) ids.push_back(s.entryId);
        }
        TL_endSRCH();
        return ids;
    }
};

TEST_F(Damage, ASoundBookIsNotDamaged) {
    makeBook();
    ASSERT_EQ(TL_openDataBase(path("book.kdt2").c_str()), 0);
    StoreDamage d{};
    EXPECT_EQ(TL_checkDataBase(&d), 0);
    EXPECT_EQ(d.headerIndividuals, kEntries);
    EXPECT_EQ(d.individuals, kEntries);
    EXPECT_EQ(d.headerGroups, kGroups);
    EXPECT_EQ(d.groups, kGroups);
    EXPECT_EQ(d.unreadableIndividuals + d.unreadableGroups, 0);
    EXPECT_EQ(d.firstUnreadable, 0);
    EXPECT_EQ(TL_closeDataBase(1, 0), 0);
    EXPECT_EQ(TL_checkDataBase(&d), -1) << "no store open";
    EXPECT_EQ(TL_salvageDataBase(), -1);
}

TEST_F(Damage, TruncatedBooksAreDamagedAndKeepWhatCanBeRead) {
    const Bytes whole = makeBook();
    const std::vector<SlotView> slots = slotsOf(whole);
    const uint32_t recordsStart = static_cast<uint32_t>(kFrontPart);
    // Halfway through the record area, so roughly half the records survive.
    const std::size_t middle = kFrontPart + (whole.size() - kFrontPart) / 2;
    const std::size_t cuts[] = {
        20000,              // inside the individual extension index: read as a first-generation file
        88312,              // at the group extension index
        150000,             // the first 150,000 bytes
        kFrontPart,         // the whole front part, no record
        kFrontPart + 1,     // one byte of the first record
        middle,             // half the records
        whole.size() - 40,  // the last group cut
        whole.size() - 1,
    };
    for (std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::string name = path("cut-" + std::to_string(cut) + ".kdt2");
        writeBytes(name, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        // Kept so the damaged file can be compared byte for byte after the salvaged store is saved
        // elsewhere.
        const Bytes before = readBytes(name);
        std::vector<uint16_t> readable;
        int unreadableIndividuals = 0;
        for (const SlotView& s : slots) {
            // A record is readable only if it starts in the record area and ends within the cut.
            // With cut = kFrontPart + 1, no record longer than one byte fits, so every id is
            // expected to be unreadable.
            if (s.offset >= recordsStart && s.offset + s.length <= cut) {
                readable.push_back(s.id);
            } else if (s.id < 16385) {
                ++unreadableIndividuals;
            }
        }
        ASSERT_EQ(TL_openDataBase(name.c_str()), 0);
        StoreDamage d{};
        // Every cut returns 1. The smallest cut, 20,000, still lies beyond the 300 individual
        // slots and the four group slots, so the counts stay whole while records go missing.
        EXPECT_EQ(TL_checkDataBase(&d), 1);
        EXPECT_EQ(d.headerIndividuals, kEntries);
        EXPECT_EQ(d.individuals, kEntries) << "the slots are all still there";
        EXPECT_EQ(d.unreadableIndividuals, unreadableIndividuals);
        EXPECT_EQ(d.unreadableIndividuals + d.unreadableGroups, slots.size() - readable.size());
        EXPECT_NE(d.firstUnreadable, 0);

        // The salvage drops the unreadable slots from the open store, so the enumeration must
        // match the precomputed list exactly, in id order, and a second check finds nothing.
        ASSERT_EQ(TL_salvageDataBase(), 0);
        EXPECT_EQ(listed(), readable);
        EXPECT_EQ(TL_checkDataBase(&d), 0) << "what is left is sound";
        uint16_t individuals = 0, groups = 0, ipFax = 0;
        ASSERT_EQ(TL_readDataCount(&individuals, &groups, &ipFax), 0);
        EXPECT_EQ(individuals + groups, readable.size());

        // What could be read goes to a new file; the damaged one stays as it was.
        const std::string saved = path("saved.kdt2");
        ASSERT_EQ(TL_closeAndFileName(saved.c_str(), 1, 0x5100), 0);
        EXPECT_EQ(readBytes(name), before);
        // Reopening the new file shows the salvage survived the save: it checks sound and lists
        // the same ids.
        ASSERT_EQ(TL_openDataBase(saved.c_str()), 0);
        EXPECT_EQ(TL_checkDataBase(&d), 0);
        EXPECT_EQ(listed(), readable);
        ASSERT_EQ(TL_closeDataBase(1, 0), 0);
    }
}

TEST_F(Damage, CutInsideTheFirstIndexIsRefusedByTheOpen) {
    const Bytes whole = makeBook();
    // Each of these files is shorter than the 16,511 bytes that FileFormat.ShortFilesAreRefused
    // sees refused. The open returns -1, so unlike the longer cuts above, no store is left to
    // check or salvage.
    for (std::size_t cut : {std::size_t{20}, std::size_t{4000}, std::size_t{16000}}) {
        writeBytes(path("short.kdt2"), Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_EQ(TL_openDataBase(path("short.kdt2").c_str()), -1) << cut;
    }
}

TEST_F(Damage, BytesChangedInTheIndexTables) {
    const Bytes whole = makeBook();
    // Slot 5 starts at 128 + 8·4 = 160. Offset +2 is the low length byte, +4 to +7 are the offset
    // bytes with +7 the most significant, so 0x7F there pushes the offset to at least 0x7F000000.
    auto individualSlot = [](int slot) { return kIndividualSlots + 8 * static_cast<std::size_t>(slot - 1); };
    auto groupSlot = [](int slot) { return kGroupSlots + 8 * static_cast<std::size_t>(slot - 1); };
    // Each case gives the unreadable counts the check must report, then the entries and groups
    // that are listed after the salvage. Slot 400 is unused in the book, so marking it in use adds
    // one unreadable individual while all 300 are kept. The two count cases change only the header
    // (bytes 8–9 hold individuals, byte 10 groups) and leave every record readable. The group
    // offset case sets byte +6, putting the offset at 0x7F0000 or more.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        int unreadableIndividuals;
        int unreadableGroups;
        int keptIndividuals;  // after the salvage
        int keptGroups;
    } cases[] = {
        {"kind byte of an entry not a kind", [&](Bytes& b) { b[individualSlot(5)] = 0x47; }, 1, 0, 299, 4},
        {"entry marked as a group", [&](Bytes& b) { b[individualSlot(6)] = 2; }, 1, 0, 299, 4},
        {"offset past the end", [&](Bytes& b) { b[individualSlot(10) + 7] = 0x7F; }, 1, 0, 299, 4},
        {"offset into the index tables",
         [&](Bytes& b) {
             // Little-endian 200 points into the individual index table, below kFrontPart, instead
             // of at a record.
             const uint8_t offset[4] = {200, 0, 0, 0};
             std::memcpy(&b[individualSlot(11) + 4], offset, 4);
         },
         1, 0, 299, 4},
        {"length cut", [&](Bytes& b) { b[individualSlot(20) + 2] = 10, b[individualSlot(20) + 3] = 0; }, 1, 0, 299, 4},
        {"free slot in use", [&](Bytes& b) { b[individualSlot(400)] = 1; }, 1, 0, 300, 4},
        {"individual count", [&](Bytes& b) { b[8] = 44, b[9] = 0; }, 0, 0, 300, 4},
        {"group count", [&](Bytes& b) { b[10] = 9; }, 0, 0, 300, 4},
        {"group slot of another kind", [&](Bytes& b) { b[groupSlot(2)] = 1; }, 0, 1, 300, 3},
        {"group offset past the end", [&](Bytes& b) { b[groupSlot(3) + 6] = 0x7F; }, 0, 1, 300, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so every case carries just its own change.
        Bytes changed = whole;
        c.change(changed);
        writeBytes(path("changed.kdt2"), changed);
        ASSERT_EQ(TL_openDataBase(path("changed.kdt2").c_str()), 0);
        StoreDamage d{};
        // Every case returns 1, including the header-count ones, which leave no unreadable slot.
        EXPECT_EQ(TL_checkDataBase(&d), 1);
        EXPECT_EQ(d.unreadableIndividuals, c.unreadableIndividuals);
        EXPECT_EQ(d.unreadableGroups, c.unreadableGroups);
        ASSERT_EQ(TL_salvageDataBase(), 0);
        const std::vector<uint16_t> ids = listed();
        // Ids above 16384 are groups, since group ids start at 16385.
        const auto groups = std::count_if(ids.begin(), ids.end(), [](uint16_t id) { return id > 16384; });
        EXPECT_EQ(static_cast<int>(ids.size() - static_cast<std::size_t>(groups)), c.keptIndividuals);
        EXPECT_EQ(groups, c.keptGroups);
        EXPECT_EQ(TL_checkDataBase(&d), 0);
        ASSERT_EQ(TL_closeAndFileName(path("kept.kdt2").c_str(), 1, 0x5100), 0);
        EXPECT_EQ(readBytes(path("changed.kdt2")), changed);
    }
}

TEST_F(Damage, SalvageFreesEntriesThatGroupsStillName) {
    const Bytes whole = makeBook();
    Bytes changed = whole;
    changed[kIndividualSlots + 8 * 2] = 0x47;  // entry 3, a member of the first group
    writeBytes(path("changed.kdt2"), changed);
    ASSERT_EQ(TL_openDataBase(path("changed.kdt2").c_str()), 0);
    ASSERT_EQ(TL_salvageDataBase(), 0);
    // The salvage frees entry 3 but leaves it in the member list of group 16385, which holds ids 1
    // to 5.
    EXPECT_EQ(TL_IsDeletedIndex(3), 1);
    int16_t end = 0;
    groupMembers(16385, &end);
    EXPECT_EQ(end, TL_ERR_MISSING_MEMBER) << "the group names a deleted entry, for the open-time check to take out";
    // Removing the stale member by hand leaves the other four in their stored order.
    ASSERT_EQ(TL_DelMemberInGroup(3, 16385), 0);
    EXPECT_EQ(groupMembers(16385), (std::vector<uint16_t>{1, 2, 4, 5}));
}

}  // namespace
}  // namespace storetest
