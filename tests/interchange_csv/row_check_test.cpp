/*
 * Tests CsvRowCheck on phonebook rows and mapped rows, and DeviceRowCheck on device kind 0 rows
 * together with readDeviceHeader. Rows are built straight from field vectors, so these checks run
 * on fields that are already split. Each result is compared as its exact list of coded columns, a
 * record, and refused(). A CsvRowCheck remembers ids and speed dials across rows. Tests that rely
 * on that memory reuse one checker, while the check helper starts a fresh one for every row.
 */
#include "zentorix/interchange/csv/row_check.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include "csv_test_support.h"
#include "zentorix/interchange/csv/device_csv.h"
#include "zentorix/interchange/csv/legacy_password.h"

using namespace zentorix::interchange;
using namespace zentorix::interchange::csv;
using zentorix::csv_testing::sjis;

namespace {

// Field indexes of the phonebook CSV's individual row.
enum Column {
    // The values count from 0 and index the vector from fields(), so their order must follow the
    // 18 columns laid out there; any relay numbers go after RelayPrint.
    Id,
    Name,
    Reading,
    Company,
    AddressType,
    Fax,
    IpFax,
    SpeedDial,
    Voice,
    Email,
    Memo,
    CommMode,
    FCode,
    PCode,
    BoxId,
    BoxPassword,
    RelayId,
    RelayPrint
};

// A row that passes with no codes: K1, a name and reading, address type 0, a fax number with the
// outside-line word, and "0" for communication mode and relay print.
std::vector<std::string> fields() {
    return {"K1", "Yamada", "yamada", "", "0", "[Outside Line]0312345678", "", "", "", "", "", "0", "",
            "",   "",       "",       "", "0"};
}

CsvRow rowOf(std::vector<std::string> values) {
    CsvRow row;
    row.fields = std::move(values);
    row.text = "row";
    row.lineNumber = 5;
    return row;
}

// A new checker for each call means ids and speed dials from earlier rows never affect this one.
CheckedRow check(std::vector<std::string> values, RowCheckSettings settings = {}) {
    CsvRowCheck checker(settings);
    return checker.phonebookRow(rowOf(std::move(values)));
}

std::vector<std::string> with(Column column, std::string value) {
    auto values = fields();
    values[column] = std::move(value);
    return values;
}

// The line-type word is stripped from the stored fax number, and the outside-line word gives line
// type 0.
TEST(PhonebookRowCheck, AcceptsATypicalRow) {
    CheckedRow row = check(fields());
    EXPECT_TRUE(row.codes.empty());
    EXPECT_EQ(row.idNumber, 1);
    EXPECT_STREQ(row.record.name, "Yamada");
    EXPECT_STREQ(row.record.faxNumber, "0312345678");
    EXPECT_EQ(row.record.lineType, 0);
    EXPECT_EQ(row.record.detailKind, 0);
}

// The name holds 40 bytes at most. A 41-byte name is cut to 40, reported with code 2, and the row
// is kept.
TEST(PhonebookRowCheck, LongTextsAreCutWithCode2AndKept) {
    CheckedRow ascii = check(with(Name, std::string(41, 'N')));
    EXPECT_FALSE(ascii.refused());
    EXPECT_EQ(std::string(ascii.record.name), std::string(40, 'N'));
    EXPECT_EQ(ascii.codes, (std::vector<CodedColumn>{{"FPBCN", 2}}));

    // 41 bytes of which the last two are one kanji: the cut never splits it.
    std::string kanji = "A";
    // One byte plus twenty two-byte characters makes 41 bytes. Cutting at 40 would leave the lead
    // byte of the twentieth character alone, so the cut steps back to 39.
    for (int i = 0; i < 20; ++i) kanji += sjis("山");
    CheckedRow doubleByte = check(with(Name, kanji));
    EXPECT_EQ(std::string(doubleByte.record.name), kanji.substr(0, 39));
    EXPECT_EQ(doubleByte.codes, (std::vector<CodedColumn>{{"FPBCN", 2}}));
}

// The word before the number picks the line type in both languages: extension gives 1, none gives
// 2, and outside line or no word gives 0 under the default settings. An unknown word, a bracket
// among the digits, 101 digits or a half-width kana character refuses the row, and its line type
// is not checked.
TEST(PhonebookRowCheck, FaxNumberLineTypeWords) {
    struct Case {
        std::string fax;
        bool refused;
        int lineType;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"[Extension]0123", false, 1, "0123"},
        {sjis("[内線]") + "0123", false, 1, "0123"},
        {"[None]03-1234", false, 2, "03-1234"},
        {sjis("[しない]") + "9", false, 2, "9"},
        {sjis("[外線]") + "9", false, 0, "9"},
        {"0123", false, 0, "0123"},
        {"[Other]0123", true, 0, ""},
        {"[Extension]01[2", true, 1, ""},
        {"[Extension]" + std::string(101, '1'), true, 1, ""},
        {"012" + sjis("ｱ"), true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fax);
        CheckedRow row = check(with(Fax, c.fax));
        EXPECT_EQ(row.refused(), c.refused);
        if (!c.refused) {
            EXPECT_EQ(row.record.lineType, c.lineType);
            EXPECT_EQ(std::string(row.record.faxNumber), c.stored);
        }
    }
    // An unknown word and an over-long number refuse the row with different codes, 1007 and 1002.
    EXPECT_EQ(check(with(Fax, "[Other]0123")).codes, (std::vector<CodedColumn>{{"FPBFAX", 1007}}));
    EXPECT_EQ(check(with(Fax, std::string(101, '1'))).codes, (std::vector<CodedColumn>{{"FPBFAX", 1002}}));
}

