/*
 * Imports the chosen contacts of a read ContactBook into the phonebook store as individual
 * entries. importContacts builds one Import, whose run stamps today's date and then loads the
 * stored individual entries into the duplicate index and the known numbers (prepareStore) before
 * writing anything. It then visits each chosen index. A list expands into its members,
 * recursively, and each contact is visited once. A contact yields at most one entry per accepted
 * fax number or IP fax address, all sharing its name and other texts. Problems become ImportNote
 * records and counters in the ContactImportResult; a store failure or the entry limit stops the
 * walk and returns the result as it stands.
 */
#include "zentorix/core/store_cursors.h"
#include "zentorix/core/entry_id.h"
#include "zentorix/core/entry/field_rules.h"
#include "zentorix/interchange/vcard/contact_import.h"

#include <cstring>
#include <optional>
#include <unordered_set>

#include "zentorix/interchange/csv/csv_import.h"
#include "zentorix/interchange/csv/duplicate_rule.h"
#include "zentorix/interchange/vcard/address_book_messages.h"
#include "zentorix/numbers/known_numbers.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::vcard {

namespace {

using core::isGroupId;

// Copies at most N-1 bytes and always terminates, so a longer text is cut silently (N=4, "abcdef"
// gives "abc"); callers bring texts within their limits first through fieldText.
template <std::size_t N>
void put(char (&field)[N], std::string_view bytes) {
    const std::size_t n = std::min(bytes.size(), N - 1);
    std::memcpy(field, bytes.data(), n);
    field[n] = '\0';
}

// Picks the message a note carries. ListLimit has no message (0), and Duplicate depends on whether
// an IP fax address or a fax number was the repeated value.
int messageOf(NoteReason reason, bool ipFax) {
    switch (reason) {
        case NoteReason::Cut:
        case NoteReason::TooLong:
            return kNoteTooLong;
        case NoteReason::BadCharacters:
        case NoteReason::ControlCharacters:
            return kNoteBadCharacters;
        case NoteReason::NoName:
        case NoteReason::NoNumber:
        case NoteReason::UnknownMember:
            return kNoteMissing;
        case NoteReason::Duplicate:
            return ipFax ? kNoteDuplicateIpFax : kNoteDuplicateFax;
        case NoteReason::ListLimit:
            return 0;
    }
    return 0;
}

// What identifies a destination of an address book: its name and its fax
// number or IP fax address. Reading and company, which address books fill
// and the phonebook may not, do not make a contact another destination.
csv::IndividualKey destinationKey(csv::IndividualKey key) {
    // Used both for stored entries (prepareStore) and new records (write), so a contact whose
    // reading or company differs from the phonebook's still matches as a duplicate.
    key.reading.clear();
    key.affiliation.clear();
    return key;
}

// The contact's texts in the code page, shared by all its entries.
struct ContactTexts {
    // Each already encoded in the code page and within its field's limit; empty when the contact
    // has none or the text was refused.
    std::string name, reading, affiliation, tel, email, memo;
};

// Used once per import through run; it keeps references to the store, book and options, which must
// outlive it.
class Import {
public:
    Import(const core::StoreApi& store, const ContactBook& book, const ContactImportOptions& options)
        : store_(store), book_(book), options_(options) {}

