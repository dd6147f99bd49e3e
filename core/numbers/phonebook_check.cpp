/*
 * Checks a phonebook snapshot for fax-number problems. Each fax field is decoded from the code
 * page, split into a number and a tail, and read through a caching NumberReadings. Entries whose
 * reading has an E.164 form are bucketed by E.164 plus tail key, in order of first appearance.
 * Buckets holding several entries are judged for duplicates, name variants and shared numbers.
 * Each group's members are then mapped to those buckets to find repeats. Collector keeps findings
 * per kind, so the report lists kinds in enum order and, within a kind, in the order they were
 * added.
 */
#include "zentorix/numbers/phonebook_check.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include "zentorix/numbers/dial_string.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/platform/text_mapping.h"

namespace zentorix::numbers {

namespace {

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Most number fields are plain ASCII; only the others go through the code page.
std::u16string decoded(std::string_view bytes, int codePage) {
    // ASCII bytes widen one to one into UTF-16, so the code page is skipped for them.
    if (isAscii(bytes)) return std::u16string(bytes.begin(), bytes.end());
    return platform::decodeFromCodePage(bytes, codePage).text;
}

std::string utf8(std::string_view bytes, int codePage) {
    if (isAscii(bytes)) return std::string(bytes);
    return platform::decodeCodePageToUtf8(bytes, codePage).text;
}

// Findings collected per kind, handed out in the order of the kinds.
class Collector {
public:
    // Assumes kinds are numbered from 1 up to kFindingKindCount: kind 1 goes to slot 0.
    void add(Finding finding) { byKind_[static_cast<std::size_t>(finding.kind) - 1].push_back(std::move(finding)); }
    // Moves the findings out, so it is meant to be called once, at the end of the check.
    CheckReport report() {
        CheckReport report;
        for (auto& kind : byKind_) {
            for (auto& finding : kind) report.findings.push_back(std::move(finding));
        }
        return report;
    }

private:
    std::array<std::vector<Finding>, kFindingKindCount> byKind_;
};

// Entries sharing one number, split by their names.
void judgeSharedNumber(const std::string& e164, const std::vector<const CheckedEntry*>& sharing, int codePage,
                       Collector& out) {
    // byName groups byte-equal names, and byFoldedName groups names that match after the sort
    // mapping, then by exact spelling. For names A, A, B where A and B fold alike, the result is
    // DuplicateEntries for the two A's and NameVariants for all three. There is no SharedNumber,
    // since only one folded name is present.
    std::map<std::string, std::vector<std::uint16_t>> byName;
    std::map<std::u16string, std::map<std::string, std::vector<std::uint16_t>>> byFoldedName;
    std::vector<std::uint16_t> all;
    for (const CheckedEntry* entry : sharing) {
        all.push_back(entry->id);
        byName[entry->name].push_back(entry->id);
        std::u16string folded = platform::mapText(decoded(entry->name, codePage), platform::kSortMapping);
        byFoldedName[folded][entry->name].push_back(entry->id);
    }
    for (auto& [name, ids] : byName) {
        if (ids.size() > 1) out.add({FindingKind::DuplicateEntries, ids, 0, NumberField::Fax, e164});
    }
    for (auto& [folded, spellings] : byFoldedName) {
        if (spellings.size() < 2) continue;
        std::vector<std::uint16_t> ids;
        for (auto& [name, sameName] : spellings) ids.insert(ids.end(), sameName.begin(), sameName.end());
        std::sort(ids.begin(), ids.end());
        out.add({FindingKind::NameVariants, ids, 0, NumberField::Fax, e164});
    }
    // More than one folded name on the same destination means differently named entries share it.
    if (byFoldedName.size() > 1) out.add({FindingKind::SharedNumber, all, 0, NumberField::Fax, e164});
}

}  // namespace

// Binary search: entries must be sorted by ascending id. The result is null when the id is absent.
const CheckedEntry* PhonebookSnapshot::entry(std::uint16_t id) const {
    auto found = std::lower_bound(entries.begin(), entries.end(), id,
                                  [](const CheckedEntry& entry, std::uint16_t wanted) { return entry.id < wanted; });
    return found != entries.end() && found->id == id ? &*found : nullptr;
}

int CheckReport::count(FindingKind kind) const {
    return static_cast<int>(
        std::count_if(findings.begin(), findings.end(), [kind](const Finding& f) { return f.kind == kind; }));
}

CheckReport checkPhonebook(const PhonebookSnapshot& book, const NumberReader& reader, int codePage,
                           const ExtensionTest& onExtension) {
    Collector out;
    // Numbers in the order they first appear, so findings come in entry order.
    std::unordered_map<std::string, std::size_t> numberIndex;
    std::vector<std::pair<std::string, std::vector<const CheckedEntry*>>> numbers;
    std::unordered_map<std::uint16_t, std::size_t> numberOfEntry;
    NumberReadings readings(reader);

    for (const CheckedEntry& entry : book.entries) {
        // For addressType 1 the fax field is checked as an IP fax address. An empty field is not
        // reported.
        if (entry.addressType == 1) {
            if (!entry.faxNumber.empty() && !isValidIpFaxAddress(entry.faxNumber))
                out.add({FindingKind::BadIpAddress, {entry.id}, 0, NumberField::Fax, utf8(entry.faxNumber, codePage)});
        } else {
            std::u16string fax = decoded(entry.faxNumber, codePage);
            if (hasFullWidthNumberCharacters(fax))
                out.add({FindingKind::FullWidthCharacters,
                         {entry.id},
                         0,
                         NumberField::Fax,
                         utf8(entry.faxNumber, codePage)});
            DialString parts = splitDialString(fax, reader.region());
            NumberReading reading = readings.read(parts.number);
            // Dial characters or words with no number among them dial nothing,
            // on any line; only a field left empty is no number to judge.
            const bool noNumber = reading.status == NumberStatus::Empty && !entry.faxNumber.empty();
            const bool notDialled = reading.status != NumberStatus::Empty && reading.status != NumberStatus::Valid;
            // A field that parses but is not Valid is still accepted when onExtension says the
            // entry's line is an extension. A non-empty field that reads as Empty is always
            // reported.
            if (noNumber || (notDialled && !(onExtension && onExtension(entry.id)))) {
                out.add(
                    {FindingKind::UnusableNumber, {entry.id}, 0, NumberField::Fax, utf8(entry.faxNumber, codePage)});
            }
            // e164 is filled for Valid and Invalid readings alike, so invalid numbers still take
            // part in the shared-number checks. The e164 text passed on to findings includes the
            // tail key.
            if (!reading.e164.empty()) {
                // One destination: the same number with the same tail.
                std::string destination = reading.e164 + tailKey(parts.suffix);
                // try_emplace keeps the first index, so destinations X, Y, X get buckets 0, 1, 0.
                auto [at, added] = numberIndex.try_emplace(destination, numbers.size());
                if (added) numbers.push_back({std::move(destination), {}});
                numbers[at->second].second.push_back(&entry);
                numberOfEntry[entry.id] = at->second;
            }
        }
        if (hasFullWidthNumberCharacters(decoded(entry.telNumber, codePage)))
            out.add({FindingKind::FullWidthCharacters,
                     {entry.id},
                     0,
                     NumberField::Telephone,
                     utf8(entry.telNumber, codePage)});
    }
    for (const auto& [e164, sharing] : numbers) {
        if (sharing.size() > 1) judgeSharedNumber(e164, sharing, codePage, out);
    }
    for (const CheckedGroup& group : book.groups) {
        std::map<std::size_t, std::vector<std::uint16_t>> membersByNumber;
        // Members with no bucket (no reading, an IP address, or no entry) are skipped. Repeated
        // member ids count once, so members 5, 7, 5 sharing one bucket give ids {5, 7}.
        for (std::uint16_t member : group.members) {
            auto number = numberOfEntry.find(member);
            if (number == numberOfEntry.end()) continue;
            auto& ids = membersByNumber[number->second];
            if (std::find(ids.begin(), ids.end(), member) == ids.end()) ids.push_back(member);
        }
        for (auto& [number, ids] : membersByNumber) {
            if (ids.size() > 1)
                out.add({FindingKind::GroupRepeatsNumber, ids, group.id, NumberField::Fax, numbers[number].first});
        }
    }
    return out.report();
}

// Stable names for the kinds; a value outside the enum gives "unknown".
const char* findingKindName(FindingKind kind) {
    switch (kind) {
        case FindingKind::UnusableNumber:
            return "unusable_number";
        case FindingKind::DuplicateEntries:
            return "duplicate_entries";
        case FindingKind::SharedNumber:
            return "shared_number";
        case FindingKind::NameVariants:
            return "name_variants";
        case FindingKind::GroupRepeatsNumber:
            return "group_repeats_number";
        case FindingKind::BadIpAddress:
            return "bad_ip_address";
        case FindingKind::FullWidthCharacters:
            return "full_width_characters";
    }
    return "unknown";
}

}  // namespace zentorix::numbers
