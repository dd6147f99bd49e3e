// Import and export against the real store library, loaded by name.
#include "zentorix/interchange/csv/csv_import.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <map>
#include <random>

#include "csv_test_support.h"
#include "zentorix/interchange/csv/csv_commands.h"
#include "zentorix/interchange/csv/csv_export.h"
#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::interchange::csv;
using namespace zentorix::csv_testing;

namespace {

// Single writer version used for every import, group write and database close here, so the store
// always sees the same value.
constexpr std::uint16_t kVersion = 0x5100;

// The template deduces N from the array itself, so one helper fills any fixed-size text field of
// either record type without a separate length argument.
template <std::size_t N>
void put(char (&field)[N], std::string_view text) {
    setField(field, text);
}

// Value-initialisation zeroes the whole record, so every field not set here reads as empty text or
// 0; regMonthDay packs 3 into the high byte and 4 into the low byte (3 * 256 + 4 = 772).
KojinRecord person(std::string_view name, std::string_view reading, std::string_view fax) {
    KojinRecord record{};
    record.regYear = 2020;
    record.regMonthDay = 3 * 256 + 4;
    put(record.name, name);
    put(record.reading, reading);
    put(record.faxNumber, fax);
    return record;
}

// Each test starts from a fresh, empty database at the fixture's path; an ASSERT failing inside
// SetUp stops that test before its body runs.
class CsvStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.loaded) << store.library.error().toStdString();
        ASSERT_EQ(api().TL_createDataBase(store.path("book.kdt2").c_str()), 0);
    }
    const core::StoreApi& api() { return store.api(); }

    // Returns the id the store reports; if the write fails, EXPECT records the failure and the
    // returned id stays 0.
    std::uint16_t write(KojinRecord record) {
        std::uint16_t id = 0;
        EXPECT_EQ(api().TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        return id;
    }
    // Passes the member count together with the vector's data pointer; an empty vector gives a
    // count of 0, which makes a group with no members.
    std::uint16_t writeGroup(std::string_view name, std::string_view reading, std::vector<std::uint16_t> members) {
        GroupRecord record{};
        record.regYear = 2020;
        put(record.name, name);
        put(record.reading, reading);
        std::uint16_t id = 0;
        EXPECT_EQ(api().TL_writeGroup(&record, &id, static_cast<std::uint16_t>(members.size()), members.data(),
                                      kVersion, 1, 0),
                  0);
        return id;
    }
    std::vector<std::uint16_t> listed() { return store.listed(); }
    // Options are taken by value and writerVersion is always overwritten, so every import in these
    // tests writes with kVersion whatever the caller set.
    CsvImportResult import(std::string_view file, CsvImportOptions options = {}) {
        options.writerVersion = kVersion;
        return importCsv(api(), file, options, textFor);
    }
    KojinRecord read(std::uint16_t id) { return store.read(id); }
    std::vector<std::string> memberNames(std::uint16_t group) { return store.memberNames(group); }
    GroupRecord groupData(std::uint16_t group) { return store.groupData(group); }

    StoreFixture store;
};

// What an export keeps of an entry: everything but the date, the favourites
// list and the passwords.
std::string exported(const KojinRecord& r) {
    // Joins the kept fields with '|' so that a mismatch in any one of them shows up in the gtest
    // message; numeric fields go through to_string and char arrays are read up to their first NUL.
    return std::string(r.name) + "|" + r.reading + "|" + r.affiliation + "|" + std::to_string(r.addressType) + "|" +
           r.faxNumber + "|" + r.speedDial + "|" + r.telNumber + "|" + r.email + "|" + r.memo + "|" + r.fCode + "|" +
           r.boxId + "|" + r.relayId + "|" + r.broadcastNumbers + "|" + std::to_string(r.lineType) + "|" +
           std::to_string(r.commMode) + "|" + std::to_string(r.detailKind) + "|" + std::to_string(r.relayPrint);
}

