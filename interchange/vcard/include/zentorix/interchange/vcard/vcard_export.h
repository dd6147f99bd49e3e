#pragma once

// Writes phonebook entries as vCard 4.0 (UTF-8):
//   FN                     the name
//   N                      the name again: family name (before the first
//                          space) and given name (the rest)
//   X-PHONETIC-LAST-NAME   the reading, whole
//   ORG                    the affiliation
//   TEL;VALUE=uri;TYPE=fax,work:tel:...   the fax number (dial characters
//                          other than digits, letters and + - . ( ) *
//                          percent-encoded)
//   X-ZENTORIX-IPFAX       the IP fax address
//   TEL;VALUE=uri;TYPE=voice:tel:...      the voice number
//   EMAIL, NOTE            e-mail and memo
// A group becomes KIND:group with one MEMBER:urn:uuid:... per member; members
// not among the given ids are written too, so every MEMBER names a vCard of
// the file. Importing the file gives the same individual entries back.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "zentorix/core/store_binding.h"
#include "zentorix/platform/safe_replace.h"

namespace zentorix::interchange::vcard {

struct VcardExportResult {
    int messageId = 0;    // 63020 with (24, contextStep) when an entry could not be read
    int contextStep = 0;  // 65 individual, 66 group
    std::uint16_t failedId = 0;
    std::size_t individuals = 0;
    std::size_t groups = 0;
    std::string bytes;

    bool ok() const { return messageId == 0; }
};

VcardExportResult exportVcards(const core::StoreApi& store, std::span<const std::uint16_t> ids, int codePage = 932);

// Writes the bytes whole, beside the file first and then renamed over it.
platform::ReplaceResult writeVcardFile(const std::string& path, std::string_view bytes);

}  // namespace zentorix::interchange::vcard