// One checker serves every row here. Seeing K1 a second time keeps the row with idNumber 0 and
// code 1. A leading zero, another letter and K0 give code 7, while K10000 gives code 2 and K9999
// is accepted. An empty id yields no code at all.
TEST(PhonebookRowCheck, EntryIds) {
    CsvRowCheck checker({});
    EXPECT_EQ(checker.phonebookRow(rowOf(fields())).idNumber, 1);
    CheckedRow again = checker.phonebookRow(rowOf(fields()));
    EXPECT_FALSE(again.refused());
    EXPECT_EQ(again.idNumber, 0);
    EXPECT_EQ(again.codes, (std::vector<CodedColumn>{{"FPBID", 1}}));
    EXPECT_EQ(checker.phonebookRow(rowOf(with(Id, "K01"))).codes, (std::vector<CodedColumn>{{"FPBID", 7}}));
    EXPECT_EQ(checker.phonebookRow(rowOf(with(Id, "X2"))).codes, (std::vector<CodedColumn>{{"FPBID", 7}}));
    EXPECT_EQ(checker.phonebookRow(rowOf(with(Id, "K10000"))).codes, (std::vector<CodedColumn>{{"FPBID", 2}}));
    EXPECT_EQ(checker.phonebookRow(rowOf(with(Id, "K0"))).codes, (std::vector<CodedColumn>{{"FPBID", 7}}));
    EXPECT_EQ(checker.phonebookRow(rowOf(with(Id, "K9999"))).idNumber, 9999);
    EXPECT_EQ(checker.phonebookRow(rowOf(with(Id, ""))).codes, std::vector<CodedColumn>{});
}

