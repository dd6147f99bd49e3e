/*
 * Collects one picker row per individual entry found by walkTabs, leaving out any entry the
 * caller's isPending marks; each row holds the entry id and four display texts taken from its
 * summary.
 */
#include "zentorix/core/group/member_rows.h"

#include "zentorix/core/entry_id.h"
#include "zentorix/list/entry_rows.h"
#include "zentorix/list/record_text.h"

namespace zentorix::core::group {

picker::PickerRow memberRow(const EntrySummary& summary) {
    // Only the first part of the split affiliation is shown; it is split on the raw record bytes
    // and then decoded.
    const std::string company1 = list::splitAffiliation(list::recordBytes(summary.affiliation)).first;
    return {summary.entryId,
            {list::recordText(summary.name), list::recordText(summary.reading), list::recordText(summary.faxNumber),
             list::decodeText(company1)}};
}

MemberRows readMemberRows(const StoreApi& store, const std::function<bool(std::uint16_t)>& isPending) {
    MemberRows result;
    // Rows gathered before a failing step stay in result.rows, and failedStep says which step
    // stopped the walk.
    result.failedStep = walkTabs(store, [&](const EntrySummary& summary) {
        // An empty isPending function marks nothing, so every individual entry is kept.
        if (!isIndividualId(summary.entryId) || (isPending && isPending(summary.entryId))) return;
        result.rows.push_back(memberRow(summary));
    });
    return result;
}

}  // namespace zentorix::core::group
