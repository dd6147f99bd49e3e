/*
 * Checks an RSAPUBLICBLOB and hands out views of its exponent and modulus. ImportPublicKey turns
 * these views into an OpenSSL RSA public key, and SealKeyIdOf hashes the modulus into a key id.
 * The parts point into the caller's blob, so the blob must outlive them.
 */
#include "public_key_blob.h"

#include <openssl/core_names.h>

#include "envelope_layout.h"

namespace zentorix::interchange {
namespace {

constexpr std::size_t kBlobHeaderSize = 24;
constexpr std::uint32_t kMagicRsa1 = 0x31415352;  // "RSA1"
constexpr std::uint32_t kMaxExponentLength = 8;

}  // namespace

std::optional<PublicKeyBlobParts> ParsePublicKeyBlob(std::span<const std::uint8_t> blob) {
    using envelope::GetU32;
    // Every header field is read only after this check, so a short blob is never read past its
    // end.
    if (blob.size() < kBlobHeaderSize) return std::nullopt;
    const std::uint8_t* header = blob.data();
    const std::uint32_t magic = GetU32(header);
    const std::uint32_t bitLength = GetU32(header + 4);
    const std::uint32_t exponentLength = GetU32(header + 8);
    const std::uint32_t modulusLength = GetU32(header + 12);
    // Both prime lengths must be zero, so only public parts may follow the header.
    if (magic != kMagicRsa1 || GetU32(header + 16) != 0 || GetU32(header + 20) != 0) return std::nullopt;

    SealKeyKind kind;
    if (bitLength == 3072 && modulusLength == 384) {
        kind = SealKeyKind::Rsa3072;
    } else if (bitLength == 2048 && modulusLength == 256) {
        kind = SealKeyKind::Rsa2048;
    } else {
        return std::nullopt;
    }
    if (exponentLength == 0 || exponentLength > kMaxExponentLength) return std::nullopt;
    // The blob must end exactly after the modulus: for example, 24 + 3 + 384 = 411 bytes for a
    // 3072-bit key with a 3-byte exponent.
    if (blob.size() != kBlobHeaderSize + exponentLength + modulusLength) return std::nullopt;

    PublicKeyBlobParts parts{kind, blob.subspan(kBlobHeaderSize, exponentLength),
                             blob.subspan(kBlobHeaderSize + exponentLength, modulusLength)};
    // The modulus must really be of the stated bit length.
    if ((parts.modulus[0] & 0x80) == 0) return std::nullopt;
    return parts;
}

EvpPkeyPtr ImportPublicKey(const PublicKeyBlobParts& parts) {
    // BN_bin2bn reads both numbers big-endian, as the blob holds them. The handles free every
    // partly built object on each early return.
    BignumPtr n(BN_bin2bn(parts.modulus.data(), static_cast<int>(parts.modulus.size()), nullptr));
    BignumPtr e(BN_bin2bn(parts.exponent.data(), static_cast<int>(parts.exponent.size()), nullptr));
    ParamBuildPtr build(OSSL_PARAM_BLD_new());
    if (!n || !e || !build) return nullptr;
    if (OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1) {
        return nullptr;
    }
    ParamsPtr params(OSSL_PARAM_BLD_to_param(build.get()));
    EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1) return nullptr;
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) return nullptr;
    return EvpPkeyPtr(key);
}

std::optional<SealKeyId> SealKeyIdOf(std::span<const std::uint8_t> blob) {
    auto parts = ParsePublicKeyBlob(blob);
    if (!parts) return std::nullopt;
    SealKeyId id{};
    unsigned int length = 0;
    // The id is the SHA-256 of the modulus alone, so the exponent does not change it. A digest of
    // any other length is refused.
    if (EVP_Digest(parts->modulus.data(), parts->modulus.size(), id.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != id.size()) {
        return std::nullopt;
    }
    return id;
}

}  // namespace zentorix::interchange
