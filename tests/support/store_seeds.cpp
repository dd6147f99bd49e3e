/*
 * Builds the phonebook seed files that tests open, each in a known store format or a known damaged
 * state. makeStore creates a store through the TL_ API, fills it with fixture records and saves it
 * in a chosen format. patch then reads a saved file, edits its bytes through FrontPart and writes
 * the result, sometimes over the same file. FrontPart reads and writes little-endian fields at
 * fixed offsets in the front part, which holds the header and the two slot indexes.
 * writeStoreSeeds reopens every seed at the end and compares its open result, version and counts
 * with expected values.
 */
#include "zentorix/test_support/store_seeds.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "zentorix/store.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"

namespace zentorix::test_support {

namespace {

// Size of a current file's front part; patch refuses any source shorter than this.
constexpr std::size_t kFrontPartSize = 160112;
constexpr std::size_t kFirstGenerationFront = 16512;  // header, favourites, 1,024 slots of each index
constexpr int kFormatTvpl = 2;
constexpr int kFormatOlder = 1;  // "KDPL" "0300" with IP entries, else "KDTL" "0200"

// Byte-level access to a phonebook file's front part, for patching.
class FrontPart {
public:
    explicit FrontPart(std::vector<char>& bytes) : bytes_(bytes) {}

    bool holdsFullIndex() const { return bytes_.size() >= kFrontPartSize; }
    // Overwrites the first 8 bytes, so magicAndVersion must hold at least 8 characters.
    void setVersion(std::string_view magicAndVersion) { std::memcpy(bytes_.data(), magicAndVersion.data(), 8); }
    // Stores the value little-endian: 2010 (0x07DA) becomes the bytes DA 07.
    void setU16(std::size_t offset, uint16_t value) {
        bytes_[offset] = static_cast<char>(value & 0xFF);
        bytes_[offset + 1] = static_cast<char>(value >> 8);
    }
    uint16_t u16(std::size_t offset) const {
        return static_cast<uint16_t>(static_cast<unsigned char>(bytes_[offset]) |
                                     static_cast<unsigned char>(bytes_[offset + 1]) << 8);
    }
    // Reads two little-endian halves, low half first; offset + 4 must stay within the buffer.
    uint32_t u32(std::size_t offset) const { return u16(offset) | static_cast<uint32_t>(u16(offset + 2)) << 16; }
    void setU32(std::size_t offset, uint32_t value) {
        setU16(offset, static_cast<uint16_t>(value & 0xFFFF));
        setU16(offset + 2, static_cast<uint16_t>(value >> 16));
    }

    // Each slot takes 8 bytes. Slots 1 to 1024 start at 128, and later slots start at 16512, past
    // the low group slots, so individualSlot(1025) is 16512.
    static std::size_t individualSlot(int slot) {
        return slot <= 1024 ? 128 + (slot - 1) * 8u : 16512 + (slot - 1025) * 8u;
    }
    static std::size_t groupSlot(int slot) {
        // Low group slots follow the low individual slots at 8320 (128 + 1024 × 8). Slot 1025
        // starts at 88312, and 8975 slots from there end exactly at kFrontPartSize (88312 + 71800
        // = 160112).
        return slot <= 1024 ? 8320 + (slot - 1) * 8u : 88312 + (slot - 1025) * 8u;
    }

