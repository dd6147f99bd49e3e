// One number field at a time: what the check reports about each spelling,
// how dial characters are kept apart, and how numbers are rewritten.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "zentorix/numbers/dial_string.h"
#include "zentorix/numbers/known_numbers.h"
#include "zentorix/numbers/number_region.h"
#include "zentorix/numbers/phonebook_check.h"
#include "zentorix/platform/text_code_page.h"

using namespace zentorix;
using namespace zentorix::numbers;

namespace {

// The code page of the stored bytes that the check and KnownNumbers read.
constexpr int kCodePage = 932;

// Turns a UTF-8 literal into the code page's bytes, the form a stored fax field has, so full-width
// cases reach the check as they would be stored.
std::string sjis(const char* utf8) {
    return platform::encodeUtf8ToCodePage(utf8, kCodePage).bytes;
}

// Turns a UTF-8 literal into the UTF-16 text that the reader and the dial-string helpers take.
std::u16string u16(const char* utf8) {
    return QString::fromUtf8(utf8).toStdU16String();
}

// Checks a one-entry phonebook (id 1, holding fax) and returns the kinds of its findings in report
// order. The predicate gives extension for every id. The test below shows that true makes the
// check take the number as an extension line.
std::vector<FindingKind> kindsFor(const char* fax, bool extension = false) {
    PhonebookSnapshot book;
    book.entries.push_back({1, "a", 0, sjis(fax), ""});
    CheckReport report =
        checkPhonebook(book, NumberReader("JP"), kCodePage, [extension](std::uint16_t) { return extension; });
    std::vector<FindingKind> kinds;
    for (const Finding& finding : report.findings) kinds.push_back(finding.kind);
    return kinds;
}

// One fax spelling and the finding kinds expected for it, in report order. The what field names
// the generated test.
struct NumberCase {
    const char* what;
    const char* fax;
    std::vector<FindingKind> kinds;
};

class NumberTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTable, ReportsWhatTheNumberNeeds) {
    EXPECT_EQ(kindsFor(GetParam().fax), GetParam().kinds);
}

constexpr FindingKind kUnusable = FindingKind::UnusableNumber;
constexpr FindingKind kFullWidth = FindingKind::FullWidthCharacters;

