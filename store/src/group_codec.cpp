/*
 * Decodes, builds and re-encodes group records. A record has a kind byte, a registration date, and
 * offsets of two NUL-ended texts at 6 and 8. Live and cleared counts follow at 12 and 14, then
 * live + cleared 16-bit member ids from byte 16, the name, the reading and an optional 15-byte
 * stamp. decodeGroup gives a StoredGroup that views the record's bytes, so the record must outlive
 * it. rebuildGroupForSave makes the bytes a save writes, and savesUnchanged predicts by the same
 * rules when those equal the stored bytes; both use GroupRebuildScratch's taken flags and leave
 * them all zero.
 */
#include "group_codec.h"

#include <algorithm>
#include <cstring>

#include "byte_order.h"
#include "text_rules.h"

namespace zentorix::store {

namespace {

constexpr uint16_t kStampMagic = 0x7F1F;
constexpr uint16_t kFirstStampedWriter = 0x5100;
constexpr uint16_t kFirstLimitedYear = 2004;
constexpr std::size_t kMemberLimit = 50;

// False when offset is past the end or no NUL follows inside the record, so the view never runs
// past the record.
bool textAt(std::span<const uint8_t> record, std::size_t offset, std::string_view& out) {
    if (offset >= record.size()) return false;
    const void* nul = std::memchr(record.data() + offset, 0, record.size() - offset);
    if (nul == nullptr) return false;
    out = std::string_view(reinterpret_cast<const char*>(record.data() + offset),
                           static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - (record.data() + offset)));
    return true;
}

// "0300" gives 300; any non-digit gives 0, which fails the check of at least 200.
int versionDigits(const uint8_t* code) {
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        if (code[i] < '0' || code[i] > '9') return 0;
        value = value * 10 + (code[i] - '0');
    }
    return value;
}

}  // namespace

uint16_t StoredGroup::member(std::size_t i) const {
    return loadU16(slots + 2 * i);
}

// Removed members stay as zero ids, so the area holds live + cleared ids. Example: live 3 and
// cleared 1 need 16 + 2 × 4 = 24 bytes.
bool groupMemberArea(std::span<const uint8_t> record, std::size_t& count) {
    if (record.size() < kGroupSlotsOffset) return false;
    count = std::size_t{loadU16(record.data() + 12)} + loadU16(record.data() + 14);
    return kGroupSlotsOffset + 2 * count <= record.size();
}

bool decodeGroup(std::span<const uint8_t> record, StoredGroup& out) {
    std::size_t count = 0;
    if (!groupMemberArea(record, count)) return false;
    const uint8_t* p = record.data();
    out = StoredGroup{};
    out.kind = p[0];
    out.regYear = loadU16(p + 2);
    out.regMonthDay = loadU16(p + 4);
    out.live = loadU16(p + 12);
    out.cleared = loadU16(p + 14);
    out.slots = p + kGroupSlotsOffset;
    out.slotCount = count;
    if (!textAt(record, loadU16(p + 6), out.name) || !textAt(record, loadU16(p + 8), out.reading)) return false;
    // The stamp is taken right after the reading's NUL, whatever the name's position. That NUL
    // lies inside the record, so the subtraction cannot wrap; with fewer than 15 bytes left the
    // stamp stays zero, which stampIsValid rejects.
    const std::size_t afterReading =
        static_cast<std::size_t>(reinterpret_cast<const uint8_t*>(out.reading.data()) + out.reading.size() + 1 - p);
    if (record.size() - afterReading >= kStampSize) std::memcpy(out.stamp.data(), p + afterReading, kStampSize);
    return true;
}

bool stampIsValid(const StampBytes& s) {
    return loadU16(s.data()) == kStampMagic && versionDigits(s.data() + 4) >= 200 &&
           loadU16(s.data() + 8) >= kFirstStampedWriter;
}

void fillStamp(const StampBytes& s, GroupStamp& out) {
    out.magic = loadU16(s.data());
    out.length = loadU16(s.data() + 2);
    std::memcpy(out.versionCode, s.data() + 4, 4);
    out.writerVersion = loadU16(s.data() + 8);
    out.unlimited = s[10];
    std::memcpy(out.reserved, s.data() + 11, 4);
    // Raw bytes are copied first; an invalid stamp then hands out writer version 0 and unlimited
    // 0.
    if (!stampIsValid(s)) {
        out.writerVersion = 0;
        out.unlimited = 0;
    }
}

StampBytes makeStamp(bool storeHasIpFax, uint16_t writerVersion, uint8_t unlimited) {
    StampBytes s{};
    storeU16(s.data(), kStampMagic);
    storeU16(s.data() + 2, kStampSize);
    // Both digit strings pass stampIsValid; the reserved bytes stay zero.
    std::memcpy(s.data() + 4, storeHasIpFax ? "0300" : "0200", 4);
    storeU16(s.data() + 8, writerVersion);
    s[10] = unlimited;
    return s;
}

