#pragma once

// Why a file cannot be opened as a phonebook, in the user's words: a folder,
// an empty file, not a phonebook, no permission to read it, held by another
// program. The editor asks before it closes the phonebook that is open; the
// command line asks after the store refused the file.

#include <QString>
#include <cstdint>

#include "zentorix/core/store_binding.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::core {

// The message naming the file and why it cannot be opened, or an empty text
// when nothing speaks against it. storeResult is the store's answer to an
// open that was tried, 0 when none was (the header is then read here).
// openHere: path is the phonebook this store has open, so neither its hold
// nor a second reading of its header speaks against it.
QString whyFileNotOpenable(const StoreApi& store, const TextLookup& texts, const QString& path,
                           std::int16_t storeResult, bool openHere = false);

}  // namespace zentorix::core
