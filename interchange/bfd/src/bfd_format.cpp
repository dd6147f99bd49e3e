/*
 * Reads and writes the single fixed-size block of the exchange format. A block starts with
 * kMarker; individual and group records open with their own start byte, carry texts each closed by
 * kFieldEnd, and close with kRecordEnd, with isControl telling these bytes from text. BfdReader
 * keeps separate scan positions for individuals and groups, so each kind is read on its own pass,
 * and counts records it cannot complete. BfdBlockWriter builds each record in a scratch string in
 * the field order individualFields expects and appends it only if the block still has room for it
 * whole.
 */
#include "zentorix/interchange/bfd/bfd_format.h"

#include <algorithm>
#include <cstring>

#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::bfd {

namespace {

// Send-mode field values; addIndividual writes "0" for any other kind, and the reader maps any
// other value to kDetailNone.
constexpr std::string_view kSendModeRelay = "1";
constexpr std::string_view kSendModeSecure = "4";
// detailKind values of a KojinRecord, chosen by the send mode.
constexpr std::uint8_t kDetailNone = 0;
constexpr std::uint8_t kDetailSecure = 1;
constexpr std::uint8_t kDetailRelay = 2;
// Export writes the relay numbers behind this one-character prefix.
constexpr char kRelayNumbersPrefix = '0';

// Bytes from kIndividualStart through kRecordEnd count as structure, never text: field stops at
// any of them and the writer turns them into spaces.
bool isControl(char c) {
    return c >= kIndividualStart && c <= kRecordEnd;
}

template <std::size_t N>
void put(char (&field)[N], std::string_view text) {
    // Example: N = 4 with "abcdef" stores "abc" and a terminator; an empty text leaves just the
    // terminator.
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

template <std::size_t N>
std::string_view view(const char (&field)[N]) {
    return std::string_view(field, ::strnlen(field, N));
}

// A decimal count as the other program writes it; anything after the digits
// is ignored and a count too large for any block stops growing.
std::size_t decimal(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Example: "12x" gives 12 and an empty text 0; once n reaches kBlockSize it is left as is,
        // so a long run of digits cannot overflow.
        if (n < kBlockSize) n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

// File and record number the two non-zero modes the other way round: file "1" is stored as 2 and
// "2" as 1, and commModeToFile undoes it; anything else becomes 0.
std::uint8_t commModeFromFile(std::string_view text) {
    if (text == "1") return 2;
    if (text == "2") return 1;
    return 0;
}

std::string_view commModeToFile(std::uint8_t mode) {
    if (mode == 1) return "2";
    if (mode == 2) return "1";
    return "0";
}

}  // namespace

// Only the first kBlockSize bytes are looked at; anything after them is ignored here.
BfdReader::BfdReader(std::string_view file, int codePage)
    : block_(file.substr(0, kBlockSize)), codePage_(codePage), isBfd_(block_.starts_with(kMarker)) {}

bool BfdReader::empty() const {
    if (block_.empty()) return true;
    // A non-empty block without the marker is not empty, so the caller can report a wrong file
    // rather than nothing to import.
    if (!isBfd_) return false;
    // min keeps substr in range for a block shorter than kRecordsOffset, leaving an empty view
    // that counts as empty.
    const std::string_view records = block_.substr(std::min(kRecordsOffset, block_.size()));
    return records.find_first_of(std::string_view("\x01\x02", 2)) == std::string_view::npos;
}

std::string BfdReader::cut(std::string_view text, std::size_t limit, std::size_t& cleaned) const {
    std::string kept(platform::cutToByteLimit(text, limit, codePage_));
    // cleaned grows by one per field that had control bytes replaced, not per byte.
    if (platform::replaceControlBytes(kept) != 0) ++cleaned;
    return kept;
}

bool BfdReader::field(std::size_t& pos, std::string_view& text) const {
    for (std::size_t at = pos; at < block_.size(); ++at) {
        if (!isControl(block_[at])) continue;
        // Another control byte here means the record ended early: pos stays on it and false lets
        // the caller resume from that byte, which may open the next record.
        if (block_[at] != kFieldEnd) {
            pos = at;
            return false;
        }
        text = block_.substr(pos, at - pos);
        pos = at + 1;
        return true;
    }
    // No control byte before the end: the block was cut mid-field.
    pos = block_.size();
    return false;
}

bool BfdReader::individualFields(std::size_t& pos, BfdIndividual& out) const {
    out = BfdIndividual{};
    KojinRecord& r = out.record;
    std::string_view name, fax, company, unused, email, memo, sendMode, relayPrint, relayId, count, commMode, boxId,
        boxPassword;
    if (!field(pos, name) || !field(pos, fax) || !field(pos, company) || !field(pos, unused) || !field(pos, email) ||
        !field(pos, memo) || !field(pos, sendMode) || !field(pos, relayPrint) || !field(pos, relayId) ||
        !field(pos, count)) {
        return false;
    }
    std::string_view relayNumbers;
    // Only the first relay number is kept; the rest are read just to step past them, e.g. count
    // "3" reads three fields and keeps the first.
    const std::size_t numbers = decimal(count);
    for (std::size_t i = 0; i < numbers; ++i) {
        std::string_view number;
        if (!field(pos, number)) return false;
        if (i == 0) relayNumbers = number;
    }
    if (!field(pos, commMode) || !field(pos, boxId) || !field(pos, boxPassword)) return false;
    // F code and P code travel together and only when either is set.
    std::string_view fCode, pCode;
    // At a record end or the block's end, F code and P code stay empty.
    if (pos < block_.size() && block_[pos] != kRecordEnd) {
        if (!field(pos, fCode)) return false;
        // A writer that leaves out an empty P code ends the record here.
        if (pos < block_.size() && block_[pos] != kRecordEnd && !field(pos, pCode)) return false;
    }

    std::size_t& cleaned = out.cleanedFields;
    put(r.name, cut(name, kImportNameLimit, cleaned));
    put(r.faxNumber, cut(fax, kImportFaxLimit, cleaned));
    if (name.empty()) {
        // The fax is cut again to the name limit into a throwaway counter, so its cleaning is not
        // counted twice. Example: empty name and fax "0312" give name "0312" and nameFromFax.
        std::size_t again = 0;
        put(r.name, cut(fax, kImportNameLimit, again));
        out.nameFromFax = !fax.empty();
        out.nameless = fax.empty();
    }
    put(r.affiliation, cut(company, kImportCompanyLimit, cleaned));
    put(r.email, cut(email, kImportEmailLimit, cleaned));
    put(r.memo, cut(memo, kImportMemoLimit, cleaned));
    if (sendMode == kSendModeRelay) {
        r.detailKind = kDetailRelay;
        r.relayPrint = relayPrint == "1" ? 1 : 0;
        put(r.relayId, cut(relayId, kImportRelayIdLimit, cleaned));
    } else if (sendMode == kSendModeSecure) {
        r.detailKind = kDetailSecure;
        put(r.boxId, cut(boxId, kImportBoxIdLimit, cleaned));
        // Box password and P code are kept as raw, uncut strings for the importer to seal or
        // store.
        out.boxPassword = std::string(boxPassword);
    } else {
        r.detailKind = kDetailNone;
    }
    // Undoes the prefix addIndividual puts before the relay numbers; a value without it is taken
    // as is.
    if (!relayNumbers.empty() && relayNumbers.front() == kRelayNumbersPrefix) relayNumbers.remove_prefix(1);
    put(r.broadcastNumbers, cut(relayNumbers, kImportRelayNumbersLimit, cleaned));
    r.commMode = commModeFromFile(commMode);
    put(r.fCode, cut(fCode, kImportFCodeLimit, cleaned));
    out.pCode = std::string(pCode);
    return true;
}

bool BfdReader::nextIndividual(BfdIndividual& out) {
    if (!isBfd_) return false;
    std::size_t& pos = individualPos_;
    while (pos < block_.size()) {
        if (!insideIndividual_) {
            // Outside a record, bytes are skipped until an individual start byte.
            if (block_[pos++] != kIndividualStart) continue;
            insideIndividual_ = true;
        }
        if (!individualFields(pos, out)) {
            // The rest of the record is skipped; scanning goes on from the
            // byte that broke it (it may start the next record).
            insideIndividual_ = false;
            ++brokenIndividuals_;
            continue;
        }
        if (pos >= block_.size()) {
            // Whole fields but no end: the block was cut here.
            insideIndividual_ = false;
            ++brokenIndividuals_;
            return false;
        }
        // If another byte follows the fields, insideIndividual_ stays set and the next call reads
        // fields from pos without a start byte.
        if (block_[pos] == kRecordEnd) {
            ++pos;
            insideIndividual_ = false;
        }
        return true;
    }
    return false;
}

bool BfdReader::nextGroup(BfdGroup& out) {
    if (!isBfd_) return false;
    std::size_t& pos = groupPos_;
    while (pos < block_.size()) {
        if (block_[pos++] != kGroupStart) continue;
        out = BfdGroup{};
        std::string_view name;
        // A group is a name and then name and fax pairs until kRecordEnd; a missing field or the
        // block's end marks it broken, and scanning resumes from where it stopped.
        bool whole = field(pos, name);
        if (whole) out.name = cut(name, kImportNameLimit, out.cleanedFields);
        while (whole) {
            if (pos >= block_.size()) {
                whole = false;
                break;
            }
            if (block_[pos] == kRecordEnd) {
                ++pos;
                return true;
            }
            std::string_view memberName, memberFax;
            whole = field(pos, memberName) && field(pos, memberFax);
            if (whole) {
                // Members are matched against the individuals as they were read, cleaned alike.
                std::size_t ignored = 0;
                out.members.push_back(
                    {cut(memberName, kImportNameLimit, ignored), cut(memberFax, kImportFaxLimit, ignored)});
            }
        }
        ++brokenGroups_;
    }
    return false;
}

BfdBlockWriter::BfdBlockWriter(int codePage) : codePage_(codePage) {
    // Reserving the whole block up front keeps appends from reallocating.
    block_.reserve(kBlockSize);
    block_.append(kMarker);
    block_.push_back('\x0A');
}

void BfdBlockWriter::text(std::string& out, std::string_view value, std::size_t limit) const {
    // Example: limit 1 and "1" writes "1" then kFieldEnd; an empty value writes kFieldEnd alone,
    // an empty field.
    const std::string_view kept = platform::cutToByteLimit(value, limit, codePage_);
    for (char c : kept) {
        // A control byte inside a text would end the field or the record early.
        out.push_back(isControl(c) ? ' ' : c);
    }
    out.push_back(kFieldEnd);
}

bool BfdBlockWriter::append(const std::string& record) {
    // Written as a subtraction so no sum can overflow; a record that does not fit is not appended
    // at all, leaving the block as it was.
    if (record.size() > kBlockSize - block_.size()) return false;
    block_.append(record);
    return true;
}

bool BfdBlockWriter::addIndividual(const KojinRecord& r) {
    std::string& out = scratch_;
    out.clear();
    out.push_back(kIndividualStart);
    text(out, view(r.name), kExportNameLimit);
    text(out, view(r.faxNumber), kExportFaxLimit);
    text(out, view(r.affiliation), kExportCompanyLimit);
    // An empty field where the reader has its unused field, keeping later fields in step.
    text(out, {}, 0);
    text(out, view(r.email), kExportEmailLimit);
    text(out, view(r.memo), sizeof r.memo);
    const bool relay = r.detailKind == kDetailRelay;
    const bool secure = r.detailKind == kDetailSecure;
    text(out, relay ? kSendModeRelay : secure ? kSendModeSecure : "0", 1);
    text(out, relay ? (r.relayPrint == 1 ? "1" : "0") : "", 1);
    text(out, relay ? view(r.relayId) : "", kExportRelayIdLimit);
    // A relay record writes a count of one and a single field of the prefix plus all numbers, kept
    // whole by its own length; other records write "0", or an empty count for a secure record,
    // both read as no numbers.
    if (relay) {
        text(out, "1", 1);
        std::string numbers(1, kRelayNumbersPrefix);
        numbers.append(view(r.broadcastNumbers));
        text(out, numbers, numbers.size());
    } else {
        text(out, secure ? "" : "0", 1);
    }
    text(out, commModeToFile(r.commMode), 1);
    text(out, secure ? view(r.boxId) : "", kExportBoxIdLimit);
    text(out, secure ? view(r.boxPassword) : "", sizeof r.boxPassword);
    if (r.fCode[0] != '\0' || r.pCode[0] != '\0') {
        // A P code always follows an F code field, empty when there is no F
        // code, so it is never read as one; an empty P code is not written.
        text(out, view(r.fCode), sizeof r.fCode);
        if (r.pCode[0] != '\0') text(out, view(r.pCode), sizeof r.pCode);
    }
    out.push_back(kRecordEnd);
    return append(out);
}

bool BfdBlockWriter::addGroup(std::string_view name, const std::vector<BfdMember>& members) {
    std::string& out = scratch_;
    out.clear();
    // Same layout nextGroup reads: the name, then a name and a fax field per member, then
    // kRecordEnd.
    out.push_back(kGroupStart);
    text(out, name, kExportGroupNameLimit);
    for (const BfdMember& member : members) {
        text(out, member.name, kExportNameLimit);
        text(out, member.faxNumber, kExportFaxLimit);
    }
    out.push_back(kRecordEnd);
    return append(out);
}

}  // namespace zentorix::interchange::bfd
