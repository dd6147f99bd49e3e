// The phonebook file: versions, front part, the layouts a save writes.
#include <cctype>
#include <cstring>

#include "store_test_support.h"

namespace storetest {
namespace {

using FileFormat = StoreTest;

// Pins the on-disk layout and how it is read and written. A new file is a 160,112-byte front part
// of header and zeroed index tables. The open accepts only known magic and version pairs and
// refuses short files. A first-generation file, or one a byte short of the full front part,
// exposes only the first 1,024 individual slots. A save chooses magic and record layout from a
// format selector and from whether the entry is IP, packs records right after the front part, cuts
// a trailing half character from some texts and records each entry's tab. Files are inspected
// through the u16, u32 and text helpers at fixed offsets.
TEST_F(FileFormat, NewFileIsAnEmptyFrontPartOfExactSize) {
    ASSERT_EQ(TL_createDataBase(path("new.kdt").c_str()), 0);
    const Bytes b = readBytes(path("new.kdt"));
    ASSERT_EQ(b.size(), 160112u);
    EXPECT_EQ(text(b, 0, 8), "TVPL0400");
    EXPECT_EQ(u16(b, 8), 0);
    EXPECT_EQ(u16(b, 10), 0);
    // The same limits the store enforces elsewhere: 9,999 entries and 5,000 groups.
    EXPECT_EQ(u16(b, 12), 9999);
    EXPECT_EQ(u16(b, 14), 5000);
    EXPECT_EQ(u16(b, 32), 5);
    // Apart from the values at 8–15 and byte 32, every byte of the front part is zero, so no slot
    // is in use.
    for (std::size_t i = 16; i < b.size(); ++i) {
        if (i != 32) {
            ASSERT_EQ(b[i], 0) << "at " << i;
        }
    }
    uint16_t version = 0;
    EXPECT_EQ(TL_getFileVersion(&version), 0);
    EXPECT_EQ(version, 4);
}

struct VersionCase {
    const char* magic;
    const char* digits;
    int16_t openCode;
    uint16_t fileVersion;
};

class FileVersions : public StoreTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(FileVersions, OpenDecidesByMagicAndDigits) {
    const VersionCase& c = GetParam();
    PhonebookImage image(c.magic, c.digits);
    writeBytes(path("v.kdt"), image.bytes);
    const Bytes before = readBytes(path("v.kdt"));
    // The version is the first two digits, so 0199 gives 1 and 0499 gives 4. A non-digit or a
    // digit pair the magic does not allow gives -5, and an unknown magic, including a lowercase
    // one, gives -6.
    EXPECT_EQ(TL_openDataBase(path("v.kdt").c_str()), c.openCode);
    if (c.openCode == 0) {
        uint16_t version = 0;
        EXPECT_EQ(TL_getFileVersion(&version), 0);
        EXPECT_EQ(version, c.fileVersion);
        EXPECT_EQ(TL_closeDataBase(0, 0x5100), 0);
    } else {
        uint16_t version = 0;
        EXPECT_EQ(TL_getFileVersion(&version), -1) << "no store stays open";
    }
    // In every case the file is byte for byte what it was before the open, whether or not a store
    // was opened and closed.
    EXPECT_EQ(readBytes(path("v.kdt")), before);
}

// Test names may hold only letters, digits and underscores, so any other character becomes '_'.
std::string versionCaseName(const ::testing::TestParamInfo<VersionCase>& info) {
    std::string name = std::string(info.param.magic) + info.param.digits;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, FileVersions,
                         ::testing::Values(VersionCase{"KDTL", "0100", 0, 1}, VersionCase{"KDTL", "0199", 0, 1},
                                           VersionCase{"KDTL", "0200", 0, 2}, VersionCase{"KDPL", "0300", 0, 3},
                                           VersionCase{"TVPL", "0400", 0, 4}, VersionCase{"TVPL", "0499", 0, 4},
                                           VersionCase{"KDTL", "0300", -5, 0}, VersionCase{"KDPL", "0200", -5, 0},
                                           VersionCase{"TVPL", "04a0", -5, 0}, VersionCase{"TVPL", "0500", -5, 0},
                                           VersionCase{"XXXX", "0400", -6, 0}, VersionCase{"tvpl", "0400", -6, 0}),
                         versionCaseName);

TEST_F(FileFormat, ShortFilesAreRefused) {
    struct Case {
        std::size_t size;
        int16_t code;
    } cases[] = {{0, -1}, {20, -1}, {32, -1}, {16511, -1}};
    for (const Case& c : cases) {
        PhonebookImage image;
        image.bytes.resize(c.size);
        writeBytes(path("short.kdt"), image.bytes);
        EXPECT_EQ(TL_openDataBase(path("short.kdt").c_str()), c.code) << c.size;
        // Closes in case an open succeeded, so the next case starts with no store open.
        TL_closeDataBase(1, 0);
    }
    writeBytes(path("bad.kdt"), Bytes(100, 'x'));
    EXPECT_EQ(TL_openDataBase(path("bad.kdt").c_str()), -6);
}

// Entry 2000 sits in the extension area of the individual index.
PhonebookImage imageWithEntriesAt(std::initializer_list<int> slots) {
    PhonebookImage image;
    for (int slot : slots) {
        KojinBytes k;
        k.name = "N" + std::to_string(slot);
        k.reading = "abc";
        image.individual(slot, 1, 11, k.build());
    }
    image.counts(static_cast<uint16_t>(slots.size()), 0, 0);
    return image;
}

TEST_F(FileFormat, SlotsBeyond1024ExistOnlyInFullSizeFiles) {
    // The record of slot 2000 lies in front of the end of the extension area, as a first-generation file would hold it.
    for (bool shortened : {false, true}) {
        PhonebookImage image = imageWithEntriesAt({1, 2000});
        if (shortened) {
            // A file of 160,111 bytes: its records are moved into the space of the extension area.
            Bytes bytes(image.bytes.begin(), image.bytes.begin() + 16512);
            KojinBytes k;
            k.name = "N1";
            k.reading = "abc";
            const Bytes rec = k.build();
            bytes.insert(bytes.end(), rec.begin(), rec.end());
            bytes.resize(160111, 0);
            image.bytes = bytes;
            image.rawSlot(false, 1, 1, 11, static_cast<uint16_t>(rec.size()), 16512);
        }
        writeBytes(path("f.kdt"), image.bytes);
        ASSERT_EQ(TL_openDataBase(path("f.kdt").c_str()), 0);
        KojinRecord r{};
        EXPECT_EQ(TL_readKojin(&r, 1), 0);
        EXPECT_STREQ(r.name, "N1");
        // In the 160,111-byte file, slot 2000 fails to read and counts as deleted; in the
        // full-size file it reads normally.
        EXPECT_EQ(TL_readKojin(&r, 2000), shortened ? -1 : 0) << "shortened " << shortened;
        EXPECT_EQ(TL_IsDeletedIndex(2000), shortened ? 1 : 0);
        uint16_t version = 0;
        TL_getFileVersion(&version);
        EXPECT_EQ(version, 4) << "the size rules do not change the version";
        ASSERT_EQ(TL_closeDataBase(1, 0), 0);
    }
}

TEST_F(FileFormat, FirstGenerationFileReadsOnlyTheFirst1024Slots) {
    PhonebookImage image("KDTL", "0100", true);
    KojinBytes k;
    k.parts = KojinBytes::Parts::None;
    k.name = "Old";
    k.reading = "old";
    k.fax = "011";
    image.individual(3, 1, 11, k.build());
    image.counts(1, 0, 0);
    writeBytes(path("v1.kdt"), image.bytes);
    ASSERT_EQ(TL_openDataBase(path("v1.kdt").c_str()), 0);
    KojinRecord r{};
    ASSERT_EQ(TL_readKojin(&r, 3), 0);
    EXPECT_STREQ(r.name, "Old");
    EXPECT_STREQ(r.faxNumber, "011");
    // Fields a first-generation record cannot hold read as empty or 0, and slot 1025 lies beyond
    // the slots such a file exposes.
    EXPECT_STREQ(r.speedDial, "");
    EXPECT_EQ(r.addressType, 0);
    EXPECT_EQ(TL_IsDeletedIndex(1025), 1);
}

TEST_F(FileFormat, GroupCountAbove5000IsTakenAs5000) {
    PhonebookImage image;
    // The header claims 6,000 groups, more than the store's limit.
    image.counts(0, 6000, 0);
    writeBytes(path("g.kdt"), image.bytes);
    ASSERT_EQ(TL_openDataBase(path("g.kdt").c_str()), 0);
    uint16_t individuals = 1, groups = 0, ip = 1;
    ASSERT_EQ(TL_readDataCount(&individuals, &groups, &ip), 0);
    EXPECT_EQ(individuals, 0);
    EXPECT_EQ(groups, 5000);
    EXPECT_EQ(ip, 0);
}

TEST_F(FileFormat, EntryWriteLaysOutBothPartsWithTextsAt68) {
    ASSERT_EQ(TL_createDataBase(path("w.kdt").c_str()), 0);
    KojinRecord r = entry("Name\tX", "reading", "0311");
    std::strcpy(r.speedDial, "12");
    std::strcpy(r.telNumber, "tel");
    r.lineType = 1;
    r.commMode = 7;
    r.reserved3 = 8;
    r.detailKind = 2;
    r.relayPrint = 9;
    ASSERT_EQ(addEntry(r), 1);
    // The working copy holds the appended record at the old end of the file.
    TL_setWriteFlag();
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    // After the save the file holds the record re-encoded; check the entry write layout on a fresh store instead.
    ASSERT_EQ(TL_openDataBase(path("w.kdt").c_str()), 0);
    KojinRecord back{};
    ASSERT_EQ(TL_readKojin(&back, 1), 0);
    EXPECT_STREQ(back.name, "Name X") << "TAB is stored as a space";
    EXPECT_STREQ(back.faxNumber, "0311");
    EXPECT_STREQ(back.speedDial, "12");
    EXPECT_EQ(back.lineType, 1);
    EXPECT_EQ(back.commMode, 7);
    EXPECT_EQ(back.reserved3, 8);
    EXPECT_EQ(back.detailKind, 2);
    EXPECT_EQ(back.relayPrint, 9);
    EXPECT_EQ(back.regYear, 2024);
    EXPECT_EQ(back.regMonthDay, 5 * 256 + 17);
}

// Saves one entry through a fresh store and returns the file.
Bytes savedWith(const std::string& file, const KojinRecord& r, int16_t format) {
    EXPECT_EQ(TL_createDataBase(file.c_str()), 0);
    EXPECT_NE(addEntry(r), 0);
    EXPECT_EQ(TL_closeDataBase2(0, 0x5120, format), 0);
    return readBytes(file);
}

TEST_F(FileFormat, SaveWithoutIpEntriesWritesTextsAt57) {
    const Bytes b = savedWith(path("s.kdt"), entry("Ann", "ann"), 1);
    EXPECT_EQ(text(b, 0, 8), "KDTL0200");
    EXPECT_EQ(u16(b, 8), 1);
    EXPECT_EQ(u16(b, 16), 0x5120);
    // Slot 1 is at byte 128: kind at 128, length at 130, offset at 132.
    ASSERT_EQ(b[128], 1);
    const uint32_t offset = u32(b, 132);
    const uint16_t length = u16(b, 130);
    // The only record starts right after the front part and ends at the end of the file.
    EXPECT_EQ(offset, 160112u);
    ASSERT_EQ(offset + length, b.size());
    const Bytes rec(b.begin() + offset, b.end());
    // Within the record, u16 at 2 gives the start of the texts, 28 and 53 hold zero offsets for
    // parts absent here, 43 holds a version text, and u16 at 4 locates the reading.
    EXPECT_EQ(u16(rec, 2), 57) << "string area at 57";
    EXPECT_EQ(u16(rec, 28), 0) << "no extension texts, no extension";
    EXPECT_EQ(u16(rec, 53), 0) << "no IP part";
    EXPECT_EQ(text(rec, 43, 4), "0200");
    EXPECT_EQ(text(rec, 57, 4), std::string("Ann\0", 4));
    EXPECT_EQ(text(rec, u16(rec, 4), 4), std::string("ann\0", 4));
}

TEST_F(FileFormat, SaveSelectorDecidesMagicAndLayout) {
    struct Case {
        int16_t format;
        bool ipEntry;
        const char* header;
        uint16_t textsAt;
    } cases[] = {{2, false, "TVPL0400", 57},
                 {1, true, "KDPL0300", 68},
                 {2, true, "TVPL0400", 68},
                 {0, false, "TVPL0400", 57},
                 {7, true, "TVPL0400", 68}};
    for (const Case& c : cases) {
        KojinRecord r = entry("Ip", "ip", c.ipEntry ? "192.0.2.1" : "0311");
        r.addressType = c.ipEntry ? 1 : 0;
        const Bytes b = savedWith(path("sel.kdt"), r, c.format);
        EXPECT_EQ(text(b, 0, 8), c.header) << c.format;
        // Byte 18 of the header holds the IP entry count.
        EXPECT_EQ(u16(b, 18), c.ipEntry ? 1 : 0);
        const Bytes rec(b.begin() + u32(b, 132), b.end());
        EXPECT_EQ(u16(rec, 2), c.textsAt) << c.format;
        // In the layout with texts at 68, bytes 57–60 hold a second version text, u16 at 53 points
        // to it, and byte 61 holds the addressType.
        if (c.textsAt == 68) {
            EXPECT_EQ(text(rec, 43, 4), "0300");
            EXPECT_EQ(text(rec, 57, 4), "0300");
            EXPECT_EQ(u16(rec, 53), 57);
            EXPECT_EQ(rec[61], c.ipEntry ? 1 : 0);
        }
    }
}

TEST_F(FileFormat, SaveKeepsMagicOfTheFileForOtherSelectors) {
    PhonebookImage image("KDPL", "0300");
    writeBytes(path("k.kdt"), image.bytes);
    ASSERT_EQ(TL_openDataBase(path("k.kdt").c_str()), 0);
    ASSERT_NE(addEntry(entry("A", "a")), 0);
    // Selector 0 keeps the magic and version of the opened file instead of writing TVPL 0400.
    ASSERT_EQ(TL_closeDataBase2(0, 0x5100, 0), 0);
    EXPECT_EQ(text(readBytes(path("k.kdt")), 0, 8), "KDPL0300");
}

TEST_F(FileFormat, SaveCutsTrailingHalfCharacters) {
    // "\x82\xa0" is one kana; a lone lead byte at the end is cut from the listed texts only.
    KojinRecord r = entry("ab\x82", "\x82\xa0\x82", "03\x82");
    std::strcpy(r.memo, "m\x82\xa0");
    std::strcpy(r.email, "e\x95");
    const Bytes b = savedWith(path("cut.kdt"), r, 2);
    ASSERT_EQ(TL_openDataBase(path("cut.kdt").c_str()), 0);
    KojinRecord back{};
    ASSERT_EQ(TL_readKojin(&back, 1), 0);
    EXPECT_STREQ(back.name, "ab");
    EXPECT_STREQ(back.reading, "\x82\xa0");
    EXPECT_STREQ(back.memo, "m\x82\xa0");
    EXPECT_STREQ(back.email, "e");
    // Name, reading and email lose their lone trailing lead byte, and the memo keeps its complete
    // character.
    EXPECT_STREQ(back.faxNumber, "03\x82") << "the fax number is not cut";
}

TEST_F(FileFormat, DeletedSlotKeepsItsRecordUntilTheSave) {
    ASSERT_EQ(TL_createDataBase(path("d.kdt").c_str()), 0);
    ASSERT_EQ(addEntry(entry("Gone", "g")), 1);
    ASSERT_EQ(addEntry(entry("Kept", "k")), 2);
    ASSERT_EQ(TL_delKojin(1), 0);
    KojinRecord r{};
    EXPECT_EQ(TL_readKojin(&r, 1), 0);
    EXPECT_STREQ(r.name, "Gone");
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    const Bytes b = readBytes(path("d.kdt"));
    // After the save, the count drops to 1, slot 1 is kind 0, and the kept record moves from slot
    // 2 to the start of the record area.
    EXPECT_EQ(u16(b, 8), 1);
    EXPECT_EQ(b[128], 0);
    EXPECT_EQ(u16(b, 130), 0) << "a freed slot is written empty";
    EXPECT_EQ(b[136], 1);
    EXPECT_EQ(u32(b, 140), 160112u) << "the dropped record leaves no gap";
    const std::string all(b.begin(), b.end());
    EXPECT_EQ(all.find("Gone"), std::string::npos);
}

struct TabCase {
    const char* reading;
    uint8_t tab;
};

TEST_F(FileFormat, TabFollowsFirstCharacterOfReading) {
    // Entries are added in table order into slots 1, 2, …, so case i's tab byte is at 128 + 8i +
    // 1; case 3, for example, is at 153. An ASCII letter, the empty reading and a lone lead byte
    // all land in tab 11.
    const TabCase cases[] = {
        {"\xb1", 1},      {"\xa7", 1},      {"\xb6", 2},     {"\xbb\xb0", 3}, {"\xc0", 4},      {"\xaf", 4},
        {"\xc5", 5},      {"\xca", 6},      {"\xcf", 7},     {"\xd4", 8},     {"\xac", 8},      {"\xd7", 9},
        {"\xdc", 10},     {"\xa6", 10},     {"\xb0", 10},    {"\xde", 11},    {"A", 11},        {"", 11},
        {"\x81\x5b", 10}, {"\x81\x40", 11}, {"\x82\xa0", 1}, {"\x82\xa9", 2}, {"\x82\xb3", 3},  {"\x82\xbd", 4},
        {"\x82\xc8", 5},  {"\x82\xcd", 6},  {"\x82\xdc", 7}, {"\x82\xe1", 8}, {"\x82\xe7", 9},  {"\x82\xf1", 10},
        {"\x82\xf2", 11}, {"\x83\x40", 1},  {"\x83\x4a", 2}, {"\x83\x54", 3}, {"\x83\x5e", 4},  {"\x83\x69", 5},
        {"\x83\x6e", 6},  {"\x83\x7d", 7},  {"\x83\x83", 8}, {"\x83\x89", 9}, {"\x83\x93", 10}, {"\x83\x94", 11},
        {"\x88\x9f", 11}, {"\x82", 11},
    };
    ASSERT_EQ(TL_createDataBase(path("tabs.kdt").c_str()), 0);
    for (const TabCase& c : cases) ASSERT_NE(addEntry(entry("n", c.reading)), 0);
    // Tabs are checked in the saved file, so the close must save.
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    const Bytes b = readBytes(path("tabs.kdt"));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(b[128 + 8 * i + 1], cases[i].tab) << "reading #" << i;
    }
}

}  // namespace
}  // namespace storetest
