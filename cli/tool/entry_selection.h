#pragma once

// Which entries a command lists or exports, as the window's list shows
// them: groups or individual entries only, one favourites list, and for ls
// the order of one of the list's sort columns.

#include <cstdint>
#include <optional>
#include <vector>

#include "cli_tool.h"

namespace zentorix::cli::tool {

struct EntrySelection {
    bool groupsOnly = false;
    bool individualsOnly = false;
    std::optional<int> favourites;  // list 1..5, or 0 for the entries in none
};

// From --groups, --individuals and --favourites N; nothing (the usage error
// written) when they are wrong or contradict each other.
std::optional<EntrySelection> entrySelection(const Tool& tool, const Arguments& arguments);

// Whether an entry of the open store is selected.
class EntryFilter {
public:
    EntryFilter(const core::StoreApi& store, const EntrySelection& selection);
    bool keeps(std::uint16_t id) const;

private:
    EntrySelection selection_;
    std::vector<bool> inList_;
};

// The selected entries and groups of the open store, in the store's order.
std::vector<std::uint16_t> selectedEntryIds(const core::StoreApi& store, const EntrySelection& selection);

// The list's display item of --sort name|reading|company|fax; nothing (the
// usage error written) for another value. -1 when no sort is asked for.
std::optional<int> sortItem(const Tool& tool, const Arguments& arguments);

// Summaries in the list's order by the item (its ties in id order).
std::vector<EntrySummary> sortedSummaries(std::vector<EntrySummary> summaries, int item, bool ascending);

}  // namespace zentorix::cli::tool
