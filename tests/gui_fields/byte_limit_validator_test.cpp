/*
 * Checks that ByteLimitValidator trims typed or pasted text to whole characters within a byte
 * limit, refuses characters it cannot hold, and folds full-width digits when asked to. Each
 * TypedCase row builds a validator from a limit and a fold flag. It runs validate() on the text
 * and cursor as they stand after the edit, then compares the returned state, the kept text and
 * cursor, and the last refused() signal. FieldCase rows do the same with a validator built from a
 * RecordField, so the field's own characters and limit decide the outcome.
 */
#include "zentorix/fields/byte_limit_validator.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using zentorix::core::entry::RecordField;
using zentorix::fields::ByteLimitValidator;
using Refusal = ByteLimitValidator::Refusal;

namespace {

// One edit: the validator's settings, the text and cursor after the keystroke, and what validate()
// must leave behind. Byte counts follow from the rows: an ASCII letter or a half-width katakana
// takes one byte, and a kanji or a full-width digit takes two.
struct TypedCase {
    const char* what;
    std::size_t limit;
    bool foldDigits;
    const char* typed;  // the edit's text after the keystroke or paste (UTF-8)
    int cursor;         // in UTF-16 units, right after what was typed
    QValidator::State state;
    const char* kept;  // the edit's text once the validator is done
    // Counted in UTF-16 units like cursor; kept and keptCursor are compared only when the expected
    // state is not Invalid.
    int keptCursor;
    // The last Refusal the validator signalled, or nullopt when it signalled none.
    std::optional<Refusal> refusal;
};

// Lets googletest name a failing row by its description instead of dumping the struct's bytes.
void PrintTo(const TypedCase& row, std::ostream* out) {
    *out << row.what;
}

class ByteLimit : public testing::TestWithParam<TypedCase> {};

TEST_P(ByteLimit, KeepsWholeCharactersWithinTheBytes) {
    const TypedCase& row = GetParam();
    ByteLimitValidator validator(row.limit, row.foldDigits);
    std::optional<Refusal> refused;
    // The lambda overwrites refused on each signal, so the check sees only the last refusal; it
    // stays nullopt when none is sent.
    QObject::connect(&validator, &ByteLimitValidator::refused, [&](Refusal refusal) { refused = refusal; });
    QString text = QString::fromUtf8(row.typed);
    int cursor = row.cursor;
    // validate() may change text and cursor in place, so copies are passed and afterwards compared
    // with kept and keptCursor.
    EXPECT_EQ(validator.validate(text, cursor), row.state);
    if (row.state != QValidator::Invalid) {
        EXPECT_EQ(text, QString::fromUtf8(row.kept));
        EXPECT_EQ(cursor, row.keptCursor);
    }
    EXPECT_EQ(refused, row.refusal);
}

// Short names keep each row on a line; the rows use only these two states.
constexpr auto Ok = QValidator::Acceptable;
constexpr auto No = QValidator::Invalid;

// Worked example, "a paste in the middle": with limit 6, "ab漢字cd" is 2+2+2+2 = 8 bytes and the
// cursor sits after 字 at 4. Dropping 字, the character just before the cursor, gives "ab漢cd" at 6
// bytes with the cursor at 3, so text after the cursor is kept. The emoji row puts the cursor at 3
// because U+1F600 takes two UTF-16 units.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteLimit,
    testing::Values(
        TypedCase{"ASCII up to the limit", 5, false, "abcde", 5, Ok, "abcde", 5, std::nullopt},
        TypedCase{"ASCII one past the limit", 5, false, "abcdef", 6, Ok, "abcde", 5, Refusal::Limit},
        TypedCase{"a mailbox number of four digits", 3, true, "1000", 4, Ok, "100", 3, Refusal::Limit},
        TypedCase{"20 kanji fill 40 bytes", 40, false, "一二三四五六七八九十一二三四五六七八九十", 20, Ok,
                  "一二三四五六七八九十一二三四五六七八九十", 20, std::nullopt},
        TypedCase{"a 21st kanji", 40, false, "一二三四五六七八九十一二三四五六七八九十一", 21, Ok,
                  "一二三四五六七八九十一二三四五六七八九十", 20, Refusal::Limit},
        TypedCase{"a kanji where one byte is left", 5, false, "abcd漢", 5, Ok, "abcd", 4, Refusal::Limit},
        TypedCase{"half-width katakana take one byte", 3, false, "ｱｲｳ", 3, Ok, "ｱｲｳ", 3, std::nullopt},
        TypedCase{"a fourth half-width katakana", 3, false, "ｱｲｳｴ", 4, Ok, "ｱｲｳ", 3, Refusal::Limit},
        TypedCase{"a paste that would cut a kanji", 6, false, "abc漢字", 5, Ok, "abc漢", 4, Refusal::Limit},
        TypedCase{"a paste in the middle", 6, false, "ab漢字cd", 4, Ok, "ab漢cd", 3, Refusal::Limit},
        TypedCase{"a paste of which nothing fits", 4, false, "abcd漢字", 6, Ok, "abcd", 4, Refusal::Limit},
        TypedCase{"a character the code page cannot hold", 40, false, "a한", 2, No, "", 0, Refusal::Character},
        TypedCase{"an emoji", 40, false, "a\U0001F600", 3, No, "", 0, Refusal::Character},
        TypedCase{"full-width digits folded", 3, true, "１２３", 3, Ok, "123", 3, std::nullopt},
        TypedCase{"a full-width comma in relay numbers", 59, true, "1,2，3", 5, Ok, "1,2,3", 5, std::nullopt},
        TypedCase{"full-width digits kept in a text field", 4, false, "１２", 2, Ok, "１２", 2, std::nullopt},
        TypedCase{"a full-width digit past a text limit", 3, false, "１２", 2, Ok, "１", 1, Refusal::Limit}));

