#include "zentorix/interchange/vcard/vcard_reader.h"

#include <algorithm>
#include <array>

#include "zentorix/interchange/vcard/address_book_messages.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::vcard {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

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

    std::string_view peek() const { return lineAt(offset_).first; }
    std::string_view next() {
        auto [text, after] = lineAt(offset_);
        offset_ = after;
        ++line_;
        return text;
    }

private:
    std::pair<std::string_view, std::size_t> lineAt(std::size_t at) const {
        if (at >= bytes_.size()) return {{}, bytes_.size()};
        std::size_t end = at;
        while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
        std::size_t after = end;
        if (after < bytes_.size() && bytes_[after] == '\r') ++after;
        if (after < bytes_.size() && bytes_[after] == '\n' && (after == end || bytes_[end] == '\r')) ++after;
        return {bytes_.substr(at, end - at), after};
    }

    std::string_view bytes_;
    std::size_t offset_ = 0;
    std::size_t line_ = 1;
};

struct Parameter {
    std::string name;  // upper-case; empty for a 2.1 bare value
    std::vector<std::string> values;
};

struct Property {
    std::string name;  // upper-case, without its group
    std::vector<Parameter> parameters;
    std::string value;  // raw: still encoded and escaped

    const Parameter* parameter(std::string_view wanted) const {
        for (const Parameter& p : parameters) {
            if (p.name == wanted) return &p;
        }
        return nullptr;
    }
    std::string_view first(std::string_view wanted) const {
        const Parameter* p = parameter(wanted);
        return p && !p->values.empty() ? std::string_view(p->values.front()) : std::string_view();
    }
    // TYPE values, and 2.1's bare parameters (TEL;WORK;FAX), lower-case.
    bool hasType(std::string_view type) const {
        for (const Parameter& p : parameters) {
            if (!p.name.empty() && p.name != "TYPE") continue;
            for (const std::string& v : p.values) {
                if (equalNoCase(v, type)) return true;
            }
        }
        return false;
    }
    bool bare(std::string_view wanted) const {
        for (const Parameter& p : parameters) {
            if (p.name.empty() && !p.values.empty() && equalNoCase(p.values.front(), wanted)) return true;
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

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// name *(";" param) ":" value, with an optional "group." before the name.
// Parameter values may be quoted (4.0), so a colon inside quotes is no end.
std::optional<Property> parseProperty(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && line[at] != ';' && line[at] != ':') ++at;
    if (at == line.size()) return std::nullopt;
    Property property;
    std::string_view name = trimmed(line.substr(0, at));
    if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    if (name.empty()) return std::nullopt;
    property.name = upper(name);
    while (line[at] == ';') {
        ++at;
        Parameter parameter;
        std::size_t start = at;
        while (at < line.size() && line[at] != '=' && line[at] != ';' && line[at] != ':') ++at;
        if (at == line.size()) return std::nullopt;
        std::string_view head = trimmed(line.substr(start, at - start));
        if (line[at] != '=') {
            if (!head.empty()) parameter.values.emplace_back(head);
            property.parameters.push_back(std::move(parameter));
            continue;
        }
        parameter.name = upper(head);
        ++at;
        // Comma-separated values, each plain or quoted.
        for (;;) {
            std::string value;
            if (at < line.size() && line[at] == '"') {
                std::size_t close = line.find('"', at + 1);
                if (close == std::string_view::npos) return std::nullopt;
                value.assign(line.substr(at + 1, close - at - 1));
                at = close + 1;
                while (at < line.size() && line[at] != ',' && line[at] != ';' && line[at] != ':') ++at;
            } else {
                std::size_t vstart = at;
                while (at < line.size() && line[at] != ',' && line[at] != ';' && line[at] != ':') ++at;
                value.assign(trimmed(line.substr(vstart, at - vstart)));
            }
            if (at == line.size()) return std::nullopt;
            // A quoted list ("fax,work") is still a list.
            std::size_t from = 0;
            for (std::size_t comma = value.find(','); comma != std::string::npos; comma = value.find(',', from)) {
                parameter.values.push_back(value.substr(from, comma - from));
                from = comma + 1;
            }
            parameter.values.push_back(value.substr(from));
            if (line[at] != ',') break;
            ++at;
        }
        property.parameters.push_back(std::move(parameter));
    }
    property.value.assign(line.substr(at + 1));
    return property;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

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
        if (text[i] == '=' && i + 1 == text.size()) break;  // a soft break at the very end
        out += text[i];
    }
    return out;
}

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
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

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
    if (equalNoCase(charset, "US-ASCII") || equalNoCase(charset, "ISO-8859-1") ||
        equalNoCase(charset, "WINDOWS-1252") || equalNoCase(charset, "LATIN1")) {
        return 1252;
    }
    return -1;
}