// FullWidthAndTooShort fixes the order: UnusableNumber is reported before FullWidthCharacters.
// Among fields with no number in them, only Empty yields no finding.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberTable,
    ::testing::Values(NumberCase{"Hyphens", "03-1234-5678", {}}, NumberCase{"DigitsOnly", "0312345678", {}},
                    NumberCase{"ThreeDigitAreaCode", "052-100-1234", {}}, NumberCase{"Mobile", "090-1234-5678", {}},
                    NumberCase{"FreeDial", "0120-123-456", {}}, NumberCase{"CountryCode", "+81 3 1234 5678", {}},
                    NumberCase{"CountryCodeWithTrunkZero", "+81 (0)3-1234-5678", {}},
                    NumberCase{"FullWidthDigits", "０３－１２３４－５６７８", {kFullWidth}},
                    NumberCase{"LongVowelMarkAsHyphen", "03ー1234ー5678", {kFullWidth}},
                    NumberCase{"TooShort", "03-1234-567", {kUnusable}},
                    NumberCase{"TooLong", "03-1234-56789", {kUnusable}},
                    NumberCase{"ThreeDigitAreaWithFourDigitExchange", "052-1000-1234", {kUnusable}},
                    NumberCase{"NoAreaCode", "1234-5678", {kUnusable}},
                    NumberCase{"Letters", "03-ABCD-5678", {kUnusable}}, NumberCase{"Words", "none", {kUnusable}},
                    NumberCase{"FullWidthAndTooShort", "０３－１２３４", {kUnusable, kFullWidth}},
                    NumberCase{"PauseAfterOutsideLineDigit", "0,03-1234-5678", {}},
                    NumberCase{"TwoPausesAfterOutsideLineDigit", "9,,0312345678", {}},
                    NumberCase{"PauseLetter", "0P0312345678", {}}, NumberCase{"WaitThenNumber", "W03-1234-5678", {}},
                    NumberCase{"DigitsSentAfterAPause", "03-1234-5678,,1234", {}},
                    NumberCase{"PauseDoesNotMendAShortNumber", "0,03-1234", {kUnusable}},
                    NumberCase{"ToneDialledExtension", "03-1234-5678#123", {}},
                    NumberCase{"ExtensionWord", "03-1234-5678 ext. 12", {}},
                    NumberCase{"ExtensionLetter", "0312345678 x12", {}},
                    NumberCase{"PauseLetterAfterTheNumber", "03-1234-5678p12", {}},
                    // A field with no number in it dials nothing: only a field left empty is not judged.
                    NumberCase{"OnlyBlanks", "   ", {kUnusable}}, NumberCase{"OnlyAPause", "P", {kUnusable}},
                    NumberCase{"OnlyAnOutsideLinePrefix", "0,", {kUnusable}},
                    NumberCase{"PrefixAndBlanks", "9,,  ", {kUnusable}},
                    NumberCase{"PrintableJunk", " !\"#$%&'()*+,-./:;<=>?@", {kUnusable}},
                    NumberCase{"WordBeforeTheNumber", "Tel 03-1234-5678", {kUnusable}}, NumberCase{"Empty", "", {}},
                    // Dialled as stored, a number without its trunk "0" reaches no one.
                    NumberCase{"LostTrunkPrefix", "3-1234-5678", {kUnusable}},
                    NumberCase{"LostTrunkPrefixDigitsOnly", "312345678", {kUnusable}},
                    NumberCase{"MobileLostTrunkPrefix", "90-1234-5678", {kUnusable}},
                    NumberCase{"OsakaLostTrunkPrefix", "6-6123-4567", {kUnusable}},
                    NumberCase{"CountryCodeWithoutPlus", "81 3 1234 5678", {kUnusable}},
                    NumberCase{"LostTrunkPrefixAfterOutsideLine", "0,3-1234-5678", {kUnusable}},
                    // The caller-ID prefixes are dialled before the number, not part of it.
                    NumberCase{"CallerIdWithheld", "184-03-1234-5678", {}},
                    NumberCase{"CallerIdSent", "186 03 1234 5678", {}},
                    NumberCase{"CallerIdRunTogether", "1840312345678", {}},
                    NumberCase{"CallerIdAfterOutsideLine", "0,184-090-1234-5678", {}},
                    NumberCase{"CallerIdBeforeANumberWithoutItsTrunkPrefix", "184-3-1234-5678", {kUnusable}}),
    [](const ::testing::TestParamInfo<NumberCase>& test) { return std::string(test.param.what); });

// The same three digits pass when the predicate marks the entry as an extension line, and are
// unusable otherwise.
TEST(NumberTable, AnExtensionLineNumberIsInternalNotUnusable) {
    EXPECT_EQ(kindsFor("123", true), std::vector<FindingKind>{});
    EXPECT_EQ(kindsFor("123", false), std::vector<FindingKind>{kUnusable});
}

// Hyphens, bare digits, the country code, full width and brackets around the area code all read as
// valid, with one E.164 form.
TEST(NumberTable, SpellingsOfOneNumberReadAsTheSameNumber) {
    NumberReader reader("JP");
    for (const char* spelling :
         {"03-1234-5678", "0312345678", "+81 3 1234 5678", "０３－１２３４－５６７８", "(03) 1234-5678"}) {
        NumberReading reading = reader.read(u16(spelling));
        EXPECT_EQ(reading.status, NumberStatus::Valid) << spelling;
        EXPECT_EQ(reading.e164, "+81312345678") << spelling;
    }
}

