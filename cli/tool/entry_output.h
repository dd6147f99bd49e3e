#pragma once

// Entries on standard output: one line per entry (TSV, CSV) or JSON, and
// every field of one entry or group. Texts are UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zentorix/core/store_binding.h"

namespace zentorix::cli::tool {

enum class OutputFormat { Tsv, Csv, Json };

// A TSV value: backslash, tab, line feed and carriage return as \\ \t \n \r,
// any other control byte as \xHH and a C1 control as \u00HH, so a stored
// text can neither split a line nor act on the terminal. CSV and JSON stay exact.
std::string escapeTsv(std::string_view text);
void appendEscapedTsv(std::string& out, std::string_view text);
// A CSV value, quoted when it holds a comma, quote or line break.
void appendQuotedCsv(std::string& out, std::string_view text);
// A JSON string with its quotes.
void appendJsonString(std::string& out, std::string_view text);

// The lines of ls: id, kind, name, reading, company, fax number or IP fax
// address, voice number, e-mail. They go to standard output as they are
// made, in blocks, so a long listing never sits whole in memory.
class EntryTable {
public:
    EntryTable(OutputFormat format, int codePage);
    void add(const EntrySummary& summary);
    // Writes what is left; false when any write to standard output failed.
    bool finish();

private:
    static constexpr std::size_t kFlushAt = 64 * 1024;
    void appendText(std::string_view bytes);
    void flush();

    OutputFormat format_;
    int codePage_;
    std::string out_;
    bool first_ = true;
    bool failed_ = false;
};

// Every field of one individual entry or group (its members listed);
// passwords only as "sealed", "set, not sealed" (plain) or "empty". Nothing when the store holds no
// such entry.
std::optional<std::string> showEntry(const core::StoreApi& store, std::uint16_t id, OutputFormat format, int codePage);

}  // namespace zentorix::cli::tool
