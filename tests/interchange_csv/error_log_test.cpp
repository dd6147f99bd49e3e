// The error log's texts in the user's language, and its size limit.
#include "zentorix/interchange/csv/error_log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "csv_test_support.h"

using namespace zentorix;
using namespace zentorix::interchange::csv;
using zentorix::csv_testing::sjis;

namespace {

// The texts the log asks for, in two languages, as the language modules give them.
TextLookup language(bool japanese) {
    return [japanese](int id) -> QString {
        switch (id) {
            case 64015:
                return japanese ? QString::fromUtf8("列%1") : QStringLiteral("Column %1");
            case 64620:
                return japanese ? QString::fromUtf8("ほか%1行は取り込まず、%2行は調整")
                                : QStringLiteral("%1 refused, %2 adjusted");
            case 65101:
                return QStringLiteral("E:");
            case 65102:
                return QStringLiteral("W:");
            default:
                return QStringLiteral("<%1>").arg(id);
        }
    };
}

TEST(CsvErrorLog, NumberedColumnsAreNamedInTheUsersLanguage) {
    for (bool japanese : {false, true}) {
        CsvErrorLog log(language(japanese), 932);
        log.addRow(4, "row", {numberedColumn(12, 1013), {"FPBCN", 2}});
        const std::string expected = japanese ? sjis("E:[列12]<65064>") : std::string("E:[Column 12]<65064>");
        EXPECT_NE(log.bytes().find(expected + "\r\nW:[FPBCN]<65053>\r\n"), std::string::npos) << log.bytes();
        if (japanese) {
            EXPECT_EQ(log.bytes().find("Column"), std::string::npos);
        }
    }
}

TEST(CsvErrorLog, StopsGrowingAtItsLimitAndCountsWhatIsLeftOut) {
    const std::string row(100, 'r');
    // One record: "<n<65099>" line, the row, one code line.
    CsvErrorLog probe(language(false), 932);
    probe.addRow(1, row, {{"FPBCN", 1016}});
    const std::size_t record = probe.bytes().size();

    CsvErrorLog log(language(false), 932, 3 * record + 10);
    for (std::size_t line = 1; line <= 10; ++line) {
        // Every third row was only adjusted; the others were refused.
        log.addRow(line, row, {{"FPBCN", line % 3 == 0 ? 2 : 1016}});
    }
    log.finish();
    EXPECT_EQ(log.rowCount(), 3u);
    EXPECT_EQ(log.rowsLeftOut(), 7u);
    // Rows 4 to 10 were left out: 4, 5, 7, 8, 10 refused; 6 and 9 adjusted.
    const std::string& bytes = log.bytes();
    EXPECT_EQ(bytes.find("<4<65099>"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with("\r\n\r\n5 refused, 2 adjusted\r\n")) << bytes;
    EXPECT_LE(bytes.size(), 3 * record + 10 + 40);

    CsvErrorLog whole(language(true), 932);
    whole.addRow(1, row, {{"FPBCN", 1016}});
    whole.finish();
    EXPECT_EQ(whole.bytes(), probe.bytes());  // nothing left out: no last line
}

// A refused row is copied into the log with its control bytes escaped, so the
// log stays one line per row and cannot act on the terminal that shows it;
// the double-byte characters of the code page are copied as they are.
TEST(CsvErrorLog, ControlBytesOfARowAreEscaped) {
    struct Case {
        const char* what;
        std::string row;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"escape sequence and bell", "Ctl\x1b[31m,\x07", "Ctl\\x1B[31m,\\x07"},
        {"line ends of a quoted field", "\"one\r\ntwo\",x", "\"one\\r\\ntwo\",x"},
        {"tab, NUL and DEL", std::string("a\tb\0c\x7f", 6), "a\\tb\\x00c\\x7F"},
        // 0x83 0x5C is one character whose trail byte is a backslash; 0xC2 a half-width kana.
        {"code-page characters", "\x83\x5C\xC2\x80", "\x83\x5C\xC2\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CsvErrorLog log(language(false), 932);
        log.addRow(7, c.row, {{"FPBCN", 1016}});
        EXPECT_NE(log.bytes().find("\r\n" + c.logged + "\r\n"), std::string::npos) << log.bytes();
        for (char byte : std::string_view(log.bytes())) {
            if (byte == '\r' || byte == '\n') continue;
            EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F);
        }
    }
}

}  // namespace
