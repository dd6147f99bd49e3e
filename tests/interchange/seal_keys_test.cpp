/*
 * Checks the public key blobs built into the program. Each blob is a 16-byte header (magic, bit
 * length, exponent length, modulus length), two zero prime lengths, the exponent 65537, then the
 * big-endian modulus from byte 27. Key ids are the SHA-256 of that modulus, and SealKeyIdOf must
 * refuse any blob that breaks a single rule of this layout.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <vector>

#include "seal_test_keys.h"
#include "zentorix/interchange/seal.h"

using namespace zentorix::interchange;
using namespace zentorix::interchange::testing;

namespace {

// Uses EXPECT rather than ASSERT because an ASSERT cannot return from a function that returns a
// value.
std::vector<std::uint8_t> Sha256(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> digest(32);
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr), 1);
    return digest;
}

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace

TEST(SealKeys, BuiltinBlobsHaveTheRsaPublicBlobLayout) {
    struct Case {
        SealKeyKind kind;
        std::size_t blobSize;
        std::vector<std::uint8_t> header;
    };
    // Header fields are little-endian 32-bit: 0x0c00 is 3072 bits and 0x0180 a 384-byte modulus,
    // so the blob is 16 + 8 + 3 + 384 = 411 bytes (283 for 2048 bits).
    const Case cases[] = {
        {SealKeyKind::Rsa3072, 411, {'R', 'S', 'A', '1', 0x00, 0x0c, 0, 0, 3, 0, 0, 0, 0x80, 0x01, 0, 0}},
        {SealKeyKind::Rsa2048, 283, {'R', 'S', 'A', '1', 0x00, 0x08, 0, 0, 3, 0, 0, 0, 0x00, 0x01, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const SealPublicKey key = BuiltinSealKey(c.kind);
        EXPECT_EQ(key.kind, c.kind);
        ASSERT_EQ(key.blob.size(), c.blobSize);
        EXPECT_EQ(Bytes(key.blob.first(16)), c.header);
        EXPECT_EQ(Bytes(key.blob.subspan(16, 8)), std::vector<std::uint8_t>(8, 0));  // prime lengths
        EXPECT_EQ(Bytes(key.blob.subspan(24, 3)), (std::vector<std::uint8_t>{0x01, 0x00, 0x01}));
        // A top modulus byte of at least 0x80 means the modulus fills its whole bit length, with
        // no leading zero byte.
        EXPECT_GE(key.blob[27], 0x80) << "modulus shorter than its bit length";
    }
}

TEST(SealKeys, BuiltinKeyIdsAreTheDigestsOfTheirModuli) {
    for (SealKeyKind kind : {SealKeyKind::Rsa3072, SealKeyKind::Rsa2048}) {
        const SealPublicKey key = BuiltinSealKey(kind);
        const std::vector<std::uint8_t> id = Bytes(key.keyId);
        // Byte 27 onward is the modulus alone, so the id covers neither the header nor the
        // exponent.
        EXPECT_EQ(id, Sha256(key.blob.subspan(27)));
        ASSERT_TRUE(SealKeyIdOf(key.blob).has_value());
        EXPECT_EQ(Bytes(*SealKeyIdOf(key.blob)), id);
    }
    EXPECT_NE(Bytes(BuiltinSealKey(SealKeyKind::Rsa3072).keyId), Bytes(BuiltinSealKey(SealKeyKind::Rsa2048).keyId));
}

TEST(SealKeys, TestKeyBlobsMatchTheirPrivateHalves) {
    for (const TestKeyPair* pair : {&TestKey3072(), &TestKey2048()}) {
        ASSERT_TRUE(pair->reader.ok());
        ASSERT_EQ(pair->blob.size(), pair->publicKey.kind == SealKeyKind::Rsa3072 ? 411u : 283u);
        EXPECT_EQ(Bytes(std::span(pair->blob).subspan(27)), pair->reader.Modulus());
    }
}

TEST(SealKeys, MalformedBlobsHaveNoKeyId) {
    const std::vector<std::uint8_t> good = Bytes(BuiltinSealKey(SealKeyKind::Rsa3072).blob);
    struct Case {
        const char* what;
        std::size_t at;  // byte to change, or SIZE_MAX to change the size
        int value;       // new byte, or the size change
    };
    // Each case breaks one rule of a good 3072-bit blob: "bit length" turns 3072 into 1024,
    // "modulus length" turns 384 into 256, and "header only" leaves 411 - 387 = 24 bytes.
    const Case cases[] = {
        {"magic", 3, '2'},
        {"bit length", 5, 0x04},
        {"exponent length zero", 8, 0},
        {"modulus length", 12, 0x00},
        {"first prime length", 16, 1},
        {"second prime length", 20, 1},
        {"modulus shorter than its bits", 27, 0x7f},
        {"one byte missing", SIZE_MAX, -1},
        {"one byte extra", SIZE_MAX, +1},
        {"header only", SIZE_MAX, -387},
        {"nothing", SIZE_MAX, -411},
    };
    ASSERT_TRUE(SealKeyIdOf(good).has_value());
    for (const Case& c : cases) {
        std::vector<std::uint8_t> blob = good;
        if (c.at == SIZE_MAX) {
            // A negative value drops bytes from the end and a positive one appends zero bytes.
            blob.resize(static_cast<std::size_t>(static_cast<int>(blob.size()) + c.value), 0);
        } else {
            blob[c.at] = static_cast<std::uint8_t>(c.value);
        }
        EXPECT_FALSE(SealKeyIdOf(blob).has_value()) << c.what;
    }
}
