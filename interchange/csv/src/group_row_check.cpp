// The "G" rows of a phonebook CSV: a group's id, name, reading and members.
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_set>

#include "value_checks.h"
#include "zentorix/interchange/csv/row_check.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::csv {

// The row is refused when any code is above kRefuse; codes at or below it are warnings.
bool CheckedGroupRow::refused() const {
    for (const CodedColumn& coded : codes) {
        if (coded.code > kRefuse) return true;
    }
    return false;
}

CheckedGroupRow CsvRowCheck::groupRow(const CsvRow& row) {
    CheckedGroupRow group;
    // Every code is tied to the column named here, which is what the log shows.
    auto add = [&](std::string_view column, int code) { group.codes.push_back({std::string(column), code}); };
    // A column past the row's end reads as empty. In UTF-8 files, characters the code page lacks
    // become "?" with a warning on the name or reading column, the only two columns read this way.
    // NUL bytes become spaces.
    auto field = [&](std::size_t i) -> std::string {
        if (i >= row.fields.size()) return {};
        std::string value = row.fields[i];
        if (settings_.utf8) {
            ConvertedField converted = utf8ToCodePage(value, settings_.codePage, '?');
            if (converted.lossy) add(i == 1 ? "FPBGCN" : "FPBGNICKNAME", kCodeInvalidCharacters);
            value = std::move(converted.bytes);
        }
        for (char& c : value) {
            if (c == '\0') c = ' ';
        }
        return value;
    };
    if (std::optional<std::size_t> bad = firstNonTextField(row)) {
        constexpr std::string_view kNames[] = {"FPBGID", "FPBGCN", "FPBGNICKNAME", "FPBGMEMCOUNT", "FPBGMEMID"};
        // Any column from the fifth on is named FPBGMEMID, the last name in the list.
        add(kNames[std::min(*bad, std::size(kNames) - 1)], kRefuse + kCodeInvalidCharacters);
        return group;
    }
    // Checking goes on so that the row's other faults are logged too.
    if (row.unterminatedQuote) add("FPBGID", kRefuse + kCodeInvalidCharacters);

    // A group is made only from a row that is plainly one: anything else that
    // begins with "G" would become a group of junk.
    long number = idNumberOf(row.fields.empty() ? std::string_view() : std::string_view(row.fields[0]), 'G');
    // A negative result means the id is not in the G form at all, so the row is refused.
    if (number < 0) {
        add("FPBGID", kRefuse + kCodeInvalidCharacters);
    } else if (number < 1 || number > 10000 || !usedGroupIds_.insert(static_cast<int>(number)).second) {
        // A well-formed number that is out of range or repeated names no one:
        // groups are never members, so the group is still made.
        add("FPBGID", kCodeNumberOutOfRangeOrUsed);
    } else {
        // Only an id in 1..10000 that this check sees for the first time is kept. Used ids are
        // remembered across rows.
        group.idNumber = static_cast<int>(number);
    }
    // The note names the first missing column: with two fields it is the reading, with three it is
    // the member count.
    if (row.fields.size() < 4) {
        add(row.fields.size() < 2   ? "FPBGCN"
            : row.fields.size() < 3 ? "FPBGNICKNAME"
                                    : "FPBGMEMCOUNT",
            kRefuse + kCodeTooFewColumns);
        return group;
    }
    std::string name = field(1);
    if (name.empty()) add("FPBGCN", kRefuse + kCodeRequiredValueMissing);
    // An over-long name draws a warning and is cut to 40 bytes by cutToByteLimit for the code
    // page.
    if (name.size() > 40) {
        add("FPBGCN", kCodeTooLong);
        name = std::string(platform::cutToByteLimit(name, 40, settings_.codePage));
    }
    std::string reading = field(2);
    if (reading.size() > 80) {
        add("FPBGNICKNAME", kCodeTooLong);
        reading = std::string(platform::cutToByteLimit(reading, 80, settings_.codePage));
    }
    setField(group.record.name, name);
    setField(group.record.reading, reading);
    const std::string& count = row.fields[3];
    // The count is only checked for being a number; the members come from the columns after it.
    if (!count.empty() && numberOf(count) < 0) add("FPBGMEMCOUNT", kRefuse + kCodeNotANumber);

    // Member ids read as 3, 3 and 0 give members {3} and one FPBGMEMID refusal. Empty columns are
    // skipped.
    std::unordered_set<int> seen;
    bool malformed = false;
    for (std::size_t i = 4; i < row.fields.size(); ++i) {
        if (row.fields[i].empty()) continue;
        long member = idNumberOf(row.fields[i], 'K');
        if (member < 1 || member > TL_MAX_INDIVIDUALS) {
            malformed = true;
            continue;
        }
        if (seen.insert(static_cast<int>(member)).second) group.memberNumbers.push_back(static_cast<int>(member));
    }
    if (malformed) add("FPBGMEMID", kRefuse + kCodeInvalidId);
    return group;
}

}  // namespace zentorix::interchange::csv
