#pragma once

#include <QIcon>

namespace zentorix::list {

// Our own images of the kind column: a person for an individual entry,
// three people for a group, and the two state marks the dialog lists use.
QIcon individualEntryIcon();
QIcon groupEntryIcon();
QIcon checkedStateIcon();
QIcon uncheckedStateIcon();

}  // namespace zentorix::list

namespace zentorix::list {

// Images of the filter's entries: a star for a favourites list and a
// magnifier for the search results.
QIcon favouritesListIcon();
QIcon searchResultsIcon();

}  // namespace zentorix::list
