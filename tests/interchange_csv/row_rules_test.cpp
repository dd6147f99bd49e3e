// Which rows are taken: lines that are not text, group rows, the fax number
// and IP fax columns, and the plain passwords of a mapped file.
#include <gtest/gtest.h>

#include "csv_test_support.h"
#include "zentorix/interchange/csv/device_csv.h"
#include "zentorix/interchange/csv/row_check.h"

using namespace zentorix::interchange;
using namespace zentorix::interchange::csv;
using zentorix::csv_testing::sjis;

namespace {

using Codes = std::vector<CodedColumn>;

// Wraps the values as a parsed row with a fixed text and line number, so the checker's codes
// depend only on the fields.
CsvRow rowOf(std::vector<std::string> values) {
    CsvRow row;
    row.fields = std::move(values);
    row.text = "row";
    row.lineNumber = 5;
    return row;
}

// The phonebook CSV's first 18 columns of a typical fax entry.
std::vector<std::string> faxFields() {
    // Eighteen values. Column 4 holds address type 0 and column 5 the fax number with its
    // bracketed line-type word; the other columns are empty or 0.
    return {"K1", "Yamada", "yamada", "", "0", "[Outside Line]0311", "", "", "", "", "", "0", "", "", "", "", "", "0"};
}

// Copies faxFields and sets one column. If the column lies past the end, the row first grows with
// empty values; for example, column 40 makes 41 fields.
std::vector<std::string> withField(std::size_t column, std::string value) {
    auto values = faxFields();
    if (values.size() <= column) values.resize(column + 1);
    values[column] = std::move(value);
    return values;
}

TEST(LinesThatAreNotText, AreRefusedNamingTheColumn) {
    struct Case {
        const char* what;
        std::size_t column;
        std::string value;
        Codes codes;  // empty: the row is taken
    };
    // Each case puts one value into one column. A refused case expects exactly one 1007 code
    // naming that column; tab, line ends inside a quoted memo, kanji, half-width katakana and the
    // user-defined character all pass.
    const std::vector<Case> cases = {
        {"NUL", 10, std::string("a\0b", 3), {{"FPBMEMO", 1007}}},
        {"control byte",
         1,
         "Yama\x01"
         "da",
         {{"FPBCN", 1007}}},
        {"escape", 2, "\x1B[0m", {{"FPBNICKNAME", 1007}}},
        {"DEL", 3, "Acme\x7F", {{"FPBCOM", 1007}}},
        {"lead byte without trail byte", 1, "Yamada\x82", {{"FPBCN", 1007}}},
        {"lead byte followed by a space", 1, "\x82\x20", {{"FPBCN", 1007}}},
        {"byte that is no character", 8, "03\x80", {{"FPBVNUM", 1007}}},
        {"bytes 0xFD to 0xFF", 9, "\xFD\xFE\xFF", {{"FPBEMAIL", 1007}}},
        {"in a relay number beyond the twentieth", 40, "\x01", {{"FPBRLYNUM", 1007}}},
        {"id column", 0, "K\x02", {{"FPBID", 1007}}},
        {"tab", 10, "a\tb", {}},
        {"line ends in a quoted memo", 10, "one\r\ntwo", {}},
        {"kanji and half-width katakana", 1, sjis("山田ﾀﾛｳ"), {}},
        {"user-defined character", 10, "\xF0\x40", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh checker with default settings for each case, so nothing carries over from an
        // earlier row.
        CsvRowCheck checker({});
        CheckedRow row = checker.phonebookRow(rowOf(withField(c.column, c.value)));
        EXPECT_EQ(row.codes, c.codes);
        // The refusal is expected to follow from whether any code was listed at all; every listed
        // code in this table is 1007.
        EXPECT_EQ(row.refused(), !c.codes.empty());
    }
}

// A name of spaces only is no name, as on the entry sheet.
TEST(RequiredValues, ANameOfSpacesOnlyRefusesTheRow) {
    // " a " has a letter between its spaces and is taken; one space or three spaces alone give
    // 1016 on FPBCN.
    const std::vector<std::pair<std::string, Codes>> cases = {
        {"   ", {{"FPBCN", 1016}}},
        {" ", {{"FPBCN", 1016}}},
        {" a ", {}},
    };
    for (const auto& [name, codes] : cases) {
        SCOPED_TRACE("[" + name + "]");
        CsvRowCheck checker({});
        CheckedRow row = checker.phonebookRow(rowOf(withField(1, name)));
        EXPECT_EQ(row.codes, codes);
        EXPECT_EQ(row.refused(), !codes.empty());
    }
}

TEST(LinesThatAreNotText, Utf8FilesMustBeWellFormedUtf8) {
    RowCheckSettings utf8;
    // With utf8 set, the bytes are judged as UTF-8 instead of the way the default settings judge
    // them in the other tests.
    utf8.utf8 = true;
    // Malformed sequences, surrogates, C0 controls and C1 controls give 1007. A well-formed
    // character that the code page cannot hold gets code 7 instead.
    const std::vector<std::pair<std::string, Codes>> cases = {
        {"山田", {}},
        {"\xC3\x28", {{"FPBCN", 1007}}},      // a lead byte whose next byte is no continuation
        {"\xED\xA0\x80", {{"FPBCN", 1007}}},  // a surrogate
        {"Yama\x01", {{"FPBCN", 1007}}},      // a control character
        {"\xC2\x85", {{"FPBCN", 1007}}},      // a C1 control character
        {"\xE2\x98\x83", {{"FPBCN", 7}}},     // text the code page cannot hold: "?" as before
    };
    for (const auto& [name, codes] : cases) {
        SCOPED_TRACE(name);
        CsvRowCheck checker(utf8);
        EXPECT_EQ(checker.phonebookRow(rowOf(withField(1, name))).codes, codes);
    }
}

TEST(LinesThatAreNotText, MappedAndDeviceRowsNameUnlistedColumnsByNumber) {
    CsvRowCheck checker({});
    const std::vector<std::uint16_t> mapping{kFieldName, kFieldFaxNumber};
    // Columns named in the mapping are reported by their names. A third field beyond the two-entry
    // mapping has no name, so numberedColumn(3, 1007) names it by its 1-based position.
    EXPECT_EQ(checker.mappedRow(rowOf({"Sato", "03\x01"}), mapping).codes, (Codes{{"FPBFAX", 1007}}));
    EXPECT_EQ(checker.mappedRow(rowOf({"Sato", "0311", "ignored\x01"}), mapping).codes,
              (Codes{numberedColumn(3, 1007)}));

    // The device check wraps the same checker. kind0Row gets 17 fields here, with 12 in field 0
    // and 0311 in field 2.
    DeviceRowCheck device(checker);
    std::vector<std::string> fields(17);
    fields[0] = "12";
    fields[2] = "0311";
    fields[5] = "\x90";  // column 6 is read and ignored, but the line is not text
    EXPECT_EQ(device.kind0Row(rowOf(fields)).codes, (Codes{numberedColumn(6, 1007)}));
    fields[5] = "";
    // Field 3 of a device row is reported as FPBCN, so its byte is named by column name rather
    // than by number.
    fields[3] = "\x81";
    EXPECT_EQ(device.kind0Row(rowOf(fields)).codes, (Codes{{"FPBCN", 1007}}));
}

TEST(GroupRows, AreTakenOnlyWithAWellFormedIdAndMemberList) {
    struct Case {
        std::vector<std::string> fields;
        Codes codes;
        std::vector<int> members;
    };
    // Fields are the group's id, two text columns, a member count, then member ids. K3, an empty
    // field, K3 again and K9999 give members 3 and 9999. K0 and K10000 lie outside the accepted
    // range, and K01 has a leading zero; each of these gives 1004.
    const std::vector<Case> cases = {
        {{"G1", "Team", "team", "2", "K1", "K2"}, {}, {1, 2}},
        {{"G2", "Team", "", "3", "K3", "", "K3", "K9999"}, {}, {3, 9999}},  // empty fields skipped, K3 once
        {{"G3", "Team", "", "0"}, {}, {}},
        {{"G4", "Team", "", "", "K1"}, {}, {1}},
        {{"G10001", "Team", "", "1", "K1"}, {{"FPBGID", 1}}, {1}},  // a number out of range names no one
        {{"Gx", "Team", "", "1", "K1"}, {{"FPBGID", 1007}}, {1}},
        {{"G01", "Team", "", "1", "K1"}, {{"FPBGID", 1007}}, {1}},
        {{"G", "Team", "", "1", "K1"}, {{"FPBGID", 1007}}, {1}},
        {{"G5", "Team", "", "two", "K1"}, {{"FPBGMEMCOUNT", 1009}}, {1}},
        {{"G6", "Team", "", "1", "X1"}, {{"FPBGMEMID", 1004}}, {}},
        {{"G7", "Team", "", "2", "K1", "K0"}, {{"FPBGMEMID", 1004}}, {1}},
        {{"G8", "Team", "", "1", "K10000"}, {{"FPBGMEMID", 1004}}, {}},
        {{"G9", "Team", "", "1", "K01"}, {{"FPBGMEMID", 1004}}, {}},
        {{"G10", "", "", "1", "K1"}, {{"FPBGCN", 1016}}, {1}},
        {{"G11", "Team"}, {{"FPBGNICKNAME", 1013}}, {}},
        {{"G12",
          "Te\x01"
          "am",
          "", "1", "K1"},
         {{"FPBGCN", 1007}},
         {}},
        {{"G13", "Team", "", "1", "K1\x82"}, {{"FPBGMEMID", 1007}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields[0] + "," + (c.fields.size() > 1 ? c.fields[1] : ""));
        CsvRowCheck checker({});
        CheckedGroupRow group = checker.groupRow(rowOf(c.fields));
        EXPECT_EQ(group.codes, c.codes);
        // The test's own rule: a group counts as refused when any code exceeds 1000. Members are
        // compared only for groups that are not refused, so the member lists given for refused
        // cases are never checked.
        bool refused = std::any_of(c.codes.begin(), c.codes.end(), [](const auto& coded) { return coded.code > 1000; });
        EXPECT_EQ(group.refused(), refused);
        if (!refused) {
            EXPECT_EQ(group.memberNumbers, c.members);
        }
    }
}

TEST(AddressColumns, TheAddressTypeChoosesBetweenFaxNumberAndIpFax) {
    struct Case {
        const char* addressType;
        std::string fax;
        std::string ipFax;
        Codes codes;
        // stored is the record's faxNumber after checking. lineType comes from the bracketed word:
        // [Extension] gives 1, [しない] gives 2, and [Outside Line] or no word gives 0.
        std::string stored;  // faxNumber of the record
        int lineType;
        bool both;
    };
    // With both addresses filled, the one chosen by the address type is stored and the other is
    // noted with code 17. An unknown word such as [Other] gives 1007 on FPBFAX, and the stored
    // number stays empty.
    const std::vector<Case> cases = {
        {"0", "[Outside Line]0311", "", {}, "0311", 0, false},
        {"0", "0311", "", {}, "0311", 0, false},
        // Nothing to dial after the line-type word: the entry sheet refuses it too.
        {"0", "[Extension]", "", {{"FPBFAX", 1016}}, "", 1, false},
        {"0", sjis("[しない]"), "", {{"FPBFAX", 1016}}, "", 2, false},
        {"0", "[Outside Line]   ", "", {{"FPBFAX", 1016}}, "", 0, false},
        {"0", "P", "", {{"FPBFAX", 1016}}, "", 0, false},
        {"0", ",", "", {{"FPBFAX", 1016}}, "", 0, false},
        {"0", "[Outside Line]P,9", "", {}, "P,9", 0, false},
        {"1", "", "   ", {{"FPBIPFAX", 1016}}, "", 0, false},
        {"0", "", "", {{"FPBFAX", 1016}}, "", 0, false},
        {"0", "", "fax@example.com", {{"FPBIPFAX", 17}, {"FPBFAX", 1016}}, "", 0, false},
        {"0", "[Extension]0311", "fax@example.com", {{"FPBIPFAX", 17}}, "0311", 1, true},
        {"1", "", "fax@example.com", {}, "fax@example.com", 0, false},
        {"1", "[Extension]0311", "fax@example.com", {{"FPBFAX", 17}}, "fax@example.com", 0, true},
        {"1", "[Extension]", "", {{"FPBFAX", 17}, {"FPBIPFAX", 1016}}, "", 0, false},
        {"1", "", "", {{"FPBIPFAX", 1016}}, "", 0, false},
        {"1", "[Other]0311", "fax@example.com", {{"FPBFAX", 1007}, {"FPBFAX", 17}}, "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.addressType) + " " + c.fax + " " + c.ipFax);
        auto values = faxFields();
        values[4] = c.addressType;
        values[5] = c.fax;
        values[6] = c.ipFax;
        CsvRowCheck checker({});
        CheckedRow row = checker.phonebookRow(rowOf(values));
        EXPECT_EQ(row.codes, c.codes);
        EXPECT_EQ(row.bothAddresses, c.both);
        if (!row.refused()) {
            EXPECT_EQ(std::string(row.record.faxNumber), c.stored);
            EXPECT_EQ(row.record.lineType, c.lineType);
            // The address type is compared as a number by turning the case's single digit
            // character, "0" or "1", into 0 or 1.
            EXPECT_EQ(row.record.addressType, c.addressType[0] - '0');
        }
    }

    // A mapping without an address type column: the fax number wins.
    CsvRowCheck checker({});
    // With no address type column, the record gets address type 0 and stores the fax number, and
    // the IP fax column gets code 17.
    CheckedRow mapped = checker.mappedRow(rowOf({"Sato", "0311", "fax@example.com"}),
                                          std::vector<std::uint16_t>{kFieldName, kFieldFaxNumber, kFieldIpFax});
    EXPECT_EQ(mapped.codes, (Codes{{"FPBIPFAX", 17}}));
    EXPECT_EQ(mapped.record.addressType, 0);
    EXPECT_STREQ(mapped.record.faxNumber, "0311");
}

// SetUp makes run key material for the sealing cases. mapped builds a checker set to plain
// passwords with the given material, which may be null, and checks a four-column mapped row.
class PlainPasswords : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakeRunKeyMaterial(material)); }

    // A mapped row of name, fax number, P code and mailbox password.
    CheckedRow mapped(const std::string& pCode, const std::string& boxPassword, const RunKeyMaterial* seal) {
        CsvRowCheck checker({PasswordForm::Plain, seal});
        return checker.mappedRow(
            rowOf({"Sato", "0311", pCode, boxPassword}),
            std::vector<std::uint16_t>{kFieldName, kFieldFaxNumber, kFieldPCode, kFieldBoxPassword});
    }
    RunKeyMaterial material;
};

TEST_F(PlainPasswords, FollowTheirColumnRulesThenAreSealed) {
    struct Case {
        std::string pCode;
        std::string boxPassword;
        Codes codes;
        int pCodeLength;  // plain length in the sealed P code, -1 when none is stored
        int boxLength;
    };
    // pCodeLength and boxLength are the plain lengths that SealedPlainLength reads back from the
    // stored value, or -1 when the field is left empty. "12 34" loses its space and stores 4
    // digits. A 25-digit P code passes the column's own rules but seals too long, so it gets code
    // 2 and an empty field.
    const std::vector<Case> cases = {
        {"1234#*", "1234", {}, 6, 4},
        {std::string(21, '7'), "0", {}, 21, 1},                  // beyond the entry sheet's 20; 0 is in the range
        {std::string(24, '7'), "12 34", {}, 24, 4},              // spaces between the digits are left out
        {std::string(25, '7'), "", {{"FPBPCODE", 2}}, -1, -1},   // its sealed text is longer than the field
        {std::string(689, '7'), "", {{"FPBPCODE", 2}}, -1, -1},  // longer than the column takes
        {"12a", "", {{"FPBPCODE", 7}}, -1, -1},
        {"", "000012", {}, -1, 6},                    // six bytes still fit the field once sealed
        {"", "0000012", {{"FPBMBOXPS", 2}}, -1, -1},  // seven seal to more than it holds
        {"", "12345", {{"FPBMBOXPS", 3}}, -1, -1},
        {"", "12#", {{"FPBMBOXPS", 7}}, -1, -1},
        {"", "   ", {}, -1, -1},  // only spaces: no password
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pCode.substr(0, 30) + " / " + c.boxPassword);
        CheckedRow row = mapped(c.pCode, c.boxPassword, &material);
        EXPECT_EQ(row.codes, c.codes);
        // None of these codes refuses the row; a rejected password only leaves its own field
        // empty.
        EXPECT_FALSE(row.refused());
        if (c.pCodeLength < 0) {
            EXPECT_STREQ(row.record.pCode, "");
        } else {
            EXPECT_EQ(SealedPlainLength(row.record.pCode), c.pCodeLength);
        }
        if (c.boxLength < 0) {
            EXPECT_STREQ(row.record.boxPassword, "");
        } else {
            EXPECT_EQ(SealedPlainLength(row.record.boxPassword), c.boxLength);
        }
    }
}

TEST_F(PlainPasswords, WithoutKeyMaterialTheyAreStoredAsChecked) {
    // With null material nothing is sealed. The 30-digit P code is stored as it is, and "9 999"
    // still loses its space.
    CheckedRow row = mapped(std::string(30, '5'), "9 999", nullptr);
    EXPECT_TRUE(row.codes.empty());
    EXPECT_EQ(std::string(row.record.pCode), std::string(30, '5'));
    EXPECT_STREQ(row.record.boxPassword, "9999");
}

}  // namespace
