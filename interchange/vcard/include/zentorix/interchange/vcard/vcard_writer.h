#pragma once

// Writes vCard 4.0 text (UTF-8, CR LF, lines folded at 75 bytes without
// splitting a character), property by property.

#include <string>
#include <string_view>

namespace zentorix::interchange::vcard {

class VcardWriter {
public:
    void begin();  // BEGIN:VCARD and VERSION:4.0
    void end();

    // A text value: backslash, comma, semicolon and line breaks escaped.
    void text(std::string_view nameAndParameters, std::string_view value);
    // A value written as given (a URI, or text escaped already).
    void raw(std::string_view nameAndParameters, std::string_view value);
    // TEL;VALUE=uri with a tel: URI of the number; types such as "fax,work".
    void telephone(std::string_view types, std::string_view number);

    const std::string& bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }

private:
    void line(std::string_view content);

    std::string bytes_;
};

std::string escapeText(std::string_view value);
// A number as the body of a tel: URI: characters other than digits, letters
// and + - . ( ) * percent-encoded, so any dial string comes back unchanged.
std::string telUri(std::string_view number);

}  // namespace zentorix::interchange::vcard
