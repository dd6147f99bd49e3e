/*
 * Formats a list control's column layout and sort keys as comma-separated text and writes each
 * under the ListControls section, in an entry named from the control id.
 */
#include "zentorix/settings/list_controls.h"

#include <cstdio>

namespace zentorix::settings {

namespace {
constexpr const char* kSection = "ListControls";

std::string entryName(const char* kind, std::uint32_t controlId) {
    // Room for eight hex digits plus the terminator; id 1001 gives Header:000003E9.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(controlId));
    return std::string(kind) + ":" + hex;
}
}  // namespace

std::string listHeaderEntry(std::uint32_t controlId) {
    return entryName("Header", controlId);
}
std::string listSortEntry(std::uint32_t controlId) {
    return entryName("Sort", controlId);
}

std::string formatListHeader(const std::vector<ListColumnLayout>& columns) {
    std::string text;
    for (const ListColumnLayout& column : columns) {
        if (!text.empty()) text += ',';
        // Each column becomes title, width and alignment letter joined by colons, for example
        // Name:120:L; commas go only between columns.
        text += column.title + ":" + std::to_string(column.width) + ":" + static_cast<char>(column.alignment);
    }
    return text;
}

std::string formatListSort(const std::vector<ListSortKey>& keys) {
    std::string text;
    for (const ListSortKey& key : keys) {
        if (!text.empty()) text += ',';
        text += std::to_string(key.column);
        // Ascending keys carry no suffix, so column 3 ascending is just 3.
        if (key.descending) text += 'D';
    }
    return text;
}

bool writeListControlHeader(Profile& profile, std::uint32_t controlId, const std::vector<ListColumnLayout>& columns) {
    return profile.writeString(kSection, listHeaderEntry(controlId), formatListHeader(columns));
}

bool writeListControlSort(Profile& profile, std::uint32_t controlId, const std::vector<ListSortKey>& keys) {
    return profile.writeString(kSection, listSortEntry(controlId), formatListSort(keys));
}

}  // namespace zentorix::settings
