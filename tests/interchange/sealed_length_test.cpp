/*
 * Checks the functions that inspect a sealed text without opening it. SealedPlainLength reads the
 * value's length from the header, or gives -1 when the text is not a well-formed envelope.
 * CheckSealedLength applies a length range, and SealedForKnownKey compares the key id. Inputs are
 * one real envelope of "4711", made lazily once, and header-only envelopes built by hand whose
 * later bytes are left as zero.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "seal_test_keys.h"
#include "zentorix/interchange/seal.h"

using namespace zentorix::interchange;
using namespace zentorix::interchange::testing;

namespace {

// A real envelope of a 4-byte value, its text and bytes.
struct Sample {
    std::string text;
    std::vector<std::uint8_t> bytes;
};

const Sample& FourByteSample() {
    // Made on first use, so every test here shares one envelope and one run material.
    static const Sample sample = [] {
        RunKeyMaterial material;
        EXPECT_TRUE(MakeRunKeyMaterial(material, TestKey3072().publicKey));
        Sample s;
        s.text = SealValue("4711", material).text;
        s.bytes = DecodeBase64(s.text).value_or(std::vector<std::uint8_t>{});
        return s;
    }();
    return sample;
}

// Little-endian write, the inverse of the four-byte reads used on envelopes.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A header-only envelope with the given key kind and plain length; the
// fields after the header do not matter to the check.
std::vector<std::uint8_t> BareEnvelope(std::uint8_t kind, std::uint32_t plainLength) {
    // The total is the value length plus the fixed bytes of the kind, 492 for kind 1 and 364 for
    // kind 0.
    const std::uint32_t total = plainLength + (kind == 1 ? 492 : 364);
    std::vector<std::uint8_t> bytes(total, 0);
    bytes[0] = 0x08;
    bytes[1] = 0x01;
    PutU32(bytes, 2, plainLength);
    PutU32(bytes, 6, total);
    bytes[11] = kind;
    return bytes;
}

}  // namespace

TEST(SealedPlainLength, WellFormedEnvelopesGiveTheirPlainLength) {
    ASSERT_EQ(SealedPlainLength(FourByteSample().text), 4);
    struct Case {
        std::uint8_t kind;
        std::uint32_t plainLength;  // 1, 2, 3 give two, one, no pad characters
    };
    // Kind 1 with 1 byte gives 493 bytes, two short of a whole 3-byte group, hence two '='
    // characters; a 0-byte value is still well-formed.
    for (const Case& c : {Case{1, 1}, Case{1, 2}, Case{1, 3}, Case{1, 0}, Case{0, 1}, Case{0, 2}, Case{0, 20}}) {
        const std::string text = EncodeBase64(BareEnvelope(c.kind, c.plainLength));
        EXPECT_EQ(SealedPlainLength(text), c.plainLength) << int{c.kind} << "/" << c.plainLength;
    }
}

TEST(SealedPlainLength, AnyStandardCharactersInsideTheWrappedSecretPass) {
    const std::string good = FourByteSample().text;
    // Characters 132 to 135 decode to bytes 99 to 101, inside the wrapped secret, so the plain
    // length is unchanged.
    EXPECT_EQ(SealedPlainLength(good.substr(0, 132) + "+/+/" + good.substr(136)), 4);
}

TEST(SealedPlainLength, PadCharacterInsideTheTextDecodesAsZeroBits) {
    std::string text = FourByteSample().text;
    ASSERT_EQ(text.size(), 664u);
    // Character 657 lies in the group for bytes 492 to 494, the start of the cipher text.
    text[657] = '=';  // inside the cipher text
    EXPECT_EQ(SealedPlainLength(text), 4);
}

TEST(SealedPlainLength, MalformedTextsAreRefused) {
    const std::string good = FourByteSample().text;
    const std::vector<std::uint8_t>& bytes = FourByteSample().bytes;
    ASSERT_EQ(bytes.size(), 496u);
    auto changed = [&](const std::function<void(std::vector<std::uint8_t>&)>& change) {
        std::vector<std::uint8_t> copy = bytes;
        change(copy);
        return EncodeBase64(copy);
    };
    struct Case {
        const char* what;
        std::string text;
    };
    // Every case must give -1. This covers lengths that are not a multiple of four, headers too
    // short, a changed header field, lengths that disagree, and any character outside the standard
    // alphabet, whitespace included. "plain length wraps around" stores 2^32 - 1 - 491, which plus
    // the 492 fixed bytes overflows 32 bits to 0.
    const Case cases[] = {
        {"empty", ""},
        {"one character short", good.substr(0, good.size() - 1)},
        {"one character long", good + "A"},
        {"three characters short", good.substr(0, good.size() - 3)},
        {"two bytes", "CAE="},
        {"twelve bytes", EncodeBase64(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12))},
        {"16 bytes of a header", EncodeBase64(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 16))},
        {"header cut after 17 bytes", EncodeBase64(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 17))},
        {"format byte", changed([](auto& b) { b[0] = 0x07; })},
        {"format version", changed([](auto& b) { b[1] = 0x02; })},
        {"cipher mode", changed([](auto& b) { b[10] = 1; })},
        {"key kind 2", changed([](auto& b) { b[11] = 2; })},
        {"key kind 0 with a kind-1 length", changed([](auto& b) { b[11] = 0; })},
        {"total length one more", changed([](auto& b) { PutU32(b, 6, 497); })},
        {"total length one less", changed([](auto& b) { PutU32(b, 6, 495); })},
        {"plain length disagrees", changed([](auto& b) { PutU32(b, 2, 5); })},
        {"plain length wraps around", changed([](auto& b) { PutU32(b, 2, 0xFFFFFFFFu - 491u); })},
        {"cut cipher text", changed([](auto& b) { b.pop_back(); })},
        {"a space", " " + good.substr(1)},
        {"a line break at the end", good.substr(0, good.size() - 1) + "\n"},
        {"four spaces after it", good + "    "},
        {"URL-safe alphabet", good.substr(0, 132) + "-_-_" + good.substr(136)},
        {"high-bit character", "\xc3\xa9" + good.substr(2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SealedPlainLength(c.text), -1) << c.what;
    }
}

// Empty text passes any range; otherwise the plain length must lie in [minimum, maximum]. A text
// that is no envelope fails even when the minimum is -1, so the -1 of SealedPlainLength never
// counts as a length.
TEST(CheckSealedLength, EmptyPassesAndLengthsMustLieInTheRange) {
    const std::string four = FourByteSample().text;
    const std::string twenty = EncodeBase64(BareEnvelope(1, 20));
    struct Case {
        const std::string* text;
        std::int64_t minimum;
        std::int64_t maximum;
        bool expected;
    };
    const std::string empty;
    const std::string garbage = "not an envelope!";
    const Case cases[] = {
        {&empty, 1, 4, true},   {&four, 1, 4, true},      {&four, 4, 4, true},
        {&four, 1, 3, false},   {&four, 5, 20, false},    {&twenty, 1, 20, true},
        {&twenty, 1, 4, false}, {&garbage, 1, 20, false}, {&garbage, -1, 20, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckSealedLength(*c.text, c.minimum, c.maximum), c.expected)
            << c.text->size() << " in " << c.minimum << ".." << c.maximum;
    }
}

// SealedForKnownKey compares the key id at bytes 16 to 47. It passes for the built-in key with or
// without material, and for another key only when the given material was made from that key.
TEST(SealedForKnownKey, OnlyEnvelopesForTheBuiltInKeyOrTheGivenMaterialPass) {
    RunKeyMaterial builtin;
    ASSERT_TRUE(MakeRunKeyMaterial(builtin));
    RunKeyMaterial testKey;
    ASSERT_TRUE(MakeRunKeyMaterial(testKey, TestKey3072().publicKey));
    const std::string ofBuiltin = SealValue("1234", builtin).text;
    const std::string ofTestKey = FourByteSample().text;
    std::vector<std::uint8_t> forged = DecodeBase64(ofBuiltin).value_or(std::vector<std::uint8_t>{});
    ASSERT_GT(forged.size(), 20u);
    // Byte 20 lies inside the key id.
    forged[20] ^= 0x01;  // one bit of the key id

    struct Case {
        const char* what;
        std::string text;
        const RunKeyMaterial* material;
        bool known;
    };
    // Header-only envelopes, short base64 and empty text all fail even against built-in material.
    const std::vector<Case> cases = {
        {"built-in key, no material", ofBuiltin, nullptr, true},
        {"built-in key, other material", ofBuiltin, &testKey, true},
        {"test key, no material", ofTestKey, nullptr, false},
        {"test key, its own material", ofTestKey, &testKey, true},
        {"test key, built-in material", ofTestKey, &builtin, false},
        {"key id changed", EncodeBase64(forged), &builtin, false},
        {"bare envelope, zero key id", EncodeBase64(BareEnvelope(1, 4)), &builtin, false},
        {"plain letters", "Pw4x", &builtin, false},
        {"empty", "", &builtin, false},
    };
    for (const Case& c : cases) EXPECT_EQ(SealedForKnownKey(c.text, c.material), c.known) << c.what;
}
