#pragma once

#include <QString>

#include "zentorix/language/text_lookup.h"

namespace zentorix {

// The system's reason for a failed file operation (an errno value) in the
// user's language: the common ones by name, any other by its number.
QString systemReason(int error, const TextLookup& texts);

// The program's own message followed by the file and the system's reason:
// "message (path: reason)". The message alone when error is 0.
QString withSystemReason(const QString& message, const QString& path, int error, const TextLookup& texts);

// The program's own message followed by the file it is about, where the
// system gave no reason: "message (path)".
QString aboutFile(const QString& message, const QString& path);

// The same for a failure in the private temporary folder, which holds the
// working copy of every phonebook being changed and the temporary copies of
// the imports: names that folder, whatever file the message is about.
QString withTemporaryFolderReason(const QString& message, int error, const TextLookup& texts);

}  // namespace zentorix
