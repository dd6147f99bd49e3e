// The hive's text form: one line per key and per value, so that a person can
// read and, with care, edit it. See registry_tree.h for the grammar.

#include <algorithm>
#include <charconv>
#include <optional>

#include "registry_tree.h"

namespace zentorix::platform::registry_detail {

namespace {

// Must be the first line that is neither blank nor a comment.
constexpr std::string_view kHeader = "zentorix-registry 1";
constexpr char kHexDigits[] = "0123456789abcdef";

// Escapes the double quote, the percent sign and control characters as % plus two lower-case hex
// digits, so a newline is written "%0a". Bytes of 0x80 and above are copied unchanged.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '%' || c < 0x20 || c == 0x7f) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0x0f];
        } else {
            out += ch;
        }
    }
    out += '"';
}

// Text form: one terminating NUL and no other.
bool isPlainText(const std::vector<std::uint8_t>& data) {
    if (data.empty() || data.back() != 0) return false;
    // The search stops before the last byte, so only the terminator may be a NUL.
    return std::find(data.begin(), data.end() - 1, std::uint8_t{0}) == data.end() - 1;
}

// List form: non-empty strings, each with its NUL, then a final NUL ("\0" alone is the empty list).
std::optional<std::vector<std::string>> asList(const std::vector<std::uint8_t>& data) {
    std::vector<std::string> list;
    if (data.size() == 1 && data[0] == 0) return list;
    // "a\0" and "\0\0" are rejected and therefore written as hex.
    if (data.size() < 3 || data.back() != 0 || data[data.size() - 2] != 0) return std::nullopt;
    std::string current;
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        if (data[i] != 0) {
            current += static_cast<char>(data[i]);
            continue;
        }
        // An empty item before the end would read back as an early end of the list, so such data
        // is written as hex instead.
        if (current.empty()) return std::nullopt;
        list.push_back(std::move(current));
        current.clear();
    }
    return list;
}

// Writes the most readable form that round-trips the data: none, dword, text, list, or hex as the
// fallback. The type number is written separately, so a Dword whose data is not 4 bytes goes out
// as hex but keeps its type.
void appendValue(std::string& out, const RegValue& value) {
    out += "value ";
    appendQuoted(out, value.name);
    out += ' ';
    out += std::to_string(value.type);
    const auto& data = value.data;
    if (data.empty()) {
        out += " none\n";
        return;
    }
    if (value.type == RegType::Dword && data.size() == 4) {
        std::uint32_t number = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
        out += " dword " + std::to_string(number) + "\n";
        return;
    }
    if ((value.type == RegType::String || value.type == RegType::ExpandString) && isPlainText(data)) {
        out += " text ";
        // The terminator is left out. parseData's text form adds it back.
        appendQuoted(out, std::string_view(reinterpret_cast<const char*>(data.data()), data.size() - 1));
        out += '\n';
        return;
    }
    if (value.type == RegType::MultiString) {
        if (auto list = asList(data)) {
            out += " list";
            for (const std::string& item : *list) {
                out += ' ';
                appendQuoted(out, item);
            }
            out += '\n';
            return;
        }
    }
    out += " hex ";
    for (std::uint8_t byte : data) {
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0x0f];
    }
    out += '\n';
}

// Depth first, in the subkeys' map order. path holds the names from the root and is restored after
// each child.
void appendKey(std::string& out, const KeyNode& node, std::vector<std::string>& path) {
    // Every key gets its line, so empty keys survive; the root only when it holds values.
    if (!path.empty() || !node.values.empty()) {
        out += "key ";
        // The full path is written, so parse recreates each key with findOrCreate whatever order
        // the lines come in.
        appendQuoted(out, joinPath(path));
        out += '\n';
        for (const RegValue& value : node.values) appendValue(out, value);
    }
    for (const auto& [folded, child] : node.subkeys) {
        path.push_back(child->name);
        appendKey(out, *child, path);
        path.pop_back();
    }
}