std::size_t encodeGroupInto(uint16_t regYear, uint16_t regMonthDay, std::span<const uint16_t> slots, uint16_t live,
                            uint16_t cleared, std::string_view name, std::string_view reading, const StampBytes* stamp,
                            std::vector<uint8_t>& out) {
    // Example: 3 ids, name "AB" and reading "ab" give name at 22, reading at 25, stamp at 28,
    // length 43. The record goes after whatever out already holds, and resize zero-fills the NULs
    // and bytes 1, 10 and 11.
    const std::size_t nameAt = kGroupSlotsOffset + 2 * slots.size();
    const std::size_t readingAt = nameAt + name.size() + 1;
    const std::size_t stampAt = readingAt + reading.size() + 1;
    const std::size_t length = stampAt + (stamp != nullptr ? kStampSize : 0);
    const std::size_t base = out.size();
    out.resize(base + length, 0);
    uint8_t* r = out.data() + base;
    r[0] = 2;
    storeU16(r + 2, regYear);
    storeU16(r + 4, regMonthDay);
    storeU16(r + 6, static_cast<uint16_t>(nameAt));
    storeU16(r + 8, static_cast<uint16_t>(readingAt));
    storeU16(r + 12, live);
    storeU16(r + 14, cleared);
    for (std::size_t i = 0; i < slots.size(); ++i) storeU16(r + kGroupSlotsOffset + 2 * i, slots[i]);
    // TAB is stored as a space.
    std::replace_copy(name.begin(), name.end(), r + nameAt, '\t', ' ');
    std::replace_copy(reading.begin(), reading.end(), r + readingAt, '\t', ' ');
    if (stamp != nullptr) std::memcpy(r + stampAt, stamp->data(), kStampSize);
    return length;
}

std::size_t rebuildGroupForSave(const StoredGroup& g, uint16_t writerVersion, bool storeHasIpFax,
                                const std::vector<Slot>& individuals, GroupRebuildScratch& scratch,
                                std::vector<uint8_t>& out) {
    // Groups registered from 2004 on need a stamp; an invalid one is replaced with unlimited 0,
    // which makes the group limited.
    const bool dated = g.regYear >= kFirstLimitedYear;
    StampBytes stamp = g.stamp;
    if (dated && !stampIsValid(stamp)) stamp = makeStamp(storeHasIpFax, writerVersion, 0);
    const bool limited = dated && stamp[10] != 1;

    std::vector<uint16_t>& slots = scratch.slots;
    std::vector<uint8_t>& taken = scratch.taken;
    slots.clear();
    uint16_t live = 0;
    if (limited) {
        // The loop keeps the first 50 distinct ids that name in-use individual slots, clears their
        // taken flags for the next group and ends with one live 0. Example: [7, 0, 7, 12] gives
        // [7, 12, 0], live 3.
        for (std::size_t i = 0; i < g.slotCount && slots.size() < kMemberLimit; ++i) {
            const uint16_t id = g.member(i);
            // A member that names no entry is dropped; the members after it stay.
            if (id == 0 || id > kSlotCount || taken[id] || !individuals[id - 1].inUse()) continue;
            taken[id] = 1;
            slots.push_back(id);
        }
        for (uint16_t id : slots) taken[id] = 0;
        slots.push_back(0);
        live = static_cast<uint16_t>(slots.size());
    } else {
        // Every id is kept, zeros included; cleared is folded into live because the record is
        // written with cleared 0.
        for (std::size_t i = 0; i < g.slotCount; ++i) slots.push_back(g.member(i));
        live = static_cast<uint16_t>(g.live + g.cleared);
    }
    // Before 2004 a stamp is kept only if valid; otherwise the record ends after the reading.
    const bool keepStamp = dated || stampIsValid(stamp);
    return encodeGroupInto(g.regYear, g.regMonthDay, slots, live, 0, withoutTrailingHalf(g.name),
                           withoutTrailingHalf(g.reading), keepStamp ? &stamp : nullptr, out);
}

bool savesUnchanged(std::span<const uint8_t> record, const StoredGroup& g, const std::vector<Slot>& individuals,
                    GroupRebuildScratch& scratch) {
    const uint8_t* r = record.data();
    // encodeGroupInto writes kind kGroup and zero bytes 1, 10 and 11, so other values mean the
    // rebuilt record would differ.
    if (record.size() < kGroupSlotsOffset || r[0] != kGroup || r[1] != 0 || r[10] != 0 || r[11] != 0) return false;
    const bool dated = g.regYear >= kFirstLimitedYear;
    if (dated && !stampIsValid(g.stamp)) return false;  // a save adds a stamp
    const bool keepStamp = dated || stampIsValid(g.stamp);
    if (g.cleared != 0) return false;  // a save folds cleared slots in

    if (dated && g.stamp[10] != 1) {
        // Limited: at most 50 distinct members that name entries in use, then one 0.
        if (g.slotCount == 0 || g.slotCount > kMemberLimit + 1 || g.live != g.slotCount ||
            g.member(g.slotCount - 1) != 0) {
            return false;
        }
        std::vector<uint8_t>& taken = scratch.taken;
        std::size_t i = 0;
        bool distinct = true;
        for (; i + 1 < g.slotCount; ++i) {
            const uint16_t id = g.member(i);
            if (id == 0 || id > kSlotCount || taken[id] || !individuals[id - 1].inUse()) {
                distinct = false;
                break;
            }
            taken[id] = 1;
        }
        // Only the first i flags were set, because the loop breaks before setting the failing one.
        for (std::size_t j = 0; j < i; ++j) taken[g.member(j)] = 0;
        if (!distinct) return false;
    }
    // Texts right after the members, uncut, no TAB; the stamp, if kept, ends the record.
    const std::size_t nameAt = kGroupSlotsOffset + 2 * g.slotCount;
    const std::size_t readingAt = nameAt + g.name.size() + 1;
    const std::size_t end = readingAt + g.reading.size() + 1 + (keepStamp ? kStampSize : 0);
    // Offsets and length must equal what encodeGroupInto computes for these texts.
    if (loadU16(r + 6) != nameAt || loadU16(r + 8) != readingAt || record.size() != end) return false;
    if (withoutTrailingHalf(g.name).size() != g.name.size() ||
        withoutTrailingHalf(g.reading).size() != g.reading.size()) {
        return false;
    }
    return g.name.find('\t') == std::string_view::npos && g.reading.find('\t') == std::string_view::npos;
}

}  // namespace zentorix::store
