// Helpers shared by the CSV tests: code-page text, phonebook CSV rows and
// files, and a store loaded by name as the editor loads it.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/core/store_binding.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/interchange/csv/header_check.h"
#include "zentorix/interchange/csv/row_check.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::csv {

// Readable failures: {FPBCN, 1016} or {column 12, 1013}.
inline void PrintTo(const CodedColumn& coded, std::ostream* out) {
    *out << "{" << (coded.fileColumn != 0 ? "column " + std::to_string(coded.fileColumn) : coded.column) << ", "
         << coded.code << "}";
}

}  // namespace zentorix::interchange::csv

namespace zentorix::csv_testing {

// UTF-8 source text in the code page of the records.
inline std::string sjis(std::string_view utf8) {
    return platform::encodeUtf8ToCodePage(utf8, 932).bytes;
}

// A "K" row of the phonebook CSV from its first 18 fields, CR LF added.
inline std::string kRow(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) row += ',';
        row += fields[i];
    }
    return row + "\r\n";
}

// A typical fax entry row: K number, name, reading, fax number.
inline std::string faxRow(int number, const std::string& name, const std::string& reading, const std::string& fax) {
    return kRow({"K" + std::to_string(number), name, reading, "", "0", "[Outside Line]" + fax, "", "", "", "", "", "0",
                 "", "", "", "", "", "0"});
}

inline std::string newFileHeader() {
    return interchange::csv::phonebookHeaderLines() + "// comment\r\n";
}

inline std::string oldFileHeader() {
    return interchange::csv::phonebookHeaderLines(interchange::csv::kMarker, interchange::csv::kOlderVersion) +
           "// comment\r\n";
}

inline QString textFor(int id) {
    return QStringLiteral("<%1>").arg(id);
}

// Loads the store library and points TMPDIR at a folder of the test's own.
class StoreFixture {
public:
    StoreFixture() {
        ::setenv("TMPDIR", QFile::encodeName(dir.path()).constData(), 1);
        loaded = library.load({QStringLiteral(ZENTORIX_STORE_LIBRARY)});
    }
    ~StoreFixture() {
        if (loaded) library.api().TL_closeDataBase(1, 0x5100);
        ::unsetenv("TMPDIR");
    }
    const core::StoreApi& api() const { return library.api(); }
    std::string path(const char* name) const {
        return QFile::encodeName(dir.filePath(QString::fromLatin1(name))).toStdString();
    }

    // The ids of the open phonebook in store order.
    std::vector<std::uint16_t> listed() const {
        std::vector<std::uint16_t> ids;
        core::SearchCursor cursor(api());
        EntrySummary summary{};
        while (cursor.next(summary) && summary.entryId != 0) ids.push_back(summary.entryId);
        return ids;
    }
    KojinRecord read(std::uint16_t id) const {
        KojinRecord record{};
        EXPECT_EQ(api().TL_readKojin(&record, id), 0);
        return record;
    }
    std::vector<EntrySummary> members(std::uint16_t group) const {
        std::vector<EntrySummary> found;
        core::GroupReader reader(api(), group);
        EXPECT_TRUE(reader.opened());
        EntrySummary member{};
        while (reader.readMember(member) == 0) found.push_back(member);
        return found;
    }
    std::vector<std::string> memberNames(std::uint16_t group) const {
        std::vector<std::string> names;
        for (const EntrySummary& member : members(group)) names.emplace_back(member.name);
        return names;
    }
    GroupRecord groupData(std::uint16_t group) const {
        GroupRecord record{};
        core::GroupReader reader(api(), group);
        EXPECT_EQ(reader.readRecord(record), 0);
        return record;
    }

    QTemporaryDir dir;
    core::StoreLibrary library;
    bool loaded = false;
};

}  // namespace zentorix::csv_testing