enum class Version { V21, V30, V40 };

class CardReader {
public:
    CardReader(ContactBook& book, int fallbackCodePage, const VcardLimits& limits)
        : book_(book), fallbackCodePage_(fallbackCodePage), limits_(limits) {}

    bool run(std::string_view bytes);

private:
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
    std::string decoded(const Property& property) const;
    std::string unescaped(std::string_view text) const;
    std::vector<std::string> components(std::string_view text) const;

    ContactBook& book_;
    int fallbackCodePage_;
    const VcardLimits& limits_;
    std::size_t firstNew_ = 0;
    Version version_ = Version::V30;
    // Per contact: the three reading forms, and list e-mails not yet placed.
    std::string phoneticLast_, phoneticFirst_, irmcReading_, sortString_;
    std::vector<std::string> emails_;
    bool evolutionList_ = false;
};

// Whether the name and parameters before the first colon ask for quoted-printable.
bool quotedPrintableHead(std::string_view line) {
    std::string_view head = line.substr(0, line.find(':'));
    constexpr std::string_view kWord = "QUOTED-PRINTABLE";
    for (std::size_t i = 0; i + kWord.size() <= head.size(); ++i) {
        if (equalNoCase(head.substr(i, kWord.size()), kWord)) return true;
    }
    return false;
}

bool CardReader::logicalLine(LineCursor& cursor, std::string& out) {
    std::string_view first = cursor.next();
    out.assign(first);
    while (!cursor.atEnd()) {
        std::string_view next = cursor.peek();
        if (next.empty() || (next.front() != ' ' && next.front() != '\t')) break;
        // A quoted-printable soft break keeps the next line's leading space as text.
        if (out.ends_with('=') && quotedPrintableHead(out)) break;
        if (out.size() + next.size() > limits_.maxLineBytes) return false;
        cursor.next();
        out.append(next.substr(1));
    }
    return out.size() <= limits_.maxLineBytes;
}

std::string CardReader::decoded(const Property& property) const {
    std::string bytes = property.quotedPrintable() ? decodeQuotedPrintable(property.value) : property.value;
    std::string_view charset = property.first("CHARSET");
    const int named = charset.empty() ? -1 : codePageOfCharset(charset);
    if (named > 0 && platform::isCodePageSupported(named)) return platform::decodeCodePageToUtf8(bytes, named).text;
    if (isUtf8(bytes)) return bytes;
    // Phones and older programs write their own code page and name no CHARSET.
    if (charset.empty() && platform::isCodePageSupported(fallbackCodePage_)) {
        return platform::decodeCodePageToUtf8(bytes, fallbackCodePage_).text;
    }
    return sanitizeUtf8(bytes);
}

std::string CardReader::unescaped(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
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
        out += (c == 'n' || c == 'N') ? '\n' : c;
        ++i;
    }
    return out;
}

