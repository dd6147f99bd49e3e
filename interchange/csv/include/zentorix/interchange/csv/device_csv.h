#pragma once

// The address-book CSV of the device's web page. Its first line is a field
// "*" followed by the kind code; kind 0 files hold one destination per line
// in 17 columns (the README's CSV section lays them out, compound columns
// included). The layouts of kinds 1 to 6 are not known; such files are
// refused with a message that names the kind.

#include <optional>
#include <string_view>
#include <unordered_set>

#include "zentorix/interchange/csv/row_check.h"
#include "zentorix/interchange/csv/row_reader.h"

namespace zentorix::interchange::csv {

struct DeviceHeader {
    int kind = -1;                 // 0 to 6
    bool sealedPasswords = false;  // kind codes above 100
};

// The header of a device address-book CSV, or nothing when the first row is
// not one ("*" and a known kind code in the next field).
std::optional<DeviceHeader> readDeviceHeader(const CsvRow& firstRow);

inline constexpr std::size_t kDeviceKind0Columns = 17;

// The kind 0 columns, 1-based, with their rules (unlisted columns are read and ignored).
struct DeviceColumn {
    std::size_t column;
    CsvColumnRule rule;
};
std::span<const DeviceColumn> deviceKind0Columns();

// Checks one row of a kind 0 file. Speed-dial numbers must be unique within
// the file; a row without a name takes its fax number as name.
class DeviceRowCheck {
public:
    explicit DeviceRowCheck(CsvRowCheck& check) : check_(check) {}
    CheckedRow kind0Row(const CsvRow& row);

private:
    void applySendOption(const std::string& value, CsvRowCheck::RowState& state, char& option);
    void applyCodes(const std::string& value, CsvRowCheck::RowState& state);
    void applyOptionValue(const std::string& value, char option, CsvRowCheck::RowState& state);

    CsvRowCheck& check_;
    std::unordered_set<std::string> speedDials_;
};

}  // namespace zentorix::interchange::csv
