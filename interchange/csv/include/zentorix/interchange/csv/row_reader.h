#pragma once

// Splits CSV bytes into rows. A field that begins with a double quote may hold
// commas, line ends and doubled quotes; everything else is taken as it stands.
// The reader never fails: malformed quoting is reported on the row.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zentorix::interchange::csv {

struct CsvRow {
    std::vector<std::string> fields;
    std::string_view text;       // the row's bytes as read, without its line end
    std::size_t lineNumber = 0;  // line of the file where the row starts, from 1
    // A quote was never closed: the row was read again up to its first line
    // end with that quote taken literally, so the rest of the file survives.
    bool unterminatedQuote = false;

    bool blank() const { return text.empty(); }
};

class CsvRowReader {
public:
    explicit CsvRowReader(std::string_view data, std::size_t firstLineNumber = 1);

    // The next row; false when no bytes are left.
    bool next(CsvRow& row);

    bool atEnd() const { return position_ >= data_.size(); }
    std::size_t offset() const { return position_; }
    std::size_t lineNumber() const { return line_; }
    // The bytes from the current position to the end of that line.
    std::string_view currentLine() const;

private:
    bool readQuoted(std::size_t& at, std::string& field, std::size_t& lines) const;
    void readLiteralLine(std::size_t start, CsvRow& row);

    std::string_view data_;
    std::size_t position_ = 0;
    std::size_t line_ = 1;
};

// Length of the line end at `at` (CR LF, LF or a lone CR), 0 when there is none.
std::size_t lineEndLength(std::string_view data, std::size_t at);

}  // namespace zentorix::interchange::csv
