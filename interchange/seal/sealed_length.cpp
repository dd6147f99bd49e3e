#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "envelope_layout.h"
#include "zentorix/interchange/seal.h"

namespace zentorix::interchange {

namespace {

// The envelope's bytes when the text is a well-formed envelope; nothing otherwise.
std::optional<std::vector<std::uint8_t>> envelopeBytes(std::string_view text) {
    using namespace envelope;
    if (text.empty() || text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    // The decoder skips white space around the text, which a sealed value
    // never has: anything but a full-length decode is refused.
    if (decoded < 0 || static_cast<std::size_t>(decoded) != bytes.size()) return std::nullopt;
    // The decoder counts pad characters as zero bits; the last one or two
    // of them shorten the data.
    std::size_t length = bytes.size();
    if (text.back() == '=') {
        --length;
        if (text[text.size() - 2] == '=') --length;
    }
    bytes.resize(length);

    if (length <= 16 || bytes[0] != kFormatByte || bytes[1] != kFormatVersion) return std::nullopt;
    const std::uint32_t total = GetU32(&bytes[kTotalLengthAt]);
    if (total != length) return std::nullopt;
    const std::uint8_t keyKind = bytes[kKeyKindAt];
    if (bytes[kCipherModeAt] != kCipherModeGcm || keyKind > 1) return std::nullopt;
    const std::uint32_t plain = GetU32(&bytes[kPlainLengthAt]);
    const std::uint64_t header = HeaderLength(static_cast<SealKeyKind>(keyKind));
    if (static_cast<std::uint64_t>(plain) + header != total) return std::nullopt;
    return bytes;
}

}  // namespace

std::int64_t SealedPlainLength(std::string_view text) {
    const std::optional<std::vector<std::uint8_t>> bytes = envelopeBytes(text);
    if (!bytes) return -1;
    return envelope::GetU32(&(*bytes)[envelope::kPlainLengthAt]);
}

bool SealedForKnownKey(std::string_view text, const RunKeyMaterial* material) {
    using namespace envelope;
    const std::optional<std::vector<std::uint8_t>> bytes = envelopeBytes(text);
    if (!bytes) return false;
    const auto kind = static_cast<SealKeyKind>((*bytes)[kKeyKindAt]);
    SealKeyId keyId{};
    std::copy_n(bytes->begin() + kKeyIdAt, keyId.size(), keyId.begin());
    if (keyId == BuiltinSealKey(kind).keyId) return true;
    return material != nullptr && material->ready && material->kind == kind && keyId == material->keyId;
}

bool CheckSealedLength(std::string_view text, std::int64_t minimum, std::int64_t maximum) {
    if (text.empty()) return true;
    const std::int64_t length = SealedPlainLength(text);
    return length >= 0 && length >= minimum && length <= maximum;
}

}  // namespace zentorix::interchange
