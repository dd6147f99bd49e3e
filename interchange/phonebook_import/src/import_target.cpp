#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/interchange/phonebook_import/import_target.h"

#include <cstring>
#include <string>

#include "zentorix/interchange/secret_bytes.h"

namespace zentorix::interchange::phonebook_import {

namespace {

constexpr std::uint8_t kUnlimited = 1;
using core::isGroupId;

}  // namespace

ImportTarget::ImportTarget(const core::StoreApi& store, const ImportTargetOptions& options)
    : store_(store), options_(options) {}

int ImportTarget::prepare() {
    if (store_.TL_initKojinFlag() != 0) return 37;
    std::uint16_t count = 0, groupCount = 0, ipFax = 0;
    if (store_.TL_readDataCount(&count, &groupCount, &ipFax) != 0) return 60;
    individualCount_ = count;
    groupCount_ = groupCount;
    core::SearchCursor cursor(store_);
    if (!cursor.opened()) return 42;
    EntrySummary summary{};
    while (cursor.next(summary)) {
        if (summary.entryId == 0) break;  // the header overcounted
        if (isGroupId(summary.entryId)) {
            groups_.add(summary.entryId, csv::GroupKey{summary.name, summary.reading});
        } else {
            individuals_.add(summary.entryId, compared(csv::keyOf(summary)));
            knownNumbers_.add(summary);
        }
    }
    if (cursor.failed()) return 44;
    if (!cursor.finish()) return 43;
    return 0;
}

csv::IndividualKey ImportTarget::compared(csv::IndividualKey key) const {
    return options_.comparedKey ? options_.comparedKey(std::move(key)) : key;
}

AddResult ImportTarget::addIndividual(KojinRecord& record, const std::function<void(KojinRecord&)>& finish) {
    csv::IndividualKey key = compared(csv::keyOf(record));
    const std::uint16_t checkValue = csv::duplicateCheckValue(key.concatenated());
    if (std::optional<std::uint16_t> existing = individuals_.find(key, checkValue)) {
        return {AddOutcome::Duplicate, *existing};
    }
    if (individualCount_ >= TL_MAX_INDIVIDUALS) return {AddOutcome::AtLimit, 0};
    if (finish) finish(record);
    std::uint16_t id = 0;
    int16_t written = store_.TL_writeKojin(&record, &id, core::kKeepFavourites, 0);
    if (written == TL_STORE_FULL) {
        id = options_.takeDeletedId ? options_.takeDeletedId() : 0;
        if (id == 0 || isGroupId(id)) return {AddOutcome::StoreFull, 0};
        written = store_.TL_writeKojin(&record, &id, core::kKeepFavourites, 0);
        if (written == TL_STORE_FULL) return {AddOutcome::StoreFull, 0};
    }
    if (written != 0) return {AddOutcome::Failed, 0};
    individuals_.add(id, std::move(key), checkValue);
    ++individualCount_;
    if (options_.entryAdded) options_.entryAdded(id);
    return {AddOutcome::Added, id, knownNumbers_.isRespelling(record)};
}

AddResult ImportTarget::addGroup(const GroupRecord& record, const std::vector<std::uint16_t>& members) {
    csv::GroupKey key{record.name, record.reading};
    if (std::optional<std::uint16_t> existing = groups_.find(key)) return {AddOutcome::Duplicate, *existing};
    if (groupCount_ >= TL_MAX_GROUPS) return {AddOutcome::AtLimit, 0};
    const auto count = static_cast<std::uint16_t>(members.size());
    std::uint16_t id = 0;
    int16_t written = store_.TL_writeGroup(&record, &id, count, members.data(), options_.writerVersion, kUnlimited, 0);
    if (written == TL_STORE_FULL) {
        id = options_.takeDeletedGroupId ? options_.takeDeletedGroupId() : 0;
        if (!isGroupId(id)) return {AddOutcome::StoreFull, 0};
        written = store_.TL_writeGroup(&record, &id, count, members.data(), options_.writerVersion, kUnlimited, 0);
        if (written == TL_STORE_FULL) return {AddOutcome::StoreFull, 0};
    }
    if (written != 0) return {AddOutcome::Failed, 0};
    groups_.add(id, std::move(key));
    ++groupCount_;
    if (options_.entryAdded) options_.entryAdded(id);
    return {AddOutcome::Added, id};
}

void MemberList::clear() {
    for (std::uint16_t id : ids_) present_[id] = false;
    ids_.clear();
}

bool MemberList::add(std::uint16_t id) {
    if (id == 0 || id > TL_MAX_INDIVIDUALS || present_[id] || ids_.size() >= kMaxMembers) return false;
    present_[id] = true;
    ids_.push_back(id);
    return true;
}

PasswordOutcome storePassword(char* field, std::size_t fieldSize, std::string_view value, std::int64_t minPlain,
                              std::int64_t maxPlain, const PasswordPolicy& policy) {
    // The value may view the field itself; it is copied before the field changes.
    std::string given(value);
    auto set = [&](std::string_view text) {
        ClearSecretMemory(field, fieldSize);
        if (!text.empty()) std::memcpy(field, text.data(), text.size());
    };
    PasswordOutcome outcome = PasswordOutcome::LeftOut;
    if (given.empty()) {
        outcome = PasswordOutcome::Empty;
        set({});
    } else if (const std::int64_t sealedLength = SealedPlainLength(given); sealedLength >= 0) {
        const bool fits = sealedLength >= minPlain && sealedLength <= maxPlain && given.size() < fieldSize;
        set(fits ? std::string_view(given) : std::string_view());
        outcome = fits ? PasswordOutcome::Kept : PasswordOutcome::LeftOut;
    } else if (static_cast<std::int64_t>(given.size()) < minPlain ||
               static_cast<std::int64_t>(given.size()) > maxPlain) {
        set({});
    } else if (policy.keepPlain && given.size() < fieldSize) {
        set(given);
        outcome = PasswordOutcome::Kept;
    } else if (policy.sealWith != nullptr) {
        SealedValue sealed = SealValue(given, *policy.sealWith);
        const bool ok = sealed.status == SealStatus::Success && !sealed.text.empty() && sealed.text.size() < fieldSize;
        set(ok ? std::string_view(sealed.text) : std::string_view());
        outcome = ok ? PasswordOutcome::Sealed : PasswordOutcome::LeftOut;
    } else {
        set({});
    }
    ClearSecretMemory(given.data(), given.size());
    return outcome;
}

}  // namespace zentorix::interchange::phonebook_import
