#include "zentorix/interchange/csv/row_reader.h"

namespace zentorix::interchange::csv {

namespace {

// Starts the row's next field, reusing a string of the previous row so a
// long file does not allocate every field anew.
void startField(std::vector<std::string>& fields, std::size_t& used) {
    if (used < fields.size()) {
        fields[used].clear();
    } else {
        fields.emplace_back();
    }
    ++used;
}

}  // namespace

std::size_t lineEndLength(std::string_view data, std::size_t at) {
    if (at >= data.size()) return 0;
    if (data[at] == '\n') return 1;
    if (data[at] == '\r') return at + 1 < data.size() && data[at + 1] == '\n' ? 2 : 1;
    return 0;
}

CsvRowReader::CsvRowReader(std::string_view data, std::size_t firstLineNumber) : data_(data), line_(firstLineNumber) {}

std::string_view CsvRowReader::currentLine() const {
    std::size_t end = position_;
    while (end < data_.size() && lineEndLength(data_, end) == 0) ++end;
    return data_.substr(position_, end - position_);
}

// Reads a quoted field whose opening quote is at `at`; false when the file
// ends before the closing quote. Counts the line ends inside the field.
bool CsvRowReader::readQuoted(std::size_t& at, std::string& field, std::size_t& lines) const {
    std::size_t i = at + 1;
    while (i < data_.size()) {
        char c = data_[i];
        if (c == '"') {
            if (i + 1 < data_.size() && data_[i + 1] == '"') {
                field.push_back('"');
                i += 2;
                continue;
            }
            at = i + 1;
            return true;
        }
        if (std::size_t end = lineEndLength(data_, i); end != 0) {
            field.append(data_.substr(i, end));
            i += end;
            ++lines;
            continue;
        }
        // Copy the run of ordinary bytes at once.
        std::size_t run = i;
        while (run < data_.size() && data_[run] != '"' && data_[run] != '\r' && data_[run] != '\n') ++run;
        field.append(data_.substr(i, run - i));
        i = run;
    }
    return false;
}

void CsvRowReader::readLiteralLine(std::size_t start, CsvRow& row) {
    std::size_t used = 0;
    startField(row.fields, used);
    std::size_t i = start;
    while (i < data_.size() && lineEndLength(data_, i) == 0) {
        if (data_[i] == ',') {
            startField(row.fields, used);
        } else {
            row.fields[used - 1].push_back(data_[i]);
        }
        ++i;
    }
    row.fields.resize(used);
    row.text = data_.substr(start, i - start);
    position_ = i + lineEndLength(data_, i);
    ++line_;
}

bool CsvRowReader::next(CsvRow& row) {
    row.unterminatedQuote = false;
    if (atEnd()) {
        row.fields.clear();
        return false;
    }
    const std::size_t start = position_;
    row.lineNumber = line_;
    std::size_t i = start;
    std::size_t innerLines = 0;
    std::size_t used = 0;
    startField(row.fields, used);
    while (i < data_.size()) {
        std::string& field = row.fields[used - 1];
        if (field.empty() && data_[i] == '"') {
            if (!readQuoted(i, field, innerLines)) {
                row.unterminatedQuote = true;
                readLiteralLine(start, row);
                return true;
            }
            // Bytes after the closing quote up to the separator are kept as they are.
            continue;
        }
        if (data_[i] == ',') {
            startField(row.fields, used);
            ++i;
            continue;
        }
        if (lineEndLength(data_, i) != 0) break;
        std::size_t run = i;
        while (run < data_.size() && data_[run] != ',' && data_[run] != '\r' && data_[run] != '\n') ++run;
        field.append(data_.substr(i, run - i));
        i = run;
    }
    row.fields.resize(used);
    row.text = data_.substr(start, i - start);
    std::size_t end = lineEndLength(data_, i);
    position_ = i + end;
    line_ += innerLines + 1;
    return true;
}

}  // namespace zentorix::interchange::csv
