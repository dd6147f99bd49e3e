/*
 * Exports chosen phonebook entries as vCard 4.0 bytes. Export::run handles the ids in order:
 * individuals become cards, and groups become KIND:group cards whose members are gathered and
 * written as individual cards afterwards. written_ keeps each id to one card. One UidSource per
 * export makes each MEMBER line equal the UID of its member's card. Texts stored in the code page
 * are decoded to UTF-8 before writing; the first read failure stops the export with its step and
 * id, and no bytes.
 */
#include "zentorix/core/entry_id.h"
#include "zentorix/interchange/vcard/vcard_export.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zentorix/interchange/vcard/address_book_messages.h"
#include "zentorix/interchange/vcard/vcard_writer.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::vcard {

namespace {

constexpr int kStepReadIndividual = 65;
constexpr int kStepReadGroup = 66;

template <std::size_t N>
std::string_view field(const char (&text)[N]) {
    return std::string_view(text, strnlen(text, N));
}

using core::isGroupId;

// N beside FN: readers of 3.0 require it and those of 4.0 sort by it. The
// family name is the part before the first space (ASCII or ideographic), the
// given name the rest; a name without a space is the family name alone.
void structuredName(VcardWriter& writer, std::string_view name) {
    constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    std::string_view family = name, given;
    const std::size_t ascii = name.find(' ');
    const std::size_t wide = name.find(kIdeographicSpace);
    // The earlier of the two spaces wins. "Yamada Taro" gives family "Yamada" and given "Taro";
    // with no space both finds are npos and the whole name is the family name.
    const std::size_t at = std::min(ascii, wide);
    if (at != std::string_view::npos) {
        family = name.substr(0, at);
        // Skips three bytes after an ideographic space, one after an ASCII space.
        given = name.substr(at + (at == wide ? kIdeographicSpace.size() : 1));
    }
    // The three trailing empty components complete N's five.
    writer.raw("N", escapeText(family) + ';' + escapeText(given) + ";;;");
}

// UIDs unique to this export: one random base, the entry id in its last bits.
class UidSource {
public:
    UidSource() {
        std::random_device device;
        // Four random words per export, so the same id gets different UIDs in different exports
        // but the same one within an export.
        for (auto& word : base_) word = device();
    }
    std::string of(std::uint16_t id) const {
        std::array<std::uint32_t, 4> words = base_;
        // The low 16 bits are the id itself, so different ids always give different UIDs within an
        // export.
        words[3] = (words[3] & 0xFFFF0000u) | id;
        words[1] = (words[1] & 0xFFFF0FFFu) | 0x00004000u;  // version 4
        words[2] = (words[2] & 0x3FFFFFFFu) | 0x80000000u;  // variant 1
        char text[37];
        // Eight, four, four, four and twelve hex digits: 36 characters plus the terminator fill
        // text.
        std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%04x%08x", words[0], words[1] >> 16, words[1] & 0xFFFFu,
                      words[2] >> 16, words[2] & 0xFFFFu, words[3]);
        return "urn:uuid:" + std::string(text, 36);
    }

private:
    std::array<std::uint32_t, 4> base_{};
};

class Export {
public:
    Export(const core::StoreApi& store, int codePage) : store_(store), codePage_(codePage) {}

    VcardExportResult run(std::span<const std::uint16_t> ids);

private:
    std::string utf8(std::string_view bytes) const { return platform::decodeCodePageToUtf8(bytes, codePage_).text; }
    bool individual(std::uint16_t id);
    bool group(std::uint16_t id, std::vector<std::uint16_t>& extra);
    void fail(int step, std::uint16_t id) {
        result_.messageId = kMessageReadFailed;
        result_.contextStep = step;
        result_.failedId = id;
    }

    const core::StoreApi& store_;
    int codePage_;
    UidSource uids_;
    VcardWriter writer_;
    VcardExportResult result_;
    std::unordered_set<std::uint16_t> written_;
};

