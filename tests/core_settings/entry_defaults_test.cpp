/*
 * Checks loadEntryDefaults and storeEntryDefaults against real hive files. An empty section loads
 * as EntryDefaults{}, and a stored sample loads back equal, kept under fixed value names as UTF-8.
 * Over-long stored texts are cut on a character boundary. A write refused through RecordingProfile
 * leaves the section's values exactly as they were before the store.
 */
#include "zentorix/settings/entry_defaults.h"

#include <gtest/gtest.h>

#include "settings_test_support.h"

using namespace zentorix;
using namespace zentorix::settings;

namespace {

// The code page handed to both load and store. Texts in EntryDefaults are in this code page while
// the registry holds UTF-8, as the memo read back shows.
constexpr int kShiftJis = 932;

// Sets every field, including multi-line, non-ASCII and long texts, so the round trip compares all
// of them.
EntryDefaults sample() {
    EntryDefaults d;
    d.lineType = 1;
    d.addressType = 0;
    d.commMode = 2;
    d.detailKind = 1;
    d.relayPrint = 1;
    d.affiliation = "Yamada Shoji\r\nSales";
    d.faxNumber = "03-1111-2222";
    d.telNumber = "03-1111-3333";
    d.email = "desk@example.jp";
    d.memo = "\x83\x81\x83\x82";  // "メモ" in the code page
    d.fCode = "12";
    // The 684- and 664-byte texts come back whole in the round trip, so those fields take at least
    // that many bytes.
    d.pCode = std::string(684, 'P');
    d.boxId = "7";
    d.boxPassword = std::string(664, 'B');
    d.relayId = "3";
    d.broadcastNumbers = "1,2";
    return d;
}

}  // namespace

TEST(EntryDefaults, AnEmptySectionGivesEmptyTextsAndZeros) {
    HiveFolder folder;
    platform::Registry registry(folder.hives());
    RegistryProfile profile(registry.currentUserKey(kSettingsRoot));
    EXPECT_EQ(loadEntryDefaults(profile, kShiftJis), EntryDefaults{});
}

TEST(EntryDefaults, StoredValuesSurviveARestartUnderTheirNames) {
    HiveFolder folder;
    {
        platform::Registry registry(folder.hives());
        RegistryProfile profile(registry.currentUserKey(kSettingsRoot));
        ASSERT_TRUE(storeEntryDefaults(profile, sample(), kShiftJis));
        // Flushed explicitly before the Registry goes away, so the second Registry reads the
        // values from the file.
        ASSERT_TRUE(registry.flush(platform::Hive::CurrentUser).ok());
    }
    platform::Registry registry(folder.hives());
    // Read through a plain RegKey to check the names and stored forms, not only that load undoes
    // store.
    platform::RegKey section = registry.currentUserKey(kSettingsRoot).openSubkey(kEntryDefaultsSection);
    EXPECT_EQ(section.readString("FaxNo"), "03-1111-2222");
    EXPECT_EQ(section.readString("memo"), "メモ");  // names compare without case; texts are UTF-8
    EXPECT_EQ(section.readDword("Kaisen"), 1u);
    EXPECT_EQ(section.readDword("SetKind"), 1u);
    RegistryProfile profile(registry.currentUserKey(kSettingsRoot));
    EXPECT_EQ(loadEntryDefaults(profile, kShiftJis), sample());
}

TEST(EntryDefaults, LongStoredTextsAreCutToTheirFieldsWithoutHalvingACharacter) {
    HiveFolder folder;
    platform::Registry registry(folder.hives());
    platform::RegKey section = registry.currentUserKey(kSettingsRoot).createSubkey(kEntryDefaultsSection);
    // 33 kanji are 66 bytes: a memo holds 64, so 32 kanji.
    std::string kanji;
    for (int i = 0; i < 33; ++i) kanji += "漢";
    ASSERT_TRUE(section.writeString("Memo", kanji));
    ASSERT_TRUE(section.writeString("TelNo", std::string(40, '9')));
    RegistryProfile profile(registry.currentUserKey(kSettingsRoot));
    EntryDefaults loaded = loadEntryDefaults(profile, kShiftJis);
    EXPECT_EQ(loaded.memo.size(), 64u);
    // The ASCII telephone number shows the plain cut: 40 digits are stored and 32 are loaded.
    EXPECT_EQ(loaded.telNumber, std::string(32, '9'));
}

// A refused write, early, late or at the last value, leaves the section as
// it was: values changed before it are put back, values new to it removed.
TEST(EntryDefaults, ARefusedWriteLeavesTheSectionAsItWas) {
    for (const char* refusedName : {"FaxNo", "PassWord", "DohoNo", "Kaisen", "Type"}) {
        SCOPED_TRACE(refusedName);
        HiveFolder folder;
        platform::Registry registry(folder.hives());
        platform::RegKey section = registry.currentUserKey(kSettingsRoot).createSubkey(kEntryDefaultsSection);
        // Part and Kaisen exist before the store. A refused write must therefore restore their old
        // data as well as remove the values the store added.
        ASSERT_TRUE(section.writeString("Part", "Old Company"));
        ASSERT_TRUE(section.writeDword("Kaisen", 0));
        std::vector<platform::RegValue> before = section.values();

        RecordingProfile profile(registry.currentUserKey(kSettingsRoot));
        // Uses the same "Section/Entry" form that RecordingProfile builds for its lookup.
        profile.refused.insert(std::string(kEntryDefaultsSection) + "/" + refusedName);
        EXPECT_FALSE(storeEntryDefaults(profile, sample(), kShiftJis));

        std::vector<platform::RegValue> after = section.values();
        // Compared value by value in the order values() gives, so name, type and data must all
        // match the state before the store.
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].name, before[i].name);
            EXPECT_EQ(after[i].type, before[i].type);
            EXPECT_EQ(after[i].data, before[i].data);
        }
    }
}

TEST(EntryDefaults, AnEmptyStoredTextIsPutBackAsEmptyNotRemoved) {
    HiveFolder folder;
    platform::Registry registry(folder.hives());
    platform::RegKey section = registry.currentUserKey(kSettingsRoot).createSubkey(kEntryDefaultsSection);
    // Before the store, FaxNo exists but is empty, CommMode is 0, and Email does not exist.
    ASSERT_TRUE(section.writeString("FaxNo", ""));
    ASSERT_TRUE(section.writeDword("CommMode", 0));
    RecordingProfile profile(registry.currentUserKey(kSettingsRoot));
    profile.refused.insert(std::string(kEntryDefaultsSection) + "/Type");
    EXPECT_FALSE(storeEntryDefaults(profile, sample(), kShiftJis));
    EXPECT_EQ(section.readString("FaxNo"), "");
    EXPECT_EQ(section.readDword("CommMode"), 0u);
    // Email was new to the section, so restoring removes it.
    EXPECT_FALSE(section.readValue("Email").has_value());
}
