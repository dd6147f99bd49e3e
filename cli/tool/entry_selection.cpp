/*
 * Turns the selection options into an EntrySelection and applies it to the ids of the open store.
 * entrySelection validates the options first. EntryFilter then builds a flag per possible id once,
 * for the chosen favourites list, and keeps() tests each id against the kind options and those
 * flags. selectedEntryIds filters allEntryIds through one filter. The sort helpers map --sort to a
 * display item of the list and order summaries through the list module's rows.
 */
#include "entry_selection.h"

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/list/entry_rows.h"
#include "zentorix/list/sort_order.h"

namespace zentorix::cli::tool {

namespace {

// The ids in favourites list 1..5, or of the entries in none for list 0.
std::vector<bool> favouritesMembership(const core::StoreApi& store, int list) {
    // One flag for every possible 16-bit id, so any entryId can index it.
    std::vector<bool> inList(0x10000, false);
    // List 0 reads lists 1 to 5 and inverts the result afterwards; any other number reads only
    // that list.
    for (int n = list == 0 ? 1 : list; n <= (list == 0 ? 5 : list); ++n) {
        // Each list is read by the tag 16 times its number, so list 3 uses tag 48.
        auto tag = static_cast<std::uint8_t>(16 * n);
        core::TagReader reader(store, tag);
        std::uint16_t count = 0;
        // A list whose reader does not open, or whose count cannot be read, adds nobody, as if it
        // were empty.
        if (!reader.opened() || store.TL_readTagWeightCount(tag, &count) != TL_OK) continue;
        EntrySummary summary{};
        // Reading stops at the count or at the first read that fails, whichever comes first.
        for (std::uint16_t i = 0; i < count && reader.read(summary) == TL_OK; ++i) inList[summary.entryId] = true;
    }
    // Flipping turns "in some list" into "in none", which also sets every id that was never read.
    if (list == 0) inList.flip();
    return inList;
}

// The display items of the list's columns that --sort names.
struct SortName {
    const char* name;
    int item;
};
constexpr SortName kSortNames[] = {{"name", 2}, {"reading", 3}, {"company", 4}, {"fax", 5}};

}  // namespace

std::optional<EntrySelection> entrySelection(const Tool& tool, const Arguments& arguments) {
    EntrySelection selection;
    selection.groupsOnly = arguments.has("groups");
    selection.individualsOnly = arguments.has("individuals");
    // Asking for both kinds at once would keep nothing, so it is refused as a usage error.
    if (selection.groupsOnly && selection.individualsOnly) {
        tool.fail(
            tool.text(StringId::CliOptionsExclusive).arg(QStringLiteral("--groups"), QStringLiteral("--individuals")));
        return std::nullopt;
    }
    if (arguments.has("favourites")) {
        bool ok = false;
        const QString value = arguments.option("favourites");
        const int list = value.toInt(&ok);
        // A value that is not a number, or a list outside 0..TL_FAVOURITE_COUNT, is refused, and
        // the message names the option and its value.
        if (!ok || list < 0 || list > TL_FAVOURITE_COUNT) {
            tool.fail(tool.text(StringId::CliBadOptionValue).arg(QStringLiteral("--favourites"), value));
            return std::nullopt;
        }
        selection.favourites = list;
    }
    return selection;
}

EntryFilter::EntryFilter(const core::StoreApi& store, const EntrySelection& selection) : selection_(selection) {
    // The flags are built only when a list is asked for; keeps reads them only in that case.
    if (selection_.favourites) inList_ = favouritesMembership(store, *selection_.favourites);
}

bool EntryFilter::keeps(std::uint16_t id) const {
    const bool group = core::isGroupId(id);
    if ((selection_.groupsOnly && !group) || (selection_.individualsOnly && group)) return false;
    return !selection_.favourites || inList_[id];
}

std::vector<std::uint16_t> selectedEntryIds(const core::StoreApi& store, const EntrySelection& selection) {
    const EntryFilter filter(store, selection);
    std::vector<std::uint16_t> ids = allEntryIds(store);
    std::erase_if(ids, [&](std::uint16_t id) { return !filter.keeps(id); });
    return ids;
}

std::optional<int> sortItem(const Tool& tool, const Arguments& arguments) {
    // -1 means no sort was asked for, which is different from nullopt, a bad value.
    if (!arguments.has("sort")) return -1;
    const QString value = arguments.option("sort");
    for (const SortName& sort : kSortNames) {
        // The match is exact and case-sensitive.
        if (value == QLatin1String(sort.name)) return sort.item;
    }
    tool.fail(tool.text(StringId::CliBadOptionValue).arg(QStringLiteral("--sort"), value));
    return std::nullopt;
}

std::vector<EntrySummary> sortedSummaries(std::vector<EntrySummary> summaries, int item, bool ascending) {
    std::vector<list::EntryRow> rows;
    rows.reserve(summaries.size());
    for (const EntrySummary& summary : summaries) {
        rows.push_back(list::rowFromSummary(summary));
        // Each row gets its sort key for the chosen item before any sorting happens.
        list::ensureTextSortKey(rows.back(), item);
    }
    std::vector<EntrySummary> sorted;
    sorted.reserve(summaries.size());
    // The positions index rows, which match summaries one for one, so the original summaries are
    // copied in the sorted order.
    for (std::size_t position : list::sortedPositions(rows, item, ascending)) sorted.push_back(summaries[position]);
    return sorted;
}

}  // namespace zentorix::cli::tool
