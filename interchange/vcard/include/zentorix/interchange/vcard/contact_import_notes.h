#pragma once

// What the window and the command line add to the counts of an address-book
// import, in the user's language: lists expanded into their members (no
// groups are made of them), texts whose control characters became spaces,
// a last vCard left out because it had no END line, and which contacts were
// not imported and why.

#include <QStringList>

#include "zentorix/interchange/vcard/contact_import.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::interchange::vcard {

// The first contacts not imported are named one by one; the rest are counted.
inline constexpr std::size_t kContactsNamedNotImported = 5;

QStringList contactImportNotes(const TextLookup& texts, const ContactImportResult& result, const ContactBook& book);

// Why a file was refused as a whole (a book that was not read), in words.
QString vcardFileRefusal(const TextLookup& texts, const ContactBook& book);

}  // namespace zentorix::interchange::vcard
