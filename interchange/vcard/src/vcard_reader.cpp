/*
 * Reads vCard 2.1, 3.0 and 4.0 text into a ContactBook, and offers helpers for looking contacts up
 * afterwards. LineCursor splits the bytes into physical lines, and CardReader::logicalLine joins
 * folded lines back together. parseProperty cuts each line into a name, parameters and a raw
 * value. decoded and unescaped then turn that value into UTF-8 text, and take places it on the
 * current Contact. Some per-contact state waits until finish, because a card's KIND or list
 * markers may come after its EMAIL lines. Any refusal rolls the book back to the contacts it held
 * before the run.
 */
#include "zentorix/interchange/vcard/vcard_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "zentorix/ids/string_id.h"
#include "zentorix/interchange/vcard/address_book_messages.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::vcard {

namespace {

// Skipped once at the very start, both here in run and in readVcards.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Written once for each byte that sanitizeUtf8 cannot place inside a well-formed sequence.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Folds ASCII only, so bytes above 0x7F compare exactly and multi-byte UTF-8 never matches by
// accident.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

// Only spaces and tabs are removed, because LineCursor has already stripped the CR and LF bytes.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Physical lines of the input: CR LF, LF or a lone CR end a line.
class LineCursor {
public:
    explicit LineCursor(std::string_view bytes) : bytes_(bytes) {}

    bool atEnd() const { return offset_ >= bytes_.size(); }
    std::size_t lineNumber() const { return line_; }  // of the line next() returns

    // Does not advance, so logicalLine can look at the next line before deciding whether it is a
    // fold.
    std::string_view peek() const { return lineAt(offset_).first; }
    std::string_view next() {
        auto [text, after] = lineAt(offset_);
        offset_ = after;
        ++line_;
        return text;
    }

private:
    // Example: for "A\r\nB" at 0, the LF is at 2 and the CR at 1, so this returns "A" and resumes
    // at 3. For "A\rB\n", the CR at 1 is not directly before the LF, so it returns "A" and resumes
    // at 2.
    std::pair<std::string_view, std::size_t> lineAt(std::size_t at) const {
        if (at >= bytes_.size()) return {{}, bytes_.size()};
        const char* begin = bytes_.data() + at;
        const std::size_t rest = bytes_.size() - at;
        const void* lf = std::memchr(begin, '\n', rest);
        std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes_.data()) : bytes_.size();
        // A CR before that LF ends the line there, alone or as CR LF.
        if (const void* cr = std::memchr(begin, '\r', end - at)) {
            const std::size_t crAt = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes_.data());
            // A CR as the very last byte has no LF after it, so the next offset is crAt + 1, which
            // is the end of the input.
            const bool pair = crAt + 1 == end && end < bytes_.size();
            return {bytes_.substr(at, crAt - at), pair ? end + 1 : crAt + 1};
        }
        // A last line without a terminator resumes at the end of the input, so atEnd becomes true.
        return {bytes_.substr(at, end - at), end < bytes_.size() ? end + 1 : end};
    }

    std::string_view bytes_;
    // Byte offset of the next line's start; line_ counts from 1.
    std::size_t offset_ = 0;
    std::size_t line_ = 1;
};

// One parameter value: TYPE=fax,work gives two, a 2.1 bare parameter
// (TEL;WORK;FAX) one with an empty name. Views into the line.
struct Parameter {
    std::string_view name;
    std::string_view value;
};

// A property of one line, as views into it; reused line after line so that
// reading allocates nothing for most lines.
struct Property {
    // Holds the upper-cased copy that name views, so take can compare names with == against
    // upper-case literals.
    char nameBuffer[32] = {};
    std::string_view name;  // upper-case, without its group; longer names are cut (none we read is)
    std::vector<Parameter> parameters;
    std::string_view value;  // raw: still encoded and escaped
    // After a quoted-printable join in run, value views this string instead of the line.
    std::string continued;   // the value when quoted-printable soft breaks joined lines

