/*
 * Loads and stores the defaults for a new entry in the DefaultValue section, driven by two tables
 * of member pointers so that both directions visit the same names in the same order. Texts are
 * stored as UTF-8 and held in memory in the caller's code page; numbers are stored as 32-bit
 * values and held as 16-bit ones. Storing is all-or-nothing: before each write the old value, or
 * its absence, is captured so that a refused write can roll back the ones before it.
 */
#include "zentorix/settings/entry_defaults.h"

#include <optional>
#include <variant>
#include <vector>

#include "zentorix/platform/text_code_page.h"

namespace zentorix::settings {

namespace {

// Ties an entry name to the EntryDefaults member it fills and to that member's byte limit in the
// code page.
struct TextValue {
    const char* name;
    std::string EntryDefaults::*field;
    std::size_t bytes;
};

struct NumberValue {
    const char* name;
    std::uint16_t EntryDefaults::*field;
};

// In the order they are written: the texts, then the numbers.
constexpr TextValue kTexts[] = {
    {"Part", &EntryDefaults::affiliation, EntryDefaults::kAffiliationBytes},
    {"FaxNo", &EntryDefaults::faxNumber, EntryDefaults::kFaxNumberBytes},
    {"TelNo", &EntryDefaults::telNumber, EntryDefaults::kTelNumberBytes},
    {"Email", &EntryDefaults::email, EntryDefaults::kEmailBytes},
    {"Memo", &EntryDefaults::memo, EntryDefaults::kMemoBytes},
    {"FCode", &EntryDefaults::fCode, EntryDefaults::kFCodeBytes},
    {"PCode", &EntryDefaults::pCode, EntryDefaults::kPCodeBytes},
    {"BoxNo", &EntryDefaults::boxId, EntryDefaults::kBoxIdBytes},
    {"PassWord", &EntryDefaults::boxPassword, EntryDefaults::kBoxPasswordBytes},
    {"TyuID", &EntryDefaults::relayId, EntryDefaults::kRelayIdBytes},
    {"DohoNo", &EntryDefaults::broadcastNumbers, EntryDefaults::kBroadcastNumbersBytes},
};

constexpr NumberValue kNumbers[] = {
    {"Kaisen", &EntryDefaults::lineType},     {"CommMode", &EntryDefaults::commMode},
    {"SetKind", &EntryDefaults::detailKind},  {"TyuOut", &EntryDefaults::relayPrint},
    {"Type", &EntryDefaults::addressType},
};

// What a value held before the update; nullopt when it was absent. A
// profile answers absence with the fallback, so two different fallbacks
// tell an absent value from a stored one.
using Previous = std::optional<std::variant<std::string, std::uint32_t>>;

Previous previousText(Profile& profile, const char* name) {
    // A stored value equal to the first fallback cannot be told from absence, so only then is a
    // second read made with a different fallback; if that read also returns its fallback, the
    // entry is absent.
    std::string first = profile.readString(kEntryDefaultsSection, name, "\x01");
    if (first == "\x01" && profile.readString(kEntryDefaultsSection, name, "\x02") == "\x02") return std::nullopt;
    return first;
}

Previous previousNumber(Profile& profile, const char* name) {
    // Same test with 0 and 1: a stored 0 makes the second read return 0 rather than 1, so it
    // counts as a stored value.
    std::uint32_t first = profile.readInt(kEntryDefaultsSection, name, 0);
    if (first == 0 && profile.readInt(kEntryDefaultsSection, name, 1) == 1) return std::nullopt;
    return first;
}

void restore(Profile& profile, const char* name, const Previous& previous) {
    if (!previous) {
        profile.deleteEntry(kEntryDefaultsSection, name);
    } else if (const auto* text = std::get_if<std::string>(&*previous)) {
        profile.writeString(kEntryDefaultsSection, name, *text);
    } else {
        profile.writeInt(kEntryDefaultsSection, name, std::get<std::uint32_t>(*previous));
    }
}

}  // namespace

EntryDefaults loadEntryDefaults(Profile& profile, int codePage) {
    EntryDefaults defaults;
    for (const TextValue& value : kTexts) {
        std::string stored = profile.readString(kEntryDefaultsSection, value.name, "");
        // Characters the code page cannot hold are substituted, then the bytes are cut to the
        // field's limit, for example at most 16 bytes for BoxNo.
        std::string bytes = platform::encodeUtf8ToCodePage(stored, codePage, platform::Unmappable::Substitute).bytes;
        defaults.*value.field = std::string(platform::cutToByteLimit(bytes, value.bytes, codePage));
    }
    for (const NumberValue& value : kNumbers) {
        // Only the low 16 bits of the stored number are kept.
        defaults.*value.field = static_cast<std::uint16_t>(profile.readInt(kEntryDefaultsSection, value.name, 0));
    }
    return defaults;
}

bool storeEntryDefaults(Profile& profile, const EntryDefaults& defaults, int codePage) {
    struct Written {
        const char* name;
        Previous previous;
    };
    std::vector<Written> written;
    auto undo = [&] {
        // Restores in reverse write order; the entry whose write failed was never added to
        // written, so it is not restored.
        for (auto it = written.rbegin(); it != written.rend(); ++it) restore(profile, it->name, it->previous);
        return false;
    };
    for (const TextValue& value : kTexts) {
        // Captured before the write, because the write replaces the old value.
        Previous previous = previousText(profile, value.name);
        std::string utf8 = platform::decodeCodePageToUtf8(defaults.*value.field, codePage).text;
        if (!profile.writeString(kEntryDefaultsSection, value.name, utf8)) return undo();
        written.push_back({value.name, std::move(previous)});
    }
    for (const NumberValue& value : kNumbers) {
        Previous previous = previousNumber(profile, value.name);
        if (!profile.writeInt(kEntryDefaultsSection, value.name, defaults.*value.field)) return undo();
        written.push_back({value.name, std::move(previous)});
    }
    return true;
}

}  // namespace zentorix::settings
