/*
 * Checks and converts an entry's field texts. UTF-8 input is encoded to the record's code page
 * within a byte limit, and the two company lines are joined and split. Fax, mailbox, code and
 * relay texts are checked, an opened record is compared with its edit, and text is written into
 * fixed record buffers.
 */
#include "zentorix/core/entry/entry_rules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "zentorix/core/entry/field_rules.h"
#include "zentorix/list/entry_rows.h"
#include "zentorix/platform/code_page.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::core::entry {

FieldText fieldText(std::string_view utf8, std::size_t byteLimit) {
    platform::EncodedText encoded = platform::encodeUtf8ToCodePage(utf8);
    // A text holding any character the code page cannot represent is refused with no bytes, before
    // its length is checked.
    if (!encoded.complete()) return {FieldProblem::Unconvertible, {}};
    // The limit counts encoded bytes, not characters.
    if (encoded.bytes.size() > byteLimit) return {FieldProblem::TooLong, {}};
    return {FieldProblem::None, std::move(encoded.bytes)};
}

std::string joinCompany(std::string_view company1, std::string_view company2) {
    std::string joined(company1);
    if (company1.size() <= 38) {
        if (!company2.empty()) joined.append("\r\n").append(company2);
    } else if (company1.size() == 39) {
        joined.append(" ").append(company2);
    } else {
        joined.append(company2);
    }
    return joined;
}

std::pair<std::string, std::string> splitCompany(std::string_view affiliation) {
    // The list shows the same two lines.
    return list::splitAffiliation(affiliation);
}

bool isFaxNumberAcceptable(std::string_view bytes, std::uint8_t addressType) {
    // Address type 0 is checked as a fax number; any other type is checked as an IP fax address.
    return checkField(addressType == 0 ? RecordField::FaxNumber : RecordField::IpFaxAddress, bytes) ==
           FieldVerdict::Accepted;
}

std::string tabsToSpaces(std::string_view bytes) {
    std::string text(bytes);
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

bool isMailboxNumberValid(std::string_view text) {
    // An empty mailbox number is refused before checkField, whereas the password check passes an
    // empty text to checkField as it is.
    return !text.empty() && checkField(RecordField::MailboxNumber, text) == FieldVerdict::Accepted;
}

bool isMailboxPasswordValid(std::string_view text) {
    return checkField(RecordField::MailboxPassword, text) == FieldVerdict::Accepted;
}

bool isCodeTextValid(std::string_view text) {
    // Only digits, space, '#' and '*' are allowed, and an empty text passes.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '#' || c == '*'; });
}

bool isRelayIdValid(std::string_view text) {
    return !text.empty() && checkField(RecordField::RelayStationId, text) == FieldVerdict::Accepted;
}

bool isRelayListValid(std::string_view text) {
    return !text.empty() && checkField(RecordField::RelayNumbers, text) == FieldVerdict::Accepted;
}

namespace {

template <std::size_t N>
bool sameText(const char (&a)[N], const char (&b)[N]) {
    return recordBytes(a) == recordBytes(b);
}

}  // namespace

EntryChange compareEntries(const KojinRecord& opened, const KojinRecord& edited) {
    // Every field but the date and the favourites list, the detail page's
    // included: an edit made only there is an edit.
    bool same = sameText(opened.name, edited.name) && sameText(opened.reading, edited.reading) &&
                sameText(opened.affiliation, edited.affiliation) && opened.addressType == edited.addressType &&
                sameText(opened.faxNumber, edited.faxNumber) && sameText(opened.speedDial, edited.speedDial) &&
                sameText(opened.telNumber, edited.telNumber) && sameText(opened.email, edited.email) &&
                sameText(opened.memo, edited.memo) && sameText(opened.fCode, edited.fCode) &&
                sameText(opened.pCode, edited.pCode) && sameText(opened.boxId, edited.boxId) &&
                sameText(opened.boxPassword, edited.boxPassword) && sameText(opened.reserved1, edited.reserved1) &&
                sameText(opened.relayId, edited.relayId) &&
                sameText(opened.broadcastNumbers, edited.broadcastNumbers) &&
                sameText(opened.reserved2, edited.reserved2) && opened.lineType == edited.lineType &&
                opened.commMode == edited.commMode && opened.reserved3 == edited.reserved3 &&
                opened.detailKind == edited.detailKind && opened.relayPrint == edited.relayPrint;
    // A difference in any content field wins over a favourites change; only when every content
    // field matches does the favourite number choose between None and FavouriteOnly.
    if (!same) return EntryChange::Content;
    return opened.favourite == edited.favourite ? EntryChange::None : EntryChange::FavouriteOnly;
}

void setRecordText(char* buffer, std::size_t size, std::string_view bytes) {
    // A zero-size buffer is left untouched, since no room exists even for the terminator.
    if (size == 0) return;
    // One byte is kept for the terminator: the text is cut to size - 1 bytes, and the whole buffer
    // is zeroed first so everything after the text is NUL.
    std::string_view kept = platform::cutToByteLimit(bytes, size - 1);
    std::memset(buffer, 0, size);
    std::memcpy(buffer, kept.data(), kept.size());
}

}  // namespace zentorix::core::entry
