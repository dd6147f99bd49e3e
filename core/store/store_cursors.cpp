/*
 * Wraps the store's open/close reader pairs so each destructor makes the matching close call.
 * SearchCursor counts its reads against the total given at begin and stops for good after the
 * first failed read; finish lets a caller take the end result itself, after which the destructor
 * does nothing. Reads on the group, tag and second-file readers return the general error when
 * their open failed, so callers may read without checking opened first.
 */
#include "zentorix/core/store_cursors.h"

namespace zentorix::core {

SearchCursor::SearchCursor(const StoreApi& store) : store_(store) {
    opened_ = store_.TL_beginSRCH(&total_) == TL_OK;
    // The end call is made even when the begin failed, and opened_ stays false so the destructor
    // does not make it a second time.
    if (!opened_) store_.TL_endSRCH();  // a half-begun enumeration is ended too
}

SearchCursor::~SearchCursor() {
    if (opened_) store_.TL_endSRCH();
}

bool SearchCursor::next(EntrySummary& summary) {
    if (!opened_ || failed_ || read_ >= total_) return false;
    ++read_;
    // Cleared before the read so that a record the store fills with nothing shows entryId 0.
    summary.entryId = 0;
    if (store_.TL_readSrchData(&summary) == TL_OK) return true;
    failed_ = true;
    return false;
}

bool SearchCursor::finish() {
    if (!opened_) return false;
    opened_ = false;
    return store_.TL_endSRCH() == TL_OK;
}

GroupReader::GroupReader(const StoreApi& store, std::uint16_t groupId) : store_(store) {
    opened_ = store_.TL_openGroup(groupId) == TL_OK;
}

GroupReader::~GroupReader() {
    if (opened_) store_.TL_closeGroup();
}

std::int16_t GroupReader::readRecord(GroupRecord& record, GroupStamp* stamp) const {
    return opened_ ? store_.TL_readGroupData(&record, stamp) : std::int16_t{TL_ERR_GENERAL};
}

std::int16_t GroupReader::readMember(EntrySummary& member) const {
    return opened_ ? store_.TL_readGroupMember(&member) : std::int16_t{TL_ERR_GENERAL};
}

TagReader::TagReader(const StoreApi& store, std::uint8_t tag) : store_(store), tag_(tag) {
    opened_ = store_.TL_openTag(tag) == TL_OK;
}

TagReader::~TagReader() {
    if (opened_) store_.TL_closeTag();
}

std::int16_t TagReader::read(EntrySummary& summary) const {
    return opened_ ? store_.TL_readTagData(&summary, tag_) : std::int16_t{TL_ERR_GENERAL};
}

SecondFileReader::SecondFileReader(const StoreApi& store, const std::string& path) : store_(store) {
    openResult_ = store_.TL_seqOpen(path.c_str(), &individuals_, &groups_);
}

// Unlike the other readers it closes even when the open failed; an earlier explicit close() makes
// this a no-op.
SecondFileReader::~SecondFileReader() { close(); }

std::int16_t SecondFileReader::close() {
    if (closed_) return TL_OK;
    closed_ = true;
    return store_.TL_seqClose(0);
}

std::int16_t SecondFileReader::readIndividual(std::uint16_t n, KojinRecord& record, std::uint16_t& slot) const {
    return opened() && !closed_ ? store_.TL_seqReadKjn(0, n, &record, &slot) : std::int16_t{TL_ERR_GENERAL};
}

std::int16_t SecondFileReader::readGroup(std::uint16_t n, GroupRecord& record, std::uint16_t* members,
                                         GroupStamp* stamp) const {
    return opened() && !closed_ ? store_.TL_seqReadGrp(0, n, &record, members, stamp) : std::int16_t{TL_ERR_GENERAL};
}

}  // namespace zentorix::core
