/*
 * Exercises the registry value store through its public calls. Every raw value type is saved and
 * reread with the same bytes, and the typed helpers lay out and read back the Windows byte forms.
 * Writes the store cannot hold are refused, names match without case but keep their first
 * spelling, enumeration order survives a reload, deletes reach handles already open, and the two
 * hives stay in separate files. Most tests flush one Registry and build a second on the same
 * paths, so the file itself must carry the state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "registry_test_dir.h"
#include "zentorix/platform/registry.h"

using namespace zentorix::platform;

namespace {

constexpr const char* kSettingsKey = "Software\\TOLVANEX\\Dialvane Utility\\Settings";

// Copies each char into a byte so expected data can be spelled as text; callers pass explicit
// lengths to keep embedded NULs.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// One value to write: its name, its raw type number and the exact bytes that must come back.
struct TypedCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

// Every form the file spells differently, plus bytes that a form cannot hold.
std::vector<TypedCase> typedCases() {
    // Byte i holds i * 7 cut to 8 bits, for example i = 40 gives 280, stored as 24, so the 1500
    // bytes are not one repeated value.
    std::vector<std::uint8_t> large(1500);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
    // Besides the well-formed layouts, the list holds data a type cannot normally hold: a string
    // with no terminator or with an inner NUL, a two-byte Dword, a multi-string not ending in two
    // NULs, and raw type numbers with no RegType name.
    return {
        {"String", RegType::String, bytes(std::string("Japanese\0", 9))},
        {"Kanji", RegType::String, bytes(std::string("\xE6\x97\xA5\xE6\x9C\xAC\0", 7))},
        {"Expand", RegType::ExpandString, bytes(std::string("%HOME%/x\0", 9))},
        {"Escapes", RegType::String, bytes(std::string("a \"quoted\" 100% line\nbreak\ttab\0", 31))},
        {"Unterminated", RegType::String, bytes("no terminator")},
        {"InnerNul", RegType::String, bytes(std::string("a\0b\0", 4))},
        {"Binary", RegType::Binary, {0x00, 0xFF, 0x7F, 0x22, 0x25, 0x0A}},
        {"EmptyBinary", RegType::Binary, {}},
        {"Large", RegType::Binary, large},
        {"Dword", RegType::Dword, {0x78, 0x56, 0x34, 0x12}},
        {"DwordMax", RegType::Dword, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"ShortDword", RegType::Dword, {0x01, 0x02}},
        {"Multi", RegType::MultiString, bytes(std::string("one\0two words\0\0", 16))},
        {"EmptyMulti", RegType::MultiString, bytes(std::string("\0", 1))},
        {"OddMulti", RegType::MultiString, bytes(std::string("\0\0x", 3))},
        {"Qword", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Link", 6, bytes("target")},
    };
}

}  // namespace

TEST(RegistryValues, EveryTypeSurvivesASaveAndALoadByteForByte) {
    RegistryTestDir dir;
    {
        Registry registry(dir.hives());
        RegKey key = registry.createKey(Hive::CurrentUser, kSettingsKey);
        ASSERT_TRUE(key.valid());
        // writeValue must store every case as given, even layouts the typed helpers never produce;
        // the streamed name labels a failing case.
        for (const TypedCase& c : typedCases()) ASSERT_TRUE(key.writeValue(c.name, c.type, c.data)) << c.name;
        ASSERT_TRUE(registry.flush(Hive::CurrentUser).ok());
    }
    Registry reread(dir.hives());
    // An empty load error means the reread file parsed.
    EXPECT_EQ(reread.loadError(Hive::CurrentUser), "");
    RegKey key = reread.openKey(Hive::CurrentUser, kSettingsKey);
    ASSERT_TRUE(key.valid());
    std::vector<RegValue> values = key.values();
    std::vector<TypedCase> expected = typedCases();
    // values() lists values in creation order, so index i pairs with case i.
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(values[i].name, expected[i].name);  // creation order
        EXPECT_EQ(values[i].type, expected[i].type);
        EXPECT_EQ(values[i].data, expected[i].data);
    }
}

TEST(RegistryValues, TypedHelpersSpellTheWindowsLayouts) {
    RegistryTestDir dir;
    Registry registry(dir.hives());
    RegKey key = registry.createKey(Hive::CurrentUser, kSettingsKey);
    // The largest Dword checks the top of the range; it is stored as four 0xFF bytes.
    ASSERT_TRUE(key.writeDword("PosX", 0xFFFFFFFFu));
    ASSERT_TRUE(key.writeString("CurLang", "English"));
    ASSERT_TRUE(key.writeString("Path", "$HOME/x", RegType::ExpandString));
    ASSERT_TRUE(key.writeMultiString("List", {"a", "bc"}));
    ASSERT_TRUE(key.writeMultiString("None", {}));

    EXPECT_EQ(key.readValue("PosX")->data, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    // writeString adds one terminating NUL: seven letters give eight bytes.
    EXPECT_EQ(key.readValue("CurLang")->data, bytes(std::string("English\0", 8)));
    // Each element ends in a NUL and the list ends in one more: "a" and "bc" give six bytes.
    EXPECT_EQ(key.readValue("List")->data, bytes(std::string("a\0bc\0\0", 6)));
    // An empty list is stored as a single NUL.
    EXPECT_EQ(key.readValue("None")->data, bytes(std::string("\0", 1)));
    EXPECT_EQ(key.readDword("PosX"), 0xFFFFFFFFu);
    EXPECT_EQ(key.readString("CurLang"), "English");
    // readString also reads the expand-string type and returns the text as written, with "$HOME"
    // left as it is.
    EXPECT_EQ(key.readString("Path"), "$HOME/x");
    EXPECT_EQ(key.readMultiString("List"), (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(key.readMultiString("None"), std::vector<std::string>{});

    // A helper reads only its own type; a missing value reads as nothing.
    EXPECT_EQ(key.readDword("CurLang"), std::nullopt);
    EXPECT_EQ(key.readString("PosX"), std::nullopt);
    EXPECT_EQ(key.readMultiString("CurLang"), std::nullopt);
    EXPECT_EQ(key.readDword("Absent"), std::nullopt);
    // writeValue stores a two-byte Dword, but readDword returns nothing for it, since the data is
    // not four bytes long.
    ASSERT_TRUE(key.writeValue("Short", RegType::Dword, std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(key.readDword("Short"), std::nullopt);
}

TEST(RegistryValues, WritesThatCannotBeStoredFaithfullyAreRefused) {
    RegistryTestDir dir;
    Registry registry(dir.hives());
    RegKey key = registry.createKey(Hive::CurrentUser, kSettingsKey);
    // A string's stored form ends at its first NUL and an empty element would end a multi-string
    // early, so neither could read back whole.
    EXPECT_FALSE(key.writeString("Nul", std::string("a\0b", 3)));
    EXPECT_FALSE(key.writeMultiString("Gap", {"a", "", "b"}));
    // Name limits are inclusive: exactly kRegMaxValueNameBytes is accepted, one byte more is
    // refused.
    EXPECT_FALSE(key.writeString(std::string(kRegMaxValueNameBytes + 1, 'n'), "x"));
    EXPECT_TRUE(key.writeString(std::string(kRegMaxValueNameBytes, 'n'), "x"));
    EXPECT_FALSE(key.writeValue("Huge", RegType::Binary, std::vector<std::uint8_t>(kRegMaxValueBytes + 1)));
    EXPECT_FALSE(registry.createKey(Hive::CurrentUser, std::string(kRegMaxKeyNameBytes + 1, 'k')).valid());
    // A doubled backslash gives an empty path segment, which is refused.
    EXPECT_FALSE(registry.createKey(Hive::CurrentUser, "Software\\\\Empty").valid());
    // A refused write leaves no value behind.
    EXPECT_FALSE(key.readValue("Nul").has_value());
    EXPECT_FALSE(key.readValue("Gap").has_value());
}

TEST(RegistryValues, NamesMatchWithoutCaseButKeepTheCaseFirstWritten) {
    RegistryTestDir dir;
    Registry registry(dir.hives());
    RegKey created = registry.createKey(Hive::CurrentUser, "Software\\TOLVANEX\\Dialvane Utility\\SearchKey");
    ASSERT_TRUE(created.writeString("key1", "first"));

    // A path spelled in different case reaches the key created above.
    RegKey key = registry.openKey(Hive::CurrentUser, "SOFTWARE\\tolvanex\\DIALVANE UTILITY\\searchkey");
    ASSERT_TRUE(key.valid());
    EXPECT_EQ(key.readString("Key1"), "first");
    ASSERT_TRUE(key.writeString("KEY1", "second"));  // the same value, not a new one
    ASSERT_EQ(key.values().size(), 1u);
    // The overwrite changed only the data; the stored name keeps its first spelling.
    EXPECT_EQ(key.values()[0].name, "key1");
    EXPECT_EQ(key.readString("kEy1"), "second");

    // The key too keeps its first spelling.
    EXPECT_EQ(registry.openKey(Hive::CurrentUser, "software\\TOLVANEX\\Dialvane Utility").subkeyNames(),
              std::vector<std::string>{"SearchKey"});
    ASSERT_TRUE(registry.flush(Hive::CurrentUser).ok());
    Registry reread(dir.hives());
    // The first spelling survives a save and reload as well.
    EXPECT_EQ(reread.openKey(Hive::CurrentUser, "software").subkeyNames(), std::vector<std::string>{"TOLVANEX"});
    EXPECT_EQ(reread.openKey(Hive::CurrentUser, "Software\\TOLVANEX\\Dialvane Utility\\SEARCHKEY").readString("KEY1"),
              "second");
    // Only ASCII letters fold: other bytes compare exactly.
    RegKey other = reread.createKey(Hive::CurrentUser, "Software");
    ASSERT_TRUE(other.writeDword("\xC3\xA9t\xC3\xA9", 1));  // "été"
    // The accented letters differ in bytes from their capitals, so only the ASCII "t" folds and
    // this name does not match.
    EXPECT_EQ(other.readDword("\xC3\x89T\xC3\x89"), std::nullopt);
    EXPECT_EQ(other.readDword("\xC3\xA9T\xC3\xA9"), 1u);
}

TEST(RegistryValues, EnumerationOrderIsStable) {
    RegistryTestDir dir;
    Registry registry(dir.hives());
    RegKey root = registry.createKey(Hive::CurrentUser, "Software\\Order");
    for (const char* name : {"zeta", "Alpha", "mid"}) ASSERT_TRUE(root.writeDword(name, 1));
    for (const char* name : {"Recent File List", "FaxWinSts", "dispMember"})
        ASSERT_TRUE(root.createSubkey(name).valid());
    // Overwriting through another case keeps both the value's place and its first spelling.
    ASSERT_TRUE(root.writeDword("ALPHA", 2));  // overwriting keeps its place

    auto names = [](const std::vector<RegValue>& values) {
        std::vector<std::string> out;
        for (const RegValue& v : values) out.push_back(v.name);
        return out;
    };
    const std::vector<std::string> valueOrder{"zeta", "Alpha", "mid"};
    // Unlike values, subkeys enumerate sorted without case (d, F, R), not in creation order.
    const std::vector<std::string> keyOrder{"dispMember", "FaxWinSts", "Recent File List"};
    EXPECT_EQ(names(root.values()), valueOrder);
    EXPECT_EQ(root.subkeyNames(), keyOrder);
    ASSERT_TRUE(registry.flush(Hive::CurrentUser).ok());

    Registry reread(dir.hives());
    RegKey again = reread.openKey(Hive::CurrentUser, "Software\\Order");
    EXPECT_EQ(names(again.values()), valueOrder);
    EXPECT_EQ(again.subkeyNames(), keyOrder);
}

TEST(RegistryValues, DeletingValuesAndTrees) {
    RegistryTestDir dir;
    Registry registry(dir.hives());
    RegKey top = registry.createKey(Hive::CurrentUser, "Software\\TOLVANEX");
    RegKey deep = registry.createKey(Hive::CurrentUser, "Software\\TOLVANEX\\Dialvane Utility\\ReadCSV");
    ASSERT_TRUE(deep.writeDword("Num", 3));
    ASSERT_TRUE(top.writeDword("Keep", 1));
    ASSERT_TRUE(top.writeDword("Drop", 2));

    // deleteValue matches without case; the second call fails because the value is already gone.
    EXPECT_TRUE(top.deleteValue("DROP"));
    EXPECT_FALSE(top.deleteValue("Drop"));
    // deleteTree removes the key with all its subkeys; repeating it fails because the path no
    // longer exists.
    EXPECT_TRUE(registry.deleteTree(Hive::CurrentUser, "software\\tolvanex\\dialvane utility"));
    EXPECT_FALSE(registry.deleteTree(Hive::CurrentUser, "Software\\TOLVANEX\\Dialvane Utility"));
    // An empty path names the hive root, which cannot be deleted.
    EXPECT_FALSE(registry.deleteTree(Hive::CurrentUser, ""));  // the hive root stays

    // A handle on a deleted key fails every call.
    EXPECT_FALSE(deep.valid());
    EXPECT_FALSE(deep.writeDword("Num", 4));
    EXPECT_EQ(deep.readDword("Num"), std::nullopt);
    EXPECT_FALSE(deep.createSubkey("X").valid());
    EXPECT_FALSE(registry.openKey(Hive::CurrentUser, "Software\\TOLVANEX\\Dialvane Utility\\ReadCSV").valid());

    ASSERT_TRUE(registry.flush(Hive::CurrentUser).ok());
    Registry reread(dir.hives());
    RegKey again = reread.openKey(Hive::CurrentUser, "Software\\TOLVANEX");
    ASSERT_TRUE(again.valid());
    // The removed subtree stays gone after reload, and only the value not deleted remains.
    EXPECT_EQ(again.subkeyNames(), std::vector<std::string>{});
    ASSERT_EQ(again.values().size(), 1u);
    EXPECT_EQ(again.values()[0].name, "Keep");
}

TEST(RegistryValues, EmptyKeysSurviveAndSubkeyPathsResolve) {
    RegistryTestDir dir;
    {
        Registry registry(dir.hives());
        RegKey base = registry.createKey(Hive::CurrentUser, "Software");
        // createSubkey takes a multi-segment path and creates each missing level.
        ASSERT_TRUE(base.createSubkey("TOLVANEX\\Dialvane Utility\\Empty").valid());
        ASSERT_TRUE(registry.flush(Hive::CurrentUser).ok());
    }
    Registry reread(dir.hives());
    RegKey empty = reread.openKey(Hive::CurrentUser, "Software\\TOLVANEX\\Dialvane Utility\\Empty");
    ASSERT_TRUE(empty.valid());
    // A key with no values and no subkeys still survives the save.
    EXPECT_TRUE(empty.values().empty());
    EXPECT_TRUE(empty.subkeyNames().empty());
    // openSubkey resolves a relative multi-segment path without case.
    EXPECT_TRUE(reread.openKey(Hive::CurrentUser, "Software").openSubkey("tolvanex\\dialvane utility").valid());
    EXPECT_FALSE(reread.openKey(Hive::CurrentUser, "Software\\Missing").valid());
}

TEST(RegistryValues, TheTwoHivesAreSeparateFiles) {
    RegistryTestDir dir;
    {
        Registry registry(dir.hives());
        ASSERT_TRUE(registry.createKey(Hive::LocalMachine, "SOFTWARE\\Uninstall").writeString("DisplayName", "x"));
        ASSERT_TRUE(registry.createKey(Hive::CurrentUser, "Software\\Mine").writeDword("A", 1));
        // Each hive is flushed on its own call into its own file.
        ASSERT_TRUE(registry.flush(Hive::LocalMachine).ok());
        ASSERT_TRUE(registry.flush(Hive::CurrentUser).ok());
    }
    Registry reread(dir.hives());
    EXPECT_TRUE(reread.openKey(Hive::LocalMachine, "software\\uninstall").valid());
    // The key exists only in the hive that was written.
    EXPECT_FALSE(reread.openKey(Hive::CurrentUser, "software\\uninstall").valid());
    EXPECT_FALSE(reread.openKey(Hive::LocalMachine, "software\\mine").valid());
    // The local-machine file exists once its hive has been flushed.
    EXPECT_TRUE(std::filesystem::exists(dir.hives().localMachine));
}