// Each case changes one column of the typical row, and the codes must match exactly. A leading
// space in the relay id passes, and an IP fax address on a row of address type 0 gives FPBIPFAX
// 17.
TEST(PhonebookRowCheck, ValueCodesTable) {
    struct Case {
        Column column;
        std::string value;
        std::vector<CodedColumn> codes;
    };
    const std::vector<Case> cases = {
        {AddressType, "5", {{"FPBADDRT", 1003}}},
        {AddressType, "x", {{"FPBADDRT", 1007}}},
        {AddressType, "", {{"FPBADDRT", 1016}}},
        {Name, "", {{"FPBCN", 1016}}},
        {SpeedDial, "6000", {{"FPBDN", 6}}},
        {SpeedDial, "12345", {{"FPBDN", 2}}},
        {CommMode, "3", {{"FPBCMODE", 3}}},
        {CommMode, "12", {{"FPBCMODE", 2}}},
        {FCode, "12#*", {}},
        {FCode, "12a", {{"FPBFCODE", 7}}},
        {BoxId, "1000", {{"FPBMBOXID", 2}}},
        {BoxId, "0", {{"FPBMBOXID", 3}}},
        {RelayId, " 7", {}},
        {RelayPrint, "2", {{"FPBRLYPRN", 3}}},
        {Memo, std::string("a\0b", 3), {{"FPBMEMO", 1007}}},
        {IpFax, "192.0.2.1", {{"FPBIPFAX", 17}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " " + c.value);
        EXPECT_EQ(check(with(c.column, c.value)).codes, c.codes);
    }
}

// The file values 1 and 2 swap when stored, while 0 stays 0.
TEST(PhonebookRowCheck, CommunicationModeIsExchangedBackAsTheExportExchangesIt) {
    EXPECT_EQ(check(with(CommMode, "2")).record.commMode, 1);
    EXPECT_EQ(check(with(CommMode, "1")).record.commMode, 2);
    EXPECT_EQ(check(with(CommMode, "0")).record.commMode, 0);
}

// With address type 1 the IP fax address is stored in faxNumber, and the communication mode is
// reset to 0 without a code. An empty IP fax column on such a row gives code 1016.
TEST(PhonebookRowCheck, IpFaxRowsNormalised) {
    auto values = fields();
    values[AddressType] = "1";
    values[Fax] = "";
    values[IpFax] = "fax@example.com";
    values[CommMode] = "2";  // stored 1, which an IP fax entry cannot keep
    CheckedRow row = check(values);
    EXPECT_TRUE(row.codes.empty());
    EXPECT_EQ(row.record.addressType, 1);
    EXPECT_STREQ(row.record.faxNumber, "fax@example.com");
    EXPECT_EQ(row.record.commMode, 0);
    values[IpFax] = "";
    EXPECT_EQ(check(values).codes, (std::vector<CodedColumn>{{"FPBIPFAX", 1016}}));
}

// A relay id sets detailKind 2. Only the first 20 of the 21 numbers after the 18 columns are
// joined with commas, with code 8, and the row is kept; the text after them is never read.
TEST(PhonebookRowCheck, RelayNumbersTwentyAtMost) {
    auto values = fields();
    values[RelayId] = "12";
    for (int i = 1; i <= 21; ++i) values.push_back(std::to_string(i));
    values.push_back("not even read");
    CheckedRow row = check(values);
    EXPECT_FALSE(row.refused());
    EXPECT_EQ(row.codes, (std::vector<CodedColumn>{{"FPBRLYNUM", 8}}));
    EXPECT_STREQ(row.record.broadcastNumbers, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
    EXPECT_EQ(row.record.detailKind, 2);
}

// Ten fields fill indexes 0 to 9, so Memo at index 10 is the first missing column and is the one
// named with code 1013.
TEST(PhonebookRowCheck, RowsEndingEarlyAreRefused) {
    auto values = fields();
    values.resize(10);
    EXPECT_EQ(check(values).codes, (std::vector<CodedColumn>{{"FPBMEMO", 1013}}));
}

// With utf8 set, text is converted to the code page. A character it cannot hold becomes '?' with
// code 7 in the name, but it refuses the row when it appears in the fax number.
TEST(PhonebookRowCheck, Utf8TextThatTheCodePageCannotHoldIsCode7) {
    RowCheckSettings settings;
    settings.utf8 = true;
    CheckedRow row = check(with(Name, "山田\xE2\x98\x83"), settings);  // a snowman
    EXPECT_EQ(row.codes, (std::vector<CodedColumn>{{"FPBCN", 7}}));
    EXPECT_EQ(std::string(row.record.name), sjis("山田") + "?");
    CheckedRow fax = check(with(Fax, "03\xE2\x98\x83"), settings);
    EXPECT_EQ(fax.codes, (std::vector<CodedColumn>{{"FPBFAX", 1007}}));
}

// Each test gets fresh key material, and SetUp stops the test if none can be made.
class PasswordColumns : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakeRunKeyMaterial(material)); }
    RunKeyMaterial material;
};

// With the sealed form and key material, sealed texts are stored unchanged, and SealedPlainLength
// still reports the plain length, 5 for the P code.
TEST_F(PasswordColumns, SealedValuesOfNewFilesAreStoredUnchanged) {
    std::string sealed = SealValue("1234", material).text;
    auto values = with(BoxPassword, sealed);
    values[PCode] = SealValue("98765", material).text;
    CheckedRow row = check(values, {PasswordForm::Sealed, &material});
    EXPECT_TRUE(row.codes.empty());
    EXPECT_EQ(std::string(row.record.boxPassword), sealed);
    EXPECT_EQ(SealedPlainLength(row.record.pCode), 5);
}

