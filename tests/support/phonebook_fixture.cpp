/*
 * Builds phonebook content that depends only on an entry index and writes it through the store's C
 * interface. makeIndividual and makeGroup derive every field from the index by modular arithmetic
 * over the name tables, so the same index always gives the same record, and put fits each text
 * into its fixed field on character boundaries. groupMembers turns a group index into 1-based
 * write positions, which fillOpenStore maps onto the ids the store returned. buildFullPhonebook
 * wraps the fill in create and save, and closes with 1 instead of saving when a step fails.
 */
#include "zentorix/test_support/phonebook_fixture.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "japanese_names.h"

namespace zentorix::test_support {

namespace {

// Copies as much of text as fits, never leaving half of a double-byte
// character at the end.
template <std::size_t N>
void put(char (&field)[N], std::string_view text) {
    std::size_t length = 0;
    while (length < text.size()) {
        const auto byte = static_cast<unsigned char>(text[length]);
        // CP932 lead bytes are 0x81–0x9F and 0xE0–0xFC, so a lead byte moves two bytes at once.
        // For a 4-byte field holding "A" followed by two double-byte characters, the lengths are
        // 1, then 3, then 5, which is more than 3, so the copy stops after 3 bytes. The second
        // test also drops a lead byte that has no trail byte.
        const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        const std::size_t step = lead ? 2 : 1;
        if (length + step > N - 1 || length + step > text.size()) break;
        length += step;
    }
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...) {
    char buffer[256];
    std::va_list args;
    va_start(args, pattern);
    // vsnprintf returns the length the text would have had, not the length written. Clamping it to
    // 255 keeps the string inside the buffer when the text was cut, and a negative result (an
    // error) gives an empty string.
    const int n = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

const char* reading(const NamePart& part, int spelling) {
    // makeIndividual passes index / 2, so pairs of entries share a spelling and the three kana
    // forms take turns. This spreads the readings over all tabs.
    switch (spelling % 3) {
        case 0:
            return part.halfKana;
        case 1:
            return part.fullKana;
        default:
            return part.hiragana;
    }
}

// Sealed passwords are base64 text to the store; any such text will do.
std::string sealedLooking(int seed, std::size_t length) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // The seed is scrambled once, then a linear congruential step makes each character. Bits from
    // 16 up are used because the low bits of such a generator repeat in short cycles. A length of
    // 120 gives 122 characters with the "==" tail, and put then cuts that to the field.
    unsigned value = static_cast<unsigned>(seed) * 2654435761u + 12345u;
    for (std::size_t i = 0; i < length; ++i) {
        value = value * 1103515245u + 12345u;
        text += kAlphabet[(value >> 16) % 64];
    }
    return text + "==";
}

const char* const kAreaCodes[] = {"03", "06", "052", "011", "092", "045", "075", "022"};

}  // namespace

KojinRecord makeIndividual(int index) {
    KojinRecord record{};
    record.regYear = static_cast<uint16_t>(2015 + index % 10);
    // The month goes in the high byte and the day in the low byte. For index 30 this is month 7
    // and day 3, so 7 * 256 + 3 = 1795.
    record.regMonthDay = static_cast<uint16_t>((1 + index % 12) * 256 + 1 + index % 28);

    const NamePart& company = companies[static_cast<std::size_t>(index / 3) % companies.size()];
    const char* department = departments[static_cast<std::size_t>(index / 7) % departments.size()];
    const int spelling = index / 2;
    // This case is checked first, so it wins over the company case. For example, index 349 meets
    // both 349 % 50 == 49 and 349 % 7 == 6, and becomes a Latin entry.
    if (index % 50 == 49) {
        // Latin names land on the "other" tab.
        put(record.name, format("Entry %d Smith", index));
        put(record.reading, format("SMITH ENTRY %d", index));
        put(record.affiliation, "Example Trading Ltd.");
    } else if (index % 7 == 6) {
        put(record.name, std::string(company.text) + department);
        put(record.reading, reading(company, spelling));
        put(record.affiliation, company.text);
    } else {
        const NamePart& surname = surnames[static_cast<std::size_t>(index) % surnames.size()];
        // Dividing by the surname count makes the given name change only after every surname has
        // been used. This gives distinct name pairs up to surnames.size() * givenNames.size().
        const NamePart& given = givenNames[static_cast<std::size_t>(index / surnames.size()) % givenNames.size()];
        put(record.name, std::string(surname.text) + fullWidthSpace + given.text);
        const char* gap = spelling % 3 == 0 ? " " : fullWidthSpace;
        put(record.reading, std::string(reading(surname, spelling)) + gap + reading(given, spelling));
        put(record.affiliation, std::string(company.text) + " " + department);
    }

    const char* area = kAreaCodes[static_cast<std::size_t>(index) % std::size(kAreaCodes)];
    if (index % 25 == 3) {
        record.addressType = 1;
        if (index % 2 == 0) {
            put(record.faxNumber, format("192.168.%d.%d", (index / 250) % 256, index % 250 + 1));
        } else {
            put(record.faxNumber, format("fax%05d@ipfax.example.co.jp", index));
        }
    } else {
        // Numbers of the Japanese plan (ten digits with the trunk 0), each
        // one different: (index * 37) % 10000 alone differs between entries.
        if (std::strlen(area) == 2) {
            // With area "03" and index 5, this gives 03-1005-0185, ten digits. Three-digit area
            // codes use a 3-digit middle part so the total stays at ten.
            put(record.faxNumber, format("%s-%04d-%04d", area, 1000 + index % 9000, (index * 37) % 10000));
        } else {
            put(record.faxNumber, format("%s-%03d-%04d", area, 200 + index % 200, (index * 37) % 10000));
        }
    }
    put(record.telNumber, format("%s-%04d-%04d", area, 2000 + index % 8000, (index * 53) % 10000));
    if (index % 5 == 0) put(record.speedDial, format("%03d", index % 1000));
    put(record.email, format("user%05d@example.co.jp", index));
    if (index % 3 == 0) put(record.memo, memos[static_cast<std::size_t>(index / 3) % memos.size()]);
    if (index % 10 == 0) {
        put(record.fCode, format("%04d", index % 10000));
        put(record.pCode, sealedLooking(index, 120));
    }
    if (index % 20 == 0) {
        put(record.boxId, format("%02d", index % 100));
        put(record.boxPassword, sealedLooking(index + 1, 120));
    }
    if (index % 200 == 0) {
        put(record.relayId, format("R%04d", index));
        put(record.broadcastNumbers, "001,002,003");
    }
    record.lineType = static_cast<uint8_t>(index % 3);
    // Remainders 0–4 of 11 map to lists 1–5, so 5 of every 11 entries are favourites.
    record.favourite = static_cast<uint8_t>(index % 11 < 5 ? index % 11 + 1 : 0);
    record.commMode = static_cast<uint8_t>(index % 4);
    record.detailKind = static_cast<uint8_t>(index % 3);
    record.relayPrint = static_cast<uint8_t>(index % 2);
    return record;
}

GroupRecord makeGroup(int index) {
    GroupRecord record{};
    record.regYear = 2020;
    record.regMonthDay = static_cast<uint16_t>((1 + index % 12) * 256 + 1 + index % 28);
    const NamePart& company = companies[static_cast<std::size_t>(index) % companies.size()];
    const char* department = departments[static_cast<std::size_t>(index / companies.size()) % departments.size()];
    put(record.name, std::string(company.text) + department + format("%d", index + 1));
    put(record.reading, std::string(reading(company, index)) + format(" %04d", index + 1));
    record.favourite = static_cast<uint8_t>(index % 13 < 5 ? index % 13 + 1 : 0);
    return record;
}

int hubEntryCount(int individuals) {
    // One tenth of the entries, rounded up and at least 1. For example, 3000 entries give 300 and
    // 5 entries give 1.
    return std::max(1, (individuals + 9) / 10);
}

std::vector<uint16_t> groupMembers(int groupIndex, int individuals, int membersPerGroup) {
    std::vector<uint16_t> members;
    if (individuals <= 0 || membersPerGroup <= 0) return members;
    const int hub = std::min(hubEntryCount(individuals), individuals);
    const int others = individuals - hub;
    // When every entry is in the hub, the whole group comes from it. With 3000 entries and 50
    // members per group, the hub holds 300 entries, so 10 members come from the hub and 40 from
    // the others. Group 2 then gets positions 21–30 and 381–420.
    const int fromHub = std::min(membersPerGroup / 5 + (others == 0 ? membersPerGroup : 0), hub);
    const int fromOthers = std::min(membersPerGroup - fromHub, others);
    // Consecutive positions modulo the pool size are distinct within a group.
    for (int k = 0; k < fromHub; ++k) {
        members.push_back(static_cast<uint16_t>(1 + (groupIndex * fromHub + k) % hub));
    }
    for (int k = 0; k < fromOthers; ++k) {
        members.push_back(static_cast<uint16_t>(hub + 1 + (groupIndex * fromOthers + k) % others));
    }
    return members;
}

bool fillOpenStore(int individuals, int groups, int membersPerGroup) {
    std::vector<uint16_t> ids;
    ids.reserve(static_cast<std::size_t>(individuals));
    for (int i = 0; i < individuals; ++i) {
        const KojinRecord record = makeIndividual(i);
        uint16_t id = 0;
        if (TL_writeKojin(&record, &id, 0xFFFF, 0) != TL_OK) return false;
        ids.push_back(id);
    }
    for (int g = 0; g < groups; ++g) {
        const GroupRecord record = makeGroup(g);
        std::vector<uint16_t> members = groupMembers(g, individuals, membersPerGroup);
        // Positions count entries in the order they were written, so ids[position - 1] gives the
        // id the store really assigned, even when those ids are not 1..n.
        for (uint16_t& member : members) member = ids[member - 1u];
        uint16_t id = 0;
        if (TL_writeGroup(&record, &id, static_cast<uint16_t>(members.size()), members.data(), kWriterVersion, 0, 0) !=
            TL_OK) {
            return false;
        }
    }
    return true;
}

bool buildFullPhonebook(const std::string& path, int individuals, int groups, int membersPerGroup) {
    if (TL_createDataBase(path.c_str()) != TL_OK) return false;
    if (!fillOpenStore(individuals, groups, membersPerGroup)) {
        TL_closeDataBase(1, kWriterVersion);
        return false;
    }
    if (TL_closeDataBase(0, kWriterVersion) == TL_OK) return true;
    // A failed save still closes the store with 1, so no store is left open when this returns
    // false.
    TL_closeDataBase(1, kWriterVersion);
    return false;
}

}  // namespace zentorix::test_support
