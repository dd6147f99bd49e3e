/*
 * Tests EntryMatcher, which decides whether one stored entry summary contains the typed text in
 * the ticked fields, and findEntries, which walks a store's search enumeration and collects the
 * ids of matching entries. Summaries are built from UTF-8 literals encoded into the store's code
 * page. FakeStore serves a scripted enumeration through captureless lambdas, so that reads, group
 * opens and group reads can be made to fail, and it counts ends and open groups to check that the
 * enumeration is ended and each opened group closed, even after a failure. The last test runs
 * against a real database file to show that a failed search leaves the store able to enumerate
 * again.
 */
#include "zentorix/search/entry_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zentorix/platform/text_code_page.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"

using namespace zentorix;
using namespace zentorix::search;

namespace {

// Zero-fills the fixed field and copies at most N - 1 encoded bytes, so the field stays
// NUL-terminated and longer text is cut off.
template <std::size_t N>
void put(char (&field)[N], const char* utf8) {
    std::string bytes = platform::encodeUtf8ToCodePage(utf8).bytes;
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), N - 1));
}

// The cases below use id 16385 for a group entry, whose company and memo fields are not searched.
EntrySummary summary(std::uint16_t id, const char* name, const char* reading, const char* company = "",
                     const char* memo = "") {
    EntrySummary s{};
    s.entryId = id;
    put(s.name, name);
    put(s.reading, reading);
    put(s.affiliation, company);
    put(s.memo, memo);
    return s;
}

// An addressType of 1 is used with IP addresses and host names, which are matched as text with
// case ignored, not as digits.
EntrySummary withNumbers(EntrySummary s, const char* fax, const char* tel = "", std::uint8_t addressType = 0) {
    put(s.faxNumber, fax);
    put(s.telNumber, tel);
    s.addressType = addressType;
    return s;
}

// Typed text reaches the matcher as UTF-16, converted through QString.
std::u16string u16(const char* utf8) {
    return QString::fromUtf8(utf8).toStdU16String();
}

struct MatchCase {
    const char* what;
    const char* typed;
    SearchFields fields;
    EntrySummary entry;
    bool found;
};

class MatchTable : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchTable, IgnoresCaseKanaAndWidthInTheChosenFields) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(EntryMatcher(u16(c.typed), c.fields).matches(c.entry), c.found);
}

// The first flag is the name, the fourth the memo and the fifth the numbers; an empty initializer
// leaves every field ticked, as the kAll number cases show.
constexpr SearchFields kAll{};
constexpr SearchFields kNoMemo{true, true, true, false};
constexpr SearchFields kNoNumbers{true, true, true, true, false};
constexpr SearchFields kOnlyNumbers{false, false, false, false, true};

