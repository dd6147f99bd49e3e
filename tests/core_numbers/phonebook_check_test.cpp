// The check over a phonebook in the store: a small book with one planted
// case of every kind, and the generated full book that has none.
#include "zentorix/numbers/phonebook_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "zentorix/core/store_binding.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/test_support/linked_store.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"

using namespace zentorix;
using namespace zentorix::numbers;

namespace {

// Used both to encode the planted text into the stored fields and by the check itself, so the two
// sides agree on the bytes of every name and number.
constexpr int kCodePage = 932;
constexpr std::uint16_t kVersion = 0x5100;

// Encodes the UTF-8 text into the code page and copies it into a fixed field, zero-filling first
// and copying at most N-1 bytes so the last byte stays zero; a 10-byte field keeps at most 9 bytes
// of text.
template <std::size_t N>
void put(char (&field)[N], const char* utf8) {
    std::string bytes = platform::encodeUtf8ToCodePage(utf8, kCodePage).bytes;
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), N - 1));
}

// Writes one entry with a fixed reading and returns its new id, or 0 when TL_writeKojin fails. The
// IP cases below pass addressType 1, and only entries with addressType 0 have their fax number
// read as a phone number in the readings test.
std::uint16_t addEntry(const char* name, const char* fax, std::uint8_t addressType = 0, const char* tel = "") {
    KojinRecord record{};
    record.regYear = 2024;
    record.regMonthDay = 0x0101;
    put(record.name, name);
    put(record.reading, "よみ");
    put(record.faxNumber, fax);
    put(record.telNumber, tel);
    record.addressType = addressType;
    std::uint16_t id = 0;
    return TL_writeKojin(&record, &id, 0xFFFF, 0) == TL_OK ? id : 0;
}

// Writes a group whose members are the given entry ids, passing their count and pointer; returns
// the new id, or 0 on failure.
std::uint16_t addGroup(const char* name, std::vector<std::uint16_t> members) {
    GroupRecord record{};
    record.regYear = 2024;
    put(record.name, name);
    std::uint16_t id = 0;
    return TL_writeGroup(&record, &id, static_cast<std::uint16_t>(members.size()), members.data(), kVersion, 1, 0) ==
                   TL_OK
               ? id
               : 0;
}

// One expected finding; group stays 0 for findings not tied to a group, and field stays Fax except
// for the one telephone case.
struct Expected {
    FindingKind kind;
    std::vector<std::uint16_t> entries;
    std::uint16_t group = 0;
    NumberField field = NumberField::Fax;
};

class PlantedBook : public ::testing::Test {
protected:
    // Plants one case of each kind in a new store: same1 and same2 share a name and a number spelt
    // two ways, other spells that number internationally, katakana and hiragana differ only in
    // kana type and in number width, shortNumber is too short to read, badIp has an octet of 300,
    // while goodIp, plain and the group fine should produce nothing.
    void SetUp() override {
        ASSERT_EQ(TL_createDataBase(scratch.file("planted.kdt2").c_str()), TL_OK);
        same1 = addEntry("山田太郎", "03-1234-5678");
        same2 = addEntry("山田太郎", "0312345678");
        other = addEntry("鈴木花子", "+81 3 1234 5678");
        katakana = addEntry("サトウ商店", "06-1234-5678");
        hiragana = addEntry("さとう商店", "０６－１２３４－５６７８");
        shortNumber = addEntry("短い番号", "03-1234");
        badIp = addEntry("IP", "192.168.1.300", 1);
        goodIp = addEntry("IP2", "fax.example.co.jp", 1);
        wideTel = addEntry("Clean", "052-100-1234", 0, "０３－１１１１－２２２２");
        plain = addEntry("Other", "045-200-1111");
        repeating = addGroup("Sales", {same1, other, plain});
        fine = addGroup("Buyers", {katakana, plain});
        ASSERT_NE(fine, 0);
    }
    void TearDown() override { TL_closeDataBase(1, kVersion); }

    // Reads the store into a snapshot, leaving out ids that isPending accepts. If the read fails,
    // the EXPECT records it and an empty report lets the test go on to its own checks.
    CheckReport check(const std::function<bool(std::uint16_t)>& isPending = {}) {
        std::optional<PhonebookSnapshot> book = readSnapshot(store, isPending);
        EXPECT_TRUE(book);
        return book ? checkPhonebook(*book, NumberReader("JP"), kCodePage, extensionLineTest(store)) : CheckReport{};
    }

    test_support::ScratchDir scratch;
    core::StoreApi store = zentorix::testing::linkedStore();
    std::uint16_t same1 = 0, same2 = 0, other = 0, katakana = 0, hiragana = 0, shortNumber = 0, badIp = 0, goodIp = 0,
                  wideTel = 0, plain = 0, repeating = 0, fine = 0;
};

