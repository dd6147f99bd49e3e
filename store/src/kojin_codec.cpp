/*
 * Converts an individual phonebook entry between its stored record bytes, the StoredKojin form and
 * the caller's KojinRecord buffers. A record starts with a fixed part of 16-bit text offsets and
 * one-byte numbers, then an extension part at 43, an IP part at 57, and then NUL-terminated texts.
 * decodeKojin follows the offsets to views into the record. encodeKojinInto lays the texts out
 * back to back in one fixed order. savesUnchanged checks, without encoding, that a record already
 * has exactly that layout. fromRecord and fillRecord move an entry between the stored form and the
 * caller's fixed-size buffers.
 */
#include "kojin_codec.h"

#include <cstring>

#include "byte_order.h"
#include "text_rules.h"

namespace zentorix::store {

namespace {

// Bytes 0 to 38 hold the kind, a byte left zero, thirteen text offsets at 2 to 26, the extension
// offset at 28, the numbers at 30 and 32, and five single bytes at 34 to 38.
constexpr std::size_t kFixedFields = 39;  // through relayPrint
// The extension part holds a four-character code at 43, the offsets of speed dial, F-code and
// P-code at 47, 49 and 51, and the IP part's offset at 53.
constexpr std::size_t kExtensionOffset = 43;
// The IP part holds a code at 57, the address type at 61 and the IP text's offset at 62. Without
// the IP part, texts begin here.
constexpr std::size_t kIpPartOffset = 57;
// With the IP part, texts begin here, and bytes 64 to 67 are left zero.
constexpr std::size_t kTextsWithIp = 68;

// Views the text at offset without its NUL. It returns false when the offset is past the end or no
// NUL comes before the record ends, so the view never reaches outside the record.
bool textAt(std::span<const uint8_t> record, std::size_t offset, std::string_view& out) {
    if (offset >= record.size()) return false;
    const void* nul = std::memchr(record.data() + offset, 0, record.size() - offset);
    if (nul == nullptr) return false;
    const auto length = static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - (record.data() + offset));
    out = std::string_view(reinterpret_cast<const char*>(record.data() + offset), length);
    return true;
}

// The caller must already have checked that the two bytes of the field lie inside the record.
bool textAtField(std::span<const uint8_t> record, std::size_t field, std::string_view& out) {
    return textAt(record, loadU16(record.data() + field), out);
}

}  // namespace

// The size check covers every fixed field read below, up to 38. out is reset first, so the parts a
// record lacks keep their defaults; on false, out may hold part of the entry.
bool decodeKojin(std::span<const uint8_t> record, StoredKojin& out) {
    if (record.size() < kFixedFields) return false;
    const uint8_t* p = record.data();
    out = StoredKojin{};
    out.kind = p[0];
    // The order matches the offset fields, so texts[i] is read from field 2 + 2i. ipAddress and
    // the extension texts are read separately.
    std::string_view* texts[] = {
        &out.name,  &out.reading,     &out.affiliation, &out.faxNumber, &out.telNumber,        &out.email,    &out.memo,
        &out.boxId, &out.boxPassword, &out.reserved1,   &out.relayId,   &out.broadcastNumbers, &out.reserved2};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        if (!textAtField(record, 2 + 2 * i, *texts[i])) return false;
    }
    out.regYear = loadU16(p + 30);
    out.regMonthDay = loadU16(p + 32);
    out.lineType = p[34];
    out.commMode = p[35];
    out.reserved3 = p[36];
    out.detailKind = p[37];
    out.relayPrint = p[38];

    // An extension offset of 0 means neither part is present, and both flags stay false.
    const std::size_t ext = loadU16(p + 28);
    if (ext == 0) return true;
    // The extension needs 12 bytes, through the IP offset at ext + 10 and ext + 11. With ext 43,
    // the record must be at least 55 bytes.
    if (ext + 12 > record.size()) return false;
    out.hasExtension = true;
    if (!textAtField(record, ext + 4, out.speedDial) || !textAtField(record, ext + 6, out.fCode) ||
        !textAtField(record, ext + 8, out.pCode)) {
        return false;
    }
    // The IP part is reachable only through the extension.
    const std::size_t ip = loadU16(p + ext + 10);
    if (ip == 0) return true;
    // The IP part needs seven bytes: the code at ip to ip + 3, the type at ip + 4 and the offset
    // at ip + 5 and ip + 6. With ip 57, the offset field read is 62.
    if (ip + 7 > record.size()) return false;
    out.hasIpPart = true;
    out.addressType = p[ip + 4];
    return textAtField(record, ip + 5, out.ipAddress);
}

