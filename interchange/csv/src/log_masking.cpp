#include "zentorix/interchange/csv/log_masking.h"

#include <algorithm>

#include "zentorix/interchange/csv/column_rules.h"

namespace zentorix::interchange::csv {

namespace {

// Columns of the phonebook layout (see kIndividualHeader).
constexpr std::size_t kPhonebookPCode = 13;
constexpr std::size_t kPhonebookBoxPassword = 15;
// Columns of the device layout, from 0: the send option ("B<box id>" when
// the option value is the mailbox password), "F code/P code", the option value.
constexpr std::size_t kDeviceSendOption = 11;
constexpr std::size_t kDeviceCodes = 12;
constexpr std::size_t kDeviceOptionValue = 14;

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Where each column's bytes lie, quotes included.
std::vector<Span> columnSpans(std::string_view text, bool literalQuotes) {
    std::vector<Span> spans;
    std::size_t at = 0;
    while (true) {
        Span span{at, at};
        bool quoted = false;
        std::size_t i = at;
        for (; i < text.size(); ++i) {
            char c = text[i];
            if (!literalQuotes && c == '"') {
                if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                    ++i;  // a doubled quote inside quotes
                    continue;
                }
                quoted = !quoted;
                continue;
            }
            if (c == ',' && !quoted) break;
        }
        span.end = i;
        spans.push_back(span);
        if (i >= text.size()) break;
        at = i + 1;
    }
    return spans;
}

}  // namespace

std::vector<SecretColumn> secretColumnsOf(const CsvRow& row, CsvFileKind kind,
                                          std::span<const std::uint16_t> fieldCodes) {
    std::vector<SecretColumn> columns;
    switch (kind) {
        case CsvFileKind::Phonebook:
            // Group rows carry no secrets.
            if (!row.text.empty() && row.text.front() == 'G') break;
            columns.push_back({kPhonebookPCode, false});
            columns.push_back({kPhonebookBoxPassword, false});
            break;
        case CsvFileKind::Mapped:
            for (std::size_t i = 0; i < fieldCodes.size(); ++i) {
                if (fieldCodes[i] == kFieldPCode || fieldCodes[i] == kFieldBoxPassword) columns.push_back({i, false});
            }
            break;
        case CsvFileKind::DeviceAddressBook: {
            columns.push_back({kDeviceCodes, true});
            // Whatever the option, the value may be a password the device
            // took; only relay numbers ("R") are known to be none.
            bool relay = row.fields.size() > kDeviceSendOption && !row.fields[kDeviceSendOption].empty() &&
                         row.fields[kDeviceSendOption].front() == 'R';
            if (!relay) columns.push_back({kDeviceOptionValue, false});
            break;
        }
    }
    return columns;
}

std::string maskSecretColumns(std::string_view text, bool literalQuotes, std::span<const SecretColumn> columns) {
    std::vector<Span> spans = columnSpans(text, literalQuotes);
    std::string masked;
    masked.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t index = 0; index < spans.size(); ++index) {
        auto secret = std::find_if(columns.begin(), columns.end(),
                                   [index](const SecretColumn& column) { return column.index == index; });
        if (secret == columns.end()) continue;
        Span span = spans[index];
        std::string_view field = text.substr(span.begin, span.end - span.begin);
        if (field.empty() || field == "\"\"") continue;
        if (secret->afterSlash) {
            std::size_t slash = field.find('/');
            if (slash == std::string_view::npos) continue;
            std::size_t end = span.end;
            // Keep a closing quote so the column stays well formed.
            if (field.size() > 1 && field.front() == '"' && field.back() == '"' && slash + 1 < field.size()) --end;
            std::size_t from = span.begin + slash + 1;
            if (from >= end) continue;
            masked.append(text.substr(copied, from - copied));
            masked.append(kLoggedSecretMask);
            copied = end;
            continue;
        }
        masked.append(text.substr(copied, span.begin - copied));
        masked.append(kLoggedSecretMask);
        copied = span.end;
    }
    masked.append(text.substr(copied));
    return masked;
}

}  // namespace zentorix::interchange::csv
