#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <tuple>
#include <unordered_map>

#include "zentorix/interchange/bfd/bfd_exchange.h"
#include "zentorix/interchange/bfd/bfd_format.h"
#include "zentorix/interchange/csv/csv_import.h"
#include "zentorix/interchange/csv/row_check.h"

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

std::string memberKey(std::string_view name, std::string_view faxNumber) {
    std::string key(name);
    key.push_back('\0');
    key.append(faxNumber);
    return key;
}

class Import {
public:
    Import(const core::StoreApi& store, const BfdImportOptions& options)
        : options_(options), targetOptions_(targetOptionsOf(options)), target_(store, targetOptions_) {
        policy_.sealWith = options.sealWith;
    }

    BfdImportResult run(std::string_view file);

private:
    void stop(BfdImportStatus status, int messageId, int step = 0) {
        result_.status = status;
        result_.messages.push_back({messageId, step == 0 ? 0 : kImportOperation, step});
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
    BfdImportResult result_;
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
        if (entry.nameFromFax) ++result_.namesFromFax;
        record.regYear = year_;
        record.regMonthDay = monthDay_;
        record.favourite = 0;
        record.lineType = options_.unmarkedLineType;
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
        members.clear();
        std::size_t dropped = 0;
        for (const BfdMember& member : group.members) {
            auto found = idByNameAndFax_.find(memberKey(member.name, member.faxNumber));
            if (found == idByNameAndFax_.end() || !members.add(found->second)) ++dropped;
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
    BfdReader reader(file, options_.codePage);
    if (!reader.isBfd()) {
        result_.status = BfdImportStatus::NotBfdFile;
        return result_;
    }
    if (const int step = target_.prepare(); step != 0) {
        stop(BfdImportStatus::StoreFailed, kMessageImportFailed, step);
        return result_;
    }
    std::tie(year_, monthDay_) = csv::registrationDateToday();
    if (individuals(reader)) groups(reader);
    result_.refused = reader.brokenIndividuals() + reader.brokenGroups();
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

bool writeBfdFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    return closed && done == bytes.size();
}

}  // namespace zentorix::interchange::bfd
