#pragma once

#include <QString>
#include <vector>

#include "zentorix/core/prompt.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::core {

// Working copies that editors which ended without closing their phonebook (a
// crash, a kill, a power cut) left in the private temporary folder. The store
// keeps its index and new records in memory until a save, so such a copy holds
// no more than its phonebook did when it was last opened or saved: the copies
// are offered for removal, never opened as a recovered document.
struct LeftWorkingCopy {
    QString path;
    QString phonebook;  // the phonebook it was made from (only its name when the path was too long to note)
    qint64 modifiedMsecs = 0;
};

// Oldest first; a copy whose editor still runs, or that any process holds
// open, is never listed.
std::vector<LeftWorkingCopy> findLeftWorkingCopies(const QString& folder);

// Asks once whether to remove the copies left in folder, listing each with
// its phonebook and date; removes on Yes those that are still left then.
// Returns how many were removed.
int offerToRemoveLeftWorkingCopies(const QString& folder, Prompt& prompt, const TextLookup& texts);

}  // namespace zentorix::core