// A new file's password columns are meant to hold sealed texts, but a hand-made
// file may hold anything of base64 characters: only a real envelope for our
// key stands; a valid plain value is sealed; the rest never reaches the record.
TEST_F(PasswordColumns, NewFileValuesThatAreNotSealedAreSealedOrRefused) {
    // Decoding the base64 of a sealed value gives bytes that can be changed in place and
    // re-encoded, which yields valid base64 that is not an envelope for this key.
    QByteArray foreign = QByteArray::fromBase64(QByteArray::fromStdString(SealValue("1234", material).text));
    foreign[20] = static_cast<char>(foreign[20] ^ 0x01);  // a bit of the key id
    struct Case {
        const char* what;
        Column column;
        std::string value;
        std::vector<CodedColumn> codes;
        std::int64_t sealedLength;  // -1: the field stays empty
    };
    // Digits, a space and '#' are allowed in a plain P code, and a mailbox password needs four
    // digits. Over-long values are refused even when sealed. "12-34" holds a hyphen, so it fails
    // as base64 and gets code 7 instead of 1024.
    const std::vector<Case> cases = {
        {"plain digits P code", PCode, "98765432", {}, 8},
        {"plain P code with # and space", PCode, "12 34#", {}, 6},
        {"plain mailbox password", BoxPassword, "4321", {}, 4},
        {"letters in a P code", PCode, "MyPcodeSecret", {{"FPBPCODE", 1024}}, -1},
        {"letters in a mailbox password", BoxPassword, "Pw4x", {{"FPBMBOXPS", 1024}}, -1},
        {"five-digit mailbox password", BoxPassword, "12345", {{"FPBMBOXPS", 1024}}, -1},
        {"envelope for another key", BoxPassword, foreign.toBase64().toStdString(), {{"FPBMBOXPS", 1024}}, -1},
        {"envelope of a too long mailbox password",
         BoxPassword,
         SealValue("12345", material).text,
         {{"FPBMBOXPS", 1024}},
         -1},
        {"not base64 and not a P code", PCode, "12-34", {{"FPBPCODE", 7}}, -1},
    };
    for (const Case& c : cases) {
        CheckedRow row = check(with(c.column, c.value), {PasswordForm::Sealed, &material});
        EXPECT_EQ(row.codes, c.codes) << c.what;
        // The stored field is taken from the record member that matches the column under test.
        const std::string stored = c.column == PCode ? row.record.pCode : row.record.boxPassword;
        if (c.sealedLength < 0) {
            EXPECT_EQ(stored, "") << c.what;
        } else {
            EXPECT_EQ(SealedPlainLength(stored), c.sealedLength) << c.what;
            EXPECT_TRUE(SealedForKnownKey(stored, &material)) << c.what;
        }
    }
}

// Under the sealed form, a plain value with no key material cannot be sealed, so it gets code 1024
// and the field stays empty.
TEST_F(PasswordColumns, NewFilePlainValuesWithoutKeyMaterialAreRefused) {
    CheckedRow row = check(with(BoxPassword, "4321"), {PasswordForm::Sealed, nullptr});
    EXPECT_EQ(row.codes, (std::vector<CodedColumn>{{"FPBMBOXPS", 1024}}));
    EXPECT_STREQ(row.record.boxPassword, "");
}

// Under the legacy form, the mailbox password is decoded and then sealed, and a plain P code is
// sealed as it is. A value that fails legacy decoding, such as "ab", gets code 1020.
TEST_F(PasswordColumns, OldFilePasswordsAreDecodedAndSealed) {
    auto values = with(BoxPassword, encodeLegacyPassword("1234"));
    values[PCode] = "5678#";  // written plain by older writers
    CheckedRow row = check(values, {PasswordForm::Legacy, &material});
    EXPECT_TRUE(row.codes.empty());
    EXPECT_EQ(SealedPlainLength(row.record.boxPassword), 4);
    EXPECT_EQ(SealedPlainLength(row.record.pCode), 5);
    EXPECT_EQ(check(with(BoxPassword, "ab"), {PasswordForm::Legacy, &material}).codes,
              (std::vector<CodedColumn>{{"FPBMBOXPS", 1020}}));
}

// Without key material, the legacy text itself is stored, not the decoded value.
TEST_F(PasswordColumns, WithoutKeyMaterialOldFormsAreKeptAsGiven) {
    std::string legacy = encodeLegacyPassword("1234");
    CheckedRow row = check(with(BoxPassword, legacy), {PasswordForm::Legacy, nullptr});
    EXPECT_EQ(std::string(row.record.boxPassword), legacy);
}

