// The key made from code-page bytes must be the key of the decoded text,
// byte for byte: checked for every character code page 932 has, alone, among
// other characters and followed by the sound marks that join a kana.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zentorix/platform/code_page.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/platform/text_sort.h"

using namespace zentorix::platform;

namespace {

constexpr int kShiftJis = 932;

SortKey slowKey(const std::string& bytes) {
    return codePageSortKey(decodeFromCodePage(bytes, kShiftJis).text, kShiftJis);
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += digits[value >> 4];
        text += digits[value & 15];
        text += ' ';
    }
    return text;
}

// Counts the texts whose keys differ, naming the first few.
int differences(const std::vector<std::string>& texts) {
    int differing = 0;
    for (const std::string& bytes : texts) {
        const SortKey fast = codePageSortKeyOfBytes(bytes, kShiftJis);
        const SortKey slow = slowKey(bytes);
        if (fast == slow) continue;
        if (++differing <= 5)
            ADD_FAILURE() << "bytes " << hex(bytes) << ": " << hex(fast) << "instead of " << hex(slow);
    }
    return differing;
}

// Every single byte that is no lead byte, and every lead byte with every
// possible second byte (most are characters; the rest exercise the path that
// decodes the whole text).
std::vector<std::string> everyCharacter() {
    std::vector<std::string> all;
    for (int first = 0x01; first <= 0xFF; ++first) {
        const auto lead = static_cast<unsigned char>(first);
        if (!isLeadByte(lead, kShiftJis)) {
            all.emplace_back(1, static_cast<char>(first));
            continue;
        }
        for (int second = 0x01; second <= 0xFF; ++second) {
            all.push_back({static_cast<char>(first), static_cast<char>(second)});
        }
    }
    return all;
}

const std::string kVoiced = "\xDE", kSemiVoiced = "\xDF";

TEST(SortKeyOfBytes, EveryCharacterAloneAndAmongOthers) {
    const std::vector<std::string> characters = everyCharacter();
    ASSERT_GT(characters.size(), 7000u);
    std::vector<std::string> texts;
    for (const std::string& c : characters) {
        texts.push_back(c);
        texts.push_back("\x8A\xBF" + c + "\x83\x41");  // 漢 … ア: the text is not ASCII
        texts.push_back("a" + c + "B");
    }
    EXPECT_EQ(differences(texts), 0);
}

TEST(SortKeyOfBytes, EveryCharacterFollowedBySoundMarks) {
    std::vector<std::string> texts;
    for (const std::string& c : everyCharacter()) {
        texts.push_back(c + kVoiced);
        texts.push_back(c + kSemiVoiced);
        if (c.size() == 1) {
            for (const std::string& marks : {kVoiced + kVoiced, kVoiced + kSemiVoiced, kSemiVoiced + kVoiced}) {
                texts.push_back(c + marks);
            }
        }
    }
    EXPECT_EQ(differences(texts), 0);
}

TEST(SortKeyOfBytes, TextsWhereCharactersDependOnTheirNeighbours) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"kana joined with its voiced mark", "\xB6\xDE\xB2"},                           // ｶﾞｲ
        {"kana joined with its semi-voiced mark", "\xCA\xDF\xDD"},                      // ﾊﾟﾝ
        {"a joined kana the code page lacks: all lower case", "\xDC\xDE\x41\x82\x60"},  // ﾜﾞAＡ
        {"capital sigma at the end of a word", "\x83\x9F\x83\xB0"},                     // ΑΣ
        {"capital sigma inside a word", "\x83\x9F\x83\xB0\x83\x9F"},                    // ΑΣΑ
        {"capital sigma alone", "\x83\xB0"},                                            // Σ
        {"lead byte without its trail byte", "ab\x82"},
        {"lead byte with a byte that cannot follow it", "\x82\x20x"},
        {"empty", ""},
        {"a long mixed name", "\x8D\xB2\x93\xA1\x81\x40\xBB\xC4\xB3 Smith & Co. \x82\xA0\x82\xA2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(codePageSortKeyOfBytes(c.bytes, kShiftJis)), hex(slowKey(c.bytes))) << c.what;
    }
    // The fallback is taken as a whole: the lower-case key keeps ｱ half width.
    EXPECT_EQ(codePageSortKeyOfBytes("\xB1\xDC\xDE", kShiftJis), slowKey("\xB1\xDC\xDE"));
    EXPECT_NE(codePageSortKeyOfBytes("\xB1\xDC\xDE", kShiftJis).substr(0, 2),
              codePageSortKeyOfBytes("\xB1", kShiftJis));
}

TEST(SortKeyOfBytes, SingleByteCodePage) {
    std::vector<std::string> texts;
    for (int byte = 1; byte < 256; ++byte) {
        texts.emplace_back(1, static_cast<char>(byte));
        texts.push_back(std::string("Ab") + static_cast<char>(byte) + "\xDE\xDF");
    }
    int differing = 0;
    for (const std::string& bytes : texts) {
        differing += codePageSortKeyOfBytes(bytes, 1252) != codePageSortKey(decodeFromCodePage(bytes, 1252).text, 1252);
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
