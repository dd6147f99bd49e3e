#pragma once

// The store's side of the imports that copy whole entries in (the fax data
// file and other phonebook files): the duplicate rule over what the phonebook
// holds and what the import adds, the entry and group limits, the retry under
// an id deleted in this run when the store has no free id, and the passwords,
// which reach the store only sealed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "zentorix/core/store_binding.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/interchange/csv/duplicate_rule.h"
#include "zentorix/interchange/seal.h"
#include "zentorix/numbers/known_numbers.h"

namespace zentorix::interchange::phonebook_import {

// Message numbers of the language library that the imports report.
inline constexpr int kMessageFileNotFound = toInt(StringId::FileNotFound);
inline constexpr int kMessageCannotOpen = toInt(StringId::FileOpenFailed);
inline constexpr int kMessageReadFailed = toInt(StringId::PhonebookReadError);  // with (20, step)
inline constexpr int kMessageEntriesFull = toInt(StringId::IndividualEntriesFull);
inline constexpr int kMessageGroupsFull = toInt(StringId::GroupsFull);
inline constexpr int kMessageEntryLimit = toInt(StringId::ImportStoppedIndividualLimit);
inline constexpr int kMessageGroupLimit = toInt(StringId::ImportGroupLimitReached);
inline constexpr int kMessageNotImportable = toInt(StringId::PhonebookImportRefused);
inline constexpr int kMessageBadVersion = toInt(StringId::UnsupportedFileVersion);

// A message with its context pair (operation, step); both 0 when it has none.
struct ImportMessage {
    int id = 0;
    int operation = 0;
    int step = 0;
    // The system's reason (an errno value) when a write to the phonebook's
    // working copy failed, 0 otherwise.
    int systemError = 0;
    friend bool operator==(const ImportMessage&, const ImportMessage&) = default;
};

struct ImportTargetOptions {
    std::uint16_t writerVersion = 0;  // the program's version word, for group writes
    // When the store has no free id: an id deleted in this run that may be
    // written over, or 0 (individuals below 0x4000, groups from 16385).
    std::function<std::uint16_t()> takeDeletedId;
    std::function<std::uint16_t()> takeDeletedGroupId;
    std::function<void(std::uint16_t id)> entryAdded;
    // What of an entry the duplicate rule compares, when the import's source
    // cannot carry every key field: applied alike to the entries present and
    // to those imported. Empty: the whole key.
    std::function<csv::IndividualKey(csv::IndividualKey)> comparedKey;
};

// The store side's options out of an import's own options, which carry the
// same members.
template <typename ImportOptions>
ImportTargetOptions targetOptionsOf(const ImportOptions& options) {
    ImportTargetOptions target;
    target.writerVersion = options.writerVersion;
    target.takeDeletedId = options.takeDeletedId;
    target.takeDeletedGroupId = options.takeDeletedGroupId;
    target.entryAdded = options.entryAdded;
    return target;
}

enum class AddOutcome {
    Added,
    Duplicate,  // id names the existing entry or group
    AtLimit,    // the phonebook already holds 9,999 entries / 5,000 groups
    StoreFull,  // no free id, not even a deleted one
    Failed,     // the store refused the write
};

struct AddResult {
    AddOutcome outcome = AddOutcome::Failed;
    std::uint16_t id = 0;
    bool respelled = false;  // added with the number of an existing entry written differently
};

class ImportTarget {
public:
    ImportTarget(const core::StoreApi& store, const ImportTargetOptions& options);

    // Reads the counts and the keys of every entry and group. 0, or the step
    // that failed: 37 marks, 60 counts, 42 search start, 44 search read, 43 search end.
    int prepare();

    // Applies the duplicate rule, then the entry limit, then lets finish make
    // the record ready (passwords, normalising; not the key fields) and writes
    // it as a new entry.
    AddResult addIndividual(KojinRecord& record, const std::function<void(KojinRecord&)>& finish = {});

    // The same for a group (duplicate rule on name and reading). Members are
    // written as given; groups written by imports are exempt from the
    // 50-member limit.
    AddResult addGroup(const GroupRecord& record, const std::vector<std::uint16_t>& members);

    std::size_t individualCount() const { return individualCount_; }
    std::size_t groupCount() const { return groupCount_; }

private:
    csv::IndividualKey compared(csv::IndividualKey key) const;

    const core::StoreApi& store_;
    const ImportTargetOptions& options_;
    csv::IndividualDuplicates individuals_;
    csv::GroupDuplicates groups_;
    numbers::KnownNumbers knownNumbers_;
    std::size_t individualCount_ = 0;
    std::size_t groupCount_ = 0;
};

// Member ids of one group as they will be written: each id once, in the
// order first met, 0 and ids outside 1..9999 left out, at most as many as a
// group can hold.
class MemberList {
public:
    static constexpr std::size_t kMaxMembers = TL_MAX_INDIVIDUALS;

    void clear();
    // False when the id was left out (not an entry id, a repeat, or no room).
    bool add(std::uint16_t id);
    const std::vector<std::uint16_t>& ids() const { return ids_; }

private:
    std::vector<std::uint16_t> ids_;
    std::vector<bool> present_ = std::vector<bool>(TL_MAX_INDIVIDUALS + 1, false);
};

// How passwords reach the record.
struct PasswordPolicy {
    const RunKeyMaterial* sealWith = nullptr;
    // The open document still holds plain passwords, which its next save as a
    // .kdt2 file seals all together: plain values are kept as they are.
    bool keepPlain = false;
};

enum class PasswordOutcome {
    Empty,    // no password
    Kept,     // stored as given (already sealed, or plain under keepPlain)
    Sealed,   // a plain value, sealed now
    LeftOut,  // not stored: the sealed text or the plain value is out of range, or sealing failed
};

// Puts a password into a record field. A sealed text is taken when its plain
// length lies within [minPlain, maxPlain]; a plain value of that length is
// sealed. Never leaves a plain value in the field unless keepPlain says so.
PasswordOutcome storePassword(char* field, std::size_t fieldSize, std::string_view value, std::int64_t minPlain,
                              std::int64_t maxPlain, const PasswordPolicy& policy);

template <std::size_t N>
PasswordOutcome storePassword(char (&field)[N], std::string_view value, std::int64_t minPlain, std::int64_t maxPlain,
                              const PasswordPolicy& policy) {
    return storePassword(field, N, value, minPlain, maxPlain, policy);
}

// The longest plain value whose sealed text fits a field of fieldSize bytes
// (terminator included): 6 for the mailbox password, 24 for the P code.
constexpr std::int64_t longestSealableIn(std::size_t fieldSize) {
    return static_cast<std::int64_t>((fieldSize - 1) / 4 * 3) - static_cast<std::int64_t>(kSealHeaderLengthKind1);
}

}  // namespace zentorix::interchange::phonebook_import
