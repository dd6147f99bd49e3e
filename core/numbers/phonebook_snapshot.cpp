// The check's reading of the open store: one walk of the enumeration, then
// the members of every group from the group table, read in one pass.
#include <cstring>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/group/group_store.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/numbers/phonebook_check.h"

namespace zentorix::numbers {

namespace {

// Copies a fixed buffer up to its first NUL, or the whole buffer when it has none.
template <std::size_t N>
std::string field(const char (&buffer)[N]) {
    return std::string(buffer, ::strnlen(buffer, N));
}

}  // namespace

// Walks the cursor once: it skips id 0 and pending ids, sets group ids aside and copies the other
// entries. It then reads each set-aside group against one group table. It returns nullopt when the
// cursor does not open, or on a failed read when unreadable is Fail; otherwise it returns what it
// read.
std::optional<PhonebookSnapshot> readSnapshot(const core::StoreApi& store,
                                              const std::function<bool(std::uint16_t)>& isPending,
                                              const CheckProgress& progress, UnreadableRecord unreadable) {
    PhonebookSnapshot book;
    std::vector<std::uint16_t> groupIds;
    int total = 0;
    {
        core::SearchCursor cursor(store);
        if (!cursor.opened()) return std::nullopt;
        total = cursor.total();
        EntrySummary summary{};
        int done = 0;
        while (cursor.next(summary)) {
            // Progress is reported every 256 records; group reading continues the count from the
            // number of entries and reports every 64.
            if (progress && ++done % 256 == 0) progress(done, total);
            if (summary.entryId == 0 || (isPending && isPending(summary.entryId))) continue;
            if (core::isGroupId(summary.entryId)) {
                groupIds.push_back(summary.entryId);
                continue;
            }
            book.entries.push_back({summary.entryId, field(summary.name), summary.addressType, field(summary.faxNumber),
                                    field(summary.telNumber)});
        }
        if (cursor.failed() && unreadable == UnreadableRecord::Fail) return std::nullopt;
    }
    // Groups that cannot be read are the open-time group check's to report.
    int done = static_cast<int>(book.entries.size());
    const core::GroupTable table = core::GroupTable::read(store);
    for (std::uint16_t id : groupIds) {
        if (progress && ++done % 64 == 0) progress(done, total);
        core::group::GroupRead read = core::group::readGroup(store, table, id, isPending);
        // A group that cannot be read is left out of the snapshot.
        if (read.group) book.groups.push_back({id, std::move(read.group->members)});
    }
    if (progress) progress(total, total);
    return book;
}

ExtensionTest extensionLineTest(const core::StoreApi& store) {
    // The test captures the store by reference, so the store must outlive it. A failed read counts
    // as not an extension.
    return [&store](std::uint16_t id) {
        KojinRecord record{};
        return store.TL_readKojin(&record, id) == TL_OK && record.lineType == 1;
    };
}

}  // namespace zentorix::numbers