// This material never went through MakeRunKeyMaterial, so sealing fails: the password is left
// empty with code 20.
TEST_F(PasswordColumns, FailedSealLeavesThePasswordOut) {
    RunKeyMaterial notReady;
    CheckedRow row = check(with(BoxPassword, encodeLegacyPassword("1234")), {PasswordForm::Legacy, &notReady});
    EXPECT_EQ(row.codes, (std::vector<CodedColumn>{{"FPBMBOXPS", 20}}));
    EXPECT_STREQ(row.record.boxPassword, "");
}

// Column i of the row goes to the field mapping[i]. A row shorter than the mapping is reported at
// the first missing mapped field, the name here, with code 1013. Mapping an IP fax sets address
// type 1.
TEST(MappedRowCheck, ColumnsFollowTheMapping) {
    CsvRowCheck checker({});
    const std::vector<std::uint16_t> mapping{kFieldFaxNumber, kFieldName, kFieldMemo};
    CheckedRow row = checker.mappedRow(rowOf({"0312345678", "Sato", "note"}), mapping);
    EXPECT_TRUE(row.codes.empty());
    EXPECT_STREQ(row.record.name, "Sato");
    EXPECT_STREQ(row.record.faxNumber, "0312345678");
    EXPECT_STREQ(row.record.memo, "note");
    EXPECT_EQ(checker.mappedRow(rowOf({"0312345678"}), mapping).codes, (std::vector<CodedColumn>{{"FPBCN", 1013}}));
    const std::vector<std::uint16_t> ipMapping{kFieldName, kFieldIpFax};
    CheckedRow ip = checker.mappedRow(rowOf({"Sato", "fax@example.com"}), ipMapping);
    EXPECT_EQ(ip.record.addressType, 1);
    EXPECT_TRUE(ip.codes.empty());
}

// The Import defaults setting gives the line type of fax numbers that carry
// no line-type word; a word, and an IP fax address, keep their own.
TEST(MappedRowCheck, FaxNumbersWithoutALineTypeWordTakeTheImportDefault) {
    // Each case is run through both a mapped row and a phonebook row with the same settings, so
    // the default must apply in both paths.
    struct Case {
        std::string fax;
        std::uint8_t unmarked;
        int lineType;
    };
    const std::vector<Case> cases = {
        {"0312345678", 0, 0},
        {"0312345678", 1, 1},
        {"[Outside Line]0312345678", 1, 0},
        {"[None]0312345678", 1, 2},
        {"[Extension]0312345678", 0, 1},
    };
    const std::vector<std::uint16_t> mapping{kFieldName, kFieldFaxNumber};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fax + " / " + std::to_string(c.unmarked));
        RowCheckSettings settings;
        settings.unmarkedLineType = c.unmarked;
        CsvRowCheck checker(settings);
        CheckedRow mapped = checker.mappedRow(rowOf({"Sato", c.fax}), mapping);
        ASSERT_FALSE(mapped.refused());
        EXPECT_EQ(mapped.record.lineType, c.lineType);
        CheckedRow phonebook = check(with(Fax, c.fax), settings);
        ASSERT_FALSE(phonebook.refused());
        EXPECT_EQ(phonebook.record.lineType, c.lineType);
    }
    // An IP fax address keeps line type 0 even when unmarked numbers default to 1.
    RowCheckSettings extension;
    extension.unmarkedLineType = 1;
    CsvRowCheck checker(extension);
    CheckedRow ip = checker.mappedRow(rowOf({"Sato", "fax@example.com"}), {{kFieldName, kFieldIpFax}});
    EXPECT_EQ(ip.record.addressType, 1);
    EXPECT_EQ(ip.record.lineType, 0);
}

