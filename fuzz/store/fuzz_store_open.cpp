// Opens arbitrary bytes as a phonebook, salvages what can be read when the
// file is damaged, and drives every reader of the store over them:
// enumeration, entries, groups, tags, favourites, the sequential reader and
// the CSV writer; edits groups in place, saves, and the saved file must open
// again.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "zentorix/store.h"

namespace {

constexpr uint16_t kWriterVersion = 0x5100;
constexpr int kFirstGroupId = TL_GROUP_ID_BASE + 1;
constexpr int kLastGroupId = TL_GROUP_ID_BASE + TL_MAX_INDIVIDUALS;
// A stored group never holds more member slots than its u16 length allows.
constexpr std::size_t kMemberBufferSize = 65536;
constexpr int kMaxMemberCalls = 12000;

// One private folder per process; TMPDIR points at it so the store's working
// copies and temporary files land there too. Removed at exit.
const std::string& workDir() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fuzz-store-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        ::setenv("TMPDIR", pattern.c_str(), 1);
        return pattern;
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(workDir(), ignored);
        });
        return true;
    }();
    (void)cleanup;
    return dir;
}

bool writeInput(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

void walkSummaries() {
    uint16_t total = 0;
    if (TL_beginSRCH(&total) != TL_OK) return;
    EntrySummary summary{};
    for (int i = 0; i <= total && TL_readSrchData(&summary) == TL_OK; ++i) {
    }
    TL_endSRCH();
}

// An entry that some group names, for the edits before the save.
struct Membership {
    uint16_t group = 0;
    uint16_t member = 0;
};

// The group table, first asked what it needs and then given exactly that.
void readGroupTable() {
    uint16_t rows = 0;
    uint32_t members = 0;
    TL_readGroupTable(nullptr, 0, &rows, nullptr, nullptr, 0, &members);
    std::vector<GroupTableRow> table(rows);
    std::vector<uint16_t> ids(members);
    std::vector<int16_t> results(members);
    TL_readGroupTable(table.data(), rows, &rows, ids.data(), results.data(), members, &members);
}

Membership readEntriesAndGroups() {
    Membership found;
    KojinRecord record{};
    for (int id = 0; id <= TL_MAX_INDIVIDUALS + 1; ++id) {
        TL_readKojin(&record, static_cast<uint16_t>(id));
        TL_IsDeletedIndex(static_cast<uint16_t>(id));
    }
    GroupRecord group{};
    GroupStamp stamp{};
    EntrySummary member{};
    for (int id = TL_GROUP_ID_BASE; id <= kLastGroupId + 1; ++id) {
        if (TL_openGroup(static_cast<uint16_t>(id)) != TL_OK) continue;
        TL_readGroupData(&group, &stamp);
        TL_readGroupData(&group, nullptr);
        // A bad slot id answers -4 without moving on; a readable group of
        // 20,161 bytes holds about 10,000 slots.
        int badInARow = 0;
        for (int i = 0; i < kMaxMemberCalls && badInARow < 8; ++i) {
            const int16_t result = TL_readGroupMember(&member);
            if (result == TL_ERR_GENERAL) break;
            if (result == TL_OK && found.group == 0) found = {static_cast<uint16_t>(id), member.entryId};
            badInARow = result == TL_ERR_MISSING_MEMBER ? badInARow + 1 : 0;
        }
        TL_closeGroup();
    }
    readGroupTable();
    return found;
}

// The in-place edits of group records and the favourites block, on
// whatever the file held.
void editBeforeSave(const Membership& found) {
    std::vector<char> names(TL_FAVOURITE_NAME_SIZE * TL_FAVOURITE_COUNT);
    if (TL_readOkonomi(0, names.data()) == TL_OK) TL_writeOkonomi(0, names.data());
    if (found.group == 0) return;
    TL_DelMemberInGroup(found.member, found.group);
    TL_delKojin(found.member);
}

void walkTags() {
    // Every tab and list takes the same path: a few of each, the mixed form and
    // refused ones (each opening scans the whole index).
    static const uint8_t kTags[] = {1, 6, 11, 0x10, 0x50, 0x33, 0, 12, 0x60};
    EntrySummary summary{};
    for (uint8_t tag : kTags) {
        if (TL_openTag(tag) != TL_OK) continue;
        uint16_t count = 0;
        TL_readTagWeightCount(tag, &count);
        for (int i = 0; i <= count && TL_readTagData(&summary, tag) == TL_OK; ++i) {
        }
        TL_closeTag();
    }
    // Exactly the 80 bytes the interface promises, so an overrun shows.
    std::vector<char> names(TL_FAVOURITE_NAME_SIZE * TL_FAVOURITE_COUNT);
    for (uint16_t number = 0; number <= 6; ++number) TL_readOkonomi(number, names.data());
}

void writeSortedCsv(const std::string& path) {
    std::vector<uint16_t> individuals(TL_MAX_INDIVIDUALS);
    std::vector<uint16_t> groups(TL_MAX_GROUPS);
    for (int i = 0; i < TL_MAX_INDIVIDUALS; ++i) individuals[i] = static_cast<uint16_t>(i + 1);
    for (int i = 0; i < TL_MAX_GROUPS; ++i) groups[i] = static_cast<uint16_t>(kFirstGroupId + i);
    TL_CSVSortWrite(path.c_str(), individuals.data(), groups.data(), "header\r\n");
}

void readSequentially(const std::string& path) {
    uint16_t individuals = 0, groups = 0;
    if (TL_seqOpen(path.c_str(), &individuals, &groups) != TL_OK) return;
    // A header may promise more than the file holds: a few misses in a row
    // end each walk, as every miss scans the whole index.
    constexpr int kMissesInARow = 4;
    KojinRecord record{};
    uint16_t slot = 0;
    for (int n = 1, misses = 0; n <= individuals + 1 && n <= TL_MAX_INDIVIDUALS && misses < kMissesInARow; ++n) {
        misses = TL_seqReadKjn(0, static_cast<uint16_t>(n), &record, &slot) == TL_OK ? 0 : misses + 1;
    }
    static std::vector<uint16_t> members(kMemberBufferSize + 1);
    GroupRecord group{};
    GroupStamp stamp{};
    for (int n = 1, misses = 0; n <= groups + 1 && n <= TL_MAX_GROUPS && misses < kMissesInARow; ++n) {
        const int16_t result =
            TL_seqReadGrp(0, static_cast<uint16_t>(n), &group, members.data(), n % 2 == 0 ? &stamp : nullptr);
        misses = result == TL_OK ? 0 : misses + 1;
    }
    TL_seqClose(0);
}

// A damaged file salvaged: what is left must be sound and must save under
// a new name, and that file must open sound again.
void salvage(const std::string& path, const std::string& saved) {
    if (TL_openDataBase(path.c_str()) != TL_OK) return;
    StoreDamage damage{};
    if (TL_checkDataBase(&damage) != 1) {
        if (TL_closeDataBase(1, kWriterVersion) != TL_OK) std::abort();
        return;
    }
    if (damage.unreadableIndividuals > damage.individuals || damage.unreadableGroups > damage.groups) std::abort();
    if (TL_salvageDataBase() != TL_OK || TL_checkDataBase(nullptr) != 0) std::abort();
    walkSummaries();
    if (TL_closeAndFileName(saved.c_str(), 1, kWriterVersion) != TL_OK) std::abort();
    if (TL_openDataBase(saved.c_str()) != TL_OK || TL_checkDataBase(nullptr) != 0) std::abort();
    if (TL_closeDataBase(1, kWriterVersion) != TL_OK) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = workDir() + "/input.kdt2";
    const std::string csv = workDir() + "/sorted.csv";
    if (!writeInput(path, data, size)) std::abort();

    readSequentially(path);
    salvage(path, workDir() + "/salvaged.kdt2");
    if (TL_openDataBase(path.c_str()) != TL_OK) return 0;
    uint16_t version = 0, individuals = 0, groups = 0, ipFax = 0;
    TL_getFileVersion(&version);
    TL_readDataCount(&individuals, &groups, &ipFax);
    walkSummaries();
    const Membership found = readEntriesAndGroups();
    walkTags();
    writeSortedCsv(csv);
    readSequentially(path);

    TL_setWriteFlag();
    editBeforeSave(found);
    if (TL_closeDataBase(0, kWriterVersion) != TL_OK) {
        // A malformed record may stop the save; the store must still close.
        if (TL_closeDataBase(1, kWriterVersion) != TL_OK) std::abort();
        return 0;
    }
    // Whatever the store saved, it must be able to open again.
    if (TL_openDataBase(path.c_str()) != TL_OK) std::abort();
    walkSummaries();
    if (TL_closeDataBase(1, kWriterVersion) != TL_OK) std::abort();
    return 0;
}