    // Returns the first match, and an empty view when there is none, so a missing parameter and an
    // empty one look the same.
    std::string_view first(std::string_view wanted) const {
        for (const Parameter& p : parameters) {
            if (equalNoCase(p.name, wanted)) return p.value;
        }
        return {};
    }
    bool has(std::string_view wanted) const {
        for (const Parameter& p : parameters) {
            if (equalNoCase(p.name, wanted)) return true;
        }
        return false;
    }
    // TYPE values, and 2.1's bare parameters.
    bool hasType(std::string_view type) const {
        // Both TYPE=fax,work and the 2.1 form TEL;WORK;FAX match hasType("fax").
        for (const Parameter& p : parameters) {
            if ((p.name.empty() || equalNoCase(p.name, "TYPE")) && equalNoCase(p.value, type)) return true;
        }
        return false;
    }
    // Matches only nameless 2.1 parameters, so a TYPE=BASE64 does not count.
    bool bare(std::string_view wanted) const {
        for (const Parameter& p : parameters) {
            if (p.name.empty() && equalNoCase(p.value, wanted)) return true;
        }
        return false;
    }
    bool quotedPrintable() const {
        return equalNoCase(first("ENCODING"), "QUOTED-PRINTABLE") || bare("QUOTED-PRINTABLE");
    }
    bool base64() const {
        std::string_view e = first("ENCODING");
        return equalNoCase(e, "B") || equalNoCase(e, "BASE64") || bare("BASE64");
    }
};

// The split ignores quotes, so TYPE="fax,work" also becomes two entries, each named TYPE.
void addValues(Property& property, std::string_view name, std::string_view values) {
    // A quoted list ("fax,work") is still a list.
    for (std::size_t comma = values.find(','); comma != std::string_view::npos; comma = values.find(',')) {
        property.parameters.push_back({name, values.substr(0, comma)});
        values.remove_prefix(comma + 1);
    }
    property.parameters.push_back({name, values});
}

// name *(";" param) ":" value, with an optional "group." before the name.
// Parameter values may be quoted (4.0), so a colon inside quotes is no end.
bool parseProperty(std::string_view line, Property& property) {
    // The Property is reused from line to line, so the previous line's parameters and joined value
    // must go.
    property.parameters.clear();
    property.continued.clear();
    std::size_t at = 0;
    while (at < line.size() && line[at] != ';' && line[at] != ':') ++at;
    // A line with neither ';' nor ':' is not a property.
    if (at == line.size()) return false;
    std::string_view name = trimmed(line.substr(0, at));
    // "item1.TEL" becomes "TEL"; only the text after the last dot is kept.
    if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    if (name.empty()) return false;
    // Names longer than 32 bytes are cut to fit nameBuffer.
    const std::size_t length = std::min(name.size(), sizeof property.nameBuffer);
    for (std::size_t i = 0; i < length; ++i) {
        const char c = name[i];
        property.nameBuffer[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    property.name = std::string_view(property.nameBuffer, length);
    // Each pass reads one parameter. Here at rests on the ';' that opens it, or on ':' when the
    // parameters are over.
    while (line[at] == ';') {
        ++at;
        std::size_t start = at;
        while (at < line.size() && line[at] != '=' && line[at] != ';' && line[at] != ':') ++at;
        if (at == line.size()) return false;
        std::string_view head = trimmed(line.substr(start, at - start));
        // No '=': a 2.1 bare parameter. An empty one, as in ";;", is dropped.
        if (line[at] != '=') {
            if (!head.empty()) property.parameters.push_back({{}, head});
            continue;
        }
        ++at;
        // Comma-separated values, each plain or quoted.
        for (;;) {
            std::string_view value;
            // Inside quotes, ':' and ';' do not end the value. Any text between the closing quote
            // and the next separator is skipped.
            if (at < line.size() && line[at] == '"') {
                std::size_t close = line.find('"', at + 1);
                if (close == std::string_view::npos) return false;
                value = line.substr(at + 1, close - at - 1);
                at = close + 1;
                while (at < line.size() && line[at] != ',' && line[at] != ';' && line[at] != ':') ++at;
            } else {
                std::size_t vstart = at;
                while (at < line.size() && line[at] != ',' && line[at] != ';' && line[at] != ':') ++at;
                value = trimmed(line.substr(vstart, at - vstart));
            }
            // A line that ends inside its parameters has no value, so it is not read as a
            // property.
            if (at == line.size()) return false;
            addValues(property, head, value);
            if (line[at] != ',') break;
            ++at;
        }
    }
    // at rests on the ':' here; the value is everything after it and may be empty.
    property.value = line.substr(at + 1);
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Example: "caf=C3=A9" gives "caf" plus the two bytes C3 A9. An '=' not followed by two hex digits
// stays as text.
std::string decodeQuotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size()) {
            int high = hexDigit(text[i + 1]);
            int low = hexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        // The '=' left at the end of a joined value is a soft break, not data.
        if (text[i] == '=' && i + 1 == text.size()) break;  // a soft break at the very end
        out += text[i];
    }
    return out;
}

// Example: "555%20123" gives "555 123"; a malformed escape such as "%G1" stays as written.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexDigit(text[i + 1]);
            int low = hexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Length of a well-formed UTF-8 sequence at text[i], or 0.
std::size_t utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) return 1;
    std::size_t length = 0;
    char32_t min = 0;
    char32_t cp = 0;
    // C0 and C1 are rejected as lead bytes, since they can only start overlong forms. F4 is the
    // highest lead byte that can stay within U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, min = 0x80, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, min = 0x800, cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, min = 0x10000, cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Example: C3 A9 builds 0x03 << 6 | 0x29 = 0xE9, which is at least 0x80, so the length is 2.
    // E0 80 80 builds 0, below 0x800, so it is rejected as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// Empty text counts as UTF-8.
bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = utf8SequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// The code page a CHARSET names; 0 for UTF-8, -1 for one we do not know.
int codePageOfCharset(std::string_view charset) {
    static constexpr std::array<std::string_view, 8> kShiftJis = {"SHIFT_JIS",   "SHIFT-JIS", "SJIS",   "CP932",
                                                                  "WINDOWS-31J", "MS_KANJI",  "X-SJIS", "CSSHIFTJIS"};
    for (std::string_view name : kShiftJis) {
        if (equalNoCase(charset, name)) return 932;
    }
    if (equalNoCase(charset, "UTF-8") || equalNoCase(charset, "UTF8")) return 0;
    // All four names are decoded with code page 1252.
    if (equalNoCase(charset, "US-ASCII") || equalNoCase(charset, "ISO-8859-1") ||
        equalNoCase(charset, "WINDOWS-1252") || equalNoCase(charset, "LATIN1")) {
        return 1252;
    }
    return -1;
}

enum class Version { V21, V30, V40 };

// Reads one run of bytes into book_. It keeps per-card state between take and finish, and scratch
// buffers that decoded and unescaped reuse.
class CardReader {
public:
    CardReader(ContactBook& book, int fallbackCodePage, const VcardLimits& limits)
        : book_(book), fallbackCodePage_(fallbackCodePage), limits_(limits) {}

    bool run(std::string_view bytes);

private:
    // Fills in the book's error fields and drops every contact this run added, leaving only those
    // the book held before. It always returns false, so callers can return its result directly.
    bool refuse(VcardReadStatus status, int step, std::size_t line) {
        book_.status = status;
        book_.messageId = kMessageFileUnusable;
        book_.contextStep = step;
        book_.errorLine = line;
        book_.contacts.resize(firstNew_);
        return false;
    }
    // One unfolded line; false when it is too long.
    bool logicalLine(LineCursor& cursor, std::string& out);
    void take(const Property& property, Contact& contact);
    void finish(Contact& contact);
    // The property's value as UTF-8 text: quoted-printable and CHARSET undone.
    // Both give views into the line or into a scratch string that the next call reuses.
    std::string_view decoded(const Property& property) const;
    std::string_view unescaped(std::string_view text) const;
    std::vector<std::string> components(std::string_view text) const;