TEST_F(CsvStore, ExportThenImportIntoAnEmptyPhonebookGivesTheSameEntriesAndGroups) {
    std::vector<KojinRecord> records;
    // sjis yields the text as code page 932 bytes, which is how the record fields hold Japanese
    // text.
    records.push_back(person(sjis("山田太郎"), sjis("ﾔﾏﾀﾞﾀﾛｳ"), "03-1234-5678"));
    KojinRecord extension = person("Ext Office", "ext", "123");
    extension.lineType = 1;
    extension.commMode = 1;
    // A comma and embedded quotes force CSV quoting on export and unquoting on import.
    put(extension.memo, "a, \"quoted\" memo");
    records.push_back(extension);
    KojinRecord ip = person("IP Desk", "ip", "fax@example.com");
    ip.addressType = 1;
    put(ip.email, "desk@example.com");
    records.push_back(ip);
    KojinRecord relay = person(sjis("中継局"), sjis("ちゅうけい"), "06-0000-1111");
    put(relay.relayId, "12");
    put(relay.broadcastNumbers, "1,2,30");
    relay.detailKind = 2;
    relay.commMode = 2;
    relay.relayPrint = 1;
    records.push_back(relay);
    KojinRecord box = person("Box", "box", "052-1");
    put(box.boxId, "123");
    put(box.fCode, "12#");
    put(box.pCode, "c2VhbGVk");  // passwords never leave through the export
    box.detailKind = 1;
    box.lineType = 2;
    put(box.speedDial, "4999");
    records.push_back(box);

    std::vector<std::uint16_t> ids;
    for (const KojinRecord& record : records) ids.push_back(write(record));
    // Member order is relay first, then the first entry; the check at the end expects the imported
    // group to keep exactly this order.
    std::uint16_t sales = writeGroup("Sales", "sales", {ids[3], ids[0]});
    std::uint16_t empty = writeGroup(sjis("空"), "", {});
    // The export order differs from the write order, so entries read back in file order prove that
    // the import follows the file and not the store's ids.
    std::vector<std::uint16_t> order = {ids[4], ids[2], ids[0], ids[1], ids[3], sales, empty};

    const std::string csv = store.path("book.csv");
    ASSERT_EQ(writePhonebookCsv(api(), csv, order, phonebookCsvHeaderText(textFor, 932)), 0);
    // Closing the first database makes the import below land in a separate, empty copy.
    ASSERT_EQ(api().TL_closeDataBase(1, kVersion), 0);

    ASSERT_EQ(api().TL_createDataBase(store.path("copy.kdt2").c_str()), 0);
    auto file = readCsvFile(csv);
    ASSERT_TRUE(file);
    // The export writes the phonebook header lines followed by one comment line before any entry
    // rows.
    EXPECT_TRUE(file->view().starts_with(phonebookHeaderLines() + "// <65138>\r\n"));
    CsvImportResult result = import(*file);
    EXPECT_EQ(result.status, CsvImportStatus::Completed);
    EXPECT_EQ(result.written, 5u);
    EXPECT_EQ(result.groupsWritten, 2u);
    // An empty log means no row was refused or skipped as a duplicate.
    EXPECT_EQ(result.log, "");

    std::vector<std::uint16_t> imported = listed();
    // Seven items are five entries and two groups; listed() places the entries first, so indexes 5
    // and 6 are the groups.
    ASSERT_EQ(imported.size(), 7u);
    // Entries come back in the order they were exported.
    const std::size_t exportOrder[] = {4, 2, 0, 1, 3};
    for (std::size_t i = 0; i < 5; ++i) {
        KojinRecord original = records[exportOrder[i]];
        std::memset(original.pCode, 0, sizeof original.pCode);
        EXPECT_EQ(exported(read(imported[i])), exported(original)) << i;
        EXPECT_STREQ(read(imported[i]).pCode, "");
    }
    EXPECT_STREQ(groupData(imported[5]).name, "Sales");
    EXPECT_EQ(memberNames(imported[5]), (std::vector<std::string>{sjis("中継局"), sjis("山田太郎")}));
    EXPECT_EQ(std::string(groupData(imported[6]).name), sjis("空"));
    EXPECT_TRUE(memberNames(imported[6]).empty());
}

// Every field at the edges of what the entry sheet takes (field_rules.h):
// exported and imported again, each comes back as it was.
struct ExtremeCase {
    // Label printed with a failing row so it is clear which extreme broke.
    const char* what;
    void (*set)(KojinRecord&);
    // The relay numbers after the import, when they differ: a trailing comma
    // ends the list on the sheet and is not a column of its own.
    const char* relayNumbersAfter = nullptr;
};

