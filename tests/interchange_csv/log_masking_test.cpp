// Which columns of a logged row are secret, and how they are masked.
#include "zentorix/interchange/csv/log_masking.h"

#include <gtest/gtest.h>

#include "zentorix/interchange/csv/column_rules.h"
#include "zentorix/interchange/csv/row_reader.h"

using namespace zentorix::interchange::csv;

namespace {

CsvRow rowOf(std::string_view text) {
    CsvRowReader reader(text);
    CsvRow row;
    EXPECT_TRUE(reader.next(row));
    return row;
}

std::string masked(std::string_view text, CsvFileKind kind, std::vector<std::uint16_t> codes = {}) {
    CsvRow row = rowOf(text);
    return maskSecretColumns(row.text, row.unterminatedQuote, secretColumnsOf(row, kind, codes));
}

TEST(LogMasking, PhonebookRowsLoseTheirPCodeAndMailboxPasswordOnly) {
    const struct {
        const char* row;
        const char* expected;
    } cases[] = {
        {"K1,Name,,,0,0311,,,,,,0,12#,5678,123,9999,,0", "K1,Name,,,0,0311,,,,,,0,12#,****,123,****,,0"},
        // Obfuscated, quoted with a comma inside, and long: one fixed mask each.
        {"K1,Name,,,0,0311,,,,,,0,,\"a,b\"\"c\",1,ZGVmAN==ZGVmAN==,,0", "K1,Name,,,0,0311,,,,,,0,,****,1,****,,0"},
        {"K1,\"Quoted, name\",,,0,0311,,,,,,0,,1,2,3", "K1,\"Quoted, name\",,,0,0311,,,,,,0,,****,2,****"},
        {"K1,Name,,,0,0311,,,,,,0,,,,,,0", "K1,Name,,,0,0311,,,,,,0,,,,,,0"},  // empty stays empty
        {"K1,Short,row", "K1,Short,row"},                                      // no such columns
        {"G1,Group,,2,K1,K2,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12,K13",
         "G1,Group,,2,K1,K2,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12,K13"},  // group rows hold members
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(masked(c.row, CsvFileKind::Phonebook), c.expected);
    }
}

TEST(LogMasking, AnUnterminatedQuoteStillFindsTheColumns) {
    // Read again with the quote taken literally: commas alone part the columns.
    std::string text = "K1,\"Open,,,0,0311,,,,,,0,,5678,1,4321,,0\r\nK2,Next\r\n";
    CsvRow row = rowOf(text);
    ASSERT_TRUE(row.unterminatedQuote);
    std::string out = maskSecretColumns(row.text, true, secretColumnsOf(row, CsvFileKind::Phonebook, {}));
    EXPECT_EQ(out.find("5678"), std::string::npos) << out;
    EXPECT_EQ(out.find("4321"), std::string::npos) << out;
}

TEST(LogMasking, MappedRowsMaskTheColumnsMappedToSecrets) {
    std::vector<std::uint16_t> codes = {kFieldName, kFieldBoxPassword, kFieldFaxNumber, kFieldPCode};
    EXPECT_EQ(masked("Sato,1234,0311,ab#1", CsvFileKind::Mapped, codes), "Sato,****,0311,****");
    EXPECT_EQ(masked("Sato,1234,0311", CsvFileKind::Mapped, {kFieldName, kFieldMemo}), "Sato,1234,0311");
}

TEST(LogMasking, DeviceRowsMaskThePCodeAfterTheSlashAndAMailboxPassword) {
    EXPECT_EQ(masked("1,,0311,Kato,,,0,,,,,B12,34/5678,,9876,,", CsvFileKind::DeviceAddressBook),
              "1,,0311,Kato,,,0,,,,,B12,34/****,,****,,");
    EXPECT_EQ(masked("1,,0311,Kato,,,0,,,,,B12,\"34/5678\",,9876", CsvFileKind::DeviceAddressBook),
              "1,,0311,Kato,,,0,,,,,B12,\"34/****\",,****");
    // Relay numbers are no secret; an F code alone neither.
    EXPECT_EQ(masked("2,1,0312,,,,2,,,,,R5,34,,1/2,,", CsvFileKind::DeviceAddressBook),
              "2,1,0312,,,,2,,,,,R5,34,,1/2,,");
}

}  // namespace
