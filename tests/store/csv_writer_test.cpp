// CSV lines written in the caller's order, and the settings hand-off.
#include <cstring>
#include <sstream>

#include "store_test_support.h"

namespace storetest {
namespace {

class CsvWriter : public StoreTest {
protected:
    // Each test starts from a fresh database.
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_EQ(TL_createDataBase(path("c.kdt").c_str()), 0);
        // The orders are passed as bare pointers, so they are kept at fixed sizes and zero-filled
        // past the ids a test supplies; zero ids are skipped by the writer.
        individualOrder_.assign(9999, 0);
        groupOrder_.assign(5000, 0);
    }
    std::vector<std::string> write(const std::vector<uint16_t>& individuals, const std::vector<uint16_t>& groups,
                                   int16_t expected = 0) {
        // Only the front is overwritten; ids from an earlier call further along stay in place.
        std::copy(individuals.begin(), individuals.end(), individualOrder_.begin());
        std::copy(groups.begin(), groups.end(), groupOrder_.begin());
        EXPECT_EQ(TL_CSVSortWrite(path("out.csv").c_str(), individualOrder_.data(), groupOrder_.data(), "HEAD\r\n"),
                  expected);
        const Bytes b = readBytes(path("out.csv"));
        std::string all(b.begin(), b.end());
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2) {
            lines.push_back(all.substr(start, end - start));
        }
        if (expected == 0) {
            // Text left after the last CR LF would be a line without its terminator.
            EXPECT_EQ(start, all.size()) << "every line ends with CR LF";
        }
        return lines;
    }
    std::vector<uint16_t> individualOrder_, groupOrder_;
};

using Lines = std::vector<std::string>;

TEST_F(CsvWriter, EntryLineColumns) {
    KojinRecord r = entry("Name", "Reading", "0311");
    std::strcpy(r.affiliation, "Aff");
    std::strcpy(r.speedDial, "5");
    std::strcpy(r.telNumber, "tel");
    std::strcpy(r.email, "a@b");
    std::strcpy(r.memo, "memo");
    std::strcpy(r.fCode, "fc");
    std::strcpy(r.pCode, "SEALEDP");
    std::strcpy(r.boxId, "box");
    std::strcpy(r.boxPassword, "SEALEDB");
    r.lineType = 1;
    r.commMode = 1;
    r.relayPrint = 4;
    ASSERT_EQ(addEntry(r), 1);
    // pCode and boxPassword are set but come out as empty columns. lineType 1 prefixes the number
    // with [Extension], and commMode 1 is written as 2.
    EXPECT_EQ(write({1}, {}), (Lines{"HEAD", "K1,Name,Reading,Aff,0,[Extension]0311,,5,tel,a@b,memo,2,fc,,box,,,4"}));
}

TEST_F(CsvWriter, ColumnRulesTable) {
    struct Case {
        const char* what;
        void (*change)(KojinRecord&);
        const char* line;
    } cases[] = {
        {"outside line", [](KojinRecord& r) { r.lineType = 0; }, "K1,N,R,,0,[Outside Line]03,,,,,,0,,,,,,0"},
        {"no line type", [](KojinRecord& r) { r.lineType = 7; }, "K1,N,R,,0,[None]03,,,,,,0,,,,,,0"},
        {"ip fax",
         [](KojinRecord& r) {
             r.addressType = 1;
             std::strcpy(r.faxNumber, "192.0.2.1");
         },
         "K1,N,R,,1,,192.0.2.1,,,,,0,,,,,,0"},
        {"comma in memo", [](KojinRecord& r) { std::strcpy(r.memo, "a,b"); },
         "K1,N,R,,0,[Outside Line]03,,,,,\"a,b\",0,,,,,,0"},
        {"quote in memo", [](KojinRecord& r) { std::strcpy(r.memo, "say \"hi\""); },
         "K1,N,R,,0,[Outside Line]03,,,,,\"say \"\"hi\"\"\",0,,,,,,0"},
        {"comm mode 2", [](KojinRecord& r) { r.commMode = 2; }, "K1,N,R,,0,[Outside Line]03,,,,,,1,,,,,,0"},
        {"comm mode 5", [](KojinRecord& r) { r.commMode = 5; }, "K1,N,R,,0,[Outside Line]03,,,,,,5,,,,,,0"},
        {"half character cut", [](KojinRecord& r) { std::strcpy(r.memo, "m\x82"); },
         "K1,N,R,,0,[Outside Line]03,,,,,m,0,,,,,,0"},
        {"relay",
         [](KojinRecord& r) {
             std::strcpy(r.relayId, "RID");
             std::strcpy(r.broadcastNumbers, "1,2,3");
         },
         "K1,N,R,,0,[Outside Line]03,,,,,,0,,,,,RID,0,1,2,3"},
    };
    for (const Case& c : cases) {
        KojinRecord r = entry("N", "R", "03");
        c.change(r);
        uint16_t id = 1;
        // Each case writes its record as id 1, which the CSV then shows as K1.
        ASSERT_EQ(TL_writeKojin(&r, &id, 0xFFFF, 0), 0);
        EXPECT_EQ(write({1}, {}), (Lines{"HEAD", c.line})) << c.what;
    }
}