// Each row sets fields up to their limits; the byte totals worked out below are what the import
// has to accept without cutting.
const ExtremeCase kExtremes[] = {
    {"name of 20 kanji and a reading of 80 half-width katakana",
     [](KojinRecord& r) {
         std::string name;
         for (int i = 0; i < 20; ++i) name += sjis("漢");
         put(r.name, name);
         put(r.reading, std::string(80, '\xB1'));
     }},
    {"name of 40 ASCII with a comma and quotes", [](KojinRecord& r) { put(r.name, "\"A, B\"" + std::string(34, 'x')); }},
    {"company lines of 38 and 40", [](KojinRecord& r) { put(r.affiliation, std::string(38, 'a') + "\r\n" + std::string(40, 'b')); }},
    {"company lines of 39 and 40", [](KojinRecord& r) { put(r.affiliation, std::string(39, 'a') + " " + std::string(40, 'b')); }},
    {"company lines of 40 and 40 kanji bytes",
     [](KojinRecord& r) {
         std::string line;
         for (int i = 0; i < 40; ++i) line += sjis("社");
         put(r.affiliation, line);
     }},
    {"fax number of 100 dial characters",
     [](KojinRecord& r) {
         // 31 punctuation characters, padded with '9' up to exactly 100.
         std::string dial = " !\"#$%&'()*+,-./:;<=>?@\\^_`{|}~";
         put(r.faxNumber, dial + std::string(100 - dial.size(), '9'));
     }},
    {"extension line", [](KojinRecord& r) { r.lineType = 1; }},
    {"no line type", [](KojinRecord& r) { r.lineType = 2; }},
    {"IP fax address of 128 with brackets",
     [](KojinRecord& r) {
         r.addressType = 1;
         // An 11-character bracketed host followed by 117 'a' gives a 128-character IP fax
         // address.
         put(r.faxNumber, "[192.0.2.1]" + std::string(117, 'a'));
     }},
    {"voice number of 32, e-mail of 256, memo of 32 kanji",
     [](KojinRecord& r) {
         put(r.telNumber, std::string(32, '0'));
         // 251 'e' plus the 5-character "@x.jp" gives 256.
         put(r.email, std::string(251, 'e') + "@x.jp");
         std::string memo;
         for (int i = 0; i < 32; ++i) memo += sjis("メ");
         put(r.memo, memo);
     }},
    {"F code of 20", [](KojinRecord& r) { put(r.fCode, "0123456789 #*#*#*#*#"); }},
    {"mailbox 999", [](KojinRecord& r) {
         r.detailKind = 1;
         put(r.boxId, "999");
     }},
    {"mailbox 1", [](KojinRecord& r) {
         r.detailKind = 1;
         put(r.boxId, "1");
     }},
    {"relay 99 to twenty two-character numbers",
     [](KojinRecord& r) {
         r.detailKind = 2;
         r.relayPrint = 1;
         put(r.relayId, "99");
         // Ten two-digit numbers, five two-character codes, a single '*' and four single digits
         // make 20 numbers.
         put(r.broadcastNumbers, "99,98,97,96,95,94,93,92,91,90,0*,9*,#1,#9,**,*,1,2,3,4");
     }},
    {"relay 1 to the sheet's list with a trailing comma",
     [](KojinRecord& r) {
         r.detailKind = 2;
         put(r.relayId, "1");
         put(r.broadcastNumbers, "1,2,#3,**,");
     },
     "1,2,#3,**"},
    {"communication modes", [](KojinRecord& r) { r.commMode = 1; }},
    {"G3", [](KojinRecord& r) { r.commMode = 2; }},
};

TEST_F(CsvStore, EveryFieldsExtremeValuesComeBackFromAnExport) {
    std::vector<KojinRecord> records;
    std::vector<std::uint16_t> order;
    for (const ExtremeCase& row : kExtremes) {
        // The name carries the row index so every entry is unique and the row can be found again;
        // the reading is left empty and the fax number is the same in every row.
        KojinRecord record = person("Row " + std::to_string(records.size()), "", "0312345678");
        row.set(record);
        records.push_back(record);
        order.push_back(write(record));
    }
    const std::string csv = store.path("extremes.csv");
    ASSERT_EQ(writePhonebookCsv(api(), csv, order, phonebookCsvHeaderText(textFor, 932)), 0);
    ASSERT_EQ(api().TL_closeDataBase(1, kVersion), 0);
    ASSERT_EQ(api().TL_createDataBase(store.path("again.kdt2").c_str()), 0);
    auto file = readCsvFile(csv);
    ASSERT_TRUE(file);
    CsvImportResult result = import(*file);
    EXPECT_EQ(result.log, "");
    std::vector<std::uint16_t> imported = listed();
    ASSERT_EQ(imported.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        KojinRecord expected = records[i];
        // Only the trailing-comma row expects different relay numbers; every other row must come
        // back exactly as it was written.
        if (kExtremes[i].relayNumbersAfter != nullptr) put(expected.broadcastNumbers, kExtremes[i].relayNumbersAfter);
        EXPECT_EQ(exported(read(imported[i])), exported(expected)) << kExtremes[i].what;
    }
}

