/*
 * Writes phonebook entries and groups, chosen by id, into one fixed-size exchange block. exportBfd
 * runs a one-shot Export whose run walks the listed ids. For each id it reads the individual or
 * group from the store, seals plain passwords in a wiped copy, and hands the record to the
 * BfdBlockWriter. Losses the format imposes are counted only for records that went in. The first
 * store failure stops the run with its step number, and the first record the block cannot hold
 * ends it, with every remaining listed id counted as not fitting.
 */
#include <cstring>

#include "zentorix/interchange/bfd/bfd_exchange.h"
#include "zentorix/interchange/bfd/bfd_format.h"
#include "zentorix/interchange/secret_bytes.h"

namespace zentorix::interchange::bfd {

namespace {

// Step numbers reported in the failure message, telling which store call failed.
constexpr int kStepReadEntry = 61;
constexpr int kStepOpenGroup = 66;
constexpr int kStepCloseGroup = 67;
constexpr int kStepReadGroup = 70;

// Such ids mark no entry: run skips them without counting them as written or as not fitting.
bool listsNothing(std::uint16_t id) {
    return id == 0 || id == 0xFFFF;
}

// Bounded by the array size, so a field filled to the brim without a terminator measures N.
template <std::size_t N>
std::size_t length(const char (&field)[N]) {
    return ::strnlen(field, N);
}

// Wipes the copy of an entry, which may hold a password sealed a moment ago
// or still plain.
struct WipedRecord {
    KojinRecord record{};
    ~WipedRecord() { ClearSecretMemory(&record, sizeof record); }
};

// One run per object: run moves result_ out, and store_ and options_ are references that must
// outlive it, as exportBfd arranges by using a temporary.
class Export {
public:
    Export(const core::StoreApi& store, const BfdExportOptions& options)
        : store_(store), options_(options), writer_(options.codePage) {
        // Only the sealing key comes from the options; the rest of the policy keeps its
        // default-constructed values.
        policy_.sealWith = options.sealWith;
    }

    BfdExportResult run(const std::vector<std::uint16_t>& ids);

private:
    // 0, or the step that failed; fits says whether the record went in.
    int individual(std::uint16_t id, bool& fits);
    int group(std::uint16_t id, bool& fits);
    // Seals a plain password in the copy about to be written; a sealed one
    // passes as stored.
    template <std::size_t N>
    void seal(char (&field)[N]);
    // What the block will cut or cannot hold, counted once the record is in.
    void countLosses(const KojinRecord& record);