TEST_F(CsvWriter, GroupLinesReferToPositionsInTheOrder) {
    for (int i = 0; i < 8; ++i) addEntry(entry("E" + std::to_string(i + 1), "e"));
    // Group ids are handed out from 16385 upward.
    ASSERT_EQ(addGroup(group("G", "g"), {3, 8}), 16385);
    ASSERT_EQ(addGroup(group("Empty", "e"), {}), 16386);
    ASSERT_EQ(addGroup(group("Other", "o"), {1, 4}), 16387);
    const Lines lines = write({8, 3, 5}, {16386, 16385, 16387});
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1].substr(0, 6), "K1,E8,");
    EXPECT_EQ(lines[2].substr(0, 6), "K2,E3,");
    EXPECT_EQ(lines[3].substr(0, 6), "K3,E5,");
    EXPECT_EQ(lines[4], "G1,Empty,e,0");
    // Members are named by their position in this output, in the group's own order: entry 3 is K2
    // and entry 8 is K1, giving "K2,K1" with a count of 2.
    EXPECT_EQ(lines[5], "G2,G,g,2,K2,K1");
    EXPECT_EQ(lines[6], "G3,Other,o,0") << "members not written as K lines are left out";
}

TEST_F(CsvWriter, SkipsZerosAndFreeSlotsAndStopsAtBadIds) {
    addEntry(entry("A", "a"));
    addEntry(entry("B", "b"));
    ASSERT_EQ(TL_delKojin(1), 0);
    // Id 0 and the deleted entry 1 are skipped, so B becomes K1; group 16390 does not exist and
    // writes no line.
    EXPECT_EQ(write({0, 1, 2}, {16390}), (Lines{"HEAD", "K1,B,b,,0,[Outside Line]03-1234-5678,,,,,,0,,,,,,0"}));
    writeBytes(path("out.csv"), Bytes{'o', 'l', 'd'});
    // Id 10000 is out of range, so the writer returns -1 and leaves the earlier file as it was.
    write({2, 10000}, {}, -1);
    EXPECT_EQ(readBytes(path("out.csv")), (Bytes{'o', 'l', 'd'})) << "a failed write leaves the file";
    write({2}, {7}, -1);
    // Three files remain in the folder after the failed writes.
    EXPECT_EQ(filesIn(root_).size(), 3u) << "no temporary file is left beside the output";
}

TEST_F(CsvWriter, SettingsHandOff) {
    EXPECT_EQ(TL_IniInfoSetPrintInfo(0x1234), 0x1234);
    uint16_t value = 0;
    // The getter fills the value and returns the pointer it was given.
    EXPECT_EQ(TL_IniInfoGetPrintInfo(&value), &value);
    EXPECT_EQ(value, 0x1234);
    EXPECT_EQ(TL_IniInfoSetFaxTypReadInfo(3), 3);
    EXPECT_EQ(TL_IniInfoSetReadInfoNum(10), 10);
    uint8_t info[78] = {1, 2, 3};
    uint8_t display[42] = {4};
    TL_IniInfoSetDispInfo(display);
    // SetReadInfo returns the index it is given, for 0 and 500 alike.
    for (uint16_t index : {0, 9, 10, 500}) EXPECT_EQ(TL_IniInfoSetReadInfo(index, info), index);
}

}  // namespace
}  // namespace storetest
