#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "zentorix/core/entry/field_rules.h"
#include "zentorix/interchange/bfd/bfd_exchange.h"
#include "zentorix/interchange/bfd/bfd_format.h"
#include "zentorix/interchange/csv/csv_import.h"
#include "zentorix/interchange/csv/row_check.h"
#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/platform/safe_replace.h"

namespace zentorix::interchange::bfd {

namespace {

using phonebook_import::AddOutcome;
using phonebook_import::AddResult;
using phonebook_import::ImportTarget;
using phonebook_import::ImportTargetOptions;
using phonebook_import::MemberList;
using phonebook_import::PasswordOutcome;
using phonebook_import::targetOptionsOf;
using phonebook_import::PasswordPolicy;

constexpr int kStepWriteEntry = 62;
constexpr int kStepWriteGroup = 68;
constexpr int kStepPrepareGroups = 39;

// The file carries a name cut to 30 bytes and a fax number, nothing of the
// reading, the company as a key, or the address type: entries are compared
// on what survives a round trip through the format, so re-importing our own
// export adds nothing.
csv::IndividualKey carriedKey(csv::IndividualKey key, int codePage) {
    key.name = std::string(platform::cutToByteLimit(key.name, kExportNameLimit, codePage));
    key.faxNumber = std::string(platform::cutToByteLimit(key.faxNumber, kExportFaxLimit, codePage));
    key.reading.clear();
    key.affiliation.clear();
    key.addressType = 0;
    return key;
}

// Groups as the file carries them: the name cut to 31 bytes and the members.
// A group of the file whose cut name and members equal a group's of the
// phonebook (or one added before from the file) is that group.
class CarriedGroups {
public:
    CarriedGroups(const core::StoreApi& store, int codePage) : store_(store), codePage_(codePage) {}

    // False when the store's groups cannot be listed.
    bool prepare() {
        core::SearchCursor cursor(store_);
        if (!cursor.opened()) return false;
        EntrySummary summary{};
        while (cursor.next(summary)) {
            if (summary.entryId == 0) break;
            if (core::isGroupId(summary.entryId)) {
                byName_[carriedName(std::string_view(summary.name, ::strnlen(summary.name, sizeof summary.name)))]
                    .push_back({summary.entryId, {}, false});
            }
        }
        return !cursor.failed() && cursor.finish();
    }

    std::optional<std::uint16_t> find(std::string_view name, std::vector<std::uint16_t> members) {
        auto found = byName_.find(carriedName(name));
        if (found == byName_.end()) return std::nullopt;
        asSet(members);
        for (Known& known : found->second) {
            if (!known.membersRead) readMembers(known);
            if (known.members == members) return known.id;
        }
        return std::nullopt;
    }

    void add(std::uint16_t id, std::string_view name, std::vector<std::uint16_t> members) {
        asSet(members);
        byName_[carriedName(name)].push_back({id, std::move(members), true});
    }

private:
    struct Known {
        std::uint16_t id = 0;
        std::vector<std::uint16_t> members;  // sorted, each once
        bool membersRead = false;
    };

    // A member listed twice (a damaged group) is one member: the import
    // keeps it once, so the two lists compare as sets.
    static void asSet(std::vector<std::uint16_t>& members) {
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
    }

    std::string carriedName(std::string_view name) const {
        return std::string(platform::cutToByteLimit(name, kExportGroupNameLimit, codePage_));
    }
    void readMembers(Known& known) const {
        known.membersRead = true;
        core::GroupReader group(store_, known.id);
        GroupRecord record{};
        if (!group.opened() || group.readRecord(record) != 0) return;
        // Members naming missing entries are not written to a file either.
        for (std::size_t step = 0; step <= record.memberCount; ++step) {
            EntrySummary member{};
            const int16_t status = group.readMember(member);
            if (status == TL_ERR_GENERAL) break;
            if (status == 0 && member.entryId != 0) known.members.push_back(member.entryId);
        }
        asSet(known.members);
    }

