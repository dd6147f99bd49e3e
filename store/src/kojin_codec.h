#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zentorix/store.h"

namespace zentorix::store {

// An individual entry as stored: numbers, and texts viewing the record bytes
// (or a caller's buffers when encoding).
struct StoredKojin {
    uint8_t kind = 1;
    uint16_t regYear = 0;
    uint16_t regMonthDay = 0;
    uint8_t lineType = 0;
    uint8_t commMode = 0;
    uint8_t reserved3 = 0;
    uint8_t detailKind = 0;
    uint8_t relayPrint = 0;
    bool hasExtension = false;
    bool hasIpPart = false;
    uint8_t addressType = 0;
    std::string_view name, reading, affiliation, faxNumber, ipAddress, telNumber, email, memo, boxId, boxPassword,
        reserved1, relayId, broadcastNumbers, reserved2, speedDial, fCode, pCode;
};

// Follows the record's offsets; false when an offset, a text or a part lies
// outside the record or a text has no NUL.
bool decodeKojin(std::span<const uint8_t> record, StoredKojin& out);

// How a record is laid out when written.
enum class KojinLayout {
    EntryWrite,    // both parts, texts at 68, codes "0400"
    SaveWithIp,    // both parts, texts at 68, codes "0300"
    SaveWithoutIp  // no IP part, texts at 57, code "0200", extension offset 0 when its texts are empty
};

std::vector<uint8_t> encodeKojin(const StoredKojin& entry, KojinLayout layout);
// The same, appended to out; returns the record's length.
std::size_t encodeKojinInto(const StoredKojin& entry, KojinLayout layout, std::vector<uint8_t>& out);

// Whether a save would write this record byte for byte as it is stored: it
// decodes, and encoding it in the layout (texts cut as a save cuts them) gives
// the same bytes. Found without encoding, so a save can copy such records.
bool savesUnchanged(std::span<const uint8_t> record, KojinLayout layout);

// The stored form of a caller's record (faxNumber goes to the IP text when addressType is 1).
StoredKojin fromRecord(const KojinRecord& record);

// Fills a caller's record the way a full entry read does; false, with the
// record untouched, when a text does not fit. Reading a file of version 1 or 2 leaves the fields it cannot hold as
// the caller had them. The favourites list comes from the slot, not from here.
bool fillRecord(const StoredKojin& entry, KojinRecord& record, int fileVersion = 4);

}  // namespace zentorix::store
