#pragma once

// What the window and the command line add to the counts of an address-book
// import, in the user's language: lists expanded into their members (no
// groups are made of them), texts whose control characters became spaces,
// and a last vCard left out because it had no END line.

#include <QStringList>

#include "zentorix/interchange/vcard/contact_import.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::interchange::vcard {

QStringList contactImportNotes(const TextLookup& texts, const ContactImportResult& result, const ContactBook& book);

}  // namespace zentorix::interchange::vcard