    const core::StoreApi& store_;
    int codePage_;
    std::unordered_map<std::string, std::vector<Known>> byName_;
};

std::string memberKey(std::string_view name, std::string_view faxNumber) {
    std::string key(name);
    key.push_back('\0');
    key.append(faxNumber);
    return key;
}

class Import {
public:
    Import(const core::StoreApi& store, const BfdImportOptions& options)
        : options_(options),
          targetOptions_(targetOptionsOf(options)),
          target_(store, targetOptions_),
          carriedGroups_(store, options.codePage) {
        policy_.sealWith = options.sealWith;
        targetOptions_.comparedKey = [codePage = options.codePage](csv::IndividualKey key) {
            return carriedKey(std::move(key), codePage);
        };
    }

    BfdImportResult run(std::string_view file);

private:
    void stop(BfdImportStatus status, int messageId, int step = 0) {
        const int error = errno;
        result_.status = status;
        // A store that failed says why: the system's reason of its working copy's write.
        result_.messages.push_back(
            {messageId, step == 0 ? 0 : kImportOperation, step, status == BfdImportStatus::StoreFailed ? error : 0});
    }
    void count(PasswordOutcome outcome) {
        if (outcome == PasswordOutcome::Sealed) ++result_.passwordsSealed;
        if (outcome == PasswordOutcome::LeftOut) ++result_.passwordsLeftOut;
    }
    void progress(std::size_t done, std::size_t total) {
        if (options_.progress) options_.progress(done, total);
    }
    bool individuals(BfdReader& reader);
    void groups(BfdReader& reader);

