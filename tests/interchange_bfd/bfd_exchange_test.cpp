// The fax data file against the real store library, loaded by name.
#include "zentorix/interchange/bfd/bfd_exchange.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../interchange_phonebook_import/import_test_support.h"
#include "zentorix/interchange/bfd/bfd_format.h"
#include "zentorix/interchange/bfd/bfd_summary.h"
#include "zentorix/interchange/csv/csv_import.h"
#include "zentorix/language/language_module.h"
#include "zentorix/interchange/phonebook_import/phonebook_import.h"

using namespace zentorix;
using namespace zentorix::interchange;
using namespace zentorix::interchange::bfd;
using namespace zentorix::import_testing;

namespace {

// The texts of a language module as built beside the tests.
TextLookup moduleTexts(const char* name) {
    // One module per name for the whole test process; a failed load leaves a null entry, and its
    // lookup then returns empty strings.
    static std::map<std::string, std::shared_ptr<language::LanguageModule>> loaded;
    auto& module = loaded[name];
    if (!module) {
        auto made = language::LanguageModule::load(QString::fromLatin1(name), QStringLiteral(ZENTORIX_MODULE_DIR));
        EXPECT_TRUE(made.has_value()) << name;
        if (made) module = std::make_shared<language::LanguageModule>(std::move(*made));
    }
    std::shared_ptr<language::LanguageModule> kept = module;
    // The lambda holds its own shared_ptr, so the texts stay valid however long the lookup is
    // kept.
    return [kept](int id) { return kept ? kept->text(id) : QString(); };
}
TextLookup englishTexts() {
    return moduleTexts("LexpakEG");
}
TextLookup japaneseTexts() {
    return moduleTexts("LexpakJP");
}

// A file written from the layout by hand: marker, one byte, then records.
std::string f(std::string_view text) {
    // Each field ends with byte 0x03.
    return std::string(text) + '\x03';
}

std::string file(const std::vector<std::string>& records) {
    // The file opens with the marker line; records follow with no separator between them.
    std::string bytes = "TOLVANEX_FAX_DATA_FILE_2000\n";
    for (const std::string& record : records) bytes += record;
    return bytes;
}

// Fields 1 to 6 of an individual: name, fax, company, unused, e-mail, memo.
std::string head(std::string_view name, std::string_view fax, std::string_view company = "",
                 std::string_view email = "", std::string_view memo = "") {
    // The fourth field is always written empty.
    return f(name) + f(fax) + f(company) + f("") + f(email) + f(memo);
}

std::string plainEntry(std::string_view name, std::string_view fax, std::string_view commMode = "0") {
    // Records open with 0x01 and close with 0x04. After the head come the detail kind "0", three
    // more fields and the communication mode, then the empty mailbox number and mailbox password.
    return "\x01" + head(name, fax) + f("0") + f("") + f("") + f("0") + f(commMode) + f("") + f("") + "\x04";
}

std::string secureEntry(std::string_view name, std::string_view fax, std::string_view box, std::string_view password,
                        std::string_view fCode = "", std::string_view pCode = "") {
    // The F code and P code fields are written only when one of them is set, so a record without
    // codes ends right after the password field.
    std::string codes = fCode.empty() && pCode.empty() ? "" : f(fCode) + f(pCode);
    return "\x01" + head(name, fax) + f("4") + f("") + f("") + f("") + f("0") + f(box) + f(password) + codes + "\x04";
}

std::string group(std::string_view name, const std::vector<std::pair<std::string, std::string>>& members) {
    // Group records open with 0x02 and list each member as a name field followed by a fax field.
    std::string record = "\x02" + f(name);
    for (const auto& [memberName, fax] : members) record += f(memberName) + f(fax);
    return record + "\x04";
}

// freshPhonebook swaps in an empty phonebook wherever a later import must not meet entries made
// earlier in the test.
class BfdStore : public StoreTest {
protected:
    // Imports through importBfd with sealing material (the test material unless one is given), the
    // line type for fax numbers that carry none, and the fixture's writer version.
    BfdImportResult import(std::string_view bytes, const RunKeyMaterial* material = &testMaterial(),
                           std::uint8_t unmarkedLineType = 0) {
        BfdImportOptions options;
        options.sealWith = material;
        options.unmarkedLineType = unmarkedLineType;
        options.writerVersion = kVersion;
        return importBfd(api(), bytes, options);
    }
    // Linear search over the listed entries; an absent name fails the test and returns 0.
    std::uint16_t idNamed(std::string_view name) {
        for (std::uint16_t id : listedIndividuals()) {
            if (read(id).name == name) return id;
        }
        ADD_FAILURE() << "no entry named " << name;
        return 0;
    }
    // Closes this phonebook and opens a new, empty one.
    void freshPhonebook(const char* name) {
        ASSERT_EQ(api().TL_closeDataBase(1, kVersion), 0);
        ASSERT_EQ(api().TL_createDataBase(store.path(name).c_str()), 0);
    }
};

// The file has no line type: every fax number takes the Import defaults'.
TEST_F(BfdStore, FaxNumbersTakeTheLineTypeOfTheImportDefaults) {
    // Each line type gets its own new phonebook, so the second pass does not meet the first pass's
    // entries as duplicates.
    for (std::uint8_t lineType : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(int(lineType));
        freshPhonebook(lineType == 0 ? "outside.kdt2" : "extension.kdt2");
        BfdImportResult result = import(file({plainEntry("Sato", "0311"), plainEntry("Kato", "0322")}),
                                        &testMaterial(), lineType);
        ASSERT_EQ(result.entriesAdded, 2u);
        EXPECT_EQ(read(idNamed("Sato")).lineType, lineType);
        EXPECT_EQ(read(idNamed("Kato")).lineType, lineType);
    }
}

TEST_F(BfdStore, HandWrittenFileImportsEveryFieldOfTheLayout) {
    // Kind "4" in the file is stored as detailKind 1 and kind "1" as detailKind 2; the secure
    // entry's mode "2" is stored as commMode 1.
    const std::string bytes = file({
        "\x01" + head("Tanaka", "0312345678", "Acme", "t@example.com", "call first") + f("4") + f("") + f("") + f("") +
            f("2") + f("123") + f("1234") + f("55") + f("9876") + "\x04",
        "\x01" + head("Relay Co", "0456") + f("1") + f("1") + f("12") + f("2") + f("005,#3") + f("07") + f("1") +
            f("") + f("") + "\x04",
        plainEntry("", "0999"),
        group("Team", {{"Tanaka", "0312345678"}, {"Nobody", "000"}, {"Relay Co", "0456"}, {"Tanaka", "0312345678"}}),
    });
    BfdImportResult result = import(bytes);
    EXPECT_EQ(result.status, BfdImportStatus::Completed);
    EXPECT_EQ(result.entriesAdded, 3u);
    EXPECT_EQ(result.groupsAdded, 1u);
    EXPECT_EQ(result.refused, 0u);
    // Both the mailbox password and the P code of the secure entry are plain here, so both are
    // sealed during import.
    EXPECT_EQ(result.passwordsSealed, 2u);
    EXPECT_EQ(result.membersDropped, 2u);  // nobody of that name, and a repeat
    // The entry with an empty name takes its fax number as name, which adds the one message.
    EXPECT_EQ(result.messages, (std::vector<ImportMessage>{{kMessageNamesFromFax, 0, 0}}));

    KojinRecord secure = read(idNamed("Tanaka"));
    EXPECT_STREQ(secure.faxNumber, "0312345678");
    EXPECT_STREQ(secure.affiliation, "Acme");
    EXPECT_STREQ(secure.email, "t@example.com");
    EXPECT_STREQ(secure.memo, "call first");
    EXPECT_EQ(secure.detailKind, 1);
    EXPECT_EQ(secure.commMode, 1);
    EXPECT_STREQ(secure.boxId, "123");
    EXPECT_EQ(opened(secure.boxPassword), "1234");
    EXPECT_STREQ(secure.fCode, "55");
    EXPECT_EQ(opened(secure.pCode), "9876");
    EXPECT_EQ(secure.favourite, 0);
    // Entries made by import carry today's registration date.
    EXPECT_EQ(secure.regYear, csv::registrationDateToday().first);

    KojinRecord relay = read(idNamed("Relay Co"));
    EXPECT_EQ(relay.detailKind, 2);
    EXPECT_EQ(relay.relayPrint, 1);
    EXPECT_STREQ(relay.relayId, "12");
    EXPECT_STREQ(relay.broadcastNumbers, "05,#3");  // the second relay number is skipped
    EXPECT_EQ(relay.commMode, 2);
    EXPECT_STREQ(relay.boxPassword, "");

    EXPECT_STREQ(read(idNamed("0999")).faxNumber, "0999");

    ASSERT_EQ(listedGroups().size(), 1u);
    // Members keep file order; the unknown name and the second Tanaka are dropped.
    EXPECT_EQ(memberNames(listedGroups()[0]), (std::vector<std::string>{"Tanaka", "Relay Co"}));
}

TEST_F(BfdStore, ExportThenImportKeepsEntriesGroupsPasswordsModesAndRelaySettings) {
    std::vector<KojinRecord> records;
    KojinRecord secure = person("Box Office", "box", "052-1111");
    secure.detailKind = 1;
    secure.commMode = 1;
    put(secure.boxId, "321");
    put(secure.boxPassword, sealed("4321"));
    put(secure.fCode, "12");
    put(secure.pCode, sealed("55556666"));
    records.push_back(secure);
    KojinRecord relay = person("Relay Station", "relay", "06-0000-1111");
    relay.detailKind = 2;
    relay.commMode = 2;
    relay.relayPrint = 1;
    put(relay.relayId, "7");
    put(relay.broadcastNumbers, "1,2,#3");
    records.push_back(relay);
    KojinRecord plain = person(csv_testing::sjis("山田太郎"), "", "03-1234-5678");
    put(plain.affiliation, "Yamada Shoji");
    put(plain.email, "yamada@example.com");
    put(plain.memo, "a memo");
    records.push_back(plain);
    KojinRecord onlyPCode = person("P Only", "p", "011-222");
    put(onlyPCode.pCode, sealed("1"));
    records.push_back(onlyPCode);
    // A secure entry with a mailbox but no password; its empty field must stay empty.
    KojinRecord noPassword = person("Secure Empty", "s", "011-333");
    noPassword.detailKind = 1;
    put(noPassword.boxId, "9");
    records.push_back(noPassword);

    std::vector<std::uint16_t> ids;
    for (const KojinRecord& record : records) ids.push_back(write(record));
    // The group lists its members out of entry order, so the test checks that order is kept.
    ids.push_back(writeGroup("Everyone", "everyone", {ids[2], ids[0], ids[1]}));
    BfdExportResult exported = exportBfd(api(), ids);
    ASSERT_EQ(exported.status, BfdExportStatus::Completed);
    // Six records: five entries and the group.
    EXPECT_EQ(exported.written, 6u);
    EXPECT_FALSE(exported.blockFull());

    freshPhonebook("copy.kdt2");
    BfdImportResult result = import(exported.bytes);
    EXPECT_EQ(result.status, BfdImportStatus::Completed);
    EXPECT_EQ(result.entriesAdded, 5u);
    EXPECT_EQ(result.groupsAdded, 1u);
    EXPECT_EQ(result.passwordsLeftOut, 0u);
    EXPECT_EQ(result.passwordsSealed, 0u);  // sealed texts come back as they were
    EXPECT_TRUE(result.messages.empty());

    const std::vector<std::uint16_t> imported = listedIndividuals();
    ASSERT_EQ(imported.size(), records.size());
    // The new phonebook lists entries in the order they were imported, which is the order they
    // were written, so records[i] pairs with imported[i].
    for (std::size_t i = 0; i < records.size(); ++i) {
        const KojinRecord& want = records[i];
        const KojinRecord got = read(imported[i]);
        EXPECT_STREQ(got.name, want.name) << i;
        EXPECT_STREQ(got.faxNumber, want.faxNumber) << i;
        EXPECT_STREQ(got.affiliation, want.affiliation) << i;
        EXPECT_STREQ(got.email, want.email) << i;
        EXPECT_STREQ(got.memo, want.memo) << i;
        EXPECT_EQ(got.detailKind, want.detailKind) << i;
        EXPECT_EQ(got.commMode, want.commMode) << i;
        EXPECT_EQ(got.relayPrint, want.relayPrint) << i;
        EXPECT_STREQ(got.relayId, want.relayId) << i;
        EXPECT_STREQ(got.broadcastNumbers, want.broadcastNumbers) << i;
        EXPECT_STREQ(got.boxId, want.boxId) << i;
        EXPECT_STREQ(got.boxPassword, want.boxPassword) << i;
        EXPECT_STREQ(got.fCode, want.fCode) << i;
        EXPECT_STREQ(got.pCode, want.pCode) << i;
    }
    EXPECT_EQ(opened(read(imported[0]).boxPassword), "4321");
    EXPECT_EQ(opened(read(imported[0]).pCode), "55556666");
    ASSERT_EQ(listedGroups().size(), 1u);
    EXPECT_STREQ(groupData(listedGroups()[0]).name, "Everyone");
    // Group members map to the new ids and keep their order.
    EXPECT_EQ(memberIds(listedGroups()[0]), (std::vector<std::uint16_t>{imported[2], imported[0], imported[1]}));
}

TEST_F(BfdStore, AFullBlockHoldsWholeRecordsOnlyAndCountsTheEntriesLeftOut) {
    std::vector<std::uint16_t> ids;
    // 400 entries with long texts are more than one block holds.
    for (int i = 0; i < 400; ++i) {
        const std::string n = std::to_string(i);
        KojinRecord record = person("Name " + n + std::string(30, 'n'), "r", "03-" + n + std::string(30, '1'));
        put(record.affiliation, std::string(80, 'c'));
        put(record.email, std::string(100, 'e'));
        put(record.memo, std::string(64, 'm'));
        ids.push_back(write(record));
    }
    BfdExportResult exported = exportBfd(api(), ids);
    EXPECT_EQ(exported.status, BfdExportStatus::Completed);
    EXPECT_LE(exported.bytes.size(), kBlockSize);
    EXPECT_TRUE(exported.blockFull());
    // Each entry is either written or counted as not fitting.
    EXPECT_EQ(exported.written + exported.notFitting, ids.size());
    EXPECT_GT(exported.written, 200u);
    // The block ends on a record end byte, so no record is cut.
    EXPECT_EQ(exported.bytes.back(), kRecordEnd);

    // The reader walks the exported block record by record, as an import would.
    BfdReader reader(exported.bytes, 932);
    BfdIndividual entry;
    std::size_t records = 0;
    while (reader.nextIndividual(entry)) {
        // Names are cut to 30 bytes on export, while the 64-byte memo comes back whole.
        EXPECT_EQ(std::string(entry.record.name),
                  ("Name " + std::to_string(records) + std::string(30, 'n')).substr(0, 30));
        EXPECT_EQ(std::string(entry.record.memo), std::string(64, 'm'));
        ++records;
    }
    EXPECT_EQ(records, exported.written);
    EXPECT_EQ(reader.brokenIndividuals(), 0u);
}

TEST_F(BfdStore, ATruncatedLastRecordIsLeftOutAndCounted) {
    const std::string first = plainEntry("First", "01");
    const std::string second = secureEntry("Second", "02", "5", "1234", "7", "8");
    const std::string last = plainEntry("Last", "03");
    // The cuts keep only the opening 0x01, the first 7 bytes, or all but the last 3 or last 1
    // bytes; the last cut loses just the closing 0x04.
    const std::size_t cuts[] = {1, 7, last.size() - 3, last.size() - 1};
    for (std::size_t cut : cuts) {
        freshPhonebook(("cut" + std::to_string(cut) + ".kdt2").c_str());
        BfdImportResult result = import(file({first, second, last.substr(0, cut)}));
        EXPECT_EQ(result.status, BfdImportStatus::Completed) << cut;
        // The two whole records before the cut are imported and the cut one is counted as refused.
        EXPECT_EQ(result.entriesAdded, 2u) << cut;
        EXPECT_EQ(result.refused, 1u) << cut;
        EXPECT_EQ(listedIndividuals().size(), 2u) << cut;
    }
}

TEST_F(BfdStore, EmptyShortAndForeignFilesChangeNothing) {
    const std::string marker = "TOLVANEX_FAX_DATA_FILE_2000";
    const ImportMessage nothing{toInt(StringId::NothingToImport), 0, 0};
    struct Case {
        std::string bytes;
        BfdImportStatus status;
        std::vector<ImportMessage> messages;
        std::size_t refused;
    };
    // All cases go into one phonebook. A marker followed by no record start is Empty with a
    // NothingToImport message, and a wrong or shortened marker is NotBfdFile without a message. A
    // lone 0x01 after the marker is a record cut at its start and is refused.
    const Case cases[] = {
        {"", BfdImportStatus::Empty, {nothing}, 0},
        {marker, BfdImportStatus::Empty, {nothing}, 0},
        {marker + "\n", BfdImportStatus::Empty, {nothing}, 0},
        {marker + "\nno records here", BfdImportStatus::Empty, {nothing}, 0},
        {"TOLVANEX", BfdImportStatus::NotBfdFile, {}, 0},
        {"TOLVANEX_FAX_DATA_FILE_200", BfdImportStatus::NotBfdFile, {}, 0},
        {"TOLVANEX_FAX_DATA_FILE_2001\n\x01", BfdImportStatus::NotBfdFile, {}, 0},
        {"BEGIN:VCARD\r\nEND:VCARD\r\n", BfdImportStatus::NotBfdFile, {}, 0},
        {marker + "\n\x01", BfdImportStatus::Completed, {}, 1},  // a record cut at its start
        {file({plainEntry("", "")}), BfdImportStatus::Completed, {}, 1},  // no name and no fax number
        {file({"\x02" + f("Team") + "\x04"}), BfdImportStatus::Completed, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        BfdImportResult result = import(c.bytes);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.entriesAdded, 0u);
        EXPECT_EQ(result.messages, c.messages);
        EXPECT_EQ(result.refused, c.refused);
    }
    // Only the group of the last file was made; no entry was.
    EXPECT_TRUE(listedIndividuals().empty());
    EXPECT_EQ(listedGroups().size(), 1u);
}

TEST_F(BfdStore, ARecordWithNeitherNameNorFaxNumberIsRefusedAndCounted) {
    // The first record is refused, the second takes its fax number as name, and the third is kept.
    BfdImportResult result = import(file({plainEntry("", ""), plainEntry("", "0999"), plainEntry("Kept", "01")}));
    EXPECT_EQ(result.entriesAdded, 2u);
    EXPECT_EQ(result.refused, 1u);
    // namesFromFax counts entries whose name was taken from the fax number.
    EXPECT_EQ(result.namesFromFax, 1u);
    EXPECT_EQ(listedIndividuals().size(), 2u);
    for (std::uint16_t id : listedIndividuals()) EXPECT_STRNE(read(id).name, "");
}

// What the entry sheet refuses, the file does not bring in either: a name of
// spaces only, or an address of spaces only.
TEST_F(BfdStore, AnEntryWithABlankNameOrABlankAddressIsRefusedAndCounted) {
    // A name or address of spaces only counts as blank, as does an empty address.
    BfdImportResult result = import(file({plainEntry("   ", "0311"), plainEntry("No number", ""),
                                          plainEntry("Spaces", "   "), plainEntry("Kept", "P,0311")}));
    EXPECT_EQ(result.entriesAdded, 1u);
    EXPECT_EQ(result.refused, 3u);
    ASSERT_EQ(listedIndividuals().size(), 1u);
    EXPECT_STREQ(read(listedIndividuals().front()).name, "Kept");
}

TEST_F(BfdStore, ControlBytesInImportedTextsBecomeSpaces) {
    // The name holds three control bytes (line feed, BEL and ESC), and the fax number ends with
    // DEL.
    const std::string name = "Ctl\nName\x07\x1b[31m";
    BfdImportResult result =
        import(file({"\x01" + head(name, "01\x7f", "Co\r", "", "memo\x1f") + f("0") + f("") + f("") + f("0") +
                         f("0") + f("") + f("") + "\x04",
                     group("G\x1b", {{name, "01\x7f"}})}));
    EXPECT_EQ(result.entriesAdded, 1u);
    // The count is per text, not per byte: the name's three control bytes count once.
    EXPECT_EQ(result.controlBytesReplaced, 5u);  // name, fax, company, memo and the group name
    const KojinRecord stored = read(listedIndividuals().at(0));
    // Each control byte becomes one space, so the text keeps its length.
    EXPECT_STREQ(stored.name, "Ctl Name  [31m");
    EXPECT_STREQ(stored.faxNumber, "01 ");
    EXPECT_STREQ(stored.affiliation, "Co ");
    EXPECT_STREQ(stored.memo, "memo ");
    ASSERT_EQ(listedGroups().size(), 1u);
    EXPECT_STREQ(groupData(listedGroups()[0]).name, "G ");
    // The member is found under its cleaned name and number.
    EXPECT_EQ(memberIds(listedGroups()[0]), listedIndividuals());
}

TEST_F(BfdStore, PasswordsAreStoredSealedOrLeftOut) {
    const std::string truncatedEnvelope = sealed("1234").substr(0, 640);
    struct Case {
        std::string value;
        std::string plain;  // what the stored text opens to; empty: nothing stored
        std::size_t sealedNow;
        std::size_t leftOut;
    };
    // Mailbox passwords may be at most 4 bytes long, and the limit also applies to the plain
    // length of a sealed value.
    const Case cases[] = {
        {sealed("1234"), "1234", 0, 0},  // taken at full length, not cut to 16 bytes
        {"1234", "1234", 1, 0},          // plain: sealed before it is stored
        {sealed("12345"), "", 0, 1},     // sealed, but longer than a mailbox password
        {"12345", "", 0, 1},             // plain and too long
        {truncatedEnvelope, "", 0, 1},   // broken envelope: neither sealed nor a password
        {"", "", 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "Entry " + std::to_string(n++);
        // Each case imports into the same phonebook under its own name and fax number, so none is
        // taken as a duplicate.
        BfdImportResult result = import(file({secureEntry(name, "0" + name, "1", c.value)}));
        EXPECT_EQ(result.entriesAdded, 1u) << name;
        EXPECT_EQ(result.passwordsSealed, c.sealedNow) << name;
        EXPECT_EQ(result.passwordsLeftOut, c.leftOut) << name;
        const KojinRecord stored = read(idNamed(name));
        if (c.plain.empty()) {
            EXPECT_STREQ(stored.boxPassword, "") << name;
        } else {
            EXPECT_EQ(opened(stored.boxPassword), c.plain) << name;
        }
    }
    // A P code may be up to 20 characters long.
    BfdImportResult codes = import(file({secureEntry("Codes", "09", "1", "", "1", std::string(20, '2')),
                                         secureEntry("Long", "08", "1", "", "1", sealed(std::string(21, '3')))}));
    // The 20-character plain P code is sealed; the sealed 21-character one is over the limit and
    // left out.
    EXPECT_EQ(codes.passwordsSealed, 1u);
    EXPECT_EQ(codes.passwordsLeftOut, 1u);
    EXPECT_EQ(opened(read(idNamed("Codes")).pCode), std::string(20, '2'));
    EXPECT_STREQ(read(idNamed("Long")).pCode, "");
}

TEST_F(BfdStore, APlainPasswordThatCannotBeSealedIsLeftOutNotStoredInTheClear) {
    RunKeyMaterial notReady;
    // Material that is not ready cannot seal, so both plain codes are dropped while the other
    // secure fields are kept.
    BfdImportResult result = import(file({secureEntry("Clear", "01", "2", "1234", "3", "5678")}), &notReady);
    EXPECT_EQ(result.entriesAdded, 1u);
    EXPECT_EQ(result.passwordsLeftOut, 2u);
    const KojinRecord stored = read(idNamed("Clear"));
    EXPECT_STREQ(stored.boxPassword, "");
    EXPECT_STREQ(stored.pCode, "");
    // The mailbox number and the F code are stored as given.
    EXPECT_STREQ(stored.boxId, "2");
    EXPECT_STREQ(stored.fCode, "3");
}

TEST_F(BfdStore, GroupMembersThatDuplicateExistingEntriesPointAtThem) {
    // An entry already in the phonebook with the same name and fax number as the file's Tanaka.
    const std::uint16_t existing = write(person("Tanaka", "", "0312345678"));
    // The file repeats Suzuki, and the group names each member twice.
    const std::string bytes = file({plainEntry("Tanaka", "0312345678"), plainEntry("Suzuki", "0611112222"),
                                    plainEntry("Suzuki", "0611112222"),
                                    group("Pair", {{"Suzuki", "0611112222"},
                                                   {"Tanaka", "0312345678"},
                                                   {"Suzuki", "0611112222"},
                                                   {"Tanaka", "0312345678"}})});
    BfdImportResult result = import(bytes);
    EXPECT_EQ(result.entriesAdded, 1u);
    // Tanaka matches the stored entry and the second Suzuki matches the first; matched entries are
    // not added again.
    EXPECT_EQ(result.duplicates, 2u);
    EXPECT_EQ(result.membersDropped, 2u);
    ASSERT_EQ(listedGroups().size(), 1u);
    // Members resolve to the matched entries and appear once each, in file order.
    EXPECT_EQ(memberIds(listedGroups()[0]), (std::vector<std::uint16_t>{idNamed("Suzuki"), existing}));

    // The same file again adds nothing, the group included.
    BfdImportResult again = import(bytes);
    EXPECT_EQ(again.entriesAdded, 0u);
    EXPECT_EQ(again.groupsAdded, 0u);
    // The group is recognised as already present and counted, not added.
    EXPECT_EQ(again.groupDuplicates, 1u);
}

TEST_F(BfdStore, ControlBytesInTextsAndAPCodeWithoutFCodeSurviveTheExport) {
    KojinRecord record = person("Ctl", "", "01");
    // Bytes 0x02 and 0x04 open a group and close a record in the format, so the export must not
    // write them raw.
    put(record.memo,
        "a\x02"
        "b\x04"
        "c");
    put(record.pCode, sealed("77"));
    const std::uint16_t id = write(record);
    BfdExportResult exported = exportBfd(api(), {id});
    freshPhonebook("copy.kdt2");
    BfdImportResult result = import(exported.bytes);
    EXPECT_EQ(result.entriesAdded, 1u);
    EXPECT_EQ(result.refused, 0u);
    const KojinRecord back = read(idNamed("Ctl"));
    // The two format bytes come back as spaces, so the record was neither split nor ended early.
    EXPECT_STREQ(back.memo, "a b c");
    EXPECT_STREQ(back.fCode, "");
    EXPECT_STREQ(back.pCode, record.pCode);
}

TEST_F(BfdStore, PlainPasswordsOfAnOldFormatPhonebookAreSealedOnExport) {
    // An old-format phonebook keeps its passwords plain in the record.
    KojinRecord record = person("Old Box", "", "0301");
    record.detailKind = 1;
    put(record.boxId, "7");
    put(record.boxPassword, "9731");
    put(record.fCode, "44");
    put(record.pCode, "86420864");
    KojinRecord alreadySealed = person("New Box", "", "0302");
    alreadySealed.detailKind = 1;
    put(alreadySealed.boxPassword, sealed("5555"));
    const std::vector<std::uint16_t> ids{write(record), write(alreadySealed)};

    BfdExportOptions options;
    // With material, the export seals each plain value and passes already sealed ones through.
    options.sealWith = &testMaterial();
    BfdExportResult exported = exportBfd(api(), ids, options);
    EXPECT_EQ(exported.passwordsSealed, 2u);
    EXPECT_EQ(exported.passwordsNotSealed, 0u);
    // No plain digit string may appear anywhere in the file.
    EXPECT_EQ(exported.bytes.find("9731"), std::string::npos);
    EXPECT_EQ(exported.bytes.find("86420864"), std::string::npos);
    BfdReader reader(exported.bytes, 932);
    BfdIndividual entry;
    ASSERT_TRUE(reader.nextIndividual(entry));
    EXPECT_EQ(opened(entry.boxPassword), "9731");
    EXPECT_EQ(opened(entry.pCode), "86420864");
    ASSERT_TRUE(reader.nextIndividual(entry));
    EXPECT_EQ(entry.boxPassword, std::string(alreadySealed.boxPassword));  // a sealed value passes as stored

    // Without material nothing can be sealed: the values are left out and counted.
    BfdExportResult unsealed = exportBfd(api(), ids);
    // Both plain values of the old record are counted as not sealed.
    EXPECT_EQ(unsealed.passwordsNotSealed, 2u);
    EXPECT_EQ(unsealed.bytes.find("9731"), std::string::npos);
    EXPECT_EQ(unsealed.bytes.find("86420864"), std::string::npos);
    // The English summary names the count of passwords that could not be sealed.
    EXPECT_TRUE(bfdExportSummary(englishTexts(), unsealed, "out.bfd").join("\n").contains("2 passwords could not"));
}

TEST_F(BfdStore, AGroupMemberNamingAMissingEntryIsSkippedAndTheRestKept) {
    const std::uint16_t a = write(person("Alpha", "", "01"));
    const std::uint16_t b = write(person("Beta", "", "02"));
    // 77 was never written: a damaged group or one from another program names it.
    const std::uint16_t team = writeGroup("Team", "", {a, 77, b});
    BfdExportResult exported = exportBfd(api(), {a, b, team});
    EXPECT_EQ(exported.status, BfdExportStatus::Completed);
    // The missing member is skipped and counted, and the rest of the group is written exactly as
    // if it had only two members.
    EXPECT_EQ(exported.membersSkipped, 1u);
    EXPECT_EQ(exported.bytes, file({plainEntry("Alpha", "01"), plainEntry("Beta", "02"),
                                    group("Team", {{"Alpha", "01"}, {"Beta", "02"}})}));
}

TEST_F(BfdStore, AnFCodeAloneIsWrittenWithoutAnEmptyPCodeField) {
    KojinRecord fOnly = person("F Only", "", "01");
    put(fOnly.fCode, "12");
    KojinRecord pOnly = person("P Only", "", "02");
    put(pOnly.pCode, sealed("34"));
    BfdExportResult exported = exportBfd(api(), {write(fOnly), write(pOnly)});
    const std::string tail = f("0") + f("") + f("");  // comm. mode, mailbox number, mailbox password
    // The F code is the last field, with no empty P code after it.
    EXPECT_NE(exported.bytes.find(tail + f("12") + "\x04"), std::string::npos);
    // A P code without an F code keeps its empty F code field in front.
    EXPECT_NE(exported.bytes.find(tail + f("") + f(pOnly.pCode) + "\x04"), std::string::npos);
    freshPhonebook("copy.kdt2");
    import(exported.bytes);
    EXPECT_STREQ(read(idNamed("F Only")).fCode, "12");
    EXPECT_STREQ(read(idNamed("F Only")).pCode, "");
    EXPECT_STREQ(read(idNamed("P Only")).fCode, "");
    EXPECT_STREQ(read(idNamed("P Only")).pCode, pOnly.pCode);
}

TEST_F(BfdStore, ReImportingTheExportIntoTheSamePhonebookAddsNothing) {
    // Fields the format does not carry, or carries cut, make no new entry.
    KojinRecord longName = person("A name far longer than thirty bytes", csv_testing::sjis("よみ"), "03-1111-2222");
    put(longName.telNumber, "03-9999");
    put(longName.affiliation, std::string(70, 'c'));
    // An entry whose fax number is an e-mail address, with addressType 1.
    KojinRecord ipFax = person("Desk", "desk", "fax@example.com");
    ipFax.addressType = 1;
    KojinRecord plain = person(csv_testing::sjis("山田太郎"), csv_testing::sjis("やまだ"), "06-1234");
    std::vector<std::uint16_t> ids{write(longName), write(ipFax), write(plain)};
    ids.push_back(writeGroup("A group name longer than thirty-one bytes", "reading", {ids[0], ids[2]}));
    ids.push_back(writeGroup("Empty", "", {}));
    // A damaged group listing a member twice goes out and comes back as itself.
    ids.push_back(writeGroup("Twice", "", {ids[1], ids[1], ids[2]}));
    BfdExportResult exported = exportBfd(api(), ids);
    ASSERT_EQ(exported.written, ids.size());
    EXPECT_EQ(exported.textsCut, 2u);       // the entry with the long name and company, the group name
    EXPECT_EQ(exported.fieldsDropped, 3u);  // readings and the voice number

    const std::size_t before = listed().size();
    // Re-importing into the same phonebook must match every record to what is already there.
    BfdImportResult again = import(exported.bytes);
    EXPECT_EQ(again.entriesAdded, 0u);
    EXPECT_EQ(again.groupsAdded, 0u);
    // Every entry and group matches its original despite the cut and dropped fields.
    EXPECT_EQ(again.duplicates, 3u);
    EXPECT_EQ(again.groupDuplicates, 3u);
    EXPECT_EQ(listed().size(), before);

    // Into an empty phonebook every field the format carries comes back.
    freshPhonebook("copy.kdt2");
    BfdImportResult copied = import(exported.bytes);
    EXPECT_EQ(copied.entriesAdded, 3u);
    EXPECT_EQ(copied.groupsAdded, 3u);
    // The name comes back cut to 30 bytes and the company cut to 59.
    EXPECT_STREQ(read(idNamed("A name far longer than thirty ")).affiliation, std::string(59, 'c').c_str());
    EXPECT_STREQ(read(idNamed("Desk")).faxNumber, "fax@example.com");
    EXPECT_STREQ(read(idNamed(csv_testing::sjis("山田太郎"))).faxNumber, "06-1234");
}

TEST(BfdSummary, SaysTheFileTheCountsAndEachLossOnce) {
    BfdExportResult result;
    result.written = 570;
    // Written plus not fitting is 9999, the total the second line names.
    result.notFitting = 9429;
    result.textsCut = 12;
    result.fieldsDropped = 300;
    const QStringList lines = bfdExportSummary(englishTexts(), result, "/tmp/book.bfd");
    // One line for the file and one for each kind of loss: the full block, cut texts and dropped
    // fields.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "570 entries were written to /tmp/book.bfd.");
    EXPECT_TRUE(lines[1].contains("570 of 9999 entries were written, 9429 were left out")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("12 ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains("reading")) << lines[3].toStdString();
    const QStringList japanese = bfdExportSummary(japaneseTexts(), result, "/tmp/book.bfd");
    ASSERT_EQ(japanese.size(), 4);
    // The Japanese module words the same counts in its own order.
    EXPECT_TRUE(japanese[1].contains(QString::fromUtf8("9999件のうち570件"))) << japanese[1].toStdString();

    BfdExportResult whole;
    whole.written = 3;
    // With no losses, the summary is the file line alone.
    EXPECT_EQ(bfdExportSummary(englishTexts(), whole, "x.bfd"), QStringList{"3 entries were written to x.bfd."});
}

TEST_F(BfdStore, AStoreFailureStopsTheExportWithTheBlockGatheredSoFar) {
    const std::uint16_t first = write(person("First", "", "01"));
    // Id 77 was never written, so reading the second id fails and nothing after it is written.
    BfdExportResult exported = exportBfd(api(), {first, 77, write(person("Never", "", "02"))});
    EXPECT_EQ(exported.status, BfdExportStatus::StoreFailed);
    EXPECT_EQ(exported.message, (ImportMessage{kMessageExportFailed, kExportOperation, 61}));
    EXPECT_EQ(exported.written, 1u);
    EXPECT_EQ(exported.bytes, file({plainEntry("First", "01")}));
}

TEST(BfdFile, ReadsOnlyTheFirstBlockAndWritesTheBytesInOneGo) {
    csv_testing::StoreFixture fixture;
    const std::string path = fixture.path("big.bfd");
    // 100 bytes more than one block.
    std::string bytes(kBlockSize + 100, 'x');
    ASSERT_TRUE(writeBfdFile(path, bytes));
    std::optional<std::string> back = readBfdFile(path);
    ASSERT_TRUE(back);
    // Reading stops at one block even though the file is longer.
    EXPECT_EQ(back->size(), kBlockSize);
    // A missing file gives nullopt.
    EXPECT_FALSE(readBfdFile(fixture.path("missing.bfd")));
}

}  // namespace