    ContactImportResult run(std::span<const std::size_t> chosen);

private:
    bool prepareStore();
    // Takes the options' operation as context; the entry-limit paths in write clear it again
    // afterwards.
    void fail(ContactImportStatus status, int message, int step) {
        result_.status = status;
        result_.messageId = message;
        result_.contextOperation = options_.operation;
        result_.contextStep = step;
    }
    // The note points at the contact's BEGIN line; refused tells contactImportNotes whether a
    // value or the contact itself was dropped.
    void note(std::size_t index, std::string field, NoteReason reason, bool refused, bool ipFax = false) {
        const Contact& contact = book_.contacts[index];
        result_.notes.push_back(
            {index, contact.firstLine, std::move(field), reason, messageOf(reason, ipFax), refused});
    }
    // False when the import has to stop.
    bool visit(std::size_t index);
    bool visitList(std::size_t index);
    bool visitContact(std::size_t index);
    bool visitMembers(std::size_t index);
    // A text cut to its field on a character boundary; nothing (and a note)
    // when the code page cannot hold it.
    std::optional<std::string> fieldText(std::size_t index, const std::string& utf8, std::size_t limit,
                                         const char* field, bool cut);
    bool write(std::size_t index, const ContactTexts& texts, std::string_view number, bool ipFax);
    // A fax number or IP fax address in the characters the entry sheet takes;
    // otherwise false and a note.
    // The entry sheet's rules: the field's characters, and something to
    // dial. An empty value is no number and goes without a note.
    bool numberAccepted(std::size_t index, std::string_view number, core::entry::RecordField field) {
        const bool ipFax = field == core::entry::RecordField::IpFaxAddress;
        if (core::entry::checkField(field, number) != core::entry::FieldVerdict::Accepted) {
            note(index, "faxNumber", NoteReason::BadCharacters, true, ipFax);
            return false;
        }
        // The address type passed (1 for an IP fax address) matches the addressType that write
        // stores.
        if (!number.empty() && core::entry::isAddressMissing(number, ipFax ? 1 : 0)) {
            note(index, "faxNumber", NoteReason::NoNumber, true, ipFax);
            return false;
        }
        return true;
    }
    // Scans forward for an id the store reports as deleted (1). The cursor stays on the returned
    // id, so the next call checks it again and moves on only once the store no longer reports it
    // free; 0 when none remains up to TL_MAX_INDIVIDUALS.
    std::uint16_t nextFreeId() {
        while (freeCursor_ <= TL_MAX_INDIVIDUALS && store_.TL_IsDeletedIndex(freeCursor_) != 1) ++freeCursor_;
        return freeCursor_ <= TL_MAX_INDIVIDUALS ? freeCursor_ : 0;
    }