struct Token {
    std::string text;
    // Separates the bare word none from the quoted text "none".
    bool quoted = false;
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Upper-case digits are accepted on reading, although writing uses lower case.
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Tokens separated by exactly one space: bare words or quoted texts.
bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& why) {
    std::size_t pos = 0;
    while (pos < line.size()) {
        Token token;
        if (line[pos] == '"') {
            token.quoted = true;
            ++pos;
            while (true) {
                if (pos >= line.size()) {
                    why = "a quoted text is not closed";
                    return false;
                }
                char c = line[pos];
                if (c == '"') {
                    ++pos;
                    break;
                }
                if (c == '%') {
                    int high = pos + 1 < line.size() ? hexValue(line[pos + 1]) : -1;
                    int low = pos + 2 < line.size() ? hexValue(line[pos + 2]) : -1;
                    if (high < 0 || low < 0) {
                        why = "a '%' is not followed by two hex digits";
                        return false;
                    }
                    // "%22" gives 2 * 16 + 2 = 34, the double quote that appendQuoted escapes this
                    // way.
                    token.text += static_cast<char>(high * 16 + low);
                    pos += 3;
                    continue;
                }
                // Control characters must arrive escaped. A raw one is refused.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    why = "a control character in a quoted text";
                    return false;
                }
                token.text += c;
                ++pos;
            }
        } else {
            std::size_t end = line.find(' ', pos);
            if (end == std::string_view::npos) end = line.size();
            token.text = std::string(line.substr(pos, end - pos));
            if (token.text.empty() || token.text.find('"') != std::string::npos) {
                why = "an unexpected space or quote";
                return false;
            }
            pos = end;
        }
        tokens.push_back(std::move(token));
        if (pos < line.size()) {
            // Also rejects a trailing space, which would otherwise end the line with an empty
            // word.
            if (line[pos] != ' ' || pos + 1 == line.size()) {
                why = "words must be separated by one space";
                return false;
            }
            ++pos;
        }
    }
    return true;
}

// Decimal only, through from_chars: a sign, trailing characters or a value above 4294967295 fail,
// and so does a quoted token.
std::optional<std::uint32_t> parseNumber(const Token& token) {
    if (token.quoted || token.text.empty()) return std::nullopt;
    std::uint32_t number = 0;
    const char* begin = token.text.data();
    const char* end = begin + token.text.size();
    auto [ptr, ec] = std::from_chars(begin, end, number);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return number;
}

bool parseData(const std::vector<Token>& tokens, RegValue& value, std::string& why) {
    // tokens[0] to [2] are the word value, the name and the type. The caller guarantees at least
    // four tokens.
    const std::string& form = tokens[3].text;
    std::size_t extra = tokens.size() - 4;
    auto& data = value.data;
    if (form == "none" && extra == 0) return true;
    if (form == "dword" && extra == 1) {
        auto number = parseNumber(tokens[4]);
        if (!number) {
            why = "a dword that is not a 32-bit number";
            return false;
        }
        // Stored little-endian, so 513 becomes 01 02 00 00.
        for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<std::uint8_t>(*number >> shift));
        return true;
    }
    if (form == "text" && extra == 1 && tokens[4].quoted) {
        const std::string& text = tokens[4].text;
        if (text.find('\0') != std::string::npos) {
            why = "a text holding a NUL";
            return false;
        }
        data.assign(text.begin(), text.end());
        data.push_back(0);
        return true;
    }
    // Any number of items. With none, the single final NUL gives the empty list that asList
    // produces.
    if (form == "list") {
        for (std::size_t i = 4; i < tokens.size(); ++i) {
            const std::string& item = tokens[i].text;
            if (!tokens[i].quoted || item.empty() || item.find('\0') != std::string::npos) {
                why = "a list item that is not a quoted, non-empty text";
                return false;
            }
            data.insert(data.end(), item.begin(), item.end());
            data.push_back(0);
        }
        data.push_back(0);
        return true;
    }
    if (form == "hex" && extra == 1 && !tokens[4].quoted) {
        const std::string& digits = tokens[4].text;
        // The length is checked before any byte is stored, so an oversized hex word is never
        // decoded.
        if (digits.size() % 2 != 0 || digits.size() / 2 > kRegMaxValueBytes) {
            why = "hex data of odd or excessive length";
            return false;
        }
        data.reserve(digits.size() / 2);
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            int high = hexValue(digits[i]);
            int low = hexValue(digits[i + 1]);
            if (high < 0 || low < 0) {
                why = "hex data with a character that is not a hex digit";
                return false;
            }
            data.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
        return true;
    }
    why = "an unknown value form '" + form + "' or a wrong number of words";
    return false;
}

}  // namespace

