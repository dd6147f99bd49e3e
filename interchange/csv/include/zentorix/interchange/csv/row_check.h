#pragma once

// The column-by-column check of one CSV row: every value is tested against
// its column rule, dropped, adjusted or refused, and each outcome is recorded
// as a code for the error log.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "zentorix/interchange/csv/column_rules.h"
#include "zentorix/interchange/csv/row_reader.h"
#include "zentorix/interchange/seal.h"
#include "zentorix/store.h"

namespace zentorix::interchange::csv {

struct CodedColumn {
    std::string column;  // the column's name, as the file's header line gives it
    int code = 0;
    // A column that has no name of its own (the device CSV's) is known by its
    // place in the file, from 1; the log words it in the user's language.
    std::size_t fileColumn = 0;
    friend bool operator==(const CodedColumn&, const CodedColumn&) = default;
};

inline CodedColumn codedColumn(const CsvColumnRule& rule, int code) {
    return {std::string(rule.name), code, rule.fileColumn};
}
inline CodedColumn numberedColumn(std::size_t fileColumn, int code) {
    return {{}, code, fileColumn};
}

// How a file carries the two password columns.
enum class PasswordForm {
    Plain,   // files of a user's import mapping
    Sealed,  // new phonebook CSV files: protected texts, stored unchanged; plain ones sealed or refused
    Legacy,  // old phonebook CSV files: plain or in the legacy obfuscated form
};

struct RowCheckSettings {
    PasswordForm passwords = PasswordForm::Plain;
    // When given, every password that is not sealed yet (plain, or decoded
    // from the legacy form) is sealed before it is stored. Without it such
    // values are stored as the file gives them, except in a file meant to
    // carry sealed values, whose plain ones are refused.
    const RunKeyMaterial* sealWith = nullptr;
    // Fields are UTF-8 (the file began with a byte-order mark) and are
    // converted to the code page; what it cannot hold is code 7.
    bool utf8 = false;
    int codePage = 932;
    // The line type of a fax number that the file gives without a line-type
    // word (the Import defaults setting): 0 outside line, 1 extension. The
    // device address book's own line-type column is not affected.
    std::uint8_t unmarkedLineType = 0;
};

struct CheckedRow {
    KojinRecord record{};
    int idNumber = 0;  // the row's "K" number; 0 when it has none or it was dropped
    std::vector<CodedColumn> codes;
    // The row filled both the fax number and the IP fax column; the address
    // type chose one of them.
    bool bothAddresses = false;

    bool refused() const;
};

struct CheckedGroupRow {
    GroupRecord record{};
    int idNumber = 0;
    std::vector<int> memberNumbers;  // "K" numbers, in column order, each once
    std::vector<CodedColumn> codes;

    bool refused() const;
};

class CsvRowCheck {
public:
    explicit CsvRowCheck(RowCheckSettings settings);

    // An individual ("K") row of the phonebook CSV.
    CheckedRow phonebookRow(const CsvRow& row);
    // A row of a file read with an import mapping: one field code per column.
    CheckedRow mappedRow(const CsvRow& row, std::span<const std::uint16_t> fieldCodes);
    // A group ("G") row of the phonebook CSV.
    CheckedGroupRow groupRow(const CsvRow& row);

    const RowCheckSettings& settings() const { return settings_; }

    // The first field that is not text (in the code page, or in UTF-8 for a
    // file that began with a byte-order mark); nothing when all are. Such a
    // line is refused whole: it is binary data or in another encoding.
    std::optional<std::size_t> firstNonTextField(const CsvRow& row) const;

    // Shared with the device address-book CSV, whose compound columns end in
    // ordinary phonebook rules.
    struct RowState;
    void applyColumn(const CsvColumnRule& rule, std::string_view value, RowState& state);
    void finishRow(RowState& state, bool hasAddressTypeColumn);
    std::string toCodePage(std::string_view value, const CsvColumnRule& rule, RowState& state) const;

private:
    void applyPassword(const CsvColumnRule& rule, std::string value, RowState& state);
    void applyFax(const CsvColumnRule& rule, std::string value, RowState& state);

    RowCheckSettings settings_;
    std::unordered_set<int> usedIds_;
    std::unordered_set<int> usedGroupIds_;
};

struct CsvRowCheck::RowState {
    CheckedRow row;
    std::string fax;
    std::string ipFax;
    bool faxGiven = false;  // the columns held a value, whether or not it was kept
    bool ipFaxGiven = false;
    bool hasLineType = false;
    bool hasAddressType = false;
    std::size_t relayNumbers = 0;
    bool relayStopped = false;

    void add(std::string_view column, int code) { row.codes.push_back({std::string(column), code}); }
    void add(const CsvColumnRule& rule, int code) { row.codes.push_back(codedColumn(rule, code)); }
};

// The line-type words that may begin a fax number: the English ones and their
// Japanese forms in the code page. The value is the line type they give.
struct LineTypeWord {
    std::string text;
    std::uint8_t lineType;
};
const std::vector<LineTypeWord>& lineTypeWords(int codePage);

// Converts UTF-8 to the code page, putting `replacement` in place of every
// character it cannot hold; lossy says whether that happened.
struct ConvertedField {
    std::string bytes;
    bool lossy = false;
};
ConvertedField utf8ToCodePage(std::string_view utf8, int codePage, char replacement);

// Copies text into a fixed record field, cut to the field's size.
// Copies the text into a NUL-terminated field, cut to what the field holds.
inline void setField(std::span<char> field, std::string_view text) {
    if (field.empty()) return;
    std::size_t n = text.size() < field.size() - 1 ? text.size() : field.size() - 1;
    for (std::size_t i = 0; i < n; ++i) field[i] = text[i];
    field[n] = '\0';
}

}  // namespace zentorix::interchange::csv
