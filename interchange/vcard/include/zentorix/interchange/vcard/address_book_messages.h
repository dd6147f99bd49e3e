#pragma once

#include "zentorix/ids/string_id.h"

// Message ids and context pairs of the address-book imports. Results carry
// these numbers; the window looks the texts up in the language module.

namespace zentorix::interchange::vcard {

inline constexpr int kMessageImportFailed =
    toInt(StringId::DesktopAddressBookImportError);  // (operation, step): a store or address-book call failed
inline constexpr int kMessageEntryNotAdded =
    toInt(StringId::AddressBookEntryAddFailed);  // (operation, 62): an entry could not be written
inline constexpr int kMessageSomeWithoutFax =
    toInt(StringId::ContactsWithoutFaxNumber);  // information: chosen contacts without a fax number
inline constexpr int kMessageDesktopUnavailable =
    toInt(StringId::DesktopAddressBookUnavailable);  // (23, step): no desktop address book
inline constexpr int kMessageFileUnusable =
    toInt(StringId::AddressBookFileUnusable);  // (24, step): the address book file cannot be used
inline constexpr int kMessageReadFailed =
    toInt(StringId::PhonebookReadError);  // (24, step): the phonebook could not be read (export)
inline constexpr int kMessageEntryLimit =
    toInt(StringId::ImportStoppedIndividualLimit);  // 9,999 individual entries reached

// Messages of notes on single contacts and values (the CSV log's texts).
inline constexpr int kNoteTooLong = toInt(StringId::LogValueTooLong);
inline constexpr int kNoteBadCharacters = toInt(StringId::LogInvalidCharacters);
inline constexpr int kNoteMissing = toInt(StringId::LogRequiredValueMissing);
inline constexpr int kNoteDuplicateFax = toInt(StringId::LogDuplicateFaxEntry);
inline constexpr int kNoteDuplicateIpFax = toInt(StringId::LogDuplicateIpFaxEntry);

// Operation codes of the context pairs.
inline constexpr int kOperationDesktop = 23;
inline constexpr int kOperationFile = 24;

// Step codes.
inline constexpr int kStepWrite = 62;
inline constexpr int kStepDesktopOpenFailed = 81;  // an address book could not be opened or read
inline constexpr int kStepDesktopMissing = 83;     // the library or its services are not there, or no address book
inline constexpr int kStepFileUnreadable = 84;     // missing, unreadable or too large
inline constexpr int kStepNotVcard = 85;           // no vCard in the file, or bytes outside any vCard
inline constexpr int kStepTruncated = 86;          // a vCard without its END line
inline constexpr int kStepBeyondLimits = 87;       // a line, a count or a nesting beyond the reader's limits

}  // namespace zentorix::interchange::vcard
