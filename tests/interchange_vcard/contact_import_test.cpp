// The import of contacts into the real store library, loaded by name, and
// the export of entries that comes back through it.
#include "zentorix/interchange/vcard/contact_import.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../interchange_csv/csv_test_support.h"
#include "vcard_test_support.h"
#include "zentorix/interchange/csv/csv_import.h"
#include "zentorix/interchange/vcard/address_book_messages.h"
#include "zentorix/interchange/vcard/vcard_export.h"
#include "zentorix/test_support/phonebook_fixture.h"

using namespace zentorix;
using namespace zentorix::interchange::vcard;
using zentorix::vcard_testing::crlf;
using zentorix::vcard_testing::sjis;

namespace {

// Builds the string from the start of a fixed-size field and stops at the first NUL or after N
// bytes, whichever comes first, so a field filled to the brim without a terminator still gives at
// most N bytes.
template <std::size_t N>
std::string text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Stores value in a fixed-size field, cutting by bytes to leave room for the terminator. For
// example, with N of 4 and "12345" the field holds "123" and a NUL.
template <std::size_t N>
void put(char (&field)[N], std::string_view value) {
    // A multibyte character may be cut at this byte count; the tests only use put with short
    // values that fit.
    const std::size_t n = std::min(value.size(), N - 1);
    std::memcpy(field, value.data(), n);
    field[n] = '\0';
}

// A vCard 4.0 contact from its lines between BEGIN and END.
std::string card(std::initializer_list<std::string_view> lines) {
    // Each card is BEGIN, VERSION, the given lines and END, so a card spans three more lines than
    // it is given. The line count asserted in the list-limit test depends on this.
    std::string out = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    for (std::string_view line : lines) {
        out.append(line);
        out += "\r\n";
    }
    return out + "END:VCARD\r\n";
}

// Each test starts on a new empty store file, book.kdt2, and imports run against whatever store is
// open at the time of the call.
class ContactImport : public ::testing::Test {
protected:
    void SetUp() override {
        // The assertion stops the test here when the store library did not load, before any call
        // is made through api().
        ASSERT_TRUE(store.loaded) << store.library.error().toStdString();
        ASSERT_EQ(api().TL_createDataBase(store.path("book.kdt2").c_str()), 0);
    }
    const core::StoreApi& api() { return store.api(); }

    // Reads the text into the member book and imports the contacts picked by index. An empty
    // choice means every contact. Ids of the written entries are appended to added, and they are
    // never cleared, so several imports in one test build one list in write order.
    ContactImportResult import(const std::string& file, std::vector<std::size_t> chosen = {},
                               std::uint8_t unmarkedLineType = 0) {
        book = readVcards(file);
        // An EXPECT rather than an ASSERT, because ASSERT cannot be used in a function that
        // returns a value. The import still runs after a failed read, and the message names the
        // reader's step and line.
        EXPECT_TRUE(book.read()) << "step " << book.contextStep << " line " << book.errorLine;
        if (chosen.empty()) chosen = allContacts(book);
        ContactImportOptions options;
        options.unmarkedLineType = unmarkedLineType;
        options.entryAdded = [this](std::uint16_t id) { added.push_back(id); };
        return importContacts(api(), book, chosen, options);
    }
    // The record starts zeroed, so a failed read gives empty fields and a failed expectation, not
    // leftover memory.
    KojinRecord entry(std::uint16_t id) {
        KojinRecord record{};
        EXPECT_EQ(api().TL_readKojin(&record, id), 0);
        return record;
    }
    // The fax number of each written entry, in the order the entries were added, which is the
    // order the import wrote them.
    std::vector<std::string> faxNumbers() {
        std::vector<std::string> numbers;
        for (std::uint16_t id : added) numbers.push_back(text(entry(id).faxNumber));
        return numbers;
    }

