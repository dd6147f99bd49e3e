/*
 * Checks the carry-over conversion without the file. readSettings reads the settings key tree into
 * a SettingsNode, and toJson writes that node as JSON. parseCarryOver turns text back into a node
 * or an error message. writeSettings stores a node in a Registry and returns a report that is
 * empty on full success. The tests round-trip every value form, show that a value the registry
 * refuses costs only itself, fix the exact JSON layout, and list each shape or path parseCarryOver
 * refuses with a phrase its error must contain.
 */
#include "zentorix/setup/carry_over.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_test_support.h"
#include "zentorix/settings/profile.h"

using namespace zentorix::platform;
using namespace zentorix::setup;

namespace {

const std::string kRoot = zentorix::settings::kSettingsRoot;

class CarryOverTest : public ::testing::Test {
protected:
    // Hive files inside the fixture's own scratch folder, fresh for each test.
    HivePaths hives() const { return {dir_.file("current-user.hive"), dir_.file("local-machine.hive")}; }
    ScratchFolder dir_;
};

// Sample settings go to JSON, are parsed, written into a second pair of hives and reread through a
// new Registry. Turned into JSON again, they must give identical text.
TEST_F(CarryOverTest, EveryValueFormSurvivesAtFullSize) {
    std::string json;
    {
        Registry registry(hives());
        writeSampleSettings(registry, kRoot);
        auto settings = readSettings(registry, kRoot);
        ASSERT_TRUE(settings.has_value());
        json = toJson(*settings);
    }
    ParsedSettings parsed = parseCarryOver(json, kRoot);
    ASSERT_TRUE(parsed.node.has_value()) << parsed.error;

    // A separate Registry reads the hives back, so the check sees what was stored, not what the
    // writing object holds in memory.
    Registry fresh({dir_.file("other.hive"), dir_.file("other-machine.hive")});
    ASSERT_EQ(writeSettings(fresh, *parsed.node), "");
    Registry reread({dir_.file("other.hive"), dir_.file("other-machine.hive")});
    auto restored = readSettings(reread, kRoot);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(toJson(*restored), json);

    auto password = reread.openKey(Hive::CurrentUser, kRoot).readValue("DefaultPassword");
    ASSERT_TRUE(password.has_value());
    // A 1500-byte string value is stored at full size, not cut short.
    EXPECT_EQ(password->data.size(), 1500u);
    EXPECT_EQ(password->type, RegType::String);
    auto unknown = reread.openKey(Hive::CurrentUser, kRoot).readValue("Unknown");
    ASSERT_TRUE(unknown.has_value());
    // An arbitrary type number outside the usual registry types is stored and read back unchanged.
    EXPECT_EQ(unknown->type, 0x12345678u);
    // A subkey with no values or subkeys still exists after the restore, and a value name
    // containing a colon is read back.
    EXPECT_TRUE(reread.openKey(Hive::CurrentUser, kRoot + "\\Empty").valid());
    EXPECT_EQ(reread.openKey(Hive::CurrentUser, kRoot + "\\Settings\\Columns").readString("Header:0000E001"), "Name");
}

// A value the registry refuses costs only itself: the values after it, the
// subkeys and their values are still restored, and the failures are counted.
TEST_F(CarryOverTest, ARefusedValueOrSubkeyDoesNotStopTheRestOfTheRestore) {
    // One byte over the value-name limit, so the registry refuses these values.
    const std::string tooLong(kRegMaxValueNameBytes + 1, 'n');
    SettingsNode root{kRoot, {}, {}};
    root.values.push_back({"First", RegType::Dword, {1, 0, 0, 0}});
    root.values.push_back({tooLong, RegType::Dword, {2, 0, 0, 0}});
    root.values.push_back({"Third", RegType::Dword, {3, 0, 0, 0}});
    SettingsNode child{kRoot + "\\Child", {}, {}};
    child.values.push_back({tooLong, RegType::String, {'x', 0}});
    child.values.push_back({"Kept", RegType::String, {'k', 0}});
    root.subKeys.push_back(child);
    // A subkey with one value and no subkeys, written in brace form.
    root.subKeys.push_back({kRoot + "\\After", {{"Late", RegType::Dword, {4, 0, 0, 0}}}, {}});

    Registry registry(hives());
    const std::string report = writeSettings(registry, root);
    // The report begins with the count of refused values. It is two here, one in the root and one
    // in Child, while First, Third, Kept and Late are all stored.
    EXPECT_EQ(report.rfind("2 settings could not be restored: ", 0), 0u) << report;
    Registry reread(hives());
    RegKey key = reread.openKey(Hive::CurrentUser, kRoot);
    EXPECT_EQ(key.readDword("First"), 1u);
    EXPECT_EQ(key.readDword("Third"), 3u);
    EXPECT_EQ(reread.openKey(Hive::CurrentUser, kRoot + "\\Child").readString("Kept"), "k");
    EXPECT_EQ(reread.openKey(Hive::CurrentUser, kRoot + "\\After").readDword("Late"), 4u);

    // In Japanese the count is said in Japanese too, before the messages that are.
    Registry again(hives());
    // The third argument asks for a Japanese report, whose count line replaces the English one.
    const std::string japanese = writeSettings(again, root, true);
    EXPECT_EQ(japanese.rfind("2 件の設定を復元できませんでした: ", 0), 0u) << japanese;
    EXPECT_EQ(japanese.find("could not"), std::string::npos) << japanese;
}

TEST_F(CarryOverTest, WritesOneObjectPerKeyWithMembersInNameOrder) {
    Registry registry(hives());
    auto key = registry.createKey(Hive::CurrentUser, kRoot);
    key.writeDword("Count", 1);
    key.createSubkey("Empty");
    auto settings = readSettings(registry, kRoot);
    ASSERT_TRUE(settings.has_value());
    // Members of each object come in name order, so data, name and type for a value and key,
    // subKeys and values for a key. Value data is a list of bytes, so DWORD 1 is [1,0,0,0] with
    // type 4.
    EXPECT_EQ(toJson(*settings),
              "{\"key\":\"Software\\\\TOLVANEX\\\\Dialvane Utility\",\"subKeys\":[{\"key\":\"Software\\\\TOLVANEX\\\\"
              "Dialvane Utility\\\\Empty\",\"subKeys\":[],\"values\":[]}],\"values\":[{\"data\":[1,0,0,0],\"name\":"
              "\"Count\",\"type\":4}]}");
}

TEST_F(CarryOverTest, NoKeyMeansNothingToCarry) {
    Registry registry(hives());
    // readSettings gives no value when the root key does not exist.
    EXPECT_FALSE(readSettings(registry, kRoot).has_value());
}

TEST_F(CarryOverTest, RootKeyComparesWithoutCase) {
    // The root path in the text differs from kRoot only in case and is still accepted.
    const std::string text = R"({"key":"SOFTWARE\\TOLVANEX\\Dialvane Utility","subKeys":[],"values":[]})";
    EXPECT_TRUE(parseCarryOver(text, kRoot).node.has_value());
}

// One refused input: label names it in the trace, and reason must occur in the error text.
struct RefusedCase {
    const char* label;
    std::string text;
    const char* reason;  // a part of the error
};

// Wraps value objects in a root node with no subkeys; an empty argument makes an empty values
// list.
std::string withValue(const std::string& value) {
    return R"({"key":"Software\\TOLVANEX\\Dialvane Utility","subKeys":[],"values":[)" + value + "]}";
}

// A root node with one subkey whose path is inserted raw, to test which paths count as lying under
// the root.
std::string withSubKey(const std::string& key) {
    return R"({"key":"Software\\TOLVANEX\\Dialvane Utility","subKeys":[{"key":")" + key +
           R"(","subKeys":[],"values":[]}],"values":[]})";
}

