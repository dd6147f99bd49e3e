#pragma once

// Secrets never reach the error log: the password columns of a logged row are
// written as one fixed mask, whatever they held (plain, obfuscated or sealed),
// so not even their length shows. The rest of the row stays as read.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/interchange/csv/csv_import.h"
#include "zentorix/interchange/csv/row_reader.h"

namespace zentorix::interchange::csv {

inline constexpr std::string_view kLoggedSecretMask = "****";

struct SecretColumn {
    std::size_t index = 0;    // from 0
    bool afterSlash = false;  // only what follows the first '/' ("F code/P code")
};

// The columns of a row of this kind of file that hold a P code or a mailbox
// password.
std::vector<SecretColumn> secretColumnsOf(const CsvRow& row, CsvFileKind kind,
                                          std::span<const std::uint16_t> fieldCodes);

// The row's text with those columns masked; an empty column stays empty.
// literalQuotes: the row was read with its quotes taken literally (an
// unterminated quote), so only commas part the columns.
std::string maskSecretColumns(std::string_view text, bool literalQuotes, std::span<const SecretColumn> columns);

}  // namespace zentorix::interchange::csv