// The trunk prefix is asked for where the region's national form writes
// one, and only of numbers written as dialled at home.
TEST(NumberTable, ANationalNumberMustKeepItsTrunkPrefix) {
    // One region, a text, and the status that region's reader must give.
    struct Case {
        const char* region;
        const char* text;
        NumberStatus status;
    };
    // In JP, a number without its leading 0 reads LacksTrunkPrefix, even in full width or in
    // brackets. Written after +81 or the 010 prefix, it needs no 0. A number too short reads
    // Invalid whether or not it has the 0. In US, both spellings, with and without the leading 1,
    // are valid.
    for (const Case& c : {Case{"JP", "03-1234-5678", NumberStatus::Valid},
                          Case{"JP", "3-1234-5678", NumberStatus::LacksTrunkPrefix},
                          Case{"JP", "３１２３４５６７８", NumberStatus::LacksTrunkPrefix},
                          Case{"JP", "(3) 1234-5678", NumberStatus::LacksTrunkPrefix},
                          Case{"JP", "+81 3 1234 5678", NumberStatus::Valid},
                          Case{"JP", "010 81 3 1234 5678", NumberStatus::Valid},
                          Case{"JP", "+1 650 253 0000", NumberStatus::Valid},
                          // no number of the plan at all, with or without the prefix
                          Case{"JP", "3-1234-567", NumberStatus::Invalid},
                          Case{"JP", "03-1234-567", NumberStatus::Invalid},
                          Case{"GB", "020 7946 0018", NumberStatus::Valid},
                          Case{"GB", "20 7946 0018", NumberStatus::LacksTrunkPrefix},
                          // national numbers of the plan are written without the trunk "1"
                          Case{"US", "650 253 0000", NumberStatus::Valid},
                          Case{"US", "1 650 253 0000", NumberStatus::Valid}}) {
        NumberReader reader(c.region);
        NumberReading reading = reader.read(u16(c.text));
        EXPECT_EQ(reading.status, c.status) << c.region << " " << c.text;
        // Such a number reads as no E.164 number and is written in no form.
        if (c.status == NumberStatus::LacksTrunkPrefix) {
            // A number lacking its trunk prefix gets an empty E.164 form and no national form.
            EXPECT_EQ(reading.e164, "") << c.text;
            EXPECT_FALSE(reader.format(u16(c.text), NumberForm::National)) << c.text;
        }
    }
}

// Entries 2 and 3 would equal entry 1 with a 0 added. Yet the check reports each as its own
// unusable finding, in entry order, and finds no duplicate. KnownNumbers likewise does not take
// either as a respelling.
TEST(NumberTable, ANumberWithoutItsTrunkPrefixIsNeverTheFullNumber) {
    PhonebookSnapshot book;
    book.entries.push_back({1, "Yamada", 0, "03-1234-5678", ""});
    book.entries.push_back({2, "Yamada", 0, "3-1234-5678", ""});
    book.entries.push_back({3, "Sato", 0, "312345678", ""});
    CheckReport report = checkPhonebook(book, NumberReader("JP"), kCodePage);
    ASSERT_EQ(report.findings.size(), 2u);
    EXPECT_EQ(report.findings[0].kind, FindingKind::UnusableNumber);
    EXPECT_EQ(report.findings[0].entries, std::vector<std::uint16_t>{2});
    EXPECT_EQ(report.findings[1].kind, FindingKind::UnusableNumber);
    EXPECT_EQ(report.findings[1].entries, std::vector<std::uint16_t>{3});

    KnownNumbers known("JP", kCodePage);
    known.add("03-1234-5678", 0);
    EXPECT_FALSE(known.isRespelling("3-1234-5678", 0));
    EXPECT_FALSE(known.isRespelling("81312345678", 0));
}

// A text split into the line prefix, the number and the tail that the DialString tests expect.
struct SplitCase {
    const char* text;
    const char* prefix;
    const char* number;
    const char* suffix;
};

