/*
 * Builds a run's key material: a random secret and salt, a content key made as HMAC-SHA-256 of the
 * salt under the secret, and the secret wrapped with RSA-OAEP for the chosen public key. Every
 * part is built into a local copy. That copy is assigned to the caller's material only after every
 * step has succeeded, so a failure leaves the caller's material untouched.
 */
#include <openssl/core_names.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include "envelope_layout.h"
#include "openssl_handles.h"
#include "public_key_blob.h"
#include "zentorix/interchange/seal.h"

namespace zentorix::interchange {
namespace {

bool HmacSha256(const SecretBytes<32>& key, std::span<const std::uint8_t> message, SecretBytes<32>& out) {
    EvpMacPtr mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac) return false;
    EvpMacCtxPtr context(EVP_MAC_CTX_new(mac.get()));
    if (!context) return false;
    // The parameter takes a mutable char pointer; a length of 0 lets OpenSSL take the string's own
    // length.
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    std::size_t length = 0;
    if (EVP_MAC_init(context.get(), key.data(), key.size(), params) != 1 ||
        EVP_MAC_update(context.get(), message.data(), message.size()) != 1 ||
        EVP_MAC_final(context.get(), out.data(), &length, out.size()) != 1) {
        return false;
    }
    // Anything but a full 32-byte MAC counts as failure.
    return length == out.size();
}

// RSA-OAEP with SHA-256 (also for MGF1) and no label; the result must fill the
// envelope's wrapped-secret field exactly.
bool WrapSecret(EVP_PKEY* key, const SecretBytes<32>& secret, std::size_t expected, std::vector<std::uint8_t>& out) {
    EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha256()) <= 0) {
        return false;
    }
    std::size_t length = 0;
    // The first call has no output buffer and only reports the size, which for OAEP is the modulus
    // size. That size must match the envelope field: 384 or 256 bytes.
    if (EVP_PKEY_encrypt(context.get(), nullptr, &length, secret.data(), secret.size()) != 1 || length != expected) {
        return false;
    }
    out.assign(length, 0);
    if (EVP_PKEY_encrypt(context.get(), out.data(), &length, secret.data(), secret.size()) != 1) return false;
    return length == expected;
}

}  // namespace

bool MakeRunKeyMaterial(RunKeyMaterial& material, const SealPublicKey& key) {
    auto parts = ParsePublicKeyBlob(key.blob);
    // A blob whose key size differs from the declared kind is refused.
    if (!parts || parts->kind != key.kind) return false;
    EvpPkeyPtr publicKey = ImportPublicKey(*parts);
    if (!publicKey) return false;

    RunKeyMaterial fresh;
    fresh.kind = key.kind;
    // The key id is taken from the key as given, not recomputed from the blob.
    fresh.keyId = key.keyId;
    SecretBytes<32> secret;
    if (RAND_bytes(secret.data(), static_cast<int>(secret.size())) != 1 ||
        RAND_bytes(fresh.salt.data(), static_cast<int>(fresh.salt.size())) != 1) {
        return false;
    }
    if (!HmacSha256(secret, fresh.salt, fresh.contentKey)) return false;
    if (!WrapSecret(publicKey.get(), secret, envelope::WrappedSecretSize(key.kind), fresh.wrappedSecret)) return false;
    fresh.ready = true;
    // Copy assignment of contentKey wipes the old key first. The local secret and fresh's content
    // key are wiped by their destructors on every return.
    material = fresh;
    return true;
}

bool MakeRunKeyMaterial(RunKeyMaterial& material, SealKeyKind kind) {
    return MakeRunKeyMaterial(material, BuiltinSealKey(kind));
}

}  // namespace zentorix::interchange
