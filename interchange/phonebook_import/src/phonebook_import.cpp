#include "zentorix/core/store_cursors.h"
#include "zentorix/interchange/phonebook_import/phonebook_import.h"

#include <cerrno>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "zentorix/interchange/secret_bytes.h"

namespace zentorix::interchange::phonebook_import {

namespace {

constexpr int kStepSeqClose = 50;
constexpr int kStepReadEntry = 49;
constexpr int kStepWriteEntry = 62;
constexpr int kStepWriteGroup = 68;
constexpr std::uint16_t kFirstLimitedYear = 2004;
constexpr std::size_t kTempPathSize = 260;

// A copy of the file under a unique temporary name, deleted when it goes.
class TemporaryCopy {
public:
    explicit TemporaryCopy(const core::StoreApi& store) : store_(store) {}
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
    ~TemporaryCopy() {
        if (!path_.empty()) store_.TL_deleteTempFile(path_.c_str());
    }

    bool make(const std::string& source) {
        char name[kTempPathSize] = {};
        errno = 0;
        if (store_.TL_getTempPathAndName(name) != 0 || name[0] == '\0') {
            error_ = errno != 0 ? errno : EIO;
            return false;
        }
        path_ = std::string(name, ::strnlen(name, sizeof name));
        std::error_code error;
        if (std::filesystem::copy_file(source, path_, std::filesystem::copy_options::overwrite_existing, error))
            return true;
        error_ = error.value() != 0 ? error.value() : EIO;
        return false;
    }
    const std::string& path() const { return path_; }
    // Why make failed (an errno value).
    int error() const { return error_; }

private:
    const core::StoreApi& store_;
    std::string path_;
    int error_ = 0;
};

// The pre-check of precheckPhonebook; copyError is the system's reason when
// the copy it checks could not be made (the file is then not to blame).
int precheck(const core::StoreApi& store, const std::string& otherPath, int& copyError);

// The member slots the reader hands out: every slot of the stored group
// (zeros of cleared slots included) and then one 0, with no count of how
// many. A stored group holds at most (65,535 - 16) / 2 slots. The buffer is
// kept filled with a value the terminating 0 can never be, so the last
// written slot is the last one that differs from it.
class MemberSlots {
public:
    static constexpr std::size_t kCapacity = 32'768;
    static constexpr std::uint16_t kUntouched = 0xFFFF;

    MemberSlots() : slots_(kCapacity, kUntouched) {}

    std::uint16_t* data() { return slots_.data(); }

