/*
 * Fixes where each field of the protection envelope sits, and reads and writes its 32-bit
 * little-endian integers. Offsets up to the wrapped secret are the same for both key kinds. The
 * nonce, tag and cipher-text positions follow from the wrapped secret's size, and the static
 * assertions tie the derived header lengths to the ones in seal.h.
 */
#pragma once

// Byte positions of the protection envelope (see seal.h).

#include <cstddef>
#include <cstdint>

#include "zentorix/interchange/seal.h"

namespace zentorix::interchange::envelope {

inline constexpr std::uint8_t kFormatByte = 0x08;
inline constexpr std::uint8_t kFormatVersion = 0x01;
inline constexpr std::uint8_t kCipherModeGcm = 0;

inline constexpr std::size_t kPlainLengthAt = 2;
inline constexpr std::size_t kTotalLengthAt = 6;
inline constexpr std::size_t kCipherModeAt = 10;
inline constexpr std::size_t kKeyKindAt = 11;
inline constexpr std::size_t kKeyIdAt = 16;
inline constexpr std::size_t kSaltAt = 48;
inline constexpr std::size_t kWrappedSecretAt = 80;
inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;

constexpr std::size_t WrappedSecretSize(SealKeyKind kind) {
    // Kind 1 gives 384 bytes; kind 0, and any other value, gives 256.
    return kind == SealKeyKind::Rsa3072 ? 384 : 256;
}
constexpr std::size_t NonceAt(SealKeyKind kind) {
    return kWrappedSecretAt + WrappedSecretSize(kind);
}
constexpr std::size_t TagAt(SealKeyKind kind) {
    return NonceAt(kind) + kNonceSize;
}
constexpr std::size_t HeaderLength(SealKeyKind kind) {
    // For kind 1 this is 80 + 384 + 12 + 16 = 492, and for kind 0 it is 80 + 256 + 12 + 16 = 364.
    return TagAt(kind) + kTagSize;
}

static_assert(HeaderLength(SealKeyKind::Rsa3072) == kSealHeaderLengthKind1);
static_assert(HeaderLength(SealKeyKind::Rsa2048) == kSealHeaderLengthKind0);

inline void PutU32(std::uint8_t* at, std::uint32_t value) {
    // The lowest byte comes first, so 496 (0x1F0) is written as F0 01 00 00.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t GetU32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace zentorix::interchange::envelope
