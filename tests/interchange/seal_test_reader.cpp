/*
 * Opens sealed envelopes the way a holder of the private key would, as an independent check on the
 * writer. Open decodes base64 and checks the fixed header and the lengths. It then unwraps a
 * 32-byte secret with RSA-OAEP and SHA-256 and derives the content key as HMAC-SHA-256 of that
 * secret over the salt at bytes 48 to 79. Finally it decrypts AES-256-GCM with the 12-byte nonce
 * and 16-byte tag that follow the wrapped secret. The base64 and fixture helpers serve the
 * surrounding tests.
 */
#include "seal_test_reader.h"

#include <openssl/core_names.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace zentorix::interchange::testing {
namespace {

// Envelope positions, written out here again so that the reader checks the
// writer rather than sharing its mistakes.
constexpr std::size_t kWrappedAt = 80;

// Little-endian read; the top byte is widened before the shift by 24, since a byte of 0x80 or more
// shifted as int would overflow.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadFixture(const std::string& relativePath) {
    std::ifstream in(std::string(ZENTORIX_FIXTURES_DIR) + "/" + relativePath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
    // Reserves four characters per started 3-byte group plus the NUL that EVP_EncodeBlock writes;
    // 496 bytes need 664 + 1, and the resize drops the NUL.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // EVP_DecodeBlock yields three bytes per four characters, pad included, so a result of any
    // other length is treated as not base64. The bytes standing for trailing '=' are trimmed
    // afterwards, turning "CAE=" into 2 bytes.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0 || static_cast<std::size_t>(length) != bytes.size()) return std::nullopt;
    std::ptrdiff_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
    bytes.erase(bytes.end() - pad, bytes.end());
    return bytes;
}

SealTestReader::SealTestReader(const std::string& pemPath) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(pemPath.c_str(), "rb"));
    if (file) key_.reset(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
}

std::vector<std::uint8_t> SealTestReader::Modulus() const {
    BIGNUM* raw = nullptr;
    if (!key_ || EVP_PKEY_get_bn_param(key_.get(), OSSL_PKEY_PARAM_RSA_N, &raw) != 1) return {};
    BignumPtr n(raw);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(BN_num_bytes(n.get())));
    BN_bn2bin(n.get(), bytes.data());
    return bytes;
}

std::optional<std::string> SealTestReader::Open(std::string_view text) const {
    auto decoded = DecodeBase64(text);
    // At least the 80 fixed header bytes must be present before any field is read.
    if (!key_ || !decoded || decoded->size() < kWrappedAt) return std::nullopt;
    const std::vector<std::uint8_t>& bytes = *decoded;
    // Byte 10 is the cipher mode, where only 0 (AES-256-GCM) is accepted; byte 11 is the key kind,
    // 1 for a 384-byte and 0 for a 256-byte wrapped secret.
    if (bytes[0] != 0x08 || bytes[1] != 0x01 || bytes[10] != 0 || bytes[11] > 1) return std::nullopt;
    const std::size_t wrappedSize = bytes[11] == 1 ? 384 : 256;
    const std::size_t nonceAt = kWrappedAt + wrappedSize;
    const std::size_t tagAt = nonceAt + 12;
    const std::size_t cipherAt = tagAt + 16;
    const std::uint32_t plainLength = U32At(bytes, 2);
    // Both the stored total and the computed layout must match the real size: a 4-byte value under
    // kind 1 puts the cipher text at 80 + 384 + 12 + 16 = 492 and ends at 496.
    if (U32At(bytes, 6) != bytes.size() || cipherAt + plainLength != bytes.size()) return std::nullopt;
    // A key whose size differs from the kind is refused here, so the 3072-bit reader rejects
    // kind-0 envelopes.
    if (static_cast<std::size_t>(EVP_PKEY_get_size(key_.get())) != wrappedSize) return std::nullopt;

    // Unwrap the secret: RSA-OAEP, SHA-256, no label.
    EvpPkeyCtxPtr rsa(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    if (!rsa || EVP_PKEY_decrypt_init(rsa.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(rsa.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(rsa.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(rsa.get(), EVP_sha256()) <= 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> secret(wrappedSize);
    std::size_t secretLength = secret.size();
    // Only a 32-byte secret is accepted; any other unwrapped length ends the open.
    if (EVP_PKEY_decrypt(rsa.get(), secret.data(), &secretLength, &bytes[kWrappedAt], wrappedSize) != 1 ||
        secretLength != 32) {
        return std::nullopt;
    }

    // Content key = HMAC-SHA-256(secret, salt).
    std::uint8_t contentKey[32];
    unsigned int keyLength = 0;
    if (!HMAC(EVP_sha256(), secret.data(), 32, &bytes[48], 32, contentKey, &keyLength) || keyLength != 32) {
        return std::nullopt;
    }

    EvpCipherCtxPtr aes(EVP_CIPHER_CTX_new());
    std::string plain(plainLength, '\0');
    int written = 0;
    int finalBytes = 0;
    std::vector<std::uint8_t> tag(&bytes[tagAt], &bytes[tagAt] + 16);
    // Each step runs only if the one before succeeded; the tag is set before DecryptFinal, which
    // is where GCM verifies it.
    const bool opened =
        aes && EVP_DecryptInit_ex(aes.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(aes.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
        EVP_DecryptInit_ex(aes.get(), nullptr, nullptr, contentKey, &bytes[nonceAt]) == 1 &&
        EVP_DecryptUpdate(aes.get(), reinterpret_cast<unsigned char*>(plain.data()), &written, &bytes[cipherAt],
                          static_cast<int>(plainLength)) == 1 &&
        static_cast<std::uint32_t>(written) == plainLength &&
        EVP_CIPHER_CTX_ctrl(aes.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(aes.get(), reinterpret_cast<unsigned char*>(plain.data()) + written, &finalBytes) == 1;
    // Secret and content key are wiped whether or not decryption succeeded.
    OPENSSL_cleanse(secret.data(), secret.size());
    OPENSSL_cleanse(contentKey, sizeof contentKey);
    if (!opened) return std::nullopt;
    return plain;
}

}  // namespace zentorix::interchange::testing