bool Export::individual(std::uint16_t id) {
    // An id written already, for instance both chosen and a group member, succeeds without a
    // second card.
    if (!written_.insert(id).second) return true;
    KojinRecord record{};
    if (store_.TL_readKojin(&record, id) != 0) return fail(kStepReadIndividual, id), false;
    writer_.begin();
    writer_.raw("UID", uids_.of(id));
    const std::string name = utf8(field(record.name));
    writer_.text("FN", name);
    structuredName(writer_, name);
    if (record.reading[0] != '\0') writer_.text("X-PHONETIC-LAST-NAME", utf8(field(record.reading)));
    if (record.affiliation[0] != '\0') writer_.text("ORG", utf8(field(record.affiliation)));
    if (record.faxNumber[0] != '\0') {
        // addressType 1 is how the import marks an IP fax address.
        if (record.addressType == 1) {
            writer_.text("X-ZENTORIX-IPFAX", utf8(field(record.faxNumber)));
        } else {
            writer_.telephone("fax,work", utf8(field(record.faxNumber)));
        }
    }
    if (record.telNumber[0] != '\0') writer_.telephone("voice", utf8(field(record.telNumber)));
    if (record.email[0] != '\0') writer_.text("EMAIL", utf8(field(record.email)));
    if (record.memo[0] != '\0') writer_.text("NOTE", utf8(field(record.memo)));
    writer_.end();
    ++result_.individuals;
    return true;
}

bool Export::group(std::uint16_t id, std::vector<std::uint16_t>& extra) {
    if (!written_.insert(id).second) return true;
    if (store_.TL_openGroup(id) != 0) return fail(kStepReadGroup, id), false;
    GroupRecord record{};
    // The group is closed below whether or not its data could be read.
    bool read = store_.TL_readGroupData(&record, nullptr) == 0;
    std::vector<std::uint16_t> members;
    // A group holds at most 9,999 members; the bound keeps a damaged one finite.
    for (int step = 0; read && step <= TL_MAX_INDIVIDUALS; ++step) {
        EntrySummary member{};
        int16_t status = store_.TL_readGroupMember(&member);
        // TL_ERR_GENERAL ends the list; other non-zero statuses and empty ids skip that step only.
        if (status == TL_ERR_GENERAL) break;
        if (status == 0 && member.entryId != 0) members.push_back(member.entryId);
    }
    store_.TL_closeGroup();
    if (!read) return fail(kStepReadGroup, id), false;
    writer_.begin();
    writer_.raw("UID", uids_.of(id));
    writer_.raw("KIND", "group");
    const std::string name = utf8(field(record.name));
    writer_.text("FN", name);
    structuredName(writer_, name);
    if (record.reading[0] != '\0') writer_.text("X-PHONETIC-LAST-NAME", utf8(field(record.reading)));
    // Members are gathered even if already written; individual skips those later.
    for (std::uint16_t member : members) {
        writer_.raw("MEMBER", uids_.of(member));
        extra.push_back(member);
    }
    writer_.end();
    ++result_.groups;
    return true;
}

VcardExportResult Export::run(std::span<const std::uint16_t> ids) {
    std::vector<std::uint16_t> members;
    for (std::uint16_t id : ids) {
        // Ids 0 and 0xFFFF are passed over without a card.
        if (id == 0 || id == 0xFFFF) continue;
        const bool done = isGroupId(id) ? group(id, members) : individual(id);
        if (!done) return std::move(result_);
    }
    // Members come after all chosen ids, so a member that was also chosen keeps its chosen place.
    for (std::uint16_t id : members) {
        if (!individual(id)) return std::move(result_);
    }
    // Bytes are set only here, so a failed export carries none.
    result_.bytes = writer_.take();
    return std::move(result_);
}

}  // namespace

VcardExportResult exportVcards(const core::StoreApi& store, std::span<const std::uint16_t> ids, int codePage) {
    return Export(store, codePage).run(ids);
}

platform::ReplaceResult writeVcardFile(const std::string& path, std::string_view bytes) {
    return platform::replaceFile(path, bytes);
}

}  // namespace zentorix::interchange::vcard
