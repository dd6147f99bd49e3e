#pragma once

// The other fax program's data file (.bfd): one block of at most 65,536
// bytes, a 27-byte marker, one byte that is not looked at, then records. A
// record starts with 0x01 (individual) or 0x02 (group), every field ends with
// 0x03 and the record with 0x04. Texts are code-page bytes without control
// bytes. Everything here works on bytes only; the store is not involved.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/store.h"

namespace zentorix::interchange::bfd {

inline constexpr std::string_view kMarker = "TOLVANEX_FAX_DATA_FILE_2000";
inline constexpr std::size_t kBlockSize = 65'536;
inline constexpr std::size_t kRecordsOffset = 28;
// The export takes no further entry once the block holds this much.
inline constexpr std::size_t kExportStopSize = 65'486;

inline constexpr char kIndividualStart = '\x01';
inline constexpr char kGroupStart = '\x02';
inline constexpr char kFieldEnd = '\x03';
inline constexpr char kRecordEnd = '\x04';

// Longest values the import takes, in bytes (longer ones are cut).
inline constexpr std::size_t kImportNameLimit = 40;
inline constexpr std::size_t kImportFaxLimit = 100;
inline constexpr std::size_t kImportCompanyLimit = 82;
inline constexpr std::size_t kImportEmailLimit = 1'024;
inline constexpr std::size_t kImportMemoLimit = 64;
inline constexpr std::size_t kImportRelayIdLimit = 16;
inline constexpr std::size_t kImportRelayNumbersLimit = 64;
inline constexpr std::size_t kImportBoxIdLimit = 16;
inline constexpr std::size_t kImportFCodeLimit = 20;

// Longest values the export writes.
inline constexpr std::size_t kExportNameLimit = 30;
inline constexpr std::size_t kExportFaxLimit = 30;
inline constexpr std::size_t kExportCompanyLimit = 59;
inline constexpr std::size_t kExportEmailLimit = 59;
inline constexpr std::size_t kExportRelayIdLimit = 16;
inline constexpr std::size_t kExportBoxIdLimit = 16;
inline constexpr std::size_t kExportGroupNameLimit = 31;

// One individual as the file gives it. The passwords are taken whole, so the
// importer can tell a sealed text from a plain one and check it.
struct BfdIndividual {
    KojinRecord record{};      // every field but the passwords, cut to the import limits
    bool nameFromFax = false;  // the name was empty: the fax number stands in
    bool nameless = false;     // neither a name nor a fax number: nothing to make an entry of
    std::size_t cleanedFields = 0;  // text fields whose control bytes became spaces
    std::string boxPassword;   // field 13 of a secure-mailbox entry, as read
    std::string pCode;         // field 15, as read
};

struct BfdMember {
    std::string name;
    std::string faxNumber;
};

struct BfdGroup {
    std::string name;
    std::vector<BfdMember> members;
    std::size_t cleanedFields = 0;  // texts whose control bytes became spaces
};

// Reads the individuals and the groups of a block in two passes, as the file
// is meant to be read: individuals first (so that members can be found among
// them), then groups. Every byte is checked to lie inside the block before it
// is looked at. A record that is cut short or broken (a control byte where a
// field should go on, the block ending before its 0x04) is left out and
// counted.
class BfdReader {
public:
    // Only the first kBlockSize bytes of the file are looked at.
    BfdReader(std::string_view file, int codePage);

    // The block begins with the marker.
    bool isBfd() const { return isBfd_; }
    // Nothing to import: no bytes at all, or no record after the marker.
    bool empty() const;

    bool nextIndividual(BfdIndividual& out);
    bool nextGroup(BfdGroup& out);

    // How far each pass has come, in bytes of the block.
    std::size_t individualOffset() const { return individualPos_; }
    std::size_t groupOffset() const { return groupPos_; }
    std::size_t blockSize() const { return block_.size(); }

    std::size_t brokenIndividuals() const { return brokenIndividuals_; }
    std::size_t brokenGroups() const { return brokenGroups_; }

private:
    // The text up to the next 0x03, moving pos past it; false (pos at the
    // offending byte or the end) when another control byte or the end comes first.
    bool field(std::size_t& pos, std::string_view& text) const;
    bool individualFields(std::size_t& pos, BfdIndividual& out) const;
    // The text cut to the limit, its control bytes made spaces (counted in cleaned).
    std::string cut(std::string_view text, std::size_t limit, std::size_t& cleaned) const;

    std::string_view block_;
    int codePage_;
    bool isBfd_ = false;
    std::size_t individualPos_ = kRecordsOffset;
    bool insideIndividual_ = false;  // another set of fields may follow in the same record
    std::size_t groupPos_ = kRecordsOffset;
    std::size_t brokenIndividuals_ = 0;
    std::size_t brokenGroups_ = 0;
};

// Builds a block record by record. A record goes in whole or not at all, so
// the file never ends in the middle of a field.
class BfdBlockWriter {
public:
    explicit BfdBlockWriter(int codePage);

    // False, with the block unchanged, when the record does not fit.
    bool addIndividual(const KojinRecord& record);
    bool addGroup(std::string_view name, const std::vector<BfdMember>& members);

    // The block holds kExportStopSize bytes or more: no entry is taken any more.
    bool full() const { return block_.size() >= kExportStopSize; }
    const std::string& bytes() const { return block_; }

private:
    void text(std::string& out, std::string_view value, std::size_t limit) const;
    bool append(const std::string& record);

    int codePage_;
    std::string block_;
    std::string scratch_;
};

}  // namespace zentorix::interchange::bfd
