/*
 * Applies the group rules that the group sheet and the group choice share: whether a stored group
 * is held to the member limit, the limit flag it opens with, the checks of OK in order, the scan
 * for another group with the same name and reading, and how an edit compares with the opened
 * group. Fixed-size name and reading fields are compared through field(), which ends each at its
 * first NUL.
 */
#include "zentorix/core/group/group_rules.h"

#include <cstring>
#include <string>

#include "zentorix/core/entry/duplicate_rule.h"
#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"

namespace zentorix::core::group {

namespace {

// A field filled to all N bytes has no NUL; strnlen stops at N, so the view never runs past the
// array.
template <std::size_t N>
std::string_view field(const char (&text)[N]) {
    return std::string_view(text, ::strnlen(text, N));
}

}  // namespace

bool isLimited(const GroupRecord& record, const GroupStamp& stamp) {
    return record.regYear >= kFirstLimitedYear && stamp.unlimited != 1;
}

bool limitLiftedAsOpened(bool newGroup, const GroupRecord& record, const GroupStamp& stamp) {
    if (newGroup || record.regYear < kFirstLimitedYear) return true;
    return stamp.unlimited == 1;
}

GroupCheck checkGroup(bool limitLifted, std::string_view name, std::size_t memberCount,
                      const std::function<entry::DuplicateScan()>& findDuplicate) {
    // The store-walking duplicate scan runs only after the limit and name checks pass; a failed
    // scan counts as a duplicate, so OK is refused.
    if (!limitLifted) return GroupCheck::LimitNotLifted;
    if (name.empty()) return GroupCheck::NameMissing;
    if (findDuplicate) {
        entry::DuplicateScan scan = findDuplicate();
        if (scan.failed || scan.duplicateId != 0) return GroupCheck::Duplicate;
    }
    if (memberCount == 0) return GroupCheck::NoMembers;
    return GroupCheck::Passed;
}

entry::DuplicateScan findDuplicateGroup(const StoreApi& store, std::string_view name, std::string_view reading,
                                        std::uint16_t editedId, const std::function<bool(std::uint16_t)>& isPending) {
    entry::DuplicateScan scan;
    std::uint16_t individuals = 0, groups = 0, ipFax = 0;
    if (store.TL_readDataCount(&individuals, &groups, &ipFax) != TL_OK) {
        scan.failed = true;
        return scan;
    }
    if (groups == 0 || groups > TL_MAX_GROUPS) return scan;
    entry::GroupDuplicates table;
    {
        SearchCursor cursor(store);
        if (!cursor.opened()) {
            scan.failed = true;
            return scan;
        }
        EntrySummary summary{};
        while (cursor.next(summary)) {
            const std::uint16_t id = summary.entryId;
            // The edited group itself is skipped, so keeping its own name and reading is not a
            // duplicate.
            if (!isGroupId(id) || id == editedId || (isPending && isPending(id))) continue;
            table.add(id, {std::string(field(summary.name)), std::string(field(summary.reading))});
        }
        // A read error or a failed finish fails the whole scan, since a partial walk could miss a
        // duplicate.
        if (cursor.failed() || !cursor.finish()) {
            scan.failed = true;
            return scan;
        }
    }
    if (auto found = table.find({std::string(name), std::string(reading)})) scan.duplicateId = *found;
    return scan;
}

GroupChange compareGroups(const GroupState& opened, const GroupState& edited) {
    const GroupRecord& a = opened.record;
    const GroupRecord& b = edited.record;
    if (a.regYear != b.regYear || a.regMonthDay != b.regMonthDay || field(a.name) != field(b.name) ||
        field(a.reading) != field(b.reading) || opened.limitLifted != edited.limitLifted ||
        opened.members != edited.members) {
        return GroupChange::Content;
    }
    // Only when all content matches does the favourite decide; FavouriteOnly lets saveGroup
    // rewrite the group without restamping its date.
    return a.favourite != b.favourite ? GroupChange::FavouriteOnly : GroupChange::None;
}

}  // namespace zentorix::core::group
