/*
 * Reads and writes the older password form: the value in base64, with ROT13 applied to its
 * letters.
 */
#include "zentorix/interchange/csv/legacy_password.h"

#include <QByteArray>

namespace zentorix::interchange::csv {

namespace {

// Only ASCII letters move, 13 places in a 26-letter alphabet, so applying it twice restores the
// input. Digits, "+", "/" and "=" are unchanged.
char rotate13(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>('a' + (c - 'a' + 13) % 26);
    if (c >= 'A' && c <= 'Z') return static_cast<char>('A' + (c - 'A' + 13) % 26);
    return c;
}

std::string rotated(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = rotate13(c);
    return out;
}

}  // namespace

// Returns true for empty text. Only the character set is checked, not padding or length.
bool isBase64Text(std::string_view text) {
    for (char c : text) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
                  c == '=';
        if (!ok) return false;
    }
    return true;
}

// Text that is empty, longer than kMaxLegacyPasswordLength, not a multiple of 4 long, or holding a
// non-base64 character is turned away before decoding. A strict decode error or an empty result
// also gives nullopt.
std::optional<std::string> decodeLegacyPassword(std::string_view text) {
    if (text.empty() || text.size() > kMaxLegacyPasswordLength || text.size() % 4 != 0 || !isBase64Text(text)) {
        return std::nullopt;
    }
    std::string base64 = rotated(text);
    auto decoded = QByteArray::fromBase64Encoding(QByteArray(base64.data(), static_cast<qsizetype>(base64.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    return std::string(decoded.decoded.constData(), static_cast<std::size_t>(decoded.decoded.size()));
}

// The inverse of decodeLegacyPassword: base64 first, then ROT13.
std::string encodeLegacyPassword(std::string_view plain) {
    QByteArray base64 = QByteArray(plain.data(), static_cast<qsizetype>(plain.size())).toBase64();
    return rotated(std::string_view(base64.constData(), static_cast<std::size_t>(base64.size())));
}

}  // namespace zentorix::interchange::csv