std::vector<uint8_t> encodeKojin(const StoredKojin& e, KojinLayout layout) {
    std::vector<uint8_t> out;
    encodeKojinInto(e, layout, out);
    return out;
}

// The length is found first so the record is added with one resize. The zero fill supplies every
// NUL and every unused fixed byte. r is taken after the resize, since the resize can move the
// vector's storage.
std::size_t encodeKojinInto(const StoredKojin& e, KojinLayout layout, std::vector<uint8_t>& out) {
    const bool withIp = layout != KojinLayout::SaveWithoutIp;
    // The layout's code is written at 43 and, with the IP part, again at 57.
    const char* code = layout == KojinLayout::EntryWrite ? "0400" : layout == KojinLayout::SaveWithIp ? "0300" : "0200";
    const std::size_t fixed = withIp ? kTextsWithIp : kIpPartOffset;

    // Texts in stored order, each with the fixed-part field that holds its offset.
    struct Text {
        std::string_view text;
        std::size_t field;
    };
    // ipAddress follows faxNumber in byte order even though its field is 62. savesUnchanged walks
    // the same order.
    const Text texts[] = {{e.name, 2},
                          {e.reading, 4},
                          {e.affiliation, 6},
                          {e.faxNumber, 8},
                          {e.ipAddress, 62},
                          {e.telNumber, 10},
                          {e.email, 12},
                          {e.memo, 14},
                          {e.boxId, 16},
                          {e.boxPassword, 18},
                          {e.reserved1, 20},
                          {e.relayId, 22},
                          {e.broadcastNumbers, 24},
                          {e.reserved2, 26},
                          {e.speedDial, 47},
                          {e.fCode, 49},
                          {e.pCode, 51}};
    // Example: SaveWithoutIp with name "AB" and every other text empty gives 57 + 3 + 15 = 75
    // bytes, with name at 57 and reading's offset 60.
    std::size_t length = fixed;
    for (const Text& t : texts) {
        if (t.field != 62 || withIp) length += t.text.size() + 1;
    }
    const std::size_t base = out.size();
    out.resize(base + length, 0);
    uint8_t* r = out.data() + base;
    std::size_t at = fixed;
    for (const Text& t : texts) {
        if (t.field == 62 && !withIp) continue;
        // Offsets count from the record's own start, not from the start of out.
        storeU16(r + t.field, static_cast<uint16_t>(at));
        if (!t.text.empty()) std::memcpy(r + at, t.text.data(), t.text.size());
        at += t.text.size() + 1;  // the NUL is there already
    }
    // TAB is stored as a space.
    uint8_t* const end = r + length;
    // Only the text area is scanned. p steps past each replaced TAB, so memchr resumes after it,
    // and the loop ends when memchr returns null.
    for (uint8_t* p = r + fixed;
         (p = static_cast<uint8_t*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p))));) {
        *p++ = ' ';
    }

    r[0] = e.kind;
    storeU16(r + 30, e.regYear);
    storeU16(r + 32, e.regMonthDay);
    r[34] = e.lineType;
    r[35] = e.commMode;
    r[36] = e.reserved3;
    r[37] = e.detailKind;
    r[38] = e.relayPrint;
    // The extension part is written in every layout, even when offset 28 will mark it absent.
    std::memcpy(r + kExtensionOffset, code, 4);
    if (withIp) {
        storeU16(r + 53, kIpPartOffset);
        std::memcpy(r + kIpPartOffset, code, 4);
        r[61] = e.addressType;
    }
    const bool extensionEmpty = e.speedDial.empty() && e.fCode.empty() && e.pCode.empty();
    // Without the IP part and with no extension text, 28 holds 0. decodeKojin then reports no
    // extension, although those bytes and empty texts are still in the record.
    storeU16(r + 28, (withIp || !extensionEmpty) ? kExtensionOffset : 0);
    return length;
}