std::vector<RefusedCase> refusedCases() {
    // 200 open brackets, which are refused and reported as a syntax error.
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "[";
    // The cases cover the JSON text, the root path, and subkey paths that leave the root or end in
    // an empty or 256-character name. They also cover missing or mistyped members and a value name
    // of 16384 bytes or one holding a NUL. Types must be whole numbers from 0 through 4294967295,
    // bytes must be numbers from 0 to 255, and data of the wrong length is refused for types 4 and
    // 11.
    return {
        {"not JSON", "{\"key\":", "syntax error"},
        {"empty", "", "syntax error"},
        {"text after", withValue("") + "x", "text after"},
        {"nesting", deep, "syntax error"},
        {"number beyond a double", withValue(R"({"data":[1e999],"name":"a","type":3})"), "out of range"},
        {"top is an array", "[]", "not an object"},
        {"another root", R"({"key":"Software\\Other","subKeys":[],"values":[]})", "not the editor's settings key"},
        {"root with a tail", R"({"key":"Software\\TOLVANEX\\Dialvane Utility2","subKeys":[],"values":[]})",
         "not the editor's settings key"},
        {"sibling of the root", withSubKey(R"(Software\\TOLVANEX\\Other)"), "not a subkey"},
        {"climbs out", withSubKey(R"(Software\\TOLVANEX\\Dialvane Utility\\..\\..\\Run)"), "not a subkey"},
        {"empty subkey name", withSubKey(R"(Software\\TOLVANEX\\Dialvane Utility\\)"), "not a subkey"},
        {"subkey name too long", withSubKey(R"(Software\\TOLVANEX\\Dialvane Utility\\)" + std::string(256, 'k')),
         "not a subkey"},
        {"no values member", R"({"key":"Software\\TOLVANEX\\Dialvane Utility","subKeys":[]})", "has no values"},
        {"subKeys not a list", R"({"key":"Software\\TOLVANEX\\Dialvane Utility","subKeys":{},"values":[]})",
         "no subkeys"},
        {"key not text", R"({"key":7,"subKeys":[],"values":[]})", "no path"},
        {"value without name", withValue(R"({"data":[],"type":1})"), "has no name"},
        {"value name too long", withValue(R"({"data":[],"name":")" + std::string(16384, 'n') + R"(","type":1})"),
         "too long"},
        {"value name with a NUL", withValue(R"({"data":[],"name":"a\u0000b","type":1})"), "holds a NUL"},
        {"type missing", withValue(R"({"data":[],"name":"a"})"), "no registry type"},
        {"type negative", withValue(R"({"data":[],"name":"a","type":-1})"), "no registry type"},
        {"type beyond 32 bits", withValue(R"({"data":[],"name":"a","type":4294967296})"), "no registry type"},
        {"type fraction", withValue(R"({"data":[],"name":"a","type":1.5})"), "no registry type"},
        {"data missing", withValue(R"({"name":"a","type":3})"), "has no data"},
        {"byte 256", withValue(R"({"data":[256],"name":"a","type":3})"), "not a byte"},
        {"byte negative", withValue(R"({"data":[-1],"name":"a","type":3})"), "not a byte"},
        {"byte as text", withValue(R"({"data":["1"],"name":"a","type":3})"), "not a byte"},
        {"dword of three bytes", withValue(R"({"data":[1,2,3],"name":"a","type":4})"), "width"},
        {"qword of four bytes", withValue(R"({"data":[1,2,3,4],"name":"a","type":11})"), "width"},
    };
}

TEST_F(CarryOverTest, RefusesFilesOutsideTheSettingsOrShape) {
    for (const RefusedCase& c : refusedCases()) {
        SCOPED_TRACE(c.label);
        // Every case must yield no node and an error containing its reason.
        ParsedSettings parsed = parseCarryOver(c.text, kRoot);
        EXPECT_FALSE(parsed.node.has_value());
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
    }
}

TEST_F(CarryOverTest, RefusesOversizeTextUnparsed) {
    // One byte over kMaxCarryOverBytes. The error speaks of size rather than syntax, so the size
    // is checked before any parsing.
    std::string huge(kMaxCarryOverBytes + 1, ' ');
    ParsedSettings parsed = parseCarryOver(huge, kRoot);
    EXPECT_FALSE(parsed.node.has_value());
    EXPECT_NE(parsed.error.find("larger"), std::string::npos);
}

}  // namespace