TEST_F(CsvStore, DuplicatesOfExistingEntriesAndWithinTheFileAreSkippedAndLogged) {
    // The existing entry matches file row K1 exactly, so that row is a duplicate of the store and
    // not of the file.
    std::uint16_t existing = write(person("Yamada", "yamada", "0312345678"));
    std::string file = newFileHeader() + faxRow(1, "Yamada", "yamada", "0312345678") +
                       faxRow(2, "Sato", "sato", "0611112222") + faxRow(3, "Sato", "sato", "0611112222") +
                       faxRow(4, "Sato", "sato", "0611112223") + "G1,Both,,3,K1,K3,K9\r\n" +
                       faxRow(5, "Late", "late", "0611112224");
    // K1 duplicates the store and K3 duplicates K2; K4 differs from K2 only in its fax number, so
    // it is a new entry.
    CsvImportResult result = import(file);
    // The row after the group is an individual row by its own first column.
    EXPECT_EQ(result.written, 3u);
    // Duplicates are counted but do not count as refused.
    EXPECT_EQ(result.duplicates, 2u);
    EXPECT_EQ(result.refused, 0u);
    std::vector<std::uint16_t> ids = listed();
    ASSERT_EQ(ids.size(), 5u);
    // The entry that was already there stays first; the three new entries follow, then the group
    // at index 4.
    EXPECT_EQ(ids[0], existing);
    // The group's K1 is the existing entry, K3 the first Sato; K9 names no row.
    EXPECT_EQ(memberNames(ids[4]), (std::vector<std::string>{"Yamada", "Sato"}));
    // Index 3 is the last entry written, the row after the group.
    EXPECT_STREQ(read(ids[3]).name, "Late");
    EXPECT_EQ(result.log, "<5<65099>\r\n" + faxRow(1, "Yamada", "yamada", "0312345678") +
                              "<65101>[FPBFAX]<65122>\r\n"
                              "\r\n<7<65099>\r\n" +
                              faxRow(3, "Sato", "sato", "0611112222") + "<65101>[FPBFAX]<65122>\r\n");

    // Importing the same file again adds nothing: every row and the group are already there.
    CsvImportResult again = import(file);
    // With every row a duplicate, the group's members all resolve to entries that already exist
    // and the group itself is not written again.
    EXPECT_EQ(again.written, 0u);
    EXPECT_EQ(again.groupsWritten, 0u);
    EXPECT_EQ(listed().size(), 5u);
}

// An entry whose address type is 1 (IP) is matched on the IP address column, and its duplicate is
// logged under its own field tag.
TEST_F(CsvStore, IpFaxDuplicatesHaveTheirOwnCode) {
    KojinRecord ip = person("Desk", "", "fax@example.com");
    ip.addressType = 1;
    write(ip);
    std::string row =
        kRow({"K1", "Desk", "", "", "1", "", "fax@example.com", "", "", "", "", "0", "", "", "", "", "", "0"});
    CsvImportResult result = import(newFileHeader() + row);
    EXPECT_EQ(result.duplicates, 1u);
    EXPECT_NE(result.log.find("[FPBIPFAX]<65123>"), std::string::npos) << result.log;
}

// Each row fills both the fax and the IP address column with address type 0: the duplicate is
// logged as a duplicate and the other row is written and logged with a different leading code.
TEST_F(CsvStore, BothAddressColumnsRefuseARowOnlyWhenItIsADuplicate) {
    write(person("Yamada", "yamada", "0311"));
    auto both = [](int number, const char* name) {
        return kRow({"K" + std::to_string(number), name, "yamada", "", "0", "0311", "fax@example.com", "", "", "", "",
                     "0", "", "", "", "", "", "0"});
    };
    CsvImportResult result = import(newFileHeader() + both(1, "Yamada") + both(2, "Tanaka"));
    EXPECT_EQ(result.duplicates, 1u);
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(result.log, "<5<65099>\r\n" + both(1, "Yamada") + "<65101>[FPBIPFAX]<65068>\r\n" + "\r\n<6<65099>\r\n" +
                              both(2, "Tanaka") + "<65102>[FPBIPFAX]<65068>\r\n");
    KojinRecord tanaka = read(listed().back());
    EXPECT_STREQ(tanaka.name, "Tanaka");
    // With address type 0 the fax number column is the one kept; the IP address in the row is not
    // used.
    EXPECT_STREQ(tanaka.faxNumber, "0311");
    EXPECT_EQ(tanaka.addressType, 0);
}

