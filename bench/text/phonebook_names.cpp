/*
 * Builds a fixed table of phonebook rows for the text benchmarks from four small name tables: each
 * row is a personal name, a Japanese company or a Latin company, with its reading and a speed-dial
 * number. All choices come from one seeded std::mt19937, drawn in a fixed order per row, so with a
 * given standard library every run gets the same table. Some readings and numbers are then passed
 * through mapText to vary their width and script.
 */
#include "phonebook_names.h"

#include <random>

#include "zentorix/platform/text_mapping.h"

namespace {

// One name piece: its kanji form and its kana reading, joined with another piece to make a row.
struct NamePart {
    const char16_t* kanji;
    const char16_t* kana;  // hiragana
};

// The last entry's first character lies outside the Basic Multilingual Plane, so its kanji takes a
// surrogate pair in UTF-16.
constexpr NamePart kFamilies[] = {
    {u"佐藤", u"さとう"},   {u"鈴木", u"すずき"},     {u"高橋", u"たかはし"}, {u"田中", u"たなか"},
    {u"伊藤", u"いとう"},   {u"渡辺", u"わたなべ"},   {u"山本", u"やまもと"}, {u"中村", u"なかむら"},
    {u"小林", u"こばやし"}, {u"加藤", u"かとう"},     {u"吉田", u"よしだ"},   {u"山田", u"やまだ"},
    {u"佐々木", u"ささき"}, {u"山口", u"やまぐち"},   {u"松本", u"まつもと"}, {u"井上", u"いのうえ"},
    {u"木村", u"きむら"},   {u"林", u"はやし"},       {u"斎藤", u"さいとう"}, {u"清水", u"しみず"},
    {u"山崎", u"やまざき"}, {u"森", u"もり"},         {u"池田", u"いけだ"},   {u"橋本", u"はしもと"},
    {u"阿部", u"あべ"},     {u"石川", u"いしかわ"},   {u"前田", u"まえだ"},   {u"藤田", u"ふじた"},
    {u"後藤", u"ごとう"},   {u"長谷川", u"はせがわ"}, {u"近藤", u"こんどう"}, {u"𠮷田", u"よしだ"},
};

constexpr NamePart kGivenNames[] = {
    {u"太郎", u"たろう"},   {u"花子", u"はなこ"},   {u"大輔", u"だいすけ"}, {u"由美子", u"ゆみこ"},
    {u"健一", u"けんいち"}, {u"美咲", u"みさき"},   {u"翔太", u"しょうた"}, {u"陽子", u"ようこ"},
    {u"誠", u"まこと"},     {u"恵", u"めぐみ"},     {u"拓也", u"たくや"},   {u"直美", u"なおみ"},
    {u"浩二", u"こうじ"},   {u"愛", u"あい"},       {u"隆", u"たかし"},     {u"久美子", u"くみこ"},
    {u"修", u"おさむ"},     {u"真由美", u"まゆみ"}, {u"亮", u"りょう"},     {u"智子", u"ともこ"},
};

constexpr NamePart kCompanyKinds[] = {
    {u"商事", u"しょうじ"}, {u"製作所", u"せいさくしょ"}, {u"工業", u"こうぎょう"},
    {u"物産", u"ぶっさん"}, {u"建設", u"けんせつ"},       {u"電機", u"でんき"},
};

// A company written in Latin letters, some of them full-width, with a katakana reading instead of
// a hiragana one.
struct LatinCompany {
    const char16_t* name;
    const char16_t* kana;  // katakana
};

constexpr LatinCompany kLatinCompanies[] = {
    {u"Northwind Trading Co., Ltd.", u"ノースウィンド　トレーディング"},
    {u"Globex Corporation", u"グローベックス"},
    {u"Blue Harbor Logistics", u"ブルーハーバー　ロジスティクス"},
    {u"Kitewood Systems K.K.", u"カイトウッド　システムズ"},
    {u"ＡＢＣ Ｃｏｎｓｕｌｔｉｎｇ", u"エービーシー　コンサルティング"},
    {u"Silverline Foods", u"シルバーライン　フーズ"},
    {u"Orchid Medical", u"オーキッド　メディカル"},
    {u"Redstone Engineering", u"レッドストーン　エンジニアリング"},
};

}  // namespace

std::vector<PhonebookRow> makePhonebookRows(std::size_t count) {
    using zentorix::platform::TextMap;
    // A fixed seed keeps the table the same across runs, so timings compare like with like; any
    // added or removed draw in the loop shifts every later row.
    std::mt19937 random(20240601);
    // Draws uniformly from 0 to size - 1; every size passed here is a nonzero constant or table
    // length.
    auto pick = [&random](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
    std::vector<PhonebookRow> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        PhonebookRow row;
        // 0–74 gives a person (75%), 75–89 a Japanese company (15%), 90–99 a Latin company (10%).
        const std::size_t kind = pick(100);
        if (kind < 75) {
            const NamePart& family = kFamilies[pick(std::size(kFamilies))];
            const NamePart& given = kGivenNames[pick(std::size(kGivenNames))];
            // The name joins family and given name with an ideographic space, while the reading
            // joins them with an ASCII space.
            row.name = std::u16string(family.kanji) + u"　" + given.kanji;
            row.reading = std::u16string(family.kana) + u" " + given.kana;
        } else if (kind < 90) {
            const NamePart& family = kFamilies[pick(std::size(kFamilies))];
            const NamePart& company = kCompanyKinds[pick(std::size(kCompanyKinds))];
            row.name = u"株式会社" + std::u16string(family.kanji) + company.kanji;
            row.reading = std::u16string(family.kana) + company.kana;
        } else {
            const LatinCompany& company = kLatinCompanies[pick(std::size(kLatinCompanies))];
            row.name = company.name;
            row.reading = company.kana;
        }
        // Readings typed on older devices arrive in half-width katakana.
        const std::size_t style = pick(10);
        // 0–1 (20%) turns the reading into half-width katakana, 2–3 (20%) into full-width
        // katakana, and 4–9 keep it as stored; Latin readings are already katakana, so only the
        // half-width case changes them.
        if (style < 2) {
            row.reading = zentorix::platform::mapText(row.reading, TextMap::Katakana | TextMap::HalfWidth);
        } else if (style < 4) {
            row.reading = zentorix::platform::mapText(row.reading, TextMap::Katakana);
        }
        // Only the last three digits are kept, without leading zeros: 12345 gives "345" and 1007
        // gives "7".
        const std::size_t dial = pick(100000);
        for (char c : std::to_string(dial % 1000)) row.speedDial.push_back(static_cast<char16_t>(c));
        // About one row in seven gets full-width digits, e.g. 1001 (7 × 143) becomes full-width
        // "1".
        if (dial % 7 == 0) row.speedDial = zentorix::platform::mapText(row.speedDial, TextMap::FullWidth);
        rows.push_back(std::move(row));
    }
    return rows;
}
