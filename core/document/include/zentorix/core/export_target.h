#pragma once

// Whether an export may replace the file chosen for it. An export writes a
// whole new file and renames it over the target: over the phonebook being
// exported that loses the phonebook, and over a file that another program
// holds open it takes the file from under that program's hold.

#include <QString>

#include "zentorix/core/prompt.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::core {

enum class ExportTargetConflict {
    None,
    IsSourcePhonebook,  // the target is the phonebook exported from (another path, a link)
    HeldByAnotherProgram,
};

// sourcePhonebook may be empty (a new phonebook not yet saved). A target
// that does not exist yet is never in conflict.
ExportTargetConflict exportTargetConflict(const QString& target, const QString& sourcePhonebook);

// Why the export is refused, one sentence ending in "nothing was written";
// empty for None.
QString exportTargetRefusal(ExportTargetConflict conflict, const TextLookup& texts);

// The window's check of a chosen export file: true when it may be written;
// otherwise the file and the reason are shown through the prompt.
bool exportTargetAccepted(Prompt& prompt, const TextLookup& texts, const QString& target,
                          const QString& sourcePhonebook);

}  // namespace zentorix::core
