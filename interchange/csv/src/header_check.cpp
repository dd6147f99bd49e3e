/*
 * Checks that a phonebook CSV starts with exactly the three header lines the writer produces, and
 * reports where the body begins. The first line's marker chooses between the newer and older
 * header. The version number chooses the newer header's version line and decides whether passwords
 * are sealed.
 */
#include "zentorix/interchange/csv/header_check.h"

#include "zentorix/interchange/csv/row_reader.h"

namespace zentorix::interchange::csv {

// Produces three CRLF-ended lines: the quoted marker and version, then the individual and group
// column headers.
std::string phonebookHeaderLines(std::string_view marker, std::string_view version) {
    std::string lines;
    lines.reserve(marker.size() + version.size() + kIndividualHeader.size() + kGroupHeader.size() + 16);
    lines.append("\"").append(marker).append("\",\"").append(version).append("\"\r\n");
    lines.append(kIndividualHeader).append("\r\n");
    lines.append(kGroupHeader).append("\r\n");
    return lines;
}

namespace {

// The seven characters from the first "0" of the file, read as a number the
// way atoi would (leading digits only); -1 when there are not seven.
long versionNumber(std::string_view data) {
    std::size_t zero = data.find('0');
    if (zero == std::string_view::npos || data.size() - zero < 7) return -1;
    long value = 0;
    for (char c : data.substr(zero, 7)) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// A rejected header leaves both accepted and sealedPasswords false.
HeaderCheck checkPhonebookHeader(std::string_view data) {
    HeaderCheck check;
    std::size_t firstLineEnd = 0;
    while (firstLineEnd < data.size() && lineEndLength(data, firstLineEnd) == 0) ++firstLineEnd;
    // The newer marker counts only when it appears on the first line.
    const bool newMarker = data.substr(0, firstLineEnd).find(kMarker) != std::string_view::npos;
    const long version = versionNumber(data);
    if (version < 0) return check;

    std::string expected;
    if (newMarker) {
        // With the newer marker, "0070000" reads as 70000, which means sealed passwords and
        // kVersion. Any lower number expects kOlderVersion.
        check.sealedPasswords = version >= 70000;
        expected = phonebookHeaderLines(kMarker, check.sealedPasswords ? kVersion : kOlderVersion);
    } else {
        expected = phonebookHeaderLines(kOlderMarker, kOlderVersion);
    }
    if (data.size() < expected.size() || data.substr(0, expected.size()) != expected) {
        check.sealedPasswords = false;
        return check;
    }
    check.accepted = true;
    check.bodyOffset = expected.size();
    check.bodyLineNumber = 4;
    if (data.substr(check.bodyOffset, 2) == "//") {
        std::size_t at = check.bodyOffset;
        while (at < data.size() && lineEndLength(data, at) == 0) ++at;
        check.bodyOffset = at + lineEndLength(data, at);
        check.bodyLineNumber = 5;
    }
    return check;
}

}  // namespace zentorix::interchange::csv
