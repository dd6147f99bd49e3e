// The reader and the writer of the fax data file on bytes alone.
#include "zentorix/interchange/bfd/bfd_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../interchange_csv/csv_test_support.h"
#include "zentorix/interchange/csv/row_check.h"

using namespace zentorix;
using namespace zentorix::interchange::bfd;
using zentorix::csv_testing::sjis;

namespace {

// One field: the text followed by the 0x03 byte that ends each field, so f("") is just that byte.
std::string f(std::string_view text) {
    return std::string(text) + '\x03';
}

const std::string kHeader = "TOLVANEX_FAX_DATA_FILE_2000\n";

// Fields 1 to 13 of an individual without send mode.
std::string fields(std::string_view name, std::string_view fax) {
    // Name, fax and eleven more fields; fields 7, 10 and 11 hold "0" and the rest are empty.
    return f(name) + f(fax) + f("") + f("") + f("") + f("") + f("0") + f("") + f("") + f("0") + f("0") + f("") + f("");
}

// Reads individuals until nextIndividual returns false; broken records are skipped by the reader
// and never reach the list.
std::vector<std::string> names(BfdReader& reader) {
    std::vector<std::string> out;
    BfdIndividual entry;
    while (reader.nextIndividual(entry)) out.emplace_back(entry.record.name);
    return out;
}

TEST(BfdReader, ABrokenRecordIsSkippedAndTheNextOneRead) {
    // One's field 2 meets the end byte 0x04, and Four meets a new start byte 0x01 after one field;
    // both count as broken, and the reader begins Five at that 0x01.
    const std::string bytes = kHeader + "\x01" + f("One") + "two\x04" +  // ends inside field 2
                              "\x01" + fields("Three", "3") + "\x04" +   // whole
                              "\x01" + f("Four") + "\x01" + fields("Five", "5") + "\x04";
    BfdReader reader(bytes, 932);
    EXPECT_EQ(names(reader), (std::vector<std::string>{"Three", "Five"}));
    EXPECT_EQ(reader.brokenIndividuals(), 2u);
}

TEST(BfdReader, SeveralSetsOfFieldsMayShareOneRecord) {
    // Each set of 13 fields is followed by two more, the first landing in fCode as B's "9" shows;
    // then a 0x02 record holds only the group name G.
    const std::string bytes = kHeader + "\x01" + fields("A", "1") + f("") + f("") + fields("B", "2") + f("9") + f("") +
                              "\x04" + "\x02" + f("G") + "\x04";
    BfdReader reader(bytes, 932);
    BfdIndividual entry;
    ASSERT_TRUE(reader.nextIndividual(entry));
    EXPECT_STREQ(entry.record.name, "A");
    ASSERT_TRUE(reader.nextIndividual(entry));
    EXPECT_STREQ(entry.record.name, "B");
    EXPECT_STREQ(entry.record.fCode, "9");
    EXPECT_FALSE(reader.nextIndividual(entry));
    BfdGroup group;
    ASSERT_TRUE(reader.nextGroup(group));
    EXPECT_EQ(group.name, "G");
    EXPECT_TRUE(group.members.empty());
    EXPECT_FALSE(reader.nextGroup(group));
}

TEST(BfdReader, ARelayCountLargerThanTheFieldsThereBreaksOnlyThatRecord) {
    // Field 7 is "1" here, and field 10 holds 4294967296, one past the largest 32-bit unsigned
    // value, with only field 11 before the end byte; only this record is dropped and Next still
    // reads.
    const std::string bytes = kHeader + "\x01" + f("Big") + f("1") + f("") + f("") + f("") + f("") + f("1") + f("1") +
                              f("5") + f("4294967296") + f("01") + "\x04" + "\x01" + fields("Next", "2") + "\x04";
    BfdReader reader(bytes, 932);
    EXPECT_EQ(names(reader), (std::vector<std::string>{"Next"}));
    EXPECT_EQ(reader.brokenIndividuals(), 1u);
}

TEST(BfdReader, AGroupWithoutItsEndOrWithAHalfMemberIsLeftOut) {
    // Half's single member field is half a pair, and Cut never reaches its end byte; only Whole,
    // member m at fax 1, survives.
    const std::string bytes = kHeader + "\x02" + f("Half") + f("member") + "\x04" + "\x02" + f("Whole") + f("m") +
                              f("1") + "\x04" + "\x02" + f("Cut") + f("m");
    BfdReader reader(bytes, 932);
    BfdGroup group;
    ASSERT_TRUE(reader.nextGroup(group));
    EXPECT_EQ(group.name, "Whole");
    ASSERT_EQ(group.members.size(), 1u);
    EXPECT_EQ(group.members[0].faxNumber, "1");
    EXPECT_FALSE(reader.nextGroup(group));
    EXPECT_EQ(reader.brokenGroups(), 2u);
}

TEST(BfdReader, LongTextsAreCutAtTheLimitWithoutHalfCharacters) {
    const std::string kanji = sjis("漢");
    std::string name = "xx";
    for (int i = 0; i < 25; ++i) name += "x" + kanji;  // byte 39 (from 0) is a lead byte
    const std::string bytes = kHeader + "\x01" + fields(name, std::string(150, '9')) + "\x04";
    BfdReader reader(bytes, 932);
    BfdIndividual entry;
    ASSERT_TRUE(reader.nextIndividual(entry));
    // Lead bytes fall at 3, 6, ..., 39, so a cut at 39 would split a character and the reader
    // keeps 39 bytes; the 150-digit fax keeps its first 100.
    EXPECT_EQ(std::string(entry.record.name), name.substr(0, 39));
    EXPECT_EQ(std::string(entry.record.faxNumber), std::string(100, '9'));
}

TEST(BfdReader, NothingBeyondTheFirstBlockIsRead) {
    // The record starts 5 bytes before kBlockSize and runs past it, so the reader, bound to the
    // first block, counts it broken.
    std::string bytes =
        kHeader + std::string(kBlockSize - kHeader.size() - 5, ' ') + "\x01" + fields("Late", "1") + "\x04";
    BfdReader reader(bytes, 932);
    EXPECT_TRUE(names(reader).empty());
    EXPECT_EQ(reader.brokenIndividuals(), 1u);
}

TEST(BfdBlockWriter, ARecordThatDoesNotFitLeavesTheBlockAsItWas) {
    BfdBlockWriter writer(932);
    EXPECT_EQ(writer.bytes(), kHeader);
    KojinRecord record{};
    interchange::csv::setField(record.memo, std::string(64, 'm'));
    ASSERT_TRUE(writer.addIndividual(record));
    const std::size_t recordSize = writer.bytes().size() - kHeader.size();
    EXPECT_EQ(recordSize, 64 + 18u);  // start, 13 field ends, 3 one-digit values, end
    std::size_t added = 1;
    while (writer.addIndividual(record)) ++added;
    const std::string before = writer.bytes();
    EXPECT_FALSE(writer.addIndividual(record));
    EXPECT_EQ(writer.bytes(), before);
    EXPECT_EQ(added, (kBlockSize - kHeader.size()) / recordSize);
    EXPECT_EQ(before.back(), kRecordEnd);
    EXPECT_EQ(writer.full(), before.size() >= kExportStopSize);
}

TEST(BfdBlockWriter, TextsAreCutToTheExportLimitsOnCharacterBoundaries) {
    BfdBlockWriter writer(932);
    KojinRecord record{};
    std::string name = "x";
    for (int i = 0; i < 20; ++i) name += "x" + sjis("漢");  // byte 29 (from 0) is a lead byte
    // Lead bytes fall at 2, 5, ..., 29, so the 30-byte export limit keeps 29; the 40-digit fax is
    // cut to 30. The reader's limits are wider, so it returns the writer's cut.
    interchange::csv::setField(record.name, name.substr(0, 40));
    interchange::csv::setField(record.faxNumber, std::string(40, '1'));
    ASSERT_TRUE(writer.addIndividual(record));
    BfdReader reader(writer.bytes(), 932);
    BfdIndividual entry;
    ASSERT_TRUE(reader.nextIndividual(entry));
    EXPECT_EQ(std::string(entry.record.name), name.substr(0, 29));
    EXPECT_EQ(std::string(entry.record.faxNumber), std::string(30, '1'));
}

}  // namespace
