/*
 * Builds a current-user hive holding several value kinds, saves it, then reloads 400 randomly
 * damaged copies of the saved file. Each copy must either load with its file left exactly as
 * written, or be refused, with the file renamed to ".bad" and the hive left empty. The fixed seed
 * makes every run apply the same damage in the same order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "registry_test_dir.h"
#include "zentorix/platform/registry.h"

using namespace zentorix::platform;

// Damaged hive files of every shape: each either loads or is reported and
// moved aside; none may crash the reader or read out of bounds.
TEST(RegistryMutation, EveryMutatedFileLoadsOrIsMovedAside) {
    // Values of several layouts give the random edits varied text to hit: quotes, percent signs, a
    // list, raw bytes and an empty value of raw type 11.
    RegistryTestDir dir;
    {
        Registry registry(dir.hives());
        RegKey key = registry.createKey(Hive::CurrentUser, "Software\\TOLVANEX\\Dialvane Utility\\ReadCSV");
        key.writeDword("Num", 2);
        key.writeString("ReadName_0", "Device \"A\" 100%");
        key.writeMultiString("List", {"a", "b"});
        key.writeValue("Blob", RegType::Binary, std::vector<std::uint8_t>{0, 1, 2, 0xFF});
        key.writeValue("Empty", 11, std::vector<std::uint8_t>{});
        ASSERT_TRUE(registry.flush(Hive::CurrentUser).ok());
    }
    const std::string original = readWholeFile(dir.userFile());
    // The explicit length keeps the bytes after the embedded NUL, which a C-string constructor
    // would drop, so edits can insert NUL bytes and newlines as well as word fragments.
    const std::string alphabet = std::string("\"%\\ \n\0x0aFkeyvaluedwordtexthexlistnoneend-9", 44);

    std::mt19937 random(20261212);
    int loaded = 0;
    int reported = 0;
    for (int round = 0; round < 400; ++round) {
        std::string mutated = original;
        // Each round applies one to four edits to a fresh copy of the saved file.
        int edits = 1 + static_cast<int>(random() % 4);
        // The emptiness check stops the loop before a modulo by zero, since a truncation at offset
        // 0 leaves nothing to edit.
        for (int e = 0; e < edits && !mutated.empty(); ++e) {
            std::size_t at = random() % mutated.size();
            switch (random() % 4) {
                case 0:
                    mutated[at] = alphabet[random() % alphabet.size()];
                    break;
                case 1:
                    // An erase count past the end is clamped by std::string, so this removes one
                    // to eight bytes or the rest of the file.
                    mutated.erase(at, 1 + random() % 8);
                    break;
                case 2:
                    mutated.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                default:
                    // Truncates at the chosen offset; offset 0 empties the file.
                    mutated.resize(at);
                    break;
            }
        }
        writeWholeFile(dir.userFile(), mutated);
        // Clears any ".bad" file left by the previous round, so the check on a refused load sees
        // only this round's copy.
        std::filesystem::remove(dir.userFile() + ".bad");
        Registry registry(dir.hives());
        // An empty load error means the damaged file was accepted; loading alone must not rewrite
        // it.
        if (registry.loadError(Hive::CurrentUser).empty()) {
            ++loaded;
            EXPECT_EQ(readWholeFile(dir.userFile()), mutated);
        } else {
            ++reported;
            EXPECT_FALSE(std::filesystem::exists(dir.userFile()));
            EXPECT_EQ(readWholeFile(dir.userFile() + ".bad"), mutated);
            // A refused hive starts empty, so even the top-level key is missing.
            EXPECT_FALSE(registry.openKey(Hive::CurrentUser, "Software").valid());
        }
    }
    // Both outcomes occur, so the loop exercised the parser's accepting and refusing paths.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(reported, 0);
}
