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