    const BfdImportOptions& options_;
    ImportTargetOptions targetOptions_;
    ImportTarget target_;
    PasswordPolicy policy_;
    CarriedGroups carriedGroups_;
    BfdImportResult result_;
    std::size_t unusable_ = 0;  // refused for want of a name or a number
    std::uint16_t year_ = 0;
    std::uint16_t monthDay_ = 0;
    // Entries of this file by name and fax number, for the group members;
    // a duplicate stands for the entry it repeats.
    std::unordered_map<std::string, std::uint16_t> idByNameAndFax_;
};

bool Import::individuals(BfdReader& reader) {
    BfdIndividual entry;
    while (reader.nextIndividual(entry)) {
        progress(reader.individualOffset(), 2 * reader.blockSize());
        KojinRecord& record = entry.record;
        result_.controlBytesReplaced += entry.cleanedFields;
        // The file does not say whether its number is a fax number or an IP
        // fax address, so only the rule both share applies: more than spaces.
        if (entry.nameless || core::entry::isNameMissing(record.name) ||
            core::entry::isAddressMissing(record.faxNumber, 1)) {
            // No name, or no address: the entry sheet would not take it.
            ++unusable_;
            continue;
        }
        if (entry.nameFromFax) ++result_.namesFromFax;
        record.regYear = year_;
        record.regMonthDay = monthDay_;
        record.favourite = 0;
        record.lineType = options_.unmarkedLineType;
        // Numbers the entry sheet would refuse are left out, as a CSV import
        // leaves them out.
        core::entry::clearRefusedNumbers(record);
        AddResult added = target_.addIndividual(record, [&](KojinRecord& r) {
            count(phonebook_import::storePassword(r.boxPassword, entry.boxPassword, 1, kBoxPasswordMaxPlain, policy_));
            count(phonebook_import::storePassword(r.pCode, entry.pCode, 1, kPCodeMaxPlain, policy_));
        });
        switch (added.outcome) {
            case AddOutcome::Added:
                ++result_.entriesAdded;
                if (added.respelled) ++result_.respelled;
                break;
            case AddOutcome::Duplicate:
                ++result_.duplicates;
                break;
            case AddOutcome::AtLimit:
                stop(BfdImportStatus::StoppedAtEntryLimit, phonebook_import::kMessageEntryLimit);
                return false;
            case AddOutcome::StoreFull:
                stop(BfdImportStatus::EntriesFull, phonebook_import::kMessageEntriesFull);
                return false;
            case AddOutcome::Failed:
                stop(BfdImportStatus::StoreFailed, kMessageImportFailed, kStepWriteEntry);
                return false;
        }
        idByNameAndFax_.emplace(memberKey(record.name, record.faxNumber), added.id);
    }
    return true;
}

void Import::groups(BfdReader& reader) {
    BfdGroup group;
    MemberList members;
    while (reader.nextGroup(group)) {
        progress(reader.blockSize() + reader.groupOffset(), 2 * reader.blockSize());
        result_.controlBytesReplaced += group.cleanedFields;
        members.clear();
        std::size_t dropped = 0;
        for (const BfdMember& member : group.members) {
            auto found = idByNameAndFax_.find(memberKey(member.name, member.faxNumber));
            if (found == idByNameAndFax_.end() || !members.add(found->second)) ++dropped;
        }
        if (carriedGroups_.find(group.name, members.ids())) {
            ++result_.groupDuplicates;
            continue;
        }
        GroupRecord record{};
        csv::setField(record.name, group.name);
        record.regYear = year_;
        record.regMonthDay = monthDay_;
        AddResult added = target_.addGroup(record, members.ids());
        switch (added.outcome) {
            case AddOutcome::Added:
                ++result_.groupsAdded;
                result_.membersDropped += dropped;
                carriedGroups_.add(added.id, group.name, members.ids());
                break;
            case AddOutcome::Duplicate:
                ++result_.groupDuplicates;
                break;
            case AddOutcome::AtLimit:
                result_.groupLimitReached = true;
                result_.messages.push_back({phonebook_import::kMessageGroupLimit, 0, 0});
                return;
            case AddOutcome::StoreFull:
                result_.groupLimitReached = true;
                result_.messages.push_back({phonebook_import::kMessageGroupsFull, 0, 0});
                return;
            case AddOutcome::Failed:
                stop(BfdImportStatus::StoreFailed, kMessageImportFailed, kStepWriteGroup);
                return;
        }
    }
}

BfdImportResult Import::run(std::string_view file) {
    // A reason noted with a failure is that of the failure, never an older one.
    errno = 0;
    BfdReader reader(file, options_.codePage);
    if (reader.empty()) {
        result_.status = BfdImportStatus::Empty;
        result_.messages.push_back({toInt(StringId::NothingToImport), 0, 0});
        return result_;
    }
    if (!reader.isBfd()) {
        result_.status = BfdImportStatus::NotBfdFile;
        return result_;
    }
    if (const int step = target_.prepare(); step != 0) {
        stop(BfdImportStatus::StoreFailed, kMessageImportFailed, step);
        return result_;
    }
    if (!carriedGroups_.prepare()) {
        stop(BfdImportStatus::StoreFailed, kMessageImportFailed, kStepPrepareGroups);
        return result_;
    }
    std::tie(year_, monthDay_) = csv::registrationDateToday();
    if (individuals(reader)) groups(reader);
    result_.refused = reader.brokenIndividuals() + reader.brokenGroups() + unusable_;
    if (result_.namesFromFax != 0) result_.messages.push_back({kMessageNamesFromFax, 0, 0});
    progress(2 * reader.blockSize(), 2 * reader.blockSize());
    return result_;
}

}  // namespace

BfdImportResult importBfd(const core::StoreApi& store, std::string_view file, const BfdImportOptions& options) {
    return Import(store, options).run(file);
}

std::optional<std::string> readBfdFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes(kBlockSize, '\0');
    std::size_t done = 0;
    bool failed = false;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (failed) return std::nullopt;
    bytes.resize(done);
    return bytes;
}

std::size_t recordsBeyondBlock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    // From the last byte of the block on: a record that starts right after
    // it is told by the record end before it.
    std::size_t count = 0;
    if (::lseek(fd, static_cast<off_t>(kBlockSize - 1), SEEK_SET) >= 0) {
        std::string chunk(kBlockSize, '\0');
        char previous = '\0';
        bool first = true;
        for (;;) {
            const ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) {
                const char c = chunk[static_cast<std::size_t>(i)];
                if (!first && previous == kRecordEnd && (c == kIndividualStart || c == kGroupStart)) ++count;
                previous = c;
                first = false;
            }
        }
    }
    ::close(fd);
    return count;
}

platform::ReplaceResult writeBfdFile(const std::string& path, std::string_view bytes) {
    return platform::replaceFile(path, bytes);
}

}  // namespace zentorix::interchange::bfd
