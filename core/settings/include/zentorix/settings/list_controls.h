#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zentorix/settings/profile.h"

namespace zentorix::settings {

// The state of a sortable list control, written under "ListControls" after
// every sort and every column resize. Nothing reads it back.

enum class ColumnAlignment : char { Left = 'L', Right = 'R', Centre = 'C' };

struct ListColumnLayout {
    std::string title;
    int width = 0;  // pixels
    ColumnAlignment alignment = ColumnAlignment::Left;
};

struct ListSortKey {
    int column = 0;
    bool descending = false;
};

// "Header:%08X" and "Sort:%08X" of the control's dialog item id.
std::string listHeaderEntry(std::uint32_t controlId);
std::string listSortEntry(std::uint32_t controlId);

// "title:width:L,title:width:R" and "0,2D".
std::string formatListHeader(const std::vector<ListColumnLayout>& columns);
std::string formatListSort(const std::vector<ListSortKey>& keys);

bool writeListControlHeader(Profile& profile, std::uint32_t controlId, const std::vector<ListColumnLayout>& columns);
bool writeListControlSort(Profile& profile, std::uint32_t controlId, const std::vector<ListSortKey>& keys);

}  // namespace zentorix::settings
