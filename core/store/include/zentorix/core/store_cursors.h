#pragma once

// The store's readers that are opened and must be closed again, as RAII
// objects: an early return or a failed read can no longer leave one open and
// make every later enumeration, import or group read fail.

#include <cstdint>
#include <string>

#include "zentorix/core/store_binding.h"

namespace zentorix::core {

// TL_beginSRCH ... TL_endSRCH: every entry and group of the open phonebook.
class SearchCursor {
public:
    explicit SearchCursor(const StoreApi& store);
    ~SearchCursor();
    SearchCursor(const SearchCursor&) = delete;
    SearchCursor& operator=(const SearchCursor&) = delete;

    bool opened() const { return opened_; }
    std::uint16_t total() const { return total_; }
    // The next of the total() records; false after the last one or on a
    // failed read (then failed() tells). A record whose entryId is 0 was
    // counted by the header but holds nothing.
    bool next(EntrySummary& summary);
    bool failed() const { return failed_; }
    // Ends the enumeration now; false when the store reports a problem
    // found on the way (such as a group naming a missing entry).
    bool finish();

private:
    const StoreApi& store_;
    std::uint16_t total_ = 0;
    std::uint16_t read_ = 0;
    bool opened_ = false;
    bool failed_ = false;
};

// TL_openGroup ... TL_closeGroup: one group's record and members.
class GroupReader {
public:
    GroupReader(const StoreApi& store, std::uint16_t groupId);
    ~GroupReader();
    GroupReader(const GroupReader&) = delete;
    GroupReader& operator=(const GroupReader&) = delete;

    bool opened() const { return opened_; }
    std::int16_t readRecord(GroupRecord& record, GroupStamp* stamp = nullptr) const;
    std::int16_t readMember(EntrySummary& member) const;

private:
    const StoreApi& store_;
    bool opened_ = false;
};

// TL_openTag ... TL_closeTag: the entries of one tab or favourites list.
class TagReader {
public:
    TagReader(const StoreApi& store, std::uint8_t tag);
    ~TagReader();
    TagReader(const TagReader&) = delete;
    TagReader& operator=(const TagReader&) = delete;

    bool opened() const { return opened_; }
    std::int16_t read(EntrySummary& summary) const;

private:
    const StoreApi& store_;
    std::uint8_t tag_;
    bool opened_ = false;
};

// TL_seqOpen ... TL_seqClose: a second phonebook read beside the open one.
// The reader is closed whatever way its user ends, even after a failed open,
// so the next import finds it free.
class SecondFileReader {
public:
    SecondFileReader(const StoreApi& store, const std::string& path);
    ~SecondFileReader();
    SecondFileReader(const SecondFileReader&) = delete;
    SecondFileReader& operator=(const SecondFileReader&) = delete;

    // The result of the open (0 when the file could be read).
    std::int16_t openResult() const { return openResult_; }
    bool opened() const { return openResult_ == TL_OK; }
    std::uint16_t individuals() const { return individuals_; }
    std::uint16_t groups() const { return groups_; }
    std::int16_t readIndividual(std::uint16_t n, KojinRecord& record, std::uint16_t& slot) const;
    std::int16_t readGroup(std::uint16_t n, GroupRecord& record, std::uint16_t* members,
                           GroupStamp* stamp = nullptr) const;
    // Closes now; the store's result (0 when it went well).
    std::int16_t close();

private:
    const StoreApi& store_;
    bool closed_ = false;
    std::int16_t openResult_ = TL_ERR_GENERAL;
    std::uint16_t individuals_ = 0;
    std::uint16_t groups_ = 0;
};

}  // namespace zentorix::core
