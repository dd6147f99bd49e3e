#pragma once

// The phonebook CSV export: the header lines, and the store's sorted writer
// fed with the listed entries in list order.

#include <cstdint>
#include <string>
#include <vector>

#include "zentorix/core/store_binding.h"
#include "zentorix/interchange/csv/error_log.h"

namespace zentorix::interchange::csv {

// Lines 1 to 4: marker, individual header, group header and the comment line
// (string 65138 in the code page), each ending with CR LF.
std::string phonebookCsvHeaderText(const TextLookup& texts, int codePage);

// The listed ids split by kind, in list order, into the fixed-size arrays the
// writer takes (9,999 individuals, 5,000 groups, zero-filled).
struct ExportOrder {
    std::vector<std::uint16_t> individuals;
    std::vector<std::uint16_t> groups;
};
ExportOrder exportOrder(const std::vector<std::uint16_t>& listedIds);

// A group whose members can all be read (none refers to a missing entry).
bool groupIsConsistent(const core::StoreApi& store, std::uint16_t groupId);

// Writes the CSV; the store's result (0 on success).
int writePhonebookCsv(const core::StoreApi& store, const std::string& path, const std::vector<std::uint16_t>& listedIds,
                      const std::string& headerText);

}  // namespace zentorix::interchange::csv
