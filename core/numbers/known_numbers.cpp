/*
 * Indexes the phonebook's individual fax numbers by a comparison key and answers whether an
 * incoming number is one of them written differently. Each number is decoded from the code page
 * and split with splitDialString. Its key is the number's dialled digits followed by tailKey of
 * its tail. spellings_ keeps the distinct byte spellings seen under each key. isRespelling builds
 * the same key and is true only when the key is known but these exact bytes are not among its
 * spellings, so the book must be added before any question is asked.
 */
#include "zentorix/numbers/known_numbers.h"

#include <algorithm>
#include <cstring>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/numbers/dial_string.h"
#include "zentorix/numbers/number_region.h"
#include "zentorix/numbers/phone_number.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::numbers {

namespace {

// Reads a fixed-size record buffer up to its first NUL, or all N bytes when it holds none.
template <std::size_t N>
std::string_view field(const char (&buffer)[N]) {
    return std::string_view(buffer, ::strnlen(buffer, N));
}

// Bytes all below 0x80 are widened one by one; any other byte sends the whole text through
// decodeFromCodePage.
std::u16string decoded(std::string_view bytes, int codePage) {
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::u16string(bytes.begin(), bytes.end());
    return platform::decodeFromCodePage(bytes, codePage).text;
}

}  // namespace

// A zero code page falls back to the platform's ANSI code page.
KnownNumbers::KnownNumbers(std::string region, int codePage)
    : region_(region.empty() ? localeRegion() : std::move(region)),
      codePage_(codePage != 0 ? codePage : platform::ansiCodePage()) {}

// An empty digit string gets no tail, so add skips the entry and isRespelling finds no key for it.
std::string KnownNumbers::dialledDigits(std::string_view faxNumber) const {
    DialString parts = splitDialString(decoded(faxNumber, codePage_), region_);
    std::string digits = numberDigits(parts.number);
    // The tail tells destinations apart as the phonebook check does: the
    // same number with another extension is another destination.
    return digits.empty() ? digits : digits + tailKey(parts.suffix);
}

// Full-width forms fold by subtracting 0xFEE0 (U+FF10 becomes '0'). Every other non-digit is
// dropped, and '+' counts only before the first digit.
std::string KnownNumbers::numberDigits(std::u16string_view number) const {
    std::string digits;
    bool plus = false;
    for (char16_t c : number) {
        if (c >= u'\uFF01' && c <= u'\uFF5E') c = static_cast<char16_t>(c - 0xFEE0);
        if (c >= u'0' && c <= u'9') {
            digits += static_cast<char>(c);
        } else if (c == u'+' && digits.empty()) {
            plus = true;
        }
    }
    // A "+" number is keyed by the Digits form the region's reader writes, so it meets the same
    // number written at home. When no region is set, or the reader gives nothing, the key is "+"
    // and the digits, which meets only other "+" spellings.
    if (plus && !region_.empty()) {
        if (std::optional<std::string> dialled = NumberReader(region_).format(number, NumberForm::Digits))
            return *dialled;
    }
    return plus ? "+" + digits : digits;
}

// Only address type 0 is kept. A byte spelling already listed under its key is not listed twice.
void KnownNumbers::add(std::string_view faxNumber, std::uint8_t addressType) {
    if (addressType != 0) return;
    std::string digits = dialledDigits(faxNumber);
    if (digits.empty()) return;
    auto& spellings = spellings_[digits];
    if (std::find(spellings.begin(), spellings.end(), faxNumber) == spellings.end()) spellings.emplace_back(faxNumber);
}

// Group ids are skipped; only individual entries carry a fax number here.
void KnownNumbers::add(const EntrySummary& entry) {
    if (!core::isGroupId(entry.entryId)) add(field(entry.faxNumber), entry.addressType);
}

// Summaries with a zero id are skipped. Entries added before a cursor failure stay added even
// though false is returned.
bool KnownNumbers::addAll(const core::StoreApi& store) {
    core::SearchCursor cursor(store);
    if (!cursor.opened()) return false;
    EntrySummary summary{};
    while (cursor.next(summary)) {
        if (summary.entryId != 0) add(summary);
    }
    return !cursor.failed();
}

// With "03-1234-5678" added, "0312345678" is a respelling, while "03-1234-5678" itself, or any
// nonzero address type, is not.
bool KnownNumbers::isRespelling(std::string_view faxNumber, std::uint8_t addressType) const {
    if (addressType != 0) return false;
    auto found = spellings_.find(dialledDigits(faxNumber));
    if (found == spellings_.end()) return false;
    return std::find(found->second.begin(), found->second.end(), faxNumber) == found->second.end();
}

bool KnownNumbers::isRespelling(const KojinRecord& incoming) const {
    return isRespelling(field(incoming.faxNumber), incoming.addressType);
}

}  // namespace zentorix::numbers
