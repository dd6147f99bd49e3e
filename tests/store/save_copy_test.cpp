// A save copies a record as bytes only when laying it out again would give
// the same bytes: the quick check must agree with the encoder on every record.
#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "front_part.h"
#include "group_codec.h"
#include "kojin_codec.h"
#include "store_test_support.h"
#include "text_rules.h"

namespace storetest {
namespace {

using namespace zentorix::store;

// What a save writes for an entry, or nothing when it refuses the record.
std::optional<Bytes> savedEntry(std::span<const uint8_t> record, KojinLayout layout) {
    // Follows a save's refusal rules: an empty record, a kind other than the two entry kinds or a
    // record decodeKojin rejects gives no output. Six texts lose a trailing half character before
    // the encoder lays the record out.
    StoredKojin k;
    if (record.empty() || (record[0] != kIndividual && record[0] != kIndividualIp) || !decodeKojin(record, k)) {
        return std::nullopt;
    }
    for (std::string_view* text : {&k.name, &k.reading, &k.affiliation, &k.telNumber, &k.email, &k.memo}) {
        *text = withoutTrailingHalf(*text);
    }
    return encodeKojin(k, layout);
}

// Texts that a save keeps, cuts (a lone lead byte at the end) or changes (TAB).
std::string randomText(std::mt19937& random) {
    // Up to two pieces are joined, so empty texts, repeated pieces and a lone lead byte followed
    // by another piece all occur.
    static const std::vector<std::string> kPieces = {"", "a", "Tanaka", "\x83\x5e", "\x83", "x\t", "03-1234"};
    std::string text;
    for (int n = std::uniform_int_distribution<int>(0, 2)(random); n > 0; --n) {
        text += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)];
    }
    return text;
}

Bytes randomEntry(std::mt19937& random) {
    KojinBytes k;
    // Each of the three layouts is equally likely; kind is 3 one time in four and 1 otherwise.
    const int parts = std::uniform_int_distribution<int>(0, 2)(random);
    k.parts = parts == 0 ? KojinBytes::Parts::None : parts == 1 ? KojinBytes::Parts::Extension
                                                                : KojinBytes::Parts::ExtensionAndIp;
    static const char* const kCodes[] = {"0200", "0300", "0400"};
    k.code = kCodes[std::uniform_int_distribution<int>(0, 2)(random)];
    k.kind = random() % 4 == 0 ? 3 : 1;
    k.addressType = static_cast<uint8_t>(random() % 2);
    k.lineType = static_cast<uint8_t>(random() % 3);
    for (std::string* text : {&k.name, &k.reading, &k.affiliation, &k.fax, &k.ip, &k.tel, &k.email, &k.memo,
                              &k.speedDial, &k.fCode, &k.pCode, &k.relayId}) {
        *text = randomText(random);
    }
    return k.build();
}

// A record, laid out again once (so often already as a save writes it), then
// perhaps one byte changed.
Bytes candidate(std::mt19937& random, Bytes record, const std::function<std::optional<Bytes>(const Bytes&)>& save) {
    // Half the time the record is replaced by its saved form when the save accepts it, so records
    // that save unchanged are common. A third of the time one byte is then overwritten with one of
    // the listed values.
    if (random() % 2 == 0) {
        if (auto saved = save(record)) record = *saved;
    }
    if (!record.empty() && random() % 3 == 0) {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, record.size() - 1)(random);
        static const uint8_t kBytes[] = {0, 1, 2, 9, 0x30, 0x39, 0x43, 0x44, 0x83, 0xFF};
        record[at] = kBytes[random() % std::size(kBytes)];
    }
    return record;
}

