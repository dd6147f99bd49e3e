/*
 * Builds vCard 4.0 text in bytes_, one CRLF-terminated line at a time. begin writes the BEGIN and
 * VERSION lines and end writes END. text, raw and telephone each add one property line, and line
 * folds any line that runs long. escapeText and telUri prepare values for text and telephone.
 */
#include "zentorix/interchange/vcard/vcard_writer.h"

namespace zentorix::interchange::vcard {

namespace {

// Byte length of a line before it is folded.
constexpr std::size_t kFoldAt = 75;

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

// Version 4.0 is always declared, so readers use 4.0 escaping rules for the lines that follow.
void VcardWriter::begin() {
    line("BEGIN:VCARD");
    line("VERSION:4.0");
}

void VcardWriter::end() {
    line("END:VCARD");
}

void VcardWriter::text(std::string_view nameAndParameters, std::string_view value) {
    raw(nameAndParameters, escapeText(value));
}

// The value is written exactly as given, so callers must escape it themselves; text does that with
// escapeText.
void VcardWriter::raw(std::string_view nameAndParameters, std::string_view value) {
    std::string content;
    content.reserve(nameAndParameters.size() + 1 + value.size());
    content.append(nameAndParameters);
    content += ':';
    content.append(value);
    line(content);
}

// types is inserted as given. Example: "fax,work" gives "TEL;VALUE=uri;TYPE=fax,work:tel:...".
void VcardWriter::telephone(std::string_view types, std::string_view number) {
    std::string head = "TEL;VALUE=uri";
    if (!types.empty()) {
        head += ";TYPE=";
        head.append(types);
    }
    raw(head, "tel:" + telUri(number));
}

void VcardWriter::line(std::string_view content) {
    // The first line holds 75 bytes, each continuation a space and 74.
    std::size_t limit = kFoldAt;
    while (content.size() > limit) {
        std::size_t cut = limit;
        while (cut > 1 && continuationByte(content[cut])) --cut;
        bytes_.append(content.substr(0, cut));
        bytes_ += "\r\n ";
        content.remove_prefix(cut);
        // Example: 180 bytes fold into 75, then a space plus 74, then a space plus 31.
        limit = kFoldAt - 1;
    }
    bytes_.append(content);
    bytes_ += "\r\n";
}

std::string escapeText(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
            case '\\':
            case ',':
            case ';':
                out += '\\';
                out += c;
                break;
            case '\r':
                // A CR LF pair, or a lone CR, becomes one "\n".
                if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Keeps digits, ASCII letters and + - . ( ) *, and percent-encodes every other byte in upper-case
// hex. Example: "+1 555" gives "+1%20555".
std::string telUri(std::string_view number) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(number.size());
    for (char c : number) {
        const auto b = static_cast<unsigned char>(c);
        const bool keep = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || c == '+' ||
                          c == '-' || c == '.' || c == '(' || c == ')' || c == '*';
        if (keep) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

}  // namespace zentorix::interchange::vcard