// Kind, the numbers at 30 to 38 and the address type are not compared, because the encoder copies
// any value of them back unchanged.
bool savesUnchanged(std::span<const uint8_t> record, KojinLayout layout) {
    const bool withIp = layout != KojinLayout::SaveWithoutIp;
    const char* code = layout == KojinLayout::EntryWrite ? "0400" : layout == KojinLayout::SaveWithIp ? "0300" : "0200";
    const std::size_t fixed = withIp ? kTextsWithIp : kIpPartOffset;
    // This also keeps every fixed-part read below inside the record.
    if (record.size() < fixed) return false;
    const uint8_t* r = record.data();
    // The fixed part as the encoder leaves it: zeros wherever it writes nothing.
    const auto zeros = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (r[i] != 0) return false;
        }
        return true;
    };
    // The encoder never writes byte 1 or bytes 39 to 42.
    if (r[1] != 0 || !zeros(39, kExtensionOffset) || std::memcmp(r + kExtensionOffset, code, 4) != 0) return false;
    if (withIp) {
        if (loadU16(r + 53) != kIpPartOffset || !zeros(55, kIpPartOffset) ||
            std::memcmp(r + kIpPartOffset, code, 4) != 0 || !zeros(64, kTextsWithIp)) {
            return false;
        }
    } else if (!zeros(53, kIpPartOffset)) {
        return false;
    }
    // Texts one after the other in the encoder's order, each where its field
    // says, none cut shorter by a save, the last ending the record.
    struct Text {
        std::size_t field;
        bool cut;  // a save drops a trailing half character
    };
    // A text marked cut must already be unchanged by withoutTrailingHalf; otherwise a save would
    // shorten it and the bytes would differ.
    static constexpr Text kTexts[] = {{2, true},   {4, true},   {6, true},   {8, false},  {62, false}, {10, true},
                                      {12, true},  {14, true},  {16, false}, {18, false}, {20, false}, {22, false},
                                      {24, false}, {26, false}, {47, false}, {49, false}, {51, false}};
    std::size_t at = fixed;
    std::size_t extensionText = 0;  // bytes of speed dial, F-code and P-code together
    for (const Text& t : kTexts) {
        if (t.field == 62 && !withIp) continue;
        // Each offset must equal the running position, so texts sit back to back with no gap or
        // overlap. at is checked before memchr so the length stays positive.
        if (loadU16(r + t.field) != at || at >= record.size()) return false;
        const void* nul = std::memchr(r + at, 0, record.size() - at);
        if (nul == nullptr) return false;
        const auto length = static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - (r + at));
        if (t.cut && withoutTrailingHalf(std::string_view(reinterpret_cast<const char*>(r + at), length)).size() !=
                         length) {
            return false;
        }
        // Fields 47, 49 and 51 are the extension texts, whose total decides the value expected at
        // 28.
        if (t.field >= 47) extensionText += length;
        at += length + 1;
    }
    // A re-encode would drop any bytes after the last text.
    if (at != record.size()) return false;
    // The extension offset: always with the IP part, else only when its texts are not all empty.
    if (loadU16(r + 28) != ((withIp || extensionText != 0) ? kExtensionOffset : 0)) return false;
    // The encoder turns TABs into spaces, so any TAB in the text area means the bytes would
    // change.
    return std::memchr(r + fixed, '\t', record.size() - fixed) == nullptr;
}

