/*
 * Turns a stored individual or group record into a caller's EntrySummary. Every text is checked
 * against its field before any byte is written. fillSummary finds the record through slotOfId and
 * Store::recordView, which flushes pending writes first. fillSummaryFromRecord decodes the record
 * and copies its texts. summaryReadable runs the same checks without copying anything. The first
 * byte of a record picks the group decoder or the individual decoder.
 */
#include "summary.h"

#include <string_view>

#include "group_codec.h"
#include "kojin_codec.h"
#include "store_state.h"
#include "text_rules.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

// Whether a text fits a summary field of the given size with its NUL.
bool fits(std::string_view text, std::size_t fieldSize) {
    // Strictly less than the field size leaves room for the NUL. Example: a 32-byte field takes at
    // most 31 bytes of text.
    return text.size() < fieldSize;
}

bool groupFits(const StoredGroup& g) {
    return fits(g.name, sizeof(EntrySummary::name)) && fits(g.reading, sizeof(EntrySummary::reading));
}

std::string_view faxText(const StoredKojin& k) {
    // With addressType 1 the summary's fax field carries the IP address instead of the fax number.
    return k.addressType == 1 ? k.ipAddress : k.faxNumber;
}

bool kojinFits(const StoredKojin& k) {
    return fits(k.name, sizeof(EntrySummary::name)) && fits(k.reading, sizeof(EntrySummary::reading)) &&
           fits(k.affiliation, sizeof(EntrySummary::affiliation)) && fits(faxText(k), sizeof(EntrySummary::faxNumber)) &&
           fits(k.speedDial, sizeof(EntrySummary::speedDial)) && fits(k.telNumber, sizeof(EntrySummary::telNumber)) &&
           fits(k.email, sizeof(EntrySummary::email)) && fits(k.memo, sizeof(EntrySummary::memo));
}

bool isIndividualKind(uint8_t kind) {
    return kind == kIndividual || kind == kIndividualIp;
}

}  // namespace

// Every text is checked before the first is copied, so a record that does not
// fit leaves the caller's summary as it was, without a copy of the whole summary.
int fillSummaryFromRecord(std::span<const uint8_t> record, uint16_t id, EntrySummary& out) {
    if (record.empty()) return TL_ERR_GENERAL;
    if (record[0] == kGroup) {
        StoredGroup g;
        if (!decodeGroup(record, g) || !groupFits(g)) return TL_ERR_GENERAL;
        // Only the id, name and reading are written for a group. The copy results need no check,
        // because groupFits has already passed.
        out.entryId = id;
        copyToBuffer(g.name, out.name);
        copyToBuffer(g.reading, out.reading);
        return TL_OK;
    }
    // Any first byte other than the group kind or the two individual kinds fails.
    if (!isIndividualKind(record[0])) return TL_ERR_GENERAL;
    StoredKojin k;
    if (!decodeKojin(record, k) || !kojinFits(k)) return TL_ERR_GENERAL;
    out.entryId = id;
    out.addressType = k.addressType;
    copyToBuffer(k.name, out.name);
    copyToBuffer(k.reading, out.reading);
    copyToBuffer(k.affiliation, out.affiliation);
    copyToBuffer(faxText(k), out.faxNumber);
    copyToBuffer(k.speedDial, out.speedDial);
    copyToBuffer(k.telNumber, out.telNumber);
    copyToBuffer(k.email, out.email);
    copyToBuffer(k.memo, out.memo);
    return TL_OK;
}

// Applies the same slot, read, decode and fit checks as fillSummary, in the same order, and
// returns false wherever it would return an error.
bool summaryReadable(const Store& store, uint16_t id) {
    const Slot* slot = slotOfId(store, id);
    std::span<const uint8_t> record;
    if (slot == nullptr || !slot->inUse() || store.recordView(*slot, record) != TL_OK || record.empty()) return false;
    if (record[0] == kGroup) {
        StoredGroup g;
        return decodeGroup(record, g) && groupFits(g);
    }
    StoredKojin k;
    return isIndividualKind(record[0]) && decodeKojin(record, k) && kojinFits(k);
}

int fillSummary(const Store& store, uint16_t id, EntrySummary& out) {
    const Slot* slot = slotOfId(store, id);
    if (slot == nullptr || !slot->inUse()) return TL_ERR_GENERAL;
    std::span<const uint8_t> record;
    if (store.recordView(*slot, record) != TL_OK) return TL_ERR_GENERAL;
    return fillSummaryFromRecord(record, id, out);
}

}  // namespace zentorix::store
