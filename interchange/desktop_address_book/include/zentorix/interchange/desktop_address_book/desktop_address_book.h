#pragma once

// The desktop address book (Evolution Data Server) through libebook-1.2,
// loaded at run time so that the editor runs where it is not installed. Each
// contact comes out as vCard 3.0 text and goes through the same reader as an
// address book file.
//
// Where the library, its services or an address book are missing, the
// result is message 63043 with the context (23, 83); an address book that
// cannot be opened or read gives 63023 with (23, 81).

#include <memory>
#include <string>
#include <vector>

#include "zentorix/interchange/vcard/vcard_reader.h"

namespace zentorix::interchange::desktop_address_book {

struct AddressBookSource {
    std::string uid;
    std::string displayName;
};

struct DesktopResult {
    int messageId = 0;  // 0, 63043 or 63023
    int contextOperation = 0;
    int contextStep = 0;
    std::string detail;  // what the library said, for a log; never shown as the message

    bool ok() const { return messageId == 0; }
};

class DesktopAddressBook {
public:
    // Loads the libraries and connects to the address books' registry.
    // Nothing, with the result saying why, when that is not possible or no
    // address book exists. ZENTORIX_LIBEBOOK, when set, names the library to
    // load instead of the installed libebook-1.2.
    static std::unique_ptr<DesktopAddressBook> open(DesktopResult& result);

    ~DesktopAddressBook();
    DesktopAddressBook(const DesktopAddressBook&) = delete;
    DesktopAddressBook& operator=(const DesktopAddressBook&) = delete;

    // The enabled address books, as the registry lists them.
    std::vector<AddressBookSource> addressBooks() const;

    // Every contact (and contact list) of one address book, appended to the
    // book; a contact whose vCard the reader refuses leaves the book refused.
    DesktopResult readContacts(const std::string& sourceUid, vcard::ContactBook& book) const;
    // All address books into one book.
    DesktopResult readAllContacts(vcard::ContactBook& book) const;

    // Adds a contact given as vCard text to an address book (for exports to
    // the desktop and for tests); its new UID, or empty with result set.
    std::string addContact(const std::string& sourceUid, const std::string& vcardText, DesktopResult& result) const;

    struct Library;

private:
    explicit DesktopAddressBook(std::unique_ptr<Library> library);

    std::unique_ptr<Library> library_;
};

}  // namespace zentorix::interchange::desktop_address_book
