#pragma once

// The order of the main list by one display item. Keys are made once per row
// and kept in the row, so a sort only compares bytes; rows whose keys are
// equal keep the order of their entry ids, in either direction, so a list
// comes back the same after a reload.

#include <QString>
#include <cstddef>
#include <vector>

#include "zentorix/list/entry_rows.h"
#include "zentorix/platform/text_sort.h"

namespace zentorix::list {

// The key a cell's text sorts by: mapped to lower case, katakana and full
// width, compared as code-page bytes.
platform::SortKey textSortKey(const QString& text);

// The key of the row's text of the item: textSortKey of the text, made from
// the code-page bytes when the row holds them.
platform::SortKey rowTextSortKey(const EntryRow& row, int item);

// Makes the keys of the item for the row from its text, when not made yet.
// Groups' fax numbers have a text of the list's own; it makes those first.
void ensureTextSortKey(const EntryRow& row, int item);

// The positions of the rows in their sorted order by the item: kind column
// (individuals first), address number (as a number), fax number (individuals
// before groups), or any other text. Descending reverses the comparison of
// the keys; ties stay in ascending id order. The keys must have been made.
std::vector<std::size_t> sortedPositions(const std::vector<EntryRow>& rows, int item, bool ascending);

}  // namespace zentorix::list