// The findings are compared index by index, so their order is checked as well: unusable numbers,
// duplicates, shared numbers, name variants, group repeats, bad IP addresses, then full-width
// characters.
TEST_F(PlantedBook, FindsEveryPlantedCaseAndNothingElse) {
    CheckReport report = check();
    std::vector<Expected> expected = {
        {FindingKind::UnusableNumber, {shortNumber}},
        {FindingKind::DuplicateEntries, {same1, same2}},
        {FindingKind::SharedNumber, {same1, same2, other}},
        {FindingKind::NameVariants, {katakana, hiragana}},
        {FindingKind::GroupRepeatsNumber, {same1, other}, repeating},
        {FindingKind::BadIpAddress, {badIp}},
        {FindingKind::FullWidthCharacters, {hiragana}},
        {FindingKind::FullWidthCharacters, {wideTel}, 0, NumberField::Telephone},
    };
    // Stops before the loop could index past the end of a shorter report.
    ASSERT_EQ(report.findings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Finding& finding = report.findings[i];
        EXPECT_EQ(finding.kind, expected[i].kind) << i;
        EXPECT_EQ(finding.entries, expected[i].entries) << i;
        EXPECT_EQ(finding.group, expected[i].group) << i;
        EXPECT_EQ(finding.field, expected[i].field) << i;
    }
    // The duplicate finding carries the number as +81312345678, so 03-1234-5678 and 0312345678
    // read under JP as that one number. The unusable number keeps its text as stored.
    EXPECT_EQ(report.findings[1].number, "+81312345678");
    EXPECT_EQ(report.findings[0].number, "03-1234");
    EXPECT_EQ(report.count(FindingKind::FullWidthCharacters), 2);
}

TEST_F(PlantedBook, EntriesWaitingForDeletionAreLeftOut) {
    // With same2 and other left out, same1 has no duplicate and no sharer, and the group Sales has
    // only one member with that number; the kana pair is untouched, so its finding stays.
    CheckReport report = check([this](std::uint16_t id) { return id == same2 || id == other; });
    EXPECT_EQ(report.count(FindingKind::DuplicateEntries), 0);
    EXPECT_EQ(report.count(FindingKind::SharedNumber), 0);
    EXPECT_EQ(report.count(FindingKind::GroupRepeatsNumber), 0);
    EXPECT_EQ(report.count(FindingKind::NameVariants), 1);
}

TEST(FullBook, TheGeneratedFullPhonebookHasNoFindings) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.file("full.kdt2");
    ASSERT_TRUE(test_support::buildFullPhonebook(path, TL_MAX_INDIVIDUALS, 200, 50));
    ASSERT_EQ(TL_openDataBase(path.c_str()), TL_OK);
    core::StoreApi store = zentorix::testing::linkedStore();
    // lastTotal starts at -1 so that the final EXPECT_EQ fails if the progress callback never runs
    // (0 against -1).
    int lastDone = 0, lastTotal = -1;
    std::optional<PhonebookSnapshot> book = readSnapshot(store, {}, [&](int done, int total) {
        lastDone = done;
        lastTotal = total;
    });
    ASSERT_TRUE(book);
    EXPECT_EQ(book->entries.size(), std::size_t{TL_MAX_INDIVIDUALS});
    EXPECT_EQ(book->groups.size(), 200u);
    EXPECT_EQ(lastDone, lastTotal);
    CheckReport report = checkPhonebook(*book, NumberReader("JP"), kCodePage, extensionLineTest(store));
    // Reports each finding as its own failure, with kind, number and first entry, so one run lists
    // all of them.
    for (const Finding& finding : report.findings) {
        ADD_FAILURE() << findingKindName(finding.kind) << " " << finding.number << " entry " << finding.entries[0];
    }
    EXPECT_EQ(TL_closeDataBase(1, kVersion), TL_OK);
}

// The readings of a check run against the library's own read on every fax
// number of the generated full phonebook, as stored and respelt with its
// hyphens left out or made spaces, each spelling read after the others.
TEST(FullBook, ReadingsAgreeWithTheLibraryOnEveryNumber) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.file("full.kdt2");
    ASSERT_TRUE(test_support::buildFullPhonebook(path, TL_MAX_INDIVIDUALS, 10, 50));
    ASSERT_EQ(TL_openDataBase(path.c_str()), TL_OK);
    core::StoreApi store = zentorix::testing::linkedStore();
    std::optional<PhonebookSnapshot> book = readSnapshot(store);
    ASSERT_TRUE(book);
    const NumberReader reader("JP");
    NumberReadings readings(reader);
    int plain = 0;
    for (const CheckedEntry& entry : book->entries) {
        if (entry.addressType != 0) continue;
        // Widens each element of the fax field to char16_t.
        std::u16string stored(entry.faxNumber.begin(), entry.faxNumber.end());
        std::u16string digits = stored;
        std::erase(digits, u'-');
        std::u16string spaced = stored;
        std::replace(spaced.begin(), spaced.end(), u'-', u' ');
        // The three spellings are read one after the other through the same NumberReadings, and
        // each result must match the reader's own read in status and E.164 form.
        for (const std::u16string& text : {stored, digits, spaced}) {
            if (!plainNumberKey(text).empty()) ++plain;
            const NumberReading fast = readings.read(text);
            const NumberReading full = reader.read(text);
            ASSERT_EQ(fast.status, full.status) << entry.faxNumber;
            ASSERT_EQ(fast.e164, full.e164) << entry.faxNumber;
        }
    }
    // Counts spellings rather than entries: each entry with addressType 0 adds up to three.
    EXPECT_GT(plain, 9000) << "the fixture's numbers are plain";
    EXPECT_EQ(TL_closeDataBase(1, kVersion), TL_OK);
}

}  // namespace