// plainNumberKey accepts only digits with hyphens and blanks around or between them, and a leading
// + joined to its digits. Any other text, including brackets, dots, letters, full width or a very
// long run, gives the empty key.
TEST(NumberReadings, APlainSpellingReadsByItsDigits) {
    struct Case {
        const char* text;
        const char* key;
    } cases[] = {
        {"03-1234-5678", "0312345678"}, {"0312345678", "0312345678"}, {" 03 1234 5678 ", "0312345678"},
        {"+81 3 1234 5678", "+81312345678"}, {"-0312345678-", "0312345678"}, {"123", "123"},
        {"12", ""},          // two digits: only "12" itself is read, "1-2" is not a number
        {"+ 81 3", ""},      // "+" apart from its digits
        {"81+3", ""},        // "+" inside
        {"(03)1234-5678", ""}, {"03.1234.5678", ""}, {"03-ABCD-5678", ""},
        {"０３１２３４５６７８", ""}, {"03ー1234ー5678", ""}, {"", ""}, {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(plainNumberKey(u16(c.text)), c.key) << c.text;
    // 300 digits give the empty key.
    EXPECT_EQ(plainNumberKey(std::u16string(300, u'1')), "") << "longer than the library reads";
}

// Every spelling read through one run's readings, where later spellings of a
// number come from the first one's read, against a read of its own.
TEST(NumberReadings, EverySpellingReadsAsTheLibraryReadsIt) {
    // Each spelling's status and E.164 form from readings must equal a direct read by reader. This
    // holds for short and overlong spellings too, such as 12 and a 21-digit run.
    const NumberReader reader("JP");
    NumberReadings readings(reader);
    const char* numbers[] = {
        "03-1234-5678", "0312345678",      "03 1234 5678",    "+81 3 1234 5678", "+81312345678",
        "81312345678",  "090-1234-5678",   "09012345678",     "0120-123-456",    "0120123456",
        "052-100-1234", "052-1000-1234",   "03-1234-567",     "03-1234-56789",   "1234-5678",
        "12345678",     "123",             "1-2-3",           "12",              "1-2",
        "0",            "+1 212 555 0100", "+12125550100",    "010-1-212-555-0100", "0101212555 0100",
        "110",          "1-1-0",           "0570-000-000",    "0570000000",      "123456789012345678901",
        "--03--1234--5678--",
    };
    for (const char* number : numbers) {
        const std::u16string text = u16(number);
        const NumberReading fast = readings.read(text);
        const NumberReading full = reader.read(text);
        EXPECT_EQ(fast.status, full.status) << number;
        EXPECT_EQ(fast.e164, full.e164) << number;
    }
}

// Without a region, splitDialString keeps three parts apart: a leading line prefix of digits and
// pauses, the number up to its last digit, and the tail. Given back the same number, withNumber
// must rebuild the text exactly, so the parts cover the whole text with nothing lost.
TEST(DialString, KeepsLinePrefixAndPausesApartFromTheNumber) {
    for (const SplitCase& c :
         {SplitCase{"0312345678", "", "0312345678", ""}, SplitCase{"0,03-1234-5678", "0,", "03-1234-5678", ""},
          SplitCase{"9,,0312345678", "9,,", "0312345678", ""}, SplitCase{"P03", "P", "03", ""},
          SplitCase{"03-1234,,56", "", "03-1234", ",,56"}, SplitCase{"０，03", "０，", "03", ""},
          // five digits before a pause are a number, not a line prefix
          SplitCase{"12345,6", "", "12345", ",6"},
          // the number ends at its last digit; the tail is kept as typed
          SplitCase{"03-1234-5678#123", "", "03-1234-5678", "#123"},
          SplitCase{"03-1234-5678 ext. 12", "", "03-1234-5678", " ext. 12"},
          SplitCase{"0312345678 x12", "", "0312345678", " x12"},
          SplitCase{"0,03-1234-5678 ext. 12", "0,", "03-1234-5678", " ext. 12"},
          SplitCase{"(03) 1234-5678 ", "", "(03) 1234-5678", " "},
          SplitCase{"0,+81 3 1234 5678", "0,", "+81 3 1234 5678", ""},
          SplitCase{"0P0312345678", "0P", "0312345678", ""}, SplitCase{"PW03", "PW", "03", ""},
          SplitCase{"03-1234-5678p12", "", "03-1234-5678", "p12"},
          SplitCase{"０３－１２３４－５６７８＃１", "", "０３－１２３４－５６７８", "＃１"},
          // no number at all: the whole text is a prefix or a tail
          SplitCase{"Tel 03", "", "", "Tel 03"}, SplitCase{"0,", "0,", "", ""}, SplitCase{"   ", "", "", "   "},
          SplitCase{"+", "", "", "+"}}) {
        DialString parts = splitDialString(u16(c.text));
        EXPECT_EQ(parts.prefix, u16(c.prefix)) << c.text;
        EXPECT_EQ(parts.number, u16(c.number)) << c.text;
        EXPECT_EQ(parts.suffix, u16(c.suffix)) << c.text;
        EXPECT_EQ(withNumber(parts, parts.number), u16(c.text));
    }
}

// With JP, a 184 or 186 before a number that keeps its trunk 0 joins the prefix. It brings along
// the hyphen, blank or pause that follows it, and it comes after any line prefix. Before a number
// without the 0, before other digits, or with nothing after it, it stays in the number.
TEST(DialString, KeepsTheCallerIdPrefixApartInJapan) {
    for (const SplitCase& c :
         {SplitCase{"184-03-1234-5678", "184-", "03-1234-5678", ""},
          SplitCase{"186 03 1234 5678", "186 ", "03 1234 5678", ""},
          SplitCase{"1840312345678", "184", "0312345678", ""},
          SplitCase{"184(03)1234-5678", "184", "(03)1234-5678", ""},
          SplitCase{"0,184-03-1234-5678#12", "0,184-", "03-1234-5678", "#12"},
          SplitCase{"184,03-1234-5678", "184,", "03-1234-5678", ""},
          SplitCase{"１８６－０３－１２３４－５６７８", "１８６－", "０３－１２３４－５６７８", ""},
          // only before a number dialled with its trunk "0"
          SplitCase{"184-3-1234-5678", "", "184-3-1234-5678", ""}, SplitCase{"185-03-1234", "", "185-03-1234", ""},
          SplitCase{"184", "", "184", ""}, SplitCase{"184-", "", "184", "-"}}) {
        DialString parts = splitDialString(u16(c.text), "JP");
        EXPECT_EQ(parts.prefix, u16(c.prefix)) << c.text;
        EXPECT_EQ(parts.number, u16(c.number)) << c.text;
        EXPECT_EQ(parts.suffix, u16(c.suffix)) << c.text;
        EXPECT_EQ(withNumber(parts, parts.number), u16(c.text));
    }
    // Elsewhere 184 and 186 are digits of the number.
    EXPECT_EQ(splitDialString(u"184-03-1234-5678", "GB").prefix, u"");
    EXPECT_EQ(splitDialString(u"184-03-1234-5678").prefix, u"");
}

// A letter counts as a dial character only where the letters around it are all dial letters. So w
// in pw03x dials, but p in 03xp does not. Commas and ! dial, # does not, and an index past the end
// gives false.
TEST(DialString, ALetterDialsOnlyAmongDialLettersAlone) {
    struct Case {
        const char* text;
        std::size_t index;
        bool dial;
    };
    for (const Case& c :
         {Case{"0P03", 1, true}, Case{"PW03", 0, true}, Case{"PW03", 1, true}, Case{"03t5", 2, true},
          Case{"03 T", 3, true}, Case{"ｐ03", 0, true}, Case{"03,1", 2, true}, Case{"03!", 2, true},
          Case{"ext. 12", 2, false}, Case{"Tel 03", 0, false}, Case{"wait 03", 0, false}, Case{"pw03x", 1, true},
          Case{"03xp", 3, false}, Case{"03#1", 2, false}, Case{"0312", 4, false}}) {
        EXPECT_EQ(isDialCharacterAt(u16(c.text), c.index), c.dial) << c.text << " at " << c.index;
    }
}

// A text, a form, and what the reader writes, or nullptr when it writes nothing.
struct FormCase {
    const char* text;
    NumberForm form;
    const char* written;  // nullptr: not rewritten
};

TEST(NumberForms, WritesValidNumbersInTheChosenForm) {
    NumberReader reader("JP");
    for (const FormCase& c :
         {FormCase{"0312345678", NumberForm::National, "03-1234-5678"},
          FormCase{"+81 3 1234 5678", NumberForm::Digits, "0312345678"},
          FormCase{"03-1234-5678", NumberForm::International, "+81 3-1234-5678"},
          FormCase{"０５２１００１２３４", NumberForm::National, "052-100-1234"},
          // another country's number, as dialled from Japan
          FormCase{"+1 650 253 0000", NumberForm::National, "010 1 650-253-0000"},
          FormCase{"+1 650 253 0000", NumberForm::Digits, "01016502530000"},
          FormCase{"03-1234", NumberForm::National, nullptr}, FormCase{"abc", NumberForm::Digits, nullptr}}) {
        // format gives no value for a text it cannot read as a valid number.
        std::optional<std::string> written = reader.format(u16(c.text), c.form);
        if (c.written == nullptr) {
            EXPECT_FALSE(written) << c.text;
        } else {
            EXPECT_EQ(written.value_or("(none)"), c.written) << c.text;
        }
    }
}

// Accepted: IPv4 addresses, host names, user@host, IPv6 addresses with or without brackets, and
// ports such as 5060. Rejected: an octet over 255, three octets, a leading hyphen, an underscore,
// a double dot, an empty user, port 99999, an unclosed bracket, full-width letters and the empty
// text.
TEST(IpFaxAddress, HostNamesAndAddressesAreValid) {
    struct Case {
        const char* text;
        bool valid;
    };
    for (const Case& c : {Case{"192.168.1.20", true}, Case{"fax.example.co.jp", true}, Case{"faxserver", true},
                          Case{"fax01@ipfax.example.co.jp", true}, Case{"192.168.1.20:5060", true},
                          Case{"2001:db8::1", true}, Case{"[2001:db8::1]:5060", true}, Case{"192.168.1.300", false},
                          Case{"192.168.1", false}, Case{"-fax.example", false}, Case{"fax_server.example", false},
                          Case{"fax..example", false}, Case{"@example.com", false}, Case{"host:99999", false},
                          Case{"[2001:db8::1", false}, Case{"ｆａｘ.example", false}, Case{"", false}}) {
        EXPECT_EQ(isValidIpFaxAddress(c.text), c.valid) << c.text;
    }
}

// The region is the territory after the underscore, upper-cased, whatever encoding or modifier
// follows. C, POSIX, a bare language, an unknown territory and C.UTF-8 give the empty region.
TEST(NumberRegion, TheLocaleTerritoryGivesTheRegion) {
    struct Case {
        const char* locale;
        const char* region;
    };
    for (const Case& c :
         {Case{"ja_JP.UTF-8", "JP"}, Case{"ja_JP", "JP"}, Case{"en_GB.UTF-8@euro", "GB"}, Case{"de_de", "DE"},
          Case{"C", ""}, Case{"POSIX", ""}, Case{"en", ""}, Case{"en_XX.UTF-8", ""}, Case{"C.UTF-8", ""}}) {
        EXPECT_EQ(regionOfLocaleName(c.locale), c.region) << c.locale;
    }
}

}  // namespace

namespace {

// isRespelling is true for a different spelling of a number added under the same second argument,
// including one behind a line prefix or in full-width code-page bytes. Identical bytes are left to
// the duplicate rule, and values added under 1 never match.
TEST(KnownNumbers, AnotherSpellingOfAKnownNumberIsTold) {
    KnownNumbers known("JP", kCodePage);
    known.add("03-1234-5678", 0);
    known.add("192.168.1.1", 1);
    for (const char* spelling : {"0312345678", "+81 3 1234 5678", "(03) 1234 5678", "0,03-1234-5678"})
        EXPECT_TRUE(known.isRespelling(spelling, 0)) << spelling;
    EXPECT_TRUE(known.isRespelling(sjis("０３－１２３４－５６７８"), 0));
    EXPECT_FALSE(known.isRespelling("03-1234-5678", 0));  // the same bytes: the duplicate rule's case
    EXPECT_FALSE(known.isRespelling("03-1234-5679", 0));
    EXPECT_FALSE(known.isRespelling("0312345678", 1));  // an IP fax address is no number
    EXPECT_FALSE(known.isRespelling("192.168.1.1", 1));
}

// One destination is one number with one tail. The import's count and the
// check's duplicates follow the same rule, so each pair is asked of both.
struct DestinationCase {
    // Two spellings, and whether they reach one destination.
    const char* first;
    const char* second;
    bool same;
};

class OneDestination : public ::testing::TestWithParam<DestinationCase> {};

// Each pair is asked of KnownNumbers and of a check over two entries with the same name. When same
// is true, the check must give exactly one DuplicateEntries finding, and in every case neither
// spelling may be unusable.
TEST_P(OneDestination, TheImportAndTheCheckAgree) {
    const DestinationCase& c = GetParam();
    KnownNumbers known("JP", kCodePage);
    known.add(sjis(c.first), 0);
    EXPECT_EQ(known.isRespelling(sjis(c.second), 0), c.same);

    PhonebookSnapshot book;
    book.entries.push_back({1, "Yamada", 0, sjis(c.first), ""});
    book.entries.push_back({2, "Yamada", 0, sjis(c.second), ""});
    CheckReport report = checkPhonebook(book, NumberReader("JP"), kCodePage);
    EXPECT_EQ(report.count(FindingKind::DuplicateEntries), c.same ? 1 : 0);
    EXPECT_EQ(report.count(FindingKind::UnusableNumber), 0);
}

// The tail after the number must match, whatever its width or spacing: a tone-dialled, extension
// or paused tail. A missing or different tail makes another destination, while a line or caller-ID
// prefix does not.
INSTANTIATE_TEST_SUITE_P(Tails, OneDestination,
                         ::testing::Values(DestinationCase{"03-1234-5678", "0312345678", true},
                                           DestinationCase{"03-1234-5678#123", "0312345678#123", true},
                                           DestinationCase{"03-1234-5678#123", "(03) 1234-5678 # 123", true},
                                           DestinationCase{"０３－１２３４－５６７８＃１２３", "03-1234-5678#123",
                                                           true},
                                           DestinationCase{"+81 3 1234 5678 ext. 12", "03-1234-5678 ext. 12", true},
                                           DestinationCase{"03-1234-5678,,1234", "0312345678,,1234", true},
                                           DestinationCase{"0,03-1234-5678", "03-1234-5678", true},
                                           DestinationCase{"184-03-1234-5678", "03-1234-5678", true},
                                           DestinationCase{"186 0312345678#12", "+81 3 1234 5678#12", true},
                                           DestinationCase{"03-1234-5678#123", "03-1234-5678", false},
                                           DestinationCase{"0312345678 x12", "03-1234-5678", false},
                                           DestinationCase{"0312345678 x12", "03-1234-5678#12", false},
                                           DestinationCase{"03-1234-5678#123", "03-1234-5678#124", false},
                                           DestinationCase{"03-1234-5678,,1234", "0312345678", false}));

}  // namespace