std::vector<std::string> CardReader::components(std::string_view text) const {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == ';') {
            parts.push_back(unescaped(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    parts.push_back(unescaped(text.substr(start)));
    return parts;
}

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
std::string telephoneNumber(const Property& property, std::string value) {
    std::string_view view = trimmed(value);
    if (equalNoCase(property.first("VALUE"), "uri") || startsWithNoCase(view, "tel:")) {
        if (startsWithNoCase(view, "tel:")) view.remove_prefix(4);
        view = view.substr(0, view.find(';'));
        return percentDecoded(view);
    }
    return std::string(view);
}

void CardReader::take(const Property& property, Contact& contact) {
    const std::string& name = property.name;
    if (property.base64()) return;  // photos, sounds and keys carry no text we read
    if (name == "VERSION") {
        std::string_view v = trimmed(property.value);
        version_ = v == "2.1" ? Version::V21 : v.starts_with("4") ? Version::V40 : Version::V30;
    } else if (name == "FN") {
        if (contact.formattedName.empty()) contact.formattedName = trimmed(unescaped(decoded(property)));
    } else if (name == "N") {
        if (contact.structuredName.empty()) contact.structuredName = joined(components(decoded(property)), 2);
    } else if (name == "ORG") {
        if (contact.organization.empty()) contact.organization = joined(components(decoded(property)), 8);
    } else if (name == "NOTE") {
        if (contact.note.empty()) contact.note = unescaped(decoded(property));
    } else if (name == "UID") {
        if (contact.uid.empty()) contact.uid = withoutUrnUuid(trimmed(unescaped(decoded(property))));
    } else if (name == "TEL") {
        std::string number = telephoneNumber(property, unescaped(decoded(property)));
        if (number.empty()) return;
        if (property.hasType("fax")) {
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
        if (const Parameter* dest = property.parameter("X-EVOLUTION-DEST-CONTACT-UID");
            dest && !dest->values.empty() && !dest->values.front().empty()) {
            contact.members.push_back({withoutUrnUuid(dest->values.front()), {}});
        } else if (!address.empty()) {
            emails_.push_back(std::move(address));
        }
    } else if (name == "KIND" || name == "X-ADDRESSBOOKSERVER-KIND") {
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
        if (irmcReading_.empty() && (property.bare("X-IRMC-N") || property.hasType("X-IRMC-N"))) {
            irmcReading_ = joined(components(decoded(property)), 2);
        }
    } else if (name == "SORT-STRING") {
        if (sortString_.empty()) sortString_ = trimmed(unescaped(decoded(property)));
    }
}

void CardReader::finish(Contact& contact) {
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
    for (std::string& email : emails_) {
        if (contact.isList) {
            contact.members.push_back({{}, std::move(email)});
        } else if (contact.email.empty()) {
            contact.email = std::move(email);
        }
    }
    phoneticLast_.clear();
    phoneticFirst_.clear();
    irmcReading_.clear();
    sortString_.clear();
    emails_.clear();
    evolutionList_ = false;
}

bool CardReader::run(std::string_view bytes) {
    firstNew_ = book_.contacts.size();
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    LineCursor cursor(bytes);
    std::string line;
    std::size_t cards = 0;
    while (!cursor.atEnd()) {
        const std::size_t lineNumber = cursor.lineNumber();
        if (!logicalLine(cursor, line)) return refuse(VcardReadStatus::BeyondLimits, kStepBeyondLimits, lineNumber);
        std::string_view text = trimmed(line);
        // Blank lines and a DOS end-of-file mark may stand between vCards.
        if (text.empty() || text == "\x1A") continue;
        if (!equalNoCase(text, "BEGIN:VCARD")) return refuse(VcardReadStatus::NotVcard, kStepNotVcard, lineNumber);
        if (book_.contacts.size() >= limits_.maxContacts) {
            return refuse(VcardReadStatus::BeyondLimits, kStepBeyondLimits, lineNumber);
        }
        Contact contact;
        contact.firstLine = lineNumber;
        version_ = Version::V30;
        std::size_t depth = 1;
        std::size_t properties = 0;
        while (depth > 0) {
            if (cursor.atEnd()) return refuse(VcardReadStatus::Truncated, kStepTruncated, contact.firstLine);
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
            if (++properties > limits_.maxPropertiesPerContact) {
                return refuse(VcardReadStatus::BeyondLimits, kStepBeyondLimits, at);
            }
            std::optional<Property> property = parseProperty(line);
            if (!property) continue;  // a line without a name and a colon carries nothing we can read
            // A quoted-printable value ending in "=" goes on in the next line.
            while (property->quotedPrintable() && property->value.ends_with('=') && !cursor.atEnd() &&
                   !startsWithNoCase(trimmed(cursor.peek()), "END:VCARD")) {
                std::string_view more = cursor.next();
                if (property->value.size() + more.size() > limits_.maxLineBytes) {
                    return refuse(VcardReadStatus::BeyondLimits, kStepBeyondLimits, cursor.lineNumber() - 1);
                }
                property->value.pop_back();
                property->value.append(more);
            }
            if (depth == 1) take(*property, contact);
        }
        finish(contact);
        book_.contacts.push_back(std::move(contact));
        ++cards;
    }
    if (cards == 0) return refuse(VcardReadStatus::NotVcard, kStepNotVcard, 1);
    book_.indexUids();
    return true;
}

}  // namespace

std::vector<FaxNumber> Contact::orderedFaxNumbers() const {
    std::vector<FaxNumber> ordered = faxNumbers;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const FaxNumber& a, const FaxNumber& b) { return a.kind < b.kind; });
    return ordered;
}

std::optional<std::size_t> ContactBook::findUid(std::string_view uid) const {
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
    appendVcards(book, bytes, fallbackCodePage, limits);
    return book;
}

bool appendVcards(ContactBook& book, std::string_view bytes, int fallbackCodePage, const VcardLimits& limits) {
    if (!book.read()) return false;
    return CardReader(book, fallbackCodePage, limits).run(bytes);
}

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
    if (startsWithNoCase(uid, "urn:uuid:")) uid.remove_prefix(9);
    return std::string(uid);
}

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
