#pragma once

// The error log of one imported CSV file: for each row with a code, its line
// number, its text and one line per code, in the code page.

#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/interchange/csv/row_check.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::interchange::csv {

inline constexpr std::size_t kMaxLoggedRowBytes = 600;
inline constexpr std::size_t kMaxLoggedCodes = 19;
inline constexpr char kLogFolderName[] = "Dialvane Tool";

class CsvErrorLog {
public:
    CsvErrorLog(TextLookup texts, int codePage);

    // rowText is in the code page already.
    void addRow(std::size_t lineNumber, std::string_view rowText, const std::vector<CodedColumn>& codes);

    const std::string& bytes() const { return bytes_; }
    std::size_t rowCount() const { return rows_; }

private:
    std::string text(int id) const;
    std::string text(StringId id) const { return text(toInt(id)); }

    TextLookup texts_;
    int codePage_;
    std::string bytes_;
    std::size_t rows_ = 0;
};

// The log folder inside the private temporary folder, created when missing;
// empty when it cannot be had.
std::string csvLogFolder();
// <log folder>/<base name of the CSV file>.log; empty without a log folder.
std::string csvLogPathFor(std::string_view csvPath);

// Writes a file whole: a new file beside it, then renamed over it.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace zentorix::interchange::csv
