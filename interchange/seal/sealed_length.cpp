#include <openssl/evp.h>

#include <climits>
#include <vector>

#include "envelope_layout.h"
#include "zentorix/interchange/seal.h"

namespace zentorix::interchange {

std::int64_t SealedPlainLength(std::string_view text) {
    using namespace envelope;
    if (text.empty() || text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT_MAX)) return -1;
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    // The decoder skips white space around the text, which a sealed value
    // never has: anything but a full-length decode is refused.
    if (decoded < 0 || static_cast<std::size_t>(decoded) != bytes.size()) return -1;
    // The decoder counts pad characters as zero bits; the last one or two
    // of them shorten the data.
    std::size_t length = bytes.size();
    if (text.back() == '=') {
        --length;
        if (text[text.size() - 2] == '=') --length;
    }

    if (length <= 16 || bytes[0] != kFormatByte || bytes[1] != kFormatVersion) return -1;
    const std::uint32_t total = GetU32(&bytes[kTotalLengthAt]);
    if (total != length) return -1;
    const std::uint8_t keyKind = bytes[kKeyKindAt];
    if (bytes[kCipherModeAt] != kCipherModeGcm || keyKind > 1) return -1;
    const std::uint32_t plain = GetU32(&bytes[kPlainLengthAt]);
    const std::uint64_t header = HeaderLength(static_cast<SealKeyKind>(keyKind));
    if (static_cast<std::uint64_t>(plain) + header != total) return -1;
    return plain;
}

bool CheckSealedLength(std::string_view text, std::int64_t minimum, std::int64_t maximum) {
    if (text.empty()) return true;
    const std::int64_t length = SealedPlainLength(text);
    return length >= 0 && length >= minimum && length <= maximum;
}

}  // namespace zentorix::interchange
