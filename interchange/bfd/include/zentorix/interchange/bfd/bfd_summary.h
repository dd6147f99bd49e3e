#pragma once

// What the window and the command line say after an export to the fax data
// file, in the user's language: the file and the count first, then how many
// were left out of a full file, and each kind of loss once.

#include <QString>
#include <QStringList>

#include "zentorix/interchange/bfd/bfd_exchange.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::interchange::bfd {

// One complete sentence per line.
QStringList bfdExportSummary(const TextLookup& texts, const BfdExportResult& result, const QString& path);

}  // namespace zentorix::interchange::bfd