TEST(SaveCopy, EntryCheckAgreesWithTheEncoder) {
    // The fixed seed makes a failing case index repeatable. Both layouts draw from one generator,
    // so the second layout's cases depend on how many draws the first made.
    std::mt19937 random(20240517);
    int unchanged = 0;
    int changed = 0;
    for (const KojinLayout layout : {KojinLayout::SaveWithIp, KojinLayout::SaveWithoutIp}) {
        const auto save = [&](const Bytes& r) { return savedEntry(r, layout); };
        for (int i = 0; i < 20000; ++i) {
            const Bytes record = candidate(random, randomEntry(random), save);
            const std::optional<Bytes> saved = save(record);
            if (!saved) continue;  // a save refuses it before the check is asked
            const bool same = *saved == record;
            // The quick check must answer unchanged exactly when the encoder reproduces the record
            // byte for byte.
            ASSERT_EQ(savesUnchanged(record, layout), same) << "case " << i;
            ++(same ? unchanged : changed);
        }
    }
    // Both outcomes must be common, so neither answer of savesUnchanged goes untested.
    EXPECT_GT(unchanged, 5000);
    EXPECT_GT(changed, 5000);
}

std::optional<Bytes> savedGroup(const Bytes& record, const std::vector<Slot>& individuals) {
    StoredGroup g;
    if (record.empty() || record[0] != kGroup || !decodeGroup(record, g)) return std::nullopt;
    // A fresh scratch per call keeps this reference rebuild apart from the scratch the check below
    // reuses.
    GroupRebuildScratch scratch;
    Bytes out;
    rebuildGroupForSave(g, 0x5100, false, individuals, scratch, out);
    return out;
}

TEST(SaveCopy, GroupCheckAgreesWithTheRebuild) {
    std::mt19937 random(7);
    // Entries 1..60 exist, except every seventh.
    std::vector<Slot> individuals(kSlotCount);
    // Ids 7, 14, ..., 56 are free. Members are drawn from 0 to 61, so id 0, the free ids and id
    // 61, whose slot is left as constructed, all appear beside live entries.
    for (int id = 1; id <= 60; ++id) individuals[id - 1].kind = id % 7 == 0 ? kFree : kIndividual;
    const auto save = [&](const Bytes& r) { return savedGroup(r, individuals); };
    int unchanged = 0;
    int changed = 0;
    // One scratch serves every check, so the final count can show that none of its marks are left
    // set.
    GroupRebuildScratch scratch;
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint16_t> members;
        const int count = std::uniform_int_distribution<int>(0, 55)(random);
        for (int m = 0; m < count; ++m) members.push_back(static_cast<uint16_t>(random() % 62));
        if (random() % 2 == 0) members.push_back(0);
        const uint16_t cleared = random() % 4 == 0 ? 1 : 0;
        // cleared is capped by the member count: 5 members with cleared 1 give live 4, while no
        // members give live 0 and cleared 0.
        const auto live = static_cast<uint16_t>(members.size() - std::min<std::size_t>(cleared, members.size()));
        Bytes tail;
        const int stamp = static_cast<int>(random() % 4);
        if (stamp == 1) tail = stampBytes(0x5100, 0);
        if (stamp == 2) tail = stampBytes(0x5100, 1);
        if (stamp == 3) tail = stampBytes(0x4000, 0);  // too old a writer: not valid
        const uint16_t year = random() % 2 == 0 ? 2003 : 2010;
        const Bytes record =
            candidate(random,
                      groupBytes(year, members, live, static_cast<uint16_t>(members.size() - live),
                                 randomText(random), randomText(random), tail),
                      save);
        const std::optional<Bytes> saved = save(record);
        if (!saved) continue;
        StoredGroup g;
        // The save accepted the record, so it must decode; the check takes the decoded group.
        ASSERT_TRUE(decodeGroup(record, g));
        const bool same = *saved == record;
        ASSERT_EQ(savesUnchanged(record, g, individuals, scratch), same) << "case " << i;
        ++(same ? unchanged : changed);
    }
    EXPECT_GT(unchanged, 3000);
    EXPECT_GT(changed, 3000);
    EXPECT_EQ(std::count(scratch.taken.begin(), scratch.taken.end(), 1), 0) << "the scratch is left clean";
}

}  // namespace
}  // namespace storetest
