#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "zentorix/core/prompt.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::core {

// Working copies that editors which ended without closing their phonebook (a
// crash, a kill, a power cut) left in the private temporary folder. The
// editor brings its working copy up to date a moment after each change, so
// such a copy is a phonebook holding the changes that were never saved.
struct LeftWorkingCopy {
    QString path;
    QString phonebook;  // the phonebook it was made from (only its name when the path was too long to note)
    qint64 modifiedMsecs = 0;
    bool damaged = false;  // not a whole phonebook (its making was cut off): offered only for removal
};

// Oldest first; a copy whose editor still runs, or that any process holds
// open, is never listed.
std::vector<LeftWorkingCopy> findLeftWorkingCopies(const QString& folder);

// Opens a left copy as a recovered phonebook; false when it could not.
using RecoverCopy = std::function<bool(const QString& path)>;

struct LeftCopiesOutcome {
    bool recovered = false;
    int removed = 0;
};

// Offers the newest copy left in folder for recovery (Yes opens it through
// recover and then removes it, No removes it, Cancel keeps it for the next
// start); after a Yes or No, asks once whether to remove the older ones,
// listing each with its phonebook and date. A damaged copy is never offered
// as changes: the damaged ones are offered for removal on their own. A copy
// is removed only while it is still left: never one whose editor runs or
// that a process holds open.
LeftCopiesOutcome offerLeftWorkingCopies(const QString& folder, Prompt& prompt, const TextLookup& texts,
                                         const RecoverCopy& recover);

}  // namespace zentorix::core