    // The slots written by the last read, terminator excluded; puts the
    // buffer back as it was.
    std::vector<std::uint16_t> take() {
        static const std::vector<std::uint16_t> untouched(kChunk, kUntouched);
        std::size_t end = kCapacity;
        while (end > 0) {
            const std::size_t from = end >= kChunk ? end - kChunk : 0;
            if (std::memcmp(slots_.data() + from, untouched.data(), (end - from) * sizeof(std::uint16_t)) != 0) break;
            end = from;
        }
        while (end > 0 && slots_[end - 1] == kUntouched) --end;
        // end - 1 is the terminator.
        std::vector<std::uint16_t> written(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(end));
        if (!written.empty()) written.pop_back();
        std::fill(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(end), kUntouched);
        return written;
    }

private:
    static constexpr std::size_t kChunk = 256;
    std::vector<std::uint16_t> slots_;
};

// The other file, read whole before anything is written. Its records may
// hold plain passwords, so they are wiped when it goes.
struct SourceEntry {
    KojinRecord record{};
    std::uint16_t oldId = 0;
};
struct SourceGroup {
    GroupRecord record{};
    std::vector<std::uint16_t> memberIds;  // every slot as stored, cleared ones as 0
};
struct SourceFile {
    std::vector<SourceEntry> entries;
    std::vector<SourceGroup> groups;
    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    ~SourceFile() {
        if (!entries.empty()) ClearSecretMemory(entries.data(), entries.size() * sizeof(SourceEntry));
    }
};

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class Merge {
public:
    Merge(const core::StoreApi& store, const PhonebookImportOptions& options)
        : store_(store), options_(options), targetOptions_(targetOptionsOf(options)), target_(store, targetOptions_) {
        policy_.sealWith = options.sealWith;
        policy_.keepPlain = options.documentHoldsPlainPasswords;
    }

    PhonebookImportResult run(const std::string& path);

private:
    void stop(PhonebookImportStatus status, int messageId, int step = 0) {
        result_.status = status;
        result_.message = {messageId, step == 0 ? 0 : kPhonebookImportOperation, step};
    }
    // The open phonebook could not be changed: the store writes its working
    // copy, and the system's reason of that write is kept.
    void stopWriting(int step) {
        const int error = errno;
        stop(PhonebookImportStatus::StoreFailed, kMessageReadFailed, step);
        result_.message.systemError = error;
    }
    void progress(std::size_t done) {
        if (options_.progress) options_.progress(done, total_);
    }
    // Reads every entry and group of the other file into source_; false at
    // the first that cannot be read.
    bool readAll(std::uint16_t individualCount, std::uint16_t groupCount);
    bool individuals();
    bool groups();
    void passwords(KojinRecord& record);

    const core::StoreApi& store_;
    const PhonebookImportOptions& options_;
    ImportTargetOptions targetOptions_;
    ImportTarget target_;
    PasswordPolicy policy_;
    PhonebookImportResult result_;
    // New id of each entry of the other file, by its id there (0: none).
    std::vector<std::uint16_t> newIdOf_ = std::vector<std::uint16_t>(TL_MAX_INDIVIDUALS + 1, 0);
    SourceFile source_;
    std::size_t total_ = 0;
    std::size_t done_ = 0;
};

void Merge::passwords(KojinRecord& record) {
    auto one = [&](auto& field) {
        const std::string_view value(field, ::strnlen(field, sizeof field));
        switch (storePassword(field, value, 1, longestSealableIn(sizeof field), policy_)) {
            case PasswordOutcome::Sealed:
                ++result_.passwordsSealed;
                break;
            case PasswordOutcome::LeftOut:
                ++result_.passwordsLeftOut;
                break;
            case PasswordOutcome::Empty:
            case PasswordOutcome::Kept:
                break;
        }
    };
    one(record.boxPassword);
    one(record.pCode);
}

bool Merge::readAll(std::uint16_t individualCount, std::uint16_t groupCount) {
    source_.entries.resize(individualCount);
    for (std::uint16_t n = 1; n <= individualCount; ++n) {
        SourceEntry& entry = source_.entries[n - 1];
        if (store_.TL_seqReadKjn(0, n, &entry.record, &entry.oldId) != 0) return false;
    }
    MemberSlots memberSlots;
    source_.groups.resize(groupCount);
    for (std::uint16_t n = 1; n <= groupCount; ++n) {
        SourceGroup& group = source_.groups[n - 1];
        const int16_t read = store_.TL_seqReadGrp(0, n, &group.record, memberSlots.data(), nullptr);
        group.memberIds = memberSlots.take();
        if (read != 0) return false;
    }
    return true;
}

bool Merge::individuals() {
    for (SourceEntry& entry : source_.entries) {
        KojinRecord& record = entry.record;
        const std::uint16_t oldId = entry.oldId;
        ++result_.entriesRead;
        AddResult added = target_.addIndividual(record, [&](KojinRecord& r) {
            passwords(r);
            if (r.addressType == 1) {
                r.lineType = 0;
                if (r.commMode == 1) r.commMode = 0;
            }
            r.favourite = 0;
        });
        switch (added.outcome) {
            case AddOutcome::Added:
                ++result_.entriesAdded;
                if (added.respelled) ++result_.respelled;
                result_.modified = true;
                break;
            case AddOutcome::Duplicate:
                ++result_.duplicates;
                break;
            case AddOutcome::AtLimit:
                stop(PhonebookImportStatus::StoppedAtEntryLimit, kMessageEntryLimit);
                return false;
            case AddOutcome::StoreFull:
                stop(PhonebookImportStatus::EntriesFull, kMessageEntriesFull);
                return false;
            case AddOutcome::Failed:
                stopWriting(kStepWriteEntry);
                return false;
        }
        if (oldId >= 1 && oldId <= TL_MAX_INDIVIDUALS) newIdOf_[oldId] = added.id;
        progress(++done_);
    }
    return true;
}

bool Merge::groups() {
    MemberList members;
    for (SourceGroup& group : source_.groups) {
        GroupRecord& record = group.record;
        members.clear();
        std::size_t dropped = 0;
        for (std::uint16_t oldId : group.memberIds) {
            if (oldId == 0) continue;  // a cleared slot or the trailing one
            const std::uint16_t newId = oldId <= TL_MAX_INDIVIDUALS ? newIdOf_[oldId] : 0;
            if (!members.add(newId)) ++dropped;
        }
        // Entries lose their favourites list; a group keeps its own.
        AddResult added = target_.addGroup(record, members.ids());
        switch (added.outcome) {
            case AddOutcome::Added:
                ++result_.groupsAdded;
                result_.membersDropped += dropped;
                result_.modified = true;
                break;
            case AddOutcome::Duplicate:
                ++result_.groupDuplicates;
                break;
            case AddOutcome::AtLimit:
                stop(PhonebookImportStatus::StoppedAtGroupLimit, kMessageGroupLimit);
                return false;
            case AddOutcome::StoreFull:
                stop(PhonebookImportStatus::GroupsFull, kMessageGroupsFull);
                return false;
            case AddOutcome::Failed:
                stopWriting(kStepWriteGroup);
                return false;
        }
        progress(++done_);
    }
    return true;
}

PhonebookImportResult Merge::run(const std::string& path) {
    // A reason noted with a failure is that of the failure, never an older one.
    errno = 0;
    if (!fileExists(path)) {
        stop(PhonebookImportStatus::FileNotFound, kMessageFileNotFound);
        return result_;
    }
    int copyError = 0;
    if (const int refused = precheck(store_, path, copyError); refused != 0) {
        // A copy that could not be made is no fault of the file.
        stop(copyError != 0 ? PhonebookImportStatus::StoreFailed : PhonebookImportStatus::NotImportable, refused);
        result_.message.systemError = copyError;
        return result_;
    }
    if (const int step = target_.prepare(); step != 0) {
        stopWriting(step);
        return result_;
    }
    core::SecondFileReader other(store_, path);
    const std::uint16_t individualCount = other.individuals();
    const std::uint16_t groupCount = other.groups();
    if (!other.opened()) {
        stop(PhonebookImportStatus::OpenFailed, kMessageCannotOpen);
        return result_;
    }
    total_ = std::size_t{individualCount} + groupCount;
    progress(0);
    // The whole file is read before anything is written: a file that cannot
    // be read to its end leaves the phonebook as it was.
    const bool read = readAll(individualCount, groupCount);
    const bool closed = other.close() == 0;
    if (!read) {
        stop(PhonebookImportStatus::StoreFailed, kMessageReadFailed, kStepReadEntry);
        return result_;
    }
    if (!closed) {
        stop(PhonebookImportStatus::StoreFailed, kMessageReadFailed, kStepSeqClose);
        return result_;
    }
    if (individuals()) groups();
    progress(total_);
    return result_;
}

int precheck(const core::StoreApi& store, const std::string& otherPath, int& copyError) {
    TemporaryCopy copy(store);
    if (!copy.make(otherPath)) {
        copyError = copy.error();
        return toInt(StringId::TemporaryCopyFailed);
    }
    core::SecondFileReader file(store, copy.path());
    const std::uint16_t groups = file.groups();
    const int16_t opened = file.openResult();
    if (opened != TL_OK) return opened == TL_ERR_VERSION ? kMessageBadVersion : kMessageNotImportable;
    MemberSlots memberSlots;
    for (std::uint16_t n = 1; n <= groups; ++n) {
        GroupRecord record{};
        GroupStamp stamp{};
        const int16_t read = store.TL_seqReadGrp(0, n, &record, memberSlots.data(), &stamp);
        memberSlots.take();
        if (read != 0) return kMessageNotImportable;
        // The reader clears the writer version of a stamp that is not valid.
        if (record.regYear >= kFirstLimitedYear && stamp.writerVersion == 0) return kMessageNotImportable;
    }
    return 0;
}

}  // namespace

int precheckPhonebook(const core::StoreApi& store, const std::string& otherPath) {
    int copyError = 0;
    return precheck(store, otherPath, copyError);
}

PhonebookImportResult mergePhonebook(const core::StoreApi& store, const std::string& otherPath,
                                     const PhonebookImportOptions& options) {
    return Merge(store, options).run(otherPath);
}

}  // namespace zentorix::interchange::phonebook_import