    const core::StoreApi& store_;
    const BfdExportOptions& options_;
    phonebook_import::PasswordPolicy policy_;
    BfdBlockWriter writer_;
    std::vector<BfdMember> members_;
    BfdExportResult result_;
};

template <std::size_t N>
void Export::seal(char (&field)[N]) {
    const std::string_view value(field, length(field));
    // A non-negative SealedPlainLength marks a value already sealed, so it and an empty field are
    // written untouched; otherwise storePassword rewrites the field in place within the array's
    // room and the outcome is counted.
    if (value.empty() || SealedPlainLength(value) >= 0) return;
    switch (phonebook_import::storePassword(field, value, 1, phonebook_import::longestSealableIn(N), policy_)) {
        case phonebook_import::PasswordOutcome::Sealed:
            ++result_.passwordsSealed;
            break;
        case phonebook_import::PasswordOutcome::LeftOut:
            ++result_.passwordsNotSealed;
            break;
        case phonebook_import::PasswordOutcome::Empty:
        case phonebook_import::PasswordOutcome::Kept:
            break;
    }
}

// A record counts once however many of its texts exceed the export limits; the block has no place
// for reading or telephone number, so a record holding either counts as losing fields.
void Export::countLosses(const KojinRecord& r) {
    if (length(r.name) > kExportNameLimit || length(r.affiliation) > kExportCompanyLimit ||
        length(r.email) > kExportEmailLimit || length(r.faxNumber) > kExportFaxLimit) {
        ++result_.textsCut;
    }
    if (r.reading[0] != '\0' || r.telNumber[0] != '\0') ++result_.fieldsDropped;
}

int Export::individual(std::uint16_t id, bool& fits) {
    // The destructor wipes the copy on every return, the failed read included.
    WipedRecord copy;
    KojinRecord& record = copy.record;
    if (store_.TL_readKojin(&record, id) != 0) return kStepReadEntry;
    seal(record.boxPassword);
    seal(record.pCode);
    // Passwords are sealed before writing so the block does not get them plain; a false fits
    // leaves the block unchanged and losses uncounted.
    fits = writer_.addIndividual(record);
    if (fits) countLosses(record);
    return 0;
}

int Export::group(std::uint16_t id, bool& fits) {
    if (store_.TL_openGroup(id) != 0) return kStepOpenGroup;
    GroupRecord record{};
    // On a failed read the group is closed before returning, so the store is not left with it
    // open.
    if (store_.TL_readGroupData(&record, nullptr) != 0) {
        store_.TL_closeGroup();
        return kStepReadGroup;
    }
    members_.clear();
    std::size_t missing = 0;
    // A member naming a missing entry is passed over and the rest kept. The
    // stored slot count bounds the walk, so a damaged group ends too.
    for (std::size_t step = 0; step <= record.memberCount; ++step) {
        EntrySummary member{};
        const int16_t status = store_.TL_readGroupMember(&member);
        // A general error ends the walk; any other error or an empty member slot counts as missing
        // and the walk goes on.
        if (status == TL_ERR_GENERAL) break;
        if (status != 0 || member.entryId == 0) {
            ++missing;
            continue;
        }
        members_.push_back({std::string(member.name, ::strnlen(member.name, sizeof member.name)),
                            std::string(member.faxNumber, ::strnlen(member.faxNumber, sizeof member.faxNumber))});
    }
    if (store_.TL_closeGroup() != 0) return kStepCloseGroup;
    const std::string_view name(record.name, length(record.name));
    fits = writer_.addGroup(name, members_);
    // Skipped members and cut texts count only for a group the block took, and a group counts once
    // in textsCut however many of its texts are long.
    if (fits) {
        result_.membersSkipped += missing;
        bool cut = name.size() > kExportGroupNameLimit;
        for (const BfdMember& member : members_) {
            cut = cut || member.name.size() > kExportNameLimit || member.faxNumber.size() > kExportFaxLimit;
        }
        if (cut) ++result_.textsCut;
    }
    return 0;
}

BfdExportResult Export::run(const std::vector<std::uint16_t>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::uint16_t id = ids[i];
        if (listsNothing(id)) continue;
        // Once the writer is full no store read is made: fits is false and failed 0, so the
        // not-fitting branch handles this id.
        bool fits = !writer_.full();
        const int failed = !fits ? 0 : id < TL_GROUP_ID_BASE ? individual(id, fits) : group(id, fits);
        if (failed != 0) {
            result_.status = BfdExportStatus::StoreFailed;
            result_.message = {kMessageExportFailed, kExportOperation, failed};
            break;
        }
        // For ids {5, 0, 7, 9} with the block filling at 7: 5 is written, 0 skipped, and 7 and 9
        // give notFitting 2.
        if (!fits) {
            for (std::size_t rest = i; rest < ids.size(); ++rest) {
                if (!listsNothing(ids[rest])) ++result_.notFitting;
            }
            break;
        }
        ++result_.written;
        if (options_.progress) options_.progress(i + 1, ids.size());
    }
    // The final progress call comes on every path, after a failure or a full block too.
    if (options_.progress) options_.progress(ids.size(), ids.size());
    result_.bytes = writer_.bytes();
    return std::move(result_);
}

}  // namespace

BfdExportResult exportBfd(const core::StoreApi& store, const std::vector<std::uint16_t>& listedIds,
                          const BfdExportOptions& options) {
    return Export(store, options).run(listedIds);
}

}  // namespace zentorix::interchange::bfd