    ContactBook& book_;
    int fallbackCodePage_;
    const VcardLimits& limits_;
    // The size of book_.contacts when run began; refuse truncates back to it.
    std::size_t firstNew_ = 0;
    // Reset to 3.0 for each card, and changed by that card's VERSION line. It decides how
    // unescaped treats backslashes.
    Version version_ = Version::V30;
    // Per contact: the three reading forms, and list e-mails not yet placed.
    std::string phoneticLast_, phoneticFirst_, irmcReading_, sortString_;
    std::vector<std::string> emails_;
    bool evolutionList_ = false;
    Property property_;
    // Mutable because decoded and unescaped are const yet write their results here. Callers copy
    // the result before the next call overwrites it.
    mutable std::string decodedScratch_, unescapedScratch_;
};

// Whether the name and parameters before the first colon ask for quoted-printable.
bool quotedPrintableHead(std::string_view line) {
    // Without a colon, the whole line is searched. The word counts anywhere before the colon, so
    // both ENCODING=QUOTED-PRINTABLE and a 2.1 bare QUOTED-PRINTABLE match.
    std::string_view head = line.substr(0, line.find(':'));
    constexpr std::string_view kWord = "QUOTED-PRINTABLE";
    for (std::size_t i = 0; i + kWord.size() <= head.size(); ++i) {
        if (equalNoCase(head.substr(i, kWord.size()), kWord)) return true;
    }
    return false;
}

// Appends each following physical line that starts with a space or tab, dropping that one leading
// byte. A quoted-printable line ending in '=' is left unjoined here; run joins it instead.
bool CardReader::logicalLine(LineCursor& cursor, std::string& out) {
    std::string_view first = cursor.next();
    out.assign(first);
    while (!cursor.atEnd()) {
        std::string_view next = cursor.peek();
        if (next.empty() || (next.front() != ' ' && next.front() != '\t')) break;
        // A quoted-printable soft break keeps the next line's leading space as text.
        if (out.ends_with('=') && quotedPrintableHead(out)) break;
        // Checked before appending, so an oversized fold is never copied.
        if (out.size() + next.size() > limits_.maxLineBytes) return false;
        cursor.next();
        out.append(next.substr(1));
    }
    // Also catches a first physical line that is already too long on its own.
    return out.size() <= limits_.maxLineBytes;
}

std::string_view CardReader::decoded(const Property& property) const {
    std::string_view bytes = property.value;
    if (property.quotedPrintable()) {
        decodedScratch_ = decodeQuotedPrintable(bytes);
        bytes = decodedScratch_;
    }
    std::string_view charset = property.first("CHARSET");
    // -1 means no CHARSET at all; codePageOfCharset also gives -1 for an unknown name.
    const int named = charset.empty() ? -1 : codePageOfCharset(charset);
    // Named UTF-8 (0) and unknown names fall through to the validity check below.
    if (named > 0 && platform::isCodePageSupported(named)) {
        decodedScratch_ = platform::decodeCodePageToUtf8(bytes, named).text;
        return decodedScratch_;
    }
    // Valid UTF-8 is returned as a view into the line or the quoted-printable scratch, without a
    // copy.
    if (isUtf8(bytes)) return bytes;
    // Phones and older programs write their own code page and name no CHARSET.
    if (charset.empty() && platform::isCodePageSupported(fallbackCodePage_)) {
        decodedScratch_ = platform::decodeCodePageToUtf8(bytes, fallbackCodePage_).text;
    } else {
        // Reached for invalid bytes under a named, unknown or unsupported CHARSET, or when the
        // fallback code page is unsupported. Each bad byte becomes kReplacement.
        decodedScratch_ = sanitizeUtf8(bytes);
    }
    return decodedScratch_;
}

