#pragma once

// Reads vCard files (2.1, 3.0 and 4.0, as phones, mail programs and address
// books write them) into contacts whose texts are UTF-8. Folded lines,
// quoted-printable values and CHARSET parameters are undone here; bytes that
// do not decode become U+FFFD, which no code page holds, so the import
// reports them instead of storing a guess.
//
// Understood beyond the plain fields: TEL types FAX with WORK or HOME (3.0/4.0
// TYPE lists, 2.1 bare parameters, 4.0 tel: URIs); the reading of the name
// from X-PHONETIC-LAST-NAME / X-PHONETIC-FIRST-NAME, SOUND;X-IRMC-N or
// SORT-STRING, in that order of preference; groups as KIND:group with MEMBER
// (also the X-ADDRESSBOOKSERVER- forms) and the desktop address book's
// distribution lists (X-EVOLUTION-LIST, members as EMAIL with
// X-EVOLUTION-DEST-CONTACT-UID); and X-ZENTORIX-IPFAX, the program's own
// property for an IP fax address.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zentorix::interchange::vcard {

// The order in which a contact's fax numbers become entries.
enum class FaxKind : std::uint8_t { Primary, Business, Home };

struct FaxNumber {
    FaxKind kind = FaxKind::Primary;
    std::string number;

    friend bool operator==(const FaxNumber&, const FaxNumber&) = default;
};

// A member of a group or distribution list: another contact of the same book
// by its UID, or a bare address (mailto: and the like) that names no contact.
struct Member {
    std::string uid;  // without "urn:uuid:"; empty for a bare address
    std::string address;

    friend bool operator==(const Member&, const Member&) = default;
};

struct Contact {
    std::size_t firstLine = 0;   // the BEGIN line, 1-based
    std::string uid;             // without "urn:uuid:"
    std::string formattedName;   // FN
    std::string structuredName;  // N: family and given name, space between
    std::string reading;
    std::string organization;           // ORG components, space between
    std::vector<FaxNumber> faxNumbers;  // in the file's order
    std::vector<std::string> ipFaxAddresses;
    std::string voiceNumber;  // the first TEL that is not a fax or pager number
    std::string email;        // the first EMAIL of a contact (not of a list)
    std::string note;
    bool isList = false;
    std::vector<Member> members;

    // FN, or the name from N when FN is absent or empty.
    const std::string& displayName() const { return formattedName.empty() ? structuredName : formattedName; }
    // Fax numbers primary first, then business, then home; the file's order within a kind.
    std::vector<FaxNumber> orderedFaxNumbers() const;
    bool hasFaxNumber() const { return !faxNumbers.empty() || !ipFaxAddresses.empty(); }
};

enum class VcardReadStatus {
    Read,
    Empty,         // no bytes but blanks: nothing to import, nothing refused
    Unreadable,    // the file is missing, unreadable or too large
    NotVcard,      // no vCard at all, or other bytes outside the vCards
    Truncated,     // the input ends inside a vCard
    BeyondLimits,  // a line, a count or a nesting beyond VcardLimits
};

struct VcardLimits {
    std::size_t maxLineBytes = 4u * 1024u * 1024u;  // one unfolded line (photos are long)
    std::size_t maxContacts = 100'000;
    std::size_t maxPropertiesPerContact = 10'000;
    std::size_t maxNesting = 8;  // vCards inside vCards (2.1 AGENT)
};

struct ContactBook {
    VcardReadStatus status = VcardReadStatus::Read;
    int messageId = 0;          // 63044 when the file is refused; "nothing to import" when empty
    int contextStep = 0;        // with operation 24
    std::size_t errorLine = 0;  // where the refusal was found, 1-based
    std::vector<Contact> contacts;
    // The input ended inside its last vCard: the cards before it are read,
    // that one is left out (its last value may be cut). Its BEGIN line and
    // name, for the user.
    std::size_t unfinishedCardLine = 0;
    std::string unfinishedCardName;

    bool read() const { return status == VcardReadStatus::Read; }
    // The contact with this UID ("urn:uuid:" optional); the first one when several share it.
    std::optional<std::size_t> findUid(std::string_view uid) const;
    // Rebuilds the UID index after contacts were added by hand.
    void indexUids();

private:
    std::unordered_map<std::string, std::size_t> byUid_;
};

// Reads every vCard of the bytes. A refused file has no contacts; input of
// nothing but blanks (an export of an empty phonebook) reads as Empty.
// fallbackCodePage decodes 2.1 text that names no CHARSET and is not UTF-8.
ContactBook readVcards(std::string_view bytes, int fallbackCodePage = 932, const VcardLimits& limits = {});

// Appends the vCards of more bytes (one contact of the desktop address book
// at a time) to a book; false, with the book's status set, when refused.
bool appendVcards(ContactBook& book, std::string_view bytes, int fallbackCodePage = 932,
                  const VcardLimits& limits = {});

// What a picker offers: the contacts that have a fax number (or an IP fax
// address) and the lists, in the book's order.
struct PickableContact {
    std::size_t index = 0;
    std::string displayName;
    bool isList = false;
    std::size_t faxNumbers = 0;  // fax numbers and IP fax addresses; members for a list
};
std::vector<PickableContact> pickableContacts(const ContactBook& book);

// Text helpers shared with the writer and the desktop address book.
std::string withoutUrnUuid(std::string_view uid);
// Replaces malformed UTF-8 with U+FFFD.
std::string sanitizeUtf8(std::string_view bytes);

}  // namespace zentorix::interchange::vcard
