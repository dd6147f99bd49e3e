#pragma once

// The error log of one imported CSV file: for each row with a code, its line
// number, its text and one line per code, in the code page.

#include <QString>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "zentorix/interchange/csv/row_check.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::interchange::csv {

inline constexpr std::size_t kMaxLoggedRowBytes = 600;
inline constexpr std::size_t kMaxLoggedCodes = 19;
// A file of junk would otherwise give a log many times its size: past this
// the log lists no more rows, only how many were left out.
inline constexpr std::size_t kMaxLogBytes = 10u * 1024u * 1024u;
inline constexpr char kLogFolderName[] = "Dialvane Tool";

class CsvErrorLog {
public:
    CsvErrorLog(TextLookup texts, int codePage, std::size_t maxBytes = kMaxLogBytes);

    // rowText is in the code page already.
    void addRow(std::size_t lineNumber, std::string_view rowText, const std::vector<CodedColumn>& codes);
    // Ends the log: when rows were left out, a last line counts them.
    void finish();

    const std::string& bytes() const { return bytes_; }
    std::string takeBytes() { return std::move(bytes_); }
    std::size_t rowCount() const { return rows_; }
    std::size_t rowsLeftOut() const { return refusedLeftOut_ + adjustedLeftOut_; }

private:
    // A numbered text in the code page, converted once per log.
    const std::string& text(int id) const;
    const std::string& text(StringId id) const { return text(toInt(id)); }
    std::string text(StringId id, std::initializer_list<std::size_t> numbers) const;
    std::string columnLabel(const CodedColumn& coded) const;

    TextLookup texts_;
    mutable std::unordered_map<int, std::string> encoded_;
    int codePage_;
    std::size_t maxBytes_;
    std::string bytes_;
    std::size_t rows_ = 0;
    std::size_t refusedLeftOut_ = 0;
    std::size_t adjustedLeftOut_ = 0;
    bool finished_ = false;
};

// The log folder inside the private temporary folder, created when missing;
// empty when it cannot be had.
std::string csvLogFolder();
// <log folder>/<base name of the CSV file>.log; empty without a log folder.
std::string csvLogPathFor(std::string_view csvPath);


}  // namespace zentorix::interchange::csv
