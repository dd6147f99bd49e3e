/*
 * Feeds byte strings to CsvRowReader and checks every row it yields: the split fields, the line
 * number where the row starts, whether a quote was left open, and the raw text of the row. readAll
 * drives the reader by calling next until it returns false. The table cases cover quoting, every
 * kind of line end, blank lines, NUL bytes and unterminated quotes. Separate tests check the row
 * text, very wide and very long rows, and that an open quote near the end does not merge the lines
 * after it into one row.
 */
#include "zentorix/interchange/csv/row_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zentorix::interchange::csv;

namespace {

// One table case: the input, then three parallel vectors with one element per expected row, giving
// its fields, its starting line number and its open-quote flag.
struct ReadCase {
    const char* what;
    std::string data;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::size_t> lines;
    std::vector<bool> unterminated;
};

// The same row object is refilled on each call to next, so each row is pushed as a copy before the
// next call.
std::vector<CsvRow> readAll(std::string_view data) {
    CsvRowReader reader(data);
    std::vector<CsvRow> rows;
    CsvRow row;
    while (reader.next(row)) rows.push_back(row);
    return rows;
}

TEST(CsvRowReader, SplitsRowsAndFields) {
    const std::vector<ReadCase> cases = {
        {"plain fields", "a,b,c\r\nd,e\r\n", {{"a", "b", "c"}, {"d", "e"}}, {1, 2}, {false, false}},
        {"last line without line end", "a,b\r\nc", {{"a", "b"}, {"c"}}, {1, 2}, {false, false}},
        {"empty fields", ",,\r\n", {{"", "", ""}}, {1}, {false}},
        {"quoted comma and doubled quote", "\"x,\"\"y\"\"\",z\r\n", {{"x,\"y\"", "z"}}, {1}, {false}},
        {"line ends inside quotes count as lines",
         "\"a\r\nb\",c\r\nd\r\n",
         {{"a\r\nb", "c"}, {"d"}},
         {1, 3},
         {false, false}},
        {"lone LF and lone CR end lines", "a\nb\rc\r\n", {{"a"}, {"b"}, {"c"}}, {1, 2, 3}, {false, false, false}},
        {"blank line is an empty row", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}, {1, 2, 3}, {false, false, false}},
        {"quote inside an unquoted field is literal", "ab\"c,d\r\n", {{"ab\"c", "d"}}, {1}, {false}},
        {"bytes after a closing quote are kept", "\"ab\"c,d\r\n", {{"abc", "d"}}, {1}, {false}},
        {"unterminated quote reads its line literally",
         "K1,\"open,x\r\nK2,b\r\n",
         {{"K1", "\"open", "x"}, {"K2", "b"}},
         {1, 2},
         {true, false}},
        {"NUL bytes stay in the field", std::string("a\0b,c\r\n", 7), {{std::string("a\0b", 3), "c"}}, {1}, {false}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CsvRow> rows = readAll(c.data);
        // The sizes must match before the loop indexes c.rows, c.lines and c.unterminated with the
        // same i.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].fields, c.rows[i]) << "row " << i;
            EXPECT_EQ(rows[i].lineNumber, c.lines[i]) << "row " << i;
            EXPECT_EQ(rows[i].unterminatedQuote, c.unterminated[i]) << "row " << i;
        }
    }
}

TEST(CsvRowReader, RowTextIsTheRowAsRead) {
    std::vector<CsvRow> rows = readAll("\"a,b\",c\r\nd\r\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "\"a,b\",c");
    EXPECT_EQ(rows[1].text, "d");
}

TEST(CsvRowReader, TakesLongLinesAndManyColumns) {
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += (i ? "," : "") + std::to_string(i);
    // Three mebibytes in one unquoted field, which must come back as a single field of exactly
    // that size.
    std::string longLine(3 * 1024 * 1024, 'x');
    std::vector<CsvRow> rows = readAll(wide + "\r\n" + longLine + "\r\nend");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].fields.size(), 200u);
    EXPECT_EQ(rows[0].fields[199], "199");
    EXPECT_EQ(rows[1].fields.at(0).size(), longLine.size());
    EXPECT_EQ(rows[2].fields.at(0), "end");
}

TEST(CsvRowReader, UnterminatedQuoteAtTheEndDoesNotSwallowTheFile) {
    std::vector<CsvRow> rows = readAll("a\r\n\"b\r\nc\r\nd");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[1].unterminatedQuote);
    EXPECT_EQ(rows[1].fields, std::vector<std::string>{"\"b"});
    EXPECT_EQ(rows[2].fields, std::vector<std::string>{"c"});
    EXPECT_EQ(rows[3].lineNumber, 4u);
}

}  // namespace