// A record field's edit judges the field's characters before its length:
// a character it never takes is refused as such, even where the bytes fit.
struct FieldCase {
    const char* what;
    // The field decides both the limit and which characters pass. The relay station ID rows show a
    // two-byte limit ("123" keeps "12") and the folding of a full-width digit. The fax number
    // refuses full-width digits, while the telephone number keeps them.
    RecordField field;
    const char* typed;
    QValidator::State state;
    const char* kept;
    // The last Refusal signalled, or nullopt when none was.
    std::optional<Refusal> refusal;
};

// Same role as the TypedCase printer, for the field rows.
void PrintTo(const FieldCase& row, std::ostream* out) {
    *out << row.what;
}

class FieldCharacters : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldCharacters, RefusesWhatTheFieldDoesNotTake) {
    const FieldCase& row = GetParam();
    ByteLimitValidator validator(row.field);
    std::optional<Refusal> refused;
    QObject::connect(&validator, &ByteLimitValidator::refused, [&](Refusal refusal) { refused = refusal; });
    QString text = QString::fromUtf8(row.typed);
    // The cursor goes at the end of the text, as after typing it; no row checks where the cursor
    // ends up.
    int cursor = static_cast<int>(text.size());
    EXPECT_EQ(validator.validate(text, cursor), row.state);
    if (row.state != QValidator::Invalid) {
        EXPECT_EQ(text, QString::fromUtf8(row.kept));
    }
    EXPECT_EQ(refused, row.refusal);
}

// Rows that expect Invalid carry an empty kept text, which the test does not compare.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldCharacters,
    testing::Values(
        FieldCase{"a kana in the relay station ID", RecordField::RelayStationId, "あ", No, "", Refusal::Character},
        FieldCase{"a kana after a digit in the relay station ID", RecordField::RelayStationId, "1あ", No, "",
                  Refusal::Character},
        FieldCase{"a third digit in the relay station ID", RecordField::RelayStationId, "123", Ok, "12",
                  Refusal::Limit},
        FieldCase{"a full-width digit in the relay station ID", RecordField::RelayStationId, "１", Ok, "1",
                  std::nullopt},
        FieldCase{"relay numbers with signs", RecordField::RelayNumbers, "1,#2,*,**", Ok, "1,#2,*,**", std::nullopt},
        FieldCase{"a semicolon in relay numbers", RecordField::RelayNumbers, "1;2", No, "", Refusal::Character},
        FieldCase{"a katakana in the mailbox number", RecordField::MailboxNumber, "1ア", No, "", Refusal::Character},
        FieldCase{"a half-width katakana in the mailbox number", RecordField::MailboxNumber, "ｱ", No, "",
                  Refusal::Character},
        FieldCase{"a letter in the mailbox password", RecordField::MailboxPassword, "12a", No, "", Refusal::Character},
        FieldCase{"an F code with space and signs", RecordField::FCode, "12 #*", Ok, "12 #*", std::nullopt},
        FieldCase{"a hyphen in the F code", RecordField::FCode, "12-", No, "", Refusal::Character},
        FieldCase{"a letter in the P code", RecordField::PCode, "A", No, "", Refusal::Character},
        FieldCase{"a fax number with a hyphen", RecordField::FaxNumber, "03-1234", Ok, "03-1234", std::nullopt},
        FieldCase{"a bracket in the fax number", RecordField::FaxNumber, "03[1]", No, "", Refusal::Character},
        FieldCase{"a full-width digit in the fax number", RecordField::FaxNumber, "０３", No, "", Refusal::Character},
        FieldCase{"an IP-fax host name", RecordField::IpFaxAddress, "fax.example.jp", Ok, "fax.example.jp",
                  std::nullopt},
        FieldCase{"kana in the IP-fax address", RecordField::IpFaxAddress, "ホスト", No, "", Refusal::Character},
        FieldCase{"kanji in the name", RecordField::Name, "山田", Ok, "山田", std::nullopt},
        FieldCase{"a control byte in the name", RecordField::Name, "a\x01", No, "", Refusal::Character},
        FieldCase{"full-width digits in the telephone number", RecordField::TelNumber, "０３", Ok, "０３",
                  std::nullopt}));

}  // namespace