std::string_view CardReader::unescaped(std::string_view text) const {
    // Without a backslash, the input view itself is returned, which may point into
    // decodedScratch_.
    if (text.find('\\') == std::string_view::npos) return text;
    std::string& out = unescapedScratch_;
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text is kept as a plain backslash.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[i + 1];
        if (version_ == Version::V21) {
            // 2.1 escapes only the separators.
            if (c == ';' || c == ',') {
                out += c;
                ++i;
            } else {
                out += '\\';
            }
            continue;
        }
        // Example for 3.0 and 4.0: "a\nb" gives a newline, "\," gives ",", and "\\" gives one
        // backslash. Any other escaped character is kept without its backslash.
        out += (c == 'n' || c == 'N') ? '\n' : c;
        ++i;
    }
    return out;
}

std::vector<std::string> CardReader::components(std::string_view text) const {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the escaped byte, so "\;" does not split a component.
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == ';') {
            // Each part is copied at once, because the next unescaped call reuses the same scratch
            // string.
            parts.emplace_back(unescaped(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    parts.emplace_back(unescaped(text.substr(start)));
    return parts;
}

// Empty and blank parts are skipped. Example: "Doe;John;;;" splits into five parts, and count 2
// gives "Doe John".
std::string joined(const std::vector<std::string>& parts, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < parts.size() && i < count; ++i) {
        std::string_view part = trimmed(parts[i]);
        if (part.empty()) continue;
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out;
}

// A TEL value: plain text, or a tel: URI whose parameters are dropped.
std::string telephoneNumber(const Property& property, std::string_view value) {
    std::string_view view = trimmed(value);
    // Example: "tel:+1-555%20123;ext=9" gives "+1-555 123". A VALUE=uri without the "tel:" prefix
    // is still cut at ';' and percent-decoded.
    if (equalNoCase(property.first("VALUE"), "uri") || startsWithNoCase(view, "tel:")) {
        if (startsWithNoCase(view, "tel:")) view.remove_prefix(4);
        view = view.substr(0, view.find(';'));
        return percentDecoded(view);
    }
    return std::string(view);
}

// Applies one property to the contact. For single-valued fields the first non-empty value wins and
// later ones are ignored. Reading forms and plain e-mails are only collected here, for finish to
// place.
void CardReader::take(const Property& property, Contact& contact) {
    const std::string_view name = property.name;
    // Base64 values are skipped whatever their property name, including VERSION.
    if (property.base64()) return;  // photos, sounds and keys carry no text we read
    if (name == "VERSION") {
        std::string_view v = trimmed(property.value);
        // Only "2.1" means 2.1. Anything starting with "4" means 4.0, and everything else means
        // 3.0.
        version_ = v == "2.1" ? Version::V21 : v.starts_with("4") ? Version::V40 : Version::V30;
    } else if (name == "FN") {
        if (contact.formattedName.empty()) contact.formattedName = trimmed(unescaped(decoded(property)));
    } else if (name == "N") {
        // Only the first two N components are kept, in file order (family, then given).
        if (contact.structuredName.empty()) contact.structuredName = joined(components(decoded(property)), 2);
    } else if (name == "ORG") {
        if (contact.organization.empty()) contact.organization = joined(components(decoded(property)), 8);
    } else if (name == "NOTE") {
        if (contact.note.empty()) contact.note = unescaped(decoded(property));
    } else if (name == "UID") {
        if (contact.uid.empty()) contact.uid = withoutUrnUuid(trimmed(unescaped(decoded(property))));
    } else if (name == "TEL") {
        // Read before the type checks, so an empty number is dropped even when it is a fax.
        std::string number = telephoneNumber(property, unescaped(decoded(property)));
        if (number.empty()) return;
        if (property.hasType("fax")) {
            // work wins over home, so TYPE=fax,work,home gives Business.
            const FaxKind kind = property.hasType("work")   ? FaxKind::Business
                                 : property.hasType("home") ? FaxKind::Home
                                                            : FaxKind::Primary;
            contact.faxNumbers.push_back({kind, std::move(number)});
        } else if (contact.voiceNumber.empty() && !property.hasType("pager")) {
            contact.voiceNumber = std::move(number);
        }
    } else if (name == "X-ZENTORIX-IPFAX") {
        std::string address(trimmed(unescaped(decoded(property))));
        if (!address.empty()) contact.ipFaxAddresses.push_back(std::move(address));
    } else if (name == "EMAIL") {
        std::string address(trimmed(unescaped(decoded(property))));
        // A list member that names its contact by UID is stored by UID, and its address is not
        // kept.
        if (std::string_view dest = property.first("X-EVOLUTION-DEST-CONTACT-UID"); !trimmed(dest).empty()) {
            contact.members.push_back({withoutUrnUuid(dest), {}});
        } else if (!address.empty()) {
            // Held until finish, since a KIND or X-EVOLUTION-LIST line may still follow and turn
            // these into list members.
            emails_.push_back(std::move(address));
        }
    } else if (name == "KIND" || name == "X-ADDRESSBOOKSERVER-KIND") {
        // The raw value is compared, without decoding or unescaping.
        if (equalNoCase(trimmed(property.value), "group")) contact.isList = true;
    } else if (name == "X-EVOLUTION-LIST") {
        if (equalNoCase(trimmed(property.value), "TRUE")) evolutionList_ = true;
    } else if (name == "MEMBER" || name == "X-ADDRESSBOOKSERVER-MEMBER") {
        std::string value(trimmed(decoded(property)));
        if (startsWithNoCase(value, "urn:uuid:")) {
            contact.members.push_back({withoutUrnUuid(value), {}});
        } else if (!value.empty()) {
            contact.members.push_back({{}, startsWithNoCase(value, "mailto:") ? value.substr(7) : value});
        }
    } else if (name == "X-PHONETIC-LAST-NAME") {
        if (phoneticLast_.empty()) phoneticLast_ = trimmed(unescaped(decoded(property)));
    } else if (name == "X-PHONETIC-FIRST-NAME") {
        if (phoneticFirst_.empty()) phoneticFirst_ = trimmed(unescaped(decoded(property)));
    } else if (name == "SOUND") {
        // Only a SOUND marked X-IRMC-N, either bare or as a TYPE, supplies a reading; other SOUND
        // lines are ignored.
        if (irmcReading_.empty() && (property.bare("X-IRMC-N") || property.hasType("X-IRMC-N"))) {
            irmcReading_ = joined(components(decoded(property)), 2);
        }
    } else if (name == "SORT-STRING") {
        if (sortString_.empty()) sortString_ = trimmed(unescaped(decoded(property)));
    }
}

void CardReader::finish(Contact& contact) {
    // Priority is the phonetic pair, then the IrMC SOUND, then SORT-STRING. Example: last "Yamada"
    // and first "Taro" give "Yamada Taro"; with only a first name, the reading is just that name.
    if (!phoneticLast_.empty() || !phoneticFirst_.empty()) {
        contact.reading = phoneticLast_;
        if (!contact.reading.empty() && !phoneticFirst_.empty()) contact.reading += ' ';
        contact.reading += phoneticFirst_;
    } else if (!irmcReading_.empty()) {
        contact.reading = irmcReading_;
    } else {
        contact.reading = sortString_;
    }
    if (evolutionList_) contact.isList = true;
    // In a list, every collected address becomes a member. Otherwise only the first one is kept as
    // the contact's e-mail.
    for (std::string& email : emails_) {
        if (contact.isList) {
            contact.members.push_back({{}, std::move(email)});
        } else if (contact.email.empty()) {
            contact.email = std::move(email);
        }
    }
    // Cleared so the next card starts empty; finish runs once for each card, including an
    // unfinished last card.
    phoneticLast_.clear();
    phoneticFirst_.clear();
    irmcReading_.clear();
    sortString_.clear();
    emails_.clear();
    evolutionList_ = false;
}

bool CardReader::run(std::string_view bytes) {
    firstNew_ = book_.contacts.size();
    // After the skip, all offsets and line numbers count from the first byte past the byte order
    // mark.
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    // Room for every vCard up front: moving thousands of contacts while the
    // vector grows costs more than reading them.
    std::size_t expected = book_.contacts.size();
    constexpr std::string_view kBegin = "BEGIN:VCARD";
    // Counts the exact "BEGIN:VCARD" text, case-sensitive and including nested ones, stopping at
    // maxContacts. The result only sizes the reservation.
    for (std::size_t at = 0; at < bytes.size() && expected < limits_.maxContacts; ++expected) {
        const void* found = ::memmem(bytes.data() + at, bytes.size() - at, kBegin.data(), kBegin.size());
        if (found == nullptr) break;
        at = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) + kBegin.size();
    }
    book_.contacts.reserve(expected);
    LineCursor cursor(bytes);
    std::string line;
    std::size_t cards = 0;
    while (!cursor.atEnd()) {
        const std::size_t lineNumber = cursor.lineNumber();
        if (!logicalLine(cursor, line)) return refuse(VcardReadStatus::BeyondLimits, kStepBeyondLimits, lineNumber);
        std::string_view text = trimmed(line);
        // Blank lines and a DOS end-of-file mark may stand between vCards.
        if (text.empty() || text == "\x1A") continue;
        // Between cards, anything other than a blank line, a DOS end-of-file mark or BEGIN:VCARD
        // rejects the whole input.
        if (!equalNoCase(text, "BEGIN:VCARD")) return refuse(VcardReadStatus::NotVcard, kStepNotVcard, lineNumber);
        if (book_.contacts.size() >= limits_.maxContacts) {
            return refuse(VcardReadStatus::BeyondLimits, kStepBeyondLimits, lineNumber);
        }
        Contact contact;
        contact.firstLine = lineNumber;
        // A card without a VERSION line is read as 3.0, whatever the previous card said.
        version_ = Version::V30;
        // Counts open BEGIN:VCARD lines. Only depth 1 feeds take, so properties of nested cards
        // are skipped.
        std::size_t depth = 1;
        std::size_t properties = 0;
        while (depth > 0) {
            if (cursor.atEnd()) {
                // Whole cards before it stay; a file with no whole card is refused.
                if (cards == 0) return refuse(VcardReadStatus::Truncated, kStepTruncated, contact.firstLine);
                // The unfinished card is not stored. Its first line and display name are recorded,
                // and finish clears its per-card state.
                book_.unfinishedCardLine = contact.firstLine;
                finish(contact);
                book_.unfinishedCardName = contact.displayName();
                break;
            }
            const std::size_t at = cursor.lineNumber();
            if (!logicalLine(cursor, line)) return refuse(VcardReadStatus::BeyondLimits, kStepBeyondLimits, at);
            std::string_view body = trimmed(line);
            if (body.empty()) continue;
            if (equalNoCase(body, "END:VCARD")) {
                --depth;
                continue;
            }
            if (equalNoCase(body, "BEGIN:VCARD")) {
                // A vCard inside a vCard (2.1 AGENT): its lines are skipped.
                if (++depth > limits_.maxNesting) {
                    return refuse(VcardReadStatus::BeyondLimits, kStepBeyondLimits, at);
                }
                continue;
            }
            // Lines of nested cards count toward this limit as well.
            if (++properties > limits_.maxPropertiesPerContact) {
                return refuse(VcardReadStatus::BeyondLimits, kStepBeyondLimits, at);
            }
            Property& property = property_;
            // Parsed from the untrimmed logical line.
            if (!parseProperty(line, property))
                continue;  // a line without a name and a colon carries nothing we can read
            // A quoted-printable value ending in "=" goes on in the next line.
            if (property.quotedPrintable() && property.value.ends_with('=')) {
                property.continued.assign(property.value);
                // Joins raw physical lines, without unfolding, while the value still ends in '='.
                // It stops before an END:VCARD line, so a stray '=' cannot swallow the end of the
                // card.
                while (property.continued.ends_with('=') && !cursor.atEnd() &&
                       !startsWithNoCase(trimmed(cursor.peek()), "END:VCARD")) {
                    std::string_view more = cursor.next();
                    if (property.continued.size() + more.size() > limits_.maxLineBytes) {
                        // lineNumber has already advanced past the line just read, hence the minus
                        // one.
                        return refuse(VcardReadStatus::BeyondLimits, kStepBeyondLimits, cursor.lineNumber() - 1);
                    }
                    // Drops the soft-break '=' before appending the next physical line.
                    property.continued.pop_back();
                    property.continued.append(more);
                }
                property.value = property.continued;
            }
            if (depth == 1) take(property, contact);
        }
        // Only an input that ended inside a card gets here with depth above 0.
        if (depth > 0) break;
        finish(contact);
        book_.contacts.push_back(std::move(contact));
        ++cards;
    }
    // Reached when the input holds only blank lines and end-of-file marks, so there is no usable
    // card.
    if (cards == 0) return refuse(VcardReadStatus::NotVcard, kStepNotVcard, 1);
    // Rebuilt after every successful run, so the UID indices match the final contacts vector.
    book_.indexUids();
    return true;
}

}  // namespace

