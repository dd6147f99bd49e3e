// Tab and favourites enumeration, and the favourites names.
#include <cstring>
#include <string>

using namespace std::string_literals;

#include "store_test_support.h"

namespace storetest {
namespace {

class Tags : public StoreTest {
protected:
    // Every test starts with a freshly created store, t.kdt; a failed create stops the test.
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_EQ(TL_createDataBase(path("t.kdt").c_str()), 0);
    }
    // Drains the tag cursor until it gives a non-zero code, which *end receives.
    static std::vector<uint16_t> handedOut(uint8_t tag, int16_t* end = nullptr) {
        std::vector<uint16_t> ids;
        EntrySummary s{};
        int16_t code = 0;
        while ((code = TL_readTagData(&s, tag)) == 0) ids.push_back(s.entryId);
        if (end != nullptr) *end = code;
        return ids;
    }
};

using Ids = std::vector<uint16_t>;

TEST_F(Tags, TabSelectsEntriesThenGroupsInSlotOrder) {
    ASSERT_EQ(addEntry(entry("A", "\x82\xa0")), 1);  // a row
    ASSERT_EQ(addEntry(entry("K", "\x82\xa9")), 2);  // ka row
    ASSERT_EQ(addGroup(group("G", "\xb1"), {1}), 16385);
    ASSERT_EQ(TL_openTag(1), 0);
    uint16_t count = 0;
    // The count is 2: entry 1 and the group fall under tab 1, while entry 2 is not handed out.
    ASSERT_EQ(TL_readTagWeightCount(1, &count), 0);
    EXPECT_EQ(count, 2);
    int16_t end = 0;
    EXPECT_EQ(handedOut(1, &end), (Ids{1, 16385}));
    EXPECT_EQ(end, -1);
}

TEST_F(Tags, FavouritesListAndCombinedTags) {
    KojinRecord r = entry("Fav", "\x82\xb3");  // sa row, tab 3
    r.favourite = 3;
    ASSERT_EQ(addEntry(entry("Other", "\x82\xb3")), 1);
    ASSERT_EQ(addEntry(entry("Other", "x")), 2);
    ASSERT_EQ(addEntry(entry("Other", "x")), 3);
    ASSERT_EQ(addEntry(r), 4);
    GroupRecord g = group("FavGroup", "x");
    g.favourite = 3;
    ASSERT_EQ(addGroup(g, {}), 16385);
    // Entry 4 and group 16385 carry favourite 3. For each tag the table gives the ids expected in
    // order; 0x33 and 0x03 select the same two entries, and 0x10 selects none.
    struct Case {
        uint8_t tag;
        Ids ids;
    } cases[] = {{0x30, {4, 16385}}, {0x33, {1, 4}}, {0x03, {1, 4}}, {0x3B, {2, 3, 16385}}, {0x10, {}}};
    for (const Case& c : cases) {
        ASSERT_EQ(TL_openTag(c.tag), 0) << int(c.tag);
        // Starting at 99 shows the count is written even when it is 0.
        uint16_t count = 99;
        ASSERT_EQ(TL_readTagWeightCount(c.tag, &count), 0);
        EXPECT_EQ(count, c.ids.size());
        EXPECT_EQ(handedOut(c.tag), c.ids) << int(c.tag);
        TL_closeTag();
    }
}

TEST_F(Tags, BadTagsAndCursorRules) {
    for (uint8_t bad : {0x00, 0x0C, 0x0F, 0x60, 0x6A, 0xF1}) EXPECT_EQ(TL_openTag(bad), -1) << int(bad);
    addEntry(entry("A", "x"));
    ASSERT_EQ(TL_openTag(11), 0);
    EXPECT_EQ(TL_openTag(1), -1) << "one enumeration at a time";
    uint16_t count = 7;
    // A count for a tag other than the open one fails and sets the count to 0 (7 becomes 0).
    EXPECT_EQ(TL_readTagWeightCount(1, &count), -1);
    EXPECT_EQ(count, 0);
    EntrySummary s{};
    EXPECT_EQ(TL_readTagData(&s, 1), -1);
    EXPECT_EQ(handedOut(11), Ids{1}) << "the open enumeration goes on";
    EXPECT_EQ(TL_closeTag(), 0);
    EXPECT_EQ(TL_readTagData(&s, 11), -1);
    // After the close, a new enumeration may open.
    EXPECT_EQ(TL_openTag(1), 0);
}

TEST_F(Tags, FavouritesNames) {
    // Index 0 reads and writes all five 16-byte names at once, 80 bytes.
    char names[80];
    // As the reads below show, a written name stops at its first space, at 16 bytes and at a 0x7F
    // byte; indexes above 5 are refused.
    ASSERT_EQ(TL_writeOkonomi(2, "Two words"), 0);
    char one[17] = {};
    ASSERT_EQ(TL_readOkonomi(2, one), 0);
    EXPECT_STREQ(one, "Two");
    ASSERT_EQ(TL_writeOkonomi(3, "ABCDEFGHIJKLMNOPQRS"), 0);
    std::memset(one, '#', sizeof one);
    ASSERT_EQ(TL_readOkonomi(3, one), 0);
    EXPECT_EQ(std::string(one, 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(one[16], '#') << "a 16-byte name has no NUL";
    ASSERT_EQ(TL_writeOkonomi(4,
                              "\x82\xa0\x82\xa2\x7f"
                              "after"),
              0);
    ASSERT_EQ(TL_readOkonomi(4, one), 0);
    EXPECT_STREQ(one, "\x82\xa0\x82\xa2");
    EXPECT_EQ(TL_readOkonomi(6, one), -1);
    EXPECT_EQ(TL_writeOkonomi(6, "x"), -1);

    // Filling with '#' shows that names are padded with NULs; name 1 was never written and reads
    // empty.
    std::memset(names, '#', sizeof names);
    ASSERT_EQ(TL_readOkonomi(0, names), 0);
    EXPECT_STREQ(names, "");
    EXPECT_STREQ(names + 16, "Two");
    EXPECT_EQ(std::string(names + 32, 16), "ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(names + 48, "\x82\xa0\x82\xa2");

    char all[80] = {};
    std::strcpy(all, "One");
    std::strcpy(all + 16, "2");
    std::memcpy(all + 32, "Three and more..", 16);
    ASSERT_EQ(TL_writeOkonomi(0, all), 0);
    // Name 3, written without a NUL, is cut at its space, and name 5, left zero, reads empty.
    ASSERT_EQ(TL_readOkonomi(3, one), 0);
    EXPECT_STREQ(one, "Three");
    ASSERT_EQ(TL_readOkonomi(5, one), 0);
    EXPECT_STREQ(one, "");

    // The names reach the file's favourites block at the save.
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    const Bytes b = readBytes(path("t.kdt"));
    // The favourites block starts at file offset 36, 16 bytes a name: name 2 at 52, name 3 at 68.
    EXPECT_EQ(text(b, 36, 16), std::string("One\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(text(b, 52, 2), "2\0"s.substr(0, 2));
    EXPECT_EQ(text(b, 68, 6), std::string("Three\0", 6));
}

TEST_F(Tags, FavouritesCountOfTheFileBoundsTheNames) {
    // The fixture's store is closed so the hand-made file can be opened.
    TL_closeDataBase(1, 0);
    PhonebookImage image;
    // Byte 32 is lowered to 2, so index 3 is refused for both reading and writing.
    image.bytes[32] = 2;
    writeBytes(path("two.kdt"), image.bytes);
    ASSERT_EQ(TL_openDataBase(path("two.kdt").c_str()), 0);
    char names[80];
    EXPECT_EQ(TL_readOkonomi(2, names), 0);
    EXPECT_EQ(TL_readOkonomi(3, names), -1);
    EXPECT_EQ(TL_writeOkonomi(3, "x"), -1);
    uint16_t a = 0, b = 0, c = 0;
    // The rest of the store keeps working under the lower count.
    ASSERT_EQ(TL_readDataCount(&a, &b, &c), 0);
}

}  // namespace
}  // namespace storetest