// A valid header followed by random bytes: nothing of it becomes an entry or
// a group, and the log stops at its limit with a line that counts the rest.
TEST_F(CsvStore, RandomBytesAfterAValidHeaderGiveNoEntriesAndACappedLog) {
    // A fixed seed makes the junk, and so the counts checked below, the same on every run.
    std::mt19937 random(5150);
    std::string junk(4u * 1024u * 1024u, '\0');
    for (char& c : junk) c = static_cast<char>(random() & 0xFF);
    // Lines that begin with "G" switch to group rows; make sure some do.
    for (std::size_t at = 1000; at + 1 < junk.size(); at += 50'000) {
        junk[at] = '\n';
        junk[at + 1] = 'G';
    }
    CsvImportOptions options;
    // A 1 MiB cap, so the log must stop well before it has listed every refused line.
    options.maxLogBytes = 1024u * 1024u;
    CsvImportResult result = import(newFileHeader() + junk, options);
    EXPECT_EQ(result.status, CsvImportStatus::Completed);
    EXPECT_EQ(result.written, 0u);
    EXPECT_EQ(result.groupsWritten, 0u);
    EXPECT_TRUE(listed().empty());
    EXPECT_GT(result.refused, 1000u);
    // The log may overrun the cap by at most 100 bytes and must reach within 2000 bytes of it.
    EXPECT_LE(result.log.size(), options.maxLogBytes + 100);
    EXPECT_GT(result.log.size(), options.maxLogBytes - 2000);
    // A blank line and then a closing line, which counts the rows no longer listed, end the capped
    // log.
    EXPECT_TRUE(result.log.ends_with("\r\n\r\n<64620>\r\n"));
}

TEST_F(CsvStore, RefusedRowsAreLoggedWithTheirCodesAndTheRestImported) {
    // 41 bytes, one more than a name can hold; the import keeps the row and cuts the name to 40.
    std::string longName(41, 'N');
    std::string file = newFileHeader() + faxRow(1, longName, "", "0311") + faxRow(1, "Second", "", "[Other]0312") +
                       "K3,Third\r\n" + std::string("K4,Nul\0Name,,,0,0313,,,,,,0,,,,,,0\r\n", 36) +
                       "K5,\"Open,,,0,0314,,,,,,0,,,,,,0\r\n" + faxRow(6, "Last", "", "0315");
    CsvImportResult result = import(file);
    EXPECT_EQ(result.written, 2u);  // the long name (cut) and the last
    EXPECT_EQ(result.refused, 4u);  // a NUL byte is no text: its line is refused
    EXPECT_EQ(result.rowsLogged, 5u);
    for (const char* line : {"<5<65099>", "<65102>[FPBCN]<65053>", "<6<65099>", "<65102>[FPBID]<65052>",
                             "<65101>[FPBFAX]<65058>", "<7<65099>", "<65101>[FPBNICKNAME]<65064>", "<8<65099>",
                             "K4,Nul\\x00Name", "<65101>[FPBCN]<65058>", "<9<65099>"}) {
        EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;
    }
    EXPECT_EQ(std::string(read(listed()[0]).name), std::string(40, 'N'));
}

TEST_F(CsvStore, LoggedRowTextIsCutAt600Bytes) {
    // A 700-byte reading pushes the row past 600 bytes, and the "[Bad]" prefix gets the row
    // refused so that it is logged.
    std::string file = newFileHeader() + kRow({"K1", "Name", std::string(700, 'r'), "", "0", "[Bad]1", "", "", "", "",
                                               "", "0", "", "", "", "", "", "0"});
    CsvImportResult result = import(file);
    ASSERT_EQ(result.rowsLogged, 1u);
    // Skips the first log line, which names the row's line, and takes the next line, which holds
    // the row text.
    std::size_t start = result.log.find("\r\n") + 2;
    std::size_t end = result.log.find("\r\n", start);
    // The logged text is the row's first 600 bytes followed by a marker showing that the rest was
    // cut.
    EXPECT_EQ(result.log.substr(start, end - start), file.substr(newFileHeader().size(), 600) + "<65100>");
}