// Number search drops separators such as hyphens, spaces and parentheses and folds full-width
// digits on both sides, so text made only of separators matches no number.
INSTANTIATE_TEST_SUITE_P(
    Search, MatchTable,
    testing::Values(
        MatchCase{"LowerFindsUpper", "acme", kAll, summary(1, "ACME Trading", ""), true},
        MatchCase{"HalfWidthFindsFullWidthKatakana", "ｻﾄｳ", kAll, summary(1, "サトウ ハナコ", ""), true},
        MatchCase{"HalfWidthFindsHiragana", "ｻﾄｳ", kAll, summary(1, "x", "さとう はなこ"), true},
        MatchCase{"VoicedHalfWidthFindsOneCharacter", "ｶﾞｸ", kAll, summary(1, "がくせい", ""), true},
        MatchCase{"FullWidthLettersFindHalfWidth", "ＡＣ", kAll, summary(1, "acme", ""), true},
        MatchCase{"InsideTheText", "トウ", kAll, summary(1, "サトウ", ""), true},
        MatchCase{"OtherText", "すずき", kAll, summary(1, "サトウ", "さとう"), false},
        MatchCase{"MemoOnlyWhenTicked", "urgent", kNoMemo, summary(1, "a", "b", "c", "urgent"), false},
        MatchCase{"MemoWhenTicked", "urgent", kAll, summary(1, "a", "b", "c", "urgent"), true},
        MatchCase{"CompanyOfIndividual", "商事", kAll, summary(1, "a", "b", "山田商事"), true},
        MatchCase{"NoCompanyForGroups", "商事", kAll, summary(16385, "a", "b", "山田商事"), false},
        MatchCase{"NoMemoForGroups", "urgent", kAll, summary(16385, "a", "b", "", "urgent"), false},
        MatchCase{"GroupName", "ｸﾞﾙｰﾌﾟ", kAll, summary(16385, "グループ", ""), true},
        MatchCase{"NameNotTicked", "acme", SearchFields{false, true, true, true, false}, summary(1, "acme", ""), false},
        MatchCase{"FaxWithoutHyphens", "0312345678", kAll, withNumbers(summary(1, "a", "b"), "03-1234-5678"), true},
        MatchCase{"FaxTypedWithParentheses", "(03) 1234-5678", kOnlyNumbers,
                  withNumbers(summary(1, "a", "b"), "0312345678"), true},
        MatchCase{"FaxPartTypedFullWidth", "１２３４－５６", kOnlyNumbers,
                  withNumbers(summary(1, "a", "b"), "03 1234 5678"), true},
        MatchCase{"FaxStoredFullWidth", "03-1234", kOnlyNumbers,
                  withNumbers(summary(1, "a", "b"), "（０３）１２３４－５６７８"), true},
        MatchCase{"VoiceNumber", "045 999", kOnlyNumbers, withNumbers(summary(1, "a", "b"), "", "045-999-0000"), true},
        MatchCase{"IpFaxAddress", "168.1.5", kOnlyNumbers, withNumbers(summary(1, "a", "b"), "192.168.1.5", "", 1),
                  true},
        MatchCase{"IpFaxAddressByName", "FAX.EXAMPLE", kOnlyNumbers,
                  withNumbers(summary(1, "a", "b"), "fax.example.com", "", 1), true},
        MatchCase{"OtherDigits", "0312345679", kAll, withNumbers(summary(1, "a", "b"), "03-1234-5678"), false},
        MatchCase{"NumbersNotTicked", "0312345678", kNoNumbers,
                  withNumbers(summary(1, "a", "b"), "03-1234-5678", "03-1234-5678"), false},
        MatchCase{"OnlySeparatorsFindNoNumber", "--", kOnlyNumbers, withNumbers(summary(1, "a", "b"), "03-1234-5678"),
                  false},
        MatchCase{"NoNumbersForGroups", "0312345678", kAll, withNumbers(summary(16385, "a", "b"), "03-1234-5678"),
                  false}),
    [](const testing::TestParamInfo<MatchCase>& test) { return std::string(test.param.what); });

// A store of function pointers that serves a fixed enumeration, so failures
// can be placed at every step.
struct FakeStore {
    // State is static because the lambdas below must not capture anything if they are to convert
    // to the store's function pointers.
    static inline std::vector<EntrySummary> records;
    static inline std::size_t served = 0;
    static inline int failReadAt = -1;  // the read that fails, 0-based
    // Counts TL_endSRCH calls; the tests expect exactly one per search, failed or not.
    static inline int endCalls = 0;
    // Successful opens minus closes, so a search that leaves a group open ends above zero.
    static inline int openGroups = 0;
    static inline std::int16_t groupOpenResult = TL_OK;
    static inline std::int16_t groupReadResult = TL_OK;

    // Resets every counter and result before handing out the table, so each test starts from an
    // empty, non-failing store; tests fill records after this call.
    static core::StoreApi api() {
        records.clear();
        served = 0;
        failReadAt = -1;
        endCalls = 0;
        openGroups = 0;
        groupOpenResult = groupReadResult = TL_OK;
        core::StoreApi store;
        // Beginning rewinds to the first record and reports the record count as sixteen bits.
        store.TL_beginSRCH = [](std::uint16_t* total) -> std::int16_t {
            served = 0;
            *total = static_cast<std::uint16_t>(records.size());
            return TL_OK;
        };
        store.TL_readSrchData = [](EntrySummary* out) -> std::int16_t {
            // Fails before advancing, so reads before failReadAt succeed; reading past the records
            // throws from at().
            if (static_cast<int>(served) == failReadAt) return TL_ERR_GENERAL;
            *out = records.at(served++);
            return TL_OK;
        };
        store.TL_endSRCH = []() -> std::int16_t {
            ++endCalls;
            return TL_OK;
        };
        store.TL_openGroup = [](std::uint16_t) -> std::int16_t {
            // A failed open is not counted, so a close after it would drive openGroups below zero.
            if (groupOpenResult == TL_OK) ++openGroups;
            return groupOpenResult;
        };
        store.TL_readGroupData = [](GroupRecord*, GroupStamp*) { return groupReadResult; };
        store.TL_closeGroup = []() -> std::int16_t {
            --openGroups;
            return TL_OK;
        };
        return store;
    }
};