// Stable sort by kind, so numbers of the same kind keep their file order.
std::vector<FaxNumber> Contact::orderedFaxNumbers() const {
    std::vector<FaxNumber> ordered = faxNumbers;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const FaxNumber& a, const FaxNumber& b) { return a.kind < b.kind; });
    return ordered;
}

std::optional<std::size_t> ContactBook::findUid(std::string_view uid) const {
    // The lookup key gets the same urn:uuid: stripping and trimming as stored UIDs, so both forms
    // of a UID find the same contact.
    auto found = byUid_.find(withoutUrnUuid(uid));
    if (found == byUid_.end()) return std::nullopt;
    return found->second;
}

void ContactBook::indexUids() {
    byUid_.clear();
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        if (!contacts[i].uid.empty()) byUid_.emplace(contacts[i].uid, i);
    }
}

ContactBook readVcards(std::string_view bytes, int fallbackCodePage, const VcardLimits& limits) {
    ContactBook book;
    std::string_view rest = bytes.starts_with(kByteOrderMark) ? bytes.substr(kByteOrderMark.size()) : bytes;
    // Input that is empty, or holds only whitespace and end-of-file marks after the byte order
    // mark, gives the Empty status without reading.
    if (rest.find_first_not_of(" \t\r\n\x1A") == std::string_view::npos) {
        book.status = VcardReadStatus::Empty;
        book.messageId = toInt(StringId::NothingToImport);
        return book;
    }
    appendVcards(book, bytes, fallbackCodePage, limits);
    return book;
}

