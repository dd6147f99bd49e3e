#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "openssl_handles.h"
#include "zentorix/interchange/seal.h"

namespace zentorix::interchange {

// The parts of an RSAPUBLICBLOB, pointing into the blob.
struct PublicKeyBlobParts {
    SealKeyKind kind;
    std::span<const std::uint8_t> exponent;  // big-endian
    std::span<const std::uint8_t> modulus;   // big-endian
};

// Checks every length of the blob before it reads; accepts 2048- and 3072-bit
// public keys only.
std::optional<PublicKeyBlobParts> ParsePublicKeyBlob(std::span<const std::uint8_t> blob);

// An OpenSSL public key from the parts; null on failure.
EvpPkeyPtr ImportPublicKey(const PublicKeyBlobParts& parts);

}  // namespace zentorix::interchange
