/*
 * Seals values with run material made from the test 3072-bit key and opens them with its private
 * half. The tests fix the envelope layout: 80 header bytes, the wrapped secret, a 12-byte nonce, a
 * 16-byte tag and the cipher text. A value of n bytes therefore becomes n + 492 bytes (n + 364 for
 * the 2048-bit kind) before base64. They also fix how RunKeyMaterial is made and kept: one salt
 * and wrapped secret per run, a fresh nonce per value, and a failed remake leaving the old
 * material usable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seal_test_keys.h"
#include "zentorix/interchange/seal.h"

using namespace zentorix::interchange;
using namespace zentorix::interchange::testing;

namespace {

// All tests of the suite share one material, made in SetUpTestSuite before the first test and
// dropped after the last.
class SealValueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        material_ = std::make_unique<RunKeyMaterial>();
        ASSERT_TRUE(MakeRunKeyMaterial(*material_, TestKey3072().publicKey));
    }
    static void TearDownTestSuite() { material_.reset(); }

    static const RunKeyMaterial& material() { return *material_; }
    static const SealTestReader& reader() { return TestKey3072().reader; }

    // A text that is not base64 fails the test and gives an empty vector.
    static std::vector<std::uint8_t> Envelope(const std::string& text) {
        auto bytes = DecodeBase64(text);
        EXPECT_TRUE(bytes.has_value());
        return bytes.value_or(std::vector<std::uint8_t>{});
    }

private:
    static inline std::unique_ptr<RunKeyMaterial> material_;
};

// Copy of bytes [at, at + size); the caller keeps that range inside the vector.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t size) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + size)};
}

std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

TEST_F(SealValueTest, SealedTextLengthsFitTheRecordFields) {
    struct Case {
        std::size_t plainLength;
        std::size_t textLength;
    };
    // boxPassword holds up to 664 characters, pCode up to 688.
    const Case cases[] = {{1, 660}, {2, 660}, {3, 660}, {4, 664}, {6, 664}, {7, 668}, {20, 684}, {24, 688}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plainLength);
        const std::string plain(c.plainLength, 'k');
        const SealedValue sealed = SealValue(plain, material());
        ASSERT_EQ(sealed.status, SealStatus::Success);
        EXPECT_EQ(sealed.text.size(), c.textLength);
        EXPECT_EQ(SealedPlainLength(sealed.text), static_cast<std::int64_t>(c.plainLength));
        EXPECT_EQ(reader().Open(sealed.text), plain);
    }
}

TEST_F(SealValueTest, EnvelopeHeaderFollowsTheLayout) {
    const SealedValue sealed = SealValue("4711", material());
    const std::vector<std::uint8_t> bytes = Envelope(sealed.text);
    // 496 = 492 fixed bytes + 4 value bytes; the two length fields below hold 4 and 496.
    ASSERT_EQ(bytes.size(), 496u);
    EXPECT_EQ(bytes[0], 0x08);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(U32(bytes, 2), 4u);
    EXPECT_EQ(U32(bytes, 6), 496u);
    EXPECT_EQ(bytes[10], 0);  // AES-256-GCM
    EXPECT_EQ(bytes[11], 1);  // 3072-bit key
    EXPECT_EQ(U32(bytes, 12), 0u);
    const SealKeyId& id = TestKey3072().publicKey.keyId;
    EXPECT_EQ(Slice(bytes, 16, 32), std::vector<std::uint8_t>(id.begin(), id.end()));
    EXPECT_EQ(Slice(bytes, 48, 32), std::vector<std::uint8_t>(material().salt.begin(), material().salt.end()));
    // The wrapped secret is the one held in the material, 384 bytes for a 3072-bit key.
    EXPECT_EQ(Slice(bytes, 80, 384), material().wrappedSecret);
}

TEST_F(SealValueTest, ValuesRoundTripThroughTheReader) {
    const std::string values[] = {
        "0",
        "12345678901234567890",
        std::string("\x00\x01\xff\x80", 4),        // any bytes, NUL included
        "\x82\xa0\x82\xa2\x82\xa4",                // code-page text
        std::string(kMaxSealPlainLength, '\x5a'),  // the longest value allowed
    };
    for (const std::string& plain : values) {
        SCOPED_TRACE(plain.size());
        const SealedValue sealed = SealValue(plain, material());
        ASSERT_EQ(sealed.status, SealStatus::Success);
        EXPECT_EQ(sealed.text.size(), (plain.size() + 492 + 2) / 3 * 4);
        EXPECT_EQ(reader().Open(sealed.text), plain);
    }
}

TEST_F(SealValueTest, ReaderRefusesATamperedEnvelope) {
    const SealedValue sealed = SealValue("secret", material());
    ASSERT_TRUE(reader().Open(sealed.text).has_value());
    // The offsets fall in the salt (48 to 79), the nonce (464 to 475), the tag (476 to 491) and
    // the last cipher byte. A changed salt gives a wrong content key, and the others fail the GCM
    // tag.
    for (std::size_t at : {std::size_t{60}, std::size_t{470}, std::size_t{480}, std::size_t{495}}) {
        std::vector<std::uint8_t> bytes = Envelope(sealed.text);
        bytes[at] ^= 0x01;  // salt, nonce, tag, cipher text
        EXPECT_FALSE(reader().Open(EncodeBase64(bytes)).has_value()) << at;
    }
}

TEST_F(SealValueTest, OneRunSharesSaltAndWrappedSecretButNotNonce) {
    const std::vector<std::uint8_t> a = Envelope(SealValue("1234", material()).text);
    const std::vector<std::uint8_t> b = Envelope(SealValue("abcdefghijklmnopqrst", material()).text);
    ASSERT_EQ(a.size(), 496u);
    ASSERT_EQ(b.size(), 512u);
    EXPECT_EQ(Slice(a, 0, 2), Slice(b, 0, 2));
    EXPECT_NE(Slice(a, 2, 8), Slice(b, 2, 8));        // the two length fields
    // The 454 bytes from 10 to 463 depend only on the run material, not on the value.
    EXPECT_EQ(Slice(a, 10, 454), Slice(b, 10, 454));  // mode, kind, key id, salt, wrapped secret
    // The nonce starts at 80 + 384 = 464.
    EXPECT_NE(Slice(a, 464, 12), Slice(b, 464, 12));  // nonce

    // Sealing the same value again gives another text that opens the same.
    const std::string first = SealValue("1234", material()).text;
    const std::string second = SealValue("1234", material()).text;
    // Each call draws a new nonce, so equal values give different texts.
    EXPECT_NE(first, second);
    EXPECT_EQ(reader().Open(second), "1234");
}

TEST_F(SealValueTest, EmptyValueIsNeverSealed) {
    // An empty value counts as success with nothing to store.
    const SealedValue sealed = SealValue("", material());
    EXPECT_EQ(sealed.status, SealStatus::Success);
    EXPECT_TRUE(sealed.text.empty());
}

TEST_F(SealValueTest, ValueOverTheLimitIsRefused) {
    const SealedValue sealed = SealValue(std::string(kMaxSealPlainLength + 1, 'x'), material());
    EXPECT_EQ(sealed.status, SealStatus::Refused);
    EXPECT_TRUE(sealed.text.empty());
}

// A default material cannot seal: a value fails, yet an empty value still succeeds because there
// is nothing to seal.
TEST(SealRunKeyMaterial, WithoutMaterialNothingIsSealed) {
    const RunKeyMaterial none;
    const SealedValue sealed = SealValue("1234", none);
    EXPECT_EQ(sealed.status, SealStatus::Failure);
    EXPECT_TRUE(sealed.text.empty());
    EXPECT_EQ(SealValue("", none).status, SealStatus::Success);
}

TEST(SealRunKeyMaterial, FailedMakingKeepsTheOldMaterial) {
    RunKeyMaterial material;
    ASSERT_TRUE(MakeRunKeyMaterial(material, TestKey3072().publicKey));
    const auto salt = material.salt;
    const auto wrapped = material.wrappedSecret;

    std::vector<std::uint8_t> broken = TestKey3072().blob;
    broken.pop_back();
    // Three keys MakeRunKeyMaterial refuses: a blob one byte short, a 2048-bit blob labelled 3072,
    // and an empty blob.
    const SealPublicKey cases[] = {
        {SealKeyKind::Rsa3072, broken, TestKey3072().publicKey.keyId},
        {SealKeyKind::Rsa3072, TestKey2048().blob, TestKey2048().publicKey.keyId},  // kind disagrees with the key
        {SealKeyKind::Rsa3072, {}, {}},
    };
    for (const SealPublicKey& key : cases) {
        EXPECT_FALSE(MakeRunKeyMaterial(material, key));
        EXPECT_TRUE(material.ready);
        EXPECT_EQ(material.salt, salt);
        EXPECT_EQ(material.wrappedSecret, wrapped);
    }
    // The kept material still seals values that the test key opens.
    EXPECT_EQ(TestKey3072().reader.Open(SealValue("1234", material).text), "1234");
}

TEST(SealRunKeyMaterial, EveryRunMakesNewMaterial) {
    RunKeyMaterial first;
    RunKeyMaterial second;
    ASSERT_TRUE(MakeRunKeyMaterial(first, TestKey3072().publicKey));
    ASSERT_TRUE(MakeRunKeyMaterial(second, TestKey3072().publicKey));
    // Two makings from the same key share neither salt nor wrapped secret.
    EXPECT_NE(first.salt, second.salt);
    EXPECT_NE(first.wrappedSecret, second.wrappedSecret);
}

TEST(SealRunKeyMaterial, BuiltinKeysSeal) {
    struct Case {
        SealKeyKind kind;
        std::size_t wrappedSize;
        std::size_t textLength;  // of a 4-byte value
    };
    // A 4-byte value gives 496 bytes and 664 characters under the 3072-bit kind. Under the
    // 2048-bit kind it gives 368 bytes, 123 groups, and so 492 characters.
    for (const Case& c : {Case{SealKeyKind::Rsa3072, 384, 664}, Case{SealKeyKind::Rsa2048, 256, 492}}) {
        RunKeyMaterial material;
        ASSERT_TRUE(MakeRunKeyMaterial(material, c.kind));
        EXPECT_EQ(material.wrappedSecret.size(), c.wrappedSize);
        const SealedValue sealed = SealValue("4711", material);
        ASSERT_EQ(sealed.status, SealStatus::Success);
        EXPECT_EQ(sealed.text.size(), c.textLength);
        const std::vector<std::uint8_t> bytes = DecodeBase64(sealed.text).value();
        const SealKeyId& id = BuiltinSealKey(c.kind).keyId;
        EXPECT_EQ(Slice(bytes, 16, 32), std::vector<std::uint8_t>(id.begin(), id.end()));
        EXPECT_EQ(SealedPlainLength(sealed.text), 4);
    }
    // The program's default is the 3072-bit key.
    RunKeyMaterial material;
    ASSERT_TRUE(MakeRunKeyMaterial(material));
    EXPECT_EQ(material.kind, SealKeyKind::Rsa3072);
}

TEST(SealRunKeyMaterial, SmallerKeyKindRoundTrips) {
    RunKeyMaterial material;
    ASSERT_TRUE(MakeRunKeyMaterial(material, TestKey2048().publicKey));
    for (const std::string plain : {"1", "1234", "12345678901234567890"}) {
        const SealedValue sealed = SealValue(plain, material);
        ASSERT_EQ(sealed.status, SealStatus::Success);
        // 364 = 80 + 256 + 12 + 16, the fixed bytes around a 256-byte wrapped secret.
        EXPECT_EQ(sealed.text.size(), (plain.size() + 364 + 2) / 3 * 4);
        EXPECT_EQ(DecodeBase64(sealed.text).value()[11], 0);
        EXPECT_EQ(SealedPlainLength(sealed.text), static_cast<std::int64_t>(plain.size()));
        EXPECT_EQ(TestKey2048().reader.Open(sealed.text), plain);
        // The 3072-bit reader refuses because its key size is not the 256 bytes kind 0 names.
        EXPECT_FALSE(TestKey3072().reader.Open(sealed.text).has_value());
    }
}
