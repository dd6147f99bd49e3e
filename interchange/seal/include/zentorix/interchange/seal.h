#pragma once

// Sealed passwords: the two password fields of an entry are kept only as the
// base64 text of a protection envelope that the editor itself cannot open.
// A value is encrypted with AES-256-GCM under a content key derived from a
// random secret; the secret travels in the envelope wrapped with RSA-OAEP
// under a built-in public key, so only the holder of the private key can
// read the value back.
//
// Envelope (integers little-endian), for key kind 1 / kind 0:
//   0 format byte 0x08 | 1 version 0x01 | 2 plain length L (u32)
//   6 total length (u32) = L + 492 / L + 364 | 10 cipher mode 0 (AES-256-GCM)
//   11 key kind | 12 reserved (4 zero bytes) | 16 key id (32) | 48 salt (32)
//   80 wrapped secret (384 / 256) | 464 / 336 nonce (12) | 476 / 348 tag (16)
//   492 / 364 cipher text (L)

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/interchange/secret_bytes.h"

namespace zentorix::interchange {

// Kind 1 is what the program writes; kind 0 is kept readable.
enum class SealKeyKind : std::uint8_t { Rsa2048 = 0, Rsa3072 = 1 };

enum class SealStatus : int {
    Success = 0,
    Refused = 2,   // the plain value is too long
    Failure = 99,  // cryptography failed, or no run key material
};

inline constexpr std::size_t kMaxSealPlainLength = 99'500;
// The password lengths the editor takes, sealed or plain: a mailbox password
// of 1 to 4 characters, a P code of 1 to 20.
inline constexpr std::int64_t kBoxPasswordMaxPlain = 4;
inline constexpr std::int64_t kPCodeMaxPlain = 20;
inline constexpr std::size_t kSealHeaderLengthKind1 = 492;
inline constexpr std::size_t kSealHeaderLengthKind0 = 364;

// SHA-256 of the modulus bytes of a public key.
using SealKeyId = std::array<std::uint8_t, 32>;

// A public key in the RSAPUBLICBLOB layout: "RSA1", bit length, exponent
// length, modulus length, two zero prime lengths (u32 little-endian), then
// exponent and modulus, big-endian. The blob's bytes must outlive the key.
struct SealPublicKey {
    SealKeyKind kind = SealKeyKind::Rsa3072;
    std::span<const std::uint8_t> blob;
    SealKeyId keyId{};
};

// The public keys compiled into the program.
SealPublicKey BuiltinSealKey(SealKeyKind kind);

// SHA-256 of the modulus of an RSAPUBLICBLOB; nullopt when the blob is not a
// well-formed 2048- or 3072-bit public key.
std::optional<SealKeyId> SealKeyIdOf(std::span<const std::uint8_t> blob);

// Made once per run, held by the application object, never written to disk.
// The random secret itself is wiped as soon as it is wrapped and the content
// key is derived; each sealed value draws a nonce of its own.
struct RunKeyMaterial {
    bool ready = false;  // false: nothing can be sealed
    SealKeyKind kind = SealKeyKind::Rsa3072;
    SealKeyId keyId{};
    std::array<std::uint8_t, 32> salt{};
    std::vector<std::uint8_t> wrappedSecret;  // 384 bytes (kind 1) or 256 (kind 0)
    SecretBytes<32> contentKey;               // HMAC-SHA-256(key = secret, message = salt)
};

// Makes fresh material under the built-in key of the kind (the program passes
// kind 1). On failure returns false and leaves material as it was.
bool MakeRunKeyMaterial(RunKeyMaterial& material, SealKeyKind kind = SealKeyKind::Rsa3072);

// The same under a given public key (tests use a key pair of their own).
bool MakeRunKeyMaterial(RunKeyMaterial& material, const SealPublicKey& key);

struct SealedValue {
    SealStatus status = SealStatus::Failure;
    std::string text;  // the envelope's base64 text; empty for an empty value or on failure
};

// Seals a plain value (bytes, no terminator). An empty value stays empty.
// Without ready material or on any failure the text is empty and the caller
// keeps its field as it was.
SealedValue SealValue(std::string_view plain, const RunKeyMaterial& material);

// The plain length recorded in a well-formed envelope text, or -1.
std::int64_t SealedPlainLength(std::string_view text);

// True when the text is a well-formed envelope whose secret is wrapped for a
// key this program knows: the built-in key of the envelope's kind, or the
// public key of the given material. Nothing here can open the value, but a
// text that passes this was made by a sealer for the right key, not typed.
bool SealedForKnownKey(std::string_view text, const RunKeyMaterial* material);

// True for an empty text, or when the envelope's plain length lies within
// [minimum, maximum].
bool CheckSealedLength(std::string_view text, std::int64_t minimum, std::int64_t maximum);

}  // namespace zentorix::interchange
