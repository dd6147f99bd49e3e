#include "summary.h"

#include <string_view>

#include "group_codec.h"
#include "kojin_codec.h"
#include "store_state.h"
#include "text_rules.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

template <std::size_t N>
bool fits(std::string_view text, const char (&)[N]) {
    return text.size() < N;
}

}  // namespace

// Every text is checked before the first is copied, so a record that does not
// fit leaves the caller's summary as it was, without a copy of the whole summary.
int fillSummaryFromRecord(std::span<const uint8_t> record, uint16_t id, EntrySummary& out) {
    if (record.empty()) return TL_ERR_GENERAL;
    if (record[0] == kGroup) {
        StoredGroup g;
        if (!decodeGroup(record, g) || !fits(g.name, out.name) || !fits(g.reading, out.reading)) {
            return TL_ERR_GENERAL;
        }
        out.entryId = id;
        copyToBuffer(g.name, out.name);
        copyToBuffer(g.reading, out.reading);
        return TL_OK;
    }
    if (record[0] != kIndividual && record[0] != kIndividualIp) return TL_ERR_GENERAL;
    StoredKojin k;
    if (!decodeKojin(record, k)) return TL_ERR_GENERAL;
    const std::string_view fax = k.addressType == 1 ? k.ipAddress : k.faxNumber;
    if (!fits(k.name, out.name) || !fits(k.reading, out.reading) || !fits(k.affiliation, out.affiliation) ||
        !fits(fax, out.faxNumber) || !fits(k.speedDial, out.speedDial) || !fits(k.telNumber, out.telNumber) ||
        !fits(k.email, out.email) || !fits(k.memo, out.memo)) {
        return TL_ERR_GENERAL;
    }
    out.entryId = id;
    out.addressType = k.addressType;
    copyToBuffer(k.name, out.name);
    copyToBuffer(k.reading, out.reading);
    copyToBuffer(k.affiliation, out.affiliation);
    copyToBuffer(fax, out.faxNumber);
    copyToBuffer(k.speedDial, out.speedDial);
    copyToBuffer(k.telNumber, out.telNumber);
    copyToBuffer(k.email, out.email);
    copyToBuffer(k.memo, out.memo);
    return TL_OK;
}

int fillSummary(const Store& store, uint16_t id, EntrySummary& out) {
    const Slot* slot = slotOfId(store, id);
    if (slot == nullptr || !slot->inUse()) return TL_ERR_GENERAL;
    std::span<const uint8_t> record;
    if (store.recordView(*slot, record) != TL_OK) return TL_ERR_GENERAL;
    return fillSummaryFromRecord(record, id, out);
}

}  // namespace zentorix::store