TEST(FindEntries, AnEntryMatchingInSeveralFieldsIsListedOnce) {
    core::StoreApi store = FakeStore::api();
    FakeStore::records = {summary(1, "Acme", "acme", "ACME Ltd", "acme memo"), summary(2, "Other", "other"),
                          summary(16385, "ACME group", "acme")};
    // Entry 1 matches in its name, reading, company and memo but is listed once; the group matches
    // by its name; the ids keep the enumeration order.
    SearchOutcome outcome = findEntries(store, u"acme", {});
    EXPECT_FALSE(outcome.failed());
    EXPECT_EQ(outcome.ids, (std::vector<std::uint16_t>{1, 16385}));
    EXPECT_EQ(FakeStore::endCalls, 1);
    EXPECT_EQ(FakeStore::openGroups, 0);
}

TEST(FindEntries, AFailedReadStillEndsTheEnumeration) {
    core::StoreApi store = FakeStore::api();
    FakeStore::records = {summary(1, "Acme", ""), summary(2, "Acme 2", ""), summary(3, "Acme 3", "")};
    // The first read succeeds and the second fails.
    FakeStore::failReadAt = 1;
    SearchOutcome outcome = findEntries(store, u"acme", {});
    EXPECT_EQ(outcome.failedStep, SearchStep::Read);
    EXPECT_EQ(FakeStore::endCalls, 1);  // without it every later fill and import fails
}

TEST(FindEntries, GroupFailuresNameTheirStepAndCloseTheGroup) {
    struct Case {
        std::int16_t open, read;
        SearchStep step;
    };
    // One case fails the open and one fails the read; after a successful open, the failed read
    // must still close the group.
    for (Case c :
         {Case{TL_ERR_GENERAL, TL_OK, SearchStep::OpenGroup}, Case{TL_OK, TL_ERR_GENERAL, SearchStep::ReadGroup}}) {
        core::StoreApi store = FakeStore::api();
        FakeStore::records = {summary(16385, "Team", "")};
        FakeStore::groupOpenResult = c.open;
        FakeStore::groupReadResult = c.read;
        SearchOutcome outcome = findEntries(store, u"team", {});
        EXPECT_EQ(outcome.failedStep, c.step);
        // Although the group's name matches, a failure in a group step leaves no ids.
        EXPECT_TRUE(outcome.ids.empty());
        EXPECT_EQ(FakeStore::openGroups, 0);
        EXPECT_EQ(FakeStore::endCalls, 1);
    }
}

// The linked store, bound as the editor binds the loaded one.
core::StoreApi linkedStore() {
    core::StoreApi store;
#define ZENTORIX_STORE_FUNCTION(name) store.name = &::name;
#include "zentorix/store_functions.inc"
#undef ZENTORIX_STORE_FUNCTION
    return store;
}

// A plain function, because the store table holds function pointers.
std::int16_t failingRead(EntrySummary*) {
    return TL_ERR_GENERAL;
}

TEST(FindEntries, TheStoreEnumeratesAgainAfterAFailedSearch) {
    test_support::ScratchDir scratch;
    std::string path = scratch.path() + "/find.kdt2";
    ASSERT_EQ(TL_createDataBase(path.c_str()), TL_OK);
    ASSERT_TRUE(test_support::fillOpenStore(20, 2, 3));
    core::StoreApi store = linkedStore();
    // The copy shares every function except the read, so the failed search runs against the same
    // open database.
    core::StoreApi broken = store;
    broken.TL_readSrchData = failingRead;
    EXPECT_EQ(findEntries(broken, u"a", {}).failedStep, SearchStep::Read);

    // The next search walks the whole store again and finds the first entry by its name.
    KojinRecord first = test_support::makeIndividual(0);
    // The name may fill its array without a NUL, so strnlen is bounded by the field size before
    // decoding from the code page.
    std::u16string name =
        platform::decodeFromCodePage(std::string_view(first.name, ::strnlen(first.name, sizeof first.name))).text;
    SearchOutcome again = findEntries(store, name, {});
    EXPECT_FALSE(again.failed());
    EXPECT_FALSE(again.ids.empty());
    std::uint16_t total = 0;
    // A direct enumeration after both searches begins and reports all 22 stored records, so
    // neither search left it open.
    ASSERT_EQ(TL_beginSRCH(&total), TL_OK);
    EXPECT_EQ(total, 22);
    EXPECT_EQ(TL_endSRCH(), TL_OK);
    EXPECT_EQ(TL_closeDataBase(1, 0x5100), TL_OK);
}

}  // namespace
