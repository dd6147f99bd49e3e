// Writes the open store as CSV lines in an order the caller gives.
#include <charconv>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "api_guard.h"
#include "file_io.h"
#include "group_codec.h"
#include "kojin_codec.h"
#include "store_state.h"
#include "text_rules.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

constexpr int kIndividualOrderSize = kSlotCount;
constexpr int kGroupOrderSize = kGroupLimit;

// True when a field must be quoted. (string_view::find_first_of looks up
// every byte of the text in the set with a call of its own.)
bool needsQuotes(std::string_view text) {
    for (char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    }
    return false;
}

void putField(std::string& line, std::string_view text, bool last = false) {
    text = withoutTrailingHalf(text);
    if (!needsQuotes(text)) {
        line += text;
    } else {
        line += '"';
        for (char c : text) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    line += last ? "\r\n" : ",";
}

std::string_view lineTypeWord(uint8_t lineType) {
    if (lineType == 0) return "[Outside Line]";
    if (lineType == 1) return "[Extension]";
    return "[None]";
}

// A field that never needs quotes: a prefix letter (or none) and a number,
// written straight into the line.
void putNumberField(std::string& line, char prefix, std::size_t number, bool last = false) {
    if (prefix != '\0') line += prefix;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    line.append(digits, end);
    line += last ? "\r\n" : ",";
}

// The editor's CSV swaps the codes of the first two communication modes.
int csvCommMode(uint8_t mode) {
    return mode == 1 ? 2 : mode == 2 ? 1 : mode;
}

void putEntryLine(std::string& out, int number, const StoredKojin& k) {
    putNumberField(out, 'K', static_cast<std::size_t>(number));
    putField(out, k.name);
    putField(out, k.reading);
    putField(out, k.affiliation);
    putField(out, k.addressType != 0 ? "1" : "0");
    std::string fax;
    if (k.addressType != 1) {
        fax = lineTypeWord(k.lineType);
        fax += k.faxNumber;
    }
    putField(out, fax);
    putField(out, k.addressType != 0 ? k.ipAddress : std::string_view());
    putField(out, k.speedDial);
    putField(out, k.telNumber);
    putField(out, k.email);
    putField(out, k.memo);
    putNumberField(out, '\0', static_cast<std::size_t>(csvCommMode(k.commMode)));
    putField(out, k.fCode);
    putField(out, "");  // F-code password is never written
    putField(out, k.boxId);
    putField(out, "");  // nor the mailbox password
    putField(out, k.relayId);
    const bool relayed = !k.relayId.empty();
    putNumberField(out, '\0', k.relayPrint, !relayed);
    if (relayed) {
        // Stored as one text whose commas spread it over the following columns.
        out += k.broadcastNumbers;
        out += "\r\n";
    }
}

int writeCsv(const Store& store, const char* path, const uint16_t* individualOrder, const uint16_t* groupOrder,
             const char* headerText) {
    if (!store.isOpen() || path == nullptr || individualOrder == nullptr || groupOrder == nullptr ||
        headerText == nullptr) {
        return TL_ERR_GENERAL;
    }
    // Records are taken from the image of the whole file.
    std::span<const uint8_t> file;
    if (!store.wholeFile(file)) return TL_ERR_GENERAL;
    auto recordOf = [&](const Slot& slot, std::span<const uint8_t>& out) {
        if (slot.length == 0 || slot.offset == 0 || uint64_t{slot.offset} + slot.length > file.size()) return false;
        out = file.subspan(slot.offset, slot.length);
        return true;
    };

    // The lines take about as many bytes as the records; a quarter more
    // spares the copy of a buffer grown at the end.
    std::string out;
    out.reserve(static_cast<std::size_t>(store.fileSize + store.fileSize / 4) + std::strlen(headerText));
    out += headerText;
    std::vector<int> lineReference(kSlotCount + 1, 0);
    std::span<const uint8_t> bytes;
    int entryLines = 0;
    for (int i = 0; i < kIndividualOrderSize; ++i) {
        const uint16_t id = individualOrder[i];
        if (id == 0) continue;
        if (id > kSlotCount) return TL_ERR_GENERAL;
        const Slot& slot = store.front.individuals[id - 1];
        if (!slot.inUse()) continue;
        lineReference[id] = i + 1;
        StoredKojin k;
        if (!recordOf(slot, bytes) || (bytes[0] != kIndividual && bytes[0] != kIndividualIp) ||
            !decodeKojin(bytes, k)) {
            return TL_ERR_GENERAL;
        }
        putEntryLine(out, ++entryLines, k);
    }
    int groupLines = 0;
    std::vector<int> written;
    for (int i = 0; i < kGroupOrderSize; ++i) {
        const uint16_t id = groupOrder[i];
        if (id == 0) continue;
        if (id <= kGroupIdBase || id > kGroupIdBase + kSlotCount) return TL_ERR_GENERAL;
        const Slot& slot = store.front.groups[id - kGroupIdBase - 1];
        if (!slot.inUse()) continue;
        StoredGroup g;
        if (!recordOf(slot, bytes) || bytes[0] != kGroup || !decodeGroup(bytes, g)) return TL_ERR_GENERAL;
        written.clear();
        for (std::size_t m = 0; m < g.slotCount; ++m) {
            const uint16_t member = g.member(m);
            if (member != 0 && member <= kSlotCount && lineReference[member] != 0) {
                written.push_back(lineReference[member]);
            }
        }
        putNumberField(out, 'G', static_cast<std::size_t>(++groupLines));
        putField(out, g.name);
        putField(out, g.reading);
        putNumberField(out, '\0', written.size(), written.empty());
        for (std::size_t m = 0; m < written.size(); ++m) {
            putNumberField(out, 'K', static_cast<std::size_t>(written[m]), m + 1 == written.size());
        }
    }
    const auto* data = reinterpret_cast<const uint8_t*>(out.data());
    return replaceFileAtomically(path, std::span<const uint8_t>(data, out.size())) ? TL_OK : TL_ERR_GENERAL;
}

}  // namespace

}  // namespace zentorix::store

using namespace zentorix::store;

extern "C" int16_t TL_CSVSortWrite(const char* path, const uint16_t* individualOrder, const uint16_t* groupOrder,
                                   const char* headerText) {
    return guarded([&] { return writeCsv(theStore(), path, individualOrder, groupOrder, headerText); });
}