// Address type 1 gives kind 3 and puts the caller's fax number into the IP text, leaving faxNumber
// empty; any other type gives kind 1. Both part flags are always set.
StoredKojin fromRecord(const KojinRecord& rec) {
    StoredKojin e;
    e.kind = rec.addressType == 1 ? 3 : 1;
    e.regYear = rec.regYear;
    e.regMonthDay = rec.regMonthDay;
    e.lineType = rec.lineType;
    e.commMode = rec.commMode;
    e.reserved3 = rec.reserved3;
    e.detailKind = rec.detailKind;
    e.relayPrint = rec.relayPrint;
    e.hasExtension = e.hasIpPart = true;
    e.addressType = rec.addressType;
    e.name = bufferText(rec.name);
    e.reading = bufferText(rec.reading);
    e.affiliation = bufferText(rec.affiliation);
    if (rec.addressType == 1) {
        e.ipAddress = bufferText(rec.faxNumber);
    } else {
        e.faxNumber = bufferText(rec.faxNumber);
    }
    e.telNumber = bufferText(rec.telNumber);
    e.email = bufferText(rec.email);
    e.memo = bufferText(rec.memo);
    e.boxId = bufferText(rec.boxId);
    e.boxPassword = bufferText(rec.boxPassword);
    e.reserved1 = bufferText(rec.reserved1);
    e.relayId = bufferText(rec.relayId);
    e.broadcastNumbers = bufferText(rec.broadcastNumbers);
    e.reserved2 = bufferText(rec.reserved2);
    e.speedDial = bufferText(rec.speedDial);
    e.fCode = bufferText(rec.fCode);
    e.pCode = bufferText(rec.pCode);
    return e;
}

namespace {

// The text must be strictly shorter than the buffer, leaving a byte for the NUL; for example, a
// char[16] takes at most 15 characters.
template <std::size_t N>
bool fits(std::string_view text, const char (&)[N]) {
    return text.size() < N;
}

}  // namespace

// kind, hasExtension and hasIpPart are not copied into the record.
bool fillRecord(const StoredKojin& e, KojinRecord& rec, int fileVersion) {
    // Files before the IP part knew no address type; before the extension no speed dial or F-code.
    const bool knowsAddressType = fileVersion >= 3;
    const bool knowsExtension = fileVersion >= 2;
    // From version 3, address type 1 sends the IP text to the caller's fax number, the reverse of
    // fromRecord. Older files always give faxNumber.
    const std::string_view fax = knowsAddressType && e.addressType == 1 ? e.ipAddress : e.faxNumber;
    // Checked in full before the first byte is written, so a record that does
    // not fit leaves the caller's as it was.
    if (knowsExtension && !(fits(e.speedDial, rec.speedDial) && fits(e.fCode, rec.fCode) && fits(e.pCode, rec.pCode))) {
        return false;
    }
    if (!(fits(e.name, rec.name) && fits(e.reading, rec.reading) && fits(e.affiliation, rec.affiliation) &&
          fits(fax, rec.faxNumber) && fits(e.telNumber, rec.telNumber) && fits(e.email, rec.email) &&
          fits(e.memo, rec.memo) && fits(e.boxId, rec.boxId) && fits(e.boxPassword, rec.boxPassword) &&
          fits(e.reserved1, rec.reserved1) && fits(e.relayId, rec.relayId) &&
          fits(e.broadcastNumbers, rec.broadcastNumbers) && fits(e.reserved2, rec.reserved2))) {
        return false;
    }
    rec.regYear = e.regYear;
    rec.regMonthDay = e.regMonthDay;
    rec.lineType = e.lineType;
    rec.commMode = e.commMode;
    rec.reserved3 = e.reserved3;
    rec.detailKind = e.detailKind;
    rec.relayPrint = e.relayPrint;
    // For versions below 3, and below 2, these branches leave the address type and the extension
    // buffers as the caller had them.
    if (knowsAddressType) rec.addressType = e.addressType;
    if (knowsExtension) {
        copyToBuffer(e.speedDial, rec.speedDial);
        copyToBuffer(e.fCode, rec.fCode);
        copyToBuffer(e.pCode, rec.pCode);
    }
    copyToBuffer(e.name, rec.name);
    copyToBuffer(e.reading, rec.reading);
    copyToBuffer(e.affiliation, rec.affiliation);
    copyToBuffer(fax, rec.faxNumber);
    copyToBuffer(e.telNumber, rec.telNumber);
    copyToBuffer(e.email, rec.email);
    copyToBuffer(e.memo, rec.memo);
    copyToBuffer(e.boxId, rec.boxId);
    copyToBuffer(e.boxPassword, rec.boxPassword);
    copyToBuffer(e.reserved1, rec.reserved1);
    copyToBuffer(e.relayId, rec.relayId);
    copyToBuffer(e.broadcastNumbers, rec.broadcastNumbers);
    copyToBuffer(e.reserved2, rec.reserved2);
    return true;
}

}  // namespace zentorix::store