// The kind is not always the code itself: "2" gives 3 and "3" gives 4. Here sealed passwords come
// only with 101, 103 and 106, and 102 is refused like "4", an empty code and "00". A first field
// other than "*" is not a header.
TEST(DeviceCsv, KindCodes) {
    struct Case {
        const char* code;
        int kind;
        bool sealed;
    };
    for (const Case& c : {Case{"0", 0, false}, Case{"1", 1, false}, Case{"101", 1, true}, Case{"2", 3, false},
                          Case{"3", 4, false}, Case{"103", 4, true}, Case{"5", 5, false}, Case{"106", 6, true}}) {
        auto header = readDeviceHeader(rowOf({"*", c.code}));
        ASSERT_TRUE(header) << c.code;
        EXPECT_EQ(header->kind, c.kind);
        EXPECT_EQ(header->sealedPasswords, c.sealed);
    }
    for (const char* code : {"4", "102", "", "00"}) EXPECT_FALSE(readDeviceHeader(rowOf({"*", code}))) << code;
    EXPECT_FALSE(readDeviceHeader(rowOf({"0", "0"})));
}

// A 17-column device row: speed dial 12 in column 0, fax number in column 2 and name in column 3,
// the rest empty.
std::vector<std::string> deviceRow() {
    std::vector<std::string> row(17);
    row[0] = "12";
    row[2] = "0312345678";
    row[3] = "Tanaka";
    return row;
}

// "B12" in column 11 gives box id 12 and detailKind 1. Column 12 holds the F code before the slash
// and a legacy-encoded P code after it, which is decoded and sealed to 3 plain characters. Column
// 14 holds the mailbox password.
TEST(DeviceCsv, Kind0RowsAndCompoundColumns) {
    RunKeyMaterial material;
    ASSERT_TRUE(MakeRunKeyMaterial(material));
    CsvRowCheck checker({PasswordForm::Legacy, &material});
    DeviceRowCheck device(checker);

    auto mailbox = deviceRow();
    mailbox[11] = "B12";
    mailbox[12] = "1234/" + encodeLegacyPassword("99#");
    mailbox[14] = encodeLegacyPassword("4321");
    CheckedRow row = device.kind0Row(rowOf(mailbox));
    EXPECT_TRUE(row.codes.empty());
    EXPECT_STREQ(row.record.speedDial, "12");
    EXPECT_STREQ(row.record.boxId, "12");
    EXPECT_STREQ(row.record.fCode, "1234");
    EXPECT_EQ(SealedPlainLength(row.record.pCode), 3);
    EXPECT_EQ(SealedPlainLength(row.record.boxPassword), 4);
    EXPECT_EQ(row.record.detailKind, 1);

    // The relay row uses speed dial 13 because the same checker already holds 12. "R7P" gives
    // relay id 7 with relay print 1, and the slash-separated list in column 14 is stored with
    // commas.
    auto relay = deviceRow();
    relay[0] = "13";
    relay[11] = "R7P";
    relay[14] = "1/2/30";
    CheckedRow relayed = device.kind0Row(rowOf(relay));
    EXPECT_TRUE(relayed.codes.empty());
    EXPECT_STREQ(relayed.record.relayId, "7");
    EXPECT_EQ(relayed.record.relayPrint, 1);
    EXPECT_STREQ(relayed.record.broadcastNumbers, "1,2,30");
    EXPECT_EQ(relayed.record.detailKind, 2);
}

// The same checker sees each row, so the second row with speed dial 12 gets FPBDN 1001. The later
// cases use 20, 21 and 22 to avoid that. An empty name takes the fax number without any code. A
// row of eight columns is reported by number, as column 12.
TEST(DeviceCsv, Kind0ErrorsThatRefuseTheRow) {
    CsvRowCheck checker({PasswordForm::Legacy, nullptr});
    DeviceRowCheck device(checker);
    EXPECT_FALSE(device.kind0Row(rowOf(deviceRow())).refused());
    EXPECT_EQ(device.kind0Row(rowOf(deviceRow())).codes, (std::vector<CodedColumn>{{"FPBDN", 1001}}));
    auto badFCode = deviceRow();
    badFCode[0] = "20";
    badFCode[12] = "12a";
    EXPECT_EQ(device.kind0Row(rowOf(badFCode)).codes, (std::vector<CodedColumn>{{"FPBFCODE", 1007}}));
    auto noName = deviceRow();
    noName[0] = "21";
    noName[3] = "";
    CheckedRow named = device.kind0Row(rowOf(noName));
    EXPECT_TRUE(named.codes.empty());
    EXPECT_STREQ(named.record.name, "0312345678");
    auto shortRow = deviceRow();
    shortRow[0] = "22";
    shortRow.resize(8);
    EXPECT_EQ(device.kind0Row(rowOf(shortRow)).codes, (std::vector<CodedColumn>{numberedColumn(12, 1013)}));
}

}  // namespace