    // Replaces only the low four bits of the slot's second byte and keeps the high four, so tab
    // must lie in 0 to 15.
    void setTab(std::size_t slotOffset, uint8_t tab) {
        auto& byte = reinterpret_cast<unsigned char&>(bytes_[slotOffset + 1]);
        byte = static_cast<unsigned char>((byte & 0xF0) | tab);
    }
    // Offset of the stored record of a slot.
    uint32_t recordOffset(std::size_t slotOffset) const { return u32(slotOffset + 4); }

private:
    std::vector<char>& bytes_;
};

// Prints the reason and returns false, so callers can write return fail(...) or chain it after ||.
bool fail(const std::string& what) {
    std::fprintf(stderr, "store seeds: %s\n", what.c_str());
    return false;
}

// Creates path, runs fill on the open store, saves with format.
bool makeStore(const std::string& path, int format, const std::function<bool()>& fill) {
    // Once the store is created, every failure path closes it with first argument 1 before
    // reporting, so no store stays open for the next seed.
    if (TL_createDataBase(path.c_str()) != TL_OK) return fail("cannot create " + path);
    if (!fill()) {
        TL_closeDataBase(1, kWriterVersion);
        return fail("cannot fill " + path);
    }
    if (TL_closeDataBase2(0, kWriterVersion, static_cast<int16_t>(format)) != TL_OK) {
        TL_closeDataBase(1, kWriterVersion);
        return fail("cannot save " + path);
    }
    return true;
}

bool writeIndividuals(int count, bool withIpFax) {
    for (int i = 0; i < count; ++i) {
        KojinRecord record = makeIndividual(i);
        // Without IP fax, entries the fixture makes with address type 1 become type 0 with a fax
        // number built from the index; i = 7 gives 03-5555-0007.
        if (!withIpFax && record.addressType == 1) {
            record.addressType = 0;
            std::snprintf(record.faxNumber, sizeof record.faxNumber, "03-5555-%04d", i);
        }
        uint16_t id = 0;
        // The store must start empty: entry i has to get id i + 1, and any other id fails the
        // fill.
        if (TL_writeKojin(&record, &id, 0xFFFF, 0) != TL_OK || id != i + 1) return false;
    }
    return true;
}

bool writeGroup(int index, uint16_t year, const std::vector<uint16_t>& members, uint16_t writerVersion,
                uint8_t unlimited) {
    GroupRecord record = makeGroup(index);
    record.regYear = year;
    uint16_t id = 0;
    return TL_writeGroup(&record, &id, static_cast<uint16_t>(members.size()), members.data(), writerVersion, unlimited,
                         0) == TL_OK;
}

// range(1, 60) gives 1, 2, ..., 60; values past 65535 wrap.
std::vector<uint16_t> range(uint16_t first, uint16_t count) {
    std::vector<uint16_t> ids;
    for (uint16_t i = 0; i < count; ++i) ids.push_back(static_cast<uint16_t>(first + i));
    return ids;
}

// A dozen entries (with IP fax entries when asked), three stamped groups,
// favourites names, one deleted entry and one member taken out in place.
bool fillSmallStore(bool withIpFax) {
    if (!writeIndividuals(12, withIpFax)) return false;
    if (!writeGroup(0, 2020, {1, 2, 3, 4}, kWriterVersion, 0) || !writeGroup(1, 2020, {5, 6, 7}, kWriterVersion, 0) ||
        !writeGroup(2, 2005, {8, 9, 10, 11, 12}, kWriterVersion, 1)) {
        return false;
    }
    // Holds three 16-byte names: Clients and Suppliers padded with NULs, and Branch-Offices!!
    // filling all 16 of its bytes with no terminator. Bytes 48 to 79 are zero.
    static const char kNames[80] = "Clients\0\0\0\0\0\0\0\0\0Suppliers\0\0\0\0\0\0\0Branch-Offices!!";
    return TL_writeOkonomi(0, kNames) == TL_OK && TL_delKojin(12) == TL_OK &&
           TL_DelMemberInGroup(6, TL_GROUP_ID_BASE + 2) == TL_OK;
}

// Groups at the member limit: one of 60 members without a stamp (dated 2001
// here, patched to 2010 afterwards, which the store would not write), one of
// 60 members exempt by its stamp, and old unstamped groups with an emptied
// slot and a repeated member.
bool fillGroupLimits() {
    // The 60 entries get ids 1 to 60, so range(1, 60) fills a group with every entry.
    if (!writeIndividuals(60, true)) return false;
    return writeGroup(0, 2001, range(1, 60), 0, 0) && writeGroup(1, 2010, range(1, 60), kWriterVersion, 1) &&
           writeGroup(2, 2001, {3, 4, 5, 6, 7}, 0, 0) && TL_DelMemberInGroup(5, TL_GROUP_ID_BASE + 3) == TL_OK &&
           writeGroup(3, 1999, {9, 9, 10}, 0, 0);
}

// Expected outcome of reopening a seed; version and counts are compared only when openResult is
// TL_OK.
struct SeedCheck {
    int16_t openResult;
    uint16_t version;  // when the open succeeds
    uint16_t individuals;
    uint16_t groups;
};

bool check(const std::string& path, const SeedCheck& expected) {
    const int16_t result = TL_openDataBase(path.c_str());
    if (result != expected.openResult) {
        // A store that opened unexpectedly is closed before reporting, so the next check can open
        // its own file.
        if (result == TL_OK) TL_closeDataBase(1, kWriterVersion);
        return fail(path + ": opens with " + std::to_string(result));
    }
    // An expected open failure counts as a pass, and nothing more is read.
    if (result != TL_OK) return true;
    uint16_t version = 0, individuals = 0, groups = 0, ipFax = 0;
    TL_getFileVersion(&version);
    TL_readDataCount(&individuals, &groups, &ipFax);
    TL_closeDataBase(1, kWriterVersion);
    if (version != expected.version || individuals != expected.individuals || groups != expected.groups) {
        return fail(path + ": version " + std::to_string(version) + ", " + std::to_string(individuals) + " entries, " +
                    std::to_string(groups) + " groups");
    }
    return true;
}

bool patch(const std::string& from, const std::string& to, const std::function<bool(std::vector<char>&)>& change) {
    std::optional<std::vector<char>> bytes = readFileBytes(from);
    // Sources shorter than kFrontPartSize are refused, so the FrontPart offsets that the changes
    // use stay inside the buffer.
    if (!bytes || bytes->size() < kFrontPartSize) return fail("cannot read " + from);
    if (!change(*bytes)) return fail("cannot patch " + from);
    // The whole source is already in memory and writeFileBytes truncates its target, so patching a
    // file onto itself works.
    return writeFileBytes(to, *bytes) || fail("cannot write " + to);
}

// The first generation held only 1,024 slots per index, with its records
// right after them.
bool toFirstGeneration(std::vector<char>& bytes) {
    FrontPart front(bytes);
    // shift is 143600, the number of bytes erased below; a record at 160200 moves to 16600.
    constexpr uint32_t shift = kFrontPartSize - kFirstGenerationFront;
    for (int slot = 1; slot <= 1024; ++slot) {
        for (std::size_t at : {FrontPart::individualSlot(slot), FrontPart::groupSlot(slot)}) {
            const uint32_t offset = front.recordOffset(at);
            // Only slots whose first byte is nonzero and whose record lies past the current front
            // are rewritten; slots from 1025 up are not touched, since they are erased.
            if (bytes[at] != 0 && offset >= kFrontPartSize) front.setU32(at + 4, offset - shift);
        }
    }
    front.setVersion("KDTL0100");
    // Removes the slots from 1025 up in both indexes, so the records follow group slot 1024
    // directly.
    bytes.erase(bytes.begin() + kFirstGenerationFront, bytes.begin() + kFrontPartSize);
    return true;
}

}  // namespace

bool writeStoreSeeds(const std::string& dir) {
    const std::string v4 = dir + "/v4_tvpl_ip_stamped_groups.kdt2";
    const std::string v3 = dir + "/v3_kdpl_ip.kdt";
    const std::string v2 = dir + "/v2_kdtl_no_ip.kdt";
    const std::string v1 = dir + "/v1_kdtl_short.kdt";
    const std::string limits = dir + "/v4_group_member_limits.kdt2";
    const std::string stale = dir + "/v4_stale_tabs_6000_groups.kdt2";
    const std::string shortFront = dir + "/v4_front_160111_bytes.kdt2";
    const std::string badVersion = dir + "/kdtl_0300_header_only.kdt";

    // The four saved stores come first, since every later seed except shortFront is patched from
    // one of them.
    if (!makeStore(v4, kFormatTvpl, [] { return fillSmallStore(true); }) ||
        !makeStore(v3, kFormatOlder, [] { return fillSmallStore(true); }) ||
        !makeStore(v2, kFormatOlder, [] { return fillSmallStore(false); }) ||
        !makeStore(limits, kFormatTvpl, fillGroupLimits)) {
        return false;
    }
    if (!patch(v2, v1, toFirstGeneration)) return false;
    // Group 16385 gets the date 2010 without a stamp.
    if (!patch(limits, limits, [](std::vector<char>& bytes) {
            FrontPart front(bytes);
            const uint32_t record = front.recordOffset(FrontPart::groupSlot(1));
            // Gives up unless the record lies inside the file and its first byte is 2, then writes
            // 2010 into the 16-bit field at record + 2.
            if (record + 4 > bytes.size() || bytes[record] != 2) return false;
            front.setU16(record + 2, 2010);
            return true;
        })) {
        return false;
    }
    // Tabs left at 11 by an older writer, and a group count above the limit.
    if (!patch(v4, stale, [](std::vector<char>& bytes) {
            FrontPart front(bytes);
            // Individual slots 2 and 7 and group slot 1 get tab 11, and the 16-bit field at offset
            // 10 becomes 6000; the check below expects 5000 groups from this file.
            front.setTab(FrontPart::individualSlot(2), 11);
            front.setTab(FrontPart::individualSlot(7), 11);
            front.setTab(FrontPart::groupSlot(1), 11);
            front.setU16(10, 6000);
            return true;
        })) {
        return false;
    }
    // An empty store is created and closed with first argument 1. patch only succeeds if this file
    // holds a full front part, and then cuts it one byte short, to 160111 bytes.
    if (TL_createDataBase(shortFront.c_str()) != TL_OK || TL_closeDataBase(1, kWriterVersion) != TL_OK) {
        return fail("cannot create " + shortFront);
    }
    if (!patch(shortFront, shortFront, [](std::vector<char>& bytes) {
            bytes.resize(kFrontPartSize - 1);
            return true;
        })) {
        return false;
    }
    // Keeps a copy of v2's header alone: the version becomes KDTL0300 and the file is cut to 128
    // bytes, which the check expects to fail with TL_ERR_VERSION.
    if (!patch(v2, badVersion, [](std::vector<char>& bytes) {
            FrontPart(bytes).setVersion("KDTL0300");
            bytes.resize(128);
            return true;
        })) {
        return false;
    }

    // Seeds are reopened in order, and the first mismatch stops the rest. The 11 entries are the
    // twelve written less the one deleted.
    return check(v4, {TL_OK, 4, 11, 3}) && check(v3, {TL_OK, 3, 11, 3}) && check(v2, {TL_OK, 2, 11, 3}) &&
           check(v1, {TL_OK, 1, 11, 3}) && check(limits, {TL_OK, 4, 60, 4}) && check(stale, {TL_OK, 4, 11, 5000}) &&
           check(shortFront, {TL_OK, 4, 0, 0}) && check(badVersion, {TL_ERR_VERSION, 0, 0, 0});
}

}  // namespace zentorix::test_support
