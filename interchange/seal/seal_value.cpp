/*
 * Turns one plain value into the base64 text of a protection envelope. It lays out the header from
 * the run's key material and draws a nonce. It then encrypts with AES-256-GCM under the content
 * key straight into the envelope and base64-encodes the whole. Each failure returns an empty text
 * with a status, so the caller keeps its field.
 */
#include <openssl/rand.h>

#include <algorithm>

#include "envelope_layout.h"
#include "openssl_handles.h"
#include "zentorix/interchange/seal.h"

namespace zentorix::interchange {
namespace {

// AES-256-GCM, no additional data; cipher text and tag go straight into the
// envelope.
bool EncryptGcm(const SecretBytes<32>& key, const std::uint8_t* nonce, std::string_view plain, std::uint8_t* cipher,
                std::uint8_t* tag) {
    EvpCipherCtxPtr context(EVP_CIPHER_CTX_new());
    // The nonce length is set between the two init calls, before the nonce itself is given.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(envelope::kNonceSize), nullptr) !=
            1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) != 1) {
        return false;
    }
    int written = 0;
    if (EVP_EncryptUpdate(context.get(), cipher, &written, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        static_cast<std::size_t>(written) != plain.size()) {
        return false;
    }
    int finalBytes = 0;
    // GCM produces all its output during the update, so the final step must add no bytes.
    if (EVP_EncryptFinal_ex(context.get(), cipher + written, &finalBytes) != 1 || finalBytes != 0) return false;
    return EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(envelope::kTagSize), tag) == 1;
}

}  // namespace

SealedValue SealValue(std::string_view plain, const RunKeyMaterial& material) {
    using namespace envelope;
    if (plain.empty()) return {SealStatus::Success, {}};
    if (plain.size() > kMaxSealPlainLength) return {SealStatus::Refused, {}};
    // Without material nobody could ever open what we write: refuse instead.
    if (!material.ready || material.wrappedSecret.size() != WrappedSecretSize(material.kind)) {
        return {SealStatus::Failure, {}};
    }

    const SealKeyKind kind = material.kind;
    const std::size_t total = HeaderLength(kind) + plain.size();
    // The buffer is zero-filled, so the four reserved bytes at offset 12 are zero without a write.
    std::vector<std::uint8_t> bytes(total, 0);
    bytes[0] = kFormatByte;
    bytes[1] = kFormatVersion;
    // Here plain is at most 99,500 bytes, so both lengths fit in 32 bits.
    PutU32(&bytes[kPlainLengthAt], static_cast<std::uint32_t>(plain.size()));
    PutU32(&bytes[kTotalLengthAt], static_cast<std::uint32_t>(total));
    bytes[kCipherModeAt] = kCipherModeGcm;
    bytes[kKeyKindAt] = static_cast<std::uint8_t>(kind);
    std::ranges::copy(material.keyId, &bytes[kKeyIdAt]);
    std::ranges::copy(material.salt, &bytes[kSaltAt]);
    std::ranges::copy(material.wrappedSecret, &bytes[kWrappedSecretAt]);

    // A fresh nonce per value: GCM under one key must never see a nonce twice.
    std::uint8_t* nonce = &bytes[NonceAt(kind)];
    // The nonce is drawn straight into its place in the envelope and used from there.
    if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) return {SealStatus::Failure, {}};
    if (!EncryptGcm(material.contentKey, nonce, plain, &bytes[HeaderLength(kind)], &bytes[TagAt(kind)])) {
        return {SealStatus::Failure, {}};
    }

    // Base64 needs 4 characters for each started group of 3 bytes, plus one byte for the
    // terminator EVP_EncodeBlock writes. For example, a 4-byte value under kind 1 gives 496 bytes,
    // (496 + 2) / 3 * 4 = 664 characters and a 665-byte buffer.
    std::string text((total + 2) / 3 * 4 + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(total));
    if (length < 0 || static_cast<std::size_t>(length) != text.size() - 1) return {SealStatus::Failure, {}};
    text.resize(static_cast<std::size_t>(length));
    return {SealStatus::Success, std::move(text)};
}

}  // namespace zentorix::interchange
