// Generated phonebooks for tests, benchmarks and the fuzz corpus, built
// through the store's own C interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zentorix/store.h"

namespace zentorix::test_support {

// Version word the generated files are saved with (product 5.1.0).
inline constexpr uint16_t kWriterVersion = 0x5100;

// The index-th (0-based) generated individual entry: a Japanese person or
// company with a CP932 name and a kana reading (half-width, full-width or
// hiragana, so the tabs spread over all rows), a fax number or, for every
// 25th entry, an IP fax address; e-mail, memos, favourites and options vary.
KojinRecord makeIndividual(int index);

// The index-th (0-based) generated group record (dated 2020, so limited to
// 50 members at a save).
GroupRecord makeGroup(int index);

// Entries 1..hubEntryCount(individuals) are shared by many groups: every
// group takes a fifth of its members from them.
int hubEntryCount(int individuals);

// Distinct member ids (1-based entry ids of a store filled in order) of the
// groupIndex-th group.
std::vector<uint16_t> groupMembers(int groupIndex, int individuals, int membersPerGroup);

// Creates path as a saved phonebook holding the generated entries (ids
// 1..individuals) and groups (ids 16385..). False, with no store left open,
// when any store call fails.
bool buildFullPhonebook(const std::string& path, int individuals = TL_MAX_INDIVIDUALS, int groups = TL_MAX_GROUPS,
                        int membersPerGroup = 50);

// Writes the generated entries and groups into the open store (ids picked by
// the store); false when a write fails.
bool fillOpenStore(int individuals, int groups, int membersPerGroup);

}  // namespace zentorix::test_support