TEST_F(CsvStore, HeaderOneByteOffIsRefusedBeforeAnythingIsWritten) {
    std::string file = newFileHeader() + faxRow(1, "A", "", "0311");
    // Changing a single byte inside the header is enough to refuse the whole file, even with a
    // valid row after it.
    file[5] = 'W';
    CsvImportResult result = import(file);
    EXPECT_EQ(result.status, CsvImportStatus::HeaderRefused);
    EXPECT_EQ(result.messageId, 65137);
    EXPECT_TRUE(listed().empty());
}

TEST_F(CsvStore, StopsAtTheNineThousandNineHundredNinetyNinthEntry) {
    KojinRecord filler = person("Filler", "", "0");
    // One below the store's limit; each filler gets a different fax number (0, 1, 2, ...), so none
    // of them is a duplicate of another.
    for (int i = 0; i < TL_MAX_INDIVIDUALS - 1; ++i) {
        put(filler.faxNumber, std::to_string(i));
        std::uint16_t id = 0;
        ASSERT_EQ(api().TL_writeKojin(&filler, &id, 0xFFFF, 0), 0);
    }
    // K1 repeats the filler whose fax number is "5", so it is a duplicate; "Fits" fills the last
    // free place, "Over" hits the limit, and the group row after it is never reached.
    std::string file = newFileHeader() +
                       kRow({"K1", "Filler", "", "", "0", "5", "", "", "", "", "", "0", "", "", "", "", "", "0"}) +
                       faxRow(2, "Fits", "", "0311") + faxRow(3, "Over", "", "0312") + "G1,Group,,1,K2\r\n";
    CsvImportResult result = import(file);
    EXPECT_EQ(result.status, CsvImportStatus::StoppedAtEntryLimit);
    EXPECT_EQ(result.messageId, 63129);
    EXPECT_EQ(result.duplicates, 1u);
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(result.groupsWritten, 0u);
    std::uint16_t individuals = 0, groups = 0, ipFax = 0;
    ASSERT_EQ(api().TL_readDataCount(&individuals, &groups, &ipFax), 0);
    // The store ends exactly full: the fillers plus the one row that fitted.
    EXPECT_EQ(individuals, TL_MAX_INDIVIDUALS);
}

