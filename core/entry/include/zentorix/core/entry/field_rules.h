#pragma once

// One rule per field of an individual entry: how many code-page bytes it
// holds and which characters it takes. The entry sheet, the defaults, and
// every import judge a value by these, so that what one of them accepts the
// others accept too and an exported entry always comes back whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/store.h"

namespace zentorix::core::entry {

enum class RecordField {
    Name,
    Reading,
    Affiliation,  // both company lines joined
    CompanyLine,
    FaxNumber,
    IpFaxAddress,
    TelNumber,
    Email,
    Memo,
    FCode,
    PCode,  // as typed, before it is sealed
    MailboxNumber,
    MailboxPassword,  // as typed, before it is sealed
    RelayStationId,
    RelayNumbers,  // the whole comma-separated list
    RelayNumber,   // one item of the list (one column of the CSV)
};

enum class FieldVerdict {
    Accepted,
    TooLong,        // more bytes than the field holds
    BadCharacters,  // a character the field does not take
    BadValue,       // the right characters, but not a value the field takes
};

// The characters a field takes; the sheet names them when it refuses one.
enum class FieldCharacters {
    Text,            // anything the code page holds but control bytes
    Dial,            // printable ASCII without square brackets
    PrintableAscii,  // printable ASCII
    Code,            // digits, space, "#", "*"
    Digits,
    Relay,  // digits, ",", "#", "*"
};

// Longest value in code-page bytes.
std::size_t fieldByteLimit(RecordField field);

FieldCharacters fieldCharacters(RecordField field);

// Whether every byte of a value (code-page bytes) is one the field takes,
// its length and value aside: what an edit may hold while it is typed.
bool takesCharacters(RecordField field, std::string_view bytes);

// Judges code-page bytes. An empty value is accepted: whether a field may be
// empty is its caller's decision (the sheet's detail kind, a CSV column).
FieldVerdict checkField(RecordField field, std::string_view bytes);

// One relay item: "*", "**", "#1".."#9", a number 1..99, or such a number
// ending in "*" (read as a 0), at most two characters.
bool isRelayItemValid(std::string_view item);

// What every entry needs: a name with more than spaces, and an address with
// something to dial. A fax number (address type 0) without a single digit
// (spaces, pauses, an empty value after a line-type word) reaches no one; an
// IP fax address needs more than spaces.
bool isNameMissing(std::string_view bytes);
bool isAddressMissing(std::string_view bytes, std::uint8_t addressType);

// Whether a field takes digits only (or digits and the dial signs), so that
// full-width forms an input method typed may be folded to half width.
bool isNumberField(RecordField field);

// Full-width digits, comma, "#" and "*" (as a Japanese input method types
// them) folded to their half-width forms; every other character is kept.
std::string foldFullWidthDigits(std::string_view utf8);

// An entry read from another program's file: the number fields (F code,
// mailbox number, relay station ID, relay numbers) that their rules refuse
// are emptied, and a detail kind left without its number becomes none. The
// fields emptied are returned, in record order, for the import's notes.
std::vector<RecordField> clearRefusedNumbers(KojinRecord& record);

}  // namespace zentorix::core::entry