// The end line lets parse tell a complete file from one cut short at a line boundary.
std::string serialise(const KeyNode& root) {
    std::string out(kHeader);
    out += '\n';
    std::vector<std::string> path;
    appendKey(out, root, path);
    out += "end\n";
    return out;
}

// Fills the caller's root and may leave it partly filled on failure. Blank lines and lines
// starting with '#' are skipped anywhere, even after the end line.
ParseResult parse(std::string_view text, KeyNode& root) {
    std::size_t lineNumber = 0;
    bool headerSeen = false;
    bool ended = false;
    KeyNode* current = nullptr;
    std::size_t pos = 0;
    auto fail = [&](const std::string& why) {
        return ParseResult{false, "line " + std::to_string(lineNumber) + ": " + why};
    };

    while (pos < text.size()) {
        ++lineNumber;
        std::size_t newline = text.find('\n', pos);
        // Every line needs its newline, so a file cut mid-line is rejected.
        if (newline == std::string_view::npos) return fail("the last line is cut off");
        std::string_view line = text.substr(pos, newline - pos);
        pos = newline + 1;
        if (line.empty() || line.front() == '#') continue;
        if (ended) return fail("text after the end line");
        if (!headerSeen) {
            if (line != kHeader) return fail("not a registry hive file (unknown first line)");
            headerSeen = true;
            continue;
        }
        std::vector<Token> tokens;
        std::string why;
        if (!tokenize(line, tokens, why)) return fail(why);
        const std::string& word = tokens.front().text;
        if (tokens.front().quoted) return fail("a line must begin with a word");
        if (word == "end" && tokens.size() == 1) {
            ended = true;
        } else if (word == "key" && tokens.size() == 2 && tokens[1].quoted) {
            auto path = splitPath(tokens[1].text);
            if (!path) return fail("a key path with an empty or over-long name");
            // current points into root's tree. A repeated key line reopens the same key, and
            // further values are added to it.
            current = &root.findOrCreate(*path);
        } else if (word == "value" && tokens.size() >= 4 && tokens[1].quoted) {
            if (current == nullptr) return fail("a value before any key");
            RegValue value;
            value.name = tokens[1].text;
            if (value.name.size() > kRegMaxValueNameBytes) return fail("an over-long value name");
            auto type = parseNumber(tokens[2]);
            if (!type) return fail("a value type that is not a number");
            value.type = *type;
            if (!parseData(tokens, value, why)) return fail(why);
            if (value.data.size() > kRegMaxValueBytes) return fail("a value larger than the limit");
            // Also catches a name repeated under a second line for the same key.
            if (current->findValue(value.name) != nullptr)
                return fail("the value \"" + value.name + "\" appears twice");
            current->values.push_back(std::move(value));
        } else {
            return fail("an unknown line");
        }
    }
    // Reached by a file holding only blank or comment lines. loadHive treats that as damaged, not
    // absent.
    if (!headerSeen) return {false, "the file is empty"};
    if (!ended) return {false, "the file is incomplete (no end line)"};
    return {true, {}};
}

}  // namespace zentorix::platform::registry_detail