TEST_F(CsvStore, TenThousandRowsFillThePhonebookAndStop) {
    std::string file = newFileHeader();
    // Unique names and fax numbers, so no row is a duplicate and the import stops only at the
    // limit.
    for (int i = 1; i <= 10'000; ++i) file += faxRow(i, "Entry " + std::to_string(i), "", std::to_string(i));
    CsvImportResult result = import(file);
    EXPECT_EQ(result.status, CsvImportStatus::StoppedAtEntryLimit);
    EXPECT_EQ(result.written, static_cast<std::size_t>(TL_MAX_INDIVIDUALS));
}

TEST_F(CsvStore, MappedAndUtf8Files) {
    CsvImportOptions mapped;
    mapped.kind = CsvFileKind::Mapped;
    // A mapped file has no header; its columns are read in the order of these field codes.
    mapped.fieldCodes = {kFieldName, kFieldFaxNumber, kFieldMemo};
    CsvImportResult result = import("Sato,0311,first\r\n\r\nIto,0312\r\n", mapped);
    EXPECT_EQ(result.written, 1u);
    EXPECT_NE(result.log.find("<3<65099>"), std::string::npos) << result.log;

    // A UTF-8 BOM makes the import convert the rows from UTF-8 to code page 932.
    std::string utf8 = "\xEF\xBB\xBF" + newFileHeader() + faxRow(1, "山田\xE2\x98\x83", "やまだ", "0313");
    CsvImportResult converted = import(utf8);
    EXPECT_EQ(converted.written, 1u);
    std::vector<std::uint16_t> ids = listed();
    ASSERT_EQ(ids.size(), 2u);
    // The three-byte character after the kanji has no code page 932 form, so it comes back as '?'
    // and the conversion is logged against the name field.
    EXPECT_EQ(std::string(read(ids[1]).name), sjis("山田") + "?");
    EXPECT_EQ(std::string(read(ids[1]).reading), sjis("やまだ"));
    EXPECT_NE(converted.log.find("[FPBCN]<65058>"), std::string::npos) << converted.log;
}

TEST_F(CsvStore, DeviceFilesOfOtherKindsAreRefusedByKind) {
    CsvImportOptions device;
    device.kind = CsvFileKind::DeviceAddressBook;
    // A device file of an unsupported kind is refused, and the result reports the kind it read.
    CsvImportResult kind4 = import("*,3,x\r\n1,,0311,A\r\n", device);
    EXPECT_EQ(kind4.status, CsvImportStatus::DeviceKindUnsupported);
    EXPECT_EQ(kind4.deviceKind, 4);
    // A file without the '*' header line gets its own message id.
    EXPECT_EQ(import("no,header\r\n", device).messageId, 65146);
    std::string kind0 = "*,0\r\n1,,0311,Kato,,,0,,,,,,,,,,\r\n2,1,0312,,,,2,,,,,R5,,,1/2,,\r\n";
    CsvImportResult read0 = import(kind0, device);
    EXPECT_EQ(read0.status, CsvImportStatus::Completed);
    EXPECT_EQ(read0.written, 2u);
    std::vector<std::uint16_t> ids = listed();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_STREQ(read(ids[1]).name, "0312");
    EXPECT_EQ(read(ids[1]).lineType, 1);
    EXPECT_STREQ(read(ids[1]).broadcastNumbers, "1,2");
}

TEST_F(CsvStore, ImportCommandAsksForTheFileAndWritesTheLog) {
    zentorix::testing::ScriptedPrompt prompt;
    CsvCommandContext context{api(), prompt, textFor, 932};
    // No file name is queued, so the scripted dialog is cancelled and the import never starts.
    EXPECT_FALSE(runCsvImport(context, {}).started);  // cancelled
    ASSERT_EQ(prompt.dialogs.size(), 1u);
    EXPECT_EQ(prompt.dialogs[0].title, "<62111>");
    EXPECT_EQ(prompt.dialogs[0].filters, QStringList{"<62162>"});

    // A file that does not exist: the message shown must begin with its id and then give the path
    // with native separators.
    prompt.fileNames.enqueue(store.dir.filePath("missing.csv"));
    runCsvImport(context, {});
    // The message names the missing file and the system's reason.
    EXPECT_TRUE(prompt.shown.last().startsWith("<63118> (")) << prompt.shown.last().toStdString();
    EXPECT_TRUE(prompt.shown.last().contains(QDir::toNativeSeparators(store.dir.filePath("missing.csv"))))
        << prompt.shown.last().toStdString();

    QString csv = store.dir.filePath("people.csv");
    QFile out(csv);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The first row has an empty name and is refused; only "B" is written.
    out.write(QByteArray::fromStdString(newFileHeader() + faxRow(1, "", "", "0311") + faxRow(2, "B", "", "0312")));
    out.close();
    prompt.fileNames.enqueue(csv);
    CsvImportOutcome outcome = runCsvImport(context, {});
    EXPECT_EQ(outcome.result.written, 1u);
    ASSERT_FALSE(outcome.logPath.isEmpty());
    // The log is named after the CSV's base name with a .log extension, inside the folder shown
    // here.
    EXPECT_TRUE(outcome.logPath.endsWith("/Dialvane Tool/people.log")) << outcome.logPath.toStdString();
    QFile log(outcome.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log file on disk is byte for byte the log in the result.
    EXPECT_EQ(log.readAll().toStdString(), outcome.result.log);
    EXPECT_NE(outcome.result.log.find("[FPBCN]<65067>"), std::string::npos);
}

TEST_F(CsvStore, TheWrittenLogHoldsNoPasswordOfARefusedOrDuplicateRow) {
    zentorix::testing::ScriptedPrompt prompt;
    CsvCommandContext context{api(), prompt, textFor, 932};
    QString csv = store.dir.filePath("secrets.csv");
    QFile out(csv);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Old format: plain passwords. The second row's fax number is refused,
    // the third repeats the first entry (a duplicate).
    out.write(QByteArray::fromStdString(
        oldFileHeader() +
        kRow({"K1", "Alpha", "", "", "0", "0311", "", "", "", "", "", "0", "", "7319", "55", "8642", "", "0"}) +
        kRow({"K2", "Beta", "", "", "0", "[Other]0312", "", "", "", "", "", "0", "", "4455", "56", "6677", "", "0"}) +
        kRow({"K3", "Alpha", "", "", "0", "0311", "", "", "", "", "", "0", "", "9911", "57", "2288", "", "0"})));
    out.close();
    prompt.fileNames.enqueue(csv);
    CsvImportOutcome outcome = runCsvImport(context, {});
    EXPECT_EQ(outcome.result.written, 1u);
    EXPECT_EQ(outcome.result.refused, 1u);
    EXPECT_EQ(outcome.result.duplicates, 1u);
    ASSERT_FALSE(outcome.logPath.isEmpty());
    QFile log(outcome.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const std::string written = log.readAll().toStdString();
    // None of the six password values may appear anywhere in the written log, whether the row was
    // refused or a duplicate.
    for (const char* secret : {"7319", "8642", "4455", "6677", "9911", "2288"}) {
        EXPECT_EQ(written.find(secret), std::string::npos) << secret << "\n" << written;
    }
    // The rest of each row stays as read.
    EXPECT_NE(written.find("K2,Beta,,,0,[Other]0312,,,,,,0,,****,56,****,,0\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("K3,Alpha,,,0,0311,,,,,,0,,****,57,****,,0\r\n"), std::string::npos) << written;
}

// The summary counts every row the log refuses, group rows included.
TEST_F(CsvStore, RefusedGroupRowsAreCountedLikeTheLogListsThem) {
    // "Gx" and a bare "G" have no valid group number and are refused; "G1" is written with K1 as
    // its member.
    std::string file = newFileHeader() + faxRow(1, "Yamada", "yamada", "0312345678") + "Gx,Team,,1,K1\r\n" +
                       "G1,Good,,1,K1\r\n" + "G,Other,,1,K1\r\n";
    CsvImportResult result = import(file);
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(result.groupsWritten, 1u);
    EXPECT_EQ(result.refused, 2u);
    EXPECT_EQ(result.rowsLogged, 2u);
}

TEST_F(CsvStore, AFileOfBlanksHasNothingToImportAndChangesNothing) {
    write(person("One", "", "0311"));
    // An empty file, a BOM alone, blank lines and whitespace all count as having nothing to
    // import.
    for (std::string_view file : {std::string_view(""), std::string_view("\xEF\xBB\xBF"),
                                  std::string_view("\r\n\r\n"), std::string_view(" \t\n")}) {
        CsvImportResult result = import(std::string(file));
        EXPECT_EQ(result.status, CsvImportStatus::Empty);
        EXPECT_EQ(result.messageId, toInt(StringId::NothingToImport));
        EXPECT_FALSE(result.headerAccepted());
        EXPECT_EQ(result.written + result.refused + result.rowsLogged, 0u);
    }
    // The entry written before the loop is still the only one, so none of these files touched the
    // store.
    EXPECT_EQ(listed().size(), 1u);
}

TEST_F(CsvStore, ExportCommandWarnsThenWritesTheListedEntries) {
    write(person("One", "", "0311"));
    zentorix::testing::ScriptedPrompt prompt;
    CsvCommandContext context{api(), prompt, textFor, 932};
    QString csv = store.dir.filePath("out.csv");
    prompt.fileNames.enqueue(csv);
    // Exports every listed entry to the queued file name; returns true once the file is written.
    EXPECT_TRUE(runCsvExport(context, listed()));
    // The warning about secrets first, the confirmation naming the file last.
    EXPECT_EQ(prompt.shown, (QStringList{"<63161>", "<64323>"}));
    ASSERT_EQ(prompt.dialogs.size(), 1u);
    EXPECT_EQ(prompt.dialogs[0].mode, core::FileDialogRequest::Mode::Save);
    EXPECT_EQ(prompt.dialogs[0].title, "<62116>");
    auto file = readCsvFile(QFile::encodeName(csv).toStdString());
    ASSERT_TRUE(file);
    // Address type 0 with line type 0 is exported with a bracketed prefix in front of the fax
    // number.
    EXPECT_EQ(file->view(), phonebookHeaderLines() + "// <65138>\r\n" + "K1,One,,,0,[Outside Line]0311,,,,,,0,,,,,,0\r\n");
    // The queue of file names is now empty, so the save dialog is cancelled and the export returns
    // false.
    EXPECT_FALSE(runCsvExport(context, listed()));  // cancelled: no file asked for is written
}

}  // namespace