    const core::StoreApi& store_;
    const ContactBook& book_;
    const ContactImportOptions& options_;
    ContactImportResult result_;
    csv::IndividualDuplicates duplicates_;
    // Initialised from options_, which is declared above it and so is already bound.
    numbers::KnownNumbers knownNumbers_{{}, options_.codePage};
    // A contact reached directly and through a list, or through two lists, is written only once.
    std::unordered_set<std::size_t> contactsSeen_;
    // Also ends cycles of lists that name each other.
    std::unordered_set<std::size_t> listsSeen_;
    // Starts at the stored count and grows with each write; compared with TL_MAX_INDIVIDUALS
    // before every write.
    std::size_t individualCount_ = 0;
    std::uint16_t today_[2] = {};
    std::uint16_t freeCursor_ = 1;
};

// Each store call has its own context step (37, 60, 42, 44, 43), so the message tells which one
// failed; groups are left out of the duplicate index.
bool Import::prepareStore() {
    const int failed = kMessageImportFailed;
    // The comma expression records the failure and then returns false.
    if (store_.TL_initKojinFlag() != 0) return fail(ContactImportStatus::StoreFailed, failed, 37), false;
    std::uint16_t count = 0, groupCount = 0, ipFax = 0;
    if (store_.TL_readDataCount(&count, &groupCount, &ipFax) != 0) {
        return fail(ContactImportStatus::StoreFailed, failed, 60), false;
    }
    individualCount_ = count;
    core::SearchCursor cursor(store_);
    if (!cursor.opened()) return fail(ContactImportStatus::StoreFailed, failed, 42), false;
    EntrySummary summary{};
    while (cursor.next(summary)) {
        // A summary with id 0 is taken as the end of the listing.
        if (summary.entryId == 0) break;
        if (isGroupId(summary.entryId)) continue;
        duplicates_.add(summary.entryId, destinationKey(csv::keyOf(summary)));
        knownNumbers_.add(summary);
    }
    if (cursor.failed()) return fail(ContactImportStatus::StoreFailed, failed, 44), false;
    if (!cursor.finish()) return fail(ContactImportStatus::StoreFailed, failed, 43), false;
    return true;
}

// Empty input returns an empty string without encoding. A text the code page cannot hold is
// refused; one longer than limit is refused or cut, depending on cut. Example: limit 40 and a
// 45-byte encoded name with cut true gives a Cut note and at most 40 bytes.
std::optional<std::string> Import::fieldText(std::size_t index, const std::string& utf8, std::size_t limit,
                                             const char* field, bool cut) {
    if (utf8.empty()) return std::string();
    platform::EncodedText encoded = platform::encodeUtf8ToCodePage(utf8, options_.codePage);
    if (!encoded.complete()) {
        note(index, field, NoteReason::BadCharacters, true);
        return std::nullopt;
    }
    if (platform::replaceControlBytes(encoded.bytes) != 0) {
        // Counts texts that had replacements, once each, however many bytes were replaced.
        ++result_.controlBytesReplaced;
        note(index, field, NoteReason::ControlCharacters, false);
    }
    if (encoded.bytes.size() <= limit) return std::move(encoded.bytes);
    if (!cut) {
        note(index, field, NoteReason::TooLong, true);
        return std::nullopt;
    }
    note(index, field, NoteReason::Cut, false);
    return std::string(platform::cutToByteLimit(encoded.bytes, limit, options_.codePage));
}

bool Import::visit(std::size_t index) {
    return book_.contacts[index].isList ? visitList(index) : visitContact(index);
}

// A list seen before returns at once. Past kMaxListsVisited a list is counted as not imported and
// noted, but the import goes on.
bool Import::visitList(std::size_t index) {
    if (listsSeen_.contains(index)) return true;
    if (listsSeen_.size() >= kMaxListsVisited) {
        ++result_.notImported;
        note(index, "list", NoteReason::ListLimit, true);
        return true;
    }
    listsSeen_.insert(index);
    ++result_.listsVisited;
    return visitMembers(index);
}

// An unknown UID is noted on the list, not on a member. listMembers counts each non-list member
// every time it is reached, so a contact in two lists counts twice though it is written once.
bool Import::visitMembers(std::size_t index) {
    for (const Member& member : book_.contacts[index].members) {
        if (member.uid.empty()) {
            // A bare address: a recipient without a fax number.
            ++result_.contactsWithoutFax;
            continue;
        }
        std::optional<std::size_t> found = book_.findUid(member.uid);
        if (!found) {
            ++result_.notImported;
            note(index, "member", NoteReason::UnknownMember, true);
            continue;
        }
        if (!book_.contacts[*found].isList) ++result_.listMembers;
        // A stop in a nested list or contact ends the whole walk.
        if (!visit(*found)) return false;
    }
    return true;
}

bool Import::visitContact(std::size_t index) {
    // Inserting first makes any later visit of the same contact a no-op.
    if (!contactsSeen_.insert(index).second) return true;
    const Contact& contact = book_.contacts[index];
    if (!contact.hasFaxNumber()) {
        ++result_.contactsWithoutFax;
        return true;
    }
    ContactTexts texts;
    std::optional<std::string> name = fieldText(index, contact.displayName(), kMaxNameBytes, "name", true);
    // fieldText has already noted why the name was refused.
    if (!name) {
        ++result_.notImported;
        return true;
    }
    // Checked on the encoded name, since control bytes may have become spaces.
    if (core::entry::isNameMissing(*name)) {
        ++result_.notImported;
        note(index, "name", NoteReason::NoName, true);
        return true;
    }
    texts.name = std::move(*name);
    // The other texts: what the code page cannot hold, or a number too long
    // to be cut, is left out and noted; the entry is still made.
    texts.reading = fieldText(index, contact.reading, kMaxReadingBytes, "reading", true).value_or("");
    texts.affiliation = fieldText(index, contact.organization, kMaxAffiliationBytes, "affiliation", true).value_or("");
    texts.tel = fieldText(index, contact.voiceNumber, kMaxTelBytes, "telNumber", false).value_or("");
    texts.email = fieldText(index, contact.email, kMaxEmailBytes, "email", false).value_or("");
    texts.memo = fieldText(index, contact.note, kMaxMemoBytes, "memo", true).value_or("");

    // Each number becomes its own entry with the same texts. A refused number is counted and
    // skipped, and the contact's other numbers are still tried.
    for (const FaxNumber& fax : contact.orderedFaxNumbers()) {
        std::optional<std::string> number = fieldText(index, fax.number, kMaxFaxNumberBytes, "faxNumber", false);
        // numberAccepted makes its own note; resetting lets one path count the refusal.
        if (number && !numberAccepted(index, *number, core::entry::RecordField::FaxNumber)) number.reset();
        if (!number) {
            ++result_.numbersRefused;
            continue;
        }
        if (!write(index, texts, *number, false)) return false;
    }
    for (const std::string& address : contact.ipFaxAddresses) {
        std::optional<std::string> number = fieldText(index, address, kMaxIpFaxBytes, "faxNumber", false);
        if (number && !numberAccepted(index, *number, core::entry::RecordField::IpFaxAddress)) number.reset();
        if (!number) {
            ++result_.numbersRefused;
            continue;
        }
        if (!write(index, texts, *number, true)) return false;
    }
    return true;
}

bool Import::write(std::size_t index, const ContactTexts& texts, std::string_view number, bool ipFax) {
    // An empty fax value makes no entry, no note and no count.
    if (number.empty()) return true;
    KojinRecord record{};
    put(record.name, texts.name);
    put(record.reading, texts.reading);
    put(record.affiliation, texts.affiliation);
    record.addressType = ipFax ? 1 : 0;
    // An IP fax address has no line type.
    record.lineType = ipFax ? 0 : options_.unmarkedLineType;
    put(record.faxNumber, number);
    put(record.telNumber, texts.tel);
    put(record.email, texts.email);
    put(record.memo, texts.memo);
    record.regYear = today_[0];
    record.regMonthDay = today_[1];

    // The key is built from the finished record, so it holds the encoded, cut texts. Its check
    // value is kept with it below, so duplicates within this import are caught too.
    csv::IndividualKey key = destinationKey(csv::keyOf(record));
    const std::uint16_t checkValue = csv::duplicateCheckValue(key.concatenated());
    if (duplicates_.find(key, checkValue)) {
        ++result_.duplicates;
        note(index, "faxNumber", NoteReason::Duplicate, true, ipFax);
        return true;
    }
    if (individualCount_ >= TL_MAX_INDIVIDUALS) {
        fail(ContactImportStatus::StoppedAtEntryLimit, kMessageEntryLimit, 0);
        result_.contextOperation = 0;
        return false;
    }
    // With no free id (0) the store is not called; the result counts as full and takeDeletedId, if
    // set, is asked for an id. If that also gives 0 or full, the import stops at the entry limit.
    std::uint16_t id = nextFreeId();
    int16_t written = id == 0 ? int16_t{TL_STORE_FULL} : store_.TL_writeKojin(&record, &id, core::kKeepFavourites, 0);
    if (written == TL_STORE_FULL) {
        id = options_.takeDeletedId ? options_.takeDeletedId() : 0;
        written = id == 0 ? int16_t{TL_STORE_FULL} : store_.TL_writeKojin(&record, &id, core::kKeepFavourites, 0);
        if (written == TL_STORE_FULL) {
            fail(ContactImportStatus::StoppedAtEntryLimit, kMessageEntryLimit, 0);
            result_.contextOperation = 0;
            return false;
        }
    }
    // Any other non-zero result stops the import as a failed write.
    if (written != 0) {
        fail(ContactImportStatus::WriteFailed, kMessageEntryNotAdded, kStepWrite);
        return false;
    }
    duplicates_.add(id, std::move(key), checkValue);
    ++individualCount_;
    ++result_.written;
    // Compared only with the entries read in prepareStore; entries written here are never added to
    // knownNumbers_.
    if (knownNumbers_.isRespelling(record)) ++result_.respelled;
    if (options_.entryAdded) options_.entryAdded(id);
    return true;
}

ContactImportResult Import::run(std::span<const std::size_t> chosen) {
    // One date for all entries of this import.
    auto [year, monthDay] = csv::registrationDateToday();
    today_[0] = year;
    today_[1] = monthDay;
    if (!prepareStore()) return result_;
    for (std::size_t index : chosen) {
        // Indexes beyond the book are skipped without a note.
        if (index >= book_.contacts.size()) continue;
        if (!visit(index)) return result_;
    }
    // Counted per contact: one contact with three numbers must not hide two without any.
    if (result_.contactsWithoutFax > 0) result_.noticeId = kMessageSomeWithoutFax;
    return result_;
}

}  // namespace

ContactImportResult importContacts(const core::StoreApi& store, const ContactBook& book,
                                   std::span<const std::size_t> chosen, const ContactImportOptions& options) {
    return Import(store, book, options).run(chosen);
}

// The file is read with a size cap; any failure gives an Unreadable book with no contacts.
// codePage is passed as the fallback for 2.1 text.
ContactBook readVcardFile(const std::string& path, int codePage) {
    auto bytes = csv::readCsvFile(path, kMaxVcardFileBytes);
    if (!bytes) {
        ContactBook book;
        book.status = VcardReadStatus::Unreadable;
        book.messageId = kMessageFileUnusable;
        book.contextStep = kStepFileUnreadable;
        return book;
    }
    return readVcards(*bytes, codePage);
}

// Every index from 0 to size-1 in order, for importing the whole book.
std::vector<std::size_t> allContacts(const ContactBook& book) {
    std::vector<std::size_t> all(book.contacts.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
}

}  // namespace zentorix::interchange::vcard
