#pragma once

// Adds the fax numbers of chosen contacts to the open store: every fax number
// of a contact (primary, business, home, in that order) and every IP fax
// address becomes one new individual entry with the contact's name, reading,
// organisation, voice number, e-mail and note. Lists and groups are expanded
// into their members (each list once, at most 256 lists); no groups are made.
// Entries that repeat one already in the phonebook, or one imported before,
// are skipped: the same name and fax number (or IP fax address) is the same
// destination, whatever else the contact holds.
//
// Texts go into the code page of the records: a name or reading longer than
// its field is cut on a character boundary; a fax number or address that
// does not fit its field is refused rather than cut (a cut number dials
// someone else); text the code page cannot hold is refused, never replaced.
// Every such case is a note with the message of the CSV import log.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "zentorix/core/store_binding.h"
#include "zentorix/interchange/vcard/vcard_reader.h"

namespace zentorix::interchange::vcard {

inline constexpr std::size_t kMaxListsVisited = 256;
// Field limits in code-page bytes.
inline constexpr std::size_t kMaxNameBytes = 40;
inline constexpr std::size_t kMaxReadingBytes = 80;
inline constexpr std::size_t kMaxAffiliationBytes = 82;
inline constexpr std::size_t kMaxFaxNumberBytes = 100;
inline constexpr std::size_t kMaxIpFaxBytes = 128;
inline constexpr std::size_t kMaxTelBytes = 32;
inline constexpr std::size_t kMaxEmailBytes = 1024;
inline constexpr std::size_t kMaxMemoBytes = 64;

struct ContactImportOptions {
    int codePage = 932;
    int operation = 24;  // the context's operation code: 24 the file, 23 the desktop address book
    // Address books hold no line type: their fax numbers get this one (the
    // Import defaults setting), 0 outside line, 1 extension.
    std::uint8_t unmarkedLineType = 0;
    // When the store has no free id: the id of an entry deleted in this run
    // that may be written over, or 0.
    std::function<std::uint16_t()> takeDeletedId;
    std::function<void(std::uint16_t id)> entryAdded;
};

enum class ContactImportStatus {
    Completed,
    StoppedAtEntryLimit,  // 9,999 individual entries: message 63129
    StoreFailed,          // 63023 with (operation, step)
    WriteFailed,          // 63024 with (operation, 62)
};

enum class NoteReason {
    Cut,            // longer than its field, cut on a character boundary (kNoteTooLong)
    TooLong,        // longer than its field, not imported (kNoteTooLong)
    BadCharacters,  // characters the code page cannot hold (kNoteBadCharacters)
    ControlCharacters,  // control characters, made spaces (kNoteBadCharacters)
    NoName,         // a contact with fax numbers but no name (kNoteMissing)
    NoNumber,       // a fax number with nothing to dial, not imported (kNoteMissing)
    Duplicate,      // the entry is in the phonebook already (kNoteDuplicateFax / kNoteDuplicateIpFax)
    UnknownMember,  // a list member that names no contact of the book (kNoteMissing)
    ListLimit,      // a list past the 256th (no message of its own)
};

// One value, contact or list that was adjusted or not imported.
struct ImportNote {
    std::size_t contact = 0;  // index in the book
    std::size_t line = 0;     // the contact's BEGIN line
    std::string field;        // the record field: "name", "reading", "faxNumber", ...; "member", "list"
    NoteReason reason = NoteReason::Cut;
    int messageId = 0;     // the CSV log's message for the reason, 0 when none
    bool refused = false;  // not imported (else adjusted)

    friend bool operator==(const ImportNote&, const ImportNote&) = default;
};

struct ContactImportResult {
    ContactImportStatus status = ContactImportStatus::Completed;
    int messageId = 0;  // error to show, 0 when none
    int contextOperation = 0;
    int contextStep = 0;
    int noticeId = 0;  // 63042 when some contact gave no fax number
    std::size_t written = 0;
    std::size_t duplicates = 0;
    std::size_t respelled = 0;  // added with the number of an existing entry written differently
    std::size_t contactsWithoutFax = 0;  // contacts (and bare list addresses) that have no fax number
    std::size_t numbersRefused = 0;      // fax numbers or addresses that did not fit or convert
    std::size_t notImported = 0;         // lists past the 256th, members naming no contact, nameless contacts
    std::size_t listsVisited = 0;
    std::size_t listMembers = 0;           // contacts the visited lists name (each time a list names one)
    std::size_t controlBytesReplaced = 0;  // text values whose control characters became spaces
    std::vector<ImportNote> notes;

    // The command ends, as the CSV import does, with the document saved in
    // place whenever entries were added.
    bool saveInPlace() const { return written > 0; }
};

inline constexpr std::size_t kMaxVcardFileBytes = 64u * 1024u * 1024u;

// Reads an address book file (.vcf, one or many contacts); a file that cannot
// be read is refused with 63044 (24, 84) like one that is no vCard file.
ContactBook readVcardFile(const std::string& path, int codePage = 932);

// Imports the chosen contacts of the book (indices, in the picker's order;
// a contact chosen twice or reached again through a list is read once).
ContactImportResult importContacts(const core::StoreApi& store, const ContactBook& book,
                                   std::span<const std::size_t> chosen, const ContactImportOptions& options);

// Every contact and list of the book, as when nothing is picked by hand.
std::vector<std::size_t> allContacts(const ContactBook& book);

}  // namespace zentorix::interchange::vcard
