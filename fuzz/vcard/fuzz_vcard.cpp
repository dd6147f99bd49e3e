// vCard files are outside bytes: the reader must take any of them, refuse
// with a step and a line or give contacts, and what it gives must survive
// being written as 4.0 and read again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zentorix/interchange/vcard/vcard_reader.h"
#include "zentorix/interchange/vcard/vcard_writer.h"

using namespace zentorix::interchange::vcard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    VcardLimits limits;
    limits.maxLineBytes = 4096;
    limits.maxContacts = 64;
    ContactBook book = readVcards(bytes, 932, limits);
    if (book.status == VcardReadStatus::Empty) {
        // Nothing to import is said, and nothing is given.
        if (!book.contacts.empty() || book.messageId == 0) std::abort();
        return 0;
    }
    if (!book.read()) {
        if (!book.contacts.empty() || book.messageId == 0 || book.errorLine == 0) std::abort();
        return 0;
    }
    if (book.contacts.empty()) std::abort();
    VcardWriter writer;
    for (const Contact& contact : book.contacts) {
        if (contact.firstLine == 0) std::abort();
        for (const Member& member : contact.members) {
            if (auto found = book.findUid(member.uid); found && *found >= book.contacts.size()) std::abort();
        }
        writer.begin();
        writer.text("FN", contact.displayName());
        for (const FaxNumber& fax : contact.orderedFaxNumbers()) writer.telephone("fax", fax.number);
        writer.end();
    }
    pickableContacts(book);
    ContactBook again = readVcards(writer.bytes());
    if (!again.read() || again.contacts.size() != book.contacts.size()) std::abort();
    for (std::size_t i = 0; i < book.contacts.size(); ++i) {
        if (again.contacts[i].faxNumbers.size() != book.contacts[i].faxNumbers.size()) std::abort();
    }
    return 0;
}