    csv_testing::StoreFixture store;
    ContactBook book;
    std::vector<std::uint16_t> added;
};

TEST_F(ContactImport, EveryFaxNumberOfAContactIsOneEntryPrimaryBusinessHome) {
    // The home fax comes first in the card, yet the entries come out as plain fax 1, work 2 and
    // home 3. The voice number and the other fields are copied into each of the three entries.
    ContactImportResult result =
        import(card({"FN:Three Numbers", "X-PHONETIC-LAST-NAME:ｽﾘｰ", "ORG:Acme", "TEL;TYPE=fax,home:3",
                     "TEL;TYPE=fax,work:2", "TEL;TYPE=fax:1", "TEL;TYPE=voice:9", "EMAIL:a@example.com", "NOTE:memo"}));
    EXPECT_EQ(result.status, ContactImportStatus::Completed);
    EXPECT_EQ(result.written, 3u);
    EXPECT_EQ(result.noticeId, 0);
    EXPECT_TRUE(result.saveInPlace());
    EXPECT_EQ(faxNumbers(), (std::vector<std::string>{"1", "2", "3"}));
    for (std::uint16_t id : added) {
        KojinRecord record = entry(id);
        EXPECT_EQ(text(record.name), "Three Numbers");
        // The reading is stored in the code page of the store, so the expected value is run
        // through sjis.
        EXPECT_EQ(text(record.reading), sjis("ｽﾘｰ"));
        EXPECT_EQ(text(record.affiliation), "Acme");
        EXPECT_EQ(text(record.telNumber), "9");
        EXPECT_EQ(text(record.email), "a@example.com");
        EXPECT_EQ(text(record.memo), "memo");
        EXPECT_EQ(record.addressType, 0);
        EXPECT_NE(record.regYear, 0);
    }
}

// Address books hold no line type: the Import defaults give it.
TEST_F(ContactImport, FaxNumbersTakeTheLineTypeOfTheImportDefaults) {
    import(card({"FN:Outside", "TEL;TYPE=fax:1"}));
    import(card({"FN:Inside", "TEL;TYPE=fax:2"}), {}, 1);
    // The second import passes 1 as the unmarked line type. The two imports share the added list,
    // so entry 0 comes from the first file and entry 1 from the second.
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(entry(added[0]).lineType, 0);
    EXPECT_EQ(entry(added[1]).lineType, 1);
}

TEST_F(ContactImport, ContactsWithoutFaxNumbersAreCountedOneByOne) {
    // Three numbers in all against three named contacts: comparing totals
    // would hide the two contacts that gave none.
    ContactImportResult result = import(card({"FN:A", "TEL;TYPE=fax:1", "TEL;TYPE=fax,work:2", "TEL;TYPE=fax,home:3"}) +
                                        card({"FN:B", "TEL;TYPE=voice:5"}) + card({"FN:C", "EMAIL:c@example.com"}));
    // A has three fax numbers and writes three entries, while B, with only a voice number, and C,
    // with only an email, are each counted as a contact without fax.
    EXPECT_EQ(result.written, 3u);
    EXPECT_EQ(result.contactsWithoutFax, 2u);
    EXPECT_EQ(result.noticeId, kMessageSomeWithoutFax);
}

TEST_F(ContactImport, NoNoticeWhenEveryContactGaveANumber) {
    ContactImportResult result = import(card({"FN:A", "TEL;TYPE=fax:1"}) + card({"FN:B", "TEL;TYPE=fax:2"}));
    EXPECT_EQ(result.written, 2u);
    EXPECT_EQ(result.noticeId, 0);
}

TEST_F(ContactImport, AListThatContainsItselfIsReadOnce) {
    // L1 holds itself, Alice and L2; L2 holds L1 again and Bob.
    ContactImportResult result =
        import(card({"UID:urn:uuid:l1", "KIND:group", "FN:L1", "MEMBER:urn:uuid:l1", "MEMBER:urn:uuid:alice",
                     "MEMBER:urn:uuid:l2"}) +
                   card({"UID:urn:uuid:l2", "KIND:group", "FN:L2", "MEMBER:urn:uuid:l1", "MEMBER:urn:uuid:bob"}) +
                   card({"UID:urn:uuid:alice", "FN:Alice", "TEL;TYPE=fax:1"}) +
                   card({"UID:urn:uuid:bob", "FN:Bob", "TEL;TYPE=fax:2"}),
               {0});
    // Only L1 (index 0) is picked. L2 is reached through L1's members. The self-reference and L2's
    // return to L1 are not expanded again, so two lists are visited and Alice and Bob are each
    // written once with no duplicates.
    EXPECT_EQ(result.status, ContactImportStatus::Completed);
    EXPECT_EQ(result.listsVisited, 2u);
    EXPECT_EQ(result.written, 2u);
    EXPECT_EQ(result.duplicates, 0u);
    EXPECT_EQ(faxNumbers(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(ContactImport, TheDesktopListFormIsExpanded) {
    // crlf is used instead of card because this list is a vCard 3.0 card. Members are found
    // through X-EVOLUTION-DEST-CONTACT-UID, which points at UID pas-id-A. A plain EMAIL with no
    // contact UID is a one-off address.
    ContactImportResult result = import(
        crlf({"BEGIN:VCARD", "VERSION:3.0", "UID:pas-id-L", "FN:Team", "X-EVOLUTION-LIST:TRUE",
              "EMAIL;X-EVOLUTION-DEST-CONTACT-UID=pas-id-A;X-EVOLUTION-DEST-EMAIL-NUM=0:A <a@example.com>",
              "EMAIL;X-EVOLUTION-DEST-CONTACT-UID=pas-id-missing:Gone <g@example.com>", "EMAIL:one-off@example.com",
              "END:VCARD", "BEGIN:VCARD", "VERSION:3.0", "UID:pas-id-A", "FN:A", "TEL;TYPE=WORK,FAX:11", "END:VCARD"}),
        {0});
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(result.notImported, 1u);         // the member that names no contact
    EXPECT_EQ(result.contactsWithoutFax, 1u);  // the one-off address
    EXPECT_EQ(result.noticeId, kMessageSomeWithoutFax);
    ASSERT_EQ(result.notes.size(), 1u);
    // Only the member that points at no card gives a note. The one-off address is counted, not
    // noted.
    EXPECT_EQ(result.notes[0].reason, NoteReason::UnknownMember);
    EXPECT_EQ(result.notes[0].messageId, kNoteMissing);
}

TEST_F(ContactImport, TheTwoHundredFiftySeventhListIsRefused) {
    std::string file;
    // List i has index 2i in the file and its own contact has index 2i + 1, so only the lists are
    // picked below.
    for (int i = 0; i < 257; ++i) {
        const std::string n = std::to_string(i);
        file += card({"UID:list" + n, "KIND:group", "FN:List " + n, "MEMBER:urn:uuid:c" + n});
        file += card({"UID:c" + n, "FN:Contact " + n, "TEL;TYPE=fax:" + n});
    }
    std::vector<std::size_t> lists;
    for (std::size_t i = 0; i < 257; ++i) lists.push_back(2 * i);
    ContactImportResult result = import(file, lists);
    // The first 256 lists each write their one contact. The 257th list is counted as not imported.
    EXPECT_EQ(result.listsVisited, 256u);
    EXPECT_EQ(result.written, 256u);
    EXPECT_EQ(result.notImported, 1u);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0].reason, NoteReason::ListLimit);
    // The refused list is number 256, whose index in the file is 2 × 256 = 512.
    EXPECT_EQ(result.notes[0].contact, 512u);
    EXPECT_EQ(result.notes[0].line, 256u * 13u + 1u);  // a list and its contact take 7 + 6 lines
}

TEST_F(ContactImport, DuplicatesOfThePhonebookAndOfTheSameRunAreSkipped) {
    KojinRecord existing{};
    put(existing.name, "Known");
    put(existing.faxNumber, "100");
    std::uint16_t id = 0;
    // Puts a Known entry with fax 100 in the phonebook before the import.
    ASSERT_EQ(api().TL_writeKojin(&existing, &id, 0xFFFF, 0), 0);

    ContactImportResult result = import(card({"UID:k", "FN:Known", "TEL;TYPE=fax:100", "TEL;TYPE=fax,work:101"}) +
                                            card({"FN:Known", "TEL;TYPE=fax:101"}),
                                        {0, 0, 1});
    EXPECT_EQ(result.written, 1u);     // 101 once
    EXPECT_EQ(result.duplicates, 2u);  // 100 against the phonebook, 101 of the second contact
    EXPECT_EQ(faxNumbers(), (std::vector<std::string>{"101"}));
    ASSERT_EQ(result.notes.size(), 2u);
    EXPECT_EQ(result.notes[0].messageId, kNoteDuplicateFax);
    // The first note is for the duplicate 100, and refused marks that no entry was written for it.
    EXPECT_TRUE(result.notes[0].refused);
}

// What identifies a destination is its name and number: a contact that also
// names a company, a reading or a voice number is still the same destination.
TEST_F(ContactImport, TheDuplicateKeyIsTheNameAndTheFaxNumberOrIpFaxAddress) {
    // Plain has a fax number. Desk has addressType 1 and an address in its fax field, which the
    // card gives through X-ZENTORIX-IPFAX.
    KojinRecord existing{};
    put(existing.name, "Plain");
    put(existing.faxNumber, "0399998888");
    KojinRecord desk{};
    put(desk.name, "Desk");
    put(desk.faxNumber, "fax@example.com");
    desk.addressType = 1;
    std::uint16_t id = 0;
    ASSERT_EQ(api().TL_writeKojin(&existing, &id, 0xFFFF, 0), 0);
    id = 0;
    ASSERT_EQ(api().TL_writeKojin(&desk, &id, 0xFFFF, 0), 0);

    ContactImportResult result =
        import(card({"FN:Plain", "ORG:SomeCo", "X-PHONETIC-LAST-NAME:plain", "TEL;TYPE=voice:0311", "EMAIL:p@x",
                     "TEL;TYPE=fax:0399998888"}) +
               card({"FN:Desk", "ORG:Other", "X-ZENTORIX-IPFAX:fax@example.com"}) +
               card({"FN:Plain", "TEL;TYPE=fax:0399998889"}));
    // The first two cards match the phonebook by name and number even though their company,
    // reading, voice number and email differ. The third has the same name but a number one digit
    // off, so it is written.
    EXPECT_EQ(result.duplicates, 2u);
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(faxNumbers(), (std::vector<std::string>{"0399998889"}));
}

TEST_F(ContactImport, ControlCharactersInTextsBecomeSpacesAndAreNoted) {
    // The C++ "\\n" puts a vCard escaped newline into the text, while \x07, \x1b and \x7f are raw
    // control bytes.
    ContactImportResult result = import(card({"FN:Ctl\\nName\x07\x1b[31m", "NOTE:line one\\nline two",
                                              "ORG:Co\x7f", "TEL;TYPE=fax:0311"}));
    ASSERT_EQ(result.written, 1u);
    const KojinRecord stored = entry(added[0]);
    // Each newline and each control byte becomes one space, so bell plus escape give two spaces
    // before "[31m", which is kept as text.
    EXPECT_EQ(text(stored.name), "Ctl Name  [31m");
    EXPECT_EQ(text(stored.memo), "line one line two");
    EXPECT_EQ(text(stored.affiliation), "Co ");
    // Three matches the raw bytes \x07, \x1b and \x7f. The escaped newlines in the name and the
    // note are not in this count.
    EXPECT_EQ(result.controlBytesReplaced, 3u);
    std::size_t noted = 0;
    for (const ImportNote& note : result.notes) {
        if (note.reason == NoteReason::ControlCharacters) ++noted;
    }
    EXPECT_EQ(noted, 3u);
}

TEST_F(ContactImport, NamesAreCutOnCharacterBoundariesAndLongNumbersRefused) {
    std::string kanji;
    // Each kanji is three bytes in UTF-8 and two bytes in Shift-JIS, so the name is 1 + 25 × 2 =
    // 51 bytes in the store's code page.
    for (int i = 0; i < 25; ++i) kanji += "漢";
    const std::string number60(60, '1');
    const std::string number100(100, '2');
    const std::string number101(101, '3');
    // The fax numbers are plain, work and home, so the two kept numbers come out in that order.
    ContactImportResult result = import(card({"FN:A" + kanji, "TEL;TYPE=fax:" + number60,
                                              "TEL;TYPE=fax,work:" + number100, "TEL;TYPE=fax,home:" + number101}));
    EXPECT_EQ(result.written, 2u);
    // Only the 101-byte number is refused; the 60-byte and 100-byte numbers are written whole.
    EXPECT_EQ(result.numbersRefused, 1u);
    // Numbers longer than the old 30-byte cut are kept whole; the one over 100 bytes is not cut to a wrong number.
    EXPECT_EQ(faxNumbers(), (std::vector<std::string>{number60, number100}));
    // "A" and 19 kanji: 39 bytes, not 40 with half a character.
    std::string expected = "A";
    for (int i = 0; i < 19; ++i) expected += sjis("漢");
    EXPECT_EQ(text(entry(added.at(0)).name), expected);
    ASSERT_EQ(result.notes.size(), 2u);
    // The name note is a cut and keeps the entry (refused is false). The number note refuses that
    // number (refused is true).
    EXPECT_EQ(result.notes[0], (ImportNote{0, 1, "name", NoteReason::Cut, kNoteTooLong, false}));
    EXPECT_EQ(result.notes[1], (ImportNote{0, 1, "faxNumber", NoteReason::TooLong, kNoteTooLong, true}));
}

// A fax number with nothing to dial is refused and noted, as the entry sheet
// refuses it; one with digits after its pauses is kept.
TEST_F(ContactImport, AFaxNumberWithNothingToDialIsRefusedAndNoted) {
    ContactImportResult result = import(card({"FN:Pauses", "TEL;TYPE=fax:P", "TEL;TYPE=fax,work:,,",
                                              "TEL;TYPE=fax,home:P,0311"}));
    // "P" and ",," hold nothing to dial and are refused. "P,0311" has digits after its pause and
    // is kept.
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(result.numbersRefused, 2u);
    EXPECT_EQ(faxNumbers(), (std::vector<std::string>{"P,0311"}));
    ASSERT_EQ(result.notes.size(), 2u);
    for (const ImportNote& note : result.notes) {
        EXPECT_EQ(note.field, "faxNumber");
        EXPECT_EQ(note.reason, NoteReason::NoNumber);
        EXPECT_EQ(note.messageId, kNoteMissing);
    }
}

TEST_F(ContactImport, CharactersTheCodePageCannotHoldAreReportedNotReplaced) {
    ContactImportResult result =
        import(card({"FN:Smile \xF0\x9F\x98\x80", "TEL;TYPE=fax:1"}) +
               card({"FN:Plain", "NOTE:snow \xE2\x98\x83", "TEL;TYPE=fax:2", "TEL;TYPE=fax,work:3\xE2\x98\x83"}));
    // An unstorable character in the name drops the whole first contact. In the note it only
    // empties the memo, and in a fax number it refuses that number, so the second contact is still
    // written with fax 2.
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(result.notImported, 1u);
    EXPECT_EQ(result.numbersRefused, 1u);
    KojinRecord plain = entry(added.at(0));
    EXPECT_EQ(text(plain.name), "Plain");
    EXPECT_EQ(text(plain.memo), "");
    EXPECT_EQ(text(plain.faxNumber), "2");
    // The notes come in the order the fields were met: the first contact's name, then the second
    // contact's memo and fax number.
    ASSERT_EQ(result.notes.size(), 3u);
    EXPECT_EQ(result.notes[0].field, "name");
    EXPECT_EQ(result.notes[1].field, "memo");
    EXPECT_EQ(result.notes[2].field, "faxNumber");
    for (const ImportNote& note : result.notes) EXPECT_EQ(note.messageId, kNoteBadCharacters);
}

TEST_F(ContactImport, NothingAddedMeansNoSave) {
    // The contact has only an email, so nothing is written and no save is due, but the without-fax
    // notice is still set.
    ContactImportResult result = import(card({"FN:Nobody", "EMAIL:n@example.com"}));
    EXPECT_EQ(result.written, 0u);
    EXPECT_FALSE(result.saveInPlace());
    EXPECT_EQ(result.noticeId, kMessageSomeWithoutFax);
}

TEST_F(ContactImport, ExportThenImportGivesTheSameEntries) {
    constexpr int kEntries = 300;
    // The entries checked below are ids 1 to 300, read back before the export.
    ASSERT_TRUE(test_support::fillOpenStore(kEntries, 2, 5));
    std::vector<std::uint16_t> ids;
    for (int i = 1; i <= kEntries; ++i) ids.push_back(static_cast<std::uint16_t>(i));
    std::vector<KojinRecord> originals;
    for (std::uint16_t id : ids) originals.push_back(entry(id));

    VcardExportResult exported = exportVcards(api(), ids);
    ASSERT_TRUE(exported.ok());
    EXPECT_EQ(exported.individuals, static_cast<std::size_t>(kEntries));
    const std::string path = store.path("book.vcf");
    // The file is written so that readVcardFile can be checked on it. The import itself reads
    // exported.bytes.
    ASSERT_TRUE(writeVcardFile(path, exported.bytes));

    ASSERT_EQ(api().TL_closeDataBase(1, test_support::kWriterVersion), 0);
    // Closing the store and creating a new one lets the import run into an empty phonebook, so no
    // duplicates can match.
    ASSERT_EQ(api().TL_createDataBase(store.path("empty.kdt2").c_str()), 0);
    ContactBook fromFile = readVcardFile(path);
    ASSERT_TRUE(fromFile.read());
    EXPECT_EQ(fromFile.contacts.size(), static_cast<std::size_t>(kEntries));
    ContactImportResult result = import(exported.bytes);
    EXPECT_EQ(result.status, ContactImportStatus::Completed);
    // A round trip through the export must give no cut, refused or control-character notes.
    EXPECT_EQ(result.notes, std::vector<ImportNote>{});
    ASSERT_EQ(added.size(), originals.size());
    // The entries are compared by position, which holds only when the import writes them in the
    // order the export wrote the cards.
    for (std::size_t i = 0; i < added.size(); ++i) {
        const KojinRecord& a = originals[i];
        const KojinRecord b = entry(added[i]);
        SCOPED_TRACE(i);
        EXPECT_EQ(text(b.name), text(a.name));
        EXPECT_EQ(text(b.reading), text(a.reading));
        EXPECT_EQ(text(b.affiliation), text(a.affiliation));
        EXPECT_EQ(b.addressType, a.addressType);
        EXPECT_EQ(text(b.faxNumber), text(a.faxNumber));
        EXPECT_EQ(text(b.telNumber), text(a.telNumber));
        EXPECT_EQ(text(b.email), text(a.email));
        EXPECT_EQ(text(b.memo), text(a.memo));
    }
}

TEST_F(ContactImport, ExportedGroupsNameTheirMembersAndExpandOnImport) {
    std::vector<std::uint16_t> members;
    for (int i = 0; i < 3; ++i) {
        KojinRecord record = test_support::makeIndividual(i);
        // The members are written as fax-number entries (addressType 0) so their export and import
        // compare like plain fax numbers.
        record.addressType = 0;
        std::uint16_t id = 0;
        ASSERT_EQ(api().TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        members.push_back(id);
    }
    GroupRecord group{};
    put(group.name, "Group");
    std::uint16_t groupId = 0;
    ASSERT_EQ(api().TL_writeGroup(&group, &groupId, 3, members.data(), test_support::kWriterVersion, 1, 0), 0);

    const std::uint16_t only[] = {groupId};
    VcardExportResult exported = exportVcards(api(), only);
    ASSERT_TRUE(exported.ok());
    EXPECT_EQ(exported.groups, 1u);
    // Exporting only the group also brings its three members as their own cards.
    EXPECT_EQ(exported.individuals, 3u);  // the members come along
    EXPECT_NE(exported.bytes.find("KIND:group\r\n"), std::string::npos);

    ASSERT_EQ(api().TL_closeDataBase(1, test_support::kWriterVersion), 0);
    ASSERT_EQ(api().TL_createDataBase(store.path("other.kdt2").c_str()), 0);
    // Index 0 is the group card. Its three members are written through the list, not as picked
    // contacts.
    ContactImportResult result = import(exported.bytes, {0});  // the group alone
    EXPECT_EQ(result.listsVisited, 1u);
    EXPECT_EQ(result.written, 3u);
    EXPECT_EQ(result.listMembers, 3u);

    // Every card names its N beside FN, and an import of the same file into
    // the same phonebook adds nothing.
    EXPECT_NE(exported.bytes.find("\r\nN:"), std::string::npos);
    // This import, into the store that already holds the three members, picks every card. All
    // three are refused as duplicates and nothing is written.
    ContactImportResult again = import(exported.bytes);
    EXPECT_EQ(again.written, 0u);
    EXPECT_EQ(again.duplicates, 3u);
}

TEST_F(ContactImport, TheExportWritesTheStructuredNameFromTheFirstSpace) {
    // The structured name splits the display name at the first space, family part first. The
    // ideographic space of the Shift-JIS name counts as that space, and the card is written in
    // UTF-8. The comma in the given part is escaped with a backslash.
    const std::pair<std::string, std::string> cases[] = {
        {"Yamada Taro", "N:Yamada;Taro;;;"},
        {"Single", "N:Single;;;;"},
        {"Van der Berg, Jan", "N:Van;der Berg\\, Jan;;;"},
        {sjis("山田\u3000太郎"), "N:\u5c71\u7530;\u592a\u90ce;;;"},
    };
    // All cases write into the same open store, but each export takes only the id just written.
    for (const auto& [name, line] : cases) {
        KojinRecord record{};
        put(record.name, name);
        put(record.faxNumber, "01");
        std::uint16_t id = 0;
        ASSERT_EQ(api().TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        const std::uint16_t only[] = {id};
        VcardExportResult exported = exportVcards(api(), only);
        // The search is wrapped in CRLF on both sides so it must match a whole line, not a prefix
        // of a longer N line.
        EXPECT_NE(exported.bytes.find("\r\n" + line + "\r\n"), std::string::npos) << exported.bytes;
    }
}

TEST_F(ContactImport, AMissingFileIsRefusedWithTheFileMessage) {
    ContactBook missing = readVcardFile(store.path("missing.vcf"));
    // A file that cannot be opened gives the Unreadable status, the file-unusable message and the
    // unreadable-file step, all without parsing.
    EXPECT_EQ(missing.status, VcardReadStatus::Unreadable);
    EXPECT_EQ(missing.messageId, kMessageFileUnusable);
    EXPECT_EQ(missing.contextStep, kStepFileUnreadable);
}

TEST_F(ContactImport, TheStoreFullStopsWithTheEntryLimitMessage) {
    // Filling the store to one below TL_MAX_INDIVIDUALS leaves room for a single entry.
    ASSERT_TRUE(test_support::fillOpenStore(TL_MAX_INDIVIDUALS - 1, 0, 0));
    ContactImportResult result = import(card({"FN:Last", "TEL;TYPE=fax:1", "TEL;TYPE=fax,work:2"}));
    EXPECT_EQ(result.status, ContactImportStatus::StoppedAtEntryLimit);
    EXPECT_EQ(result.messageId, kMessageEntryLimit);
    // The first fax number takes the last place, and the second stops the import with the
    // entry-limit status. Since one entry was written, a save is still due.
    EXPECT_EQ(result.written, 1u);
    EXPECT_TRUE(result.saveInPlace());
}

}  // namespace
