#include "summary.h"

#include <vector>

#include "group_codec.h"
#include "kojin_codec.h"
#include "store_state.h"
#include "text_rules.h"

namespace zentorix::store {

int fillSummaryFromRecord(std::span<const uint8_t> record, uint16_t id, EntrySummary& out) {
    if (record.empty()) return -1;
    EntrySummary s = out;
    s.entryId = id;
    if (record[0] == kGroup) {
        StoredGroup g;
        if (!decodeGroup(record, g) || !copyToBuffer(g.name, s.name) || !copyToBuffer(g.reading, s.reading)) return -1;
    } else if (record[0] == kIndividual || record[0] == kIndividualIp) {
        StoredKojin k;
        if (!decodeKojin(record, k)) return -1;
        s.addressType = k.addressType;
        const std::string_view fax = k.addressType == 1 ? k.ipAddress : k.faxNumber;
        if (!copyToBuffer(k.name, s.name) || !copyToBuffer(k.reading, s.reading) ||
            !copyToBuffer(k.affiliation, s.affiliation) || !copyToBuffer(fax, s.faxNumber) ||
            !copyToBuffer(k.speedDial, s.speedDial) || !copyToBuffer(k.telNumber, s.telNumber) ||
            !copyToBuffer(k.email, s.email) || !copyToBuffer(k.memo, s.memo)) {
            return -1;
        }
    } else {
        return -1;
    }
    out = s;
    return 0;
}

int fillSummary(const Store& store, uint16_t id, EntrySummary& out) {
    const Slot* slot = slotOfId(store, id);
    if (slot == nullptr || !slot->inUse()) return -1;
    std::vector<uint8_t> record;
    if (store.readRecord(*slot, record) != 0) return -1;
    return fillSummaryFromRecord(record, id, out);
}

}  // namespace zentorix::store