bool appendVcards(ContactBook& book, std::string_view bytes, int fallbackCodePage, const VcardLimits& limits) {
    // When book.read() is false, nothing is read and false is returned.
    if (!book.read()) return false;
    return CardReader(book, fallbackCodePage, limits).run(bytes);
}

// Lists with their member count, then non-lists with a fax number and their count of fax numbers
// plus IP fax addresses. Contacts without either are left out. The index points back into
// book.contacts.
std::vector<PickableContact> pickableContacts(const ContactBook& book) {
    std::vector<PickableContact> rows;
    for (std::size_t i = 0; i < book.contacts.size(); ++i) {
        const Contact& contact = book.contacts[i];
        if (contact.isList) {
            rows.push_back({i, contact.displayName(), true, contact.members.size()});
        } else if (contact.hasFaxNumber()) {
            rows.push_back(
                {i, contact.displayName(), false, contact.faxNumbers.size() + contact.ipFaxAddresses.size()});
        }
    }
    return rows;
}

std::string withoutUrnUuid(std::string_view uid) {
    uid = trimmed(uid);
    // Case-insensitive. Example: " URN:UUID:abc " gives "abc".
    if (startsWithNoCase(uid, "urn:uuid:")) uid.remove_prefix(9);
    return std::string(uid);
}

// Valid sequences are copied unchanged. Each byte that does not start one becomes one
// kReplacement, and reading resumes at the next byte.
std::string sanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = utf8SequenceAt(bytes, i);
        if (n == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace zentorix::interchange::vcard
